/*
 * Checks that replaying a ChildChangeList turns an old order of children into the new one. The
 * first tests keep a plain vector and the marks in step by hand, replay the marks on a copy of the
 * old order and compare the result, and for some scripts the exact steps too. The later tests work
 * on a real container list: a listener rebuilds the children's uids from the messages alone, while
 * commands commit, undo and redo mixes of edits. A second listener that edits the list during
 * delivery adds edits made in the middle of a step. Listeners must be attached after the list is
 * filled, since they start from a snapshot, and are taken off before they go out of scope.
 */
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "core/CommandManager.h"
#include "data/ChildChangeList.h"
#include "data/ChildChangeReplay.h"
#include "data/CommandDataModification.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"

using Ptv::Data::ChildChangeList;
using Ptv::Data::ChildChangeReplay;

namespace {

/// Replays the list on a copy of `before`, creating inserted entries from
/// `after`, and logs every step as text ("+i", "-i", "m f>t").
std::vector<int> replayOnMirror(const ChildChangeList& changes, const std::vector<int>& before,
                                const std::vector<int>& after, std::vector<std::string>* log = nullptr)
{
    // The steps share this vector by reference and change it at once, so every position they get
    // counts on the mirror as the earlier steps left it.
    std::vector<int> mirror = before;
    ChildChangeReplay::Steps steps;
    // The two indexes belong to different lists: `at` is a place in the half-changed mirror,
    // `content` a place in the final order. at() throws if `content` lies outside `after`.
    steps.insert = [&](std::size_t at, std::size_t content) {
        mirror.insert(mirror.begin() + std::ptrdiff_t(at), after.at(content));
        if (log)
            log->push_back("+" + std::to_string(at));
    };
    // Entries go one at a time, so a removed run logs the same position again: taking two entries
    // out at 4 gives "-4", "-4", because the next one slides into place 4.
    steps.remove = [&](std::size_t at) {
        mirror.erase(mirror.begin() + std::ptrdiff_t(at));
        if (log)
            log->push_back("-" + std::to_string(at));
    };
    // `to` is the place in the list after the entry was taken out. On 0 1 2, "m0>2" leaves 1 2 and
    // then inserts at 2, which gives 1 2 0.
    steps.move = [&](std::size_t from, std::size_t to) {
        const int entry = mirror.at(from);
        mirror.erase(mirror.begin() + std::ptrdiff_t(from));
        mirror.insert(mirror.begin() + std::ptrdiff_t(to), entry);
        if (log)
            log->push_back("m" + std::to_string(from) + ">" + std::to_string(to));
    };
    ChildChangeReplay::replay(changes, steps);
    return mirror;
}

/// One edit of a script: insert (count at), remove (count at), move (from,
/// to) on a list of consecutive ids.
struct ScriptEdit
{
    char what;
    // The position for an insertion or removal, the source for a move. It counts on the list as
    // the script's earlier edits left it.
    int a;
    // How many entries to insert or remove, but for a move the absolute target. ListEdit below
    // differs: there a move holds an offset.
    int b;
};

struct ScriptCase
{
    const char* name;
    int size;
    std::vector<ScriptEdit> edits;
    // The expected log. Left empty in a case that has edits, it means that only the final order is
    // compared, not the way there.
    std::vector<std::string> steps;
};

} // namespace

TEST(ChildChangeReplay, ScriptTable)
{
    // The case with thirty children shows how positions shift: removing at 0, 9 and 18 takes ids
    // 0, 10 and 20, since each removal moves the later children down by one.
    const std::vector<ScriptCase> cases = {
        {"empty list, no change", 0, {}, {}},
        {"insert two in the middle", 3, {{'i', 1, 2}}, {"+1", "+2"}},
        {"remove the second", 3, {{'r', 1, 1}}, {"-1"}},
        {"remove first and last", 4, {{'r', 0, 1}, {'r', 2, 1}}, {"-0", "-2"}},
        {"move first to the end", 3, {{'m', 0, 2}}, {"m0>2"}},
        {"move last to the front", 3, {{'m', 2, 0}}, {"m2>0"}},
        {"swap two moves", 4, {{'m', 0, 3}, {'m', 2, 0}}, {}},
        {"insert then remove elsewhere", 5, {{'i', 0, 1}, {'r', 4, 2}}, {"+0", "-4", "-4"}},
        {"move across a removal", 5, {{'m', 4, 0}, {'r', 2, 1}}, {"m4>0", "-2"}},
        {"every tenth of thirty removed", 30,
         {{'r', 0, 1}, {'r', 9, 1}, {'r', 18, 1}},
         {"-0", "-9", "-18"}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> before;
        for (int i = 0; i < c.size; ++i)
            before.push_back(i);
        // Edited directly, without the change list, so that it is an independent statement of the
        // order the replay has to reach.
        std::vector<int> after = before;
        ChildChangeList changes;
        // Must stay above the largest start size in the table (30), so that an inserted id never
        // equals an old one and a wrongly placed entry shows in the comparison.
        int nextId = 100;
        for (const ScriptEdit& edit : c.edits) {
            if (edit.what == 'i') {
                // Adding k keeps the new ids in rising order: two inserted at 1 into 0 1 2 give 0
                // 100 101 1 2.
                for (int k = 0; k < edit.b; ++k)
                    after.insert(after.begin() + edit.a + k, nextId++);
                changes.markInserted(edit.a, edit.b);
            } else if (edit.what == 'r') {
                after.erase(after.begin() + edit.a, after.begin() + edit.a + edit.b);
                changes.markRemoved(edit.a, edit.b);
            } else {
                const int entry = after[std::size_t(edit.a)];
                after.erase(after.begin() + edit.a);
                after.insert(after.begin() + edit.b, entry);
                // markMoved takes an offset while the script names the target: moving 2 to 0 is
                // marked as -2.
                changes.markMoved(edit.a, edit.b - edit.a);
            }
        }
        std::vector<std::string> log;
        EXPECT_EQ(replayOnMirror(changes, before, after, &log), after);
        // Swapping moves can be replayed in more than one way, so that case gives no steps. A case
        // without edits is still checked, and must log nothing.
        if (!c.steps.empty() || c.edits.empty()) {
            EXPECT_EQ(log, c.steps);
        }
    }
}

TEST(ChildChangeReplay, InsertAllFillsAnEmptyMirrorInOrder)
{
    std::vector<std::size_t> order;
    ChildChangeReplay::Steps steps;
    // With an empty mirror filled from the front, the place in the mirror and the place in the
    // final order are the same for every entry.
    steps.insert = [&](std::size_t at, std::size_t content) {
        EXPECT_EQ(at, content);
        order.push_back(at);
    };
    ChildChangeReplay::insertAll(3, steps);
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2}));
    ChildChangeReplay::insertAll(0, steps);
    // Filling from zero children must call no step, so the three entries of the first call are all
    // there is.
    EXPECT_EQ(order.size(), 3u);
}

TEST(ChildChangeReplay, RandomScriptsBringTheMirrorInStep)
{
    std::mt19937 random(4242);
    for (int round = 0; round < 3000; ++round) {
        std::vector<int> before;
        const int initial = int(random() % 9);
        for (int i = 0; i < initial; ++i)
            before.push_back(i);
        std::vector<int> now = before;
        int nextId = 100;
        ChildChangeList total;
        for (int edit = 0; edit < 10; ++edit) {
            // Each edit gets its own list, whose positions refer to the order just before that
            // edit; merging in the same sequence carries them over to the original order.
            ChildChangeList step;
            const int what = int(random() % 4);
            const int size = int(now.size());
            // An empty list can only take an insertion: the other branches draw a position modulo
            // `size` and would divide by zero.
            if (what == 0 || size == 0) {
                const int at = int(random() % (size + 1));
                const int count = 1 + int(random() % 2);
                for (int k = 0; k < count; ++k)
                    now.insert(now.begin() + at + k, nextId++);
                step.markInserted(at, count);
            } else if (what == 1) {
                const int at = int(random() % size);
                now.erase(now.begin() + at);
                step.markRemoved(at, 1);
            } else if (what == 2) {
                // Nothing changes in `now`: modified runs have to pass through the merge and the
                // replay without affecting the order.
                step.markModified(int(random() % size), 1);
            } else {
                const int from = int(random() % size);
                const int to = int(random() % size);
                // Skips the merge below as well, which loses nothing because `step` is still
                // empty.
                if (from == to)
                    continue;
                const int entry = now[std::size_t(from)];
                now.erase(now.begin() + from);
                now.insert(now.begin() + to, entry);
                step.markMoved(from, to - from);
            }
            total.merge(step);
        }
        ASSERT_EQ(replayOnMirror(total, before, now), now) << "round " << round;
    }
}

// ---------------------------------------------------------------------------
// A mirror that follows a list only through its messages (one entry per
// child, brought in step by replaying each message's change list) must hold
// exactly the list's children after every commit, undo and redo, whatever
// mix of insertions, removals and moves one modification makes.

using namespace DataTest;

namespace {

// Reads the uids in list order. The cast is unchecked, so the list may hold nothing but Items, as
// the fixture's list does.
std::vector<unsigned> uidsOf(const ContainerListBase& list)
{
    std::vector<unsigned> uids;
    for (BaseObject* child : list)
        uids.push_back(static_cast<Item*>(child)->uid.value());
    return uids;
}

std::string uidsText(const std::vector<unsigned>& uids)
{
    std::string text;
    for (unsigned uid : uids)
        text += " " + std::to_string(uid);
    return text;
}

constexpr std::int32_t kAllListKinds =
    MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved | MessageKind::ChildMoved;
/// What the node-list mirrors of the graph controllers listen to.
constexpr std::int32_t kInsertedOrRemoved = MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved;

/// Keeps the uids of a list's children from the list's messages alone, by
/// replaying each message's change list on the order it held before.
class MirrorListener : public ListenerBase
{
public:
    // Takes the snapshot before listening, so the first message is replayed on the order that held
    // before it. The list is kept by reference and must outlive the listener; nothing here
    // detaches the listener, so its user has to call removeListener.
    MirrorListener(ContainerListBase& list, ListenerPriority priority, std::int32_t interest = kAllListKinds)
        : m_list(list)
        , m_priority(priority)
        , m_interest(interest)
    {
        mirror = uidsOf(list);
        list.addListener(*this);
    }
    bool isOwnedByObject() const override { return false; }
    ListenerPriority priority() const override { return m_priority; }
    std::int32_t interest() const override { return m_interest; }
    void notify(const DataMessage& message) override
    {
        ++messages;
        // The change list describes the children of the message's own object, so replaying one
        // from another object would spoil the mirror.
        if (message.object.get() != &m_list)
            return;
        // Inserted children are looked up in the list as it stands while the message is delivered.
        // Their `content` index is therefore only right if the changes lead up to exactly that
        // state.
        ChildChangeReplay::ChildCursor children(m_list);
        ChildChangeReplay::Steps steps;
        steps.insert = [&](std::size_t at, std::size_t content) {
            BaseObject* child = children.at(content);
            // Inserting at the very end is valid, hence `>` here, while removing and moving need
            // an existing entry and test with `>=`. A step that does not fit is counted and left
            // out, so the test reports it instead of running past the vector.
            if (!child || at > mirror.size()) {
                ++badSteps;
                return;
            }
            mirror.insert(mirror.begin() + std::ptrdiff_t(at), static_cast<Item*>(child)->uid.value());
        };
        steps.remove = [&](std::size_t at) {
            if (at >= mirror.size()) {
                ++badSteps;
                return;
            }
            mirror.erase(mirror.begin() + std::ptrdiff_t(at));
        };
        // `to` may be at most the last index: once the entry is erased, that index is the end of
        // the shortened vector and still valid for the insertion.
        steps.move = [&](std::size_t from, std::size_t to) {
            if (from >= mirror.size() || to >= mirror.size()) {
                ++badSteps;
                return;
            }
            const unsigned uid = mirror[from];
            mirror.erase(mirror.begin() + std::ptrdiff_t(from));
            mirror.insert(mirror.begin() + std::ptrdiff_t(to), uid);
        };
        ChildChangeReplay::replay(message.changes, steps);
        if (hook)
            hook();
    }

    /// Runs after each message has been followed.
    std::function<void()> hook;
    std::vector<unsigned> mirror;
    int messages = 0;
    // Steps that did not fit the mirror. It is never set back, so one such step fails every later
    // inStep() check of this listener, even if the uids happen to agree again.
    int badSteps = 0;

private:
    ContainerListBase& m_list;
    ListenerPriority m_priority;
    std::int32_t m_interest;
};

/// One edit of a mix: insert a fresh child at a, remove b children at a, or
/// move the child at a by b.
struct ListEdit
{
    char what;
    int a;
    int b;
};

struct MixCase
{
    const char* name;
    std::vector<ListEdit> edits;
};

struct ListMirrorFixture : ::testing::Test
{
    // The mixes and reactions below use fixed positions that count on ten children, such as a move
    // from 0 by 9. A smaller number would put them out of range.
    static constexpr unsigned kChildren = 10;

    ListMirrorFixture()
        : manager(new Ptv::Core::CommandManager)
        , modifier(manager)
    {
        for (unsigned i = 0; i < kChildren; ++i)
            root.items.pushBackNoHistory(new Item(i));
    }

    // Applies one edit through the running modification's context. An insertion adds a single
    // child and ignores `b`; a move passes `b` on as an offset, so {'m', 8, -6} takes the child at
    // 8 to 2.
    void apply(ModificationContext& context, const ListEdit& edit)
    {
        switch (edit.what) {
        case 'i':
            root.items.insert(context, std::size_t(edit.a), new Item(nextUid++));
            break;
        case 'r':
            root.items.eraseRange(context, std::size_t(edit.a), std::size_t(edit.b));
            break;
        default:
            root.items.move(context, std::size_t(edit.a), edit.b);
            break;
        }
    }

    // Runs all edits as one modification and hands back its command, on which the tests then call
    // undo and redo directly.
    QSharedPointer<CommandDataModification> run(const std::vector<ListEdit>& edits)
    {
        // The edits are captured by value because the command is returned and can outlive the
        // caller's vector. `this` is a plain pointer, so the fixture has to outlive the command.
        QSharedPointer<CommandDataModification> command(new CommandDataModification(
            [this, edits](ModificationContext& context) {
                for (const ListEdit& edit : edits)
                    apply(context, edit);
                return true;
            },
            QStringLiteral("Edit")));
        manager->execute(command);
        return command;
    }

    /// The mirror holds the list's children and no step went astray.
    ::testing::AssertionResult inStep(const MirrorListener& listener, const char* phase) const
    {
        // Compares the whole order, not just the set of children, so a child left in the wrong
        // place counts as a failure.
        const std::vector<unsigned> actual = uidsOf(root.items);
        if (listener.mirror == actual && listener.badSteps == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << phase << ": mirror" << uidsText(listener.mirror) << " list"
                                             << uidsText(actual) << " bad steps " << listener.badSteps;
    }

    // Declared before `modifier`, which is built from it: members are initialised in the order of
    // declaration.
    QSharedPointer<Ptv::Core::CommandManager> manager;
    DataModifierAsync modifier;
    TestRoot root{true};
    // Starts above any uid the tests give to initial children (at most 59) and is not set back
    // between cases, so inserted children stay distinguishable from old ones.
    unsigned nextUid = 100;
};

/// Every list kind, and what the node-list mirrors of the graph controllers
/// listen to (insertions and removals): a modification that also moves must
/// reach them with its moves.
constexpr std::int32_t kMirrorInterests[] = {kAllListKinds, kInsertedOrRemoved};

const std::vector<MixCase>& mixCases()
{
    // Positions count on the list at each edit's turn, starting from ten children. In "remove a
    // moved child", child 0 goes to 9, the insertion at 4 pushes it to 10, and the removal at 10
    // takes exactly that child. Each mix needs at least one insertion or removal, or listeners
    // without interest in moves would not hear it. The vector is static because callers get a
    // reference.
    static const std::vector<MixCase> cases = {
        {"insert, remove, move", {{'i', 2, 0}, {'r', 5, 1}, {'m', 0, 4}}},
        {"move, then insert and remove", {{'m', 1, 6}, {'i', 0, 0}, {'r', 3, 2}}},
        {"move before a removal of its neighbours", {{'m', 8, -6}, {'r', 1, 3}, {'i', 4, 0}}},
        {"move a freshly inserted child", {{'i', 3, 0}, {'m', 3, 5}, {'r', 0, 1}, {'m', 6, -6}}},
        {"move a fresh child, then remove it", {{'i', 0, 0}, {'m', 0, 7}, {'r', 7, 1}, {'m', 2, 1}}},
        {"remove a moved child", {{'m', 0, 9}, {'i', 4, 0}, {'r', 10, 1}, {'m', 3, -2}}},
        {"crossing moves among edits", {{'m', 0, 9}, {'m', 9, -9}, {'i', 5, 0}, {'r', 2, 1}, {'m', 4, 3}}},
        {"move the same child twice around a removal", {{'m', 2, 5}, {'r', 0, 2}, {'m', 5, -4}, {'i', 9, 0}}},
        {"moves then removal of the range they left",
         {{'m', 3, 5}, {'m', 3, 5}, {'r', 2, 3}, {'i', 2, 0}, {'i', 2, 0}}},
        {"insert at the end, move it to the front, remove the back",
         {{'i', 10, 0}, {'m', 10, -10}, {'r', 9, 2}, {'m', 1, 2}}},
        {"many moves and edits", {{'m', 9, -9}, {'i', 1, 0}, {'m', 8, -3}, {'r', 6, 2}, {'m', 0, 7}, {'i', 0, 0},
                                  {'m', 0, 3}, {'r', 4, 1}, {'m', 2, -2}}},
    };
    return cases;
}

} // namespace

TEST_F(ListMirrorFixture, MirrorsFollowMixedEditsThroughCommitUndoAndRedo)
{
    for (const std::int32_t interest : kMirrorInterests) {
        SCOPED_TRACE(interest);
        for (const MixCase& mix : mixCases()) {
            SCOPED_TRACE(mix.name);
            // A fresh list for every case.
            root.items.reset();
            for (unsigned i = 0; i < kChildren; ++i)
                root.items.pushBackNoHistory(new Item(i));
            // Attached only after the children are in place: they are added without the mirror
            // hearing of it, so the snapshot has to include them.
            MirrorListener mirror(root.items, 5, interest);
            const std::vector<unsigned> before = uidsOf(root.items);

            auto command = run(mix.edits);
            EXPECT_TRUE(inStep(mirror, "commit"));
            const std::vector<unsigned> after = uidsOf(root.items);
            ASSERT_TRUE(command->undo());
            // Checks the list itself against its old order; inStep() alone would also accept a
            // list and a mirror that were wrong in the same way.
            EXPECT_EQ(uidsOf(root.items), before);
            EXPECT_TRUE(inStep(mirror, "undo"));
            ASSERT_TRUE(command->redo());
            EXPECT_EQ(uidsOf(root.items), after);
            EXPECT_TRUE(inStep(mirror, "redo"));
            // Undoing once more after the redo checks that the messages can be followed again, not
            // only the first time round.
            ASSERT_TRUE(command->undo());
            EXPECT_TRUE(inStep(mirror, "second undo"));
            // The mirror is a local of this loop body, so the list must drop it before the next
            // case resets and refills the list.
            root.items.removeListener(&mirror);
        }
    }
}

TEST_F(ListMirrorFixture, MirrorsFollowRandomMixesThroughCommitUndoAndRedo)
{
    std::mt19937 random(2718);
    for (int round = 0; round < 2000; ++round) {
        root.items.reset();
        const unsigned size = 1 + unsigned(random() % 60);
        for (unsigned i = 0; i < size; ++i)
            root.items.pushBackNoHistory(new Item(i));
        // Edits valid on the list as it stands at their turn; at least one
        // insertion or removal, so that every mirror hears the modification.
        std::vector<ListEdit> edits;
        // Follows the size the list will have, since the edits are only drawn here and run later
        // as one modification.
        int count = int(size);
        bool heard = false;
        const int editCount = 1 + int(random() % 30);
        // Runs on past `editCount` while only moves were drawn. From there the kind is forced to
        // insertion, which sets `heard`, so at most one extra edit is added. An empty list forces
        // an insertion too.
        for (int e = 0; e < editCount || !heard; ++e) {
            const int what = count == 0 || e >= editCount ? 0 : int(random() % 3);
            if (what == 0) {
                edits.push_back({'i', int(random() % unsigned(count + 1)), 0});
                ++count;
                heard = true;
            } else if (what == 1) {
                const int at = int(random() % unsigned(count));
                // Limits the removal to what is left behind `at`: with 5 children and `at` 3, k is
                // 1 or 2.
                const int k = 1 + int(random() % unsigned(std::min(4, count - at)));
                edits.push_back({'r', at, k});
                count -= k;
                heard = true;
            } else {
                const int from = int(random() % unsigned(count));
                const int to = int(random() % unsigned(count));
                if (from != to)
                    edits.push_back({'m', from, to - from});
            }
        }
        // Even rounds listen to all list kinds, odd rounds to insertions and removals only.
        MirrorListener mirror(root.items, 5, kMirrorInterests[std::size_t(round) % 2]);
        auto command = run(edits);
        ASSERT_TRUE(inStep(mirror, "commit")) << "round " << round;
        ASSERT_TRUE(command->undo());
        ASSERT_TRUE(inStep(mirror, "undo")) << "round " << round;
        ASSERT_TRUE(command->redo());
        ASSERT_TRUE(inStep(mirror, "redo")) << "round " << round;
        root.items.removeListener(&mirror);
    }
}

namespace {

/// Edits the list once per step while the step's messages are delivered.
class ReactingListener : public ListenerBase
{
public:
    ReactingListener(ContainerListBase& list, ListenerPriority priority, std::function<void()> reaction)
        : m_priority(priority)
        , m_reaction(std::move(reaction))
    {
        list.addListener(*this);
    }
    bool isOwnedByObject() const override { return false; }
    ListenerPriority priority() const override { return m_priority; }
    /// Insertions and removals only: moves alone make no record for it.
    std::int32_t interest() const override { return kInsertedOrRemoved; }
    void notify(const DataMessage&) override
    {
        // Disarmed before the reaction runs, because the reaction's own edits can cause further
        // messages to this listener, which would otherwise start it again without end. The test
        // arms it anew for each step.
        if (armed) {
            armed = false;
            m_reaction();
        }
    }
    bool armed = true;

private:
    ListenerPriority m_priority;
    std::function<void()> m_reaction;
};

} // namespace

// A listener that edits the same list while the messages of commit, undo and
// redo are delivered (before or after the mirrors hear them): its edits join
// the running modification, and the mirrors still end in step with the list.
TEST_F(ListMirrorFixture, MirrorsFollowListenerEditsDuringCommitUndoAndRedo)
{
    struct Reaction
    {
        const char* name;
        std::vector<ListEdit> edits;
        /// Moves alone: heard by mirrors of insertions and removals only
        /// through a message still waiting for them.
        bool movesOnly;
    };
    const std::vector<Reaction> reactions = {
        {"move, insert, remove, move", {{'m', 0, 9}, {'i', 0, 0}, {'r', 1, 1}, {'m', 0, 1}}, false},
        {"moves only", {{'m', 0, 9}, {'m', 5, -3}, {'m', 1, 1}}, true},
    };
    for (const std::int32_t interest : kMirrorInterests) {
        // One priority on each side of the mirror's 5, so that the reaction happens both before
        // and after the mirror has heard the message.
        for (const ListenerPriority reactorPriority : {ListenerPriority(1), ListenerPriority(9)}) {
            for (const Reaction& reaction : reactions) {
                // At 9 the mirror has already had its message when the reaction runs. Moves alone
                // then make no new one for a mirror that does not listen to moves, so it could not
                // keep up and the combination is left out.
                if (reaction.movesOnly && reactorPriority > 5 && !(interest & MessageKind::ChildMoved))
                    continue;
                SCOPED_TRACE(std::to_string(interest) + ", reactor " + std::to_string(reactorPriority) + ", "
                             + reaction.name);
                for (const MixCase& mix : mixCases()) {
                    SCOPED_TRACE(mix.name);
                    root.items.reset();
                    for (unsigned i = 0; i < kChildren; ++i)
                        root.items.pushBackNoHistory(new Item(i));
                    MirrorListener mirror(root.items, 5, interest);
                    ReactingListener reactor(root.items, reactorPriority, [this, &reaction] {
                        // The reactions move a child from 0 to 9 and need ten children. A mix can
                        // leave fewer: "move, then insert and remove" commits with nine, and the
                        // reaction then does nothing. The listener counts as disarmed all the
                        // same.
                        if (root.items.size() < 10)
                            return;
                        modifier.executeModification(
                            [this, &reaction](ModificationContext& context) {
                                for (const ListEdit& edit : reaction.edits)
                                    apply(context, edit);
                                return true;
                            },
                            QStringLiteral("React"));
                    });

                    auto command = run(mix.edits);
                    // Shows that the reactor heard a message in this step; without it, a step that
                    // delivered nothing would pass unnoticed.
                    EXPECT_FALSE(reactor.armed);
                    EXPECT_TRUE(inStep(mirror, "commit"));
                    reactor.armed = true;
                    // The reaction edits the list during the undo as well, so the old order need
                    // not come back. That is why this test compares the mirror with the list and
                    // not with a saved order.
                    ASSERT_TRUE(command->undo());
                    EXPECT_FALSE(reactor.armed);
                    EXPECT_TRUE(inStep(mirror, "undo"));
                    reactor.armed = true;
                    ASSERT_TRUE(command->redo());
                    EXPECT_FALSE(reactor.armed);
                    EXPECT_TRUE(inStep(mirror, "redo"));
                    // Without a reaction, undo takes back the command with
                    // the reactions it holds.
                    reactor.armed = false;
                    ASSERT_TRUE(command->undo());
                    EXPECT_TRUE(inStep(mirror, "undo without reaction"));
                    // Both listeners are locals, and the reactor's callback refers to the current
                    // reaction, so neither may stay on the list beyond this case.
                    root.items.removeListener(&mirror);
                    root.items.removeListener(&reactor);
                }
            }
        }
    }
}
