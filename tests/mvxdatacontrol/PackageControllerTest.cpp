/*
 * Tests how PackageController walks, lists and indexes the children of a package, how an item is
 * traced back to its package, and how the package's listener and controller are shared. The
 * fixture builds a small tree before a test and keeps plain pointers to its items, so results can
 * be compared as lists in walk order. Items go to the list they are pushed into, and a pointer
 * stays usable only while its item is there or was taken out alive. The last test lets a
 * controller outlive its package.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QStringList>

#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "data/FindParent.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackageListener.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Ptv::Data::DataPointerBox;

namespace {

/// Package holding graph A, graph B and folder F, with graph C inside F.
class PackageChildrenTest : public testing::Test
{
protected:
    void SetUp() override
    {
        a = named<Graph>("A");
        b = named<Graph>("B");
        f = named<Group>("F");
        c = named<Graph>("C");
        f->content.pushBackNoHistory(c);
        package.content.pushBackNoHistory(a);
        package.content.pushBackNoHistory(b);
        package.content.pushBackNoHistory(f);
    }

    template <typename T>
    static T* named(const char* identifier)
    {
        // The caller has to push the new object into a list or delete it, since nothing here keeps
        // hold of it.
        auto* object = new T();
        object->identifier.setValueNoHistory(identifier);
        return object;
    }

    template <typename T>
    QList<BaseObject*> list(const BaseObject* start, int depth)
    {
        QList<BaseObject*> result;
        // The box takes a non-const pointer, hence the cast; the const parameter lets tests pass
        // any start element, null included.
        for (const auto& box : PackageController::getChildElements<T>(DataPointerBox<BaseObject>(const_cast<BaseObject*>(start)), depth))
            result.append(box.get());
        return result;
    }

    Package package;
    Graph* a = nullptr;
    Graph* b = nullptr;
    Group* f = nullptr;
    Graph* c = nullptr;
};

} // namespace

TEST_F(PackageChildrenTest, TypedListsByDepth)
{
    // Depth counts the folders entered: 0 gives the direct children, 1 also looks inside F and so
    // finds C, and -1 sets no limit.
    EXPECT_EQ(list<Graph>(&package, 0), (QList<BaseObject*>{a, b}));
    EXPECT_EQ(list<Graph>(&package, 1), (QList<BaseObject*>{a, b, c}));
    EXPECT_EQ(list<Graph>(&package, -1), (QList<BaseObject*>{a, b, c}));
    // With BaseObject as the type the folder itself is listed too, ahead of its content.
    EXPECT_EQ(list<BaseObject>(&package, -1), (QList<BaseObject*>{a, b, f, c}));
    EXPECT_EQ(list<BaseObject>(&package, 0), (QList<BaseObject*>{a, b, f}));
    EXPECT_EQ(list<Group>(&package, -1), (QList<BaseObject*>{f}));
    EXPECT_TRUE(list<BaseObject>(a, -1).isEmpty());
    EXPECT_TRUE(list<BaseObject>(nullptr, -1).isEmpty());
}

TEST_F(PackageChildrenTest, WalkStopsWhenTheCallbackSaysSo)
{
    int calls = 0;
    // The start element goes to the callback as well. The package makes calls 1 and 1 < 2 lets the
    // walk go on; A makes it 2, the callback answers false, and the walk returns false.
    EXPECT_FALSE(PackageController::forEachChildElement(&package, [&](const BaseObject*) { return ++calls < 2; }, -1));
    EXPECT_EQ(calls, 2);

    calls = 0;
    // Depth 0 means the start element alone here, while getChildElements with depth 0 already
    // lists the direct children.
    EXPECT_TRUE(PackageController::forEachChildElement(&package, [&](const BaseObject*) { return ++calls > 0; }, 0));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(PackageController::forEachChildElement(&package, [](const BaseObject*) { return false; }, 0));

    QList<const BaseObject*> seen;
    // A null start still reaches the callback once, as null, and the walk counts as completed. The
    // comma expression is there because append returns nothing and the callback must answer true.
    EXPECT_TRUE(PackageController::forEachChildElement(nullptr, [&](const BaseObject* o) { return seen.append(o), true; }, -1));
    EXPECT_EQ(seen, QList<const BaseObject*>{nullptr});
}

// The callback may change the package while it is walked: what it removes
// before its turn is not walked, what it adds to a folder not yet entered
// is, what it adds to a level already entered waits for the next walk.
TEST_F(PackageChildrenTest, CallbackMayAddOrRemoveItems)
{
    // Keeps the graph alive after it is taken out, so the walk must notice that it left the
    // package and not merely that it died.
    std::unique_ptr<BaseObject> keptOut;
    struct Case
    {
        const char* name;
        std::function<void()> change;
        QStringList expected;
    };
    // The changes read a, b and f through the fixture when they run, so they act on the items of
    // the latest SetUp call and not on those present when the table was built.
    const Case cases[] = {
        {"a later graph deleted", [&] { delete package.content.takeNoHistory(b); }, QStringList{"A", "F", "C"}},
        {"a later graph taken out, alive", [&] { keptOut.reset(package.content.takeNoHistory(b)); },
         QStringList{"A", "F", "C"}},
        {"the folder deleted with its graph", [&] { delete package.content.takeNoHistory(f); },
         QStringList{"A", "B"}},
        {"the graph being walked deleted", [&] { delete package.content.takeNoHistory(a); },
         QStringList{"A", "B", "F", "C"}},
        {"a graph added to the folder", [&] { f->content.pushBackNoHistory(named<Graph>("D")); },
         QStringList{"A", "B", "F", "C", "D"}},
        {"a graph added beside", [&] { package.content.pushBackNoHistory(named<Graph>("E")); },
         QStringList{"A", "B", "F", "C"}},
    };
    // Inside this loop c is the case and hides the fixture's graph of that name.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        keptOut.reset();
        package.content.reset();
        // SetUp has already run once before the test body, so the content is emptied first;
        // otherwise a second set of items would join the old one.
        SetUp();
        QStringList seen;
        bool changed = false;
        EXPECT_TRUE(PackageController::forEachChildElement(
            &package,
            [&](const BaseObject* element) {
                // Passing over the package makes the change happen at A, the first child, with B,
                // F and C still to come.
                if (element == &package)
                    return true;
                if (auto* graph = dynamic_cast<const Graph*>(element))
                    seen.append(QString::fromStdString(graph->identifier.value()));
                else if (auto* group = dynamic_cast<const Group*>(element))
                    seen.append(QString::fromStdString(group->identifier.value()));
                // The name is recorded before the change runs, because the change may delete the
                // very element being visited. After this block the element must not be touched.
                if (!changed) {
                    changed = true;
                    c.change();
                }
                return true;
            },
            -1));
        EXPECT_EQ(seen, c.expected);
    }
}

// Folders nest as deep as a package file says; the walk does not go down
// the call stack.
TEST_F(PackageChildrenTest, DeeplyNestedFoldersAreWalked)
{
    // Deep enough that a walk with one call frame for each folder would risk exhausting the stack.
    // The chain starts in F, after C.
    constexpr int depth = 100'000;
    Group* innermost = f;
    for (int i = 0; i < depth; ++i) {
        auto* folder = new Group();
        innermost->content.pushBackNoHistory(folder);
        innermost = folder;
    }
    int visited = 0;
    EXPECT_TRUE(PackageController::forEachChildElement(&package, [&](const BaseObject*) { return ++visited > 0; }, -1));
    EXPECT_EQ(visited, 1 + 4 + depth) << "the package, A, B, F, C and every nested folder";
    EXPECT_EQ(list<Group>(&package, -1).size(), 1 + depth);
    // The innermost folder comes last, as a folder is listed before what it contains.
    EXPECT_EQ(list<Group>(&package, -1).last(), innermost);
}

TEST_F(PackageChildrenTest, PackagesListRootListsItsPackages)
{
    PackagesList root;
    auto* loaded = new Package();
    root.content.pushBackNoHistory(loaded);
    EXPECT_EQ(list<BaseObject>(&root, 0), QList<BaseObject*>{loaded});
}

TEST_F(PackageChildrenTest, ItemsByIndex)
{
    const DataPointerBox<BaseObject> box(&package);
    // Only direct children count: A, B and F make 3, and C belongs to the count of F. Valid
    // indexes are therefore 0 to 2, and -1 or 3 gives an empty box.
    EXPECT_EQ(PackageController::getChildElementCount(box), 3);
    EXPECT_EQ(PackageController::getChildElementCount(DataPointerBox<BaseObject>(f)), 1);
    EXPECT_EQ(PackageController::getChildElementCount(DataPointerBox<BaseObject>(a)), 0);
    EXPECT_EQ(PackageController::getChildElement(box, 2).get(), f);
    EXPECT_EQ(PackageController::getChildElement(box, -1).get(), nullptr);
    EXPECT_EQ(PackageController::getChildElement(box, 3).get(), nullptr);
}

TEST_F(PackageChildrenTest, FindParentClimbsToThePackage)
{
    auto* node = new CompNode();
    c->compNodes.pushBackNoHistory(node);
    // The climb goes from the node through C and F to the package. It begins with the object
    // itself, so a package finds itself.
    EXPECT_EQ(Ptv::Data::findParent<Package>(node), &package);
    EXPECT_EQ(Ptv::Data::findParent<Package>(&package), &package);
    PackagesList root;
    EXPECT_EQ(Ptv::Data::findParent<Package>(&root), nullptr);
    EXPECT_EQ(Ptv::Data::findParent<Package>(nullptr), nullptr);
}

TEST_F(PackageChildrenTest, OneListenerAndOneLiveControllerPerPackage)
{
    // find only looks, while get attaches a listener on first use; the listener count of 1 shows
    // that later calls reuse it.
    EXPECT_EQ(PackageListener::find(&package), nullptr);
    PackageListener* listener = PackageListener::get(&package);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(PackageListener::get(&package), listener);
    EXPECT_EQ(PackageListener::find(&package), listener);
    EXPECT_EQ(package.listenerCount(), 1u);
    EXPECT_EQ(listener->flags(), quint8(PackageListener::Active));
    listener->setFlag(PackageListener::Active, false);
    EXPECT_EQ(listener->flags(), 0);
    listener->setFlag(PackageListener::Active, true);

    auto fromGraph = PackageController::get(DataPointerBox<BaseObject>(c));
    auto fromFolder = PackageController::get(DataPointerBox<BaseObject>(f));
    auto fromPackage = PackageController::getForPackage(DataPointerBox<Package>(&package));
    ASSERT_NE(fromGraph, nullptr);
    // Both calls climb to the same package, and the shared pointers are equal because they hold
    // one controller.
    EXPECT_EQ(fromGraph, fromFolder);
    EXPECT_EQ(fromGraph, fromPackage);
    EXPECT_EQ(fromGraph->getPackage().get(), &package);

    // Once dropped, a new controller is made for the same package.
    fromGraph.reset();
    // The three handles share one controller, so it lives until the last of them is released.
    fromFolder.reset();
    fromPackage.reset();
    auto again = listener->getController();
    EXPECT_EQ(again->getPackage().get(), &package);

    EXPECT_EQ(PackageController::get(DataPointerBox<BaseObject>()), nullptr);
    // A graph that sits in no package has nothing to climb to and gets no controller, just like an
    // empty box.
    Graph detached;
    EXPECT_EQ(PackageController::get(DataPointerBox<BaseObject>(&detached)), nullptr);
}

TEST(PackageListenerLifetime, ControllerOutlivesItsPackageWithAnEmptyBox)
{
    QSharedPointer<PackageController> controller;
    {
        // The inner scope destroys the package while the outer pointer still holds the controller,
        // whose box must then read as null instead of dangling.
        Package package;
        controller = PackageController::getForPackage(DataPointerBox<Package>(&package));
    }
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->getPackage().get(), nullptr);
}
