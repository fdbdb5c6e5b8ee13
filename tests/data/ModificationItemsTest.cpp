#include <cstddef>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "data/ModificationContext.h"
#include "data/ModificationItems.h"
#include "data/SpareBlocks.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

/// Records `count` list insertions in the context, numbered by their index.
void recordInsertions(ModificationContext& context, BaseObject* list, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        context.pushInserted(list, nullptr, i);
}

} // namespace

// Items span several blocks; each keeps its address and contents while
// later ones are recorded, and the list reads like the deque it replaced.
TEST(ModificationItems, ItemsKeepTheirPlaceAcrossBlocks)
{
    TestRoot root;
    for (const std::size_t count : {std::size_t(1), ModificationItems::BlockItems, ModificationItems::BlockItems + 1,
                                    5 * ModificationItems::BlockItems + 7}) {
        ModificationContext context(nullptr);
        std::vector<const ModificationItem*> addresses;
        for (std::size_t i = 0; i < count; ++i) {
            addresses.push_back(&context.pushInserted(&root.items, nullptr, i));
            addresses.back() = &context.items()[i];
        }
        const ModificationItems& items = context.items();
        ASSERT_EQ(items.size(), count);
        EXPECT_FALSE(items.empty());
        std::size_t index = 0;
        for (const ModificationItem& item : items) {
            EXPECT_EQ(&item, addresses[index]) << count;
            EXPECT_EQ(item.newIndex, index) << count;
            EXPECT_EQ(item.type, ModificationItem::Inserted);
            EXPECT_EQ(item.object, &root.items);
            ++index;
        }
        EXPECT_EQ(index, count);
        EXPECT_EQ(items.front().newIndex, 0u);
        EXPECT_EQ(items.back().newIndex, count - 1);
    }
}

// The blocks of an ended context wait for the next one, which takes them
// before asking for new memory; two contexts alive at once never share a
// block.
TEST(ModificationItems, BlocksOfAnEndedContextServeTheNext)
{
    TestRoot root;
    const std::size_t blockBytes = sizeof(ModificationItem) * ModificationItems::BlockItems;
    {
        ModificationContext context(nullptr);
        recordInsertions(context, &root.items, 3 * ModificationItems::BlockItems);
    }
    const std::size_t kept = SpareBlocks::keptCount(blockBytes);
    ASSERT_GE(kept, 3u);
    {
        ModificationContext first(nullptr);
        recordInsertions(first, &root.items, 2 * ModificationItems::BlockItems);
        EXPECT_EQ(SpareBlocks::keptCount(blockBytes), kept - 2);
        ModificationContext second(nullptr);
        recordInsertions(second, &root.items, ModificationItems::BlockItems);
        EXPECT_EQ(SpareBlocks::keptCount(blockBytes), kept - 3);
        for (const ModificationItem& item : second.items()) {
            for (const ModificationItem& other : first.items())
                ASSERT_NE(&item, &other);
        }
        // Each still reads what it recorded.
        EXPECT_EQ(first.items()[ModificationItems::BlockItems + 3].newIndex, ModificationItems::BlockItems + 3);
        EXPECT_EQ(second.items().back().newIndex, ModificationItems::BlockItems - 1);
    }
    // Both gave their blocks back.
    EXPECT_EQ(SpareBlocks::keptCount(blockBytes), kept);
}

// A block is handed out again only after it came back, and a size keeps at
// most a bounded number of bytes: the rest is freed.
TEST(SpareBlocks, KeepsBlocksOfASizeUpToItsBound)
{
    constexpr std::size_t size = 4096;
    const std::size_t before = SpareBlocks::keptCount(size);
    void* first = SpareBlocks::take(size);
    void* second = SpareBlocks::take(size);
    ASSERT_NE(first, second);
    SpareBlocks::give(second, size);
    EXPECT_EQ(SpareBlocks::keptCount(size), before + 1);
    EXPECT_EQ(SpareBlocks::take(size), second);
    SpareBlocks::give(second, size);
    SpareBlocks::give(first, size);
    EXPECT_EQ(SpareBlocks::keptCount(size), before + 2);

    std::vector<void*> many;
    for (std::size_t i = 0; i < 1024; ++i)
        many.push_back(SpareBlocks::take(size));
    for (void* block : many)
        SpareBlocks::give(block, size);
    const std::size_t bound = SpareBlocks::keptCount(size);
    EXPECT_GT(bound, 0u);
    EXPECT_LE(bound * size, std::size_t(1) << 20);
    EXPECT_LT(bound, 1024u);
}
