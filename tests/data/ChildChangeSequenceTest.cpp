// A mirror of a list kept through a change sequence while the slots of its
// steps edit the list through commands (during execution, undo and redo)
// or destroy the mirror.
#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "core/CommandManager.h"
#include "data/ChildChangeSequence.h"
#include "data/CommandDataModification.h"
#include "data/DataMessage.h"
#include "data/DataModifierAsync.h"
#include "data/ListenerBase.h"
#include "data/ModificationContext.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

std::vector<unsigned> childUids(const ContainerListBase& list)
{
    std::vector<unsigned> uids;
    for (const BaseObject* child : list)
        uids.push_back(static_cast<const Item*>(child)->uid.value());
    return uids;
}

/// A view of a list: one entry per child (its uid), kept from the list's
/// messages; `onInserted` and `onRemoved` run after each step, as a slot
/// of the view's announcement would.
class MirrorView : public ListenerBase
{
public:
    explicit MirrorView(ContainerListBase& list)
        : m_list(list)
        , m_sequence(steps())
    {
        m_sequence.fill(list);
        list.addListener(*this);
    }
    ~MirrorView() override { m_list.removeListener(this); }

    bool isOwnedByObject() const override { return false; }
    ListenerPriority priority() const override { return 3; }
    std::int32_t interest() const override
    {
        return MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved | MessageKind::ChildMoved;
    }
    void notify(const DataMessage& message) override
    {
        if (message.object.get() != &m_list)
            return;
        const ChildChangeSequence::Outcome outcome = m_sequence.replay(m_list, message.changes);
        // Ended: this view is gone.
        if (outcome != ChildChangeSequence::Ended)
            outcomes.push_back(outcome);
    }

    std::vector<unsigned> entries;
    std::vector<ChildChangeSequence::Outcome> outcomes;
    std::function<void(unsigned uid)> onInserted;
    std::function<void(unsigned uid)> onRemoved;

private:
    ChildChangeSequence::Steps steps()
    {
        ChildChangeSequence::Steps steps;
        steps.insert = [this](std::size_t at, std::size_t, BaseObject* child) {
            const unsigned uid = child ? static_cast<Item*>(child)->uid.value() : 0u;
            entries.insert(entries.begin() + std::ptrdiff_t(at), uid);
            if (onInserted)
                onInserted(uid);
        };
        steps.remove = [this](std::size_t at) {
            const unsigned uid = entries.at(at);
            entries.erase(entries.begin() + std::ptrdiff_t(at));
            if (onRemoved)
                onRemoved(uid);
        };
        steps.move = [this](std::size_t from, std::size_t to) {
            const unsigned uid = entries.at(from);
            entries.erase(entries.begin() + std::ptrdiff_t(from));
            entries.insert(entries.begin() + std::ptrdiff_t(to), uid);
        };
        return steps;
    }

    ContainerListBase& m_list;
    ChildChangeSequence m_sequence;
};

struct SequenceFixture : ::testing::Test
{
    SequenceFixture()
        : manager(new Ptv::Core::CommandManager)
        , modifier(manager)
    {
        for (unsigned uid = 1; uid <= 3; ++uid)
            root.items.pushBackNoHistory(new Item(uid));
    }

    /// Runs an edit as a command through the modifier (nested in a running
    /// modification, as a slot's edit is) and keeps the outermost one.
    void edit(const std::function<void(ModificationContext&)>& function)
    {
        QSharedPointer<CommandDataModification> command(new CommandDataModification(
            [function](ModificationContext& context) {
                function(context);
                return true;
            },
            QStringLiteral("Edit")));
        manager->execute(command);
        if (!ModificationContext::current())
            last = command;
    }

    Item* itemWithUid(unsigned uid)
    {
        for (BaseObject* child : root.items) {
            if (static_cast<Item*>(child)->uid.value() == uid)
                return static_cast<Item*>(child);
        }
        return nullptr;
    }

    QSharedPointer<Ptv::Core::CommandManager> manager;
    DataModifierAsync modifier;
    TestRoot root{true};
    QSharedPointer<CommandDataModification> last;
};

} // namespace

// Slots of the view's steps edit the list while its first change is
// replayed, during the command, its undo and its redo: each nested edit
// reaches the view after the change being replayed, and the view ends as
// the list is.
TEST_F(SequenceFixture, EditsOfSlotsDuringTheReplayFollowInOrder)
{
    struct Case
    {
        const char* name;
        /// The slot, run once, on the first entry of uid 10 or more the
        /// view takes in (for the undo: the first it drops).
        std::function<void(SequenceFixture&, unsigned uid)> slot;
        bool onRemoval;
    };
    const std::vector<Case> cases = {
        {"removes what was announced",
         [](SequenceFixture& f, unsigned uid) {
             f.edit([&f, uid](ModificationContext& c) { f.root.items.eraseObject(c, f.itemWithUid(uid)); });
         },
         false},
        {"adds an entry",
         [](SequenceFixture& f, unsigned) {
             f.edit([&f](ModificationContext& c) { f.root.items.pushBack(c, new Item(30)); });
         },
         false},
        {"removes another entry before it",
         [](SequenceFixture& f, unsigned) {
             f.edit([&f](ModificationContext& c) { f.root.items.eraseObject(c, f.itemWithUid(1)); });
         },
         false},
        {"moves entries",
         [](SequenceFixture& f, unsigned) {
             f.edit([&f](ModificationContext& c) { f.root.items.move(c, 0, 2); });
         },
         false},
        {"adds an entry while one leaves",
         [](SequenceFixture& f, unsigned) {
             f.edit([&f](ModificationContext& c) { f.root.items.insert(c, 0, new Item(40)); });
         },
         true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        root.items.reset();
        for (unsigned uid = 1; uid <= 3; ++uid)
            root.items.pushBackNoHistory(new Item(uid));
        MirrorView view(root.items);
        bool fired = false;
        auto once = [&](unsigned uid) {
            if (!fired && uid >= 10) {
                fired = true;
                test.slot(*this, uid);
            }
        };
        if (test.onRemoval)
            view.onRemoved = once;
        else
            view.onInserted = once;
        // Two entries inserted in one change: the slot acts on the first,
        // the second is read as it was when the change arrived.
        edit([this](ModificationContext& c) {
            root.items.insert(c, 1, new Item(10));
            root.items.insert(c, 2, new Item(11));
        });
        EXPECT_EQ(view.entries, childUids(root.items)) << "after the command";
        ASSERT_TRUE(last);
        fired = false;
        last->undo();
        EXPECT_EQ(view.entries, childUids(root.items)) << "after the undo";
        fired = false;
        last->redo();
        EXPECT_EQ(view.entries, childUids(root.items)) << "after the redo";
        EXPECT_NE(std::find(view.outcomes.begin(), view.outcomes.end(), ChildChangeSequence::Waiting),
                  view.outcomes.end())
            << "a nested edit waited for the replay";
        view.onInserted = nullptr;
        view.onRemoved = nullptr;
    }
}

// A slot that destroys the view ends the replay at once; the rest of the
// change is not replayed on the dead view, and the list keeps the edit.
TEST_F(SequenceFixture, ASlotThatDestroysTheOwnerEndsTheReplay)
{
    auto view = std::make_unique<MirrorView>(root.items);
    int steps = 0;
    view->onInserted = [&](unsigned) {
        ++steps;
        view.reset();
    };
    edit([this](ModificationContext& c) {
        root.items.pushBack(c, new Item(10));
        root.items.pushBack(c, new Item(11));
    });
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(childUids(root.items), (std::vector<unsigned>{1, 2, 3, 10, 11}));
}

// Without changes waiting, the steps the list's change calls for run as
// they come, removals together when the mirror can.
TEST_F(SequenceFixture, RemovalsOnlyGoTogetherWhenTheMirrorTakesThem)
{
    std::vector<std::vector<std::size_t>> together;
    std::vector<std::size_t> single;
    for (bool takes : {true, false}) {
        SCOPED_TRACE(takes ? "the mirror takes them" : "one by one");
        together.clear();
        single.clear();
        ChildChangeSequence::Steps steps;
        steps.remove = [&](std::size_t at) { single.push_back(at); };
        steps.removeAll = [&](const std::vector<std::size_t>& positions) {
            together.push_back(positions);
            return takes;
        };
        ChildChangeSequence sequence(steps);
        ChildChangeList changes;
        changes.markRemoved(1, 1);
        changes.markRemoved(2, 2);
        EXPECT_EQ(ChildChangeSequence::removedPositionsOnly(changes), (std::vector<std::size_t>{1, 3, 4}));
        EXPECT_EQ(sequence.replay(root.items, changes), ChildChangeSequence::Replayed);
        EXPECT_EQ(together, (std::vector<std::vector<std::size_t>>{{1, 3, 4}}));
        EXPECT_EQ(single, takes ? std::vector<std::size_t>{} : (std::vector<std::size_t>{1, 2, 2}));
    }
    ChildChangeList mixed;
    mixed.markRemoved(0, 1);
    mixed.markInserted(1, 1);
    EXPECT_TRUE(ChildChangeSequence::removedPositionsOnly(mixed).empty());
}

// The end of each change is told after its steps and before a change that
// waited for it is replayed, also for a change that only removes.
TEST_F(SequenceFixture, TheEndOfEachChangeIsToldBeforeTheNextOne)
{
    std::vector<std::string> log;
    bool edited = false;
    ChildChangeSequence::Steps steps;
    steps.insert = [&](std::size_t at, std::size_t, BaseObject* child) {
        log.push_back("+" + std::to_string(at) + ":" + std::to_string(static_cast<Item*>(child)->uid.value()));
        if (!edited) {
            edited = true;
            edit([this](ModificationContext& c) { root.items.eraseObject(c, itemWithUid(1)); });
        }
    };
    steps.remove = [&](std::size_t at) { log.push_back("-" + std::to_string(at)); };
    steps.removeAll = [&](const std::vector<std::size_t>& positions) {
        log.push_back("-all" + std::to_string(positions.size()));
        return true;
    };
    steps.finish = [&] { log.push_back("end"); };
    ChildChangeSequence sequence(steps);
    struct Hearing : ListenerBase
    {
        Hearing(ContainerListBase& list, ChildChangeSequence& sequence) : list(list), sequence(sequence) {}
        bool isOwnedByObject() const override { return false; }
        ListenerPriority priority() const override { return 3; }
        std::int32_t interest() const override
        {
            return MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved | MessageKind::ChildMoved;
        }
        void notify(const DataMessage& message) override
        {
            if (message.object.get() == &list)
                sequence.replay(list, message.changes);
        }
        ContainerListBase& list;
        ChildChangeSequence& sequence;
    } hearing(root.items, sequence);
    root.items.addListener(hearing);
    edit([this](ModificationContext& c) {
        root.items.pushBack(c, new Item(10));
        root.items.pushBack(c, new Item(11));
    });
    root.items.removeListener(&hearing);
    EXPECT_EQ(log, (std::vector<std::string>{"+3:10", "+4:11", "end", "-all1", "end"}));
}

// A slot of a step throws, after it edited the list (the edit waits for
// the replay): the other steps of the change and the change that waited
// still reach the view, the exception reaches the caller of the command,
// and the view is in step with the list the failed command left; through a
// later command, its undo (the slot throws again on a removal) and redo.
TEST_F(SequenceFixture, AStepThatThrowsLeavesTheViewInStep)
{
    MirrorView view(root.items);
    bool armed = true;
    view.onInserted = [&](unsigned uid) {
        if (!armed || uid < 10)
            return;
        armed = false;
        edit([this](ModificationContext& c) { root.items.pushBack(c, new Item(30)); });
        throw std::runtime_error("a slot failed");
    };
    const auto twoIn = [this](ModificationContext& c) {
        root.items.insert(c, 1, new Item(10));
        root.items.insert(c, 2, new Item(11));
    };
    last.reset();
    EXPECT_THROW(edit(twoIn), std::runtime_error);
    EXPECT_EQ(view.entries, childUids(root.items)) << "after the failed command";
    EXPECT_EQ(childUids(root.items), (std::vector<unsigned>{1, 2, 3})) << "the failed command is rolled back";
    EXPECT_FALSE(last);
    view.onInserted = nullptr;
    edit(twoIn);
    EXPECT_EQ(view.entries, childUids(root.items)) << "after the command";
    ASSERT_TRUE(last);
    armed = true;
    view.onRemoved = [&](unsigned uid) {
        if (!armed || uid < 10)
            return;
        armed = false;
        throw std::runtime_error("a slot failed");
    };
    try {
        last->undo();
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(view.entries, childUids(root.items)) << "after the undo";
    view.onRemoved = nullptr;
    last->redo();
    EXPECT_EQ(view.entries, childUids(root.items)) << "after the redo";
}
