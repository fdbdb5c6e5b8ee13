// The connections of a node as the user sees them, the provider of an
// output of a disabled node, and the curve switch that follows visible
// links.
#include <memory>

#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/OutputForwarder.h"
#include "mvxdatacontrol/graph/VisibleConnectionsController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Connection;

namespace {

// Disables, enables and links nodes of the loaded graph and compares what the controllers report
// with the data of the nodes. Changes go through GraphEdits::run, so undo can take them back as
// commands. Small recorders collect the signals, which lets a test check how often something was
// announced as well as the final state. Each test calls controller() before it builds its own
// controllers on nodes, mostly on the blend, node 50, which is fed by node 52 and feeds the Dot,
// node 54.
class VisibleConnectionsTest : public GraphFixture
{
protected:
    void SetUp() override { load(); }

    // Hides the fixture's function of the same name within this class. The change must answer true
    // to be kept, and callers have to check the result.
    bool edit(const GraphEdits::Edit& change) { return GraphEdits::run(change, QStringLiteral("Test Edit")); }
    // A routing names an input and the output it is passed through to, so {"destination", 60} lets
    // output 60 carry what enters at "destination". A failed assertion leaves this helper, not the
    // test that called it.
    void disable(std::uint32_t uid, std::vector<DisableNodeHelper::RoutingSpec> routings)
    {
        ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
            DisableNodeHelper::disableNode(context, *node(uid), routings);
            return true;
        }));
    }
    void enable(std::uint32_t uid)
    {
        ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
            DisableNodeHelper::enableNode(context, *node(uid));
            return true;
        }));
    }
    // Writes a link as input, source node and source output in list order: "input<-50:0" is the
    // input "input" fed by node 50 with output value 0.
    static std::vector<std::string> texts(const std::vector<Connection*>& connections)
    {
        std::vector<std::string> result;
        for (const Connection* connection : connections)
            result.push_back(connection->identifier.value() + "<-" + std::to_string(connection->connRef.value()) +
                             ":" + std::to_string(connection->connRefOutput.value()));
        return result;
    }
};

/// Counts the signals of a visible connections controller.
struct VisibleSignals
{
    // The slots hold this object's address and are connected without a receiver that would end
    // them. The recorder must therefore stay where it is and live for as long as the controller
    // can send signals.
    explicit VisibleSignals(VisibleConnectionsController& controller)
    {
        // Keeps the identifier instead of the pointer, since the connection may be deleted before
        // the test looks.
        QObject::connect(&controller, &VisibleConnectionsController::connectionAddedSignal,
                         [this](const Connection* connection) { added.push_back(connection->identifier.value()); });
        QObject::connect(&controller, &VisibleConnectionsController::connectionRemovedSignal,
                         [this](const Ptv::MVXData::Content::ConnectionBox&) { ++removed; });
        QObject::connect(&controller, &VisibleConnectionsController::connectionsChangedSignal, [this] { ++changed; });
        QObject::connect(&controller, &VisibleConnectionsController::disabledChangedSignal,
                         [this](bool disabled) { this->disabled.push_back(disabled); });
    }

    std::vector<std::string> added;
    int removed = 0;
    int changed = 0;
    // The values in order of arrival, so that {true, false} shows two switches and not just the
    // last state.
    std::vector<bool> disabled;
};

} // namespace

TEST_F(VisibleConnectionsTest, TheLinksAsShownAndTheirChanges)
{
    controller();
    VisibleConnectionsController dot(node(54));
    VisibleConnectionsController blend(node(50));
    VisibleSignals dotSignals(dot);
    VisibleSignals blendSignals(blend);
    EXPECT_EQ(texts(dot.getVisibleConnections()), (std::vector<std::string>{"input<-50:0"}));
    EXPECT_FALSE(blend.isDisabled());
    EXPECT_TRUE(blend.getRoutings().empty());

    // Disabling the blend (destination passed through to its output) leaves
    // the Dot showing its link to the blend, while its effective link goes
    // to what the blend passes through: that one is not shown.
    disable(50, {{"destination", 60}});
    EXPECT_EQ(texts(dot.getVisibleConnections()), (std::vector<std::string>{"input<-50:0"}));
    // The text shown is the same as before, yet the link has changed lists: it left the plain
    // connections and came in through guiConnections. That makes one removal, one addition and two
    // change messages.
    EXPECT_EQ(dotSignals.added, (std::vector<std::string>{"input"}));
    EXPECT_EQ(dotSignals.removed, 1);
    EXPECT_EQ(dotSignals.changed, 2); // one message per list
    EXPECT_EQ(blendSignals.disabled, (std::vector<bool>{true}));
    EXPECT_TRUE(blend.isDisabled());
    ASSERT_EQ(blend.getRoutings().size(), 1u);
    EXPECT_EQ(blend.getRoutings().front().input, "destination");
    EXPECT_EQ(blend.getRoutings().front().output, 60u);

    // Another disabled value than 1: reported as not disabled, no routings.
    ASSERT_TRUE(edit([this](Ptv::Data::ModificationContext& context) {
        // Writes the field directly, past DisableNodeHelper, so the routings stored by the first
        // edit are not touched here; the controller still has to report none.
        node(50)->disabled.setValue(context, 2u);
        return true;
    }));
    EXPECT_EQ(blendSignals.disabled, (std::vector<bool>{true, false}));
    EXPECT_FALSE(blend.isDisabled());
    EXPECT_TRUE(blend.getRoutings().empty());

    // Undo both edits: the Dot's plain link is back.
    ASSERT_TRUE(undo());
    // Drops the command just undone, so that the next undo reaches the edit that disabled the
    // blend.
    services.executed.removeLast();
    ASSERT_TRUE(undo());
    EXPECT_EQ(texts(dot.getVisibleConnections()), (std::vector<std::string>{"input<-50:0"}));
    // The text above reads alike for a plain link and for one in guiConnections; the empty list is
    // what proves the plain one is back.
    EXPECT_TRUE(node(54)->guiConnections.empty());
}

TEST_F(VisibleConnectionsTest, TheForwarderFollowsTheRoutingOfADisabledNode)
{
    controller();
    DisableNodeHelper::OutputForwarder forwarder(DisableNodeHelper::OutputForwarder::NodeBox(node(50)), 60);
    int changes = 0;
    QObject::connect(&forwarder, &DisableNodeHelper::OutputForwarder::forwardedOutputChanged, [&] { ++changes; });
    // A missing node becomes uid 0, so a wrong answer fails the comparison instead of
    // dereferencing null.
    auto provider = [&forwarder] {
        const auto [node, output] = forwarder.getForwardedOutput();
        return std::make_pair(node ? node->uid.value() : 0u, output);
    };
    // While the node is enabled, it provides its output itself: node 50, output 60.
    EXPECT_EQ(provider(), std::make_pair(50u, 60u));

    // The blend's destination is fed by output 62 of node 52.
    disable(50, {{"destination", 60}});
    EXPECT_EQ(provider(), std::make_pair(52u, 62u));
    EXPECT_EQ(changes, 1);
    enable(50);
    EXPECT_EQ(provider(), std::make_pair(50u, 60u));
    EXPECT_EQ(changes, 2);

    // No routing for the output: the node provides it itself.
    disable(50, {{"source", 60}});
    EXPECT_EQ(provider(), std::make_pair(50u, 60u));
    // The provider was 50:60 before this edit and is 50:60 after it, so disabling the node alone
    // sends no change and the count stays at 2.
    EXPECT_EQ(changes, 2);
}

TEST_F(VisibleConnectionsTest, AVisibleLinkToADisabledNodeSwitchesTheCurveOff)
{
    CompGraphController* graphController = controller();
    auto* curve = graphController->addFilterNode(Ptv::MVXData::Desc::FILTER_CURVE);
    ASSERT_NE(curve, nullptr);
    ASSERT_NE(curve->getVisibleConnectionsController(), nullptr);
    // The blend has no such controller although it is a filter node too, so code that asks for one
    // must expect null.
    EXPECT_EQ(dynamic_cast<CompFilterNodeController*>(nodeController(50))->getVisibleConnectionsController(), nullptr);
    auto* filter = curve->getCompNodeData()->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
    ASSERT_NE(filter, nullptr);
    // Relies on the order of the parameters in a new curve; the name is checked right after,
    // before the value is used.
    auto* exposed = static_cast<Ptv::MVXData::Content::Parameter*>(filter->parameters.front());
    ASSERT_EQ(exposed->name.value(), "exposecurve");
    auto* value = exposed->paramValue.childAs<Ptv::MVXData::Content::ConstantValueBool>();
    // The switch has to be on at the start, or finding it off later would prove nothing.
    ASSERT_TRUE(value && value->value());

    // A disabled blend passing nothing through: the link into the curve is
    // drawn but carries nothing.
    disable(50, {});
    ASSERT_TRUE(GraphController::createLink(nodeController(50)->getOutputConnectorControllers().front(),
                                            curve->getInputConnectorController("input1")));
    // The link is missing from the effective connections and present among the visible ones, and
    // that visible link is what turns the switch off.
    EXPECT_TRUE(curve->getCompNodeData()->connections.empty());
    EXPECT_EQ(curve->getVisibleConnectionsController()->getVisibleConnections().size(), 1u);
    EXPECT_FALSE(value->value());
    // One undo step takes back the link and the switch.
    ASSERT_TRUE(undo());
    EXPECT_TRUE(value->value());
    EXPECT_TRUE(curve->getVisibleConnectionsController()->getVisibleConnections().empty());
}

// A slot that deletes the controller while it announces a link of an edit
// that brings or takes several: the announcements stop there.
TEST_F(VisibleConnectionsTest, ASlotMayDeleteTheControllerWhileItAnnouncesALink)
{
    controller();
    // Makes a link from output 62 of node 52 that belongs to no node yet, hence the values set
    // without history; pushBack hands it to the list.
    const auto link = [](const char* identifier) {
        auto* connection = new Connection;
        connection->identifier.setValueNoHistory(identifier);
        connection->connRef.setValueNoHistory(52);
        connection->connRefOutput.setValueNoHistory(62);
        return connection;
    };
    for (const bool removal : {false, true}) {
        SCOPED_TRACE(removal ? "removal" : "insertion");
        auto visible = std::make_unique<VisibleConnectionsController>(node(50));
        int heard = 0;
        const auto drop = [&] {
            // Counted first, because the reset deletes the sender in the middle of its own signal.
            ++heard;
            visible.reset();
        };
        if (removal)
            QObject::connect(visible.get(), &VisibleConnectionsController::connectionRemovedSignal, drop);
        else
            QObject::connect(visible.get(), &VisibleConnectionsController::connectionAddedSignal, drop);
        // Adds to the same counter, so a result of 1 rules out both an announcement of the second
        // link and a closing change message after the deletion.
        QObject::connect(visible.get(), &VisibleConnectionsController::connectionsChangedSignal, [&heard] { ++heard; });
        ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
            auto& connections = node(50)->connections;
            if (removal) {
                // The insertion round ran first, so this takes three links at once and there are
                // further announcements to stop.
                connections.clear(context);
            } else {
                connections.pushBack(context, link("#a"));
                connections.pushBack(context, link("#b"));
            }
            return true;
        }));
        EXPECT_EQ(visible, nullptr);
        EXPECT_EQ(heard, 1);
        // Three are the blend's own link plus "#a" and "#b"; the edit is complete although its
        // announcements were cut short.
        EXPECT_EQ(node(50)->connections.size(), removal ? 0u : 3u);
    }
}
