/*
 * Exercises the base machinery of the data tree: pointer boxes that turn null when their target
 * dies, the listener table an object keeps, the spread of attachment and initialisation from
 * parent to child, and the bridge that turns a message into function calls. Trees are built from
 * TestRoot and Item with the NoHistory calls, which take no context. A Probe stands in as
 * listener; it is made with a log, a name, a priority and an interest in message kinds. Where
 * messages are sent, they stay pending on the objects while the ModificationContext lives, so its
 * scope has to close before the log is examined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TestClasses.h"
#include "data/HistoryScratch.h"
#include "data/ListenerBridge.h"
#include "data/ListenerDeaf.h"
#include "data/ModificationContext.h"

using namespace Ptv::Data;
using namespace DataTest;

TEST(DataPointerBox, EmptiesWhenItsObjectDies)
{
    // Made on the heap because the test deletes it while boxes still point at it; the boxes do not
    // own their target.
    auto* item = new Item(7);
    DataPointerBox<Item> first(item);
    DataPointerBox<BaseObject> second(first);
    DataPointerBox<BaseObject> third;
    third = second;
    {
        DataPointerBox<Item> scoped(item); // unlinks itself when it goes
    }
    EXPECT_EQ(first.get(), item);
    EXPECT_EQ(third.get(), item);
    EXPECT_TRUE(third == first);
    EXPECT_EQ(third.as<Item>()->uid.value(), 7u);
    // A target of another class gives null instead of a wrongly cast pointer, so callers of as()
    // have to check the result.
    EXPECT_EQ(third.as<Other>(), nullptr);

    std::vector<DataPointerBox<Item>> many(20, first); // copies relinked on growth
    // Growing from 20 to 50 boxes can move the vector's storage. If the item kept the address of a
    // box that has gone, the delete below would write into freed memory.
    many.resize(50, first);
    delete item;
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(third.isNull());
    for (const auto& box : many)
        EXPECT_EQ(box.get(), nullptr);
}

TEST(DataPointerBox, AssignmentMovesBetweenTargets)
{
    // Both items are declared before the boxes and so outlive them.
    Item a(1);
    Item b(2);
    DataPointerBox<Item> box(&a);
    DataPointerBox<Item> moved(std::move(box));
    // The source of a move has to read as null, not merely be in some valid state.
    EXPECT_TRUE(box.isNull());
    EXPECT_EQ(moved.get(), &a);
    moved = &b;
    EXPECT_EQ(moved.get(), &b);
    moved.reset();
    EXPECT_TRUE(moved.isNull());
}

TEST(BaseObject, AttachedToRootThroughItsParents)
{
    TestRoot live(true);
    TestRoot detached;
    EXPECT_TRUE(live.isAttachedToRoot());
    EXPECT_TRUE(live.sub.a.isAttachedToRoot());
    EXPECT_FALSE(detached.sub.a.isAttachedToRoot());
    // The item is handed to the list further down, so the test does not delete it.
    auto* item = new Item;
    EXPECT_FALSE(item->uid.isAttachedToRoot());
    live.items.pushBackNoHistory(item);
    // The question goes to a member of the item: the answer comes through uid, item, list and
    // root, so adopting the item changes it for its members too.
    EXPECT_TRUE(item->uid.isAttachedToRoot());
    EXPECT_EQ(item->parent(), &live.items);
    // The index counts from zero in member order: twenty attributes and sub stand before items. A
    // member added ahead of it shifts this number.
    EXPECT_EQ(live.childIndex(&live.items), 21);
}

TEST(BaseObject, ListenersKeepPriorityThenRegistrationOrder)
{
    Item item;
    Probe a(nullptr, "a", 7, 0);
    Probe b(nullptr, "b", 3, 0);
    Probe c(nullptr, "c", 7, 0);
    Probe d(nullptr, "d", 1, 0);
    // Lower numbers come first and equal ones keep their order of arrival, so priorities 7, 3, 7,
    // 1 give d, b, a, c.
    item.addListener(a);
    item.addListener(b);
    item.addListener(c);
    item.addListener(d);
    ASSERT_EQ(item.listenerCount(), 4u);
    EXPECT_EQ(item.listenerAt(0), &d);
    EXPECT_EQ(item.listenerAt(1), &b);
    EXPECT_EQ(item.listenerAt(2), &a);
    EXPECT_EQ(item.listenerAt(3), &c);

    // The same listener twice gives two entries; removal takes the first.
    item.addListener(b);
    // The new entry goes behind the one of equal priority: d, b, b, a, c.
    EXPECT_EQ(item.listenerAt(2), &b);
    EXPECT_TRUE(item.removeListener(&b));
    EXPECT_TRUE(item.hasListener(&b));
    EXPECT_EQ(item.listenerAt(1), &b);
    EXPECT_EQ(item.listenerAt(2), &a);
    EXPECT_TRUE(item.removeListener(&b));
    EXPECT_FALSE(item.removeListener(&b));
    EXPECT_FALSE(item.hasListener(&b));
}

TEST(BaseObject, DeadListenersArePurgedAtTheNextRegistration)
{
    Item item;
    auto* gone = new Probe(nullptr, "gone", 2, 1);
    Probe stays(nullptr, "stays", 5, 1);
    item.addListener(*gone);
    delete gone;
    // A listener's death leaves its entry in place as null, so the count still includes it and
    // code walking the table must expect null.
    EXPECT_EQ(item.listenerCount(), 1u);
    EXPECT_EQ(item.listenerAt(0), nullptr);
    item.addListener(stays);
    EXPECT_EQ(item.listenerCount(), 1u);
    EXPECT_EQ(item.listenerAt(0), &stays);
}

TEST(BaseObject, EachTablePurgesItsOwnDeadEntriesAtItsNextRegistration)
{
    // One listener dies while registered on two objects, another dies
    // registered nowhere: each table loses the dead entry at its own next
    // registration, whatever registrations on other objects came between.
    Item first;
    Item second;
    auto* gone = new Probe(nullptr, "gone", 3, 1);
    Probe low(nullptr, "low", 1, 1);
    Probe high(nullptr, "high", 9, 1);
    first.addListener(*gone);
    second.addListener(*gone);
    second.addListener(high);
    delete gone;
    delete new Probe(nullptr, "unrelated", 3, 1);
    first.addListener(high);
    ASSERT_EQ(first.listenerCount(), 1u);
    EXPECT_EQ(first.listenerAt(0), &high);
    ASSERT_EQ(second.listenerCount(), 2u);
    // The dead entry had priority 3 and stood before high with 9, so the null is at the front.
    EXPECT_EQ(second.listenerAt(0), nullptr);
    // Placed by priority in front of the live entry, after the purge.
    second.addListener(low);
    ASSERT_EQ(second.listenerCount(), 2u);
    EXPECT_EQ(second.listenerAt(0), &low);
    EXPECT_EQ(second.listenerAt(1), &high);
}

TEST(BaseObject, ManyListenersStayInOrderWhileTheTableGrowsAndShrinks)
{
    // Registrations, removals and deaths mixed: the table holds exactly the
    // live registrations in priority then registration order (dead ones
    // until the next registration).
    Item item;
    // The priorities (i * 5) % 4 run 0, 1, 2, 3, 0 and so on, which puts three of the twelve
    // probes at each of four priorities.
    std::vector<std::unique_ptr<Probe>> probes;
    for (int i = 0; i < 12; ++i)
        probes.push_back(std::make_unique<Probe>(nullptr, "p" + std::to_string(i), (i * 5) % 4, 0));
    std::vector<std::pair<ListenerPriority, Probe*>> expected;
    // Registers the probe and mirrors it in a plain model: the walk passes entries of lower or
    // equal priority, so the probe lands behind its equals.
    auto add = [&](Probe* probe) {
        item.addListener(*probe);
        auto at = expected.begin();
        while (at != expected.end() && at->first <= probe->priority())
            ++at;
        expected.insert(at, {probe->priority(), probe});
    };
    auto check = [&] {
        // ASSERT leaves the lambda, not the test; it keeps the loop from indexing past a table of
        // another size.
        ASSERT_EQ(item.listenerCount(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(item.listenerAt(i), expected[i].second) << i;
    };
    for (int round = 0; round < 3; ++round) {
        for (auto& probe : probes)
            add(probe.get());
        check();
        // Every third registration ends, from the front.
        for (std::size_t i = 0; i < probes.size(); i += 3) {
            // Probes 0, 3, 6 and 9 go in each round, so they hold one entry at a time. A round
            // adds 12 and removes 4, which leaves 24 after three.
            EXPECT_TRUE(item.removeListener(probes[i].get()));
            expected.erase(std::find_if(expected.begin(), expected.end(),
                                        [&](const auto& entry) { return entry.second == probes[i].get(); }));
        }
        check();
    }
    // Two listeners die: their entries read null until the next
    // registration purges them.
    const Probe* goneA = probes[1].get();
    const Probe* goneB = probes[4].get();
    probes[1].reset();
    probes[4].reset();
    ASSERT_EQ(item.listenerCount(), expected.size());
    std::size_t dead = 0;
    for (std::size_t i = 0; i < item.listenerCount(); ++i)
        dead += item.listenerAt(i) == nullptr ? 1 : 0;
    EXPECT_EQ(dead, 6u); // three registrations each
    expected.erase(std::remove_if(expected.begin(), expected.end(),
                                  [&](const auto& entry) { return entry.second == goneA || entry.second == goneB; }),
                   expected.end());
    add(probes[0].get());
    check();
}

TEST(BaseObject, DeletionDeletesOwnedListenersOnly)
{
    // The flags are declared outside the block because the probes' destructors may write to them
    // as the item dies.
    bool ownedDeleted = false;
    bool otherDeleted = false;
    Probe other(nullptr, "other", 1, 0, false, &otherDeleted);
    {
        Item item;
        item.addListener(*new Probe(nullptr, "owned", 1, 0, true, &ownedDeleted));
        item.addListener(other);
        // No expectation follows the holder; a leak or a double delete of it would show in a
        // memory-checking build.
        item.addListener(*new ObjectHolder<std::string>(new std::string("held")));
    }
    EXPECT_TRUE(ownedDeleted);
    EXPECT_FALSE(otherDeleted);
}

TEST(BaseObject, InitialisationSpreadsToAdoptedBranches)
{
    TestRoot root;
    EXPECT_FALSE(root.sub.a.isInitialized());
    root.propagateInitializationFinishedToChildren();
    EXPECT_TRUE(root.sub.a.isInitialized());
    // The list is already initialised at this point, so adoption has to pass that state on to the
    // item and its members.
    auto* item = new Item;
    root.items.pushBackNoHistory(item);
    EXPECT_TRUE(item->uid.isInitialized());
}

TEST(BaseObject, PrepareBranchToDeletionOffersKindFourParentsFirst)
{
    std::vector<Received> log;
    TestRoot root;
    auto* item = new Item(1);
    root.items.pushBackNoHistory(item);
    Probe onList(&log, "list", 5, MessageKind::AboutToBeDeleted);
    Probe onItem(&log, "item", 5, MessageKind::AboutToBeDeleted);
    Probe onUid(&log, "uid", 5, MessageKind::AboutToBeDeleted);
    root.items.addListener(onList);
    item->addListener(onItem);
    item->uid.addListener(onUid);
    {
        // The block bounds the context's life: the messages are still pending inside it, and the
        // records are gone once it has closed.
        ModificationContext context(std::make_shared<HistoryScratch>());
        BaseObject::prepareBranchToDeletion(context, &root.items);
        EXPECT_TRUE(root.items.hasPendingMessage());
        EXPECT_TRUE(item->hasPendingMessage());
        EXPECT_TRUE(item->uid.hasPendingMessage());
        EXPECT_FALSE(item->name.hasPendingMessage()); // no listeners, no record
        EXPECT_FALSE(root.hasPendingMessage());       // not sent up
    }
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].who, "list");
    EXPECT_EQ(log[1].who, "item");
    EXPECT_EQ(log[2].who, "uid");
    for (const Received& received : log)
        EXPECT_EQ(received.kind, MessageKind::AboutToBeDeleted);
    EXPECT_FALSE(item->hasPendingMessage());
}

TEST(BaseObject, ClearListenersDeletesOwnedOnesAndEmptiesTheTable)
{
    bool deleted = false;
    Probe kept(nullptr, "kept", 1, 0);
    Item item;
    item.addListener(*new Probe(nullptr, "owned", 1, 0, true, &deleted));
    item.addListener(kept);
    // The kept probe is a local variable, so clearing may drop its entry but must not delete it.
    item.clearListeners();
    EXPECT_TRUE(deleted);
    EXPECT_EQ(item.listenerCount(), 0u);
}

TEST(ListenerBridge, CallsItsFunctionsInConnectionOrder)
{
    // One plain and one const member function, so that both forms of connect are compiled and
    // called.
    struct Handler
    {
        std::vector<int>* calls;
        void first(const DataMessage&) { calls->push_back(1); }
        void second(const DataMessage&) const { calls->push_back(2); }
    };
    std::vector<int> calls;
    Handler handler{&calls};
    // The first argument is the priority and the second the interest, as the getters below
    // confirm.
    ListenerBridge<3, 2> bridge;
    bridge.connect(&handler, &Handler::first);
    bridge.connect(&handler, &Handler::second);
    // The lambda refers to the local vector, which is declared before the bridge and so outlives
    // it.
    bridge.connect([&calls](const DataMessage&) { calls.push_back(3); });
    EXPECT_FALSE(bridge.isOwnedByObject());
    EXPECT_EQ(bridge.priority(), 3);
    EXPECT_EQ(bridge.interest(), 2);
    bridge.notify(DataMessage());
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
}
