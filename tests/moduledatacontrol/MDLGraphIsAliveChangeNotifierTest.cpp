// The alive notifier of a module graph named by URL: death on deletion
// (also of an ancestor) within the deleting commit, life again when a graph
// of the same URL appears (an undo that puts the graph back included),
// silence otherwise, and edits of its followers joining the commit.
#include "ModuleGraphFixture.h"

#include <utility>

#include "data/ModificationContext.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataNotifier.h"

using namespace ModuleGraphFixture;
using Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier;

namespace {

/// Counts the live listeners registered on an object.
std::size_t liveListeners(const Ptv::Data::BaseObject& object)
{
    // Slots can be empty, so listenerCount() alone may exceed the number of listeners still
    // present; an empty slot adds 0.
    std::size_t count = 0;
    for (std::size_t i = 0; i < object.listenerCount(); ++i)
        count += object.listenerAt(i) ? 1 : 0;
    return count;
}

// Gives each test a DataNotifier on the packages root and the URL of the fixture's graph. follow()
// records reports as text and take() drains them, so a test can state the exact sequence since its
// last check.
class MDLGraphIsAliveChangeNotifierTest : public ModuleGraphTest
{
protected:
    MDLGraphIsAliveChangeNotifierTest()
    {
        notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
        MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
        notifier->setRoot(Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(services.packages->getRoot().get()));
        url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph);
    }

    /// Records every report: (alive, context present, graph alive then).
    void follow(MDLGraphIsAliveChangeNotifier& alive)
    {
        // A bare "dead" states three things: the new state, that a context came along, and that
        // isAlive() already agreed during the call. The lambda holds alive by reference and must
        // not run after alive is gone.
        alive.isAliveChanged.connect([this, &alive](bool isAlive, Ptv::Data::ModificationContext* context) {
            reports.push_back(std::string(isAlive ? "alive" : "dead") + (context ? "" : " (no context)")
                              + (alive.isAlive() == isAlive ? "" : " (inconsistent)"));
        });
    }

    std::vector<std::string> take() { return std::exchange(reports, {}); }

    QSharedPointer<Ptv::MVXDataControl::DataNotifier> notifier;
    QString url;
    std::vector<std::string> reports;
};

} // namespace

TEST_F(MDLGraphIsAliveChangeNotifierTest, DeathAndLifeFollowDeletionUndoAndRedo)
{
    ASSERT_FALSE(url.isEmpty());
    MDLGraphIsAliveChangeNotifier alive(url);
    follow(alive);
    EXPECT_TRUE(alive.isAlive());
    EXPECT_EQ(alive.getUrl(), url);
    EXPECT_EQ(alive.getWatcher().graph.get(), graph);
    EXPECT_TRUE(take().empty());

    edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
    EXPECT_EQ(take(), (std::vector<std::string>{"dead"}));
    // The watcher lets go of the graph on removal although the object lives on for the undo, so
    // null here means detached, not destroyed.
    EXPECT_EQ(alive.getWatcher().graph.get(), nullptr);

    // The undo puts the same graph back: it is announced and alive again.
    ASSERT_TRUE(undo());
    EXPECT_EQ(take(), (std::vector<std::string>{"alive"}));
    EXPECT_EQ(alive.getWatcher().graph.get(), graph);
    // After each revival the notifier has to watch the graph anew, or this second death would go
    // unreported.
    ASSERT_TRUE(redo());
    EXPECT_EQ(take(), (std::vector<std::string>{"dead"}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(take(), (std::vector<std::string>{"alive"}));

    // Edits inside the graph are no deaths.
    edit([&](Ptv::Data::ModificationContext& context) { graph->identifier.setValue(context, "shader"); });
    // The identifier written just before is the one that replacement graphs use to get this same
    // URL, so the notifier still matches its graph.
    addNodes({});
    EXPECT_TRUE(take().empty());
}

TEST_F(MDLGraphIsAliveChangeNotifierTest, RemovingThePackageKillsTheGraph)
{
    MDLGraphIsAliveChangeNotifier alive(url);
    follow(alive);
    auto* root = services.packages->getRoot().get();
    // The graph stays in the package's content and dies because its path to the root is cut.
    // Watching only removals from the package would miss this.
    edit([&](Ptv::Data::ModificationContext& context) { root->content.eraseObject(context, package); });
    EXPECT_EQ(take(), (std::vector<std::string>{"dead"}));
    ASSERT_TRUE(undo());
    EXPECT_EQ(take(), (std::vector<std::string>{"alive"}));
}

TEST_F(MDLGraphIsAliveChangeNotifierTest, NothingOrAnotherKindAtTheUrlIsDeadUntilAnnounced)
{
    // A Graph, not an MDLGraph: its URL leads to an existing object, yet the notifier is dead
    // because the kind is wrong.
    auto* compositing = new Ptv::MVXData::Content::Graph();
    compositing->identifier.setValueNoHistory("comp");
    package->content.pushBackNoHistory(compositing);
    MDLGraphIsAliveChangeNotifier wrongKind(Ptv::MVXDataControl::UrlTools::getObjectUrl(compositing));
    EXPECT_FALSE(wrongKind.isAlive());

    // A notifier waiting for the graph's URL after the graph was deleted.
    MDLGraphIsAliveChangeNotifier alive(url);
    follow(alive);
    edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
    EXPECT_EQ(take(), (std::vector<std::string>{"dead"}));

    // Another graph whose URL differs by letter case only is ignored.
    auto* other = new MDLGraph();
    other->identifier.setValueNoHistory("Shader");
    other->uid.setValueNoHistory(101);
    edit([&](Ptv::Data::ModificationContext& context) { package->content.pushBack(context, other); });
    ASSERT_NE(Ptv::MVXDataControl::UrlTools::getObjectUrl(other), url);
    EXPECT_TRUE(take().empty());
    // The announcement belongs to the class and not to one notifier, so a notifier must pick out
    // its own graph by URL. Raised by hand here, it shows that "Shader" is turned down even when
    // announced directly.
    MDLGraphIsAliveChangeNotifier::mdlGraphAdded()(other, nullptr);
    EXPECT_TRUE(take().empty());

    // A new graph under the same URL makes it alive, once.
    auto* replacement = new MDLGraph();
    replacement->identifier.setValueNoHistory("shader");
    replacement->uid.setValueNoHistory(100);
    edit([&](Ptv::Data::ModificationContext& context) { package->content.pushBack(context, replacement); });
    ASSERT_EQ(Ptv::MVXDataControl::UrlTools::getObjectUrl(replacement), url);
    EXPECT_EQ(take(), (std::vector<std::string>{"alive"}));
    EXPECT_EQ(alive.getWatcher().graph.get(), replacement);
    // A second announcement of the graph already being watched must not count as another life.
    MDLGraphIsAliveChangeNotifier::mdlGraphAdded()(replacement, nullptr);
    EXPECT_TRUE(take().empty());
    edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, replacement); });
    EXPECT_EQ(take(), (std::vector<std::string>{"dead"}));
}

TEST_F(MDLGraphIsAliveChangeNotifierTest, ReplacementInTheSameCommitIsDeathThenLife)
{
    MDLGraphIsAliveChangeNotifier alive(url);
    follow(alive);
    auto* replacement = new MDLGraph();
    replacement->identifier.setValueNoHistory("shader");
    replacement->uid.setValueNoHistory(100);
    edit([&](Ptv::Data::ModificationContext& context) {
        package->content.eraseObject(context, graph);
        package->content.pushBack(context, replacement);
    });
    EXPECT_EQ(take(), (std::vector<std::string>{"dead", "alive"}));
    EXPECT_EQ(alive.getWatcher().graph.get(), replacement);
    // Undo runs the steps backwards: the replacement's insertion is taken back first (dead), then
    // the graph's removal (alive), so the sequence reads the same as for the commit.
    ASSERT_TRUE(undo());
    EXPECT_EQ(take(), (std::vector<std::string>{"dead", "alive"}));
    EXPECT_EQ(alive.getWatcher().graph.get(), graph);
}

TEST_F(MDLGraphIsAliveChangeNotifierTest, DestroyedNotifiersAreSilentAndLeaveNoListener)
{
    // The graph may already have listeners from the fixture, so later counts are compared with
    // this one instead of with zero.
    const std::size_t before = liveListeners(*graph);
    {
        MDLGraphIsAliveChangeNotifier alive{MDLGraphIsAliveChangeNotifier::GraphBox(graph)};
        EXPECT_EQ(alive.getUrl(), url);
        follow(alive);
        EXPECT_EQ(liveListeners(*graph), before + 1);
    }
    EXPECT_EQ(liveListeners(*graph), before);
    {
        // No graph has this URL, so there is nothing to listen to and the notifier can only wait
        // for an announcement.
        MDLGraphIsAliveChangeNotifier waiting(url + "x");
        follow(waiting);
        EXPECT_FALSE(waiting.isAlive());
    }
    // Deletes and restores the graph once both notifiers are gone; a connection left behind could
    // show up as a report.
    edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
    ASSERT_TRUE(undo());
    EXPECT_TRUE(take().empty());
}

TEST_F(MDLGraphIsAliveChangeNotifierTest, FollowersEditingOnDeathJoinTheDeletingStep)
{
    auto* other = new MDLGraph();
    other->identifier.setValueNoHistory("other");
    other->uid.setValueNoHistory(101);
    package->content.pushBackNoHistory(other);
    MDLGraphIsAliveChangeNotifier alive(url);
    int deaths = 0;
    alive.isAliveChanged.connect([&](bool isAlive, Ptv::Data::ModificationContext*) {
        // Undo reports life; returning here keeps the follower from editing then and makes deaths
        // count deaths alone.
        if (isAlive)
            return;
        ++deaths;
        // Runs while the deletion's commit is still open, hence nested in it. The last command
        // name is therefore expected to be the outer "edit", not "follow".
        services.modifier->executeModification(
            [other](Ptv::Data::ModificationContext& context) {
                other->identifier.setValue(context, "orphaned");
                return true;
            },
            QStringLiteral("follow"));
    });
    services.executed.clear();
    edit([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(other->identifier.value(), "orphaned");
    // The follower's edit ran inside the deleting modification (its own
    // command holds nothing): one undo of the deletion takes both back.
    ASSERT_EQ(commandNames().last(), "edit");
    ASSERT_TRUE(undo());
    EXPECT_EQ(other->identifier.value(), "other");
    EXPECT_TRUE(graph->isAttachedToRoot());
    ASSERT_TRUE(redo());
    EXPECT_EQ(other->identifier.value(), "orphaned");
    EXPECT_FALSE(graph->isAttachedToRoot());
    // The first death came with the deletion and the second with the redo; the undo between them
    // reported life and was not counted.
    EXPECT_EQ(deaths, 2);
}
