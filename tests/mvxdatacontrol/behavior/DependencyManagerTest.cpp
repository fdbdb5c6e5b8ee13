// The dependency manager: `Dependency` elements follow the references of a
// package, in the undo step of the edit that made or removed them, and
// references follow content moved into another package.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QStringList>

#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/DataController.h"

#include "BehaviorFixture.h"
#include "support/EmitterRowSlotEdits.h"

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace DependencyManagerTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using BehaviorTest::Port;
using Ptv::Data::ModificationContext;

namespace {

/// Package B (uid 22) with a graph "gb", package A (uid 11) with a graph
/// "ga", package C (uid 33) with a graph "gc", registered in that order.
struct DependencyFixture : ::testing::Test
{
    // The recording slots are connected only after the three packages are registered, so
    // `announced` starts without anything their registration announces. Only "gb" has an output
    // (uid 10), since it is the graph the tests instance; "ga" and "gc" start empty.
    DependencyFixture()
    {
        b = BehaviorTest::newPackage("b");
        gb = BehaviorTest::addGraph(*b, "gb", 1, {{"out", 10}});
        services.addPackage(b, 22, pathB);
        a = BehaviorTest::newPackage("a");
        ga = BehaviorTest::addGraph(*a, "ga", 2, {});
        services.addPackage(a, 11, QStringLiteral("/tmp/deps/a.mvx"));
        c = BehaviorTest::newPackage("c");
        gc = BehaviorTest::addGraph(*c, "gc", 3, {});
        services.addPackage(c, 33, QStringLiteral("/tmp/deps/c.mvx"));
        // The manager is also the context object of its own connections, so they end with it and
        // no recording slot outlasts the sender.
        QObject* manager = services.manager.get();
        auto record = [this](const char* name) {
            return [this, name](const DependencyManager::DependencyInfo& info) {
                announced.append(QStringLiteral("%1 %2").arg(QString::fromLatin1(name), info.url));
            };
        };
        QObject::connect(services.manager.get(), &DependencyManager::packageDependencyInfoAdded, manager,
                         record("added"));
        QObject::connect(services.manager.get(), &DependencyManager::packageDependencyInfoRemoved, manager,
                         record("removed"));
        QObject::connect(services.manager.get(), &DependencyManager::packageDependencyCreated, manager,
                         record("created"));
        QObject::connect(services.manager.get(), &DependencyManager::packageDependencyAboutToBeDeleted, manager,
                         record("aboutToBeDeleted"));
        QObject::connect(services.manager.get(), &DependencyManager::packageDependencyDeleted, manager,
                         record("deleted"));
    }

    /// The uids of the package's `Dependency` elements, in order.
    static std::vector<unsigned> dependencyUids(const Package* package)
    {
        // Duplicates are kept and nothing is sorted, so comparing with {22, 22} checks both the
        // count and the order of the elements.
        std::vector<unsigned> uids;
        for (const Dependency* dependency : package->dependencies.items())
            uids.push_back(dependency->uid.value());
        return uids;
    }

    void removeNode(Graph* graph, CompNode* node)
    {
        // Goes through a recorded edit, so one `undoLast` brings back the node together with
        // whatever the manager removed in the same step.
        services.edit([&](ModificationContext& context) { graph->compNodes.eraseObject(context, node); });
    }

    /// A node instancing whatever the path names (resolved or not).
    CompNode* addPathNode(Graph* graph, const std::string& path, std::uint32_t uid)
    {
        // Set inside the edit and returned after it, so a caller can later hand the node to
        // `removeNode`.
        CompNode* node = nullptr;
        services.edit([&](ModificationContext& context) {
            // The node is filled in completely without history before it joins the graph. The
            // insertion is then the one change this function records, and the path is already
            // readable when listeners hear of the node.
            node = new CompNode();
            node->uid.setValueNoHistory(uid);
            auto* instance = new CompInstance();
            instance->path.setValueNoHistory(path);
            node->compImplementation.setNoHistory(instance);
            graph->compNodes.pushBack(context, node);
        });
        return node;
    }

    // Initialised in place, so it is ready when the constructor body registers B with it; the
    // first test expects the written filename to equal it.
    const QString pathB = QStringLiteral("/tmp/deps/lib/b.mvx");
    // Outlives the services: the packages list announces again as it goes.
    QStringList announced;
    // Declared after `announced` and so destroyed before it, as members go in reverse order. The
    // raw pointers below own nothing: the fixture deletes none of them.
    BehaviorTest::Services services;
    Package* a = nullptr;
    Package* b = nullptr;
    Package* c = nullptr;
    Graph* ga = nullptr;
    Graph* gb = nullptr;
    Graph* gc = nullptr;
};

} // namespace

// The reference and its element must share one undo step. The test follows both through the edit,
// its undo and its redo: the counts of nodes, elements and known references go 1, 0, 1 together.
TEST_F(DependencyFixture, InstanceOfAnotherPackageWritesItsDependencyInTheSameUndoStep)
{
    // Taken before the edit because the services may already have executed commands; the check
    // below is on the difference.
    const qsizetype before = services.executed.size();
    CompNode* node = BehaviorTest::addInstanceNode(services, *ga, *gb);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(services.executed.size(), before + 1); // one undo step
    // An assertion rather than an expectation, since the next line reads item 0.
    ASSERT_EQ(a->dependencies.size(), 1u);
    const Dependency* dependency = a->dependencies.itemAt(0);
    EXPECT_EQ(QString::fromStdString(dependency->filename.value()), pathB);
    EXPECT_EQ(dependency->uid.value(), 22u);
    EXPECT_EQ(dependency->type.value(), "package");
    EXPECT_EQ(dependency->fileUID.value(), 0u);
    EXPECT_EQ(dependency->versionUID.value(), 0u);
    EXPECT_EQ(services.manager->size(), 1u);
    const QList<DependencyManager::DependencyInfo> infos =
        services.manager->getDependencyInfosOfPackage(DependencyManager::PackageBox(a));
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].dependencyPackage.get(), b);
    // The same reference is found from its other end, by the package it points to.
    EXPECT_EQ(services.manager->getDependencyInfosToPackage(DependencyManager::PackageBox(b)).size(), 1);

    // A single undo has to empty the graph and the dependency list alike; an element written in a
    // step of its own would still stand here.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(ga->compNodes.size(), 0u);
    EXPECT_TRUE(a->dependencies.empty());
    EXPECT_EQ(services.manager->size(), 0u);

    ASSERT_TRUE(services.redoLast());
    EXPECT_EQ(ga->compNodes.size(), 1u);
    EXPECT_EQ(dependencyUids(a), (std::vector<unsigned>{22}));
    EXPECT_EQ(services.manager->size(), 1u);
}

// An element stays while any reference to its uid is left, and the last reference to go removes
// all elements of that uid, not just the first one found.
TEST_F(DependencyFixture, LastReferenceTakesEveryElementWithTheUidAlongInItsUndoStep)
{
    CompNode* first = BehaviorTest::addInstanceNode(services, *ga, *gb);
    CompNode* second = BehaviorTest::addInstanceNode(services, *ga, *gb);
    // A second element with the same uid, as an old file may hold.
    services.edit([&](ModificationContext& context) {
        // Its filename differs from the one the manager wrote, so the two elements agree in
        // nothing but uid 22 among the values set here. A removal matching by filename would leave
        // this one behind.
        auto* duplicate = new Dependency();
        duplicate->uid.setValueNoHistory(22);
        duplicate->filename.setValueNoHistory("old/b.mvx");
        a->dependencies.pushBack(context, duplicate);
    });
    ASSERT_EQ(dependencyUids(a), (std::vector<unsigned>{22, 22}));
    // Kept to check identity after the undo: an equal element made anew would have the right uid
    // but another address.
    const Dependency* kept = a->dependencies.itemAt(0);

    removeNode(ga, first);
    EXPECT_EQ(dependencyUids(a), (std::vector<unsigned>{22, 22})); // another reference stays
    removeNode(ga, second);
    EXPECT_TRUE(a->dependencies.empty());

    // Takes back the removal of `second` only, so one node returns, not two, while both elements
    // come back with it.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(dependencyUids(a), (std::vector<unsigned>{22, 22}));
    EXPECT_EQ(a->dependencies.itemAt(0), kept); // the same element, in its place
    EXPECT_EQ(ga->compNodes.size(), 1u);
    ASSERT_TRUE(services.redoLast());
    EXPECT_TRUE(a->dependencies.empty());
    EXPECT_TRUE(ga->compNodes.empty());
}

// No registered package has uid 99, so a reference can be tied to its element by nothing but the
// number in its URL.
TEST_F(DependencyFixture, UnloadedTargetIsComparedByUid)
{
    // The element is written by hand first, because the manager adds none for a package that is
    // not loaded.
    services.edit([&](ModificationContext& context) {
        auto* dependency = new Dependency();
        dependency->uid.setValueNoHistory(99);
        dependency->filename.setValueNoHistory("missing.mvx");
        a->dependencies.pushBack(context, dependency);
    });
    // The two paths name different items, x and y, but carry the same dependency=99, so both count
    // as references to the one element.
    CompNode* one = addPathNode(ga, "pkg:///x?dependency=99", 501);
    CompNode* two = addPathNode(ga, "pkg:///y?dependency=99", 502);
    const QList<DependencyManager::DependencyInfo> infos =
        services.manager->getDependencyInfosOfPackage(DependencyManager::PackageBox(a));
    // One entry for each referring node, not for each element: two nodes share the single element
    // of uid 99.
    ASSERT_EQ(infos.size(), 2);
    // The box is empty since no loaded package answers to the uid; the reference is listed all the
    // same.
    EXPECT_FALSE(infos[0].dependencyPackage);
    EXPECT_EQ(dependencyUids(a), (std::vector<unsigned>{99})); // nothing added for an unloaded package
    // Removing `one` leaves `two` still naming uid 99, so the element has to survive until the
    // second removal.
    removeNode(ga, one);
    EXPECT_EQ(dependencyUids(a), (std::vector<unsigned>{99}));
    removeNode(ga, two);
    EXPECT_TRUE(a->dependencies.empty());
}

TEST_F(DependencyFixture, GraphMovedToAnotherPackageTakesItsReferencesAlong)
{
    // Two graphs of A refer to B; one of them moves to C.
    Graph* second = nullptr;
    services.edit([&](ModificationContext& context) {
        second = DataController::createGraph(context, *a, QStringLiteral("second"), QString(), DataController::AppendIndex);
    });
    ASSERT_NE(second, nullptr);
    BehaviorTest::addInstanceNode(services, *ga, *gb);
    BehaviorTest::addInstanceNode(services, *second, *gb);
    ASSERT_EQ(dependencyUids(a), (std::vector<unsigned>{22}));
    // Drops what the two added instances announced, so that the list compared below holds the move
    // alone.
    announced.clear();

    services.edit([&](ModificationContext& context) {
        // The target index is the size of C's content before the move, so the graph is appended
        // after "gc".
        Ptv::Data::ContainerListBase::moveToList(context, a->content, std::size_t(a->content.indexOf(second)),
                                                 c->content, c->content.size());
    });
    // Read from the node after the move. The cast relies on `addInstanceNode` having made a
    // `CompInstance`, and the expected lines rely on the path being the same before and after.
    const QString url = QString::fromStdString(
        static_cast<CompInstance*>(second->compNodes.itemAt(0)->compImplementation.child())->path.value());
    // The order matters: the three announcements of the reference leaving A come before the two of
    // it arriving in C, so a listener never sees it counted in both packages.
    EXPECT_EQ(announced, (QStringList{"aboutToBeDeleted " + url, "removed " + url, "deleted " + url, "added " + url,
                                    "created " + url}));
    EXPECT_EQ(dependencyUids(c), (std::vector<unsigned>{22}));
    EXPECT_EQ(dependencyUids(a), (std::vector<unsigned>{22})); // ga still refers to B
    EXPECT_EQ(services.manager->getDependencyInfosOfPackage(DependencyManager::PackageBox(c)).size(), 1);

    // The last graph of A that refers to B moves too.
    services.edit([&](ModificationContext& context) {
        // C already has its element for B from the first move, so this one must empty A's list
        // without adding a second 22 to C's.
        Ptv::Data::ContainerListBase::moveToList(context, a->content, std::size_t(a->content.indexOf(ga)),
                                                 c->content, c->content.size());
    });
    EXPECT_TRUE(a->dependencies.empty());
    EXPECT_EQ(dependencyUids(c), (std::vector<unsigned>{22}));
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(dependencyUids(a), (std::vector<unsigned>{22}));
}

// A reference belongs to the package, not to the list holding its graph. Moving the graph into a
// folder of the same package must therefore stay silent, while leaving the package from inside
// that folder must be heard.
TEST_F(DependencyFixture, MovesInsideOnePackageChangeNothingAndNewFoldersAreWatched)
{
    BehaviorTest::addInstanceNode(services, *ga, *gb);
    Group* folder = nullptr;
    services.edit([&](ModificationContext& context) {
        folder = DataController::createGroup(context, *a, QStringLiteral("folder"), QString(),
                                             DataController::AppendIndex);
    });
    ASSERT_NE(folder, nullptr);
    announced.clear();
    services.edit([&](ModificationContext& context) {
        Ptv::Data::ContainerListBase::moveToList(context, a->content, std::size_t(a->content.indexOf(ga)),
                                                 folder->content, 0);
    });
    // An empty list rules out a removal followed by an addition, which would end in the same
    // dependency elements.
    EXPECT_TRUE(announced.isEmpty());
    EXPECT_EQ(dependencyUids(a), (std::vector<unsigned>{22}));

    // Out of the new folder into another package: noticed.
    services.edit([&](ModificationContext& context) {
        // Index 0 is "ga", the only item the folder received.
        Ptv::Data::ContainerListBase::moveToList(context, folder->content, 0, c->content, 0);
    });
    // Three announcements for leaving A and two for arriving in C, as in a move from the package's
    // top level.
    EXPECT_EQ(announced.size(), 5);
    EXPECT_TRUE(a->dependencies.empty());
    EXPECT_EQ(dependencyUids(c), (std::vector<unsigned>{22}));
}

// A slot of one of its announcements ends a manager (the program shuts its
// services down): an addition, a removal, a reference moved to another
// package. Nothing of it is touched afterwards; the other manager keeps
// the package in step.
TEST_F(DependencyFixture, ASlotMayEndTheManagerThatAnnounces)
{
    using Signal = void (DependencyManager::*)(const DependencyManager::DependencyInfo&);
    // One way to end a manager: `prepare` sets up the data, `signal` is the announcement whose
    // slot destroys the manager, and `change` is the edit that triggers it.
    struct Case
    {
        const char* name;
        Signal signal;
        std::function<void(DependencyFixture&)> prepare;
        std::function<void(DependencyFixture&)> change;
    };
    // The cases run in turn on the same fixture, and only `change` is undone, so prepared nodes
    // add up. The removal finds one node in "ga"; the move finds two, hence two references to
    // announce.
    const std::vector<Case> cases = {
        {"an addition", &DependencyManager::packageDependencyInfoAdded, [](DependencyFixture&) {},
         [](DependencyFixture& f) { BehaviorTest::addInstanceNode(f.services, *f.ga, *f.gb); }},
        {"a removal", &DependencyManager::packageDependencyAboutToBeDeleted,
         [](DependencyFixture& f) { BehaviorTest::addInstanceNode(f.services, *f.ga, *f.gb); },
         [](DependencyFixture& f) { f.removeNode(f.ga, f.ga->compNodes.itemAt(0)); }},
        {"a move to another package", &DependencyManager::packageDependencyAboutToBeDeleted,
         [](DependencyFixture& f) { BehaviorTest::addInstanceNode(f.services, *f.ga, *f.gb); },
         [](DependencyFixture& f) {
             f.services.edit([&f](ModificationContext& context) {
                 Ptv::Data::ContainerListBase::moveToList(context, f.a->content,
                                                          std::size_t(f.a->content.indexOf(f.ga)), f.c->content,
                                                          f.c->content.size());
             });
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A second manager on the same dictionary and packages, made before `prepare` so that it
        // already knows the prepared references when the change comes.
        auto ending = std::make_unique<DependencyManager>(services.dictionary, services.packages);
        test.prepare(*this);
        int told = 0;
        // The slot destroys the sender in the middle of its own signal. The counter is raised
        // first, and `ending` is captured by reference so the test can see it become null.
        QObject::connect(ending.get(), test.signal, [&ending, &told](const DependencyManager::DependencyInfo&) {
            ++told;
            ending.reset();
        });
        test.change(*this);
        EXPECT_EQ(ending, nullptr);
        // Exactly one, even for the move of two references: once the manager is gone it must not
        // go on to announce the second.
        EXPECT_EQ(told, 1);
        // Takes back the change, so "ga" is in A again with its nodes for the next case.
        ASSERT_TRUE(services.undoLast());
    }
}

// The dictionary outlives a manager, so a connection left behind would call into a destroyed
// object. Counting slots shows that each manager adds one per signal and takes it away again.
TEST(DependencyManagerLifetime, DestroyedManagerLeavesNoSlotOnTheDictionary)
{
    BehaviorTest::Services services;
    // The one slot is that of the manager the services hold themselves.
    EXPECT_EQ(services.dictionary->dependencyAdded.num_slots(), 1u);
    EXPECT_EQ(services.dictionary->dependencyRemoved.num_slots(), 1u);
    {
        DependencyManager second(services.dictionary, services.packages);
        EXPECT_EQ(services.dictionary->dependencyAdded.num_slots(), 2u);
    }
    EXPECT_EQ(services.dictionary->dependencyAdded.num_slots(), 1u);
    EXPECT_EQ(services.dictionary->dependencyRemoved.num_slots(), 1u);
}

// Reads the elements as plain records. No services or manager are set up, because the function is
// static and needs just the package.
TEST(DependencyManagerRecords, PackageDependenciesInListOrder)
{
    Package package;
    auto* first = new Dependency();
    first->filename.setValueNoHistory("x.mvx");
    first->uid.setValueNoHistory(4);
    first->type.setValueNoHistory("package");
    package.dependencies.pushBackNoHistory(first);
    // Leaves filename and type unset and fills the two uids the first element lacks, so between
    // them the records cover every field checked.
    auto* second = new Dependency();
    second->uid.setValueNoHistory(5);
    second->fileUID.setValueNoHistory(6);
    second->versionUID.setValueNoHistory(7);
    package.dependencies.pushBackNoHistory(second);
    const auto records = DependencyManager::getPackageDependencies(DependencyManager::PackageBox(&package));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].filename, "x.mvx");
    EXPECT_EQ(records[0].uid, 4u);
    EXPECT_EQ(records[0].type, "package");
    EXPECT_EQ(records[1].fileUID, 6u);
    EXPECT_EQ(records[1].versionUID, 7u);
    // An empty box gives an empty list rather than a failure.
    EXPECT_TRUE(DependencyManager::getPackageDependencies({}).isEmpty());
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// A manager of its own (which a listener may drop) beside the fixture's:
/// an instance node of "gb" added to "ga" is the dependency each call
/// announces, from inside the attachment of the node's behaviour by its
/// DataDynamicFactory (a listener that throws there leaves nothing behind).
class DependencyPoint : public TestSupport::EmitterPoint
{
public:
    // The manager is built from the services of `m_world`, so `m_world` has to be declared before
    // it; the reverse order of destruction then ends the manager while those services still stand.
    DependencyPoint()
        : m_manager(std::make_unique<DependencyManager>(m_world.services.dictionary, m_world.services.packages))
    {
        // The action by which a listener destroys the emitter, possibly from inside the signal
        // being delivered.
        drop = [this] { m_manager.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        // A direct connection runs `heard` inside the emission itself, so whatever the listener
        // does happens in the middle of the manager's work.
        const QMetaObject::Connection connection =
            QObject::connect(m_manager.get(), &DependencyManager::packageDependencyInfoAdded, m_manager.get(),
                             [heard](const DependencyManager::DependencyInfo&) { heard(); }, Qt::DirectConnection);
        // Holds the connection handle instead of the manager, so it can still be called after
        // `drop`: disconnecting a connection that has already ended does nothing.
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override { BehaviorTest::addInstanceNode(m_world.services, *m_world.ga, *m_world.gb); }

private:
    struct World : DependencyFixture
    {
        // The test base class leaves this pure virtual; an empty body lets the fixture be created
        // as an ordinary member.
        void TestBody() override {}
    };

    World m_world;
    std::unique_ptr<DependencyManager> m_manager;
};

const std::vector<TestSupport::EmitterRow>& dependencyRows()
{
    // Each row holds a factory, so every use gets a new point with its own packages and manager,
    // and one that dropped its manager does not affect the next.
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"DependencyManager packageDependencyInfoAdded in a DataDynamicFactory attachment", [] { return std::make_unique<DependencyPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(DependencyManagerListenerActionsTest, dependencyRows);

} // namespace DependencyManagerTest
