// A graph-instance node, its controller and its synchronisation through the
// removal of the instanced graph or of the node and the undo of it, a
// nested edit that fails and a cancelled edit: after each step the
// controller is what one built afresh on the data is, the node has its
// synchronisation as a freshly loaded one has, and both follow later edits.
#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/CommandManager.h"
#include "data/AttachedListener.h"
#include "data/CommandDataModification.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InstanceRefreshWork.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"

#include "../graph/ControllerTreeText.h"
#include "BehaviorFixture.h"
#include "HidingShape.h"
#include "support/ListenerCensus.h"

namespace InstanceLifecycleTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using Ptv::Data::ModificationContext;

namespace {

/// Package B holds "gb" with outputs o1..o3 (uids 10..12) and the entry
/// inputs img and mask (20, 21); package A holds "ga" with an instance node
/// of gb whose outputs o1 and o2 a blend node (900) reads.
struct LifecycleFixture : ::testing::Test
{
    LifecycleFixture()
    {
        b = BehaviorTest::newPackage("b");
        gb = BehaviorTest::addGraph(*b, "gb", 1, {{"o1", 10, 1}, {"o2", 11, 2}, {"o3", 12, 1}},
                                    {{"img", 20, 1, true}, {"mask", 21, 2, true}});
        services.addPackage(b, 22, QStringLiteral("/tmp/instance-lifecycle/b.mvx"));
        a = BehaviorTest::newPackage("a");
        ga = BehaviorTest::addGraph(*a, "ga", 3, {});
        services.addPackage(a, 11, QStringLiteral("/tmp/instance-lifecycle/a.mvx"));
        node = BehaviorTest::addInstanceNode(services, *ga, *gb);
        reader = BehaviorTest::addFilterNode(*ga, 900, "blend", {});
        BehaviorTest::addLink(*reader, "source", node->uid.value(), bridgingUid("o1"));
        BehaviorTest::addLink(*reader, "destination", node->uid.value(), bridgingUid("o2"));
        services.executed.clear();
    }

    CompInstance* instance() const { return static_cast<CompInstance*>(node->compImplementation.child()); }
    Behavior::SyncCompInstance* behaviour() const { return services.compInstances->behaviourOf(instance()); }
    std::uint32_t bridgingUid(const std::string& identifier) const
    {
        for (const OutputBridging* bridging : instance()->outputBridgings.items()) {
            if (bridging->identifier.value() == identifier)
                return bridging->uid.value();
        }
        return 0;
    }
    GraphOutput* graphOutput(const std::string& identifier) const
    {
        for (GraphOutput* output : gb->graphOutputs.items()) {
            if (output->identifier.value() == identifier)
                return output;
        }
        return nullptr;
    }
    CompGraphController* graphController() const
    {
        return CompGraphController::fromGraphBox(CompGraphController::GraphBox(ga));
    }
    CompInstanceNodeController* controller() const
    {
        CompGraphController* graph = graphController();
        return graph ? dynamic_cast<CompInstanceNodeController*>(graph->findNodeController(node->uid.value()))
                     : nullptr;
    }
    /// The bridgings (identifier and uid) and the links of the graph, as
    /// text.
    std::string dataText() const
    {
        std::ostringstream text;
        for (const OutputBridging* bridging : instance()->outputBridgings.items())
            text << "bridging " << bridging->identifier.value() << " " << bridging->uid.value() << "\n";
        for (const CompOutput* output : node->compOutputs.items())
            text << "output " << output->uid.value() << "\n";
        for (const CompNode* candidate : ga->compNodes.items()) {
            for (const Connection* link : candidate->connections.items())
                text << "link " << candidate->uid.value() << "." << link->identifier.value() << " <- "
                     << link->connRef.value() << ":" << link->connRefOutput.value() << "\n";
        }
        return text.str();
    }
    /// What the instance controller shows: ghost or not, its description's
    /// outputs, its connectors.
    static std::string controllerText(const CompInstanceNodeController& instanceController)
    {
        std::ostringstream text;
        text << (instanceController.isGhost() ? "ghost" : "instance") << "\n";
        if (const auto description = instanceController.getFilterDesc()) {
            text << description->label << "\n";
            for (const auto& output : description->outputs)
                text << "desc " << output.uid << " " << output.identifier << " " << output.type << "\n";
        }
        for (const InputConnectorController* input : instanceController.getInputConnectorControllers())
            text << "in " << input->getIdentifier() << "\n";
        for (const OutputConnectorController* output : instanceController.getOutputConnectorControllers())
            text << "out " << output->getOutputUid() << " " << output->getIdentifier() << " "
                 << output->getConnectedNodes().size() << "\n";
        return text.str();
    }
    /// The live controller against a whole build of the description from
    /// the data and the graph's connectable inputs.
    void expectAsBuiltWhole(const std::string& step) const
    {
        SCOPED_TRACE(step);
        CompInstanceNodeController* live = controller();
        ASSERT_NE(live, nullptr);
        EXPECT_FALSE(live->isGhost());
        EXPECT_EQ(live->getInstancedGraph(), gb);
        const auto whole = buildInstanceDescription(gb, *node);
        ASSERT_NE(live->getFilterDesc(), nullptr);
        std::ostringstream expected;
        for (const auto& output : whole->outputs)
            expected << output.uid << " " << output.identifier << " " << output.type << "\n";
        std::ostringstream seen;
        for (const auto& output : live->getFilterDesc()->outputs)
            seen << output.uid << " " << output.identifier << " " << output.type << "\n";
        EXPECT_EQ(seen.str(), expected.str());
        std::vector<std::string> inputs;
        for (const InputConnectorController* input : live->getInputConnectorControllers())
            inputs.push_back(input->getIdentifier());
        std::vector<std::string> entries;
        for (const ParamInput* input : gb->paramInputs.items()) {
            if (input->isConnectable.value())
                entries.push_back(input->identifier.value());
        }
        EXPECT_EQ(inputs, entries);
        const QList<OutputConnectorController*> connectors = live->getOutputConnectorControllers();
        ASSERT_EQ(std::size_t(connectors.size()), whole->outputs.size());
        auto output = whole->outputs.begin();
        for (const OutputConnectorController* connector : connectors) {
            EXPECT_EQ(connector->getOutputUid(), std::uint32_t(output->uid));
            ++output;
        }
    }
    /// The live controller tree against one built afresh on the data
    /// (which then stays).
    void expectAsBuiltAfresh(const std::string& step)
    {
        SCOPED_TRACE(step);
        CompInstanceNodeController* live = controller();
        ASSERT_NE(live, nullptr);
        const std::string liveTree = GraphTest::describeTree(*graphController());
        const std::string liveInstance = controllerText(*live);
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
        CompInstanceNodeController* fresh = controller();
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(liveTree, GraphTest::describeTree(*graphController()));
        EXPECT_EQ(liveInstance, controllerText(*fresh));
    }
    /// The synchronisation against a freshly loaded one: it follows gb and
    /// stands for each of its outputs with the bridging of its identifier.
    void expectSynchronised(const std::string& step) const
    {
        SCOPED_TRACE(step);
        Behavior::SyncCompInstance* sync = behaviour();
        ASSERT_NE(sync, nullptr);
        EXPECT_EQ(sync->graph(), gb);
        std::vector<std::uint32_t> expected;
        for (const GraphOutput* output : gb->graphOutputs.items())
            expected.push_back(bridgingUid(output->identifier.value()));
        EXPECT_EQ(sync->outputBridgingUids(), expected);
        std::vector<std::string> inputs;
        for (const ParamInput* input : gb->paramInputs.items())
            inputs.push_back(input->identifier.value());
        EXPECT_EQ(sync->inputIdentifiers(), inputs);
    }
    void removeGraph()
    {
        services.edit([&](ModificationContext& context) { b->content.eraseObject(context, gb); });
    }
    void removeNode()
    {
        services.edit([&](ModificationContext& context) { ga->compNodes.eraseObject(context, node); });
    }
    void rename(const std::string& from, const std::string& to)
    {
        services.edit([&](ModificationContext& context) {
            GraphOutput* output = graphOutput(from);
            ASSERT_NE(output, nullptr) << from;
            output->identifier.setValue(context, to);
        });
    }

    BehaviorTest::Services services;
    Package* a = nullptr;
    Package* b = nullptr;
    Graph* ga = nullptr;
    Graph* gb = nullptr;
    CompNode* node = nullptr;
    CompNode* reader = nullptr;
};

/// The shapes of a folder or a resource named as the instanced graph.
struct HidingFixture : LifecycleFixture, ::testing::WithParamInterface<std::size_t>
{
    /// The synchronisation and the controller against fresh builds, which
    /// follow gb when the path names it, else no graph (a ghost keeps the
    /// connectors of the graph it lost, which one built afresh has not).
    void expectFollowing(bool named, const std::string& step)
    {
        SCOPED_TRACE(step);
        Behavior::SyncCompInstance* sync = behaviour();
        ASSERT_NE(sync, nullptr);
        Behavior::SyncCompInstance fresh;
        fresh.attach(instance(), nullptr);
        EXPECT_EQ(fresh.graph(), named ? gb : nullptr);
        EXPECT_EQ(sync->graph(), fresh.graph());
        ASSERT_NE(controller(), nullptr);
        EXPECT_EQ(controller()->isGhost(), !named);
        if (named) {
            expectSynchronised(step);
            expectAsBuiltWhole(step);
            expectAsBuiltAfresh(step);
        }
    }
};

} // namespace

// The path names b's first item named "gb", whatever its kind: a folder or
// a resource of that name before the graph hides it, and the node follows
// no graph, as fresh builds do. Each shape's edit (a hider made first, the
// graph moved before or after one, a hider renamed away or removed), undone
// and redone, leaves the synchronisation and the controller as fresh
// builds give, and a graph named again is followed in its edits.
TEST_P(HidingFixture, AnInstanceFollowsItsGraphWhileNoOtherItemOfItsNameStandsBefore)
{
    const BehaviorTest::HidingShape& shape = BehaviorTest::HidingShape::all()[GetParam()];
    SCOPED_TRACE(shape.name);
    Ptv::Data::BaseObject* hider = nullptr;
    services.edit([&](ModificationContext& context) { hider = shape.prepare(context, *b, *gb); });
    services.executed.clear();
    expectFollowing(shape.namedBefore(), "at the start");
    services.edit([&](ModificationContext& context) { shape.run(context, *b, *gb, hider); });
    shape.expectThroughUndoAndRedo([&] { return services.undoLast(); }, [&] { return services.redoLast(); }, [this](bool named, const char* when) { expectFollowing(named, when); });
    if (shape.namedAfter()) {
        const std::uint32_t first = bridgingUid("o1");
        rename("o1", "o1b");
        EXPECT_EQ(bridgingUid("o1b"), first);
        expectFollowing(true, "o1 renamed");
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, HidingFixture,
                         ::testing::Range<std::size_t>(0, BehaviorTest::HidingShape::all().size()));

// The instanced graph is deleted and the deletion undone: the controller is
// an instance of it again at once (no package arrives), as one built
// afresh, and follows the outputs and inputs removed, renamed and added
// afterwards.
TEST_F(LifecycleFixture, ControllerOfAnInstanceWhoseGraphCameBackFollowsIt)
{
    ASSERT_NE(controller(), nullptr);
    expectAsBuiltWhole("at the start");
    removeGraph();
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->isGhost());
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("deletion undone");

    services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput("o3")); });
    expectAsBuiltWhole("o3 removed");
    rename("o2", "o2b");
    expectAsBuiltWhole("o2 renamed");
    services.edit([&](ModificationContext& context) {
        DataController::createGraphOutput(context, *gb, QStringLiteral("o4"), 13, DataController::AppendIndex);
    });
    expectAsBuiltWhole("o4 added");
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, gb->paramInputs.itemAt(1)); });
    expectAsBuiltWhole("mask removed");
    services.edit([&](ModificationContext& context) { gb->paramInputs.itemAt(0)->identifier.setValue(context, "image"); });
    expectAsBuiltWhole("img renamed");
    expectAsBuiltAfresh("at the end");
}

// Deleted, undone, redone and undone again, with a listener that edits the
// graph while the undo is delivered: after each step the controller is as
// one built afresh, which then stays (the old one goes first).
TEST_F(LifecycleFixture, GraphDeletionUndoneRedoneAndUndoneAgain)
{
    ASSERT_NE(controller(), nullptr);
    removeGraph();
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("undone");
    expectAsBuiltAfresh("undone");
    // Redone: a ghost again, which keeps its connectors and their links.
    ASSERT_TRUE(services.redoLast());
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->isGhost());
    EXPECT_EQ(controller()->getOutputConnectorControllers().size(), 3);
    // Brought back by the undo, the graph loses o3 in the same delivery.
    bool removing = false;
    Ptv::Data::ListenerBridge<2, 8> arrivals;
    arrivals.connect([&](const Ptv::Data::DataMessage& message) {
        if (removing || !message.context || !gb->isAttachedToRoot() || !graphOutput("o3"))
            return;
        removing = true;
        gb->graphOutputs.eraseObject(*message.context, graphOutput("o3"));
    });
    b->content.addListener(arrivals);
    ASSERT_TRUE(services.undoLast());
    b->content.removeListener(&arrivals);
    EXPECT_TRUE(removing);
    EXPECT_EQ(graphOutput("o3"), nullptr);
    expectAsBuiltWhole("undone again");
    services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput("o1")); });
    expectAsBuiltWhole("o1 removed");
    expectAsBuiltAfresh("o1 removed");
}

// The controller that waits for its graph goes first (its graph's view is
// closed) and the undo then brings the graph back; or a slot of the
// controller, woken by the graph coming back, closes the view while it is
// told: nothing reaches a controller that went, and one built afterwards
// is an instance of the graph.
TEST_F(LifecycleFixture, ControllerGoneBeforeOrWhileItsGraphComesBack)
{
    auto closeView = [this] {
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
    };
    // A second instance of gb waits beside the first, so that the view
    // closes with another ghost still to be told.
    ASSERT_NE(BehaviorTest::addInstanceNode(services, *ga, *gb), nullptr);
    ASSERT_NE(controller(), nullptr);
    removeGraph();
    closeView();
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("undone after the view closed");

    ASSERT_TRUE(services.redoLast());
    ASSERT_NE(controller(), nullptr);
    ASSERT_TRUE(controller()->isGhost());
    int told = 0;
    controller()->instancedGraphChanged.connect([&told, &closeView] {
        if (told++ == 0)
            closeView();
    });
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(told, 1);
    expectAsBuiltWhole("undone while the view closed");
    services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput("o3")); });
    expectAsBuiltWhole("o3 removed");
}

// The instance node is removed and the removal undone: the node has its
// synchronisation again, which carries a rename of an output to its
// bridging; the same after a redo and a second undo.
TEST_F(LifecycleFixture, NodeRemovalUndoneKeepsTheInstanceSynchronised)
{
    expectSynchronised("at the start");
    removeNode();
    EXPECT_EQ(behaviour(), nullptr);
    ASSERT_TRUE(services.undoLast());
    expectSynchronised("removal undone");
    const std::uint32_t first = bridgingUid("o1");
    rename("o1", "o1b");
    EXPECT_EQ(bridgingUid("o1b"), first);
    expectSynchronised("o1 renamed");
    ASSERT_TRUE(services.undoLast());
    ASSERT_TRUE(services.redoLast());
    expectSynchronised("rename redone");

    removeNode();
    ASSERT_TRUE(services.undoLast());
    ASSERT_TRUE(services.redoLast());
    EXPECT_EQ(behaviour(), nullptr);
    ASSERT_TRUE(services.undoLast());
    expectSynchronised("removal undone again");
    rename("o1b", "o1c");
    EXPECT_EQ(bridgingUid("o1c"), first);
    expectSynchronised("renamed again");
    expectAsBuiltWhole("renamed again");
}

// The same through the graph controller's removal (with flow kept and not),
// the controllers built first.
TEST_F(LifecycleFixture, NodeRemovedThroughTheControllerAndUndoneKeepsItsSynchronisation)
{
    for (const bool keepFlow : {false, true}) {
        SCOPED_TRACE(keepFlow ? "flow kept" : "flow not kept");
        ASSERT_NE(controller(), nullptr);
        expectSynchronised("at the start");
        graphController()->removeNode(controller(), keepFlow);
        ASSERT_EQ(node->parent(), nullptr);
        ASSERT_TRUE(services.undoLast());
        expectSynchronised("removal undone");
        const std::uint32_t first = bridgingUid(graphOutput("o1") ? "o1" : "o1b");
        rename(graphOutput("o1") ? "o1" : "o1b", graphOutput("o1") ? "o1b" : "o1");
        EXPECT_NE(first, 0u);
        EXPECT_EQ(bridgingUid(graphOutput("o1") ? "o1" : "o1b"), first);
        expectSynchronised("renamed");
        expectAsBuiltWhole("renamed");
    }
}

// A nested edit removes a graph output and fails: once it is taken back the
// links that read the output, the bridgings and their uids are what they
// were, and the instance still follows the graph.
TEST_F(LifecycleFixture, FailedNestedRemovalOfAGraphOutputLeavesLinksAndBridgings)
{
    ASSERT_NE(controller(), nullptr);
    const std::string before = dataText();
    services.edit([&](ModificationContext& context) {
        gb->attributes.description.setValue(context, "outer");
        const auto nested = Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
            [&](ModificationContext& inner) {
                gb->graphOutputs.eraseObject(inner, graphOutput("o1"));
                return false;
            },
            QStringLiteral("Nested")));
        EXPECT_FALSE(services.commands->execute(nested));
    });
    EXPECT_EQ(dataText(), before);
    expectSynchronised("after the rollback");
    expectAsBuiltWhole("after the rollback");
    rename("o1", "o1b");
    expectSynchronised("o1 renamed");
    expectAsBuiltWhole("o1 renamed");
    ASSERT_TRUE(services.undoLast());
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(dataText(), before);
    expectAsBuiltAfresh("both undone");
}

// The same for a graph input the instance's node is linked at, removed by a
// nested edit that throws: the link stays, and goes with a removal that
// holds.
TEST_F(LifecycleFixture, FailedNestedRemovalOfAGraphInputKeepsTheLinkAtIt)
{
    BehaviorTest::addLink(*node, "img", 900, 901);
    ASSERT_NE(controller(), nullptr);
    const std::string before = dataText();
    services.edit([&](ModificationContext& context) {
        gb->attributes.description.setValue(context, "outer");
        const auto nested = Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
            [&](ModificationContext& inner) -> bool {
                gb->paramInputs.eraseObject(inner, gb->paramInputs.itemAt(0));
                throw std::runtime_error("refused");
            },
            QStringLiteral("Nested")));
        EXPECT_THROW(services.commands->execute(nested), std::runtime_error);
    });
    EXPECT_EQ(dataText(), before);
    expectSynchronised("after the rollback");
    expectAsBuiltWhole("after the rollback");
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseObject(context, gb->paramInputs.itemAt(0)); });
    EXPECT_TRUE(node->connections.empty());
    expectSynchronised("removed");
    expectAsBuiltWhole("removed");
}


// A top-level edit whose nested command removed a graph output and
// delivered, then cancelled (answering false, or cancelling and answering
// true): the rollback is counted as unheard, the edit keeps no undo step,
// the data is what it was, and the instance's synchronisation and
// controller follow a rename and a removal of that output afterwards as a
// fresh build does.
TEST_F(LifecycleFixture, CancelledEditThatDeliveredANestedRemovalLeavesTheInstanceInStep)
{
    for (const bool answersTrue : {false, true}) {
        SCOPED_TRACE(answersTrue ? "cancels and answers true" : "answers false");
        ASSERT_NE(controller(), nullptr);
        const std::string before = dataText();
        const std::uint64_t rollbacks = ModificationContext::unheardRollbackCount();
        const qsizetype steps = services.executed.size();
        services.modifier->executeModification(
            [&](ModificationContext& context) {
                const auto nested = Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
                    [&](ModificationContext& inner) {
                        gb->graphOutputs.eraseObject(inner, graphOutput("o1"));
                        return true;
                    },
                    QStringLiteral("Nested")));
                EXPECT_TRUE(services.commands->execute(nested));
                EXPECT_EQ(graphOutput("o1"), nullptr);
                context.cancel();
                return answersTrue;
            },
            QStringLiteral("Cancelled"));
        EXPECT_EQ(ModificationContext::unheardRollbackCount(), rollbacks + 1);
        EXPECT_EQ(services.executed.size(), steps);
        EXPECT_EQ(dataText(), before);
        expectSynchronised("rolled back");
        expectAsBuiltWhole("rolled back");
        const std::uint32_t first = bridgingUid("o1");
        rename("o1", "o1b");
        EXPECT_EQ(bridgingUid("o1b"), first);
        expectSynchronised("renamed");
        expectAsBuiltWhole("renamed");
        services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput("o1b")); });
        EXPECT_EQ(bridgingUid("o1b"), 0u);
        EXPECT_EQ(reader->connections.size(), 1u);
        expectSynchronised("removed");
        expectAsBuiltWhole("removed");
        for (int undo = 0; undo < 2; ++undo) {
            ASSERT_TRUE(services.undoLast());
            services.executed.removeLast();
        }
        EXPECT_EQ(dataText(), before);
        expectAsBuiltAfresh("undone");
    }
}

// The instanced graph is renamed (the node becomes a ghost) and the rename
// undone, redone and undone again, or renamed back by a later edit: the
// graph never leaves the tree, and the controller is an instance of it
// again at once, as one built afresh, and follows its outputs afterwards.
TEST_F(LifecycleFixture, ControllerOfAnInstanceWhoseGraphWasRenamedAwayAndBackFollowsIt)
{
    const auto renameGraph = [this](const std::string& to) {
        services.edit([&](ModificationContext& context) { gb->identifier.setValue(context, to); });
    };
    ASSERT_NE(controller(), nullptr);
    renameGraph("gc");
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->isGhost());
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("rename undone");
    ASSERT_TRUE(services.redoLast());
    EXPECT_TRUE(controller()->isGhost());
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("rename undone again");
    expectAsBuiltAfresh("rename undone again");

    renameGraph("gc");
    EXPECT_TRUE(controller()->isGhost());
    // Its path edited away and back meanwhile: it still hears the graph it
    // lost.
    const std::string path = instance()->path.value();
    for (const std::string& text : {std::string("pkg:///nowhere?dependency=22"), path}) {
        services.edit([&](ModificationContext& context) { instance()->path.setValue(context, text); });
        EXPECT_TRUE(controller()->isGhost());
    }
    renameGraph("gd");
    EXPECT_TRUE(controller()->isGhost());
    renameGraph("gb");
    expectAsBuiltWhole("renamed back");
    rename("o2", "o2b");
    expectAsBuiltWhole("o2 renamed");
    services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput("o3")); });
    expectAsBuiltWhole("o3 removed");
    expectAsBuiltAfresh("o3 removed");
}

// A ghost that hears the graph it lost to a rename: the graph is deleted
// and freed with the edit's history before the ghost goes, or the ghost
// goes first and the graph is renamed back afterwards.
TEST_F(LifecycleFixture, GhostHearingARenamedGraphOutlivedByEitherSide)
{
    auto closeView = [this] {
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
    };
    services.edit([&](ModificationContext& context) { gb->identifier.setValue(context, "gc"); });
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->isGhost());
    closeView();
    services.edit([&](ModificationContext& context) { gb->identifier.setValue(context, "gb"); });
    expectAsBuiltWhole("renamed back after the ghost went");

    services.edit([&](ModificationContext& context) { gb->identifier.setValue(context, "gc"); });
    EXPECT_TRUE(controller()->isGhost());
    const Ptv::Data::DataPointerBox<Graph> lost(gb);
    removeGraph();
    services.executed.clear(); // the graph goes with the deletion's history
    gb = nullptr;
    EXPECT_EQ(lost.get(), nullptr);
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->isGhost());
    closeView();
    ASSERT_NE(controller(), nullptr);
    EXPECT_TRUE(controller()->isGhost());
}

// The instanced graph is deleted and another graph made where it was: the
// controller instances the new graph, as one built afresh, and the
// synchronisation follows it; undone, the node is a ghost again.
TEST_F(LifecycleFixture, ControllerTakesUpAnotherGraphMadeAtItsPath)
{
    ASSERT_NE(controller(), nullptr);
    removeGraph();
    EXPECT_TRUE(controller()->isGhost());
    Graph* second = nullptr;
    services.edit([&](ModificationContext& context) {
        second = BehaviorTest::addGraph(*a, "tmp", 7, {{"o1", 10, 1}, {"p2", 15, 2}}, {{"img", 20, 1, true}});
        a->content.takeNoHistory(second);
        second->identifier.setValueNoHistory("gb");
        b->content.insert(context, 0, second);
    });
    Graph* first = gb;
    gb = second;
    expectAsBuiltWhole("another graph");
    expectSynchronised("another graph");
    expectAsBuiltAfresh("another graph");
    ASSERT_TRUE(services.undoLast());
    EXPECT_TRUE(controller()->isGhost());
    gb = first;
}

// The instanced graph is deleted, and a graph of its name arrives in every
// frame an edit can have: while it stands the controller instances it (and
// the synchronisation follows it), as one built afresh; where it does not
// hold, and once an arrival that held is undone, the controller is a ghost
// again, as one built afresh, and the synchronisation follows no graph.
TEST_F(LifecycleFixture, GraphArrivingInEveryFrameAtTheInstancesPath)
{
    ASSERT_NE(controller(), nullptr);
    removeGraph();
    ASSERT_TRUE(controller()->isGhost());
    Graph* first = gb;
    for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
        const std::string step = BehaviorTest::frameName(frame);
        Graph* second = nullptr;
        const bool holds = BehaviorTest::runInFrame(
            services, frame,
            [&](ModificationContext& context) {
                second = BehaviorTest::addGraph(*a, "tmp", 7, {{"o1", 10, 1}}, {{"img", 20, 1, true}});
                a->content.takeNoHistory(second);
                second->identifier.setValueNoHistory("gb");
                b->content.insert(context, 0, second);
            },
            &ga->attributes.description);
        ASSERT_NE(controller(), nullptr) << step;
        if (holds) {
            gb = second;
            expectAsBuiltWhole(step);
            expectSynchronised(step);
            expectAsBuiltAfresh(step);
            ASSERT_TRUE(services.undoLast()) << step;
        }
        services.executed.clear();
        EXPECT_TRUE(controller()->isGhost()) << step;
        EXPECT_EQ(controller()->getInstancedGraph(), nullptr) << step;
        ASSERT_NE(behaviour(), nullptr) << step;
        EXPECT_TRUE(behaviour()->graph() == nullptr || !behaviour()->graph()->isAttachedToRoot()) << step;
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
        ASSERT_NE(controller(), nullptr) << step;
        EXPECT_TRUE(controller()->isGhost()) << step;
    }
    gb = first;
}

// A second graph of the instanced graph's name stands after it in b: the
// path names the first of that name. The instanced graph removed, moved
// after the second, or the second moved before it, in every frame: while
// the edit holds the second is the named one, which the synchronisation
// follows and the controller instances, as one built whole and afresh,
// following an input added to it; taken back, the first is the named one
// again.
TEST_F(LifecycleFixture, AnotherGraphOfTheInstancedOnesNameBecomingTheNamedOneIsFollowed)
{
    Graph* first = gb;
    Graph* second = nullptr;
    services.edit([&](ModificationContext& context) {
        second = BehaviorTest::addGraph(*a, "tmp", 7, {{"q1", 30, 1}, {"o2", 31, 3}}, {{"sel", 40, 2, true}});
        a->content.takeNoHistory(second);
        second->identifier.setValueNoHistory("gb");
        b->content.pushBack(context, second);
    });
    services.executed.clear();
    expectAsBuiltWhole("second graph added");
    expectSynchronised("second graph added");
    struct Case
    {
        const char* name;
        std::function<void(ModificationContext&)> edit;
    };
    const std::vector<Case> cases{
        {"the instanced graph removed", [&](ModificationContext& context) { b->content.eraseObject(context, first); }},
        {"the instanced graph moved after the second",
         [&](ModificationContext& context) { b->content.move(context, 0, 1); }},
        {"the second moved before the instanced graph",
         [&](ModificationContext& context) { b->content.move(context, 1, -1); }},
    };
    for (const Case& row : cases) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = std::string(row.name) + ", " + BehaviorTest::frameName(frame);
            ASSERT_EQ(b->content.at(0), first) << step;
            if (BehaviorTest::runInFrame(services, frame, row.edit, &ga->attributes.description)) {
                gb = second;
                expectAsBuiltWhole(step);
                expectSynchronised(step);
                services.edit([&](ModificationContext& context) {
                    auto* input = new ParamInput();
                    input->identifier.setValueNoHistory("extra");
                    input->uid.setValueNoHistory(41);
                    input->isConnectable.setValueNoHistory(true);
                    second->paramInputs.pushBack(context, input);
                });
                expectAsBuiltWhole(step + ", an input added");
                expectSynchronised(step + ", an input added");
                ASSERT_TRUE(services.undoLast()) << step;
                services.executed.removeLast();
                expectAsBuiltAfresh(step);
                ASSERT_TRUE(services.undoLast()) << step;
            }
            services.executed.clear();
            gb = first;
            expectAsBuiltWhole(step + ", taken back");
            expectSynchronised(step + ", taken back");
            expectAsBuiltAfresh(step + ", taken back");
        }
    }
}

// A graph of another name stands before the instanced graph in b, and a
// second graph of its name after it. The graph before renamed to the
// instanced one's name, or the instanced graph renamed away, in every
// frame: while the edit holds the graph renamed to the name, or the second,
// is the named one, which the synchronisation follows and the controller
// instances, as one built whole and afresh; taken back, the first is the
// named one again.
TEST_F(LifecycleFixture, AGraphRenamedToTheInstancedOnesNameOrTheInstancedOneRenamedAwayIsFollowed)
{
    Graph* first = gb;
    Graph* before = nullptr;
    Graph* second = nullptr;
    services.edit([&](ModificationContext& context) {
        before = BehaviorTest::addGraph(*a, "tmp", 7, {{"q1", 30, 1}, {"o2", 31, 3}}, {{"sel", 40, 2, true}});
        a->content.takeNoHistory(before);
        before->identifier.setValueNoHistory("gc");
        b->content.insert(context, 0, before);
        second = BehaviorTest::addGraph(*a, "tmp", 8, {{"r1", 50, 1}}, {{"img", 60, 1, true}});
        a->content.takeNoHistory(second);
        second->identifier.setValueNoHistory("gb");
        b->content.pushBack(context, second);
    });
    services.executed.clear();
    expectAsBuiltWhole("graphs added");
    expectSynchronised("graphs added");
    struct Case
    {
        const char* name;
        Graph* named;
        std::function<void(ModificationContext&)> edit;
    };
    const std::vector<Case> cases{
        {"the graph before renamed to the name", before,
         [&](ModificationContext& context) { before->identifier.setValue(context, "gb"); }},
        {"the instanced graph renamed away", second,
         [&](ModificationContext& context) { first->identifier.setValue(context, "gz"); }},
    };
    for (const Case& row : cases) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = std::string(row.name) + ", " + BehaviorTest::frameName(frame);
            if (BehaviorTest::runInFrame(services, frame, row.edit, &ga->attributes.description)) {
                gb = row.named;
                expectAsBuiltWhole(step);
                expectSynchronised(step);
                expectAsBuiltAfresh(step);
                ASSERT_TRUE(services.undoLast()) << step;
            }
            services.executed.clear();
            gb = first;
            ASSERT_EQ(before->identifier.value(), "gc") << step;
            ASSERT_EQ(first->identifier.value(), "gb") << step;
            expectAsBuiltWhole(step + ", taken back");
            expectSynchronised(step + ", taken back");
            expectAsBuiltAfresh(step + ", taken back");
        }
    }
}

// The instanced graph gave way to another graph of its name, which the
// instance took up without a write: its bridgings o1..o3 stay those of the
// first graph, and only o3 names an output of the new one. Each edit of
// the new graph, in every frame, and undone where it held, leaves the
// instance's bridgings, outputs and links as they were (an undo, a redo
// or a rollback writes nothing of its own: what the edit wrote, it brings
// back), and the synchronisation stands for each output with the bridging
// of its identifier.
TEST_F(LifecycleFixture, EditsOfAGraphThatTookTheInstancedOnesPlaceLeaveTheInstanceAsItWasOnceTakenBack)
{
    removeGraph();
    Graph* second = nullptr;
    services.edit([&](ModificationContext& context) {
        second = BehaviorTest::addGraph(*a, "tmp", 7, {{"q1", 30, 1}, {"q2", 31, 2}, {"o3", 32, 1}},
                                        {{"img", 20, 1, true}});
        a->content.takeNoHistory(second);
        second->identifier.setValueNoHistory("gb");
        b->content.insert(context, 0, second);
    });
    gb = second;
    // A link at an input the new graph has not (yet).
    BehaviorTest::addLink(*node, "extra", 900, 901);
    services.executed.clear();
    const std::string before = dataText();
    expectSynchronised("taken up");
    struct Case
    {
        const char* name;
        std::function<void(ModificationContext&)> edit;
    };
    const std::vector<Case> cases{
        {"an output without a bridging removed",
         [&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput("q1")); }},
        {"an output of a bridging's identifier added",
         [&](ModificationContext& context) {
             DataController::createGraphOutput(context, *gb, QStringLiteral("o1"), 33, 0);
         }},
        {"an output without a bridging renamed to a bridging's identifier",
         [&](ModificationContext& context) { graphOutput("q2")->identifier.setValue(context, "o2"); }},
        {"an input of a link's identifier added",
         [&](ModificationContext& context) {
             auto* input = new ParamInput();
             input->identifier.setValueNoHistory("extra");
             input->uid.setValueNoHistory(34);
             input->isConnectable.setValueNoHistory(true);
             gb->paramInputs.pushBack(context, input);
         }},
    };
    for (const Case& row : cases) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = std::string(row.name) + ", " + BehaviorTest::frameName(frame);
            if (BehaviorTest::runInFrame(services, frame, row.edit, &ga->attributes.description)) {
                ASSERT_TRUE(services.undoLast()) << step;
            }
            services.executed.clear();
            EXPECT_EQ(dataText(), before) << step;
            expectSynchronised(step);
        }
    }
}

} // namespace InstanceLifecycleTest

namespace InstanceLifecycleTest {

namespace {

/// The lifecycle fixture with what every frame is checked with: the data
/// as before, the synchronisation and the controller as fresh builds give,
/// and both following a rename and a removal of outputs afterwards.
struct FrameFixture : LifecycleFixture
{
    /// The listeners an item carried once each frame had taken its removal
    /// back (or after the undo of a removal that held): wherever the
    /// removal was delivered (every frame but the failing nested one,
    /// which delivers nothing, and keeps what the item had), those an
    /// undone removal leaves, that is those its arrival gave it.
    static void expectListenersAsUndone(const std::vector<std::pair<BehaviorTest::Frame, std::string>>& listeners)
    {
        const auto undone = std::find_if(listeners.begin(), listeners.end(),
                                         [](const auto& entry) { return entry.first == BehaviorTest::Frame::Undone; });
        ASSERT_NE(undone, listeners.end());
        for (const auto& [frame, census] : listeners) {
            if (frame != BehaviorTest::Frame::NestedFailing) {
                EXPECT_EQ(census, undone->second) << BehaviorTest::frameName(frame);
            }
        }
    }
    void expectInStepAndFollowing(const std::string& step)
    {
        SCOPED_TRACE(step);
        EXPECT_EQ(dataText(), before);
        expectSynchronised("after the frame");
        expectAsBuiltWhole("after the frame");
        expectAsBuiltAfresh("after the frame");
        const std::uint32_t first = bridgingUid("o1");
        ASSERT_NE(first, 0u);
        rename("o1", "o1b");
        EXPECT_EQ(bridgingUid("o1b"), first);
        EXPECT_EQ(bridgingUid("o1"), 0u);
        expectSynchronised("o1 renamed");
        expectAsBuiltWhole("o1 renamed");
        services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput("o2")); });
        EXPECT_EQ(bridgingUid("o2"), 0u);
        EXPECT_EQ(reader->connections.size(), 1u);
        expectSynchronised("o2 removed");
        expectAsBuiltWhole("o2 removed");
        ASSERT_TRUE(services.undoLast());
        services.executed.removeLast();
        ASSERT_TRUE(services.undoLast());
        services.executed.removeLast();
        EXPECT_EQ(dataText(), before);
        expectSynchronised("both undone");
        expectAsBuiltWhole("both undone");
    }
    /// Runs the edit in every frame: where it holds, `held` checks what it
    /// made, the synchronisation and the controller are as fresh builds
    /// give, and it is undone; then everything is as before and follows
    /// later edits.
    void inEveryFrame(const std::string& shape, const std::function<void(ModificationContext&)>& edit,
                      const std::function<void()>& held)
    {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = shape + ", " + BehaviorTest::frameName(frame);
            SCOPED_TRACE(step);
            if (BehaviorTest::runInFrame(services, frame, edit, &ga->attributes.description)) {
                held();
                expectSynchronised(step);
                expectAsBuiltWhole(step);
                expectAsBuiltAfresh(step);
                ASSERT_TRUE(services.undoLast());
            }
            services.executed.clear();
            expectInStepAndFollowing(step);
        }
    }

    std::string before;
};

} // namespace

// The instance node is removed in every frame an edit can have: where the
// removal does not hold, and once a removal that holds is undone, the node
// has its synchronisation and controller as fresh builds give, which follow
// later edits of the instanced graph, and carries the listeners it had.
TEST_F(FrameFixture, InstanceNodeRemovedInEveryFrame)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    std::vector<std::pair<BehaviorTest::Frame, std::string>> listeners;
    for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
        const bool holds = BehaviorTest::runInFrame(
            services, frame, [&](ModificationContext& context) { ga->compNodes.eraseObject(context, node); },
            &ga->attributes.description);
        EXPECT_EQ(node->parent() == nullptr, holds) << BehaviorTest::frameName(frame);
        if (holds) {
            EXPECT_EQ(behaviour(), nullptr) << BehaviorTest::frameName(frame);
            ASSERT_TRUE(services.undoLast()) << BehaviorTest::frameName(frame);
        }
        listeners.emplace_back(frame, TestSupport::listenerCensus(node));
        expectInStepAndFollowing(BehaviorTest::frameName(frame));
    }
    expectListenersAsUndone(listeners);
}

// The node reading the instance is removed in every frame: where the
// removal does not hold, and once a removal that holds is undone, the
// graph's controller has the node's links, as one built afresh has.
TEST_F(FrameFixture, LinkedNodeRemovedInEveryFrameKeepsItsLinks)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    const std::string tree = GraphTest::describeTree(*graphController());
    ASSERT_NE(tree.find(" -> 900.source"), std::string::npos) << tree;
    std::vector<std::pair<BehaviorTest::Frame, std::string>> listeners;
    for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
        SCOPED_TRACE(BehaviorTest::frameName(frame));
        const bool holds = BehaviorTest::runInFrame(
            services, frame, [&](ModificationContext& context) { ga->compNodes.eraseObject(context, reader); },
            &ga->attributes.description);
        EXPECT_EQ(reader->parent() == nullptr, holds);
        if (holds) {
            ASSERT_TRUE(services.undoLast());
        }
        listeners.emplace_back(frame, TestSupport::listenerCensus(reader));
        EXPECT_EQ(dataText(), before);
        EXPECT_EQ(GraphTest::describeTree(*graphController()), tree);
        expectAsBuiltAfresh("after the frame");
    }
    expectListenersAsUndone(listeners);
}

// The same for the instanced graph: while a removal holds the controller is
// a ghost; afterwards it is an instance again, as one built afresh.
TEST_F(FrameFixture, InstancedGraphRemovedInEveryFrame)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    std::vector<std::pair<BehaviorTest::Frame, std::string>> listeners;
    for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
        const bool holds = BehaviorTest::runInFrame(
            services, frame, [&](ModificationContext& context) { b->content.eraseObject(context, gb); },
            &ga->attributes.description);
        EXPECT_EQ(gb->parent() == nullptr, holds) << BehaviorTest::frameName(frame);
        if (holds) {
            ASSERT_NE(controller(), nullptr);
            EXPECT_TRUE(controller()->isGhost()) << BehaviorTest::frameName(frame);
            ASSERT_TRUE(services.undoLast()) << BehaviorTest::frameName(frame);
        }
        listeners.emplace_back(frame, TestSupport::listenerCensus(gb));
        expectInStepAndFollowing(BehaviorTest::frameName(frame));
    }
    expectListenersAsUndone(listeners);
}

// The graph is brought back by a rollback or an undo while a listener of
// its package removes o3 as it arrives (in the same delivery): the instance
// is in step with what stays.
TEST_F(FrameFixture, InstancedGraphBroughtBackWhileAListenerEdits)
{
    ASSERT_NE(controller(), nullptr);
    for (const BehaviorTest::Frame frame : {BehaviorTest::Frame::CancelledAfterDelivery, BehaviorTest::Frame::Undone}) {
        SCOPED_TRACE(BehaviorTest::frameName(frame));
        bool removing = false;
        Ptv::Data::ListenerBridge<2, 8> arrivals;
        arrivals.connect([&](const Ptv::Data::DataMessage& message) {
            if (removing || !message.context || !gb->isAttachedToRoot() || !graphOutput("o3"))
                return;
            removing = true;
            gb->graphOutputs.eraseObject(*message.context, graphOutput("o3"));
        });
        b->content.addListener(arrivals);
        BehaviorTest::runInFrame(
            services, frame, [&](ModificationContext& context) { b->content.eraseObject(context, gb); },
            &ga->attributes.description);
        b->content.removeListener(&arrivals);
        EXPECT_TRUE(removing);
        EXPECT_EQ(graphOutput("o3"), nullptr);
        expectSynchronised("brought back");
        expectAsBuiltWhole("brought back");
        expectAsBuiltAfresh("brought back");
        rename(frame == BehaviorTest::Frame::Undone ? "o1b" : "o1", frame == BehaviorTest::Frame::Undone ? "o1c" : "o1b");
        expectSynchronised("renamed");
        expectAsBuiltWhole("renamed");
        // The next round starts from a graph with o3 again.
        services.edit([&](ModificationContext& context) {
            DataController::createGraphOutput(context, *gb, QStringLiteral("o3"), 12, DataController::AppendIndex);
        });
        expectSynchronised("o3 made again");
        expectAsBuiltWhole("o3 made again");
    }
}

// One edit renames an instanced output and then runs a nested removal of it
// that fails: the output keeps its bridging (renamed, of the same uid), the
// link stays on it, no other bridging comes; undone, the output has its
// bridging back under its old identifier.
TEST_F(FrameFixture, RenameThenFailedNestedRemovalOfTheSameOutput)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    const std::uint32_t first = bridgingUid("o1");
    const std::size_t bridgings = instance()->outputBridgings.size();
    services.edit([&](ModificationContext& context) {
        graphOutput("o1")->identifier.setValue(context, "o1b");
        const auto nested = Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
            [&](ModificationContext& inner) {
                gb->graphOutputs.eraseObject(inner, graphOutput("o1b"));
                return false;
            },
            QStringLiteral("Nested")));
        EXPECT_FALSE(services.commands->execute(nested));
    });
    EXPECT_EQ(instance()->outputBridgings.size(), bridgings);
    EXPECT_EQ(bridgingUid("o1b"), first);
    EXPECT_EQ(bridgingUid("o1"), 0u);
    EXPECT_EQ(reader->connections.itemAt(0)->connRefOutput.value(), first);
    expectSynchronised("renamed, removal failed");
    expectAsBuiltWhole("renamed, removal failed");
    ASSERT_TRUE(services.undoLast());
    services.executed.removeLast();
    expectInStepAndFollowing("undone");
}

} // namespace InstanceLifecycleTest

namespace InstanceLifecycleTest {

// Two outputs swap their names in one edit (after a move too, and three
// through a cycle), in every frame: each output keeps its own bridging,
// renamed, with its links; no bridging is taken over or lost; the
// synchronisation and the controller are as fresh builds give, and follow
// later edits.
TEST_F(FrameFixture, OutputsSwappingNamesInOneEditKeepTheirBridgings)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    const std::uint32_t uids[] = {bridgingUid("o1"), bridgingUid("o2"), bridgingUid("o3")};
    for (const bool cycle : {false, true}) {
        for (const bool moved : {false, true}) {
            const std::string shape =
                std::string(cycle ? "three through a cycle" : "two swapping") + (moved ? " after a move" : "");
            inEveryFrame(
                shape,
                [&](ModificationContext& context) {
                    GraphOutput* first = graphOutput("o1");
                    GraphOutput* second = graphOutput("o2");
                    GraphOutput* third = graphOutput("o3");
                    if (moved)
                        gb->graphOutputs.move(context, 0, 2);
                    first->identifier.setValue(context, "o2");
                    second->identifier.setValue(context, cycle ? "o3" : "o1");
                    if (cycle)
                        third->identifier.setValue(context, "o1");
                },
                [&] {
                    EXPECT_EQ(instance()->outputBridgings.size(), 3u);
                    EXPECT_EQ(bridgingUid("o2"), uids[0]);
                    EXPECT_EQ(bridgingUid(cycle ? "o3" : "o1"), uids[1]);
                    EXPECT_EQ(bridgingUid(cycle ? "o1" : "o3"), uids[2]);
                    // The links stay on the outputs they read, now named anew.
                    EXPECT_EQ(reader->connections.size(), 2u);
                });
        }
    }
}

// One edit removes an output and renames another to the removed one's name,
// in either order, either output the removed one, in every frame: the
// renamed output keeps its own bridging (renamed) and its link, the removed
// one's bridging goes with its link, and nothing else; the synchronisation
// and the controller are as fresh builds give, and follow later edits.
TEST_F(FrameFixture, OutputRemovedWhileAnotherTakesItsNameKeepsTheOthersBridging)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    const std::uint32_t third = bridgingUid("o3");
    for (const bool firstRemoved : {true, false}) {
        const std::string gone = firstRemoved ? "o1" : "o2";
        const std::string kept = firstRemoved ? "o2" : "o1";
        const std::uint32_t keptUid = bridgingUid(kept);
        for (const bool removedFirst : {true, false}) {
            inEveryFrame(
                gone + (removedFirst ? " removed, then " + kept + " renamed to it"
                                     : " removed after " + kept + " was renamed to it"),
                [&](ModificationContext& context) {
                    GraphOutput* removed = graphOutput(gone);
                    GraphOutput* renamed = graphOutput(kept);
                    if (removedFirst)
                        gb->graphOutputs.eraseObject(context, removed);
                    renamed->identifier.setValue(context, gone);
                    if (!removedFirst)
                        gb->graphOutputs.eraseObject(context, removed);
                },
                [&] {
                    EXPECT_EQ(instance()->outputBridgings.size(), 2u);
                    EXPECT_EQ(bridgingUid(gone), keptUid);
                    EXPECT_EQ(bridgingUid(kept), 0u);
                    EXPECT_EQ(bridgingUid("o3"), third);
                    // The link at the removed output went; the renamed one's stays.
                    EXPECT_EQ(reader->connections.size(), 1u);
                    if (!reader->connections.empty()) {
                        EXPECT_EQ(reader->connections.itemAt(0)->connRefOutput.value(), keptUid);
                    }
                });
        }
    }
}

// Outputs swapping or passing round their names in one edit are followed
// where they stand, in the edit, its undo and its redo: each refresh
// describes again only the outputs renamed (a whole build would describe
// every output and input of the graph).
TEST_F(FrameFixture, OutputsSwappingNamesAreFollowedInPlace)
{
    ASSERT_NE(controller(), nullptr);
    const auto work = [] { return Ptv::MVXDataControl::Detail::instanceRefreshWork(); };
    for (const bool cycle : {false, true}) {
        SCOPED_TRACE(cycle ? "three through a cycle" : "two swapping");
        // One for the refresh, one for each output described again.
        const std::uint64_t inPlace = 1 + (cycle ? 3 : 2);
        std::uint64_t before = work();
        services.edit([&](ModificationContext& context) {
            GraphOutput* first = graphOutput("o1");
            GraphOutput* second = graphOutput("o2");
            GraphOutput* third = graphOutput("o3");
            first->identifier.setValue(context, "o2");
            second->identifier.setValue(context, cycle ? "o3" : "o1");
            if (cycle)
                third->identifier.setValue(context, "o1");
        });
        EXPECT_EQ(work() - before, inPlace) << "the edit";
        expectAsBuiltWhole("the edit");
        before = work();
        ASSERT_TRUE(services.undoLast());
        EXPECT_EQ(work() - before, inPlace) << "its undo";
        expectAsBuiltWhole("its undo");
        before = work();
        ASSERT_TRUE(services.redoLast());
        EXPECT_EQ(work() - before, inPlace) << "its redo";
        expectAsBuiltWhole("its redo");
        ASSERT_TRUE(services.undoLast());
        services.executed.clear();
        expectAsBuiltAfresh("undone again");
    }
}

// Edits of several items of the instanced graph in one edit, in every
// frame: renames, a move and a swap; a rename and then a failed nested
// removal of the renamed output and of another; a failed nested rename and
// then the removal; an output removed and made again of its name; the node
// moved; an input removed while another takes its name. Where each holds
// the instance is as fresh builds give; afterwards everything is as before
// and follows later edits.
TEST_F(FrameFixture, SeveralItemsEditedInOneEditInEveryFrame)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    const auto nestedFailing = [&](const std::function<void(ModificationContext&)>& inner) {
        const auto nested = Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
            [inner](ModificationContext& c) {
                inner(c);
                return false;
            },
            QStringLiteral("Nested")));
        services.commands->execute(nested);
    };
    inEveryFrame("rename, move, swap", [&](ModificationContext& context) {
        GraphOutput* o1 = graphOutput("o1");
        GraphOutput* o2 = graphOutput("o2");
        GraphOutput* o3 = graphOutput("o3");
        o1->identifier.setValue(context, "x");
        gb->graphOutputs.move(context, 2, 0);
        o2->identifier.setValue(context, "o3");
        o3->identifier.setValue(context, "o2");
    }, [] {});
    inEveryFrame("rename then failed nested removal of it and of another", [&](ModificationContext& context) {
        graphOutput("o1")->identifier.setValue(context, "o1b");
        nestedFailing([&](ModificationContext& c) {
            gb->graphOutputs.eraseObject(c, graphOutput("o1b"));
            gb->graphOutputs.eraseObject(c, graphOutput("o2"));
        });
        graphOutput("o2")->identifier.setValue(context, "o2b");
    }, [] {});
    inEveryFrame("failed nested rename, then removal", [&](ModificationContext& context) {
        nestedFailing([&](ModificationContext& c) { graphOutput("o1")->identifier.setValue(c, "o9"); });
        gb->graphOutputs.eraseObject(context, graphOutput("o1"));
    }, [] {});
    inEveryFrame("removed and made again of the same name", [&](ModificationContext& context) {
        gb->graphOutputs.eraseObject(context, graphOutput("o1"));
        DataController::createGraphOutput(context, *gb, QStringLiteral("o1"), 13, DataController::AppendIndex);
    }, [] {});
    inEveryFrame("node moved, output renamed", [&](ModificationContext& context) {
        ga->compNodes.move(context, 0, 1);
        graphOutput("o2")->identifier.setValue(context, "o2b");
    }, [] {});
    inEveryFrame("input removed and renamed", [&](ModificationContext& context) {
        gb->paramInputs.eraseObject(context, gb->paramInputs.itemAt(0));
        gb->paramInputs.itemAt(0)->identifier.setValue(context, "img");
    }, [] {});
}

// The packages list of the services.
Ptv::MVXData::Content::PackagesList* hostileRoot(BehaviorTest::Services& services)
{
    return dynamic_cast<Ptv::MVXData::Content::PackagesList*>(services.packages->getRoot().get());
}

// The instance node, the instanced graph, the node reading the instance or
// the package of either removed in one edit with edits of the instanced
// graph, or the graph moved to the instance's package or renamed away and
// back around an output's rename, in every frame: afterwards the instance
// is as fresh builds give and follows later edits.
TEST_F(FrameFixture, RemovalsBesideEditsOfTheInstancedGraphInEveryFrame)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    const auto root = [&] { return hostileRoot(services); };
    ASSERT_NE(root(), nullptr);
    const std::vector<std::pair<std::string, std::function<void(ModificationContext&)>>> shapes = {
        {"rename then node removed", [&](ModificationContext& c) {
             graphOutput("o1")->identifier.setValue(c, "o1b");
             ga->compNodes.eraseObject(c, node);
         }},
        {"node removed then rename", [&](ModificationContext& c) {
             ga->compNodes.eraseObject(c, node);
             graphOutput("o1")->identifier.setValue(c, "o1b");
             gb->graphOutputs.eraseObject(c, graphOutput("o2"));
         }},
        {"rename then graph removed", [&](ModificationContext& c) {
             graphOutput("o1")->identifier.setValue(c, "o1b");
             gb->graphOutputs.move(c, 0, 2);
             b->content.eraseObject(c, gb);
         }},
        {"node and graph removed", [&](ModificationContext& c) {
             b->content.eraseObject(c, gb);
             ga->compNodes.eraseObject(c, node);
         }},
        {"graph and reader removed", [&](ModificationContext& c) {
             ga->compNodes.eraseObject(c, reader);
             b->content.eraseObject(c, gb);
         }},
        {"package of the graph removed after a rename", [&](ModificationContext& c) {
             graphOutput("o1")->identifier.setValue(c, "o1b");
             root()->content.eraseObject(c, b);
         }},
        {"package of the instance removed, then the graph edited", [&](ModificationContext& c) {
             root()->content.eraseObject(c, a);
             graphOutput("o1")->identifier.setValue(c, "o1b");
             gb->graphOutputs.eraseObject(c, graphOutput("o2"));
             gb->paramInputs.eraseObject(c, gb->paramInputs.itemAt(0));
         }},
        {"both packages removed", [&](ModificationContext& c) {
             root()->content.eraseObject(c, b);
             root()->content.eraseObject(c, a);
         }},
        {"graph moved into the instance's package and renamed output", [&](ModificationContext& c) {
             Ptv::Data::ContainerListBase::moveToList(c, b->content, std::size_t(b->content.indexOf(gb)), a->content, 0);
             graphOutput("o1")->identifier.setValue(c, "o1b");
         }},
        {"graph renamed away, output renamed, renamed back", [&](ModificationContext& c) {
             gb->identifier.setValue(c, "gz");
             graphOutput("o1")->identifier.setValue(c, "o1b");
             gb->identifier.setValue(c, "gb");
         }},
    };
    for (const auto& [name, edit] : shapes) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = name + ", " + BehaviorTest::frameName(frame);
            SCOPED_TRACE(step);
            const bool holds = BehaviorTest::runInFrame(services, frame, edit, &ga->attributes.description);
            if (holds)
                ASSERT_TRUE(services.undoLast());
            services.executed.clear();
            expectInStepAndFollowing(step);
        }
    }
}

// A listener of the instanced graph's outputs, hearing an output's rename
// (first of all listeners), removes the instance node, or the instanced
// graph, or the reading node and renames another output, in every frame:
// where the edit holds with the reader's removal the controller is as one
// built afresh; afterwards everything is as before and follows later edits.
TEST_F(FrameFixture, AListenerRemovingTheNodeOrTheGraphWhileARenameIsDelivered)
{
    ASSERT_NE(controller(), nullptr);
    before = dataText();
    for (int what = 0; what < 3; ++what) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = std::to_string(what) + ", " + BehaviorTest::frameName(frame);
            SCOPED_TRACE(step);
            bool done = false;
            Ptv::Data::ListenerBridge<0, 3> hearer;
            hearer.connect([&](const Ptv::Data::DataMessage& message) {
                if (done || !message.context)
                    return;
                done = true;
                if (what == 0 && node->parent())
                    ga->compNodes.eraseObject(*message.context, node);
                if (what == 1 && gb->parent())
                    b->content.eraseObject(*message.context, gb);
                if (what == 2 && node->parent()) {
                    ga->compNodes.eraseObject(*message.context, reader);
                    graphOutput("o3")->identifier.setValue(*message.context, "o3z");
                }
            });
            gb->graphOutputs.addListener(hearer);
            const bool holds = BehaviorTest::runInFrame(
                services, frame, [&](ModificationContext& c) { graphOutput("o1")->identifier.setValue(c, "o1b"); },
                &ga->attributes.description);
            gb->graphOutputs.removeListener(&hearer);
            if (holds) {
                if (what == 2)
                    expectAsBuiltAfresh(step);
                ASSERT_TRUE(services.undoLast());
            }
            services.executed.clear();
            expectInStepAndFollowing(step);
        }
    }
}

// Two instance nodes of gb in ga, an instance of gb in gc and an instance
// of gc in gd (an instance of a graph holding an instance), through edits
// of several of them in one edit, in every frame: each instance is as
// fresh builds give while the edit holds and afterwards, and follows a
// later rename.
TEST_F(FrameFixture, TwoInstancesOfOneGraphAndAnInstanceOfAnInstanceInEveryFrame)
{
    ASSERT_NE(controller(), nullptr);
    CompNode* second = BehaviorTest::addInstanceNode(services, *ga, *gb);
    // gc (in a) holds an instance of gb; gd (in b) instances gc.
    Graph* gc = BehaviorTest::addGraph(*a, "gc", 40, {{"c1", 41, 1}});
    CompNode* inner = nullptr;
    services.edit([&](ModificationContext& context) {
        inner = DataController::createInstanceNode(context, *gc, Ptv::Data::DataPointerBox<Graph>(gb));
    });
    Graph* gd = BehaviorTest::addGraph(*b, "gd", 50, {});
    CompNode* outer = nullptr;
    services.edit([&](ModificationContext& context) {
        outer = DataController::createInstanceNode(context, *gd, Ptv::Data::DataPointerBox<Graph>(gc));
    });
    ASSERT_NE(inner, nullptr);
    ASSERT_NE(outer, nullptr);
    services.executed.clear();
    const auto forEachNode = [&](const std::string& step) {
        CompNode* const kept = node;
        Graph* const keptGraph = ga;
        Graph* const keptInstanced = gb;
        for (CompNode* each : {kept, second, inner}) {
            if (!each->isAttachedToRoot())
                continue;
            SCOPED_TRACE(each == kept ? "first" : each == second ? "second" : "inner");
            node = each;
            ga = static_cast<Graph*>(each->parent()->parent());
            expectSynchronised(step);
            expectAsBuiltWhole(step);
        }
        node = outer;
        ga = gd;
        gb = gc;
        if (gc->isAttachedToRoot() && gc->identifier.value() == "gc") {
            expectSynchronised(step + " (outer)");
            expectAsBuiltWhole(step + " (outer)");
        }
        node = kept;
        ga = keptGraph;
        gb = keptInstanced;
    };
    forEachNode("at the start");
    const std::string start = dataText();
    const std::vector<std::pair<std::string, std::function<void(ModificationContext&)>>> shapes = {
        {"swap and remove the second node", [&](ModificationContext& c) {
             graphOutput("o1")->identifier.setValue(c, "o2x");
             graphOutput("o2")->identifier.setValue(c, "o1");
             graphOutput("o2x")->identifier.setValue(c, "o2");
             ga->compNodes.eraseObject(c, second);
         }},
        {"remove the inner node, rename gc's output, rename gb's", [&](ModificationContext& c) {
             gc->compNodes.eraseObject(c, inner);
             gc->graphOutputs.itemAt(0)->identifier.setValue(c, "c1b");
             graphOutput("o3")->identifier.setValue(c, "o3b");
         }},
        {"gc removed, gb output removed", [&](ModificationContext& c) {
             a->content.eraseObject(c, gc);
             gb->graphOutputs.eraseObject(c, graphOutput("o1"));
         }},
        {"gc renamed to gb's name in a", [&](ModificationContext& c) {
             gc->identifier.setValue(c, "gb");
             graphOutput("o1")->identifier.setValue(c, "o1b");
         }},
    };
    for (const auto& [name, edit] : shapes) {
        for (const BehaviorTest::Frame frame : BehaviorTest::allFrames()) {
            const std::string step = name + ", " + BehaviorTest::frameName(frame);
            SCOPED_TRACE(step);
            const bool holds = BehaviorTest::runInFrame(services, frame, edit, &ga->attributes.description);
            if (holds) {
                forEachNode(step + " held");
                ASSERT_TRUE(services.undoLast());
            }
            services.executed.clear();
            EXPECT_EQ(dataText(), start);
            forEachNode(step + " after");
            rename("o1", "o1z");
            forEachNode(step + " renamed");
            ASSERT_TRUE(services.undoLast());
            services.executed.clear();
        }
    }
}

// The controller of the graph holding the instance is asked for while the
// graph is deleted (the deletion not yet undone), or inside an edit that
// deleted it and is then cancelled: once the graph is back, the instance
// node's controller follows the instanced graph as one built afresh does
// (it waited for its own graph to come back, not for the instanced one).
TEST_F(FrameFixture, AControllerAskedForWhileItsGraphIsDeletedFollowsOnceItIsBack)
{
    ASSERT_NE(controller(), nullptr);
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undone" : "rolled back");
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
        Package* holder = a;
        if (undo) {
            services.edit([&](ModificationContext& context) { a->content.eraseObject(context, ga); });
            ASSERT_EQ(ga->parent(), nullptr);
            ASSERT_NE(controller(), nullptr);
            EXPECT_TRUE(controller()->isGhost());
            ASSERT_TRUE(services.undoLast());
        } else {
            services.modifier->executeModification(
                [&](ModificationContext& context) {
                    services.commands->execute(Ptv::Core::ICommand::SPtr(new Ptv::Data::CommandDataModification(
                        [&](ModificationContext& inner) {
                            holder->content.eraseObject(inner, ga);
                            return true;
                        },
                        QStringLiteral("Nested"))));
                    EXPECT_NE(controller(), nullptr);
                    context.cancel();
                    return false;
                },
                QStringLiteral("Cancelled"));
        }
        services.executed.clear();
        ASSERT_TRUE(ga->isAttachedToRoot());
        expectSynchronised("back");
        expectAsBuiltWhole("back");
        expectAsBuiltAfresh("back");
    }
}

} // namespace InstanceLifecycleTest
