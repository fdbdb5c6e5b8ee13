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
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/ConnectorController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "support/ListenerSlotEdits.h"
#include "support/TestSupport.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;

namespace {

class GraphListenerActionsTest;

/// A listener's connection to the live emitter, and a read of the emitter
/// for another thread.
struct Hearing
{
    boost::signals2::connection connection;
    std::function<void()> read;
};

using Slot = std::function<void()>;

/// One announcement of one emitter, and the ordinary operation that makes
/// it (`round` tells repeated ones apart: each makes a change of its own).
struct DeliveryPoint
{
    const char* name;
    std::function<Hearing(GraphListenerActionsTest&, const Slot&)> listen;
    std::function<void(GraphListenerActionsTest&, int round)> make;
};

template <typename Signal>
boost::signals2::connection hear(Signal& signal, const Slot& slot)
{
    return signal.connect([slot](auto&&...) { slot(); });
}

class GraphListenerActionsTest : public GraphFixture,
                                 public testing::WithParamInterface<std::tuple<std::size_t, std::size_t>>
{
public:
    void SetUp() override { load(); }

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
    /// Feeds the output node 55 from another node in each round.
    void feedMask(int round)
    {
        static const std::uint32_t sources[] = {52, 50, 54};
        GraphController::createLink(outputOf(sources[round % 3]), inputOf(55, "inputNodeOutput"));
    }
};

Hearing graphHearing(GraphListenerActionsTest& t, boost::signals2::connection connection)
{
    CompGraphController* graph = t.controller();
    return {connection, [graph] { (void)graph->getLabel(); }};
}

Hearing nodeHearing(NodeController* node, boost::signals2::connection connection)
{
    return {connection, [node] { (void)node->getInputConnectorControllers().size(); }};
}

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
             static const std::uint32_t uids[] = {55, 54, 53};
             static const char* const inputs[] = {"inputNodeOutput", "input", "inputNodeOutput"};
             GraphController::createLink(t.outputOf(52), t.inputOf(uids[round % 3], inputs[round % 3]));
         }},
        {"NodeController inputConnectionRemoved",
         [](T& t, const Slot& s) {
             NodeController* node = t.nodeController(53);
             return nodeHearing(node, hear(node->inputConnectionRemoved, s));
         },
         [](T& t, int) {
             // Links 53 first when a nested round unlinked it.
             if (t.inputOf(53, "inputNodeOutput")->getConnections().isEmpty())
                 GraphController::createLink(t.outputOf(54), t.inputOf(53, "inputNodeOutput"));
             InputConnectorController* input = t.inputOf(53, "inputNodeOutput");
             GraphController::removeLink(input->getConnections().value(0), input);
         }},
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
    bool ended = false;
    int acted = 0;
    int heardAfter = 0;
    int heardAfterEnd = 0;
    int heardAdded = 0;
    int round = 0;
    world.dropEmitter = [&] {
        ended = true;
        rebuild();
    };
    world.closeOwner = [&] {
        ended = true;
        closeView();
    };
    boost::signals2::connection own;
    boost::signals2::connection after;
    world.addSibling = [&] { point.listen(*this, [&] { ++heardAdded; }); };
    world.removeSibling = [&] { after.disconnect(); };
    world.emitAgain = [&] { point.make(*this, ++round); };
    const Hearing hearing = point.listen(*this, [&] {
        if (acted++ == 0)
            action.act(world, [&] { own.disconnect(); });
    });
    own = hearing.connection;
    world.useElsewhere = hearing.read;
    after = point.listen(*this, [&] {
        ++heardAfter;
        if (ended)
            ++heardAfterEnd;
    }).connection;

    try {
        point.make(*this, round);
    } catch (const std::runtime_error& failure) {
        EXPECT_TRUE(action.throwsOut) << failure.what();
        EXPECT_EQ(std::string(failure.what()), TestSupport::listenerFailureText());
    }
    ASSERT_GE(acted, 1) << "the operation made no announcement";
    EXPECT_EQ(heardAfterEnd, 0) << "a listener was called after its emitter ended";
    const std::string name = action.name;
    if (!action.endsEmitter && !action.throwsOut && name != "removes a sibling") {
        EXPECT_GE(heardAfter, 1) << "a later listener missed the announcement";
    }
    if (name == "removes a sibling") {
        EXPECT_EQ(heardAfter, 0) << "a listener removed before its turn was called";
    }

    // The emitter left (or the one built again) hears a later edit, and
    // the controllers follow the data.
    const int actedBefore = acted;
    int heardLater = 0;
    point.listen(*this, [&] { ++heardLater; });
    point.make(*this, ++round + 10);
    EXPECT_GE(heardLater, 1) << "a later edit was not announced";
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
