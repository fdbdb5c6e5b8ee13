/*
 * Tests how a DataNotifier hands the objects of a data tree to its functors. setRoot puts one
 * listener on the root and, if there are functors, walks the tree; later arrivals are handed over
 * when the messages of their modification are delivered. Factories are functors that make
 * behaviours: DataDynamicFactory one per matching object, DataStaticFactory one shared by them.
 * Here edit runs changes in a modification and returns their history, and replay applies a history
 * and returns the opposite one. Behaviours record into static or shared members, which have to be
 * reset before a test relies on them.
 */
#include <gtest/gtest.h>

#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"
#include "data/TestClasses.h" // tests/data: the test root and classes
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/io/DataStaticFactory.h"
#include "support/HistoryTools.h"

using namespace Ptv::Data;
using namespace Ptv::MVXDataControl;
using namespace DataTest;

namespace {

/// Records every object handed to it.
class RecordingFunctor : public DataNotifier::Functor
{
public:
    // Takes a pointer to the caller's list so that several recorders can write into one sequence,
    // which shows the order between functors.
    RecordingFunctor(std::vector<std::pair<std::string, BaseObject*>>* calls, std::string name)
        : m_calls(calls)
        , m_name(std::move(name))
    {
    }
    void operator()(BaseObject* object, ModificationContext* context) override
    {
        m_calls->emplace_back(m_name, object);
        contexts.push_back(context);
    }
    // Holds one context per call, in call order; the entry for the root in a setRoot walk is null.
    std::vector<ModificationContext*> contexts;

private:
    std::vector<std::pair<std::string, BaseObject*>>* m_calls;
    std::string m_name;
};

/// Behaviour given to every Item.
struct ItemBehaviour
{
    // Static, so the count spans all factories and outlives a test; constructor and destructor
    // keep it equal to the number of behaviours in existence, given that it starts at 0.
    static inline int alive = 0;
    static inline int attached = 0;
    static bool appliesTo(BaseObject* object) { return dynamic_cast<Item*>(object) != nullptr; }
    ItemBehaviour() { ++alive; }
    ~ItemBehaviour() { --alive; }
    void attach(BaseObject*, ModificationContext*) { ++attached; }
    int tag = 0;
};

/// Shared behaviour of every Other.
struct SharedBehaviour
{
    static bool appliesTo(const BaseObject* object) { return dynamic_cast<const Other*>(object) != nullptr; }
    void attach(BaseObject* object, ModificationContext*) { seen.push_back(object); }
    std::vector<BaseObject*> seen;
};

/// Behaviour of every Item that says it looks at structs only; records the
/// kinds it is offered.
struct StructItemBehaviour
{
    static constexpr DataNotifier::Functor::KindMask objectKinds =
        DataNotifier::Functor::kindBit(BaseObject::Kind::Struct);
    static inline std::vector<BaseObject::Kind> offeredKinds;
    static void offered(BaseObject* object, ModificationContext*) { offeredKinds.push_back(object->kind()); }
    static bool appliesTo(BaseObject* object) { return dynamic_cast<Item*>(object) != nullptr; }
    void attach(BaseObject*, ModificationContext*) {}
};

/// Behaviour of the Items named "watched" only: an Item is tested again
/// when its name changes.
struct NamedItemBehaviour
{
    static inline int alive = 0;
    static inline int detached = 0;
    // The result depends on a value that can change, so the factory needs concernedBy to learn
    // which changes call for a new test.
    static bool appliesTo(BaseObject* object)
    {
        auto* item = dynamic_cast<Item*>(object);
        return item && item->name.value() == "watched";
    }
    // Maps a changed attribute to the object to test again. A change of name gives the item, while
    // uid, or an attribute outside an Item, gives null; dynamic_cast turns a null parent into
    // null, so an attribute without a parent is handled too.
    static BaseObject* concernedBy(BaseObject* attribute)
    {
        auto* item = dynamic_cast<Item*>(attribute->parent());
        return item && attribute == &item->name ? item : nullptr;
    }
    NamedItemBehaviour() { ++alive; }
    ~NamedItemBehaviour() { --alive; }
    void attach(BaseObject*, ModificationContext*) {}
    void detach() { ++detached; }
};

using TestSupport::edit;
using TestSupport::replay;

// The notifiers are locals of the tests, so they are destroyed before root and calls, which their
// functors and bridges point into.
struct NotifierFixture : ::testing::Test
{
    // Clears what an earlier test may have left; NamedItemBehaviour is not reset here, so its test
    // does that itself.
    NotifierFixture() { ItemBehaviour::alive = 0; }

    TestRoot root{true};
    std::vector<std::pair<std::string, BaseObject*>> calls;
};

} // namespace

TEST_F(NotifierFixture, SetRootWalksTheTreeParentsFirstInFunctorOrder)
{
    root.items.pushBackNoHistory(new Item(1));
    DataNotifier notifier;
    auto* first = new RecordingFunctor(&calls, "first");
    notifier.addFunctor(first);
    notifier.addFunctor(new RecordingFunctor(&calls, "second"));
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], std::make_pair(std::string("first"), static_cast<BaseObject*>(&root)));
    EXPECT_EQ(calls[1], std::make_pair(std::string("second"), static_cast<BaseObject*>(&root)));
    // Both functors see the root before the walk goes on, so index 2 is the first functor's next
    // object. With 32 objects in the tree, two functors make 64 calls.
    EXPECT_EQ(calls[2].second, &root.flag);
    // every object, attributes included: root, 26 members, the item and its 2 members, sub's 2 members
    EXPECT_EQ(calls.size(), 2u * (1 + 26 + 3 + 2));
    EXPECT_EQ(first->contexts.front(), nullptr);
    // one bridge on the root; no object below carries a listener of the notifier
    EXPECT_EQ(root.listenerCount(), 1u);
    EXPECT_EQ(root.items.listenerCount(), 0u);
    EXPECT_EQ(root.choice.listenerCount(), 0u);
    EXPECT_EQ(root.flag.listenerCount(), 0u);
    EXPECT_EQ(root.sub.listenerCount(), 0u);
}

TEST_F(NotifierFixture, InsertedSubtreesAreHandedOverWithTheirContext)
{
    DataNotifier notifier;
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    auto* functor = new RecordingFunctor(&calls, "late");
    notifier.addFunctor(functor); // sees only what arrives from now on
    EXPECT_TRUE(calls.empty());
    auto* item = new Item(1);
    // Keeps only the address for a comparison after the edit, when the context may no longer
    // exist; it must not be dereferenced there.
    ModificationContext* used = nullptr;
    edit([&](ModificationContext& context) {
        used = &context;
        root.items.pushBack(context, item);
    });
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].second, item);
    EXPECT_EQ(calls[1].second, &item->uid);
    EXPECT_EQ(calls[2].second, &item->name);
    EXPECT_EQ(functor->contexts[0], used);

    calls.clear();
    // Gives extras a second element for the move from 0 to 1 below. This insertion without history
    // adds no call either.
    root.extras.pushBackNoHistory(new Item(5));
    edit([&](ModificationContext& context) { ContainerListBase::moveToList(context, root.items, 0, root.extras, 0); });
    edit([&](ModificationContext& context) { root.extras.move(context, 0, 1); });
    EXPECT_TRUE(calls.empty()); // moves hand nothing over

    notifier.removeFunctor(functor);
    notifier.removeFunctor(functor); // not registered any more: nothing
    EXPECT_EQ(notifier.functorCount(), 0u);
    // removeFunctor gives the functor back to the caller; while registered, it would be deleted by
    // the notifier.
    delete functor;
}

TEST_F(NotifierFixture, FunctorsAreCalledOnlyForTheKindsTheyTake)
{
    DataNotifier notifier;
    auto* everything = new RecordingFunctor(&calls, "all");
    EXPECT_EQ(everything->kinds(), DataNotifier::Functor::allKinds);
    notifier.addFunctor(everything);
    auto* factory = new DataDynamicFactory<StructItemBehaviour>();
    EXPECT_TRUE(factory->takes(BaseObject::Kind::Struct));
    EXPECT_FALSE(factory->takes(BaseObject::Kind::Attribute));
    notifier.addFunctor(factory);
    StructItemBehaviour::offeredKinds.clear();
    // One item is in place before setRoot and is found by the walk, the other arrives by an edit,
    // so both ways are checked against the mask.
    root.items.pushBackNoHistory(new Item(1));
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    edit([&](ModificationContext& context) { root.items.pushBack(context, new Item(2)); });

    std::size_t structs = 0;
    bool otherKinds = false;
    for (const auto& call : calls) {
        if (call.second->isStruct())
            ++structs;
        else
            otherKinds = true;
    }
    EXPECT_TRUE(otherKinds); // the unrestricted functor still sees attributes and lists
    EXPECT_EQ(StructItemBehaviour::offeredKinds.size(), structs);
    for (BaseObject::Kind kind : StructItemBehaviour::offeredKinds)
        EXPECT_EQ(kind, BaseObject::Kind::Struct);
    // Being offered is not enough; appliesTo decides, and it holds for the two items.
    EXPECT_EQ(factory->behaviourCount(), 2u);
}

TEST_F(NotifierFixture, ChildSetIntoAUnionIsHandedOver)
{
    DataNotifier notifier;
    notifier.addFunctor(new DataDynamicFactory<ItemBehaviour>());
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    edit([&](ModificationContext& context) { root.choice.set(context, new Item(1)); });
    EXPECT_EQ(ItemBehaviour::alive, 1);
    auto history = edit([&](ModificationContext& context) {
        root.choice.set(context, new Item(2));
        root.choice.set(context, new Item(3));
    });
    EXPECT_EQ(ItemBehaviour::alive, 1); // the replaced child lost its behaviour, only the last one got one
    // Undoing both sets at once brings back Item 1, and Item 3 loses its behaviour, so the count
    // stays at 1.
    auto redo = replay(history);
    EXPECT_EQ(ItemBehaviour::alive, 1);
    EXPECT_EQ(root.choice.childAs<Item>()->uid.value(), 1u);
    edit([&](ModificationContext& context) { root.choice.set(context, nullptr); });
    EXPECT_EQ(ItemBehaviour::alive, 0);
}

TEST_F(NotifierFixture, DynamicBehavioursFollowTheirObjects)
{
    DataNotifier notifier;
    auto* factory = new DataDynamicFactory<ItemBehaviour>([](ItemBehaviour* behaviour) { behaviour->tag = 42; });
    notifier.addFunctor(factory);
    root.items.pushBackNoHistory(new Item(1));
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    EXPECT_EQ(ItemBehaviour::alive, 1);
    EXPECT_EQ(factory->behaviourOf(root.items.at(0))->tag, 42);

    auto inserted = edit([&](ModificationContext& context) {
        for (unsigned i = 0; i < 3; ++i)
            root.items.pushBack(context, new Item(10 + i));
    });
    EXPECT_EQ(ItemBehaviour::alive, 4);
    // Of the items 1, 10, 11 and 12 the first two go, so 4 behaviours become 2.
    auto erased = edit([&](ModificationContext& context) { root.items.eraseRange(context, 0, 2); });
    EXPECT_EQ(ItemBehaviour::alive, 2);
    EXPECT_EQ(factory->behaviourCount(), 2u);
    replay(erased); // the very objects come back and get fresh behaviours
    EXPECT_EQ(ItemBehaviour::alive, 4);
    edit([&](ModificationContext& context) { root.items.move(context, 0, 2); });
    EXPECT_EQ(ItemBehaviour::alive, 4);

    // Destroying the factory deletes every behaviour and leaves no live
    // entry of its bridge on the objects.
    notifier.removeFunctor(factory);
    // Taking it off the notifier first matters: still registered, it would be deleted a second
    // time with the notifier.
    delete factory;
    EXPECT_EQ(ItemBehaviour::alive, 0);
    for (BaseObject* item : root.items) {
        // A removed listener may leave an empty slot, so the loop looks for null entries instead
        // of a count of 0.
        for (std::size_t i = 0; i < item->listenerCount(); ++i)
            EXPECT_EQ(item->listenerAt(i), nullptr);
    }
}

TEST_F(NotifierFixture, BehavioursFollowTheAttributeTheirTestReads)
{
    NamedItemBehaviour::alive = 0;
    NamedItemBehaviour::detached = 0;
    DataNotifier notifier;
    auto* factory = new DataDynamicFactory<NamedItemBehaviour>();
    notifier.addFunctor(factory);
    auto* first = new Item(1);
    first->name.setValueNoHistory("watched");
    root.items.pushBackNoHistory(first);
    root.items.pushBackNoHistory(new Item(2));
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    EXPECT_EQ(NamedItemBehaviour::alive, 1);
    auto* second = static_cast<Item*>(root.items.at(1));
    EXPECT_EQ(factory->behaviourOf(second), nullptr);

    // Renamed: the second gets its behaviour, the first loses its own.
    auto renamed = edit([&](ModificationContext& context) {
        second->name.setValue(context, "watched");
        first->name.setValue(context, "other");
    });
    EXPECT_NE(factory->behaviourOf(second), nullptr);
    EXPECT_EQ(factory->behaviourOf(first), nullptr);
    EXPECT_EQ(NamedItemBehaviour::alive, 1);
    // alive is 1 before and after the swap; detached, going from 0 to 1, shows that a behaviour
    // was let go.
    EXPECT_EQ(NamedItemBehaviour::detached, 1);
    // Other attributes leave the behaviour alone.
    NamedItemBehaviour* behaviour = factory->behaviourOf(second);
    // concernedBy gives null for uid, so no new test follows and the same instance stays.
    edit([&](ModificationContext& context) { second->uid.setValue(context, 7u); });
    EXPECT_EQ(factory->behaviourOf(second), behaviour);
    EXPECT_EQ(NamedItemBehaviour::detached, 1);
    // The attribute the test reads, set twice in one edit, makes the
    // behaviour anew once.
    edit([&](ModificationContext& context) {
        second->name.setValue(context, "x");
        second->name.setValue(context, "watched");
    });
    // The name ends as it began, yet counts as changed: the old behaviour is detached, 1 to 2, and
    // a new one takes its place, so alive stays 1.
    EXPECT_EQ(NamedItemBehaviour::detached, 2);
    EXPECT_EQ(NamedItemBehaviour::alive, 1);

    // The edits since then left both names as the rename set them, "other" and "watched", so the
    // older history can still be replayed.
    auto undone = replay(renamed);
    EXPECT_NE(factory->behaviourOf(first), nullptr);
    EXPECT_EQ(factory->behaviourOf(second), nullptr);
    replay(undone);
    EXPECT_EQ(factory->behaviourOf(first), nullptr);
    EXPECT_NE(factory->behaviourOf(second), nullptr);

    // An item renamed out of the tree is tested again when it comes back.
    auto taken = edit([&](ModificationContext& context) { root.items.eraseObject(context, first); });
    edit([&](ModificationContext& context) { first->name.setValue(context, "watched"); });
    EXPECT_EQ(factory->behaviourOf(first), nullptr);
    // taken covers the removal only, not the later rename, so first comes back named "watched" and
    // passes the test; with second that makes 2 behaviours.
    replay(taken);
    EXPECT_NE(factory->behaviourOf(first), nullptr);
    EXPECT_EQ(NamedItemBehaviour::alive, 2);
}

TEST_F(NotifierFixture, StaticBehaviourIsSharedByAllObjects)
{
    DataNotifier notifier;
    notifier.addFunctor(new DataStaticFactory<SharedBehaviour>());
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    SharedBehaviour& shared = DataStaticFactory<SharedBehaviour>::sharedInstance();
    // The instance belongs to the behaviour type and not to one factory, so it may hold entries
    // from elsewhere; clearing it after setRoot leaves just the two objects set below.
    shared.seen.clear();
    auto* other = new Other;
    edit([&](ModificationContext& context) { root.choice.set(context, other); });
    auto* second = new Other;
    edit([&](ModificationContext& context) { root.slot.set(context, second); });
    EXPECT_EQ(shared.seen, (std::vector<BaseObject*>{other, second}));
}

TEST_F(NotifierFixture, NotifierDeletesItsFunctorsAndBridge)
{
    ItemBehaviour::alive = 0;
    root.items.pushBackNoHistory(new Item(1));
    {
        // The inner scope destroys the notifier while root lives on, so the checks after it see
        // what the destructor leaves on the tree.
        DataNotifier notifier;
        notifier.addFunctor(new DataDynamicFactory<ItemBehaviour>());
        notifier.setRoot(DataPointerBox<BaseObject>(&root));
        EXPECT_EQ(ItemBehaviour::alive, 1);
        notifier.setRoot(DataPointerBox<BaseObject>(&root)); // a second walk: the object keeps its behaviour
        EXPECT_EQ(ItemBehaviour::alive, 1);
    }
    EXPECT_EQ(ItemBehaviour::alive, 0);
    EXPECT_EQ(root.listenerAt(0), nullptr); // the bridge died with the notifier
}

TEST_F(NotifierFixture, ManyObjectsGetAndLoseTheirBehaviours)
{
    DataNotifier notifier;
    notifier.addFunctor(new DataDynamicFactory<ItemBehaviour>());
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    edit([&](ModificationContext& context) {
        for (unsigned i = 0; i < 20000; ++i)
            root.items.pushBack(context, new Item(i));
    });
    EXPECT_EQ(ItemBehaviour::alive, 20000);
    edit([&](ModificationContext& context) { root.items.clear(context); });
    EXPECT_EQ(ItemBehaviour::alive, 0);
}

TEST_F(NotifierFixture, ObjectInsertedThenMovedInOneModificationIsHandedOverOnce)
{
    DataNotifier notifier;
    auto* factory = new DataDynamicFactory<ItemBehaviour>();
    notifier.addFunctor(factory);
    auto* recorder = new RecordingFunctor(&calls, "recorder");
    notifier.addFunctor(recorder);
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    // Drops the calls of the setRoot walk, so the counts below cover the edits alone.
    calls.clear();

    auto* item = new Item(1);
    auto history = edit([&](ModificationContext& context) {
        // Both changes are delivered together at the end of the edit; taking the move for a second
        // arrival would give 6 calls instead of 3.
        root.items.pushBack(context, item);
        ContainerListBase::moveToList(context, root.items, 0, root.extras, 0);
    });
    EXPECT_EQ(item->parent(), &root.extras);
    EXPECT_EQ(ItemBehaviour::alive, 1);
    ASSERT_NE(factory->behaviourOf(item), nullptr);
    // The item and its two members, once each.
    EXPECT_EQ(calls.size(), 3u);

    // Undo takes it out (its behaviour goes), redo brings it back (a new one).
    auto redo = replay(history);
    EXPECT_EQ(ItemBehaviour::alive, 0);
    replay(redo);
    EXPECT_EQ(ItemBehaviour::alive, 1);
    EXPECT_EQ(calls.size(), 6u);
}

TEST_F(NotifierFixture, ObjectInsertedThenMovedAfterADeliveryIsNotHandedOverAgain)
{
    DataNotifier notifier;
    notifier.addFunctor(new DataDynamicFactory<ItemBehaviour>());
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    auto* item = new Item(1);
    edit([&](ModificationContext& context) {
        root.items.pushBack(context, item);
        context.deliverDataMessages(); // as a nested edit does
        EXPECT_EQ(ItemBehaviour::alive, 1);
        // The item already has its behaviour, so this move is only a change of place and alive
        // stays 1.
        ContainerListBase::moveToList(context, root.items, 0, root.extras, 0);
    });
    EXPECT_EQ(ItemBehaviour::alive, 1);
}

TEST_F(NotifierFixture, ObjectsInsertedAndTakenOutAgainAreNotHandedOver)
{
    DataNotifier notifier;
    notifier.addFunctor(new DataDynamicFactory<ItemBehaviour>());
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    auto history = edit([&](ModificationContext& context) {
        root.items.pushBack(context, new Item(1));
        // By the time the messages are delivered the item has left the tree again, so its arrival
        // is passed over. A delivery between the two lines, as in the test above, would have given
        // it a behaviour first.
        root.items.clear(context);
    });
    EXPECT_EQ(ItemBehaviour::alive, 0);
    EXPECT_TRUE(root.items.empty());
}

TEST_F(NotifierFixture, WithoutFunctorsNothingIsWalkedAndTheFirstOneSeesOnlyLaterArrivals)
{
    root.items.pushBackNoHistory(new Item(1));
    DataNotifier notifier;
    notifier.setRoot(DataPointerBox<BaseObject>(&root));
    EXPECT_FALSE(root.isAnnounced()); // nobody listens: no walk
    auto* early = new Item(2);
    edit([&](ModificationContext& context) { root.items.pushBack(context, early); });
    EXPECT_FALSE(early->isAnnounced());

    // The first functor: what is there already counts as handed over.
    notifier.addFunctor(new RecordingFunctor(&calls, "first"));
    // early sits at index 1, after Item 1, and was not announced when it arrived. It counts as
    // known all the same, so moving it makes no call.
    edit([&](ModificationContext& context) { ContainerListBase::moveToList(context, root.items, 1, root.extras, 0); });
    EXPECT_TRUE(calls.empty());
    auto* late = new Item(3);
    edit([&](ModificationContext& context) { root.items.pushBack(context, late); });
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].second, late);
}
