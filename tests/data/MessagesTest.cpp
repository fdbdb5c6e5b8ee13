/*
 * Tests how edits made to a tree of data objects inside a ModificationContext turn into
 * DataMessages, and how listeners and bridges receive them. The fixture tests hand an edit
 * function to modify(), which runs it on a new context; messages queue up on the changed objects
 * and go out when that context ends, before modify() returns. Probes and recorders append what
 * they hear to one shared log, so a test registers its listeners, calls modify() and then reads
 * the log in delivery order. The tests without the fixture build their own context or call a
 * bridge directly.
 */
#include <stdexcept>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "TestClasses.h"
#include "data/CommandDataModification.h"
#include "data/HistoryScratch.h"
#include "data/ListenerBridge.h"
#include "data/ListenerDeaf.h"
#include "data/ModificationContext.h"

using namespace Ptv::Data;
using namespace DataTest;
using Runs = std::vector<std::pair<int, int>>;

namespace {

/// A live test tree with one item in its list, and a modification helper.
struct MessagesFixture : ::testing::Test
{
    // The item goes in without history and before a test registers a listener, so it belongs to
    // the starting state: change lists in the tests count it as Kept, Modified or Removed, not as
    // Inserted.
    MessagesFixture()
    {
        item = new Item(1);
        root.items.pushBackNoHistory(item);
    }

    // The context is local, so its destructor ends the modification: messages are delivered while
    // modify() returns, and the log can be checked right after the call. If the function throws,
    // the same destructor runs during unwinding, without cancel() having been called. Each call
    // also replaces the history, so objects removed in an earlier call lose the fixture's hold on
    // them.
    template <typename F>
    void modify(F function, bool commit = true)
    {
        history = std::make_shared<HistoryScratch>();
        ModificationContext context(history);
        function(context);
        if (!commit)
            context.cancel();
    }

    TestRoot root{true};
    // A plain pointer into the list, not an owner. After a removal through a context it stays
    // usable while history holds the object; after root.items.reset() it dangles and must not be
    // touched.
    Item* item = nullptr;
    std::shared_ptr<HistoryScratch> history; // keeps removed objects alive
    std::vector<Received> log;
};

} // namespace

TEST_F(MessagesFixture, AttributeChangeTravelsUpAsDescendantChanged)
{
    Probe onName(&log, "name", 5, MessageKind::ValueChanged);
    Probe onItem(&log, "item", 5, MessageKind::DescendantChanged);
    Probe onList(&log, "list", 5, MessageKind::DescendantChanged);
    Probe onRoot(&log, "root", 5, MessageKind::DescendantChanged);
    // An interest of 0 matches no kind, so this probe must leave no entry; that is why five probes
    // give four log entries below.
    Probe deaf(&log, "deaf", 5, 0);
    item->name.addListener(onName);
    item->addListener(onItem);
    root.items.addListener(onList);
    root.addListener(onRoot);
    root.addListener(deaf);

    modify([&](ModificationContext& context) { item->name.setValue(context, "x"); });

    // One attribute edit yields one message per level. With equal priorities the order is that of
    // queueing, from the changed attribute up to the root.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].who, "name");
    EXPECT_EQ(log[0].kind, MessageKind::ValueChanged);
    EXPECT_TRUE(log[0].changes.isEmpty());
    EXPECT_EQ(log[0].itemCount, 1u);
    EXPECT_EQ(log[1].who, "item");
    EXPECT_EQ(log[1].kind, MessageKind::DescendantChanged);
    // Runs describe the children in order: one untouched child, then the modified name. Unchanged
    // children after the last change get no run of their own.
    EXPECT_EQ(runsOf(log[1].changes), (Runs{{ChildChangeList::Kept, 1}, {ChildChangeList::Modified, 1}}));
    EXPECT_EQ(log[2].who, "list");
    EXPECT_EQ(runsOf(log[2].changes), (Runs{{ChildChangeList::Modified, 1}}));
    EXPECT_EQ(log[3].who, "root");
    // The list is the root's child at index 21, so 21 kept children precede the modified one.
    // Adding or moving a child ahead of items in TestRoot changes this number.
    EXPECT_EQ(runsOf(log[3].changes), (Runs{{ChildChangeList::Kept, 21}, {ChildChangeList::Modified, 1}}));
    EXPECT_EQ(log[3].object, &root);
    EXPECT_EQ(item->name.value(), "x");
}

TEST_F(MessagesFixture, ChangesToOneObjectMergeIntoOneMessage)
{
    Probe onName(&log, "name", 5, MessageKind::ValueChanged);
    item->name.addListener(onName);
    modify([&](ModificationContext& context) {
        item->name.setValue(context, "a");
        item->name.setValue(context, "b");
    });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, MessageKind::ValueChanged);
    // The two edits share one message but remain countable: "a" and "b" give one item each.
    EXPECT_EQ(log[0].itemCount, 2u);
}

TEST_F(MessagesFixture, DeliveryFollowsPriorityThenQueueOrder)
{
    Probe seven(&log, "seven", 7, MessageKind::ValueChanged);
    Probe one(&log, "one", 1, MessageKind::ValueChanged);
    Probe three(&log, "three", 3, MessageKind::ValueChanged);
    Probe threeToo(&log, "threeToo", 3, MessageKind::ValueChanged);
    root.flag.addListener(seven);
    root.count.addListener(one);
    root.label.addListener(three);
    root.ratio.addListener(threeToo);
    // The edit order differs from the priority order on purpose. Count is changed third but heard
    // first, because its listener has priority 1 and lower numbers go first; label and ratio tie
    // at 3, and label was changed earlier.
    modify([&](ModificationContext& context) {
        root.flag.setValue(context, true);
        root.label.setValue(context, "l");
        root.count.setValue(context, 2u);
        root.ratio.setValue(context, 0.5f);
    });
    std::vector<std::string> order;
    for (const Received& received : log)
        order.push_back(received.who);
    // Equal priorities in the order their objects were queued.
    EXPECT_EQ(order, (std::vector<std::string>{"one", "three", "threeToo", "seven"}));
}

TEST_F(MessagesFixture, ListEditsMergeTheirChangeLists)
{
    Probe onList(&log, "list", 5, MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved);
    root.items.addListener(onList);
    modify([&](ModificationContext& context) {
        root.items.pushBack(context, new Item(2));
        root.items.pushBack(context, new Item(3));
        root.items.eraseRange(context, 0, 1);
    });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved);
    // The list goes from [1] to [1, 2, 3] and then to [2, 3]. Compared with the start, that is one
    // removal followed by two insertions, while the item count of 3 keeps the number of edits.
    EXPECT_EQ(runsOf(log[0].changes), (Runs{{ChildChangeList::Removed, 1}, {ChildChangeList::Inserted, 2}}));
    EXPECT_EQ(log[0].itemCount, 3u);
}

TEST_F(MessagesFixture, DeletionReplacesEarlierChanges)
{
    Probe valueOnly(&log, "valueOnly", 5, MessageKind::ValueChanged);
    Probe deletion(&log, "deletion", 5, MessageKind::ValueChanged | MessageKind::AboutToBeDeleted);
    item->uid.addListener(valueOnly);
    item->uid.addListener(deletion);
    modify([&](ModificationContext& context) {
        item->uid.setValue(context, 5u);
        // Clearing the list also reaches the uid, a child of the removed item. The value change
        // already queued there gives way to the deletion, so valueOnly hears nothing although a
        // value was set while it was listening.
        root.items.clear(context);
    });
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "deletion");
    EXPECT_EQ(log[0].kind, MessageKind::AboutToBeDeleted);
}

TEST_F(MessagesFixture, ListenerAddedDuringDeliveryHearsLaterChanges)
{
    Recorder<1, MessageKind::ValueChanged> first(&log, "first");
    Probe late(&log, "late", 9, MessageKind::ValueChanged);
    root.flag.addListener(first);
    first.hook = [&](const DataMessage& message) {
        if (message.object.get() != &root.flag)
            return;
        // The listener has to be registered before the edit, since a listener hears only changes
        // made after its registration. The edit uses the context of the message being delivered,
        // so its own message joins the delivery in progress.
        root.label.addListener(late);
        root.label.setValue(*message.context, "changed by a listener");
    };
    modify([&](ModificationContext& context) { root.flag.setValue(context, true); });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].who, "late");
    EXPECT_EQ(log[1].object, &root.label);
}

TEST_F(MessagesFixture, ListenerRegisteredMidModificationHearsOnlyWhatFollows)
{
    Probe early(&log, "early", 5, MessageKind::ValueChanged);
    Probe late(&log, "late", 5, MessageKind::ValueChanged);
    root.count.addListener(early);
    // Merging is accounted for per listener: early gets both edits in one message (2 items), late
    // only the one made after it was added (1 item), although both listen to the same object.
    modify([&](ModificationContext& context) {
        root.count.setValue(context, 1u);
        root.count.addListener(late);
        root.count.setValue(context, 2u);
    });
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].who, "early");
    EXPECT_EQ(log[0].itemCount, 2u);
    EXPECT_EQ(log[1].who, "late");
    EXPECT_EQ(log[1].itemCount, 1u);
}

TEST_F(MessagesFixture, CancelledModificationRestoresTreeAndDeliversNothing)
{
    // One probe with a wide interest mask sits on three objects, so a message escaping from the
    // root, the count or the list would show up in the log.
    Probe all(&log, "all", 5, 0xff);
    root.addListener(all);
    root.count.addListener(all);
    root.items.addListener(all);
    modify(
        [&](ModificationContext& context) {
            root.count.setValue(context, 4u);
            root.label.setValue(context, "gone");
            root.items.pushBack(context, new Item(9));
        },
        false);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(root.count.value(), 0u);
    EXPECT_EQ(root.label.value(), "");
    EXPECT_EQ(root.items.size(), 1u);
    // Cancelling has to clear the queued state on the objects as well as restore their values.
    EXPECT_FALSE(root.hasPendingMessage());
    EXPECT_FALSE(root.items.hasPendingMessage());
}

TEST_F(MessagesFixture, ContextEndingByExceptionRollsBack)
{
    Probe all(&log, "all", 5, 0xff);
    root.addListener(all);
    Item* kept = item;
    // Nothing calls cancel() here: the exception leaves the edit function, and the context's
    // destructor has to roll back instead of committing. The exception itself must still reach the
    // caller of modify().
    EXPECT_THROW(modify([&](ModificationContext& context) {
                     root.count.setValue(context, 4u);
                     root.items.eraseObject(context, kept);
                     throw std::runtime_error("edit failed half-way");
                 }),
                 std::runtime_error);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(root.count.value(), 0u);
    ASSERT_EQ(root.items.size(), 1u);
    // Compares addresses: the rollback puts the very same object back, not an equal copy, so
    // pointers held elsewhere stay valid. Its parent link must be restored too.
    EXPECT_EQ(root.items.at(0), kept);
    EXPECT_EQ(kept->parent(), &root.items);
}

TEST_F(MessagesFixture, RemovedBranchHearsDeletionFirstAndLosesItsListeners)
{
    Probe onItem(&log, "item", 9, MessageKind::AboutToBeDeleted);
    Probe onList(&log, "list", 1, MessageKind::ChildrenRemoved);
    bool ownedDeleted = false;
    item->addListener(onItem);
    // Created on the heap and handed over to the uid; nothing in this test deletes it. The flag it
    // sets shows that removing the branch also destroyed a listener owned by an object inside it.
    item->uid.addListener(*new Probe(nullptr, "owned", 5, 0, true, &ownedDeleted));
    root.items.addListener(onList);
    modify([&](ModificationContext& context) { root.items.clear(context); });
    ASSERT_EQ(log.size(), 2u);
    // Both messages come from the same clear(), and priority decides between them: the list's
    // listener has 1, the item's has 9.
    EXPECT_EQ(log[0].who, "list");
    EXPECT_EQ(log[1].who, "item");
    // Reading the item after its removal is valid only because history still holds it.
    EXPECT_EQ(item->listenerCount(), 0u);
    EXPECT_TRUE(ownedDeleted);
}

TEST_F(MessagesFixture, ObjectDeletedWithoutHistoryDuringAModificationIsForgotten)
{
    Probe onItem(&log, "item", 5, MessageKind::DescendantChanged);
    item->addListener(onItem);
    modify([&](ModificationContext& context) {
        item->uid.setValue(context, 3u);
        // The uid edit has queued a DescendantChanged message on the item. This check makes sure
        // there really is something to forget when the item dies on the next line.
        EXPECT_TRUE(item->hasPendingMessage());
        root.items.reset(); // no history: the item dies at once
    });
    EXPECT_TRUE(log.empty());
}

TEST(ModificationContext, IdsComeFromOneCounter)
{
    std::uint64_t first = 0;
    {
        ModificationContext context(std::make_shared<HistoryScratch>());
        first = context.id();
    }
    // Contexts and direct draws take their numbers from the same counter: if the first context got
    // 7, the draw gives 8 and the second context 9. The exact differences hold only while nothing
    // else draws a number in between.
    const std::uint64_t drawn = ModificationContext::drawModificationNumber();
    ModificationContext second(std::make_shared<HistoryScratch>());
    EXPECT_EQ(drawn, first + 1);
    EXPECT_EQ(second.id(), first + 2);
    // The second context exists by now but is not the current one: constructing a context does not
    // make it current, only the scope object below does. With none current, the result is id 0 and
    // false.
    EXPECT_EQ(ModificationContext::currentModificationId(), std::make_pair(std::uint64_t(0), false));
    {
        CurrentModificationScope scope(&second);
        EXPECT_EQ(ModificationContext::currentModificationId(), std::make_pair(second.id(), true));
    }
    EXPECT_EQ(ModificationContext::current(), nullptr);
}

TEST(ListenerBridges, ConnectingDuringACallIsSafe)
{
    TestRoot root(true);
    ListenerBridge<5, MessageKind::ValueChanged> bridge;
    int first = 0;
    int second = 0;
    int added = 0;
    // The running function reads its captured references on each turn of the loop, so the bridge
    // must keep this function object alive and in place while connect() makes the storage grow.
    bridge.connect([&](const DataMessage&) {
        ++first;
        // Enough connections to move the function array several times.
        for (int i = 0; i < 64; ++i)
            bridge.connect([&added](const DataMessage&) { ++added; });
    });
    bridge.connect([&second](const DataMessage&) { ++second; });
    root.count.addListener(bridge);
    auto setCount = [&](unsigned value) {
        ModificationContext context(std::make_shared<HistoryScratch>());
        root.count.setValue(context, value);
        EXPECT_TRUE(context.finish() == nullptr);
    };
    setCount(1);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1); // connected before the call: still called
    EXPECT_EQ(added, 0);  // connected during the call: from the next message on
    // The two original functions plus the 64 added by the first call.
    EXPECT_EQ(bridge.connectionCount(), 66u);
    setCount(2);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 2);
    // Only the 64 functions from the first call ran. The second call connected another 64, which
    // stay silent until a further message.
    EXPECT_EQ(added, 64);
}

// A function that throws silences no later one: each hears the message,
// and the first exception leaves the bridge's call.
TEST(ListenerBridges, FunctionsAfterOneThatThrowsAreCalled)
{
    ListenerBridge<5, MessageKind::ValueChanged> bridge;
    std::vector<int> heard;
    bridge.connect([&heard](const DataMessage&) {
        heard.push_back(1);
        throw std::runtime_error("first");
    });
    bridge.connect([&heard](const DataMessage&) {
        heard.push_back(2);
        throw std::logic_error("second");
    });
    bridge.connect([&heard](const DataMessage&) { heard.push_back(3); });
    // The catch below takes only std::runtime_error. Should the std::logic_error of the second
    // function come out instead, it would pass this handler and fail the test.
    try {
        // A bridge can be called directly with an empty message; no tree or modification is needed
        // to test its calling loop.
        bridge.notify(DataMessage());
        ADD_FAILURE() << "nothing left the call";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "first");
    }
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 3}));
}

TEST(ListenerBridges, DestroyedByAHandlerStopsCalling)
{
    TestRoot root(true);
    auto* bridge = new ListenerBridge<5, MessageKind::ValueChanged>();
    int after = 0;
    // The capture refers to the test's local pointer, which outlives the function object.
    // std::exchange sets that pointer to null before the delete destroys the bridge together with
    // the function being run, so nothing captured is read afterwards.
    bridge->connect([&bridge](const DataMessage&) {
        // Nothing of this function may be used after the deletion.
        delete std::exchange(bridge, nullptr);
    });
    bridge->connect([&after](const DataMessage&) { ++after; });
    root.count.addListener(*bridge);
    {
        ModificationContext context(std::make_shared<HistoryScratch>());
        root.count.setValue(context, 1u);
    }
    EXPECT_EQ(bridge, nullptr);
    // The second function was connected before the message, so it would normally be called; the
    // bridge has to notice its own destruction and stop before reaching it.
    EXPECT_EQ(after, 0);
}

TEST_F(MessagesFixture, EveryListenerOfAnObjectReceivesTheWholeMessage)
{
    // Registered out of priority order, the last one not interested: each
    // interested one gets the same kind, change list and items.
    const std::int32_t listInterest = MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved;
    Probe middle(&log, "middle", 5, listInterest);
    Probe early(&log, "early", 1, listInterest);
    Probe late(&log, "late", 9, listInterest);
    Probe deaf(&log, "deaf", 3, MessageKind::ValueChanged);
    root.items.addListener(middle);
    root.items.addListener(early);
    root.items.addListener(late);
    // The listeners and the list carry over from round to round, only the log is cleared. Round
    // one turns [1] into [2, 3]; round two starts there, passes through [2, 3, 2, 3] and ends as
    // [3, 2, 3], hence one removed, one kept and two inserted.
    for (const bool withDeaf : {false, true}) {
        SCOPED_TRACE(withDeaf ? "with a listener that takes nothing last" : "interested listeners only");
        if (withDeaf)
            root.items.addListener(deaf);
        log.clear();
        modify([&](ModificationContext& context) {
            root.items.pushBack(context, new Item(2));
            root.items.pushBack(context, new Item(3));
            root.items.eraseRange(context, 0, 1);
        });
        // Still three entries in the second round: the deaf listener has priority 3, between early
        // and middle, but its interest does not match.
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0].who, "early");
        EXPECT_EQ(log[1].who, "middle");
        EXPECT_EQ(log[2].who, "late");
        for (const Received& received : log) {
            EXPECT_EQ(received.kind, MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved) << received.who;
            // The second round starts from the two items the first one left.
            const Runs expected = withDeaf ? Runs{{ChildChangeList::Removed, 1},
                                                  {ChildChangeList::Kept, 1},
                                                  {ChildChangeList::Inserted, 2}}
                                           : Runs{{ChildChangeList::Removed, 1}, {ChildChangeList::Inserted, 2}};
            EXPECT_EQ(runsOf(received.changes), expected) << received.who;
            EXPECT_EQ(received.itemCount, 3u) << received.who;
            EXPECT_EQ(received.object, &root.items) << received.who;
        }
    }
}

TEST_F(MessagesFixture, MessagesQueuedDuringDeliveryTakeTheirPlaceByPriority)
{
    // Priorities met for the first time during the delivery come before,
    // between and after those already waiting; equal ones keep queue order.
    Recorder<5, MessageKind::ValueChanged> trigger(&log, "trigger5");
    Probe waiting7(&log, "waiting7", 7, MessageKind::ValueChanged);
    Probe late2(&log, "late2", 2, MessageKind::ValueChanged);
    Probe late6(&log, "late6", 6, MessageKind::ValueChanged);
    Probe late9(&log, "late9", 9, MessageKind::ValueChanged);
    Probe late7(&log, "late7", 7, MessageKind::ValueChanged);
    root.flag.addListener(trigger);
    root.label.addListener(waiting7);
    root.count.addListener(late9);
    root.count.addListener(late2);
    root.ratio.addListener(late6);
    root.ratio.addListener(late7);
    trigger.hook = [&](const DataMessage& message) {
        if (message.object.get() != &root.flag)
            return;
        // Count has listeners at 2 and 9, ratio at 6 and 7, so a single edit places one object's
        // message at several points of the running delivery.
        root.count.setValue(*message.context, 4u);
        root.ratio.setValue(*message.context, 0.25f);
    };
    modify([&](ModificationContext& context) {
        root.flag.setValue(context, true);
        root.label.setValue(context, "l");
    });
    std::vector<std::string> order;
    for (const Received& received : log)
        order.push_back(received.who);
    // Priority 2 is lower than the 5 just served, yet late2 is not lost: it is simply next. At
    // priority 7 the label's listener goes before the ratio's, because label was queued before the
    // delivery began.
    EXPECT_EQ(order, (std::vector<std::string>{"trigger5", "late2", "late6", "waiting7", "late7", "late9"}));
}

TEST_F(MessagesFixture, EditOfTheSameObjectDuringDeliveryStartsAFreshMessage)
{
    // The last listener of the list takes the waiting message itself. An
    // earlier listener that edits the list meanwhile starts a new message:
    // it hears it on its own, and the last listener, still waiting, hears
    // both edits once.
    const std::int32_t listInterest = MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved;
    Recorder<1, MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved> editor(&log, "editor");
    Probe last(&log, "last", 5, listInterest);
    root.items.addListener(editor);
    root.items.addListener(last);
    int calls = 0;
    editor.hook = [&](const DataMessage& message) {
        // The hook's own edit brings the editor a second message; without the counter each call
        // would append another item and the delivery would not end.
        if (calls++ == 0)
            root.items.pushBack(*message.context, new Item(3));
    };
    modify([&](ModificationContext& context) { root.items.pushBack(context, new Item(2)); });
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].who, "editor");
    EXPECT_EQ(runsOf(log[0].changes), (Runs{{ChildChangeList::Kept, 1}, {ChildChangeList::Inserted, 1}}));
    EXPECT_EQ(log[0].itemCount, 1u);
    EXPECT_EQ(log[1].who, "editor");
    // The editor has already been told about item 2, so in its second message that item counts as
    // kept: [1, 2] kept, 3 inserted.
    EXPECT_EQ(runsOf(log[1].changes), (Runs{{ChildChangeList::Kept, 2}, {ChildChangeList::Inserted, 1}}));
    EXPECT_EQ(log[1].itemCount, 1u);
    EXPECT_EQ(log[2].who, "last");
    // This listener has heard nothing yet, so its runs are relative to the list before the
    // modification: 1 kept, 2 and 3 inserted, two edits in one message.
    EXPECT_EQ(runsOf(log[2].changes), (Runs{{ChildChangeList::Kept, 1}, {ChildChangeList::Inserted, 2}}));
    EXPECT_EQ(log[2].itemCount, 2u);
    EXPECT_EQ(root.items.size(), 3u);
}

// A listener that edits through a command while it reads its message
// delivers the edit at once, inside its own call (the command joins the
// running modification). The message it reads takes nothing of that edit:
// the listener hears it in a fresh message, in that nested delivery, also
// when the edit is a change of the children it does not ask for; a
// listener still waiting hears everything once.
TEST_F(MessagesFixture, EditThroughANestedCommandDuringDeliveryStartsAFreshMessage)
{
    struct Case
    {
        const char* name;
        std::int32_t editorInterest;
        /// The nested edit, made in the first call of the editor.
        std::function<void(ModificationContext&)> edit;
        // What the editor hears in its second call, relative to the list it was told about in the
        // first.
        Runs nested;
        // What the later listener hears in its only call, relative to the list before the
        // modification.
        Runs waiting;
    };
    // In the move case the list is [1, 2] when the editor is first called and [2, 1] after its
    // edit. The editor already knows item 2, so it sees a move; the waiting listener knows only
    // [1], so the insertion and the move collapse into one item inserted in front.
    const std::vector<Case> cases = {
        {"an insertion it asks for", MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved,
         [this](ModificationContext& context) { root.items.pushBack(context, new Item(3)); },
         Runs{{ChildChangeList::Kept, 2}, {ChildChangeList::Inserted, 1}},
         Runs{{ChildChangeList::Kept, 1}, {ChildChangeList::Inserted, 2}}},
        {"a move it does not ask for", MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved,
         [this](ModificationContext& context) { root.items.move(context, 1, -1); },
         Runs{{ChildChangeList::MovedHere, 1}, {ChildChangeList::Kept, 1}, {ChildChangeList::MovedAway, 1}},
         Runs{{ChildChangeList::Inserted, 1}, {ChildChangeList::Kept, 1}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        log.clear();
        // Each case starts again from a list holding one item. This destroys the fixture's item,
        // so the member pointer must not be used in this test.
        root.items.reset();
        root.items.pushBackNoHistory(new Item(1));
        Probe editor(&log, "editor", 1, test.editorInterest);
        Probe last(&log, "last", 5, MessageKind::ChildrenInserted | MessageKind::ChildrenRemoved);
        // Forwards to a probe for logging and then edits through a command. This object, not the
        // probe, is registered with the list, so its own priority and interest decide when it is
        // called.
        struct Editing : ListenerBase
        {
            // It lives on the stack, so the list must not delete it.
            bool isOwnedByObject() const override { return false; }
            ListenerPriority priority() const override { return 1; }
            std::int32_t interest() const override { return interestBits; }
            void notify(const DataMessage& message) override
            {
                // Logged before the nested edit, because execute() calls this method again before
                // it returns; the other way round, the nested message would come first in the log.
                probe->notify(message);
                // The counter goes up before the command runs, so the nested call finds 1 and only
                // logs. Raising it after execute() would make the recursion endless.
                if (calls++ == 0) {
                    CommandDataModification command(
                        [this](ModificationContext& context) {
                            edit(context);
                            return true;
                        },
                        QStringLiteral("Nested"));
                    command.execute();
                }
            }
            Probe* probe = nullptr;
            std::int32_t interestBits = 0;
            std::function<void(ModificationContext&)> edit;
            int calls = 0;
        } editing;
        editing.probe = &editor;
        editing.interestBits = test.editorInterest;
        editing.edit = test.edit;
        root.items.addListener(editing);
        root.items.addListener(last);
        modify([&](ModificationContext& context) { root.items.pushBack(context, new Item(2)); });
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[0].who, "editor");
        EXPECT_EQ(runsOf(log[0].changes), (Runs{{ChildChangeList::Kept, 1}, {ChildChangeList::Inserted, 1}}));
        EXPECT_EQ(log[1].who, "editor");
        EXPECT_EQ(runsOf(log[1].changes), test.nested);
        EXPECT_EQ(log[2].who, "last");
        EXPECT_EQ(runsOf(log[2].changes), test.waiting);
        // Both listeners are local to this iteration while root.items goes on into the next case,
        // so they are taken off the list here.
        root.items.removeListener(&editing);
        root.items.removeListener(&last);
    }
}

// A removed object whose listeners do not want its deletion: whatever is
// queued on it afterwards in the same modification still reads as a
// deletion, and a message already waiting for such a listener is voided.
TEST_F(MessagesFixture, DeletionOfAnObjectNobodyWatchesForDeletionStillWins)
{
    struct Case
    {
        const char* name;
        std::int32_t interest;
        /// The kinds heard by the listener on the item's uid.
        std::vector<std::int32_t> heard;
    };
    // In the first case the listener asked only for values: the later edits match its interest and
    // call it, but the kind it is given is the deletion. The last case matches neither a value
    // change nor a deletion, so nothing is heard.
    const std::vector<Case> cases = {
        {"values only", MessageKind::ValueChanged, {MessageKind::AboutToBeDeleted}},
        {"values and deletion", MessageKind::ValueChanged | MessageKind::AboutToBeDeleted,
         {MessageKind::AboutToBeDeleted}},
        {"something else", MessageKind::ChildrenInserted, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        log.clear();
        auto* removed = new Item(4);
        root.items.pushBackNoHistory(removed);
        Probe onUid(&log, "uid", 5, test.interest);
        removed->uid.addListener(onUid);
        modify([&](ModificationContext& context) {
            root.items.eraseObject(context, removed);
            // Holds in each case, also where the listener has no interest in deletions: the
            // removal marks the uid regardless, which is what lets the edits below be read as a
            // deletion.
            EXPECT_TRUE(removed->uid.hasPendingMessage());
            // Changed after its removal, in the same modification.
            removed->uid.setValue(context, 7u);
            removed->uid.setValue(context, 8u);
        });
        std::vector<std::int32_t> heard;
        for (const Received& received : log) {
            EXPECT_EQ(received.object, &removed->uid);
            // The two value changes below the removal are counted; the removal adds no item of its
            // own.
            EXPECT_EQ(received.itemCount, 2u);
            heard.push_back(received.kind);
        }
        EXPECT_EQ(heard, test.heard);
        EXPECT_FALSE(removed->uid.hasPendingMessage());
        // The history keeps the uid alive beyond this iteration, but the listener on the stack
        // does not last that long, so the removed object must have let go of it.
        EXPECT_EQ(removed->uid.listenerCount(), 0u);
    }
}

TEST_F(MessagesFixture, DeletionDuringDeliveryVoidsOrJoinsWaitingMessages)
{
    struct Case
    {
        const char* name;
        std::int32_t interest;
        /// Registered during the delivery, after the removal, too.
        bool lateListener;
        /// What the waiting listener (and then the late one) hears.
        std::vector<std::pair<std::string, std::int32_t>> heard;
    };
    // A kind of 0 is a voided message: the waiting listener is still called, but told of no
    // change. The late listener does ask for deletions, yet hears nothing, because it was
    // registered after the removal.
    const std::vector<Case> cases = {
        {"not interested in the deletion", MessageKind::ValueChanged, false, {{"waiting", 0}}},
        {"interested in the deletion", MessageKind::ValueChanged | MessageKind::AboutToBeDeleted, false,
         {{"waiting", MessageKind::AboutToBeDeleted}}},
        {"not interested, with a late listener", MessageKind::ValueChanged, true, {{"waiting", 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        log.clear();
        root.items.reset();
        // Back to the starting value without a message, so that setting it to true below is a
        // change again in each case.
        root.flag.setValueNoHistory(false);
        auto* removed = new Item(4);
        root.items.pushBackNoHistory(removed);
        // Priority 1 against 9 for the waiting listener: the trigger removes the item while the
        // uid's message is already queued but not yet delivered.
        Recorder<1, MessageKind::ValueChanged> trigger(&log, "trigger");
        Probe waiting(&log, "waiting", 9, test.interest);
        Probe late(&log, "late", 9, MessageKind::ValueChanged | MessageKind::AboutToBeDeleted);
        root.flag.addListener(trigger);
        removed->uid.addListener(waiting);
        trigger.hook = [&](const DataMessage& message) {
            // Removes the item while the uid's message waits.
            root.items.eraseObject(*message.context, removed);
            if (test.lateListener)
                removed->uid.addListener(late);
        };
        modify([&](ModificationContext& context) {
            root.flag.setValue(context, true);
            removed->uid.setValue(context, 5u);
        });
        // Guards the access to the first entry; how many follow depends on the case and is
        // compared as a whole below.
        ASSERT_GE(log.size(), 1u);
        EXPECT_EQ(log[0].who, "trigger");
        std::vector<std::pair<std::string, std::int32_t>> heard;
        for (std::size_t i = 1; i < log.size(); ++i) {
            EXPECT_EQ(log[i].object, &removed->uid);
            heard.emplace_back(log[i].who, log[i].kind);
        }
        EXPECT_EQ(heard, test.heard);
        // Also covers the late listener: one added to an object after its removal, in the middle
        // of the delivery, is dropped at the end as well.
        EXPECT_EQ(removed->uid.listenerCount(), 0u);
        EXPECT_TRUE(root.items.empty());
    }
}
