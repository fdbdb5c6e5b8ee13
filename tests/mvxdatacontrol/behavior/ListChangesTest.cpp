// Mirrors kept in step with list containers by applying the change lists of
// their messages.
#include <algorithm>
#include <deque>
#include <memory>
#include <stdexcept>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "data/ChildChangeReplay.h"
#include "data/TestClasses.h" // tests/data: the test root and classes
#include "mvxdatacontrol/behavior/ListChanges.h"

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace ListChangesTest {

using namespace DataTest;
using Ptv::MVXDataControl::applyListChanges;
using Ptv::MVXDataControl::ListMirrorHooks;

namespace {

/// One mirror entry: the element it was made for.
struct Tag
{
    unsigned uid = 0;
};

/// A list container in its state after a change, its mirror in the state
/// before, and what the hooks saw.
template <typename Mirror>
struct MirrorCaseOf
{
    /// Builds the container from the uids after the change and the mirror
    /// from the uids before it.
    MirrorCaseOf(const std::vector<int>& before, const std::vector<int>& after)
    {
        for (int id : after)
            root.items.pushBackNoHistory(new Item(unsigned(id)));
        for (int id : before) {
            mirror.push_back(std::make_unique<Tag>(Tag{unsigned(id)}));
            originals.emplace_back(unsigned(id), mirror.back().get());
        }
    }

    ListMirrorHooks<std::unique_ptr<Tag>> hooks(bool withMoves)
    {
        ListMirrorHooks<std::unique_ptr<Tag>> result;
        result.create = [this](BaseObject* element) {
            created.push_back(static_cast<Item*>(element)->uid.value());
            return std::make_unique<Tag>(Tag{static_cast<Item*>(element)->uid.value()});
        };
        result.dispose = [this](std::unique_ptr<Tag>& entry, ModificationContext*) { disposed.push_back(entry->uid); };
        if (withMoves) {
            result.moved = [this](std::unique_ptr<Tag>& entry, std::size_t former, std::size_t target) {
                // The hook is handed the moved entry itself.
                EXPECT_TRUE(entry);
                if (former != target)
                    moves.emplace_back(former, target);
            };
        }
        return result;
    }

    std::vector<unsigned> mirrorUids() const
    {
        std::vector<unsigned> uids;
        for (const auto& entry : mirror)
            uids.push_back(entry->uid);
        return uids;
    }
    std::vector<unsigned> containerUids() const
    {
        std::vector<unsigned> uids;
        for (const Item* item : root.items.items())
            uids.push_back(item->uid.value());
        return uids;
    }
    /// Whether every entry of an element that stayed is the entry it had.
    bool keptEntriesKeptTheirIdentity() const
    {
        for (const auto& [uid, tag] : originals) {
            for (const auto& entry : mirror) {
                if (entry->uid == uid && entry.get() != tag)
                    return false;
            }
        }
        return true;
    }

    TestRoot root;
    Mirror mirror;
    std::vector<std::pair<unsigned, const Tag*>> originals;
    std::vector<unsigned> created;
    std::vector<unsigned> disposed;
    std::vector<std::pair<std::size_t, std::size_t>> moves;
};

/// The moves that the data framework's index replay makes for the same
/// change list (the reference for the places handed to the moved hook).
std::vector<std::pair<std::size_t, std::size_t>> referenceMoves(const Ptv::Data::ChildChangeList& changes)
{
    std::vector<std::pair<std::size_t, std::size_t>> moves;
    Ptv::Data::ChildChangeReplay::Steps steps;
    steps.move = [&](std::size_t from, std::size_t to) { moves.emplace_back(from, to); };
    Ptv::Data::ChildChangeReplay::replay(changes, steps);
    return moves;
}

/// The list after the edits, and their change list.
struct EditedList
{
    std::vector<int> after;
    Ptv::Data::ChildChangeList changes;
};

EditedList edit(std::vector<int> list, const std::vector<std::pair<char, std::pair<int, int>>>& edits)
{
    EditedList result;
    int nextId = 100;
    for (const auto& [what, args] : edits) {
        const auto [a, b] = args;
        if (what == 'i') {
            for (int k = 0; k < b; ++k)
                list.insert(list.begin() + a + k, nextId++);
            result.changes.markInserted(a, b);
        } else if (what == 'r') {
            list.erase(list.begin() + a, list.begin() + a + b);
            result.changes.markRemoved(a, b);
        } else {
            const int entry = list[std::size_t(a)];
            list.erase(list.begin() + a);
            list.insert(list.begin() + b, entry);
            result.changes.markMoved(a, b - a);
        }
    }
    result.after = list;
    return result;
}

/// The mirrors the behaviours keep: in one block, or in a deque that takes
/// entries out and puts them in near its front without moving the others.
template <typename Mirror>
class ListChanges : public ::testing::Test
{
};
using Mirrors = ::testing::Types<std::vector<std::unique_ptr<Tag>>, std::deque<std::unique_ptr<Tag>>>;
TYPED_TEST_SUITE(ListChanges, Mirrors);

} // namespace

TYPED_TEST(ListChanges, EmptyChangeListTouchesNothing)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    MirrorCase c({0, 1, 2}, {0, 1, 2});
    applyListChanges(Ptv::Data::ChildChangeList(), c.root.items, c.mirror, c.hooks(true), nullptr);
    EXPECT_EQ(c.mirrorUids(), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_TRUE(c.created.empty());
    EXPECT_TRUE(c.disposed.empty());
    EXPECT_TRUE(c.moves.empty());
    EXPECT_TRUE(c.keptEntriesKeptTheirIdentity());
}

TYPED_TEST(ListChanges, ScriptTable)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    struct Row
    {
        const char* name;
        std::vector<int> before;
        std::vector<std::pair<char, std::pair<int, int>>> edits;
        std::vector<unsigned> created;
        std::vector<unsigned> disposed;
        std::vector<std::pair<std::size_t, std::size_t>> moves;
    };
    const std::vector<Row> rows = {
        {"insert two at position 1", {0, 1, 2}, {{'i', {1, 2}}}, {100, 101}, {}, {}},
        {"remove the last element", {0}, {{'r', {0, 1}}}, {}, {0}, {}},
        {"move element 3 to position 1", {0, 1, 2, 3}, {{'m', {3, 1}}}, {}, {}, {{3, 1}}},
        {"move the first behind the third", {0, 1, 2, 3}, {{'m', {0, 2}}}, {}, {}, {{0, 2}}},
        {"insert, remove and move together", {0, 1, 2, 3, 4}, {{'i', {0, 1}}, {'r', {3, 1}}, {'m', {4, 1}}},
         {100}, {2}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const EditedList edited = edit(row.before, row.edits);
        MirrorCase c(row.before, edited.after);
        applyListChanges(edited.changes, c.root.items, c.mirror, c.hooks(true), nullptr);
        EXPECT_EQ(c.mirrorUids(), c.containerUids());
        EXPECT_EQ(c.created, row.created);
        EXPECT_EQ(c.disposed, row.disposed);
        if (!row.moves.empty()) {
            EXPECT_EQ(c.moves, row.moves);
        }
        EXPECT_TRUE(c.keptEntriesKeptTheirIdentity());
    }
}

TYPED_TEST(ListChanges, RandomChangeListsKeepTheMirrorInStepAndMovesMatchTheIndexReplay)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    std::mt19937 random(1817);
    std::size_t movesSeen = 0;
    for (int round = 0; round < 2000; ++round) {
        std::vector<int> before;
        const int initial = int(random() % 10);
        for (int i = 0; i < initial; ++i)
            before.push_back(i);
        std::vector<int> now = before;
        int nextId = 100;
        Ptv::Data::ChildChangeList total;
        for (int step = 0; step < 8; ++step) {
            Ptv::Data::ChildChangeList change;
            const int size = int(now.size());
            const int what = size == 0 ? 0 : int(random() % 4);
            if (what == 0) {
                const int at = int(random() % (size + 1));
                now.insert(now.begin() + at, nextId++);
                change.markInserted(at, 1);
            } else if (what == 1) {
                const int at = int(random() % size);
                now.erase(now.begin() + at);
                change.markRemoved(at, 1);
            } else if (what == 2) {
                change.markModified(int(random() % size), 1);
            } else {
                const int from = int(random() % size);
                const int to = int(random() % size);
                if (from == to)
                    continue;
                const int entry = now[std::size_t(from)];
                now.erase(now.begin() + from);
                now.insert(now.begin() + to, entry);
                change.markMoved(from, to - from);
            }
            total.merge(change);
        }
        MirrorCase c(before, now);
        applyListChanges(total, c.root.items, c.mirror, c.hooks(true), nullptr);
        ASSERT_EQ(c.mirrorUids(), c.containerUids()) << "round " << round;
        ASSERT_TRUE(c.keptEntriesKeptTheirIdentity()) << "round " << round;
        ASSERT_EQ(c.moves, referenceMoves(total)) << "round " << round;
        movesSeen += c.moves.size();
    }
    EXPECT_GT(movesSeen, 1000u);
}

TYPED_TEST(ListChanges, ChangeListLongerThanTheMirrorStopsAtItsEnd)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    // A change list that removes more than the mirror holds.
    Ptv::Data::ChildChangeList changes;
    changes.markRemoved(0, 3);
    MirrorCase c({0}, {});
    applyListChanges(changes, c.root.items, c.mirror, c.hooks(false), nullptr);
    EXPECT_TRUE(c.mirror.empty());
    EXPECT_EQ(c.disposed, (std::vector<unsigned>{0}));

    // One that inserts more than the container holds.
    Ptv::Data::ChildChangeList inserts;
    inserts.markInserted(0, 4);
    MirrorCase d({}, {7});
    applyListChanges(inserts, d.root.items, d.mirror, d.hooks(false), nullptr);
    EXPECT_EQ(d.mirrorUids(), (std::vector<unsigned>{7}));
}

TYPED_TEST(ListChanges, LongRandomMoveScriptsMatchAPlainListModel)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    // Many moves in one change list over a longer list, with an insertion
    // and a removal among them, against the list moved one step at a time.
    std::mt19937 random(4242);
    for (int round = 0; round < 20; ++round) {
        const int size = 40 + int(random() % 60); // below the uids of new elements (100 on)
        std::vector<int> before;
        for (int i = 0; i < size; ++i)
            before.push_back(i);
        std::vector<std::pair<char, std::pair<int, int>>> edits;
        int now = size;
        const int steps = size + int(random() % size);
        for (int step = 0; step < steps; ++step) {
            if (step == steps / 3) {
                edits.push_back({'i', {int(random() % std::uint32_t(now + 1)), 2}});
                now += 2;
            } else if (step == steps / 2) {
                edits.push_back({'r', {int(random() % std::uint32_t(now)), 1}});
                now -= 1;
            } else {
                const int from = int(random() % std::uint32_t(now));
                const int to = int(random() % std::uint32_t(now));
                if (from != to)
                    edits.push_back({'m', {from, to}});
            }
        }
        const EditedList edited = edit(before, edits);
        MirrorCase c(before, edited.after);
        applyListChanges(edited.changes, c.root.items, c.mirror, c.hooks(true), nullptr);
        ASSERT_EQ(c.mirrorUids(), c.containerUids()) << "round " << round;
        ASSERT_TRUE(c.keptEntriesKeptTheirIdentity()) << "round " << round;
        ASSERT_EQ(c.moves, referenceMoves(edited.changes)) << "round " << round;
        // Entries are made for the new elements still there and disposed
        // of for the old ones gone (the removal may take a new one).
        std::vector<unsigned> arrived;
        std::vector<unsigned> gone;
        for (int id : edited.after) {
            if (id >= 100)
                arrived.push_back(unsigned(id));
        }
        for (int id : before) {
            if (std::find(edited.after.begin(), edited.after.end(), id) == edited.after.end())
                gone.push_back(unsigned(id));
        }
        std::vector<unsigned> created = c.created;
        std::sort(created.begin(), created.end());
        std::sort(arrived.begin(), arrived.end());
        ASSERT_EQ(created, arrived) << "round " << round;
        ASSERT_EQ(c.disposed, gone) << "round " << round;
    }
}

TYPED_TEST(ListChanges, AHookThatThrowsLeavesEveryEntryInTheMirror)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    // Reverse four elements; the hook throws on the second move it sees.
    const EditedList edited = edit({0, 1, 2, 3}, {{'m', {3, 0}}, {'m', {3, 1}}, {'m', {3, 2}}});
    MirrorCase c({0, 1, 2, 3}, edited.after);
    ListMirrorHooks<std::unique_ptr<Tag>> hooks = c.hooks(false);
    int seen = 0;
    hooks.moved = [&seen](std::unique_ptr<Tag>&, std::size_t, std::size_t) {
        if (++seen == 2)
            throw std::runtime_error("hook failed");
    };
    EXPECT_THROW(applyListChanges(edited.changes, c.root.items, c.mirror, hooks, nullptr), std::runtime_error);
    std::vector<unsigned> uids = c.mirrorUids();
    std::sort(uids.begin(), uids.end());
    EXPECT_EQ(uids, (std::vector<unsigned>{0, 1, 2, 3}));
    EXPECT_TRUE(c.keptEntriesKeptTheirIdentity());
}

// Change lists that only remove (one element, runs, elements removed then
// others changed inside) take the entries out where they stand: the mirror
// matches the container, every entry that stays is the one it was, and the
// dispose hook sees the removed ones in their old order.
TYPED_TEST(ListChanges, RemovalsOnlyTakeTheEntriesOutWhereTheyStand)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    std::mt19937 random(17);
    for (int round = 0; round < 200; ++round) {
        const int size = 1 + int(random() % 12);
        std::vector<int> before(std::size_t(size), 0);
        for (int i = 0; i < size; ++i)
            before[std::size_t(i)] = i;
        std::vector<std::pair<char, std::pair<int, int>>> edits;
        int left = size;
        const int removals = 1 + int(random() % 3);
        for (int k = 0; k < removals && left > 0; ++k) {
            const int at = int(random() % unsigned(left));
            const int count = 1 + int(random() % unsigned(std::min(2, left - at)));
            edits.push_back({'r', {at, count}});
            left -= count;
        }
        EditedList edited = edit(before, edits);
        if (left > 0 && round % 3 == 0)
            edited.changes.markModified(int(random() % unsigned(left)), 1);
        std::vector<unsigned> expectedGone;
        for (int id : before) {
            if (std::find(edited.after.begin(), edited.after.end(), id) == edited.after.end())
                expectedGone.push_back(unsigned(id));
        }
        SCOPED_TRACE(round);
        MirrorCase c(before, edited.after);
        applyListChanges(edited.changes, c.root.items, c.mirror, c.hooks(true), nullptr);
        EXPECT_EQ(c.mirrorUids(), c.containerUids());
        EXPECT_TRUE(c.keptEntriesKeptTheirIdentity());
        EXPECT_EQ(c.disposed, expectedGone);
        EXPECT_TRUE(c.created.empty());
        EXPECT_TRUE(c.moves.empty());
    }
}

// A dispose hook that throws among removals: the entries disposed of before
// it are out of the mirror, the others (its own too) are in, each the entry
// it was.
TYPED_TEST(ListChanges, ADisposeHookThatThrowsAmongRemovalsLeavesTheOthersInTheMirror)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    const EditedList edited = edit({0, 1, 2, 3, 4, 5}, {{'r', {1, 1}}, {'r', {2, 2}}});
    MirrorCase c({0, 1, 2, 3, 4, 5}, edited.after);
    ListMirrorHooks<std::unique_ptr<Tag>> hooks = c.hooks(false);
    hooks.dispose = [&c](std::unique_ptr<Tag>& entry, ModificationContext*) {
        if (entry->uid == 4)
            throw std::runtime_error("hook failed");
        c.disposed.push_back(entry->uid);
    };
    EXPECT_THROW(applyListChanges(edited.changes, c.root.items, c.mirror, hooks, nullptr), std::runtime_error);
    EXPECT_EQ(c.disposed, (std::vector<unsigned>{1, 3}));
    EXPECT_EQ(c.mirrorUids(), (std::vector<unsigned>{0, 2, 4, 5}));
    EXPECT_TRUE(c.keptEntriesKeptTheirIdentity());
}

// Change lists that only insert, or only change elements inside (runs of
// insertions among modified elements, one element at either end), put the
// new entries in where they stand: the mirror matches the container, every
// entry that stays is the one it was, and the create hook sees the new
// elements in the container's order.
TYPED_TEST(ListChanges, InsertionsAndInnerChangesOnlyPutTheEntriesInWhereTheyStand)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    std::mt19937 random(23);
    std::size_t insertedSeen = 0;
    for (int round = 0; round < 300; ++round) {
        const int size = int(random() % 10);
        std::vector<int> before(std::size_t(size), 0);
        for (int i = 0; i < size; ++i)
            before[std::size_t(i)] = i;
        std::vector<std::pair<char, std::pair<int, int>>> edits;
        int length = size;
        const int insertions = round % 5 == 0 ? 0 : 1 + int(random() % 3);
        for (int k = 0; k < insertions; ++k) {
            const int at = round % 7 == 1 ? length : int(random() % unsigned(length + 1));
            const int count = 1 + int(random() % 2);
            edits.push_back({'i', {at, count}});
            length += count;
        }
        EditedList edited = edit(before, edits);
        if (length > 0 && round % 2 == 0)
            edited.changes.markModified(int(random() % unsigned(length)), 1);
        if (edited.changes.isEmpty())
            continue;
        std::vector<unsigned> arrived;
        for (int id : edited.after) {
            if (id >= 100)
                arrived.push_back(unsigned(id));
        }
        SCOPED_TRACE(round);
        MirrorCase c(before, edited.after);
        applyListChanges(edited.changes, c.root.items, c.mirror, c.hooks(true), nullptr);
        EXPECT_EQ(c.mirrorUids(), c.containerUids());
        EXPECT_TRUE(c.keptEntriesKeptTheirIdentity());
        EXPECT_EQ(c.created, arrived);
        EXPECT_TRUE(c.disposed.empty());
        EXPECT_TRUE(c.moves.empty());
        insertedSeen += arrived.size();
    }
    EXPECT_GT(insertedSeen, 300u);
}

// A create hook that throws among insertions: the entries made before it
// are in the mirror at their places, every old entry is there, each the
// entry it was.
TYPED_TEST(ListChanges, ACreateHookThatThrowsAmongInsertionsKeepsWhatWasMade)
{
    using MirrorCase = MirrorCaseOf<TypeParam>;
    const EditedList edited = edit({0, 1, 2, 3}, {{'i', {1, 1}}, {'i', {3, 2}}});
    // After: 0 100 1 101 102 2 3.
    MirrorCase c({0, 1, 2, 3}, edited.after);
    ListMirrorHooks<std::unique_ptr<Tag>> hooks = c.hooks(false);
    hooks.create = [&c](BaseObject* element) {
        const unsigned uid = static_cast<Item*>(element)->uid.value();
        if (uid == 102)
            throw std::runtime_error("hook failed");
        c.created.push_back(uid);
        return std::make_unique<Tag>(Tag{uid});
    };
    EXPECT_THROW(applyListChanges(edited.changes, c.root.items, c.mirror, hooks, nullptr), std::runtime_error);
    EXPECT_EQ(c.created, (std::vector<unsigned>{100, 101}));
    EXPECT_EQ(c.mirrorUids(), (std::vector<unsigned>{0, 100, 1, 101, 2, 3}));
    EXPECT_TRUE(c.keptEntriesKeptTheirIdentity());
}

} // namespace ListChangesTest
