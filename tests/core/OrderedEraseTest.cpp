/*
 * Checks two functions that erase elements by position from a sequence, for the result and for the
 * cost. Each typed case runs on std::vector, std::deque and QList. The containers hold Counted
 * values numbered by their position, so the survivors can be compared with a plain model, kept,
 * and the moves made by the erasure can be counted.
 */
#include "core/OrderedErase.h"

#include <cstddef>
#include <deque>
#include <random>
#include <vector>

#include <QList>

#include <gtest/gtest.h>

namespace {

using Ptv::Core::erasePosition;
using Ptv::Core::eraseSortedPositions;

/// A value that counts the moves made of it in one count shared by all.
struct Counted
{
    // Shared by all instances and containers, and also raised when a growing container relocates
    // its elements. A test must therefore zero it after filling the container, right before the
    // call it measures.
    static inline std::size_t moves = 0;
    int value = 0;
    Counted() = default;
    explicit Counted(int v)
        : value(v)
    {
    }
    // Copies are not counted, so the limits below speak of moves alone.
    Counted(const Counted&) = default;
    Counted& operator=(const Counted&) = default;
    Counted(Counted&& other) noexcept
        : value(other.value)
    {
        ++moves;
    }
    Counted& operator=(Counted&& other) noexcept
    {
        value = other.value;
        ++moves;
        return *this;
    }
};

template <typename Container>
Container numbered(int size)
{
    Container container;
    for (int i = 0; i < size; ++i)
        container.push_back(Counted(i));
    return container;
}

template <typename Container>
std::vector<int> values(const Container& container)
{
    std::vector<int> result;
    for (const Counted& each : container)
        result.push_back(each.value);
    return result;
}

/// What stays of 0..size-1 once the positions are gone.
std::vector<int> kept(int size, const std::vector<std::size_t>& positions)
{
    std::vector<int> result;
    std::size_t next = 0;
    for (int i = 0; i < size; ++i) {
        // Expects ascending positions without duplicates: size 5 with {1, 3} leaves 0, 2, 4. A
        // repeated position would hold next back, and the later ones would no longer be dropped.
        if (next < positions.size() && positions[next] == std::size_t(i))
            ++next;
        else
            result.push_back(i);
    }
    return result;
}

template <typename Container>
class OrderedErase : public ::testing::Test
{
};

using Sequences = ::testing::Types<std::vector<Counted>, std::deque<Counted>, QList<Counted>>;
TYPED_TEST_SUITE(OrderedErase, Sequences);

TYPED_TEST(OrderedErase, KeepsTheOrderOfWhatStaysForAnyPositions)
{
    // The fixed seed gives the same rounds on every run.
    std::mt19937 random(7);
    for (int round = 0; round < 200; ++round) {
        // At least 1, so that the remainder by size further down is defined.
        const int size = int(random() % 40) + 1;
        std::vector<std::size_t> positions;
        for (int i = 0; i < size; ++i) {
            // Visiting i upwards yields sorted positions; the list may also stay empty, and then
            // nothing may be erased.
            if (random() % 3 == 0)
                positions.push_back(std::size_t(i));
        }
        auto container = numbered<TypeParam>(size);
        eraseSortedPositions(container, positions);
        EXPECT_EQ(values(container), kept(size, positions)) << "round " << round;

        const auto one = std::size_t(random() % std::size_t(size));
        auto single = numbered<TypeParam>(size);
        erasePosition(single, one);
        EXPECT_EQ(values(single), kept(size, {one})) << "round " << round;
    }
}

TYPED_TEST(OrderedErase, MovesTheShorterSideWhereTheFrontDropsCheaply)
{
    constexpr int size = 1000;
    // The front ones, the back ones, and one each.
    const std::vector<std::vector<std::size_t>> cases = {{0}, {0, 1, 2}, {1, 5}, {size - 1}, {size - 3, size - 1}};
    for (const std::vector<std::size_t>& positions : cases) {
        auto container = numbered<TypeParam>(size);
        Counted::moves = 0;
        eraseSortedPositions(container, positions);
        // The survivors before the last erased position, which move up if the gap is closed from
        // the front. For {1, 5} these are 0, 2, 3 and 4: 5 + 1 - 2 = 4.
        const std::size_t fromFront = positions.back() + 1 - positions.size();
        // The survivors after the first erased position, which move down if the gap is closed from
        // the back: 1000 - 1 - 2 = 997 for {1, 5}, but only 1 for {997, 999}.
        const std::size_t fromBack = size - positions.front() - positions.size();
        // A container that cannot drop its front cheaply has to shift the tail, however short the
        // front side is.
        const std::size_t least = Ptv::Core::DropsFrontCheaply<TypeParam> ? std::min(fromFront, fromBack) : fromBack;
        EXPECT_LE(Counted::moves, least) << "first position " << positions.front();
        EXPECT_EQ(values(container), kept(size, positions));
    }
    auto container = numbered<TypeParam>(size);
    Counted::moves = 0;
    erasePosition(container, 1);
    // Only element 0 lies before position 1, against 998 elements after it.
    EXPECT_LE(Counted::moves, Ptv::Core::DropsFrontCheaply<TypeParam> ? 1u : std::size_t(size - 2));
    EXPECT_EQ(values(container), kept(size, {1}));
}

} // namespace
