#include "platform/core/BlockPool.h"

#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define PEMVIK_POOL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PEMVIK_POOL_BLOCKS 0
#endif
#endif
#ifndef PEMVIK_POOL_BLOCKS
#define PEMVIK_POOL_BLOCKS 1
#endif

namespace {

#if PEMVIK_POOL_BLOCKS

// What the global operator new gives: enough for any object.
constexpr std::size_t kAlign = __STDCPP_DEFAULT_NEW_ALIGNMENT__;

constexpr std::uintptr_t kChunkSize = std::uintptr_t{2} << 20;
constexpr std::size_t kClasses = kLargestPooledBlock / kAlign;
// Blocks in use, in all sizes, from which on new chunks are advised to use
// huge pages. Below it the pool pages as usual, so that a few short lists do
// not hold a huge page per size.
constexpr std::size_t kHugePagesFrom = std::size_t{2} << 20;

struct TSizeClass;

// Lies at the start of its chunk: a block finds it by rounding its address down.
struct TChunk {
    TSizeClass* owner = nullptr;
    TChunk* prev = nullptr;  // in the owner's list of chunks with room
    TChunk* next = nullptr;
    bool listed = false;
    bool huge = false;  // advised to use huge pages
    void* freed = nullptr;  // blocks given back, linked through their first bytes
    char* unused = nullptr;  // blocks never handed out start here
    char* end = nullptr;
    std::size_t live = 0;
};

constexpr std::size_t kHeaderSize = (sizeof(TChunk) + kAlign - 1) & ~(kAlign - 1);

struct TSizeClass {
    std::size_t blockSize = 0;
    TChunk* room = nullptr;  // chunks that can still hand out a block
    std::size_t chunks = 0;
};

struct TPool {
    std::mutex lock;
    TSizeClass classes[kClasses];
    std::size_t chunks = 0;
    std::size_t liveBytes = 0;
    std::size_t expectedBytes = 0;  // announced by TExpectedBlocks

    bool Large() const { return liveBytes + expectedBytes >= kHugePagesFrom; }
};

// Never destroyed: records may outlive every other static object.
TPool& Pool()
{
    static TPool* pool = [] {
        auto* p = new TPool;
        for (std::size_t i = 0; i < kClasses; ++i)
            p->classes[i].blockSize = (i + 1) * kAlign;
        return p;
    }();
    return *pool;
}

void List(TSizeClass& Class, TChunk* Chunk)
{
    Chunk->prev = nullptr;
    Chunk->next = Class.room;
    if (Class.room)
        Class.room->prev = Chunk;
    Class.room = Chunk;
    Chunk->listed = true;
}

void Unlist(TSizeClass& Class, TChunk* Chunk)
{
    if (Chunk->prev)
        Chunk->prev->next = Chunk->next;
    else
        Class.room = Chunk->next;
    if (Chunk->next)
        Chunk->next->prev = Chunk->prev;
    Chunk->prev = Chunk->next = nullptr;
    Chunk->listed = false;
}

void Empty(TChunk* Chunk)
{
    Chunk->freed = nullptr;
    Chunk->unused = reinterpret_cast<char*>(Chunk) + kHeaderSize;
    Chunk->end = reinterpret_cast<char*>(Chunk) + kChunkSize;
    Chunk->live = 0;
}

TChunk* NewChunk(TPool& Pool, TSizeClass& Class)
{
    // Twice the size, then the unaligned ends are given back.
    void* mapped = ::mmap(nullptr, 2 * kChunkSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto begin = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (begin + kChunkSize - 1) & ~(kChunkSize - 1);
    if (aligned > begin)
        ::munmap(mapped, aligned - begin);
    if (aligned + kChunkSize < begin + 2 * kChunkSize)
        ::munmap(reinterpret_cast<void*>(aligned + kChunkSize), begin + 2 * kChunkSize - aligned - kChunkSize);
    const bool huge = Pool.Large();
    if (huge)
        ::madvise(reinterpret_cast<void*>(aligned), kChunkSize, MADV_HUGEPAGE);
    auto* chunk = new (reinterpret_cast<void*>(aligned)) TChunk;
    chunk->owner = &Class;
    chunk->huge = huge;
    Empty(chunk);
    ++Class.chunks;
    ++Pool.chunks;
    List(Class, chunk);
    return chunk;
}

#endif

}  // namespace

void* AllocateBlock(std::size_t Size)
{
#if PEMVIK_POOL_BLOCKS
    if (Size == 0)
        Size = 1;
    if (Size <= kLargestPooledBlock) {
        TPool& pool = Pool();
        TSizeClass& cls = pool.classes[(Size - 1) / kAlign];
        const std::lock_guard<std::mutex> hold(pool.lock);
        TChunk* chunk = cls.room;
        // A list that has grown large stops filling a chunk of small pages:
        // the rest of it was never touched, and its blocks come from huge
        // pages instead.
        if (chunk && !chunk->huge && !chunk->freed && pool.Large()) {
            chunk->end = chunk->unused;
            Unlist(cls, chunk);
            chunk = cls.room;
        }
        if (!chunk)
            chunk = NewChunk(pool, cls);
        void* block;
        if (chunk->freed) {
            block = chunk->freed;
            chunk->freed = *static_cast<void**>(block);
        } else {
            block = chunk->unused;
            chunk->unused += cls.blockSize;
        }
        ++chunk->live;
        pool.liveBytes += cls.blockSize;
        if (!chunk->freed && chunk->unused + cls.blockSize > chunk->end)
            Unlist(cls, chunk);
        return block;
    }
#endif
    return ::operator new(Size);
}

void FreeBlock(void* Block, std::size_t Size) noexcept
{
    if (!Block)
        return;
#if PEMVIK_POOL_BLOCKS
    if (Size == 0)
        Size = 1;
    if (Size <= kLargestPooledBlock) {
        TPool& pool = Pool();
        auto* chunk = reinterpret_cast<TChunk*>(reinterpret_cast<std::uintptr_t>(Block) & ~(kChunkSize - 1));
        TSizeClass& cls = *chunk->owner;
        const std::lock_guard<std::mutex> hold(pool.lock);
        *static_cast<void**>(Block) = chunk->freed;
        chunk->freed = Block;
        pool.liveBytes -= cls.blockSize;
        if (--chunk->live == 0) {
            if (cls.chunks > 1) {
                if (chunk->listed)
                    Unlist(cls, chunk);
                --cls.chunks;
                --pool.chunks;
                ::munmap(chunk, kChunkSize);
                return;
            }
            // The last chunk stays, handing out its blocks in order again.
            Empty(chunk);
        }
        if (!chunk->listed)
            List(cls, chunk);
        return;
    }
#else
    static_cast<void>(Size);
#endif
    ::operator delete(Block);
}

TExpectedBlocks::TExpectedBlocks(std::size_t Bytes) : bytes_(Bytes)
{
#if PEMVIK_POOL_BLOCKS
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    pool.expectedBytes += bytes_;
#endif
}

TExpectedBlocks::~TExpectedBlocks()
{
#if PEMVIK_POOL_BLOCKS
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    pool.expectedBytes -= bytes_;
#endif
}

std::size_t BlockPoolChunks()
{
#if PEMVIK_POOL_BLOCKS
    TPool& pool = Pool();
    const std::lock_guard<std::mutex> hold(pool.lock);
    return pool.chunks;
#else
    return 0;
#endif
}
