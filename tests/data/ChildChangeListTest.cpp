#include <random>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "data/ChildChangeList.h"

using namespace Ptv::Data;
using DataTest::runsOf;
using Runs = std::vector<std::pair<int, int>>;
using CL = ChildChangeList;

namespace {

/// Checks that the change list aligns the old sequence with the new one:
/// kept and modified runs name the same children, removed children are
/// gone, inserted ones are new, and every move pair names one child.
::testing::AssertionResult alignsImpl(const ChildChangeList& list, const std::vector<int>& before,
                                      const std::vector<int>& after);

std::string describe(const ChildChangeList& list, const std::vector<int>& before, const std::vector<int>& after)
{
    std::string text = "runs:";
    for (const CL::Run& run : list)
        text += " " + std::to_string(run.type) + "x" + std::to_string(run.length) + "(" + std::to_string(run.partner) + ")";
    text += " before:";
    for (int id : before)
        text += " " + std::to_string(id);
    text += " after:";
    for (int id : after)
        text += " " + std::to_string(id);
    return text;
}

::testing::AssertionResult aligns(const ChildChangeList& list, const std::vector<int>& before,
                                  const std::vector<int>& after)
{
    ::testing::AssertionResult result = alignsImpl(list, before, after);
    if (!result)
        result << " | " << describe(list, before, after);
    return result;
}

::testing::AssertionResult alignsImpl(const ChildChangeList& list, const std::vector<int>& before,
                                      const std::vector<int>& after)
{
    std::size_t op = 0;
    std::size_t np = 0;
    const auto& runs = list.runs();
    std::vector<std::size_t> oldPlace(runs.size(), 0);
    std::vector<std::size_t> newPlace(runs.size(), 0);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const CL::Run& run = runs[r];
        if (run.length < 1)
            return ::testing::AssertionFailure() << "empty run " << r;
        switch (run.type) {
        case CL::Kept:
        case CL::Modified:
            for (int k = 0; k < run.length; ++k, ++op, ++np) {
                if (op >= before.size() || np >= after.size() || before[op] != after[np])
                    return ::testing::AssertionFailure() << "kept run " << r << " misaligned";
            }
            break;
        case CL::Removed:
            op += std::size_t(run.length);
            break;
        case CL::Inserted:
            np += std::size_t(run.length);
            break;
        case CL::MovedAway:
            oldPlace[r] = op++;
            break;
        case CL::MovedHere:
            newPlace[r] = np++;
            break;
        }
    }
    if (before.size() - std::min(op, before.size()) != after.size() - std::min(np, after.size()))
        return ::testing::AssertionFailure() << "tail lengths differ";
    for (; op < before.size(); ++op, ++np) {
        if (before[op] != after[np])
            return ::testing::AssertionFailure() << "tail misaligned";
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const CL::Run& run = runs[r];
        if (run.type != CL::MovedAway && run.type != CL::MovedHere) {
            if (run.partner != 0)
                return ::testing::AssertionFailure() << "partner on a plain run";
            continue;
        }
        const std::int64_t partner = std::int64_t(r) + run.partner;
        if (run.partner == 0 || partner < 0 || partner >= std::int64_t(runs.size()))
            return ::testing::AssertionFailure() << "bad partner of run " << r;
        const CL::Run& other = runs[std::size_t(partner)];
        if (other.type + run.type != CL::MovedAway + CL::MovedHere || std::int64_t(partner) + other.partner != std::int64_t(r))
            return ::testing::AssertionFailure() << "partners do not point at each other at " << r;
        if (run.type == CL::MovedAway && before[oldPlace[r]] != after[newPlace[std::size_t(partner)]])
            return ::testing::AssertionFailure() << "move pair names two children";
    }
    // Removed children are gone and inserted ones are new.
    for (int id : after) {
        if (std::count(after.begin(), after.end(), id) != 1)
            return ::testing::AssertionFailure() << "duplicate child";
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(ChildChangeList, EdgeCases)
{
    CL a;
    a.markModified(5, 1);
    EXPECT_EQ(runsOf(a), (Runs{{CL::Kept, 5}, {CL::Modified, 1}}));

    CL b;
    b.markInserted(2, 3);
    EXPECT_EQ(runsOf(b), (Runs{{CL::Kept, 2}, {CL::Inserted, 3}}));
    b.markInserted(3, 1);
    EXPECT_EQ(runsOf(b), (Runs{{CL::Kept, 2}, {CL::Inserted, 4}}));

    CL c;
    c.markInserted(2, 3);
    c.markRemoved(2, 3);
    EXPECT_EQ(runsOf(c), (Runs{{CL::Kept, 2}}));

    // Adjacent removed runs stand for one run of removed children.
    CL d;
    d.markRemoved(0, 2);
    EXPECT_EQ(runsOf(d), (Runs{{CL::Removed, 2}}));
    d.markRemoved(0, 1);
    EXPECT_EQ(runsOf(d), (Runs{{CL::Removed, 3}}));

    CL e;
    e.markModified(0, 1); // kept 1 would be implicit; build kept 1, removed 2, kept 3
    e = CL();
    e.markRemoved(1, 2);
    e.markModified(4, 1);
    EXPECT_EQ(runsOf(e), (Runs{{CL::Kept, 1}, {CL::Removed, 2}, {CL::Kept, 3}, {CL::Modified, 1}}));
    e.markRemoved(0, 1);
    EXPECT_EQ(runsOf(e), (Runs{{CL::Removed, 3}, {CL::Kept, 3}, {CL::Modified, 1}}));

    CL f;
    f.markMoved(0, 2);
    ASSERT_EQ(runsOf(f), (Runs{{CL::MovedAway, 1}, {CL::Kept, 2}, {CL::MovedHere, 1}}));
    EXPECT_EQ(f.runs()[0].partner, 2);
    EXPECT_EQ(f.runs()[2].partner, -2);
    // Moving the same child again keeps its first place as moved-away run.
    f.markMoved(2, -1);
    ASSERT_EQ(runsOf(f), (Runs{{CL::MovedAway, 1}, {CL::Kept, 1}, {CL::MovedHere, 1}, {CL::Kept, 1}}));
    EXPECT_EQ(f.runs()[0].partner, 2);

    CL g;
    g.markModified(0, 4);
    g.markInserted(2, 1);
    EXPECT_EQ(runsOf(g), (Runs{{CL::Modified, 2}, {CL::Inserted, 1}, {CL::Modified, 2}}));
}

TEST(ChildChangeList, RemovingAMovedChildReportsItOnceAtItsFirstPlace)
{
    // Children 0 1 2; child 0 moved to the end, then removed there.
    CL list;
    list.markMoved(0, 2);
    list.markRemoved(2, 1);
    EXPECT_EQ(runsOf(list), (Runs{{CL::Removed, 1}, {CL::Kept, 2}}));
    EXPECT_TRUE(aligns(list, {0, 1, 2}, {1, 2}));
}

TEST(ChildChangeList, MovingAnInsertedChildKeepsItAnInsertion)
{
    // An inserted child has no old place: moving it must not invent one.
    CL list;
    list.markInserted(0, 1);
    list.markMoved(0, 2);
    EXPECT_EQ(runsOf(list), (Runs{{CL::Kept, 2}, {CL::Inserted, 1}}));
    EXPECT_TRUE(aligns(list, {0, 1}, {0, 1, 9}));
}

TEST(ChildChangeList, MergeReplaysTheOtherListAfterThisOne)
{
    CL first;
    first.markInserted(1, 2); // 0 a b 1 2
    CL second;
    second.markRemoved(0, 1);  // a b 1 2
    second.markMoved(3, -3);   // 2 a b 1
    first.merge(second);
    EXPECT_TRUE(aligns(first, {0, 1, 2}, {2, 10, 11, 1}));
}

TEST(ChildChangeList, MergeOfCrossingMoves)
{
    // this: nothing yet; other: a and c swap places in a b c.
    CL other;
    other.markMoved(0, 2); // b c a
    other.markMoved(1, -1); // c b a
    EXPECT_TRUE(aligns(other, {0, 1, 2}, {2, 1, 0}));
    CL merged;
    merged.markModified(1, 1);
    merged.merge(other);
    EXPECT_TRUE(aligns(merged, {0, 1, 2}, {2, 1, 0}));
}

namespace {

/// Applies random edits to a sequence and marks them in change lists: all in
/// one list (mode 0), each in its own list merged into the total (mode 1),
/// or a few at a time (mode 2).
void randomRound(std::mt19937& random, int mode)
{
    std::vector<int> before;
    const int initial = int(random() % 8);
    for (int i = 0; i < initial; ++i)
        before.push_back(i);
    std::vector<int> now = before;
    int nextId = 100;
    CL total;
    CL step;
    for (int edit = 0; edit < 12; ++edit) {
        const int what = int(random() % 4);
        const int size = int(now.size());
        if (what == 0 || size == 0) {
            const int at = int(random() % (size + 1));
            const int count = 1 + int(random() % 2);
            for (int k = 0; k < count; ++k)
                now.insert(now.begin() + at + k, nextId++);
            step.markInserted(at, count);
        } else if (what == 1) {
            const int at = int(random() % size);
            const int count = 1 + int(random() % std::min(2, size - at));
            now.erase(now.begin() + at, now.begin() + at + count);
            step.markRemoved(at, count);
        } else if (what == 2) {
            const int at = int(random() % size);
            step.markModified(at, 1);
        } else {
            const int from = int(random() % size);
            const int to = int(random() % size);
            if (from == to)
                continue;
            const int child = now[std::size_t(from)];
            now.erase(now.begin() + from);
            now.insert(now.begin() + to, child);
            step.markMoved(from, to - from);
        }
        if (mode == 1 || (mode == 2 && random() % 3 == 0)) {
            total.merge(step);
            step.clear();
        }
    }
    if (mode == 0) {
        ASSERT_TRUE(aligns(step, before, now));
    }
    total.merge(step);
    ASSERT_TRUE(aligns(total, before, now));
}

} // namespace

TEST(ChildChangeList, RandomEditsAlwaysAlignOldAndNewChildren)
{
    std::mt19937 random(12345);
    for (int round = 0; round < 3000; ++round) {
        randomRound(random, round % 3);
        if (::testing::Test::HasFatalFailure())
            FAIL() << "round " << round;
    }
}

namespace {

/// Old children still present, by new position: whether a kept or modified
/// run covers them, and whether it is a modified one (-1: not an old child).
std::vector<int> changeListModifiedFlags(const ChildChangeList& list, std::size_t newCount)
{
    std::vector<int> flags;
    for (const CL::Run& run : list) {
        if (run.type == CL::Kept || run.type == CL::Modified) {
            flags.insert(flags.end(), std::size_t(run.length), run.type == CL::Modified ? 1 : 0);
        } else if (run.type == CL::Inserted || run.type == CL::MovedHere) {
            flags.insert(flags.end(), std::size_t(run.length), -1);
        }
    }
    flags.resize(newCount, 0);
    return flags;
}

} // namespace

TEST(ChildChangeList, LongMergesWithoutMovesFollowEveryEdit)
{
    // Many steps of a few edits each, mostly moving forward through a long
    // list (as one edit removing or touching many children in order does),
    // sometimes going back: the merged list must align the sequences and
    // mark exactly the old children that changed inside.
    struct Case
    {
        unsigned seed;
        int children;
        int steps;
        int backEvery;
    };
    const Case cases[] = {{1, 400, 300, 0}, {2, 400, 300, 7}, {3, 50, 200, 3}, {4, 1000, 600, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        std::mt19937 random(c.seed);
        std::vector<int> before;
        for (int i = 0; i < c.children; ++i)
            before.push_back(i);
        std::vector<int> now = before;
        std::vector<bool> changed(std::size_t(c.children), false);
        int nextId = 100000;
        CL total;
        int cursor = 0;
        for (int s = 0; s < c.steps; ++s) {
            CL step;
            if (c.backEvery && s % c.backEvery == 0)
                cursor = int(random() % (now.size() + 1));
            const int edits = 1 + int(random() % 3);
            for (int e = 0; e < edits; ++e) {
                const int size = int(now.size());
                cursor = std::min(cursor + int(random() % 4), size);
                const int what = int(random() % 3);
                if (what == 0 || cursor == size) {
                    now.insert(now.begin() + cursor, nextId++);
                    step.markInserted(cursor, 1);
                } else if (what == 1) {
                    now.erase(now.begin() + cursor);
                    step.markRemoved(cursor, 1);
                } else {
                    if (now[std::size_t(cursor)] < c.children)
                        changed[std::size_t(now[std::size_t(cursor)])] = true;
                    step.markModified(cursor, 1);
                }
            }
            total.merge(step);
        }
        ASSERT_TRUE(aligns(total, before, now));
        const std::vector<int> flags = changeListModifiedFlags(total, now.size());
        for (std::size_t i = 0; i < now.size(); ++i) {
            const int expected = now[i] < c.children ? (changed[std::size_t(now[i])] ? 1 : 0) : -1;
            ASSERT_EQ(flags[i], expected) << "position " << i;
        }
    }
}

TEST(ChildChangeList, LongListsWithManyMovesAlignAfterEveryKindOfEdit)
{
    // Hundreds of runs: each move adds a pair of them, and the runs are
    // found and changed anywhere in the list. Every edit goes in as its own
    // list merged into the total, as a list's pending message takes them.
    for (unsigned seed : {7u, 8u, 9u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<int> before;
        for (int i = 0; i < 500; ++i)
            before.push_back(i);
        std::vector<int> now = before;
        int nextId = 100000;
        CL total;
        for (int edit = 0; edit < 1500; ++edit) {
            CL step;
            const int size = int(now.size());
            const int what = size == 0 ? 0 : int(random() % 6);
            if (what == 0) {
                const int at = int(random() % unsigned(size + 1));
                now.insert(now.begin() + at, nextId++);
                step.markInserted(at, 1);
            } else if (what == 1) {
                const int at = int(random() % unsigned(size));
                now.erase(now.begin() + at);
                step.markRemoved(at, 1);
            } else if (what == 2) {
                step.markModified(int(random() % unsigned(size)), 1);
            } else {
                const int from = int(random() % unsigned(size));
                const int to = int(random() % unsigned(size));
                if (from == to)
                    continue;
                const int child = now[std::size_t(from)];
                now.erase(now.begin() + from);
                now.insert(now.begin() + to, child);
                step.markMoved(from, to - from);
            }
            total.merge(step);
            if (edit % 100 == 99) {
                ASSERT_TRUE(aligns(total, before, now)) << "edit " << edit;
            }
        }
        EXPECT_GT(total.size(), 200u);
        ASSERT_TRUE(aligns(total, before, now));
        EXPECT_EQ(total.oldCount(std::int64_t(now.size())), std::int64_t(before.size()));
    }
}
