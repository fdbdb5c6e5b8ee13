/*
 * Removes nodes from the fixture's graph and checks that whatever hangs on them goes too, and
 * comes back on undo: links of their readers, pinned GUI objects and interface entries. Tests call
 * removeNode() on the graph controller, or the removal functions inside GraphEdits::run(), where a
 * callback returning false rolls the edit back. The controller keeps a GraphRemovalIndex between
 * removals, which random edits compare with one built afresh, and ListErasePositions is tested by
 * itself on the GUI objects. The tests rely on the chain 52, 50, 54, 53, each node feeding the
 * next.
 */
#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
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

// The helpers read the data in stored order, so an undo that brings an object back in the wrong
// place fails the comparison just as a lost object does.
class NodeRemovalTest : public GraphFixture
{
protected:
    void SetUp() override { load(); }

    // Gives "input<-50" for an input fed by node 50. The output of the source is not part of the
    // text, so links to two outputs of one node look alike here.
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

// Three things hang on node 50: the link of the Dot 54 and the GUI objects "first" and "second".
// One command has to take them all, or the Dot would go on naming a node that is gone.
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
    // "free" lies between the two pinned objects, so this holds only if each of them returns to
    // its own position and not to the end of the list.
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
    // Adds a comment pinned to a node through its dependency, "node?54" for the Dot. The fields
    // are set without history because the object is not in the graph yet; the pushBack() is the
    // part that undo reverses.
    const auto pin = [this](Ptv::Data::ModificationContext& context, const char* name, std::uint32_t uid) {
        auto* object = new Ptv::MVXData::Content::GUIObject;
        object->type.setValueNoHistory("COMMENT");
        object->dependency.setValueNoHistory("node?" + std::to_string(uid));
        object->guiName.setValueNoHistory(name);
        graph->guiObjects.pushBack(context, object);
    };
    // The first removal comes before the count is read, so any walk it needs is already in the
    // number that the later removals are measured against.
    graphController->removeNode(nodeController(55), false);
    ASSERT_NE(graphController->removalIndex(), nullptr);
    const std::size_t walks = graphController->removalIndex()->walks();
    graphController->removeNode(nodeController(53), false);
    EXPECT_EQ(graphController->removalIndex()->walks(), walks) << "nothing else changed in between";

    // Between two removals: a reader of the Dot and a comment pinned to it.
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            // Both changes hang something new on node 54: the comment, and a link that makes node
            // 52 read from it. The removal below has to find them through the kept index, as the
            // walk count must stay the same.
            pin(context, "late", 54);
            return createConnection(context, *node(52), "input", 54, 0);
        },
        QStringLiteral("Edit"));
    ASSERT_EQ(connectionsOf(52), (std::vector<std::string>{"input<-54"}));
    graphController->removeNode(nodeController(54), false);
    EXPECT_TRUE(connectionsOf(52).empty());
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
    EXPECT_EQ(graphController->removalIndex()->walks(), walks) << "the link and the comment were followed";

    // Earlier in the same modification as the removal.
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            // The comment and the removal share one modification, so the removal has to see a
            // change that is not finished yet. An index brought up to date only between
            // modifications would leave "same" behind.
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
    // One undo reverses the whole modification: the node and its reader's link return, and the
    // comment that was added and removed within it does not show up again.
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
    // The same node is removed again, this time for good. Had the index kept the state of the
    // cancelled removal, "first" and "second" would no longer be listed under node 50 and would
    // stay in the graph.
    graphController->removeNode(nodeController(50), false);
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"free"}));
    EXPECT_EQ(node(50), nullptr);
    expectInStepWithData();
}

// Node 52 stands for a parameter input and node 53 for a graph output. Each has entries in the
// interface of the graph, apart from the node itself, and these must go and return with it.
TEST_F(NodeRemovalTest, RemovingInputAndOutputNodesRemovesTheirInterfaceEntries)
{
    CompGraphController* graphController = controller();
    graphController->removeNode(nodeController(52), false);
    EXPECT_EQ(graph->paramInputs.size(), 1u);
    // The primary input is stored as a uid, 30 before the removal. It is set to 0 so that it does
    // not name an input that no longer exists.
    EXPECT_EQ(graph->primaryInput.value(), 0u) << "the removed input was the primary one";
    EXPECT_EQ(graphController->getInputsController()->getInputCount(), 1);
    graphController->removeNode(nodeController(53), false);
    ASSERT_EQ(graph->graphOutputs.size(), 1u);
    // Of two outputs the one with uid 41 is left. The remaining root output refers to it by that
    // uid, so both lists have to lose the matching entry and not simply the first or the last.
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
    // The command just undone is dropped from the list so that the next undo() reaches the earlier
    // removal, that of node 52. The primary input being 30 again confirms it.
    services.executed.removeLast();
    ASSERT_TRUE(undo());
    EXPECT_EQ(graph->primaryInput.value(), 30u);
    // The count is 1 here just as it was while node 52 was gone, and the input that returned
    // appears in getEntryInputCount(). The two counts therefore cover different inputs and must
    // not be added up from one another.
    EXPECT_EQ(graphController->getInputsController()->getInputCount(), 1);
    EXPECT_EQ(graphController->getInputsController()->getEntryInputCount(), 1);
    expectInStepWithData();
}

// With true as second argument, the readers of the removed node are linked to what its primary
// input read. Both the removal and the new link have to belong to one command, or the first undo
// would leave the Dot reading from the wrong node.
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

// Nodes 50 and 54 are neighbours in the chain 52, 50, 54, 53. Going around 54 alone would make 53
// read from 50, which is removed as well, so the source has to be followed on to 52.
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

// The list names node 50 and also a link that this node owns. Removing the node takes the link out
// of the graph with it, so the second entry has nothing left to erase and must not make the call
// fail.
TEST_F(NodeRemovalTest, ObjectsDetachedByAnEarlierEntryAreSkipped)
{
    controller();
    Connection* own = static_cast<Connection*>(node(50)->connections.front());
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            // The order matters: the owner comes first, so its link is already detached when its
            // turn comes. The result of the removal decides whether the edit is kept, and the undo
            // below needs it kept.
            ObjectBoxList objects{ObjectBoxList::value_type(node(50)), ObjectBoxList::value_type(own)};
            return removeGraphObjects(*graph, objects, context);
        },
        QStringLiteral("Remove Objects"));
    ASSERT_TRUE(undo());
    EXPECT_EQ(connectionsOf(50), (std::vector<std::string>{"destination<-52"})) << "the node came back with its link";
}

// A null controller is ignored without leaving a command, and a uid that no GUI object depends on
// gives a count of 0 with all three objects still in the list.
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

// The positions are taken once, from the full list, and have to stay right while the list shrinks.
// An object that is not a child, or that was erased before, is refused with false and leaves the
// list alone.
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
    // Objects 0, 1 and 2 are "first", "free" and "second". Erasing 1 moves "second" from position
    // 2 to 1, so the next step works only if the earlier erasure is taken off: 2 - 1 = 1. Using
    // the old position 2 would point past the end of a list of two. The repeated 1 and 0 return
    // false.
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
    // All the erasures were made in one modification, so one undo brings back the three objects in
    // their first order.
    ASSERT_TRUE(undo());
    EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
}

// The same class, told to follow only some of the children. For the others both mark() and erase()
// must return false, even though they are in the list.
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
    // In the second case "free" goes first, which moves "second" from 2 to 1, and "second" must
    // still be found there; "first" is in the list but was not asked for, so it is refused. In the
    // first case the back goes before the front and no position has to move.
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
        // An index beyond the list stands for the graph. A followed pointer that is not a child
        // must be passed over without disturbing the positions of the real ones.
        for (std::size_t at : test.followed)
            followed.push_back(at < objects.size() ? objects[at] : graph);
        ListErasePositions positions(graph->guiObjects, followed);
        for (std::size_t at = 0; at < objects.size(); ++at) {
            // Any number of mentions counts as followed, as with the middle object in {1, 3, 1}.
            // It can still be erased once only, which the steps of that case show.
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
        // The next case uses the same object pointers, so each one has to end with the three
        // objects back in the list.
        ASSERT_TRUE(undo());
        EXPECT_EQ(guiObjectNames(), (std::vector<std::string>{"first", "free", "second"}));
    }
}

namespace {

/// The index's entries as a fresh walk would make them: for every uid a
/// node has or a link or GUI object names, what reads from it and what is
/// pinned to it, each sorted (the kept index holds what it followed after
/// the walk's entries).
std::vector<std::string> removalIndexEntries(Ptv::MVXDataControl::GraphRemovalIndex& index, const Graph& graph)
{
    // A set gives each uid once and in ascending order, so two indexes are asked the same
    // questions in the same order. Uids that only a link or a GUI object names are included, which
    // brings out entries for nodes that are gone.
    std::set<std::uint32_t> uids;
    for (Ptv::Data::BaseObject* child : graph.compNodes) {
        auto* node = static_cast<CompNode*>(child);
        uids.insert(node->uid.value());
        visitNodeConnections(*node, [&](Connection* connection) { uids.insert(connection->connRef.value()); });
        // Shown links are added separately so that a uid named by nothing but a shown link is
        // asked for too.
        for (Ptv::Data::BaseObject* gui : node->guiConnections)
            uids.insert(static_cast<Connection*>(gui)->connRef.value());
    }
    for (Ptv::Data::BaseObject* child : graph.guiObjects) {
        std::uint32_t uid = 0;
        // The uid is used only when pinnedUid() returns true; an object that is pinned to no node
        // adds nothing, and 0 is not entered for it.
        if (GraphRemovalIndex::pinnedUid(*static_cast<Ptv::MVXData::Content::GUIObject*>(child), uid))
            uids.insert(uid);
    }
    std::vector<std::string> entries;
    for (const std::uint32_t uid : uids) {
        std::vector<std::string> readers;
        // A reader is written as owner and input: the link of node 50 from node 52 becomes "52 <-
        // 50.destination", with " (shown)" added if it lies in guiConnections. The mark keeps a
        // shown and an effective link of the same input apart.
        for (Connection* connection : index.readersOf(uid)) {
            // The parent of a link is the list that holds it, and the parent of that list is the
            // node. A link that has been detached, or whose list does not belong to a CompNode, is
            // written with owner 0 and so stands out in the comparison.
            const auto* owner = connection->parent() ? dynamic_cast<CompNode*>(connection->parent()->parent()) : nullptr;
            readers.push_back(std::to_string(owner ? owner->uid.value() : 0) + "." + connection->identifier.value() +
                              (owner && connection->parent() == &owner->guiConnections ? " (shown)" : ""));
        }
        for (Ptv::MVXData::Content::GUIObject* object : index.pinnedTo(uid))
            readers.push_back("pinned " + object->guiName.value());
        std::sort(readers.begin(), readers.end());
        for (const std::string& reader : readers)
            entries.push_back(std::to_string(uid) + " <- " + reader);
    }
    return entries;
}

} // namespace

// The kept index follows the edits that link, unlink, add nodes and pin
// comments between removals without walking the graph again, and what it
// holds is what a fresh walk finds after every step: random edits over
// seeds, undone and redone, rolled back, several in one modification,
// shown links hiding effective ones, nodes removed through it.
class KeptRemovalIndex : public NodeRemovalTest, public ::testing::WithParamInterface<unsigned>
{
};

// Runs 60 random steps on one graph. After each step the kept index is compared with a new one,
// and the number of walks shows whether it got there by following the change or by reading the
// graph again.
TEST_P(KeptRemovalIndex, FollowsLinksAndNodesWithoutWalking)
{
    using Ptv::MVXData::Content::GUIObject;
    const unsigned seed = GetParam();
    {
        CompGraphController* graphController = controller();
        GraphRemovalIndex* kept = graphController->removalIndex();
        ASSERT_NE(kept, nullptr);
        // The first walk is done here, before any count is read, so it is not charged to the first
        // step.
        kept->prepare();
        // All choices are drawn from this one generator, so a seed stands for one sequence of
        // edits and a failure can be repeated from the seed and the traced step.
        std::mt19937 random(seed);
        // The count must not be 0, as count - 1 would wrap around to the largest size_t. Links and
        // GUI objects are therefore tested for empty first, and erasing a node requires more than
        // two of them.
        const auto pick = [&random](std::size_t count) {
            return std::size_t(std::uniform_int_distribution<std::size_t>(0, count - 1)(random));
        };
        const auto nodes = [this] {
            std::vector<CompNode*> all;
            for (Ptv::Data::BaseObject* child : graph->compNodes)
                all.push_back(static_cast<CompNode*>(child));
            return all;
        };
        // Collects the effective links and the shown ones, so that erasing and redirecting below
        // reach both kinds.
        const auto connections = [this] {
            std::vector<Connection*> all;
            for (Ptv::Data::BaseObject* child : graph->compNodes) {
                auto* node = static_cast<CompNode*>(child);
                for (Ptv::Data::BaseObject* connection : node->connections)
                    all.push_back(static_cast<Connection*>(connection));
                for (Ptv::Data::BaseObject* connection : node->guiConnections)
                    all.push_back(static_cast<Connection*>(connection));
            }
            return all;
        };
        const char* const inputs[] = {"input", "destination", "source", "opacity"};
        int named = 0;
        // One random change of the links, nodes or comments.
        const auto change = [&](Ptv::Data::ModificationContext& context) {
            // Collected again for each change: within one modification an earlier change may have
            // erased a node or a link, and a list kept from before would still point to it.
            const std::vector<CompNode*> all = nodes();
            const std::vector<Connection*> links = connections();
            // Cases 0 and 1 share a branch, so making a link is twice as likely as any other
            // change and the graph does not run out of links too quickly. An 8 goes to the default
            // branch.
            switch (pick(9)) {
            case 0:
            case 1: {
                // Reader and source are drawn independently and may be the same node. The result
                // of createConnection() is not looked at, so the step goes on whether or not a
                // link was made.
                CompNode* reader = all[pick(all.size())];
                CompNode* source = all[pick(all.size())];
                createConnection(context, *reader, inputs[pick(4)], source->uid.value(), 0);
                return true;
            }
            case 2:
                if (!links.empty()) {
                    Connection* link = links[pick(links.size())];
                    // The parent is whichever list holds the link, connections or guiConnections,
                    // so this one call erases from either.
                    static_cast<Ptv::Data::ContainerListBase*>(link->parent())->eraseObject(context, link);
                }
                return true;
            case 3:
                // Only the value changes and no list does, so the index has to notice the new
                // source and move its entry from the old uid to the new one.
                if (!links.empty())
                    links[pick(links.size())]->connRef.setValue(context, all[pick(all.size())]->uid.value());
                return true;
            case 4: {
                // A shown link beside the effective one of the same input.
                CompNode* reader = all[pick(all.size())];
                auto* shown = new Connection;
                shown->identifier.setValueNoHistory(inputs[pick(4)]);
                shown->connRef.setValueNoHistory(all[pick(all.size())]->uid.value());
                reader->guiConnections.pushBack(context, shown);
                return true;
            }
            case 5: {
                auto* object = new GUIObject;
                object->type.setValueNoHistory("COMMENT");
                object->dependency.setValueNoHistory("node?" + std::to_string(all[pick(all.size())]->uid.value()));
                // The running number gives each comment a name of its own, so two comments pinned
                // to the same node remain distinct entries.
                object->guiName.setValueNoHistory("comment " + std::to_string(++named));
                graph->guiObjects.pushBack(context, object);
                return true;
            }
            case 6:
                if (!graph->guiObjects.empty()) {
                    auto* object = static_cast<GUIObject*>(graph->guiObjects.at(pick(graph->guiObjects.size())));
                    // Half of the time the object is pinned to another node, which is again a
                    // change of value without a change of list; otherwise it is erased.
                    if (pick(2) == 0)
                        object->dependency.setValue(context,
                                                    "node?" + std::to_string(all[pick(all.size())]->uid.value()));
                    else
                        graph->guiObjects.eraseObject(context, object);
                }
                return true;
            case 7: {
                // A node moved away with its links (not through the index).
                CompNode* node = all[pick(all.size())];
                if (all.size() > 2)
                    graph->compNodes.eraseObject(context, node);
                return true;
            }
            default:
                // Nothing the index holds.
                all[pick(all.size())]->userId.setValue(context, "user " + std::to_string(++named));
                return true;
            }
        };
        for (int step = 0; step < 60; ++step) {
            SCOPED_TRACE(step);
            // Read before the step and compared after it; the entries alone would not reveal a
            // walk, since they come out the same with or without one.
            const std::size_t walks = kept->walks();
            // A removal keeping the flow links around the nodes first, in
            // its own modification: those links wait there when the
            // removal starts, and the index walks the graph again.
            bool linksWaiting = false;
            // Of eight equally likely values, 6 and 7 both go to the default branch, a single
            // change kept as one step.
            switch (pick(8)) {
            case 0:
                graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND);
                break;
            case 1:
                // The result is not checked, as the very first step may be an undo with no command
                // to reverse.
                undo();
                break;
            case 2:
                redo();
                break;
            case 3: {
                // Removed through the index, which prepares it first.
                const std::vector<CompNode*> all = nodes();
                // The same draw is passed on as the request to keep the flow. When it is true, the
                // walk count is not compared for this step, but the entries still are.
                linksWaiting = pick(2) == 0;
                if (all.size() > 2)
                    graphController->removeNode(nodeController(all[pick(all.size())]->uid.value()), linksWaiting);
                break;
            }
            case 4:
                // Rolled back: nothing changes.
                GraphEdits::run(
                    [&](Ptv::Data::ModificationContext& context) {
                        change(context);
                        return false;
                    },
                    QStringLiteral("Rolled back"));
                break;
            case 5:
                // Several changes in one modification.
                GraphEdits::run(
                    [&](Ptv::Data::ModificationContext& context) {
                        // A later change can act on what an earlier one in the same modification
                        // made or erased, such as redirecting a link that is one change old.
                        for (int i = 0; i < 3; ++i)
                            change(context);
                        return true;
                    },
                    QStringLiteral("Several"));
                break;
            default:
                GraphEdits::run([&](Ptv::Data::ModificationContext& context) { return change(context); },
                                QStringLiteral("One"));
                break;
            }
            graphController = controller();
            kept = graphController->removalIndex();
            ASSERT_NE(kept, nullptr);
            kept->prepare();
            // Built on the graph as it is after the step and prepared at once, so its entries are
            // the ones expected from the kept index.
            GraphRemovalIndex fresh(*graph, false);
            fresh.prepare();
            // Fatal on purpose: an index that has gone wrong once would carry the difference
            // through the steps that follow and hide the one that caused it.
            ASSERT_EQ(removalIndexEntries(*kept, *graph), removalIndexEntries(fresh, *graph));
            if (!linksWaiting) {
                EXPECT_EQ(kept->walks(), walks) << "the change was followed";
            }
        }
        expectInStepWithData();
    }
}

// Range() leaves out its upper end, so the seeds are 1 to 12, and with 60 steps each that makes
// 720 steps.
INSTANTIATE_TEST_SUITE_P(Seeds, KeptRemovalIndex, ::testing::Range(1u, 13u));
