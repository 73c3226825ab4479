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
    if (Capacity >= kBulkBufferSize) {
        // The string asks for one byte more than its capacity, for its NUL.
        const std::size_t block = (Capacity + 1 + kMallocOverhead + kHugePage - 1) & ~(kHugePage - 1);
        Capacity = block - kMallocOverhead - 1;
    }
    Text.reserve(Capacity);
    if (Text.capacity() < kBulkBufferSize)
        return;
    const auto begin = reinterpret_cast<std::uintptr_t>(Text.data());
    const std::uintptr_t end = begin + Text.capacity() + 1;
    const std::uintptr_t written = begin + Text.size() + 1;
    // The huge pages that belong to this buffer but for at most a page at
    // either end (the allocator's own bytes).
    const std::uintptr_t from = (begin - kPage + kHugePage - 1) & ~(kHugePage - 1);
    const std::uintptr_t to = (end + kPage) & ~(kHugePage - 1);
    if (from >= to)
        return;
    // Only advice: where huge pages are not offered, nothing changes.
    ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
    // The one that holds the end of the text has small pages already (the
    // text, the allocator's bytes), so the rest of it would fill page by page.
    const std::uintptr_t partial = (written - 1) & ~(kHugePage - 1);
    if (partial >= from && partial < to)
        ::madvise(reinterpret_cast<void*>(partial), kHugePage, MADV_COLLAPSE);
}
