// The announcements of a compositing graph's controllers (the graph's
// CompGraphController and GraphController signals, a node's NodeController
// signals, a connector's ConnectorController ones, the graph's
// AttributesController) under every action of a listener from inside its
// call (ListenerSlotEdits.h): rebuilding the controllers or closing the view
// of the graph, adding and removing listeners, revoking itself, making the
// same change again, throwing, waiting for another thread that reads the
// emitter. The process lives, a listener connected after the acting one
// hears the announcement unless it was removed or the emitter ended before
// (then it is not called on the emitter's remains), an exception reaches the
// caller as the listener's own or stops in the data layer, the controllers
// stay in step with the data, and a later ordinary edit is heard.
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include <QPointF>

#include "GraphControllerFixture.h"
#include "core/UVTileCoordinate.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/AttributesController.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/ConnectorController.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/ParamsArray.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/OptionsController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/params/IParameterModifier.h"
#include "mvxdatacontrol/params/InputController.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/OutputController.h"
#include "mvxdatacontrol/params/TweakInputController.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "support/ListenerSlotEdits.h"
#include "support/TestSupport.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;

namespace {

// Declared ahead because the functions in DeliveryPoint take the fixture by reference, while the
// fixture's own definition comes after them.
class GraphListenerActionsTest;

/// A listener's connection to the live emitter, and a read of the emitter
/// for another thread.
struct Hearing
{
    // Kept so that the test can disconnect the acting listener or the one after it in the middle
    // of an announcement. Dropping the handle does not disconnect the slot.
    boost::signals2::connection connection;
    // Holds a raw pointer to the controller that was live when the listener connected, so it may
    // be called only until that controller is rebuilt or closed.
    std::function<void()> read;
};

using Slot = std::function<void()>;

/// One announcement of one emitter, and the ordinary operation that makes
/// it (`round` tells repeated ones apart: each makes a change of its own).
struct DeliveryPoint
{
    // Becomes part of the test name through tableCaseName, and gtest needs those names to be
    // unique within the suite.
    const char* name;
    // Looks the emitter up at each call instead of keeping it. After a rebuild or a closed view, a
    // further call therefore connects to the controller that exists then.
    std::function<Hearing(GraphListenerActionsTest&, const Slot&)> listen;
    std::function<void(GraphListenerActionsTest&, int round)> make;
};

// The generic lambda takes whatever arguments the signal passes and drops them, so one
// parameterless slot type serves every signal in the table. The slot is captured by copy and lives
// as long as its connection.
template <typename Signal>
boost::signals2::connection hear(Signal& signal, const Slot& slot)
{
    return signal.connect([slot](auto&&...) { slot(); });
}

// The parameter is a pair of indexes: first the row in deliveryPoints(), then the row in
// everyListenerAction().
class GraphListenerActionsTest : public GraphFixture,
                                 public testing::WithParamInterface<std::tuple<std::size_t, std::size_t>>
{
public:
    void SetUp() override { load(); }

    // The uid must name a node that is still in the graph, since the node controller is used
    // without a check. Callers ask again for each use, because a rebuild replaces the connector
    // controllers.
    OutputConnectorController* outputOf(std::uint32_t uid) const
    {
        return nodeController(uid)->getOutputConnectorControllers().value(0);
    }
    InputConnectorController* inputOf(std::uint32_t uid, const std::string& identifier) const
    {
        return nodeController(uid)->getInputConnectorController(identifier);
    }
    /// Removes the first of the graph's links that is left.
    void unlinkAny()
    {
        // The two arrays are read in pairs and walk the loaded chain 52 -> 50 -> 54 -> 53 from its
        // end: the first call cuts 54 from 53, the second 50 from 54, the third 52 from 50. A
        // fourth call finds nothing to remove and makes no announcement. All three nodes must
        // still be there.
        const std::uint32_t to[] = {53, 54, 50};
        const char* const inputs[] = {"inputNodeOutput", "input", "destination"};
        for (int i = 0; i < 3; ++i) {
            InputConnectorController* input = inputOf(to[i], inputs[i]);
            if (!input->getConnections().isEmpty()) {
                GraphController::removeLink(input->getConnections().value(0), input);
                return;
            }
        }
    }
    /// Removes the link into the output node 53 (linking it first when a
    /// nested round unlinked it).
    void unlinkOutputNode()
    {
        if (inputOf(53, "inputNodeOutput")->getConnections().isEmpty())
            GraphController::createLink(outputOf(54), inputOf(53, "inputNodeOutput"));
        // Looked up again instead of being kept across createLink, since making a link makes
        // announcements and a slot may replace the controllers. At this point the input has a
        // connection, so value(0) is a real output.
        InputConnectorController* input = inputOf(53, "inputNodeOutput");
        GraphController::removeLink(input->getConnections().value(0), input);
    }
    CompNodeController* blend() const { return dynamic_cast<CompNodeController*>(nodeController(50)); }
    /// The opacity parameter of the blend node 50.
    ParameterController* opacity() const { return blend()->getParameterController("opacitymult"); }
    /// The second graph, made on first use.
    Graph* otherGraph()
    {
        // The second graph belongs to the package data, not to a controller, so the pointer stays
        // usable after rebuild() or closeView().
        if (!m_other)
            m_other = addSecondGraph();
        return m_other;
    }
    /// An instance node of the second graph, made on first use.
    CompInstanceNodeController* instanceNode()
    {
        // Zero stands for "not made yet". The uid is remembered and not the controller, because a
        // rebuild destroys the controller while the node keeps its uid.
        if (m_instanceUid == 0)
            m_instanceUid = controller()->addInstanceNode(CompGraphController::GraphBox(otherGraph()))->getNodeUid();
        return dynamic_cast<CompInstanceNodeController*>(nodeController(m_instanceUid));
    }
    /// The graph's value input "amount".
    TweakInputController* amount() const { return controller()->getInputsController()->getInput(0); }
    /// Gives the opacity a value of its own in each round.
    void setOpacity(int round) { opacity()->switchToConstantValue(Ptv::Data::Vec<float, 1>(0.05f * float(round + 1))); }
    /// Feeds the output node 55 from another node in each round.
    void feedMask(int round)
    {
        // Neighbouring rounds pick different sources, so each makes a real change of links: round
        // 0 feeds the mask from 52, round 1 from 50, round 2 from 54. Round 11, the closing edit
        // when no nested round ran, gives 11 % 3 = 2 and so 54 again.
        static const std::uint32_t sources[] = {52, 50, 54};
        GraphController::createLink(outputOf(sources[round % 3]), inputOf(55, "inputNodeOutput"));
    }

private:
    Graph* m_other = nullptr;
    std::uint32_t m_instanceUid = 0;
};

// The connection is already made when this runs; the helper only pairs it with a harmless read of
// the same graph controller. The controller is captured as a plain pointer, so the read does not
// keep it alive.
Hearing graphHearing(GraphListenerActionsTest& t, boost::signals2::connection connection)
{
    CompGraphController* graph = t.controller();
    return {connection, [graph] { (void)graph->getLabel(); }};
}

// Takes the node controller that the caller connected to, so that the read touches the same object
// that makes the announcement.
Hearing nodeHearing(NodeController* node, boost::signals2::connection connection)
{
    return {connection, [node] { (void)node->getInputConnectorControllers().size(); }};
}

// The table is a function's static because its size is needed while the tests are being
// registered, before any fixture exists. For the same reason its lambdas capture nothing and
// receive the fixture as an argument.
const std::vector<DeliveryPoint>& deliveryPoints()
{
    using T = GraphListenerActionsTest;
    static const std::vector<DeliveryPoint> points = {
        {"GraphController nodeInserted",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->nodeInserted, s)); },
         [](T& t, int) { t.controller()->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND); }},
        {"GraphController nodeRemoved",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->nodeRemoved, s)); },
         [](T& t, int) {
             // Takes the first of these nodes that is left: 54 in the first round, 55 in the next,
             // and so on. Removed uids give a null controller and are passed over. The five nodes
             // allow five removals; after that nothing would be announced.
             for (std::uint32_t uid : {54u, 55u, 52u, 50u, 53u}) {
                 if (NodeController* node = t.nodeController(uid)) {
                     t.controller()->removeNode(node, true);
                     return;
                 }
             }
         }},
        {"GraphController linkInserted",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->linkInserted, s)); },
         [](T& t, int round) { t.feedMask(round); }},
        {"GraphController linkRemoved",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->linkRemoved, s)); },
         [](T& t, int) { t.unlinkAny(); }},
        {"GraphController linksChanged",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->linksChanged, s)); },
         [](T& t, int round) { t.feedMask(round); }},
        {"GraphController graphChanged",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->graphChanged, s)); },
         [](T& t, int round) { t.feedMask(round); }},
        {"GraphController labelChanged",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->labelChanged, s)); },
         [](T& t, int round) { t.controller()->setLabel(QStringLiteral("Label %1").arg(round)); }},
        {"GraphController identifierChanged",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->identifierChanged, s)); },
         [](T& t, int round) { t.controller()->setIdentifier(QStringLiteral("Stack%1").arg(round)); }},
        {"CompGraphController presetInserted",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->presetInserted, s)); },
         [](T& t, int round) { t.controller()->addPreset("Preset " + std::to_string(round)); }},
        {"CompGraphController outputInserted",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->outputInserted, s)); },
         [](T& t, int round) { t.controller()->addOutputNode(QStringLiteral("extra%1").arg(round), 1); }},
        {"CompGraphController uvTileChanged",
         [](T& t, const Slot& s) { return graphHearing(t, hear(t.controller()->uvTileChanged, s)); },
         [](T& t, int round) { t.controller()->setUVTile(Ptv::Core::UVTileCoordinate(round + 1, 2)); }},
        {"NodeController inputConnectionAdded",
         [](T& t, const Slot& s) {
             // Node 55 is unfed in the loaded graph, so the first feedMask adds a connection to it
             // without replacing another.
             NodeController* node = t.nodeController(55);
             return nodeHearing(node, hear(node->inputConnectionAdded, s));
         },
         [](T& t, int round) { t.feedMask(round); }},
        {"NodeController outputConnectionAdded",
         [](T& t, const Slot& s) {
             NodeController* node = t.nodeController(52);
             return nodeHearing(node, hear(node->outputConnectionAdded, s));
         },
         [](T& t, int round) {
             // The listener sits on the source, so here the target changes with the round: 52 is
             // linked to 55, then 54, then 53. In the loaded graph 52 feeds only node 50, so each
             // of the three is a new connection for it.
             static const std::uint32_t uids[] = {55, 54, 53};
             static const char* const inputs[] = {"inputNodeOutput", "input", "inputNodeOutput"};
             GraphController::createLink(t.outputOf(52), t.inputOf(uids[round % 3], inputs[round % 3]));
         }},
        {"NodeController inputConnectionRemoved",
         [](T& t, const Slot& s) {
             // Node 53 is fed by 54 from the start, so the first round has a link to remove. Later
             // rounds have to make it again first, which unlinkOutputNode does.
             NodeController* node = t.nodeController(53);
             return nodeHearing(node, hear(node->inputConnectionRemoved, s));
         },
         [](T& t, int) { t.unlinkOutputNode(); }},
        {"NodeController guiLayoutChanged",
         [](T& t, const Slot& s) {
             NodeController* node = t.nodeController(50);
             return nodeHearing(node, hear(node->guiLayoutChanged, s));
         },
         [](T& t, int round) { t.nodeController(50)->setPosition(QPointF(10.0 * (round + 1), 5.0)); }},
        {"ConnectorController labelChanged",
         [](T& t, const Slot& s) {
             OutputConnectorController* output = t.outputOf(50);
             return Hearing{hear(output->labelChanged, s), [output] { (void)output->getLabel(); }};
         },
         [](T& t, int round) { t.outputOf(50)->setLabel(QStringLiteral("Out %1").arg(round)); }},
        {"ConnectorController connectionAdded",
         [](T& t, const Slot& s) {
             InputConnectorController* input = t.inputOf(55, "inputNodeOutput");
             return Hearing{hear(input->connectionAdded, s), [input] { (void)input->getLabel(); }};
         },
         [](T& t, int round) { t.feedMask(round); }},
        {"ConnectorController connectionAdded to an output",
         [](T& t, const Slot& s) {
             OutputConnectorController* output = t.outputOf(52);
             return Hearing{hear(output->connectionAdded, s), [output] { (void)output->getLabel(); }};
         },
         [](T& t, int round) {
             static const std::uint32_t uids[] = {55, 54, 53};
             static const char* const inputs[] = {"inputNodeOutput", "input", "inputNodeOutput"};
             GraphController::createLink(t.outputOf(52), t.inputOf(uids[round % 3], inputs[round % 3]));
         }},
        {"ConnectorController connectionRemoved",
         [](T& t, const Slot& s) {
             InputConnectorController* input = t.inputOf(53, "inputNodeOutput");
             return Hearing{hear(input->connectionRemoved, s), [input] { (void)input->getLabel(); }};
         },
         [](T& t, int) { t.unlinkOutputNode(); }},
        {"ParameterController valueChanged",
         [](T& t, const Slot& s) {
             ParameterController* opacity = t.opacity();
             return Hearing{hear(opacity->valueChanged, s), [opacity] { (void)opacity->getValueText(); }};
         },
         [](T& t, int round) { t.setOpacity(round); }},
        {"ParametersController parameterChanged",
         [](T& t, const Slot& s) {
             // The listener is on the collection of the blend's parameters while the change is
             // made on one of them, so this row covers the announcement being passed on from a
             // parameter to its owner.
             ParametersController* parameters = t.blend()->getParametersController();
             return Hearing{hear(parameters->parameterChanged, s),
                            [parameters] { (void)parameters->getParameterControllers().size(); }};
         },
         [](T& t, int round) { t.setOpacity(round); }},
        {"IParameterModifier changed",
         [](T& t, const Slot& s) {
             // The modifier is asked for when the listener connects, so the slot sits on the one
             // the parameter has at that moment. The read goes through the parameter controller
             // instead.
             ParameterController* opacity = t.opacity();
             return Hearing{hear(opacity->getModifier()->changed, s), [opacity] { (void)opacity->getValueText(); }};
         },
         [](T& t, int round) { t.setOpacity(round); }},
        {"BaseNodeController invalidated",
         [](T& t, const Slot& s) {
             // The Dot is fed by the blend, and it is the blend that gets invalidated: the row
             // listens one step downstream, so the invalidation has to travel along the link to be
             // heard.
             auto* dot = dynamic_cast<BaseNodeController*>(t.nodeController(54));
             return nodeHearing(dot, hear(dot->invalidated, s));
         },
         [](T& t, int) { t.blend()->invalidate(); }},
        {"OptionsController optionChanged",
         [](T& t, const Slot& s) {
             OptionsController* options = t.controller()->getOptionsController();
             return Hearing{hear(options->optionChanged, s),
                            [options] { (void)options->getOption(QStringLiteral("look")); }};
         },
         [](T& t, int round) {
             t.controller()->getOptionsController()->setOption(QStringLiteral("look"), QString::number(round + 1));
         }},
        {"InputConnectorController identifierChanged",
         [](T& t, const Slot& s) {
             // By place: the identifier may be the other one now.
             InputConnectorController* input = t.nodeController(53)->getInputConnectorControllers().value(0);
             return Hearing{hear(input->identifierChanged, s), [input] { (void)input->getLabel(); }};
         },
         [](T& t, int) {
             // Renamed and back, each looked up again: a slot may rebuild.
             if (InputConnectorController* input = t.inputOf(53, "inputNodeOutput"))
                 input->setIdentifier("renamed");
             // A slot that makes the same change again may already have named the connector back.
             // Then nothing is called "renamed", the lookup gives null and this step is skipped.
             // Either way the round ends with the identifier that the other helpers look for.
             if (InputConnectorController* input = t.inputOf(53, "renamed"))
                 input->setIdentifier("inputNodeOutput");
         }},
        {"OutputConnectorController identifierChanged",
         [](T& t, const Slot& s) {
             OutputConnectorController* output = t.outputOf(50);
             return Hearing{hear(output->identifierChanged, s), [output] { (void)output->getLabel(); }};
         },
         [](T& t, int) {
             // Testing the current name makes the round work from either state. If a throwing slot
             // cut an earlier round short after the first rename, this round skips the first step
             // and still makes one announcement with the second.
             if (t.outputOf(50)->getIdentifier() != "renamed")
                 t.outputOf(50)->setIdentifier("renamed");
             if (t.outputOf(50)->getIdentifier() == "renamed")
                 t.outputOf(50)->setIdentifier("unique_filter_output");
         }},
        {"InputController labelChanged (a FieldSignal of its Watch)",
         [](T& t, const Slot& s) {
             TweakInputController* amount = t.amount();
             return Hearing{hear(amount->labelChanged, s), [amount] { (void)amount->getLabel(); }};
         },
         [](T& t, int round) { t.amount()->setLabel(QStringLiteral("Amount %1").arg(round)); }},
        {"InputController dataChanged",
         [](T& t, const Slot& s) {
             TweakInputController* amount = t.amount();
             return Hearing{hear(amount->dataChanged, s), [amount] { (void)amount->getLabel(); }};
         },
         [](T& t, int round) { t.amount()->setDescription(QStringLiteral("About %1").arg(round)); }},
        {"TweakInputController defaultValueChanged",
         [](T& t, const Slot& s) {
             TweakInputController* amount = t.amount();
             return Hearing{hear(amount->defaultValueChanged, s), [amount] { (void)amount->getDefaultValue(); }};
         },
         [](T& t, int round) { t.amount()->setDefaultValue(Ptv::Data::Vec<float, 1>(0.1f * float(round + 1))); }},
        {"OutputController labelChanged",
         [](T& t, const Slot& s) {
             OutputController* out = t.controller()->getOutputController(0);
             return Hearing{hear(out->labelChanged, s), [out] { (void)out->getLabel(); }};
         },
         [](T& t, int round) { t.controller()->getOutputController(0)->setLabel(QStringLiteral("Out %1").arg(round)); }},
        {"OutputController identifierChanged",
         [](T& t, const Slot& s) {
             OutputController* out = t.controller()->getOutputController(0);
             return Hearing{hear(out->identifierChanged, s), [out] { (void)out->getLabel(); }};
         },
         [](T& t, int round) {
             // The output is found by its index and not by its identifier, because this very edit
             // renames it: "out0" in the first round, "out11" in a closing round numbered 11.
             t.controller()->getOutputController(0)->setIdentifier(QStringLiteral("out%1").arg(round));
         }},
        {"OutputController outputChanged",
         [](T& t, const Slot& s) {
             OutputController* out = t.controller()->getOutputController(0);
             return Hearing{hear(out->outputChanged, s), [out] { (void)out->getLabel(); }};
         },
         [](T& t, int round) {
             t.controller()->getOutputController(0)->setGroup(QStringLiteral("Group %1").arg(round));
         }},
        {"CompFilterNodeController paramsArraysChanged",
         [](T& t, const Slot& s) {
             auto* blend = dynamic_cast<CompFilterNodeController*>(t.blend());
             return nodeHearing(blend, hear(blend->paramsArraysChanged, s));
         },
         [](T& t, int round) {
             // This points to the node's data, not to a controller, so it is still good if a slot
             // rebuilds the controllers while the edit runs.
             auto* filter = dynamic_cast<Ptv::MVXData::Content::CompFilter*>(t.node(50)->compImplementation.child());
             t.edit([filter, round](Ptv::Data::ModificationContext& context) {
                 auto* array = new Ptv::MVXData::Content::ParamsArray;
                 // The name is set without history because the array is not yet part of the graph.
                 // The pushBack is the recorded change, and undoing it takes the array out
                 // together with its name. The list receives the new object; nothing here deletes
                 // it.
                 array->name.setValueNoHistory("array" + std::to_string(round));
                 filter->paramsArrays.pushBack(context, array);
             });
         }},
        {"CompInstanceNodeController instancedGraphChanged",
         [](T& t, const Slot& s) {
             // Fetching the instance comes before connecting. On first use that adds the second
             // graph and the instance node, and those commands must be over before the slot
             // listens, or they could be counted as the announcement under test.
             CompInstanceNodeController* instance = t.instanceNode();
             return nodeHearing(instance, hear(instance->instancedGraphChanged, s));
         },
         [](T& t, int round) {
             Graph* other = t.otherGraph();
             // A new label: a new identifier would leave the instance's path
             // naming no graph.
             t.edit([other, round](Ptv::Data::ModificationContext& context) {
                 other->attributes.label.setValue(context, "Other " + std::to_string(round));
             });
         }},
        {"AttributesController changed",
         [](T& t, const Slot& s) {
             AttributesController* attributes = t.controller()->getAttributesController();
             return Hearing{hear(attributes->changed, s), [attributes] { (void)attributes->getLabel(); }};
         },
         [](T& t, int round) {
             t.controller()->getAttributesController()->setLabel("Attributes " + std::to_string(round));
         }},
    };
    return points;
}

} // namespace

// The listener acts in its first call; a listener connected after it
// watches whether it is called on an emitter that ended.
TEST_P(GraphListenerActionsTest, TheEmitterSurvivesWhatItsListenerDoes)
{
    const DeliveryPoint& point = deliveryPoints().at(std::get<0>(GetParam()));
    const TestSupport::ListenerAction& action = TestSupport::everyListenerAction().at(std::get<1>(GetParam()));
    SCOPED_TRACE(point.name);
    SCOPED_TRACE(action.name);

    TestSupport::ListenerWorld world;
    // The counters and flags are declared before any slot is connected, since the slots hold
    // references to them and run as late as the closing edit.
    bool ended = false;
    int acted = 0;
    int heardAfter = 0;
    int heardAfterEnd = 0;
    int heardAdded = 0;
    int round = 0;
    world.dropEmitter = [&] {
        // Set before the rebuild and not after it, so that a later listener called while the old
        // controller is being torn down is counted as well.
        ended = true;
        rebuild();
    };
    world.closeOwner = [&] {
        ended = true;
        closeView();
    };
    boost::signals2::connection own;
    boost::signals2::connection after;
    // The returned connection is dropped, but the slot stays connected. Whether it hears the
    // announcement already under way is left open; the closing edit checks that it hears the next
    // one.
    world.addSibling = [&] { point.listen(*this, [&] { ++heardAdded; }); };
    world.removeSibling = [&] { after.disconnect(); };
    // The number goes up before the nested change, so that change differs from the one in
    // progress: with "Label 0" being announced, the nested round sets "Label 1". Repeating the
    // same value might announce nothing.
    world.emitAgain = [&] { point.make(*this, ++round); };
    const Hearing hearing = point.listen(*this, [&] {
        // The count goes up before the action runs. A nested announcement from emitAgain therefore
        // finds acted at 1 and does not act again, which would otherwise recurse without end.
        if (acted++ == 0)
            action.act(world, [&] { own.disconnect(); });
    });
    // Assigned only once listen has returned. The slot reads `own` by reference, which works
    // because no announcement is made between connecting and the first make.
    own = hearing.connection;
    world.useElsewhere = hearing.read;
    // Connected second on purpose: Boost calls slots of this kind in the order they were
    // connected, so this one has its turn after the acting listener and shows what was left of the
    // announcement.
    after = point.listen(*this, [&] {
        ++heardAfter;
        if (ended)
            ++heardAfterEnd;
    }).connection;

    try {
        // The round is passed by value, so this operation goes on with 0 even when a nested round
        // raises the variable.
        point.make(*this, round);
    } catch (const std::runtime_error& failure) {
        // An exception may arrive here only for an action marked as throwing out, and with the
        // listener's own text. Its absence is no failure, as the data layer may have stopped it.
        EXPECT_TRUE(action.throwsOut) << failure.what();
        EXPECT_EQ(std::string(failure.what()), TestSupport::listenerFailureText());
    }
    // Without this the checks below would mean nothing: an operation that announces nothing also
    // calls no listener on an ended emitter.
    ASSERT_GE(acted, 1) << "the operation made no announcement";
    EXPECT_EQ(heardAfterEnd, 0) << "a listener was called after its emitter ended";
    const std::string name = action.name;
    // The three exceptions are the actions that may rightly keep the later listener from its turn:
    // the emitter ended, the exception left the emission, or the listener was disconnected.
    if (!action.endsEmitter && !action.throwsOut && name != "removes a sibling") {
        EXPECT_GE(heardAfter, 1) << "a later listener missed the announcement";
    }
    if (name == "removes a sibling") {
        // Exactly 0, not merely fewer: the disconnect happens inside the first call, before the
        // later listener's turn in the same emission.
        EXPECT_EQ(heardAfter, 0) << "a listener removed before its turn was called";
    }

    // The emitter left (or the one built again) hears a later edit, and
    // the controllers follow the data.
    const int actedBefore = acted;
    int heardLater = 0;
    // Listens anew, so after a rebuild or a closed view this is on the new controller, where the
    // earlier connections do not reach.
    point.listen(*this, [&] { ++heardLater; });
    // Adding 10 keeps the value clear of the earlier rounds. With no nested round this is 1 + 10 =
    // 11, so the opacity goes from 0.05 to 0.6 and the UV tile from (1, 2) to (12, 2).
    point.make(*this, ++round + 10);
    EXPECT_GE(heardLater, 1) << "a later edit was not announced";
    // When the emitter has ended, the first listeners went with it and cannot hear this edit, so
    // they are judged only on an emitter that lived through the action.
    if (!ended) {
        EXPECT_EQ(acted > actedBefore, name != "revokes itself") << "whether the acting listener heard it";
        EXPECT_EQ(heardAdded >= 1, name == "adds a sibling") << "whether an added listener heard it";
    }
    expectInStepWithData();
}

INSTANTIATE_TEST_SUITE_P(
    Deliveries, GraphListenerActionsTest,
    testing::Combine(testing::Range<std::size_t>(0, deliveryPoints().size()),
                     testing::Range<std::size_t>(0, TestSupport::everyListenerAction().size())),
    [](const testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& info) {
        return TestSupport::tableCaseName(deliveryPoints().at(std::get<0>(info.param)).name) + "_"
               + TestSupport::everyListenerActionName(std::get<1>(info.param));
    });
