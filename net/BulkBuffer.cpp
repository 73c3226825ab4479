#include "net/BulkBuffer.h"

#include <cstdint>

#include <sys/mman.h>

// Linux 6.1 and later; the C library's headers may not name it yet.
#ifndef MADV_COLLAPSE
#define MADV_COLLAPSE 25
#endif

namespace {

constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;
constexpr std::uintptr_t kPage = 4096;
// What the C library's allocator adds to a block that it maps on its own
// (glibc: a size word and alignment): a block kMallocOverhead bytes short of
// whole huge pages then fills its mapping exactly, and the kernel places such
// a mapping on a huge page boundary. Elsewhere only the rounding is lost.
constexpr std::size_t kMallocOverhead = 24;

}  // namespace

void ReserveBulk(AnsiString& Text, std::size_t Capacity)
{
    if (Capacity <= Text.capacity())
        return;
    if (Capacity < kBulkBufferSize) {
        Text.reserve(Capacity);
        return;
    }
    // The string asks for one byte more than its capacity, for its NUL.
    const std::size_t block = (Capacity + 1 + kMallocOverhead + kHugePage - 1) & ~(kHugePage - 1);
    // A new, empty buffer: the advice has to come before the first write to
    // it, the copy of the text included.
    AnsiString room;
    room.reserve(block - kMallocOverhead - 1);
    const auto begin = reinterpret_cast<std::uintptr_t>(room.data());
    const std::uintptr_t end = begin + room.capacity() + 1;
    // The huge pages that belong to this buffer but for at most a page at
    // either end (the allocator's own bytes).
    const std::uintptr_t from = (begin - kPage + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (end + kPage) & ~(kHugePage - 1);
    if (from < to) {
        // Only advice: where huge pages are not offered, nothing changes.
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
        // The first one holds the allocator's bytes and the string's NUL,
        // written already in a small page, so the rest of it would fill page
        // by page.
        if (from <= begin)
            ::madvise(reinterpret_cast<void*>(from), kHugePage, MADV_COLLAPSE);
    }
    room.append(Text);
    Text.swap(room);
}
