#pragma once
// Room for many small objects, such as the records of a long station list.
//
// The first write to each fresh 4 KiB page costs a page fault, and on a
// virtual machine that fault can cost more than filling the record that
// caused it: a list of 100,000 records touches some 20 MB. The pool takes
// memory in chunks of 2 MiB, aligned so that the system can back them with
// huge pages. Once the pool has 2 MiB of blocks in use, it advises the
// system to do so for every new chunk (and a chunk of small pages that is
// being filled is left for a new one): where it does, the next ten thousand
// records or so cost no fault at all. A pool that holds only a few short
// lists pages as usual, without a 2 MiB page per size; a caller that knows a
// list will grow large says so (TExpectedBlocks) and gets huge pages from the
// first chunk. Where no huge pages
// are offered it pages as usual. A chunk whose blocks are all free again goes
// back to the system, but for the last chunk of each size.
//
// Blocks of one size share chunks; sizes are rounded up to 16 bytes, and
// sizes above kLargestPooledBlock go to the global operator new. Safe to use
// from any thread. In builds with AddressSanitizer every block comes from the
// global operator new, so that the sanitizer sees each one.

#include <cstddef>

constexpr std::size_t kLargestPooledBlock = 512;

// A block of at least Size bytes, aligned for any object; throws
// std::bad_alloc when the system has no memory left.
void* AllocateBlock(std::size_t Size);
// Gives back a block that AllocateBlock(Size) returned (the same Size).
void FreeBlock(void* Block, std::size_t Size) noexcept;

// While it lives, Bytes of blocks still to come count as in use when the
// pool decides on huge pages, so that a list known to grow large (a long page
// being cut) gets them from its first chunk instead of after 2 MiB.
class TExpectedBlocks {
public:
    explicit TExpectedBlocks(std::size_t Bytes);
    ~TExpectedBlocks();
    TExpectedBlocks(const TExpectedBlocks&) = delete;
    TExpectedBlocks& operator=(const TExpectedBlocks&) = delete;

private:
    std::size_t bytes_;
};

// Chunks the pool holds from the system now (for tests and benchmarks; 0
// when blocks come from the global operator new).
std::size_t BlockPoolChunks();
