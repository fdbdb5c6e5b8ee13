/*
 * Checks the pool's blocks for alignment, overlap and reuse, first directly and then through the
 * data objects and list links built on it. A caller passes the size both when it allocates and
 * when it releases, and the reuse tests depend on taking a block right after one of a fitting size
 * was released. The last test has several threads allocate and release at once and then looks for
 * blocks handed out twice.
 */
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "data/ChildLinks.h"
#include "data/SmallObjectPool.h"

using namespace Ptv::Data;
using namespace DataTest;

TEST(SmallObjectPool, BlocksOfEverySizeAreDistinctAlignedAndWritable)
{
    std::vector<std::pair<void*, std::size_t>> blocks;
    // The range goes past LargestBlock to cover larger requests as well. Steps of 7 from 1 give
    // odd and even sizes and reach a multiple of 16 at every sixteenth step, the first being 64.
    for (std::size_t size = 1; size <= SmallObjectPool::LargestBlock + 64; size += 7) {
        for (int copy = 0; copy < 3; ++copy) {
            void* block = SmallObjectPool::allocate(size);
            ASSERT_NE(block, nullptr);
            const auto address = reinterpret_cast<std::uintptr_t>(block);
            EXPECT_EQ(address % 8, 0u) << size;
            if (size % 16 == 0) {
                EXPECT_EQ(address % 16, 0u) << size;
            }
            // The fill is the low byte of the size, so 260 would be written as 4. Neighbouring
            // sizes get different bytes, which makes a write into a block of another size show up.
            std::memset(block, int(size & 0xFF), size);
            blocks.emplace_back(block, size);
        }
    }
    // No two live blocks overlap, and each kept what was written to it.
    std::vector<std::pair<void*, std::size_t>> sorted = blocks;
    // Pairs sort by address first, so comparing each block's end with the next block's start is
    // enough to find an overlap.
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(static_cast<unsigned char*>(sorted[i - 1].first) + sorted[i - 1].second,
                  static_cast<unsigned char*>(sorted[i].first));
    for (const std::pair<void*, std::size_t>& entry : blocks) {
        const std::size_t size = entry.second;
        const auto* bytes = static_cast<const unsigned char*>(entry.first);
        EXPECT_TRUE(std::all_of(bytes, bytes + size, [size](unsigned char b) { return b == (size & 0xFF); }))
            << size;
        SmallObjectPool::release(entry.first, size);
    }
    SmallObjectPool::release(nullptr, 16);
}

// A freed block serves the next one of its size: what makes the pool cost
// no more than the blocks themselves.
TEST(SmallObjectPool, FreedBlocksServeTheNextOfTheirSize)
{
    void* first = SmallObjectPool::allocate(40);
    void* second = SmallObjectPool::allocate(40);
    SmallObjectPool::release(first, 40);
    // A request for 37 bytes, and below one for 33, must get a block released as 40: these sizes
    // share one kind of block.
    EXPECT_EQ(SmallObjectPool::allocate(37), first);
    SmallObjectPool::release(second, 40);
    EXPECT_EQ(SmallObjectPool::allocate(33), second);
    SmallObjectPool::release(first, 37);
    SmallObjectPool::release(second, 33);
}

// Data objects and list links come from the pool, except in sanitizer
// builds, where the general allocator serves them (and the pool never sees
// their blocks).
TEST(SmallObjectPool, ServesDataObjectsAndListLinksUnlessSanitized)
{
    Item* item = new Item(1);
    // Only the address is kept, to be compared after the delete and not read through.
    void* address = item;
    delete item;
    void* next = SmallObjectPool::allocate(sizeof(Item));
    // Holds both ways: the same block comes back if the pool serves objects, and a different one
    // if it does not.
    EXPECT_EQ(next == address, SmallObjectPool::servesObjects());
    SmallObjectPool::release(next, sizeof(Item));

    ChildLinks links;
    links.push_back(nullptr);
    // The link's value follows its two pointers.
    auto* node = reinterpret_cast<unsigned char*>(&*links.begin()) - 2 * sizeof(void*);
    links.clear();
    // A link is two pointers and its value, itself a pointer: 24 bytes where pointers take 8.
    void* nextNode = SmallObjectPool::allocate(3 * sizeof(void*));
    EXPECT_EQ(nextNode == node, SmallObjectPool::servesObjects());
    SmallObjectPool::release(nextNode, 3 * sizeof(void*));
}

TEST(SmallObjectPool, ThreadsAllocateAndReleaseTogether)
{
    constexpr int kThreads = 4;
    constexpr int kBlocks = 2000;
    // Sized before the threads start, so each can fill its own slot without a lock and without the
    // outer vector moving.
    std::vector<std::vector<void*>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &kept] {
            std::vector<void*> mine;
            for (int i = 0; i < kBlocks; ++i) {
                void* block = SmallObjectPool::allocate(24);
                *static_cast<std::uintptr_t*>(block) = std::uintptr_t(t * kBlocks + i);
                mine.push_back(block);
                if (i % 3 == 0) {
                    // Gives back the oldest block still held. The push above comes first, so there
                    // is one even at i = 0, where it is the block just made.
                    SmallObjectPool::release(mine.front(), 24);
                    mine.erase(mine.begin());
                }
            }
            kept[std::size_t(t)] = std::move(mine);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Every kept block is its own and still holds what its thread wrote.
    std::set<void*> distinct;
    std::set<std::uintptr_t> values;
    for (const std::vector<void*>& blocks : kept) {
        for (void* block : blocks) {
            EXPECT_TRUE(distinct.insert(block).second);
            EXPECT_TRUE(values.insert(*static_cast<std::uintptr_t*>(block)).second);
            SmallObjectPool::release(block, 24);
        }
    }
    // Each thread releases at i = 0, 3, ... 1998, which is (2000 + 2) / 3 = 667 times, and keeps
    // 1333 blocks. Four threads leave 5332 distinct values.
    EXPECT_EQ(values.size(), std::size_t(kThreads) * (kBlocks - (kBlocks + 2) / 3));
}
