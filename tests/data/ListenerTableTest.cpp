// The listener table of a data object also holds its pending message and,
// while it exists, the head of its tracked-pointer list: these tests move an
// object through every order of gaining and losing the three.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TestClasses.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

/// What happens to the object in one step.
enum class TableStep { BoxTaken, BoxDropped, Listened, Unlistened, Edited, Delivered };

const char* tableStepName(TableStep step)
{
    switch (step) {
    case TableStep::BoxTaken:
        return "box+";
    case TableStep::BoxDropped:
        return "box-";
    case TableStep::Listened:
        return "listener+";
    case TableStep::Unlistened:
        return "listener-";
    case TableStep::Edited:
        return "message+";
    case TableStep::Delivered:
        return "message-";
    }
    return "?";
}

/// Every order of the six steps in which each loss follows its gain.
std::vector<std::array<TableStep, 6>> everyTableStepOrder()
{
    std::array<TableStep, 6> steps{TableStep::BoxTaken, TableStep::BoxDropped, TableStep::Listened,
                              TableStep::Unlistened, TableStep::Edited, TableStep::Delivered};
    std::sort(steps.begin(), steps.end());
    std::vector<std::array<TableStep, 6>> orders;
    auto at = [](const std::array<TableStep, 6>& order, TableStep step) {
        return std::find(order.begin(), order.end(), step) - order.begin();
    };
    do {
        if (at(steps, TableStep::BoxTaken) < at(steps, TableStep::BoxDropped) &&
            at(steps, TableStep::Listened) < at(steps, TableStep::Unlistened) &&
            at(steps, TableStep::Edited) < at(steps, TableStep::Delivered))
            orders.push_back(steps);
    } while (std::next_permutation(steps.begin(), steps.end()));
    return orders;
}

std::string describeTableSteps(const std::array<TableStep, 6>& order)
{
    std::string text;
    for (TableStep step : order)
        text += std::string(text.empty() ? "" : " ") + tableStepName(step);
    return text;
}

} // namespace

TEST(ListenerTable, ObjectGainsAndLosesBoxesListenersAndMessageInEveryOrder)
{
    const std::vector<std::array<TableStep, 6>> orders = everyTableStepOrder();
    ASSERT_EQ(orders.size(), 90u); // 6! orders, halved for each of the three pairs
    for (const std::array<TableStep, 6>& order : orders) {
        SCOPED_TRACE(describeTableSteps(order));
        std::vector<Received> log;
        TestRoot root;
        // The object under test is a small attribute, whose value lies right
        // after the base object's last word: no step may disturb it.
        Attribute<unsigned int>& object = root.count;
        root.count.setValueNoHistory(0x5a5a5a5au);
        // Two neighbours check that no step spills into them.
        root.flag.setValueNoHistory(true);
        root.ratio.setValueNoHistory(0.25f);

        // One box taken before anything else, kept throughout: it moves into
        // the table when the table is made, with it when it grows and back
        // into the object when it goes.
        DataPointerBox<BaseObject> early(&object);
        std::vector<DataPointerBox<BaseObject>> boxes;
        Probe first(&log, "first", 3, MessageKind::ValueChanged);
        Probe second(&log, "second", 1, MessageKind::ValueChanged);
        std::optional<ModificationContext> context;
        bool listened = false;
        bool messaged = false;
        bool heard = false;
        unsigned int value = 0x5a5a5a5au;

        for (TableStep step : order) {
            SCOPED_TRACE(tableStepName(step));
            switch (step) {
            case TableStep::BoxTaken:
                // Enough boxes that the list has a middle and an end.
                for (int i = 0; i < 3; ++i)
                    boxes.emplace_back(&object);
                break;
            case TableStep::BoxDropped:
                // Out of order: the middle one, then the others.
                boxes.erase(boxes.begin() + 1);
                boxes.clear();
                break;
            case TableStep::Listened:
                // The second registration grows the table.
                object.addListener(first);
                object.addListener(second);
                listened = true;
                break;
            case TableStep::Unlistened:
                EXPECT_TRUE(object.removeListener(&first));
                EXPECT_TRUE(object.removeListener(&second));
                listened = false;
                break;
            case TableStep::Edited:
                context.emplace(std::make_shared<HistoryScratch>());
                value = 77u;
                object.setValue(*context, value);
                // Only listened objects get a message.
                messaged = listened;
                break;
            case TableStep::Delivered:
                heard = messaged && listened;
                context.reset();
                messaged = false;
                break;
            }
            EXPECT_EQ(object.value(), value);
            EXPECT_TRUE(root.flag.value());
            EXPECT_EQ(root.ratio.value(), 0.25f);
            EXPECT_EQ(object.parent(), &root);
            EXPECT_TRUE(object.isAttribute());
            EXPECT_EQ(early.get(), &object);
            for (const DataPointerBox<BaseObject>& box : boxes)
                EXPECT_EQ(box.get(), &object);
            EXPECT_EQ(object.listenerCount(), listened ? 2u : 0u);
            EXPECT_EQ(object.hasListener(&first), listened);
            EXPECT_EQ(object.hasPendingMessage(), messaged);
        }

        // Delivered in priority order when the object was listened at the
        // edit and still at the end of the modification, else not at all.
        if (heard) {
            ASSERT_EQ(log.size(), 2u);
            EXPECT_EQ(log[0].who, "second");
            EXPECT_EQ(log[1].who, "first");
            for (const Received& received : log) {
                EXPECT_EQ(received.object, &object);
                EXPECT_EQ(received.kind, MessageKind::ValueChanged);
                EXPECT_EQ(received.itemCount, 1u);
            }
        } else {
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST(ListenerTable, BoxesAreEmptiedWhenTheObjectDiesWhateverItHolds)
{
    // Each row: listened, with a message waiting, boxes taken before the
    // listener (true) or after it.
    struct Row
    {
        bool listened;
        bool pending;
        bool boxesFirst;
    };
    const Row rows[] = {
        {false, false, true}, {true, false, true}, {true, false, false}, {true, true, true}, {true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "listened " << row.listened << " pending " << row.pending
                                        << " boxes first " << row.boxesFirst);
        std::vector<Received> log;
        TestRoot root;
        auto* item = new Item(4);
        root.items.pushBackNoHistory(item);
        bool ownedDeleted = false;
        Probe kept(&log, "kept", 2, 0xff);
        std::vector<DataPointerBox<Item>> boxes;
        auto takeBoxes = [&] {
            for (int i = 0; i < 4; ++i)
                boxes.emplace_back(item);
        };
        if (row.boxesFirst)
            takeBoxes();
        if (row.listened) {
            item->addListener(kept);
            item->addListener(*new Probe(&log, "owned", 1, 0xff, true, &ownedDeleted));
        }
        if (!row.boxesFirst)
            takeBoxes();
        {
            ModificationContext context(std::make_shared<HistoryScratch>());
            if (row.pending) {
                item->uid.setValue(context, 5u);
                EXPECT_TRUE(item->hasPendingMessage());
            }
            root.items.reset(); // no history: the item dies at once
            for (const DataPointerBox<Item>& box : boxes)
                EXPECT_TRUE(box.isNull());
        }
        // The modification forgot the dead object: nothing was delivered.
        EXPECT_TRUE(log.empty());
        EXPECT_EQ(ownedDeleted, row.listened);
    }
}

TEST(ListenerTable, OwnedListenersDieSeeingTheirObjectBeingDestroyed)
{
    // What an owned listener reads of its object while dying with it: the
    // object as a bare data object, still in its boxes, being destroyed.
    struct Seen
    {
        bool target = false;
        bool beingDestroyed = false;
    };
    class Watcher : public Probe
    {
    public:
        Watcher(Item* item, Seen* seen)
            : Probe(nullptr, "owned", 1, 0xff, true)
            , m_item(item)
            , m_seen(seen)
        {
        }
        ~Watcher() override
        {
            const BaseObject* object = baseTarget(m_item);
            m_seen->target = object != nullptr;
            m_seen->beingDestroyed = object && object->isBeingDestroyed();
        }

    private:
        DataPointerBox<Item> m_item;
        Seen* m_seen;
    };
    TestRoot root;
    auto* item = new Item(1);
    root.items.pushBackNoHistory(item);
    Seen seen;
    item->addListener(*new Watcher(item, &seen));
    EXPECT_FALSE(item->isBeingDestroyed());
    root.items.reset();
    EXPECT_TRUE(seen.target);
    EXPECT_TRUE(seen.beingDestroyed);
}

TEST(ListenerTable, ClearingListenersKeepsTheWaitingMessageAndTheBoxes)
{
    std::vector<Received> log;
    TestRoot root;
    bool ownedDeleted = false;
    Probe late(&log, "late", 1, MessageKind::ValueChanged);
    DataPointerBox<BaseObject> box(&root.label);
    {
        ModificationContext context(std::make_shared<HistoryScratch>());
        root.label.addListener(*new Probe(&log, "owned", 1, MessageKind::ValueChanged, true, &ownedDeleted));
        root.label.setValue(context, "a");
        root.label.clearListeners();
        EXPECT_TRUE(ownedDeleted);
        EXPECT_TRUE(root.label.hasPendingMessage());
        EXPECT_EQ(root.label.listenerCount(), 0u);
        EXPECT_EQ(box.get(), &root.label);
        // Registered while the message waits: hears only what follows.
        root.label.addListener(late);
        root.label.setValue(context, "b");
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "late");
    EXPECT_EQ(log[0].itemCount, 1u);
    EXPECT_FALSE(root.label.hasPendingMessage());
    EXPECT_EQ(root.label.value(), "b");
    EXPECT_EQ(box.get(), &root.label);
}

// Whether or not some listener dies with the clearing (which decides how
// the table is emptied), the waiting message, the boxes and the listeners'
// own lifetimes come out the same.
TEST(ListenerTable, ClearingOwnedAndForeignListenersAlikeKeepsTheMessageAndTheBoxes)
{
    struct Row
    {
        bool firstOwned;
        bool secondOwned;
    };
    for (const Row row : {Row{false, false}, Row{false, true}, Row{true, false}}) {
        std::vector<Received> log;
        bool firstDeleted = false;
        bool secondDeleted = false;
        auto* first = new Probe(&log, "first", 1, MessageKind::ValueChanged, row.firstOwned, &firstDeleted);
        auto* second = new Probe(&log, "second", 2, MessageKind::ValueChanged, row.secondOwned, &secondDeleted);
        Probe late(&log, "late", 3, MessageKind::ValueChanged);
        {
            auto root = std::make_unique<TestRoot>();
            DataPointerBox<BaseObject> box(&root->label);
            DataPointerBox<BaseObject> other(&root->label);
            {
                ModificationContext context(std::make_shared<HistoryScratch>());
                root->label.addListener(*first);
                root->label.addListener(*second);
                root->label.setValue(context, "a");
                root->label.clearListeners();
                EXPECT_EQ(firstDeleted, row.firstOwned);
                EXPECT_EQ(secondDeleted, row.secondOwned);
                EXPECT_TRUE(root->label.hasPendingMessage());
                EXPECT_EQ(root->label.listenerCount(), 0u);
                EXPECT_EQ(box.get(), &root->label);
                root->label.addListener(late);
                root->label.setValue(context, "b");
            }
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(log[0].who, "late");
            EXPECT_EQ(log[0].itemCount, 1u);
            EXPECT_FALSE(root->label.hasPendingMessage());
            EXPECT_EQ(root->label.listenerCount(), 1u);
            EXPECT_EQ(box.get(), &root->label);
            EXPECT_EQ(other.get(), &root->label);
            root.reset();
            EXPECT_EQ(box.get(), nullptr);
            EXPECT_EQ(other.get(), nullptr);
        }
        if (!row.firstOwned)
            delete first;
        if (!row.secondOwned)
            delete second;
    }
}

TEST(ListenerTable, ListenerRegisteredWhileTheOwnedOnesDieHearsOnlyWhatFollows)
{
    // An owned listener that, dying, registers another one on the object
    // whose listeners are being cleared, while a message waits there.
    struct Handing : Probe
    {
        Handing(BaseObject* object, Probe* next)
            : Probe(nullptr, "handing", 1, MessageKind::ValueChanged, true)
            , object(object)
            , next(next)
        {
        }
        ~Handing() override { object->addListener(*next); }
        BaseObject* object;
        Probe* next;
    };
    std::vector<Received> log;
    TestRoot root;
    Probe next(&log, "next", 2, MessageKind::ValueChanged);
    {
        ModificationContext context(std::make_shared<HistoryScratch>());
        root.label.addListener(*new Handing(&root.label, &next));
        root.label.setValue(context, "a");
        root.label.clearListeners();
        EXPECT_TRUE(root.label.hasPendingMessage());
        ASSERT_EQ(root.label.listenerCount(), 1u);
        EXPECT_EQ(root.label.listenerAt(0), &next);
        root.label.setValue(context, "b");
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "next");
    EXPECT_EQ(log[0].itemCount, 1u);
    EXPECT_FALSE(root.label.hasPendingMessage());
}

TEST(ListenerTable, NestedEditsDuringDeliveryRemakeTheTable)
{
    // The only listener of an attribute unregisters itself while it is
    // notified (the table goes, with the tracked pointer of the message it
    // holds), edits the attribute again and registers a second listener,
    // which then edits it once more while registering the first again.
    std::vector<Received> log;
    TestRoot root;
    auto* item = new Item(1);
    root.items.pushBackNoHistory(item);
    Attribute<unsigned int>& uid = item->uid;
    Recorder<2, MessageKind::ValueChanged> first(&log, "first");
    Recorder<1, MessageKind::ValueChanged> second(&log, "second");
    DataPointerBox<BaseObject> kept;
    int firstCalls = 0;
    int secondCalls = 0;
    first.hook = [&](const DataMessage& message) {
        ++firstCalls;
        if (firstCalls > 1)
            return;
        EXPECT_TRUE(uid.removeListener(&first));
        EXPECT_EQ(uid.listenerCount(), 0u);
        EXPECT_FALSE(uid.hasPendingMessage());
        kept = message.object;
        uid.setValue(*message.context, 10u); // nobody listens: no message
        EXPECT_FALSE(uid.hasPendingMessage());
        uid.addListener(second);
        uid.setValue(*message.context, 11u);
        EXPECT_TRUE(uid.hasPendingMessage());
    };
    second.hook = [&](const DataMessage& message) {
        ++secondCalls;
        if (secondCalls > 1)
            return;
        uid.addListener(first);
        uid.setValue(*message.context, 12u);
    };
    uid.addListener(first);
    {
        ModificationContext context(std::make_shared<HistoryScratch>());
        uid.setValue(context, 9u);
    }
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].who, "first");
    EXPECT_EQ(log[1].who, "second");
    EXPECT_EQ(log[1].itemCount, 1u);
    // Both hear the last edit, by priority.
    EXPECT_EQ(log[2].who, "second");
    EXPECT_EQ(log[3].who, "first");
    for (const Received& received : log)
        EXPECT_EQ(received.object, &uid);
    EXPECT_EQ(uid.value(), 12u);
    EXPECT_FALSE(uid.hasPendingMessage());
    EXPECT_EQ(uid.listenerCount(), 2u);
    EXPECT_EQ(kept.get(), &uid);
    uid.clearListeners();
    EXPECT_EQ(kept.get(), &uid);
    root.items.reset();
    EXPECT_TRUE(kept.isNull());
}

// Dropping the dead listeners of an object: the entries of listeners that
// died go, the live ones stay in their order, and a table left empty goes
// with its tracked pointers moved back into the object (the boxes still
// point at it, a later listener hears it). Nothing is dropped while a
// message waits.
TEST(ListenerTable, DroppingDeadListenersKeepsTheLiveOnesTheBoxesAndTheWaitingMessage)
{
    std::vector<Received> log;
    TestRoot root;
    Attribute<unsigned int>& object = root.count;
    DataPointerBox<BaseObject> box(&object);
    Probe kept(&log, "kept", 2, MessageKind::ValueChanged);
    {
        Probe gone(&log, "gone", 1, MessageKind::ValueChanged);
        object.addListener(gone);
        object.addListener(kept);
        Probe goneToo(&log, "goneToo", 3, MessageKind::ValueChanged);
        object.addListener(goneToo);
    }
    EXPECT_EQ(object.listenerCount(), 3u) << "dead entries are swept lazily";
    {
        ModificationContext context(std::make_shared<HistoryScratch>());
        object.setValue(context, 3u);
        ASSERT_TRUE(object.hasPendingMessage());
        object.dropDeadListeners();
        EXPECT_EQ(object.listenerCount(), 3u) << "not while a message waits";
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "kept");

    object.dropDeadListeners();
    ASSERT_EQ(object.listenerCount(), 1u);
    EXPECT_EQ(object.listenerAt(0), &kept);
    EXPECT_EQ(box.get(), &object);

    // The last one removed, then dropped: the table goes, the box stays.
    EXPECT_TRUE(object.removeListener(&kept));
    object.dropDeadListeners();
    EXPECT_EQ(object.listenerCount(), 0u);
    EXPECT_EQ(box.get(), &object);
    // A later listener makes a table again and hears the object.
    log.clear();
    object.addListener(kept);
    {
        ModificationContext context(std::make_shared<HistoryScratch>());
        object.setValue(context, 4u);
    }
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].who, "kept");
    EXPECT_EQ(box.get(), &object);
    object.dropDeadListeners();
    EXPECT_EQ(object.listenerCount(), 1u);
    EXPECT_TRUE(object.removeListener(&kept));
    root.items.reset();
    EXPECT_EQ(box.get(), &object);
}

TEST(DataObjectLayout, HintsAndFlagsShareAWordWithoutTouchingEachOther)
{
    // A list long enough to record positions in its children: the hints, the
    // flags and the values beside them must all read back.
    TestRoot root;
    constexpr unsigned int count = 300;
    for (unsigned int i = 0; i < count; ++i)
        root.items.pushBackNoHistory(new Item(i));
    root.propagateInitializationFinishedToChildren();
    for (unsigned int i = 0; i < count; i += 7) {
        auto* item = static_cast<Item*>(root.items.at(i));
        item->setAnnounced(i % 2 == 0);
    }
    for (unsigned int round = 0; round < 2; ++round) {
        for (unsigned int i = count; i-- > 0;) {
            auto* item = static_cast<Item*>(root.items.at(i));
            ASSERT_EQ(root.items.indexOf(item), std::int64_t(i));
            EXPECT_EQ(item->uid.value(), i);
            EXPECT_TRUE(item->isStruct());
            EXPECT_TRUE(item->uid.isAttribute());
            EXPECT_TRUE(item->isInitialized());
            EXPECT_EQ(item->isAnnounced(), i % 7 == 0 && i % 2 == 0);
            EXPECT_FALSE(item->isBeingDestroyed());
        }
    }
}
