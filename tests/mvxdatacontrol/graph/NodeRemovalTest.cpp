#include <algorithm>

#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GraphRemovalIndex.h"
#include "mvxdatacontrol/graph/ListErasePositions.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"
#include "mvxdatacontrol/params/InputsController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Connection;

namespace {

class NodeRemovalTest : public GraphFixture
{
protected:
    void SetUp() override { load(); }

    std::vector<std::string> connectionsOf(std::uint32_t uid) const
    {
        std::vector<std::string> result;
        for (Ptv::Data::BaseObject* child : node(uid)->connections) {
            auto* connection = static_cast<Connection*>(child);
            result.push_back(connection->identifier.value() + "<-" + std::to_string(connection->connRef.value()));
        }
        return result;
    }
    std::vector<std::string> guiObjectNames() const
    {
        std::vector<std::string> names;
        for (Ptv::Data::BaseObject* child : graph->guiObjects)
            names.push_back(static_cast<Ptv::MVXData::Content::GUIObject*>(child)->guiName.value());
        return names;
    }
};

} // namespace

TEST_F(NodeRemovalTest, RemovingANodeTakesItsReadersConnectionsAndEveryPinnedGuiObject)
{
    CompGraphController* graphController = controller();
    graphController->removeNode(nodeController(50), false);
    EXPECT_EQ(services.commandsNamed("Remove Node").size(), 1);
    EXPECT_EQ(node(50), nullptr);
    EXPECT_TRUE(connectionsOf(54).empty()) << "the Dot read from the blend";
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"free"})) << "both objects pinned to the node go";
    EXPECT_EQ(graphController->findNodeController(50), nullptr);
    EXPECT_EQ(graphController->pendingDeletionCount(), 0u) << "deleted at the end of the modification";
    expectInStepWithData();

    graphController = controller();
    ASSERT_TRUE(undo());
    EXPECT_NE(node(50), nullptr);
    EXPECT_EQ(connectionsOf(54), (std::vector<std::string>{"input<-50"}));
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
    ASSERT_NE(graphController->findNodeController(50), nullptr);
    expectInStepWithData();
    ASSERT_TRUE(redo());
    EXPECT_EQ(node(50), nullptr);
    expectInStepWithData();
}

// The graph controller keeps what removals look up between them: removing
// nodes one by one walks the graph once. A change made between two
// removals, or earlier in the modification of a removal, an undo, and a
// removal rolled back, each make it walk again, so that nothing hanging on
// a removed node is left behind.
TEST_F(NodeRemovalTest, KeptRemovalIndexFollowsEveryOtherChange)
{
    CompGraphController* graphController = controller();
    const auto pin = [this](Ptv::Data::ModificationContext& context, const char* name, std::uint32_t uid) {
        auto* object = new Ptv::MVXData::Content::GUIObject;
        object->type.setValueNoHistory("COMMENT");
        object->dependency.setValueNoHistory("node?" + std::to_string(uid));
        object->guiName.setValueNoHistory(name);
        graph->guiObjects.pushBack(context, object);
    };
    graphController->removeNode(nodeController(55), false);
    ASSERT_NE(graphController->removalIndex(), nullptr);
    const std::size_t walks = graphController->removalIndex()->walks();
    graphController->removeNode(nodeController(53), false);
    EXPECT_EQ(graphController->removalIndex()->walks(), walks) << "nothing else changed in between";

    // Between two removals: a reader of the Dot and a comment pinned to it.
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            pin(context, "late", 54);
            return createConnection(context, *node(52), "input", 54, 0);
        },
        QStringLiteral("Edit"));
    ASSERT_EQ(connectionsOf(52), (std::vector<std::string>{"input<-54"}));
    graphController->removeNode(nodeController(54), false);
    EXPECT_TRUE(connectionsOf(52).empty());
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
    EXPECT_GT(graphController->removalIndex()->walks(), walks);

    // Earlier in the same modification as the removal.
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            pin(context, "same", 52);
            ObjectBoxList objects{ObjectBoxList::value_type(node(52))};
            removeGraphObjectsChange(context, *graph, objects, false);
            return true;
        },
        QStringLiteral("Edit and remove"));
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
    EXPECT_TRUE(connectionsOf(50).empty());

    // Undone, the input node and its reader are back; removed again, both go.
    ASSERT_TRUE(undo());
    ASSERT_EQ(connectionsOf(50), (std::vector<std::string>{"destination<-52"}));
    graphController->removeNode(nodeController(52), false);
    EXPECT_TRUE(connectionsOf(50).empty());
    ASSERT_TRUE(undo());

    // A removal rolled back leaves everything in place for the next one.
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            ObjectBoxList objects{ObjectBoxList::value_type(node(50))};
            removeGraphObjects(*graph, objects, context);
            return false;
        },
        QStringLiteral("Rolled back"));
    ASSERT_NE(node(50), nullptr);
    ASSERT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
    graphController->removeNode(nodeController(50), false);
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"free"}));
    EXPECT_EQ(node(50), nullptr);
    expectInStepWithData();
}

TEST_F(NodeRemovalTest, RemovingInputAndOutputNodesRemovesTheirInterfaceEntries)
{
    CompGraphController* graphController = controller();
    graphController->removeNode(nodeController(52), false);
    EXPECT_EQ(graph->paramInputs.size(), 1u);
    EXPECT_EQ(graph->primaryInput.value(), 0u) << "the removed input was the primary one";
    EXPECT_EQ(graphController->getInputsController()->getInputCount(), 1);
    graphController->removeNode(nodeController(53), false);
    ASSERT_EQ(graph->graphOutputs.size(), 1u);
    EXPECT_EQ(static_cast<Ptv::MVXData::Content::GraphOutput*>(graph->graphOutputs.front())->uid.value(), 41u);
    ASSERT_EQ(graph->root.rootOutputs.size(), 1u);
    EXPECT_EQ(static_cast<Ptv::MVXData::Content::RootOutput*>(graph->root.rootOutputs.front())->output.value(), 41u);
    EXPECT_EQ(graphController->getOutputControllers().size(), 1u);
    EXPECT_EQ(graphController->getRootOutputs().size(), 1u);
    expectInStepWithData();

    graphController = controller();
    ASSERT_TRUE(undo());
    EXPECT_EQ(graph->graphOutputs.size(), 2u);
    EXPECT_EQ(graph->root.rootOutputs.size(), 2u);
    services.executed.removeLast();
    ASSERT_TRUE(undo());
    EXPECT_EQ(graph->primaryInput.value(), 30u);
    EXPECT_EQ(graphController->getInputsController()->getInputCount(), 1);
    EXPECT_EQ(graphController->getInputsController()->getEntryInputCount(), 1);
    expectInStepWithData();
}

TEST_F(NodeRemovalTest, KeepFlowReconnectsAroundTheNodeInOneUndoStep)
{
    CompGraphController* graphController = controller();
    // Chain: input 52 -> blend 50 (destination, its primary input) -> Dot 54.
    graphController->removeNode(nodeController(50), true);
    EXPECT_EQ(connectionsOf(54), (std::vector<std::string>{"input<-52"}));
    EXPECT_EQ(services.commandsNamed("Remove Node").size(), 1);
    expectInStepWithData();
    ASSERT_TRUE(undo());
    EXPECT_EQ(connectionsOf(54), (std::vector<std::string>{"input<-50"}));
    expectInStepWithData();
}

TEST_F(NodeRemovalTest, KeepFlowThroughTwoRemovedNodes)
{
    controller();
    GraphEdits::run(
        [this](Ptv::Data::ModificationContext& context) {
            ObjectBoxList objects{ObjectBoxList::value_type(node(50)), ObjectBoxList::value_type(node(54))};
            removeGraphObjectsChange(context, *graph, objects, true);
            return true;
        },
        QStringLiteral("Remove Nodes"));
    EXPECT_EQ(connectionsOf(53), (std::vector<std::string>{"inputNodeOutput<-52"}));
    expectInStepWithData();
}

TEST_F(NodeRemovalTest, ObjectsDetachedByAnEarlierEntryAreSkipped)
{
    controller();
    Connection* own = static_cast<Connection*>(node(50)->connections.front());
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            ObjectBoxList objects{ObjectBoxList::value_type(node(50)), ObjectBoxList::value_type(own)};
            return removeGraphObjects(*graph, objects, context);
        },
        QStringLiteral("Remove Objects"));
    ASSERT_TRUE(undo());
    EXPECT_EQ(connectionsOf(50), (std::vector<std::string>{"destination<-52"})) << "the node came back with its link";
}

TEST_F(NodeRemovalTest, RemovingAGhostOrDetachedNodeDoesNothing)
{
    CompGraphController* graphController = controller();
    graphController->removeNode(nullptr, false);
    EXPECT_TRUE(services.commandsNamed("Remove Node").isEmpty());
    int dependents = 0;
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            dependents = removeDependentGuiObject(*graph, {999}, context);
            return true;
        },
        QStringLiteral("Nothing"));
    EXPECT_EQ(dependents, 0);
    EXPECT_EQ(graph->guiObjects.size(), 3u);
}

TEST_F(NodeRemovalTest, ErasePositionsFollowEarlierErasuresAndRefuseStrangers)
{
    controller();
    std::vector<Ptv::Data::BaseObject*> objects(graph->guiObjects.begin(), graph->guiObjects.end());
    ASSERT_EQ(objects.size(), 3u);
    ListErasePositions positions(graph->guiObjects);
    EXPECT_FALSE(positions.isMarked(objects[0]));
    EXPECT_TRUE(positions.mark(objects[0]));
    EXPECT_TRUE(positions.isMarked(objects[0]));
    EXPECT_FALSE(positions.isMarked(objects[1]));
    EXPECT_FALSE(positions.mark(graph)) << "not one of the children";
    EXPECT_FALSE(positions.isMarked(graph));

    struct Step
    {
        std::size_t object;
        bool erased;
        std::vector<std::string> left;
    };
    const std::vector<Step> steps{
        {1, true, {"first", "second"}},
        {2, true, {"first"}},
        {1, false, {"first"}},
        {0, true, {}},
        {0, false, {}},
    };
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            for (const Step& step : steps) {
                EXPECT_EQ(positions.erase(context, objects[step.object]), step.erased) << step.object;
                EXPECT_EQ(guiObjectNames(), step.left) << step.object;
            }
            EXPECT_FALSE(positions.erase(context, graph)) << "not one of the children";
            return true;
        },
        QStringLiteral("Erase"));
    EXPECT_TRUE(positions.isMarked(objects[0])) << "marks stay after the erasure";
    ASSERT_TRUE(undo());
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
}

TEST_F(NodeRemovalTest, ErasePositionsOfSomeChildrenFollowOnlyThose)
{
    controller();
    std::vector<Ptv::Data::BaseObject*> objects(graph->guiObjects.begin(), graph->guiObjects.end());
    ASSERT_EQ(objects.size(), 3u);
    struct Step
    {
        std::size_t object;
        bool erased;
        std::vector<std::string> left;
    };
    struct Case
    {
        const char* name;
        /// The children followed (indexes into objects; 3 is the graph,
        /// which is not a child; repeats are allowed).
        std::vector<std::size_t> followed;
        std::vector<Step> steps;
    };
    const std::vector<Case> cases{
        {"the outer two",
         {2, 0},
         {{1, false, {"first", "free", "second"}}, {2, true, {"first", "free"}}, {0, true, {"free"}}}},
        {"the last two, front first",
         {1, 2},
         {{1, true, {"first", "second"}}, {2, true, {"first"}}, {0, false, {"first"}}}},
        {"the middle one, twice, and a stranger",
         {1, 3, 1},
         {{0, false, {"first", "free", "second"}}, {1, true, {"first", "second"}}, {1, false, {"first", "second"}}}},
        {"all, back first", {0, 1, 2}, {{2, true, {"first", "free"}}, {0, true, {"free"}}, {1, true, {}}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<const Ptv::Data::BaseObject*> followed;
        for (std::size_t at : test.followed)
            followed.push_back(at < objects.size() ? objects[at] : graph);
        ListErasePositions positions(graph->guiObjects, followed);
        for (std::size_t at = 0; at < objects.size(); ++at) {
            const bool isFollowed = std::count(test.followed.begin(), test.followed.end(), at) != 0;
            EXPECT_EQ(positions.mark(objects[at]), isFollowed) << at;
            EXPECT_EQ(positions.isMarked(objects[at]), isFollowed) << at;
        }
        EXPECT_FALSE(positions.mark(graph)) << "not one of the children";
        GraphEdits::run(
            [&](Ptv::Data::ModificationContext& context) {
                for (const Step& step : test.steps) {
                    EXPECT_EQ(positions.erase(context, objects[step.object]), step.erased) << step.object;
                    EXPECT_EQ(guiObjectNames(), step.left) << step.object;
                }
                EXPECT_FALSE(positions.erase(context, graph)) << "not one of the children";
                return true;
            },
            QStringLiteral("Erase"));
        ASSERT_TRUE(undo());
        EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
    }
}
