#include <cstdint>
#include <random>
#include <unordered_map>

#include <gtest/gtest.h>

#include "mvxdatacontrol/graph/OpenHashIndex.h"

namespace {

struct IndexSpreadHash
{
    std::uint64_t operator()(std::uint32_t key) const { return key; }
};
/// Every key lands on the same slot: one long probe run that wraps around
/// the end of the table.
struct IndexSameSlotHash
{
    std::uint64_t operator()(std::uint32_t) const { return 7; }
};
/// Four homes only: runs that meet and interleave.
struct IndexFewSlotsHash
{
    std::uint64_t operator()(std::uint32_t key) const { return key % 4; }
};

/// Random inserts, overwrites and erasures checked against a map after
/// every step: every key present is found with its value, every erased one
/// is gone, and the count agrees.
template <class Hash>
void compareIndexWithMap(unsigned seed, std::uint32_t keyRange, int steps)
{
    std::mt19937 random(seed);
    Ptv::MVXDataControl::OpenHashIndex<std::uint32_t, int, Hash> index;
    std::unordered_map<std::uint32_t, int> model;
    for (int step = 0; step < steps; ++step) {
        const std::uint32_t key = std::uint32_t(random() % keyRange);
        if (random() % 3 == 0) {
            ASSERT_EQ(index.erase(key), model.erase(key) == 1) << "step " << step;
        } else {
            index[key] = step;
            model[key] = step;
        }
        ASSERT_EQ(index.size(), model.size()) << "step " << step;
        if (step % 7 == 0 || keyRange <= 64) {
            for (std::uint32_t k = 0; k < keyRange; ++k) {
                const int* found = index.find(k);
                const auto expected = model.find(k);
                ASSERT_EQ(found != nullptr, expected != model.end()) << "key " << k << " step " << step;
                if (found) {
                    ASSERT_EQ(*found, expected->second) << "key " << k << " step " << step;
                }
            }
        }
    }
    int visited = 0;
    index.forEach([&](std::uint32_t key, int value) {
        ++visited;
        EXPECT_EQ(model.at(key), value);
    });
    EXPECT_EQ(std::size_t(visited), model.size());
}

} // namespace

TEST(OpenHashIndex, FollowsAMapThroughInsertsAndErasures)
{
    compareIndexWithMap<IndexSpreadHash>(1, 2000, 20000);
    compareIndexWithMap<IndexSpreadHash>(2, 40, 3000);
    compareIndexWithMap<IndexSameSlotHash>(3, 40, 3000);
    compareIndexWithMap<IndexFewSlotsHash>(4, 64, 4000);
    compareIndexWithMap<IndexFewSlotsHash>(5, 300, 6000);
}

TEST(OpenHashIndex, ClearEmptiesAndTheIndexFillsAgain)
{
    Ptv::MVXDataControl::OpenHashIndex<std::uint32_t, int, IndexSpreadHash> index;
    for (std::uint32_t k = 0; k < 100; ++k)
        index[k] = int(k);
    index.clear();
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.find(5), nullptr);
    EXPECT_FALSE(index.erase(5));
    index[5] = 50;
    ASSERT_NE(index.find(5), nullptr);
    EXPECT_EQ(*index.find(5), 50);
    EXPECT_EQ(index.size(), 1u);
}
