/*
 * Checks the order, the returned iterators and the end positions of `ChildLinks` through
 * insertion, erasure, splicing and swapping. Each test numbers its children, edits one or more
 * sequences, and compares a copy of the links with the expected numbers. Iterators taken before an
 * edit are used again after it, so the tests also pin down which ones must stay valid.
 */
#include <iterator>
#include <vector>

#include <gtest/gtest.h>

#include "data/ChildLinks.h"

using Ptv::Data::BaseObject;
using Ptv::Data::ChildLinks;

namespace {

// Distinct pointers standing for children (never dereferenced).
BaseObject* child(int i)
{
    // One byte per child, so an index must stay within 0 to 15; being static, the array gives the
    // same index the same address on each call.
    static char storage[16];
    return reinterpret_cast<BaseObject*>(&storage[i]);
}

std::vector<BaseObject*> contents(const ChildLinks& links)
{
    return std::vector<BaseObject*>(links.begin(), links.end());
}

std::vector<BaseObject*> children(std::initializer_list<int> indices)
{
    std::vector<BaseObject*> result;
    for (int i : indices)
        result.push_back(child(i));
    return result;
}

} // namespace

TEST(ChildLinks, InsertsErasesAndWalksBothWays)
{
    ChildLinks links;
    EXPECT_TRUE(links.empty());
    EXPECT_EQ(links.begin(), links.end());
    links.push_back(child(1));
    links.push_back(child(3));
    // Inserts before the given position: 2 goes in front of 3, giving 1, 2, 3.
    const auto two = links.insert(std::next(links.begin()), child(2));
    EXPECT_EQ(*two, child(2));
    links.insert(links.begin(), child(0));
    EXPECT_EQ(contents(links), children({0, 1, 2, 3}));
    EXPECT_EQ(links.front(), child(0));
    EXPECT_EQ(links.back(), child(3));
    EXPECT_EQ(*std::prev(links.end()), child(3));
    EXPECT_EQ(std::distance(links.begin(), links.end()), 4);

    // `two` was taken before 0 went in at the front and must still stand on child 2; erasing it
    // answers the position of 3.
    EXPECT_EQ(*links.erase(two), child(3));
    EXPECT_EQ(contents(links), children({0, 1, 3}));
    EXPECT_EQ(links.erase(std::next(links.begin()), links.end()), links.end());
    EXPECT_EQ(contents(links), children({0}));
    links.erase(links.begin());
    EXPECT_TRUE(links.empty());
}

TEST(ChildLinks, SpliceKeepsIteratorsOnTheirChild)
{
    ChildLinks first;
    ChildLinks second;
    for (int i = 0; i < 4; ++i)
        first.push_back(child(i));
    second.push_back(child(9));

    // Within one sequence, including the moves that change nothing.
    auto one = std::next(first.begin());
    first.splice(first.end(), first, one);
    EXPECT_EQ(contents(first), children({0, 2, 3, 1}));
    EXPECT_EQ(*one, child(1));
    // `one` is already last, so both calls leave the order alone; the second names the child
    // itself as its destination.
    first.splice(first.end(), first, one);
    first.splice(one, first, one);
    EXPECT_EQ(contents(first), children({0, 2, 3, 1}));

    // To another sequence: the iterator follows its child there.
    first.splice(second.begin(), first, one);
    EXPECT_EQ(contents(first), children({0, 2, 3}));
    EXPECT_EQ(contents(second), children({1, 9}));
    EXPECT_EQ(*std::next(one), child(9));
    // From 1 over 9 to the end: the moved iterator must reach the end of `second`, not that of
    // `first`.
    EXPECT_EQ(std::next(one, 2), second.end());
}

TEST(ChildLinks, SwapWithEmptyAndFilledSequences)
{
    ChildLinks filled;
    ChildLinks empty;
    filled.push_back(child(1));
    filled.push_back(child(2));

    filled.swap(empty);
    EXPECT_TRUE(filled.empty());
    EXPECT_EQ(contents(empty), children({1, 2}));
    EXPECT_EQ(*std::prev(empty.end()), child(2));

    ChildLinks other;
    other.push_back(child(7));
    other.swap(empty);
    EXPECT_EQ(contents(other), children({1, 2}));
    EXPECT_EQ(contents(empty), children({7}));
    // Appending after the swap shows that each sequence's end follows its new contents.
    other.push_back(child(3));
    empty.push_back(child(8));
    EXPECT_EQ(contents(other), children({1, 2, 3}));
    EXPECT_EQ(contents(empty), children({7, 8}));

    ChildLinks none;
    // Both sides are empty here, as `filled` gave its children away in the first swap.
    filled.swap(none);
    EXPECT_TRUE(filled.empty());
    EXPECT_TRUE(none.empty());
    filled.push_back(child(4));
    EXPECT_EQ(contents(filled), children({4}));
}
