// A blocked sequence must read, insert and erase at every position as a
// plain vector does, across block splits and emptied blocks, whatever order
// the positions are reached in.
#include <algorithm>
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
