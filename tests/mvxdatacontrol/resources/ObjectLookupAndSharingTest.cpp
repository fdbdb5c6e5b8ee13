/*
 * Exercises two mechanisms: turning objects into URLs and back through an ordered list of data
 * components, and sharing one controller per object through a listener. The URL tests build a
 * small package in memory and compare raw pointers, so a lookup has to return the very object that
 * was named. Where the order of asking matters, a stub component is registered behind the package
 * component and answers from fields that the test changes between calls. The sharing test reads a
 * static instance counter, which turns controller lifetimes into numbers.
 */
#include <QSharedPointer>

#include <gtest/gtest.h>

#include "core/ComponentsTable.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/content/DataComponent.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/resources/ObjectUrlLookup.h"
#include "mvxdatacontrol/resources/SharedControllerListener.h"

#include "../PackagesListFixture.h"

using namespace Ptv::MVXDataControl;
using Ptv::Data::BaseObject;
using Ptv::Data::DataPointerBox;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Group;

namespace {

/// A data component that resolves every URL to one object and names every
/// object with one URL, recording what it was asked.
class FixedDataComponent : public DataComponent
{
public:
    bool isGraph(const ObjectBox&) override { return false; }
    QString buildUrl(const ObjectBox&, bool* recognised) override
    {
        ++built;
        // The flag is raised but not cleared, so a caller's false survives an object that is not
        // recognised. The pointer is tested first because callers may pass null for the flag.
        if (recognised && succeed)
            *recognised = true;
        return url;
    }
    BaseObject* parseUrl(const ObjectBox&, const QString&) override
    {
        ++parsed;
        return answer;
    }
    ObjectBox findItem(BaseObject*, quint32) override { return {}; }
    quint32 getUid(const ObjectBox&) override { return 0; }
    ObjectBox getBoxFromQUrl(const QUrl&) override { return {}; }
    QUrl getQUrlFromBox(const ObjectBox&) override { return {}; }
    BaseObject* createEmptyObject(const ObjectBox&) override { return nullptr; }
    GraphController* createGraphController(const ObjectBox&) override { return nullptr; }

    QString url;
    bool succeed = false;
    BaseObject* answer = nullptr;
    int built = 0;
    int parsed = 0;
};

/// A folder controller that counts its instances.
class CountedController
{
public:
    explicit CountedController(const DataPointerBox<Group>& group)
        : group(group)
    {
        // Instances have to come from this constructor: the implicit copy constructor would skip
        // the increment while the destructor still counts down.
        ++alive;
    }
    virtual ~CountedController() { --alive; }

    // Reads as empty once the group is destroyed, which lets the test see a controller that has
    // outlived its object.
    DataPointerBox<Group> group;
    // Shared by all instances and not reset between tests, so a test has to release its
    // controllers before it ends.
    static int alive;
};
int CountedController::alive = 0;

// Passes itself to its base as a template argument, so the inherited static calls fromBox,
// getOrCreate and find serve this listener type with a Group and a CountedController.
class CountedListener : public SharedControllerListener<CountedListener, Group, CountedController>
{
public:
    using SharedControllerListener::SharedControllerListener;
};

} // namespace

TEST(ObjectUrlLookupTest, ThePackageComponentIsRegisteredOnce)
{
    PackagesListFixture::Services services;
    const QList<QSharedPointer<DataComponent>> first = getDataComponents();
    ASSERT_FALSE(first.isEmpty());
    const QList<QSharedPointer<DataComponent>> second = getDataComponents();
    // Shared pointers compare by address, so equal lists mean the same instances in the same
    // order, not merely components of the same kinds.
    EXPECT_EQ(first, second);
    int packageComponents = 0;
    for (const auto& component : second)
        packageComponents += component.dynamicCast<MVXDataComponent>() ? 1 : 0;
    EXPECT_EQ(packageComponents, 1);
}

TEST(ObjectUrlLookupTest, UrlsAndObjectsRoundTrip)
{
    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* package = services.addPackage("pkg", services.folder.filePath("pkg.mvx"));
    auto* folder = new Group();
    folder->identifier.setValueNoHistory("folder");
    package->content.pushBackNoHistory(folder);
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory("graph");
    folder->content.pushBackNoHistory(graph);

    // The casts give the braced list one element type, which the loop needs. The three objects
    // cover three depths: the package itself, a group in it and a graph in that group.
    for (BaseObject* object : {static_cast<BaseObject*>(package), static_cast<BaseObject*>(folder),
                               static_cast<BaseObject*>(graph)}) {
        bool ok = false;
        const QString url = getUrlFromObject(DataPointerBox<BaseObject>(object), &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(url.startsWith(QStringLiteral("pkg:///"))) << url.toStdString();
        EXPECT_EQ(getObjectFromUrl(url), object) << url.toStdString();
        // A null flag is allowed, and asking a second time has to give the same text.
        EXPECT_EQ(getUrlFromObject(DataPointerBox<BaseObject>(object), nullptr), url);
    }
    EXPECT_EQ(getObjectFromUrl(QStringLiteral("pkg:///nothing/here")), nullptr);
}

TEST(ObjectUrlLookupTest, ComponentsAreAskedInOrder)
{
    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* package = services.addPackage("pkg", services.folder.filePath("pkg.mvx"));
    getDataComponents();
    auto component = services.registration.add(new FixedDataComponent());
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory("graph");
    package->content.pushBackNoHistory(graph);
    // The stub's url is still empty here, so this text comes from the package component.
    const QString url = getUrlFromObject(DataPointerBox<BaseObject>(graph));

    // A URL whose path reaches nothing asks no component.
    EXPECT_EQ(getObjectFromUrl(QStringLiteral("pkg:///nothing")), nullptr);
    EXPECT_EQ(component->parsed, 0);
    // The package component answers first; the last one is asked when the
    // first refines nothing further.
    EXPECT_EQ(getObjectFromUrl(url), graph);

    // Nobody recognises the object: the last text, the flag untouched.
    // (the package component knows no empty box).
    component->url = QStringLiteral("last text");
    bool ok = false;
    EXPECT_EQ(getUrlFromObject(DataPointerBox<BaseObject>(), &ok), QStringLiteral("last text"));
    EXPECT_FALSE(ok);
    // Same object and same text as before; just the stub's recognition differs, and that alone
    // turns ok from false to true.
    component->succeed = true;
    EXPECT_EQ(getUrlFromObject(DataPointerBox<BaseObject>(), &ok), QStringLiteral("last text"));
    EXPECT_TRUE(ok);
}

TEST(ObjectUrlLookupTest, NoPackagesListNoObject)
{
    // No services are set up in this test, so the lookup has no packages to search and has to
    // answer null.
    EXPECT_EQ(getObjectFromUrl(QStringLiteral("pkg:///anything")), nullptr);
}

TEST(SharedControllerListenerTest, OneControllerWhileItIsHeld)
{
    Group group;
    const DataPointerBox<Group> box(&group);
    QSharedPointer<CountedController> first = CountedListener::fromBox(box);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CountedListener::fromBox(box), first);
    EXPECT_EQ(group.listenerCount(), 1u);
    EXPECT_EQ(CountedController::alive, 1);

    // Drops the last strong handle, since the comparison above used temporaries. The count falling
    // from 1 to 0 shows that the listener refers to its controller without owning it.
    first.reset();
    EXPECT_EQ(CountedController::alive, 0) << "the listener keeps no controller alive";
    QSharedPointer<CountedController> second = CountedListener::fromBox(box);
    EXPECT_EQ(CountedController::alive, 1);
    EXPECT_EQ(CountedListener::find(&group), CountedListener::getOrCreate(box));
    EXPECT_EQ(CountedListener::fromBox(DataPointerBox<Group>()), nullptr);

    // The object dies first: the client's controller lives on, its box empty.
    {
        Group shortLived;
        // The new controller is made before the old one in second is released, so the count goes
        // 1, 2, 1. The group is then destroyed at the closing brace while second still holds its
        // controller.
        second = CountedListener::fromBox(DataPointerBox<Group>(&shortLived));
    }
    EXPECT_EQ(CountedController::alive, 1);
    EXPECT_FALSE(second->group);
    second.reset();
    EXPECT_EQ(CountedController::alive, 0);
}
