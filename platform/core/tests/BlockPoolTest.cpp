#include "platform/core/BlockPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TBlock {
    unsigned char* at;
    unsigned char mark;
};

// Fills every block with its own mark, so that two blocks sharing a byte
// show up as a wrong mark.
void Fill(const TBlock& Block, std::size_t Size)
{
    std::memset(Block.at, Block.mark, Size);
}

bool Intact(const TBlock& Block, std::size_t Size)
{
    return std::all_of(Block.at, Block.at + Size, [&](unsigned char c) { return c == Block.mark; });
}

// False in builds where every block comes from the global operator new.
bool Pooled()
{
    void* probe = AllocateBlock(64);
    const bool pooled = BlockPoolChunks() > 0;
    FreeBlock(probe, 64);
    return pooled;
}

// True when the mapping that holds Address is advised to use huge pages
// (the "hg" flag of its entry in /proc/self/smaps).
bool AdvisedHuge(const void* Address)
{
    const auto at = reinterpret_cast<std::uintptr_t>(Address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0, to = 0;
        char dash = 0;
        std::istringstream head(line);
        if (head >> std::hex >> from >> dash >> to && dash == '-' && line.find(' ') != std::string::npos &&
            line.find(':') > line.find(' ')) {
            inside = from <= at && at < to;
            continue;
        }
        if (inside && line.rfind("VmFlags:", 0) == 0)
            return line.find(" hg") != std::string::npos;
    }
    return false;
}

}  // namespace

// Blocks of every kind of size are aligned, never overlap, survive the
// freeing of others in any order, and are handed out again.
TEST(BlockPool, BlocksAreDistinctAlignedAndReused)
{
    std::mt19937 random(7);
    for (std::size_t size : {1u, 15u, 16u, 17u, 100u, 176u, 512u, 513u, 4000u}) {
        SCOPED_TRACE(size);
        const std::size_t count = size > kLargestPooledBlock ? 500 : 30000;
        std::vector<TBlock> blocks;
        for (std::size_t i = 0; i < count; ++i) {
            TBlock b{static_cast<unsigned char*>(AllocateBlock(size)), static_cast<unsigned char>(i * 31 + 1)};
            ASSERT_EQ(reinterpret_cast<std::uintptr_t>(b.at) % __STDCPP_DEFAULT_NEW_ALIGNMENT__, 0u);
            Fill(b, size);
            blocks.push_back(b);
        }
        std::shuffle(blocks.begin(), blocks.end(), random);
        // Free half, take as many again, then check every block.
        for (std::size_t i = 0; i < count / 2; ++i)
            FreeBlock(blocks[i].at, size);
        for (std::size_t i = 0; i < count / 2; ++i) {
            blocks[i] = {static_cast<unsigned char*>(AllocateBlock(size)), static_cast<unsigned char>(i * 7 + 3)};
            Fill(blocks[i], size);
        }
        EXPECT_TRUE(std::all_of(blocks.begin(), blocks.end(), [&](const TBlock& b) { return Intact(b, size); }));
        for (const TBlock& b : blocks)
            FreeBlock(b.at, size);
    }
}

// A long list's memory goes back to the system once its blocks are free,
// but for one chunk kept for the next list.
TEST(BlockPool, EmptyChunksGoBack)
{
    if (!Pooled())
        GTEST_SKIP() << "blocks come from the global operator new in this build";
    // A size that nothing else in this program uses.
    constexpr std::size_t size = 496;
    const std::size_t before = BlockPoolChunks();
    std::vector<void*> blocks;
    for (int i = 0; i < 20000; ++i)  // about 10 MB: several chunks
        blocks.push_back(AllocateBlock(size));
    EXPECT_GE(BlockPoolChunks(), before + 4);
    std::shuffle(blocks.begin(), blocks.end(), std::mt19937(3));
    for (void* b : blocks)
        FreeBlock(b, size);
    EXPECT_EQ(BlockPoolChunks(), before + 1);
}

// A few short lists page as usual; a list that grows past a few MiB gets
// chunks advised to use huge pages.
TEST(BlockPool, HugePagesOnlyForALargePool)
{
    if (!Pooled())
        GTEST_SKIP() << "blocks come from the global operator new in this build";
    // Sizes no other test here uses: a size keeps its last chunk as it was advised.
    constexpr std::size_t small = 208, other = 240, large = 464;
    std::vector<void*> shortList, otherList, longList;
    for (int i = 0; i < 500; ++i) {
        shortList.push_back(AllocateBlock(small));
        otherList.push_back(AllocateBlock(other));
    }
    EXPECT_FALSE(AdvisedHuge(shortList.front()));
    EXPECT_FALSE(AdvisedHuge(otherList.back()));
    for (int i = 0; i < 40000; ++i)  // about 18 MB
        longList.push_back(AllocateBlock(large));
    EXPECT_FALSE(AdvisedHuge(longList.front()));
    EXPECT_TRUE(AdvisedHuge(longList.back()));
    // Past the first 2 MiB of blocks, every block sits in a huge-page chunk.
    int advised = 0, sampled = 0;
    for (std::size_t i = 10000; i < longList.size(); i += 1000, ++sampled)
        advised += AdvisedHuge(longList[i]);
    EXPECT_EQ(advised, sampled);
    for (std::vector<void*>* list : {&shortList, &otherList, &longList})
        for (void* b : *list)
            FreeBlock(b, list == &shortList ? small : list == &otherList ? other : large);
}

// A list announced as large gets huge pages from its first chunk; once the
// announcement is gone, a short list of another size pages as usual again.
TEST(BlockPool, AnAnnouncedLargeListGetsHugePagesAtOnce)
{
    if (!Pooled())
        GTEST_SKIP() << "blocks come from the global operator new in this build";
    // Sizes no other test here uses.
    constexpr std::size_t announced = 432, later = 416;
    std::vector<void*> longList, shortList;
    {
        const TExpectedBlocks expected(std::size_t{20000} * announced);
        longList.push_back(AllocateBlock(announced));
        EXPECT_TRUE(AdvisedHuge(longList.front()));
    }
    for (void* b : longList)
        FreeBlock(b, announced);
    shortList.push_back(AllocateBlock(later));
    EXPECT_FALSE(AdvisedHuge(shortList.front()));
    FreeBlock(shortList.front(), later);
}

// Threads that take and give back blocks at once never get the same block.
TEST(BlockPool, ThreadsShareThePool)
{
    constexpr std::size_t size = 48;
    auto work = [](unsigned char mark, bool* ok) {
        std::vector<TBlock> mine;
        for (int round = 0; round < 20; ++round) {
            for (int i = 0; i < 2000; ++i) {
                mine.push_back({static_cast<unsigned char*>(AllocateBlock(size)), mark});
                Fill(mine.back(), size);
            }
            for (const TBlock& b : mine)
                *ok = *ok && Intact(b, size);
            for (std::size_t i = 0; i < mine.size(); i += 2)
                FreeBlock(mine[i].at, size);
            std::vector<TBlock> kept;
            for (std::size_t i = 1; i < mine.size(); i += 2)
                kept.push_back(mine[i]);
            mine.swap(kept);
        }
        for (const TBlock& b : mine)
            FreeBlock(b.at, size);
    };
    bool ok1 = true, ok2 = true;
    std::thread a(work, 0x5A, &ok1);
    std::thread b(work, 0xA5, &ok2);
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}
