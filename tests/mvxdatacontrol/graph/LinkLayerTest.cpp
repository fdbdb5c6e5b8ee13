/*
 * Edits the links of a loaded test graph and compares the stored Connection lists of the nodes
 * with what the connector controllers report. Most edits run as commands, either through
 * GraphController::createLink and removeLink or through a data edit, and several tests then undo
 * them and expect the controllers to follow. The tests share the loaded graph's starting links:
 * node 52 feeds the "destination" input of the blend (50), the blend feeds the Dot (54), and the
 * Dot feeds output node 53. Later tests cover disabled nodes, invalidation passes, and the order
 * in which connectors and listeners announce a change.
 */
#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>
#include <new>

#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdata/content/Routing.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/ConnectionsListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Connection;

namespace {

class LinkLayerTest : public GraphFixture
{
protected:
    void SetUp() override { load(); }

    // Takes the node's first output. A null node or a node without outputs gives null, because
    // QList::value returns a default-constructed pointer for an index out of range.
    static OutputConnectorController* out(NodeController* node)
    {
        return node ? node->getOutputConnectorControllers().value(0) : nullptr;
    }
    // Looks the input up anew on each call, which matters in the variadic tests: their inputs come
    // and go with the links, so a connector pointer kept across an edit may no longer be in the
    // node.
    static InputConnectorController* in(NodeController* node, const std::string& identifier)
    {
        return node ? node->getInputConnectorController(identifier) : nullptr;
    }
    /// The node's effective connections as "identifier<-uid:output".
    std::vector<std::string> connectionsOf(std::uint32_t uid, bool gui = false) const
    {
        std::vector<std::string> result;
        CompNode* data = node(uid);
        // Both branches are cast to the common list type because the conditional operator needs
        // one type for its two results. The strings come out in list order, so comparisons with a
        // whole vector also check the order.
        auto& list = gui ? static_cast<Ptv::Data::ContainerList<Connection>&>(data->guiConnections)
                         : static_cast<Ptv::Data::ContainerList<Connection>&>(data->connections);
        for (Ptv::Data::BaseObject* child : list) {
            auto* connection = static_cast<Connection*>(child);
            result.push_back(connection->identifier.value() + "<-" + std::to_string(connection->connRef.value()) +
                             ":" + std::to_string(connection->connRefOutput.value()));
        }
        return result;
    }
    /// Runs a data edit as a command.
    bool edit(const GraphEdits::Edit& change) { return GraphEdits::run(change, QStringLiteral("Test Edit")); }
    // The pair says which input the given output passes through. With disable(54, "input", 64),
    // what hung on the Dot is fed by whatever feeds the Dot's "input", which is the blend.
    void disable(std::uint32_t uid, const std::string& input, std::uint32_t output)
    {
        edit([&](Ptv::Data::ModificationContext& context) {
            DisableNodeHelper::disableNode(context, *node(uid), {{input, output}});
            return true;
        });
    }
};

} // namespace

TEST_F(LinkLayerTest, CreateLinkIsOneConnectEditAndLinksBothConnectors)
{
    controller();
    NodeController* image = nodeController(52);
    NodeController* mask = nodeController(55);
    ASSERT_TRUE(GraphController::createLink(out(image), in(mask, "inputNodeOutput")));
    EXPECT_EQ(services.commandsNamed("Connect Nodes").size(), 1);
    // The comparison is with the whole list, so a second link on the node would fail it as well.
    EXPECT_EQ(connectionsOf(55), (std::vector<std::string>{"inputNodeOutput<-52:0"})) << "links from a node that is not an instance record output 0";
    EXPECT_TRUE(in(mask, "inputNodeOutput")->getConnectedNodes().contains(out(image)));
    EXPECT_TRUE(out(image)->getConnectedNodes().contains(in(mask, "inputNodeOutput")));
    EXPECT_EQ(graph->graphOutputs.size(), 2u);
    EXPECT_EQ(mask->getNodeType().typeFlags, 1) << "the output's channels follow the linked colour type";

    EXPECT_FALSE(GraphController::createLink(out(image), nullptr));
    EXPECT_FALSE(GraphController::createLink(out(nodeController(50)), in(nodeController(50), "source")))
        << "no link from a node to itself";
    // Still one: neither the missing input nor the link from a node to itself left a command
    // behind, so the undo below takes back the first link and not an empty step.
    EXPECT_EQ(services.commandsNamed("Connect Nodes").size(), 1);

    ASSERT_TRUE(undo());
    EXPECT_TRUE(connectionsOf(55).empty());
    // The same mask controller is asked after the undo, so the undo has to update the existing
    // connectors as well as the stored list.
    EXPECT_TRUE(in(mask, "inputNodeOutput")->getConnectedNodes().isEmpty());
    // Keep this check last. It rebuilds the controllers, so node and connector pointers fetched
    // earlier must not be used after it.
    expectInStepWithData();
}

TEST_F(LinkLayerTest, ConnectingAnInputReplacesItsLinkAndAMissingSourceKeepsIt)
{
    NodeController* blend = nodeController(50);
    ASSERT_TRUE(GraphController::createLink(out(nodeController(52)), in(blend, "source")));
    ASSERT_TRUE(GraphController::createLink(out(nodeController(52)), in(nodeController(54), "input")));
    // One entry only: the new link took the place of the one from the blend, which fed this input
    // when the graph was loaded.
    EXPECT_EQ(connectionsOf(54), (std::vector<std::string>{"input<-52:0"}));

    // A source uid that no node has: nothing changes and the edit reports it.
    const bool made = edit([this](Ptv::Data::ModificationContext& context) {
        // The result is handed on as the edit's own, which is how the refusal reaches the caller.
        // Edits that return true regardless would hide it.
        return createConnection(context, *node(54), "input", 999, 0);
    });
    EXPECT_FALSE(made);
    EXPECT_EQ(connectionsOf(54), (std::vector<std::string>{"input<-52:0"}));
}

// A node with many links (an instance's inputs) is asked of its key index
// before its links are read: an input linked again replaces its link, a
// new one is added, in edits of their own and several in one edit (where
// the index waits for the edit's end and the links are read).
TEST_F(LinkLayerTest, ConnectingAnInputOfAManyLinkedNodeReplacesOnlyItsOwnLink)
{
    // Counts links per input by cutting each string at '<', so "in5<-50:0" counts for "in5". The
    // number of keys alone would not show an input linked twice; its count of 2 does.
    const auto linked = [this] {
        std::map<std::string, int> count;
        for (const std::string& link : connectionsOf(54))
            ++count[link.substr(0, link.find('<'))];
        return count;
    };
    edit([this](Ptv::Data::ModificationContext& context) {
        for (int i = 0; i < 40; ++i)
            createConnection(context, *node(54), "in" + std::to_string(i), 52, 0);
        return true;
    });
    // 40 new inputs, "in0" to "in39", plus the "input" link the Dot already had.
    ASSERT_EQ(linked().size(), 41u);
    // The first, the last and a middle one of the added inputs, each replaced in an edit of its
    // own.
    for (const int i : {0, 39, 20}) {
        edit([this, i](Ptv::Data::ModificationContext& context) {
            return createConnection(context, *node(54), "in" + std::to_string(i), 50, 0);
        });
    }
    edit([this](Ptv::Data::ModificationContext& context) {
        // The second "late" link must find the first although both are made in the same edit. If
        // it did not, "late" would be counted twice below. "in5" covers the other case, a link
        // that was there before the edit began.
        createConnection(context, *node(54), "late", 52, 0);
        createConnection(context, *node(54), "late", 50, 0);
        createConnection(context, *node(54), "in5", 50, 0);
        return true;
    });
    // Adds one more input after the mixed edit has ended, so the lookup must again answer
    // correctly for an input that has no link.
    edit([this](Ptv::Data::ModificationContext& context) {
        return createConnection(context, *node(54), "later", 52, 0);
    });
    const std::map<std::string, int> count = linked();
    // 41 from before plus "late" and "later". The inputs linked again, 0, 39, 20 and 5, replace
    // their links and add nothing.
    EXPECT_EQ(count.size(), 43u);
    for (const auto& [input, links] : count)
        EXPECT_EQ(links, 1) << input;
    const std::vector<std::string> links = connectionsOf(54);
    // "in1" stands for the inputs that were not linked again: it must still have its first source,
    // node 52.
    for (const char* expected : {"in0<-50:0", "in39<-50:0", "in20<-50:0", "in5<-50:0", "late<-50:0", "later<-52:0",
                                 "in1<-52:0"})
        EXPECT_NE(std::find(links.begin(), links.end(), expected), links.end()) << expected;
}

TEST_F(LinkLayerTest, DisconnectRemovesExactlyTheLinkBetweenTheTwoConnectors)
{
    NodeController* blend = nodeController(50);
    InputConnectorController* destination = in(blend, "destination");
    // Counted up front so that the checks measure only the commands added by this test.
    const int before = services.commandsNamed("Disconnect Nodes").size();
    // The Dot's output does not feed the destination: nothing is cut.
    EXPECT_FALSE(GraphController::removeLink(out(nodeController(54)), destination));
    EXPECT_EQ(connectionsOf(50), (std::vector<std::string>{"destination<-52:62"}));
    EXPECT_EQ(services.commandsNamed("Disconnect Nodes").size(), before);
    // An input without a link: nothing to disconnect.
    EXPECT_FALSE(GraphController::removeLink(out(nodeController(52)), in(blend, "source")));
    // The right pair, in either order.
    EXPECT_TRUE(GraphController::removeLink(destination, out(nodeController(52))));
    EXPECT_TRUE(connectionsOf(50).empty());
    EXPECT_TRUE(destination->getConnectedNodes().isEmpty());
    // Three calls but one new command: the two that found no matching link left none.
    EXPECT_EQ(services.commandsNamed("Disconnect Nodes").size(), before + 1);
}

TEST_F(LinkLayerTest, CanConnectRefusesCyclesAndDuplicates)
{
    NodeController* image = nodeController(52);
    NodeController* blend = nodeController(50);
    NodeController* dot = nodeController(54);
    EXPECT_FALSE(dot->canConnect(blend, "source", 0)) << "the blend feeds the Dot: a cycle";
    EXPECT_FALSE(blend->canConnect(blend, "source", 0));
    EXPECT_FALSE(image->canConnect(blend, "destination", 62)) << "the link exists";
    // The same source and output as the refused duplicate, but into a free input, so the refusal
    // above concerns that one link and not the pair of nodes.
    EXPECT_TRUE(image->canConnect(blend, "source", 62));
    EXPECT_TRUE(image->canConnect(blend, "source", 777)) << "no such output";
}

TEST_F(LinkLayerTest, TypeCompatibilityTable)
{
    // Value inputs on the blend node, through its input values.
    edit([this](Ptv::Data::ModificationContext& context) {
        // Only the first pair names its type; the list takes its element type from it, and the
        // second pair is converted to match.
        for (auto [identifier, type] : {std::pair<const char*, unsigned>{"#f1", 256u}, {"#b", 4u}}) {
            auto* value = new Ptv::MVXData::Content::CompInputValue;
            // The fields are filled without a context while the object is still outside the graph;
            // pushBack is the step that takes part in the edit.
            value->identifier.setValueNoHistory(identifier);
            value->type.setValueNoHistory(type);
            node(50)->inputValues.pushBack(context, value);
        }
        return true;
    });
    CompGraphController* graphController = controller();
    NodeController* blend = nodeController(50);
    // The three inputs "source", "destination" and "opacity", followed by "#f1" and "#b" in the
    // order they were added.
    EXPECT_EQ(blend->getInputConnectorControllers().size(), 5u) << "description inputs, then one per input value";
    EXPECT_EQ(blend->getInputConnectorControllers().back()->getIdentifier(), "#b");
    auto* floats3 = graphController->addInputNode("f3", 1024, {});
    auto* floats1 = graphController->addInputNode("f1", 256, {});
    auto* grey = graphController->addInputNode("g", 2, {});
    // A second blend without links. The loaded one already has its "destination" linked, so it
    // could not show how a variable input answers while the primary input is free.
    auto* other = graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND);
    ASSERT_TRUE(floats3 && floats1 && grey && other);

    struct TypeCase
    {
        const char* name;
        NodeController* source;
        NodeController* target;
        std::string input;
        bool expected;
    };
    // The rows only ask and make no link, so they don't affect one another. The type numbers match
    // those given above: 256 into "#f1" (256) is accepted, 256 into "#b" (4) is not.
    const std::vector<TypeCase> cases = {
        {"anything to an output node", blend, nodeController(55), "inputNodeOutput", true},
        {"anything to a Dot", floats3, nodeController(54), "input", true},
        {"float1 to float1", floats1, blend, "#f1", true},
        {"float1 to boolean", floats1, blend, "#b", false},
        {"float3 input node to an image input", floats3, other, "source", false},
        {"colour to a greyscale-only input", blend, other, "opacity", false},
        {"colour to a variable input, primary unlinked", nodeController(52), other, "source", true},
    };
    for (const TypeCase& c : cases)
        EXPECT_EQ(c.source->isTypeCompatible(out(c.source)->getIdentifier(), c.input, c.target), c.expected) << c.name;

    // Linking the primary input changes the answer for the other variable input: node 52 into
    // "source" was accepted in the last row of the table and is now refused.
    ASSERT_TRUE(GraphController::createLink(out(grey), in(other, "destination")));
    EXPECT_FALSE(nodeController(52)->isTypeCompatible("unique_filter_output", "source", other))
        << "the linked primary input holds greyscale";
    // The linked input reports the type of its source, the 2 that the grey input node was created
    // with.
    EXPECT_EQ(in(other, "destination")->getConnectionInfo().typeFlags, 2);
}

TEST_F(LinkLayerTest, VariadicInputsGrowAndShrinkWithTheirLinks)
{
    CompGraphController* graphController = controller();
    auto* processor = graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_PIXELPROCESSOR);
    ASSERT_NE(processor, nullptr);
    // The count includes the template itself, so a node without links has 1. From there one free
    // copy is kept after the highest linked one: linking "input" adds "input:1", and linking that
    // adds "input:2".
    EXPECT_EQ(processor->getVariadicFamilies().at("input"), 1);
    NodeController* image = nodeController(52);
    ASSERT_TRUE(GraphController::createLink(out(image), in(processor, "input")));
    ASSERT_NE(in(processor, "input:1"), nullptr);
    EXPECT_EQ(in(processor, "input:1")->getLabel(), "Input Image 1");
    // A copy is placed right behind its template and not at the end of the inputs.
    EXPECT_EQ(processor->getInputConnectorIndex("input:1"), processor->getInputConnectorIndex("input") + 1);
    ASSERT_TRUE(GraphController::createLink(out(image), in(processor, "input:1")));
    ASSERT_NE(in(processor, "input:2"), nullptr);
    ASSERT_TRUE(GraphController::removeLink(out(image), in(processor, "input:1")));
    EXPECT_EQ(in(processor, "input:2"), nullptr);
    // "input:1" stays although its link is gone, because "input" is still linked and needs one
    // free copy after it. Only "input:2" goes, which brings the count from 3 to 2.
    EXPECT_EQ(processor->getVariadicFamilies().at("input"), 2);
    ASSERT_TRUE(undo());
    EXPECT_NE(in(processor, "input:2"), nullptr) << "the undo brings the link and the copy back";
}

TEST_F(LinkLayerTest, VariadicNumbersFromTheFileAreBoundedAndBadOnesIgnored)
{
    CompGraphController* graphController = controller();
    auto* processor = graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_PIXELPROCESSOR);
    ASSERT_NE(processor, nullptr);
    edit([&](Ptv::Data::ModificationContext& context) {
        // Written straight into the connection list, as a loaded file would have them, so that
        // createLink has no chance to refuse them. Only "input:3" is a usable number; the huge,
        // the non-numeric and the negative one must not add inputs.
        for (const char* identifier : {"input:2000000000", "input:x", "input:-3", "input:3"}) {
            auto* connection = new Connection;
            connection->identifier.setValueNoHistory(identifier);
            connection->connRef.setValueNoHistory(52);
            node(processor->getNodeUid())->connections.pushBack(context, connection);
        }
        return true;
    });
    // The highest usable number is 3, and one free copy follows it, hence copies 1 to 4.
    EXPECT_EQ(processor->getVariadicFamilies().at("input"), 5) << "copies 1 to 4 beside the template";
    EXPECT_NE(in(processor, "input:4"), nullptr);
    EXPECT_EQ(processor->getInputConnectorControllers().size(), 5u);
}

TEST_F(LinkLayerTest, DisabledNodesKeepGuiLinksAndForwardEffectiveOnes)
{
    controller();
    disable(54, "input", 64);
    // The GUI list keeps the link to the disabled Dot, while the effective list checked next skips
    // it and names the blend, which feeds the Dot.
    EXPECT_EQ(connectionsOf(53, true), (std::vector<std::string>{"inputNodeOutput<-54:0"}));
    EXPECT_EQ(connectionsOf(53), (std::vector<std::string>{"inputNodeOutput<-50:0"}));
    // A link made from the disabled Dot: the GUI link and the forwarded one.
    ASSERT_TRUE(GraphController::createLink(out(nodeController(54)), in(nodeController(55), "inputNodeOutput")));
    EXPECT_EQ(connectionsOf(55, true), (std::vector<std::string>{"inputNodeOutput<-54:0"}));
    EXPECT_EQ(connectionsOf(55), (std::vector<std::string>{"inputNodeOutput<-50:0"}));
    // What the user sees: the output node is linked to the Dot.
    const QList<ConnectorController*> seen = findConnectedControllers(in(nodeController(55), "inputNodeOutput"));
    // The input now has an entry in both lists, but only one connector is reported, the one from
    // the GUI link.
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front()->getNodeController()->getNodeUid(), 54u);
    // Removing the GUI link removes the effective one with it.
    ASSERT_TRUE(GraphController::removeLink(out(nodeController(54)), in(nodeController(55), "inputNodeOutput")));
    EXPECT_TRUE(connectionsOf(55).empty());
    EXPECT_TRUE(connectionsOf(55, true).empty());
    // Enabling gives the downstream input its link to the Dot back.
    edit([this](Ptv::Data::ModificationContext& context) {
        DisableNodeHelper::enableNode(context, *node(54));
        return true;
    });
    EXPECT_EQ(connectionsOf(53), (std::vector<std::string>{"inputNodeOutput<-54:0"}));
    // With the Dot enabled the effective link says it all again, so no GUI link is left over to
    // disagree with it.
    EXPECT_TRUE(connectionsOf(53, true).empty());
}

TEST_F(LinkLayerTest, CyclicRoutingsInAFileDoNotHangLinkEdits)
{
    controller();
    // The Dot and the blend feed each other and both pass their input
    // through: a cycle of disabled nodes, as a damaged file may hold.
    disable(54, "input", 64);
    edit([this](Ptv::Data::ModificationContext& context) {
        // Closes the cycle by hand: the blend's "source" is fed by the Dot, the blend is disabled
        // and passes "source" through to output 60, and the Dot's GUI link points back at the
        // blend. A trace that did not remember where it had been would go 54, 50, 54 without end.
        auto* connection = new Connection;
        connection->identifier.setValueNoHistory("source");
        connection->connRef.setValueNoHistory(54);
        node(50)->connections.pushBack(context, connection);
        // The blend is already in the graph, so its field is changed through the context, unlike
        // those of the new objects around it.
        node(50)->disabled.setValue(context, 1u);
        auto* routing = new Ptv::MVXData::Content::Routing;
        routing->input.setValueNoHistory("source");
        routing->output.setValueNoHistory(60);
        node(50)->internalRouting.pushBack(context, routing);
        auto* gui = new Connection;
        gui->identifier.setValueNoHistory("input");
        gui->connRef.setValueNoHistory(50);
        node(54)->guiConnections.pushBack(context, gui);
        return true;
    });
    // Each of these traces the GUI links through the cycle.
    EXPECT_TRUE(GraphController::createLink(out(nodeController(52)), in(nodeController(54), "input")));
    EXPECT_TRUE(GraphController::removeLink(out(nodeController(52)), in(nodeController(54), "input")));
    edit([this](Ptv::Data::ModificationContext& context) {
        DisableNodeHelper::enableNode(context, *node(52));
        DisableNodeHelper::enableNode(context, *node(54));
        return true;
    });
    // Reaching this line is half of the test. Node 50 is left disabled, so enabling the Dot still
    // has a disabled neighbour to trace through.
    EXPECT_EQ(node(54)->disabled.value(), 0u);
}

TEST_F(LinkLayerTest, ADiamondAnnouncesItsSinkOncePerPass)
{
    CompGraphController* graphController = controller();
    std::vector<CompFilterNodeController*> nodes;
    for (int i = 0; i < 4; ++i)
        nodes.push_back(graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND));
    ASSERT_TRUE(GraphController::createLink(out(nodes[0]), in(nodes[1], "source")));
    ASSERT_TRUE(GraphController::createLink(out(nodes[0]), in(nodes[2], "source")));
    ASSERT_TRUE(GraphController::createLink(out(nodes[1]), in(nodes[3], "source")));
    ASSERT_TRUE(GraphController::createLink(out(nodes[2]), in(nodes[3], "destination")));
    int sink = 0;
    int middle = 0;
    // The slots write to local counters, so scoped connections are used: they are declared after
    // the counters and disconnect before those go out of scope.
    const boost::signals2::scoped_connection sinkCount = nodes[3]->invalidated.connect([&sink](const InvalidationContext&) { ++sink; });
    const boost::signals2::scoped_connection middleCount = nodes[1]->invalidated.connect([&middle](const InvalidationContext&) { ++middle; });
    nodes[0]->invalidate();
    // The sink is reached along two paths, 0-1-3 and 0-2-3, and must still announce the pass once.
    EXPECT_EQ(sink, 1);
    EXPECT_EQ(middle, 1);
    nodes[0]->invalidate();
    EXPECT_EQ(sink, 2) << "a new pass reaches it again";
}

TEST_F(LinkLayerTest, AReachedPassOfADeadOriginDoesNotCountForAnObjectAtItsAddress)
{
    controller();
    auto* blend = dynamic_cast<BaseNodeController*>(nodeController(50));
    // Both origins live in the same storage, one after the other: the second
    // has the first one's address whatever the allocator does. Both passes
    // are parts of one pass, so they share its id.
    const InvalidationContext pass;
    alignas(Connection) std::byte storage[sizeof(Connection)];
    // Built in place, so it has to be ended by an explicit destructor call and must not be
    // deleted.
    auto* first = new (storage) Connection;
    {
        // Made from the pass, so the context keeps its id while naming its own origin. The inner
        // scope ends these contexts before the object they refer to is destroyed.
        const InvalidationContext context{pass, InvalidationContext::ObjectBox(first)};
        blend->propagateInvalidation(context);
        EXPECT_TRUE(blend->isReachedInPass(context));
        const InvalidationContext again{pass, InvalidationContext::ObjectBox(first)};
        EXPECT_TRUE(blend->isReachedInPass(again)) << "the same live origin in the same pass";
    }
    first->~Connection();
    auto* second = new (storage) Connection;
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(storage));
    {
        const InvalidationContext context{pass, InvalidationContext::ObjectBox(second)};
        ASSERT_EQ(context.getId(), pass.getId());
        // Both the pass id and the origin's address equal those recorded for the first object, so
        // comparing these two alone would answer true and the blend would be skipped wrongly.
        EXPECT_FALSE(blend->isReachedInPass(context));
    }
    second->~Connection();
}

TEST_F(LinkLayerTest, AChangedSourceRelinksTheConnectors)
{
    controller();
    NodeController* blend = nodeController(50);
    edit([this](Ptv::Data::ModificationContext& context) {
        // Changes the stored link in place instead of removing it and adding another, so the
        // connectors must follow a change of its fields and not only additions and removals.
        auto* connection = static_cast<Connection*>(node(54)->connections.front());
        connection->connRef.setValue(context, 52);
        connection->connRefOutput.setValue(context, 62);
        return true;
    });
    InputConnectorController* dotInput = in(nodeController(54), "input");
    ASSERT_EQ(dotInput->getConnectedNodes().size(), 1);
    EXPECT_EQ(dotInput->getConnectedNodes().front(), out(nodeController(52)));
    EXPECT_FALSE(out(blend)->getConnectedNodes().contains(dotInput));
    ASSERT_TRUE(undo());
    // One undo restores both fields, since they were set in a single edit, and the connectors
    // fetched before it are still the ones in use.
    EXPECT_EQ(dotInput->getConnectedNodes().front(), out(blend));
    expectInStepWithData();
}

TEST_F(LinkLayerTest, ConnectionsListenerAnswersAnUnknownIdWithAnEmptyRecord)
{
    controller();
    auto* listener = Ptv::Data::findAttachedListener<ConnectionsListener>(&node(50)->connections);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->connectionCount(), 1u);
    const std::uint32_t id = listener->connectionIdAt(0);
    EXPECT_EQ(listener->connectionInfoById(id).connRef, 52u);
    // The list holds one connection, so the next id belongs to none. The answer is a
    // default-constructed record, which callers can compare against.
    EXPECT_EQ(listener->connectionInfoById(id + 1), ConnectionDataInfo());
}

TEST_F(LinkLayerTest, ClearingConnectorsAnnouncesEachOneWhileItStandsFirst)
{
    controller();
    NodeController* blend = nodeController(50);
    std::vector<std::string> announced;
    const boost::signals2::scoped_connection watching =
        blend->inputConnectorAboutToBeRemoved.connect([blend, &announced](std::uint64_t index) {
            // The index is still valid here because the signal comes before the removal. Sent
            // afterwards, it would name the next connector, or nothing for the last one.
            announced.push_back(blend->getInputConnectorControllers().at(qsizetype(index))->getIdentifier());
        });
    blend->clearInputConnectorControllers();
    EXPECT_EQ(announced, (std::vector<std::string>{"source", "destination", "opacity"}));
    EXPECT_TRUE(blend->getInputConnectorControllers().isEmpty());
    // The link into the destination forgot its connector as it left.
    for (const ConnectionController* link : controller()->getLinks()) {
        if (link->getTargetNodeUid() == 50) {
            // The link outlives its connector: it is still listed with its target uid, but must
            // not keep a pointer to the connector that left.
            EXPECT_EQ(link->getInputConnector(), nullptr);
        }
    }
}

// A listener that puts a connector back when the last one goes: the clear
// takes out the connectors there when it began and ends; the one put back
// stays. The listener stops after many calls, so that a clear chasing its
// additions still ends.
TEST_F(LinkLayerTest, ClearingConnectorsEndsAgainstAListenerThatKeepsOne)
{
    controller();
    auto* blend = dynamic_cast<BaseNodeController*>(nodeController(50));
    ASSERT_NE(blend, nullptr);
    int added = 0;
    const boost::signals2::scoped_connection keeping =
        blend->inputConnectorRemoved.connect([blend, &added](std::uint64_t) {
            // This signal comes after the removal, so the list is empty only once the last of the
            // three connectors has gone.
            if (added < 1000 && blend->getInputConnectorControllers().isEmpty()) {
                ++added;
                blend->insertInputConnectorController(new InputConnectorController(blend, "kept"), -1);
            }
        });
    blend->clearInputConnectorControllers();
    // Exactly one: the clear did not take out "kept" as well, which would have emptied the list
    // again and called for another.
    EXPECT_EQ(added, 1);
    ASSERT_EQ(blend->getInputConnectorControllers().size(), 1);
    EXPECT_EQ(blend->getInputConnectorControllers().front()->getIdentifier(), "kept");
}

// A link waits for its connector while it is gone: a connector of that
// identifier coming back is linked again, and one that leaves while slots
// watch it as well is forgotten before the slots hear of it.
TEST_F(LinkLayerTest, ALinkFollowsItsConnectorGoingAndComingBack)
{
    controller();
    auto* blend = dynamic_cast<BaseNodeController*>(nodeController(50));
    ASSERT_NE(blend, nullptr);
    OutputConnectorController* source = out(nodeController(52));
    std::vector<bool> linkedWhenAnnounced;
    const boost::signals2::scoped_connection watching =
        blend->inputConnectorAboutToBeRemoved.connect([&](std::uint64_t index) {
            // The pointer is only compared with the source's list, to see whether the link still
            // holds the connector at this moment.
            ConnectorController* leaving = blend->getInputConnectorControllers().at(qsizetype(index));
            linkedWhenAnnounced.push_back(source->getConnectedNodes().contains(leaving));
        });
    ASSERT_TRUE(source->getConnectedNodes().contains(in(blend, "destination")));
    const qsizetype linked = source->getConnectedNodes().size();
    blend->clearInputConnectorControllers();
    // "source" and "opacity" had no link to node 52. The entry for "destination" is the telling
    // one: it was linked before the clear and is already let go when the slot runs.
    EXPECT_EQ(linkedWhenAnnounced, (std::vector<bool>{false, false, false}));
    EXPECT_EQ(source->getConnectedNodes().size(), linked - 1);

    // A new object that shares only the identifier with the old connector, so the waiting link has
    // to find it by name.
    auto* back = new InputConnectorController(blend, "destination");
    blend->insertInputConnectorController(back, -1);
    ASSERT_EQ(back->getConnectedNodes().size(), 1);
    EXPECT_EQ(back->getConnectedNodes().front(), source);
    EXPECT_TRUE(source->getConnectedNodes().contains(back));
    EXPECT_EQ(source->getConnectedNodes().size(), linked);

    // Once linked again, its removal is followed as before.
    blend->removeInputConnectorController(back);
    EXPECT_FALSE(source->getConnectedNodes().contains(back));
    EXPECT_EQ(source->getConnectedNodes().size(), linked - 1);
    // Removing a connector takes it out of the node without deleting it, so the caller has to.
    delete back;
}

TEST_F(LinkLayerTest, ConnectionsListenerCallsTheGraphControllerFirstThenItsSlots)
{
    CompGraphController* graphController = controller();
    auto* listener = Ptv::Data::findAttachedListener<ConnectionsListener>(&node(54)->connections);
    ASSERT_NE(listener, nullptr);
    ASSERT_NE(listener->watcher(), nullptr) << "the graph controller hears the list directly";
    // Each slot sees whether the graph controller already followed.
    std::vector<std::string> heard;
    const boost::signals2::scoped_connection removed =
        listener->connectionRemoved.connect([&](Ptv::Data::ModificationContext&, std::uint32_t) {
            heard.push_back("removed, links " + std::to_string(graphController->linkCount()));
        });
    const boost::signals2::scoped_connection changed = listener->connectionChanged.connect(
        [&](const Ptv::Data::DataMessage&, const ConnectionDataInfo& before, const ConnectionDataInfo& after,
            std::uint32_t) {
            // True only if the Dot's input already points at the new source when the slot runs,
            // which needs the graph controller to have been called before it.
            const bool followed = in(nodeController(54), "input")->getConnectedNodes().value(0) ==
                                  out(nodeController(after.connRef));
            heard.push_back("changed " + std::to_string(before.connRef) + "->" + std::to_string(after.connRef) +
                            (followed ? ", followed" : ", not followed"));
        });
    // Taken before the edits, so that the removal slot can be expected to see one less and the
    // undos to restore the full number.
    const std::size_t links = graphController->linkCount();
    edit([this](Ptv::Data::ModificationContext& context) {
        auto* connection = static_cast<Connection*>(node(54)->connections.front());
        connection->connRef.setValue(context, 52);
        connection->connRefOutput.setValue(context, 62);
        return true;
    });
    edit([this](Ptv::Data::ModificationContext& context) {
        removeConnection(context, *static_cast<Connection*>(node(54)->connections.front()));
        return true;
    });
    // Two fields were set in the first edit but one change is announced, at its end and with both
    // records. The removal slot sees the link count already lowered.
    EXPECT_EQ(heard, (std::vector<std::string>{"changed 50->52, followed",
                                               "removed, links " + std::to_string(links - 1)}));
    expectInStepWithData();
    // That check rebuilt the controllers: the new graph controller follows
    // the undos.
    graphController = controller();
    // One undo for each edit: the first brings the removed link back, the second returns its
    // source to the blend.
    ASSERT_TRUE(undo());
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphController->linkCount(), links);
    expectInStepWithData();
}
