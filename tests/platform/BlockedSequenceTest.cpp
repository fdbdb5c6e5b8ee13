// A blocked sequence must read, insert and erase at every position as a
// plain vector does, across block splits, emptied blocks and worn blocks
// joined, whatever order the positions are reached in.
#include <algorithm>
#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/BlockedSequence.h"

using Ptv::Platform::BlockedSequence;

namespace {

void expectSame(BlockedSequence<std::string>& sequence, const std::vector<std::string>& model, const char* step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(sequence.size(), model.size());
    // Forward, then backward: the cursor walks both ways.
    for (std::size_t i = 0; i < model.size(); ++i)
        ASSERT_EQ(sequence[i], model[i]) << i;
    for (std::size_t i = model.size(); i-- > 0;)
        ASSERT_EQ(sequence[i], model[i]) << i;
}

/// Where each step of a run inserts or erases.
enum class Where { Front, Back, Middle, Random };

struct Filling
{
    const char* name;
    Where where;
    std::size_t count;
};

std::size_t positionFor(Where where, std::size_t size, std::mt19937& random)
{
    switch (where) {
    case Where::Front:
        return 0;
    case Where::Back:
        return size;
    case Where::Middle:
        return size / 2;
    case Where::Random:
        break;
    }
    return std::uniform_int_distribution<std::size_t>(0, size)(random);
}

} // namespace

TEST(BlockedSequence, InsertionsAndErasuresMatchAVector)
{
    const std::vector<Filling> runs{{"front", Where::Front, 1500},
                                {"back", Where::Back, 1500},
                                {"middle", Where::Middle, 1500},
                                {"random", Where::Random, 2000}};
    for (const Filling& run : runs) {
        SCOPED_TRACE(run.name);
        std::mt19937 random(7);
        BlockedSequence<std::string> sequence;
        std::vector<std::string> model;
        for (std::size_t i = 0; i < run.count; ++i) {
            const std::size_t at = positionFor(run.where, model.size(), random);
            const std::string value = std::to_string(i);
            sequence.insert(at, value);
            model.insert(model.begin() + std::ptrdiff_t(at), value);
            // A read between insertions moves the cursor elsewhere.
            if (i % 97 == 0 && !model.empty()) {
                const std::size_t read = positionFor(Where::Random, model.size() - 1, random);
                ASSERT_EQ(sequence[read], model[read]);
            }
        }
        expectSame(sequence, model, "filled");
        // Erased down to nothing: every block empties on the way.
        while (!model.empty()) {
            const std::size_t at = std::min(positionFor(run.where, model.size() - 1, random), model.size() - 1);
            ASSERT_EQ(sequence[at], model[at]);
            sequence.erase(at);
            model.erase(model.begin() + std::ptrdiff_t(at));
            if (model.size() % 211 == 0)
                expectSame(sequence, model, "erasing");
        }
        EXPECT_TRUE(sequence.empty());
        // And usable again.
        sequence.insert(0, "again");
        ASSERT_EQ(sequence.size(), 1u);
        EXPECT_EQ(sequence[0], "again");
    }
}

TEST(BlockedSequence, DefaultFilledEntriesAreWritableInPlace)
{
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(255), std::size_t(256),
                                    std::size_t(257), std::size_t(3000)}) {
        SCOPED_TRACE(count);
        BlockedSequence<std::string> sequence;
        sequence.insert(0, "gone");
        sequence.assignDefault(count);
        std::vector<std::string> model(count);
        expectSame(sequence, model, "filled");
        for (std::size_t i = 0; i < count; ++i) {
            sequence[i] = std::to_string(i);
            model[i] = std::to_string(i);
        }
        expectSame(sequence, model, "written");
        sequence.insert(count / 2, "middle");
        model.insert(model.begin() + std::ptrdiff_t(count / 2), "middle");
        expectSame(sequence, model, "inserted");
        sequence.clear();
        EXPECT_EQ(sequence.size(), 0u);
    }
}

namespace {

/// Weighs the entries divisible by three.
struct ThirdsWeigh
{
    std::size_t operator()(int value) const { return value % 3 == 0 ? 1 : 0; }
};

using Weighed = BlockedSequence<int, void, ThirdsWeigh>;

/// The sequence read through its const reads, its iterators both ways and
/// its weights, against the vector.
void expectSameWeighed(const Weighed& sequence, const std::vector<int>& model, const char* step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(sequence.size(), model.size());
    ASSERT_EQ(std::vector<int>(sequence.begin(), sequence.end()), model);
    ASSERT_EQ(std::vector<int>(sequence.rbegin(), sequence.rend()), std::vector<int>(model.rbegin(), model.rend()));
    std::size_t weight = 0;
    std::vector<std::size_t> weighing;
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(sequence[i], model[i]) << i;
        ASSERT_EQ(*sequence.iteratorAt(i), model[i]) << i;
        // Sampled: the weight before every position costs a pass each.
        if (i % 37 == 0) {
            ASSERT_EQ(sequence.weightBefore(i), weight) << i;
        }
        if (ThirdsWeigh()(model[i]) == 1)
            weighing.push_back(i);
        weight += ThirdsWeigh()(model[i]);
    }
    ASSERT_EQ(sequence.weightBefore(model.size()), weight);
    for (std::size_t n = 0; n < weighing.size(); ++n)
        ASSERT_EQ(sequence.positionOfWeight(n), weighing[n]) << n;
    ASSERT_EQ(sequence.positionOfWeight(weighing.size()), model.size());
    if (!model.empty()) {
        ASSERT_EQ(sequence.front(), model.front());
        ASSERT_EQ(sequence.back(), model.back());
    }
}

} // namespace

TEST(BlockedSequence, WeighedEntriesFindTheirPlaceAsAVectorCountsIt)
{
    // Insertions of single entries and of ranges, erasures of ranges and
    // changes of entries, at the front, the back, the middle and at random,
    // across splits and emptied blocks.
    for (const Where where : {Where::Front, Where::Back, Where::Middle, Where::Random}) {
        SCOPED_TRACE(int(where));
        std::mt19937 random(11);
        Weighed sequence;
        std::vector<int> model;
        int next = 0;
        for (int round = 0; round < 1000; ++round) {
            const std::size_t at = positionFor(where, model.size(), random);
            std::vector<int> range(1 + random() % 4);
            for (int& value : range)
                value = next++;
            sequence.insert(at, range.begin(), range.end());
            model.insert(model.begin() + std::ptrdiff_t(at), range.begin(), range.end());
            if (round % 5 == 0) {
                const std::size_t changed = positionFor(Where::Random, model.size() - 1, random);
                sequence.set(changed, int(random() % 9));
                model[changed] = sequence[changed];
            }
            if (round % 3 == 0) {
                const std::size_t from = std::min(positionFor(where, model.size() - 1, random), model.size() - 1);
                const std::size_t to = std::min(model.size(), from + 1 + random() % 3);
                sequence.erase(from, to);
                model.erase(model.begin() + std::ptrdiff_t(from), model.begin() + std::ptrdiff_t(to));
            }
            if (round % 101 == 0)
                expectSameWeighed(sequence, model, "growing");
        }
        ASSERT_GT(model.size(), 3 * 512u);
        expectSameWeighed(sequence, model, "grown");
        while (!model.empty()) {
            const std::size_t from = std::min(positionFor(where, model.size() - 1, random), model.size() - 1);
            const std::size_t to = std::min(model.size(), from + 1 + random() % 5);
            sequence.erase(from, to);
            model.erase(model.begin() + std::ptrdiff_t(from), model.begin() + std::ptrdiff_t(to));
            if (model.size() % 97 == 0)
                expectSameWeighed(sequence, model, "shrinking");
        }
        expectSameWeighed(sequence, model, "emptied");
        sequence.push_back(3);
        model.push_back(3);
        expectSameWeighed(sequence, model, "used again");
    }
}

TEST(BlockedSequence, ConstReadsLeaveTheCursorWhereTheEditsPutIt)
{
    // Reads through a const view between edits, far from where the edits
    // are: the edits still land at their places.
    BlockedSequence<std::string> sequence;
    std::vector<std::string> model;
    std::mt19937 random(5);
    for (std::size_t i = 0; i < 2000; ++i) {
        const std::size_t at = positionFor(Where::Random, model.size(), random);
        sequence.insert(at, std::to_string(i));
        model.insert(model.begin() + std::ptrdiff_t(at), std::to_string(i));
        const BlockedSequence<std::string>& view = sequence;
        const std::size_t read = positionFor(Where::Random, model.size() - 1, random);
        ASSERT_EQ(view[read], model[read]);
        ASSERT_EQ(*view.iteratorAt(read), model[read]);
    }
    expectSame(sequence, model, "filled");
    const BlockedSequence<std::string>& view = sequence;
    std::vector<std::string> walked(view.begin(), view.end());
    EXPECT_EQ(walked, model);
}

namespace {

/// A hash of few values, so that entries of one hash are met in many
/// blocks and most hashes are shared by entries that differ.
struct FewHashes
{
    std::size_t operator()(const std::string& value) const { return value.size() % 3; }
};
struct FullHash
{
    std::size_t operator()(const std::string& value) const { return std::hash<std::string>()(value); }
};

template <typename Hash>
void expectFound(const BlockedSequence<std::string, Hash>& sequence, const std::vector<std::string>& model,
                 const std::vector<std::string>& values, const char* step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(sequence.size(), model.size());
    ASSERT_TRUE(std::equal(sequence.begin(), sequence.end(), model.begin(), model.end()));
    for (const std::string& value : values) {
        const auto found = std::find(model.begin(), model.end(), value);
        const std::size_t expected = found == model.end() ? sequence.npos : std::size_t(found - model.begin());
        ASSERT_EQ(sequence.positionOf(value), expected) << value;
        ASSERT_EQ(sequence.contains(value), found != model.end()) << value;
        const auto copies = std::size_t(std::count(model.begin(), model.end(), value));
        ASSERT_GE(sequence.hashCount(value), copies) << value;
    }
}

template <typename Hash>
void findsPlacesAsAVector(const char* hashName)
{
    SCOPED_TRACE(hashName);
    const std::vector<Filling> runs{{"front", Where::Front, 1300},
                                {"back", Where::Back, 1300},
                                {"middle", Where::Middle, 1300},
                                {"random", Where::Random, 1600}};
    for (const Filling& run : runs) {
        SCOPED_TRACE(run.name);
        std::mt19937 random(11);
        BlockedSequence<std::string, Hash> sequence;
        std::vector<std::string> model;
        // Values repeat (every 400th is one met before), and some asked
        // for are never put in.
        std::vector<std::string> values;
        for (std::size_t i = 0; i < 400; ++i)
            values.push_back("v" + std::to_string(i));
        values.push_back("never");
        values.push_back("x");
        for (std::size_t i = 0; i < run.count; ++i) {
            const std::size_t at = positionFor(run.where, model.size(), random);
            const std::string& value = values[i % 400];
            sequence.insert(at, value);
            model.insert(model.begin() + std::ptrdiff_t(at), value);
            if (i % 331 == 0)
                expectFound(sequence, model, values, "filling");
        }
        expectFound(sequence, model, values, "filled");
        // A copy and a moved sequence find the same places.
        BlockedSequence<std::string, Hash> copy = sequence;
        expectFound(copy, model, values, "copied");
        EXPECT_TRUE(copy == sequence);
        BlockedSequence<std::string, Hash> moved = std::move(copy);
        expectFound(moved, model, values, "moved");
        EXPECT_TRUE(copy.empty());
        // Erased by value down to nothing: blocks empty on the way.
        while (!model.empty()) {
            const std::size_t pick = std::min(positionFor(run.where, model.size() - 1, random), model.size() - 1);
            const std::string value = model[pick];
            const std::size_t at = sequence.positionOf(value);
            ASSERT_EQ(at, std::size_t(std::find(model.begin(), model.end(), value) - model.begin()));
            sequence.erase(at);
            model.erase(model.begin() + std::ptrdiff_t(at));
            if (model.size() % 157 == 0)
                expectFound(sequence, model, values, "erasing");
        }
        expectFound(sequence, model, values, "emptied");
        sequence.assign(values.begin(), values.begin() + 3);
        model.assign(values.begin(), values.begin() + 3);
        expectFound(sequence, model, values, "assigned");
    }
}

} // namespace

TEST(BlockedSequence, KeptHashesFindPlacesAsAVectorSearch)
{
    findsPlacesAsAVector<FullHash>("full hash");
    findsPlacesAsAVector<FewHashes>("few hashes");
}

TEST(BlockedSequence, IteratesAndPartitionsAsAVector)
{
    for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(300), std::size_t(1400)}) {
        SCOPED_TRACE(count);
        for (std::size_t split = 0; split <= count; split += count / 7 + 1) {
            BlockedSequence<int> sequence;
            std::vector<int> model;
            // Built by insertions in the middle, so that blocks split.
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t at = model.size() / 2;
                const int value = int(i);
                sequence.insert(at, value);
                model.insert(model.begin() + std::ptrdiff_t(at), value);
            }
            for (std::size_t i = 0; i < count; ++i) {
                model[i] = i < split ? 0 : 1;
                sequence[i] = model[i];
            }
            ASSERT_TRUE(std::equal(sequence.begin(), sequence.end(), model.begin(), model.end()));
            const auto isZero = [](int value) { return value == 0; };
            EXPECT_EQ(sequence.partitionPoint(isZero),
                      std::size_t(std::partition_point(model.begin(), model.end(), isZero) - model.begin()));
            for (int& value : sequence)
                ++value;
            const BlockedSequence<int>& constant = sequence;
            std::size_t i = 0;
            for (const int value : constant)
                ASSERT_EQ(value, model[i++] + 1);
            ASSERT_EQ(i, count);
        }
    }
}

namespace {

/// A hash of few values, so that values that differ share hashes and the
/// n-th place of a value is looked for within the blocks holding its hash.
struct FiveHashes
{
    std::size_t operator()(int value) const { return std::size_t(value) % 5; }
};

/// The place of a value in the vector as the sequence tells it: `npos` for
/// none.
std::size_t placeIn(const std::vector<int>& model, std::vector<int>::const_iterator found)
{
    return found == model.end() ? std::size_t(-1) : std::size_t(found - model.begin());
}

/// The sequence against the vector: its reads, its weights and the first
/// place of every value it may hold.
template <typename Indexed>
void expectSameIndexed(const Indexed& sequence, const std::vector<int>& model, int values, const char* step)
{
    SCOPED_TRACE(step);
    ASSERT_EQ(std::vector<int>(sequence.begin(), sequence.end()), model);
    ASSERT_EQ(std::vector<int>(sequence.rbegin(), sequence.rend()), std::vector<int>(model.rbegin(), model.rend()));
    std::size_t weight = 0;
    for (std::size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(sequence[i], model[i]) << i;
        if (i % 53 == 0) {
            ASSERT_EQ(sequence.weightBefore(i), weight) << i;
        }
        if (ThirdsWeigh()(model[i]) == 1) {
            ASSERT_EQ(sequence.positionOfWeight(weight), i) << i;
        }
        weight += ThirdsWeigh()(model[i]);
    }
    ASSERT_EQ(sequence.weightBefore(model.size()), weight);
    ASSERT_EQ(sequence.positionOfWeight(weight), model.size());
    for (int value = -1; value <= values; ++value)
        ASSERT_EQ(sequence.positionOf(value), placeIn(model, std::find(model.begin(), model.end(), value))) << value;
}

template <typename Hash>
void randomEditsFindAsAVector(const char* hashName)
{
    // Single and range insertions and erasures, changes, clears and
    // default fillings at the ends, the middle and at random, values
    // repeated, the list growing and shrinking through many blocks; after
    // each edit the entry at a random place is read through a const view,
    // through an iterator walked both ways from there, and found by value,
    // as a vector reads and finds it, and its n-th place from a place on.
    // Erasures wear blocks down at their fronts, backs and middles, so that
    // worn blocks join the blocks before and after them, at the first and
    // the last block and in between.
    SCOPED_TRACE(hashName);
    using Indexed = BlockedSequence<int, Hash, ThirdsWeigh>;
    constexpr int values = 400;
    std::mt19937 random(20261230);
    Indexed sequence;
    std::vector<int> model;
    const auto value = [&] { return int(random() % values); };
    const auto place = [&](std::size_t size) {
        return positionFor(Where(random() % 4), size, random);
    };
    for (int step = 0; step < 100000; ++step) {
        // Growing, mixed and shrinking by turns of 5,000 steps.
        const unsigned grow = std::array<unsigned, 3>{70, 50, 25}[(step / 5000) % 3];
        const unsigned kind = random() % 100;
        if (kind < grow || model.empty()) {
            const std::size_t at = place(model.size());
            if (kind % 2 == 0) {
                const int one = value();
                sequence.insert(at, one);
                model.insert(model.begin() + std::ptrdiff_t(at), one);
            } else {
                std::vector<int> range(random() % 40);
                for (int& entry : range)
                    entry = value();
                sequence.insert(at, range.begin(), range.end());
                model.insert(model.begin() + std::ptrdiff_t(at), range.begin(), range.end());
            }
        } else {
            const std::size_t at = std::min(place(model.size() - 1), model.size() - 1);
            if (kind % 3 == 0) {
                sequence.erase(at);
                model.erase(model.begin() + std::ptrdiff_t(at));
            } else if (kind % 3 == 1) {
                const std::size_t to = std::min(model.size(), at + random() % 45);
                sequence.erase(at, to);
                model.erase(model.begin() + std::ptrdiff_t(at), model.begin() + std::ptrdiff_t(to));
            } else {
                model[at] = value();
                sequence.set(at, model[at]);
            }
        }
        if (random() % 20000 == 0) {
            sequence.clear();
            model.clear();
        } else if (random() % 20000 == 0) {
            const std::size_t count = random() % 1500;
            sequence.assignDefault(count);
            model.assign(count, 0);
        }
        ASSERT_EQ(sequence.size(), model.size()) << step;
        // No two blocks side by side are both worn below a quarter of their
        // length: the blocks stay as few as the entries need.
        ASSERT_LE(sequence.blockCount(), 2 * (model.size() / 64) + 1) << step;
        // Nor does a worn block lie beside one it fits in with: two blocks
        // side by side hold more than a whole block's length when either is
        // worn, and at least half of one otherwise.
        ASSERT_LE(sequence.blockCount(), 2 * (model.size() / 128) + 1) << step;
        if (!model.empty()) {
            const Indexed& view = sequence;
            const std::size_t read = random() % model.size();
            ASSERT_EQ(view[read], model[read]) << step;
            ASSERT_EQ(view.positionOf(model[read]), placeIn(model, std::find(model.begin(), model.end(), model[read])))
                << step;
            // The n-th entry of a value from a place on.
            const std::size_t from = random() % (model.size() + 1);
            const std::size_t nth = random() % 4;
            std::size_t want = Indexed::npos;
            for (std::size_t i = from, seen = 0; i < model.size(); ++i) {
                if (model[i] == model[read] && seen++ == nth) {
                    want = i;
                    break;
                }
            }
            ASSERT_EQ(view.positionOf(model[read], from, nth), want) << step;
            auto entry = view.iteratorAt(read);
            std::size_t at = read;
            for (int walk = 0; walk < 300 && at + 1 < model.size(); ++walk)
                ASSERT_EQ(*++entry, model[++at]) << step;
            if (at + 1 == model.size()) {
                auto past = entry;
                ASSERT_TRUE(++past == view.end()) << step;
            }
            for (int walk = 0; walk < 600 && at > 0; ++walk)
                ASSERT_EQ(*--entry, model[--at]) << step;
            ASSERT_EQ(view.front(), model.front()) << step;
            ASSERT_EQ(view.back(), model.back()) << step;
        }
        if (step % 997 == 0)
            expectSameIndexed(sequence, model, values, ("step " + std::to_string(step)).c_str());
    }
    expectSameIndexed(sequence, model, values, "at the end");
}

} // namespace

TEST(BlockedSequence, HundredThousandRandomEditsFindEntriesWhereAVectorDoes)
{
    randomEditsFindAsAVector<Ptv::Platform::IntegerHash>("one-to-one hash");
    randomEditsFindAsAVector<FiveHashes>("five hashes");
}

TEST(BlockedSequence, BlocksWornDownAreTakenInByTheirNeighbours)
{
    // Each round fills the last block past a split, then erases all but a
    // few of its entries: blocks left nearly empty join their neighbours,
    // so that the blocks stay as few as the entries need and a search, a
    // read or a place found walks those only. The entries read, found and
    // erased as a vector's, whatever way the blocks were worn (from the
    // back, the front or the middle of what a round put in).
    for (const Where where : {Where::Back, Where::Front, Where::Middle}) {
        SCOPED_TRACE(int(where));
        BlockedSequence<std::string, FullHash> sequence;
        std::vector<std::string> model;
        std::mt19937 random(3);
        std::size_t next = 0;
        for (std::size_t round = 0; round < 120; ++round) {
            const std::size_t from = model.size();
            for (std::size_t i = 0; i < 600; ++i) {
                sequence.push_back("e" + std::to_string(next));
                model.push_back("e" + std::to_string(next++));
            }
            for (std::size_t i = 0; i < 597; ++i) {
                const std::size_t left = model.size() - from;
                const std::size_t at = from + (where == Where::Back ? left - 2 : where == Where::Front ? 1 : left / 2);
                sequence.erase(at);
                model.erase(model.begin() + std::ptrdiff_t(at));
            }
        }
        ASSERT_EQ(sequence.size(), model.size());
        EXPECT_LE(sequence.blockCount(), model.size() / 64 + 2);
        ASSERT_TRUE(std::equal(sequence.begin(), sequence.end(), model.begin(), model.end()));
        for (std::size_t i = 0; i < model.size(); i += 7) {
            ASSERT_EQ(sequence[i], model[i]) << i;
            ASSERT_EQ(sequence.positionOf(model[i]), i) << i;
        }
        EXPECT_EQ(sequence.positionOf("e" + std::to_string(next)), sequence.npos);
        while (!model.empty()) {
            const std::size_t at = std::uniform_int_distribution<std::size_t>(0, model.size() - 1)(random);
            ASSERT_EQ(sequence.positionOf(model[at]), at);
            sequence.erase(at);
            model.erase(model.begin() + std::ptrdiff_t(at));
            if (model.size() % 31 == 0) {
                ASSERT_TRUE(std::equal(sequence.begin(), sequence.end(), model.begin(), model.end()));
            }
        }
        EXPECT_EQ(sequence.blockCount(), 0u);
    }
}

namespace {

/// One block of a sequence of full blocks worn down to a few entries, from
/// a place in it, and how many blocks the sequence is left with.
struct Wearing
{
    std::size_t block;
    Where where;
    std::size_t blocksLeft;
};

template <typename Hash>
void wornBlocksJoinAtEveryBoundary(const char* hashName)
{
    // Eight blocks of 256 entries (values repeated across blocks), worn one
    // by one: a block worn while both its neighbours are full stays, one
    // whose next block fits takes it in, one whose next block does not fit
    // is taken in by the one before; at the first block, the last one and
    // in between, worn at its front, its back and its middle, an iterator
    // walked and a read made between the erasures. After each erasure the
    // entries, their weights and their places are a vector's.
    SCOPED_TRACE(hashName);
    using Indexed = BlockedSequence<int, Hash, ThirdsWeigh>;
    constexpr int values = 700;
    const std::vector<Wearing> wearings{
        {1, Where::Back, 8},   // both neighbours full: stays
        {0, Where::Front, 7},  // the first block takes in the worn one after it
        {2, Where::Middle, 6}, // the next is full: taken in by the one before
        {7, Where::Back, 6},   // the last block, the one before full: stays
        {6, Where::Front, 5},  // takes in the last block
        {3, Where::Random, 4}, // the next is full: taken in by the one before
        {4, Where::Back, 3},   // the next is full: taken in by the one before
        {5, Where::Middle, 1}, // takes in the last block, then is taken in
    };
    Indexed sequence;
    std::vector<int> model;
    std::mt19937 random(41);
    for (std::size_t i = 0; i < 8 * 256; ++i) {
        const int value = int(random() % values);
        sequence.push_back(value);
        model.push_back(value);
    }
    ASSERT_EQ(sequence.blockCount(), 8u);
    // Each block's start, as the entries stand before it is worn.
    std::vector<std::size_t> starts{0, 256, 512, 768, 1024, 1280, 1536, 1792};
    std::vector<std::size_t> lengths(8, 256);
    for (const Wearing& wearing : wearings) {
        SCOPED_TRACE(testing::Message() << "block " << wearing.block << " worn from " << int(wearing.where));
        const std::size_t start = starts[wearing.block];
        while (lengths[wearing.block] > 10) {
            const std::size_t length = lengths[wearing.block];
            std::size_t at = start;
            if (wearing.where == Where::Back)
                at = start + length - 1;
            else if (wearing.where == Where::Middle)
                at = start + length / 2;
            else if (wearing.where == Where::Random)
                at = start + random() % length;
            const Indexed& view = sequence;
            const std::size_t read = random() % model.size();
            ASSERT_EQ(view[read], model[read]);
            sequence.erase(at);
            model.erase(model.begin() + std::ptrdiff_t(at));
            --lengths[wearing.block];
            for (std::size_t& later : starts)
                later -= later > at ? 1 : 0;
            // The entries around the erased one, walked both ways.
            const std::size_t from = at > 20 ? at - 20 : 0;
            auto entry = view.iteratorAt(from);
            for (std::size_t i = from; i < std::min(model.size(), at + 20); ++i, ++entry)
                ASSERT_EQ(*entry, model[i]) << i;
            if (at < model.size()) {
                ASSERT_EQ(view.positionOf(model[at]), placeIn(model, std::find(model.begin(), model.end(), model[at])));
                ASSERT_EQ(view.weightBefore(at + 1), view.weightBefore(at) + ThirdsWeigh()(model[at]));
            }
            if (length % 40 == 0)
                expectSameIndexed(view, model, values, "wearing");
        }
        expectSameIndexed(sequence, model, values, "worn");
        EXPECT_EQ(sequence.blockCount(), wearing.blocksLeft);
        // Edits go on at their places through the joined blocks.
        const std::size_t at = start + lengths[wearing.block] / 2;
        sequence.insert(at, values);
        model.insert(model.begin() + std::ptrdiff_t(at), values);
        sequence.set(at + 1 < model.size() ? at + 1 : at, 3);
        model[at + 1 < model.size() ? at + 1 : at] = 3;
        expectSameIndexed(sequence, model, values, "edited");
        sequence.erase(at);
        model.erase(model.begin() + std::ptrdiff_t(at));
    }
    while (!model.empty()) {
        const std::size_t at = random() % model.size();
        sequence.erase(at);
        model.erase(model.begin() + std::ptrdiff_t(at));
        if (model.size() % 101 == 0)
            expectSameIndexed(sequence, model, values, "emptying");
    }
    EXPECT_EQ(sequence.blockCount(), 0u);
}

} // namespace

TEST(BlockedSequence, WornBlocksJoinNeighboursWornDownToFit)
{
    // Every other one of 40 full blocks worn down to an entry while both
    // its neighbours are full stays; the blocks between, then worn down to
    // a quarter of their length, take in the worn block after them as soon
    // as the two fit in one: the blocks are not left as many, half of them
    // holding an entry each, and the entries, their weights and their
    // places are a vector's.
    using Indexed = BlockedSequence<int, Ptv::Platform::IntegerHash, ThirdsWeigh>;
    constexpr int blocks = 40;
    Indexed sequence;
    std::vector<int> model;
    for (int i = 0; i < blocks * 256; ++i) {
        sequence.push_back(i);
        model.push_back(i);
    }
    ASSERT_EQ(sequence.blockCount(), std::size_t(blocks));
    const auto eraseValue = [&](int value) {
        const std::size_t at = placeIn(model, std::lower_bound(model.begin(), model.end(), value));
        ASSERT_EQ(sequence.positionOf(value), at) << value;
        sequence.erase(at);
        model.erase(model.begin() + std::ptrdiff_t(at));
    };
    for (int block = 1; block < blocks; block += 2) {
        for (int i = 1; i < 256; ++i)
            eraseValue(block * 256 + i);
    }
    EXPECT_EQ(sequence.blockCount(), std::size_t(blocks));
    for (int block = 0; block < blocks; block += 2) {
        for (int i = 64; i < 256; ++i) {
            eraseValue(block * 256 + i);
            if (i % 61 == 0)
                expectSameIndexed(sequence, model, blocks * 256, "wearing the blocks between");
        }
    }
    expectSameIndexed(sequence, model, blocks * 256, "worn");
    EXPECT_EQ(sequence.blockCount(), std::size_t(blocks / 2));
}

TEST(BlockedSequence, WornBlocksJoinTheirNeighboursAtEveryBoundary)
{
    wornBlocksJoinAtEveryBoundary<Ptv::Platform::IntegerHash>("one-to-one hash");
    wornBlocksJoinAtEveryBoundary<FiveHashes>("five hashes");
}
