// The controller of a graph-instance node whose instanced graph loses
// outputs one edit each takes each removed output out of its description
// and its connectors where it stands: after every step (removals in a
// shuffled order, an undo and a redo, a rename between removals, an edit
// that removes more from inside the delivery of a removal) the node's
// description, connectors and links are those a whole build from the data
// gives, and those of a controller built afresh.
#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/AttachedListener.h"
#include "data/DataMessage.h"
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
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/GraphRenderCache.h"
#include "mvxdatacontrol/graph/GraphRenderCacheListener.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

#include "../graph/ControllerTreeText.h"
#include "BehaviorFixture.h"

namespace InstanceOutputRemovalTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using Ptv::Data::ModificationContext;

namespace {

/// Package B holds "gb" with outputs o1..o8 (uids 10..17); package A holds
/// "ga" with an instance node of gb and three readers: 900 reads o1 and
/// o2, 901 reads o2 and o5, 902 reads o2 (o2 has three readers).
struct RemovalFixture : ::testing::Test
{
    RemovalFixture()
    {
        b = BehaviorTest::newPackage("b");
        std::vector<BehaviorTest::Port> outputs;
        for (std::uint32_t i = 1; i <= 8; ++i)
            outputs.push_back({"o" + std::to_string(i), 9 + i, 1});
        gb = BehaviorTest::addGraph(*b, "gb", 1, outputs);
        services.addPackage(b, 22, QStringLiteral("/tmp/instance-removals/b.mvx"));
        a = BehaviorTest::newPackage("a");
        ga = BehaviorTest::addGraph(*a, "ga", 3, {});
        services.addPackage(a, 11, QStringLiteral("/tmp/instance-removals/a.mvx"));
        node = BehaviorTest::addInstanceNode(services, *ga, *gb);
        CompNode* first = BehaviorTest::addFilterNode(*ga, 900, "blend", {});
        CompNode* second = BehaviorTest::addFilterNode(*ga, 910, "blend", {});
        CompNode* third = BehaviorTest::addFilterNode(*ga, 920, "blend", {});
        BehaviorTest::addLink(*first, "source", node->uid.value(), bridgingUid("o1"));
        BehaviorTest::addLink(*first, "destination", node->uid.value(), bridgingUid("o2"));
        BehaviorTest::addLink(*second, "source", node->uid.value(), bridgingUid("o2"));
        BehaviorTest::addLink(*second, "destination", node->uid.value(), bridgingUid("o5"));
        BehaviorTest::addLink(*third, "source", node->uid.value(), bridgingUid("o2"));
        for (const OutputBridging* bridging : instance()->outputBridgings.items())
            firstUids.emplace_back(bridging->uid.value(), bridging->identifier.value());
    }

    CompInstance* instance() const { return static_cast<CompInstance*>(node->compImplementation.child()); }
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
        return dynamic_cast<CompInstanceNodeController*>(graphController()->findNodeController(node->uid.value()));
    }
    /// The links of the data that read the node's output of the uid.
    int readersInData(std::uint32_t uid) const
    {
        int count = 0;
        for (const CompNode* candidate : ga->compNodes.items()) {
            for (const Connection* connection : candidate->connections.items())
                count += connection->connRef.value() == node->uid.value() && connection->connRefOutput.value() == uid;
        }
        return count;
    }
    static std::string describe(const Ptv::MVXData::Desc::Filter& description)
    {
        std::ostringstream text;
        text << description.label << '\n';
        for (const auto& output : description.outputs)
            text << output.uid << ' ' << output.identifier << " [" << output.label << "] [" << output.description
                 << "] " << output.type << '\n';
        return text.str();
    }
    /// The node's description, connectors and links against a whole build
    /// from the data.
    void expectAsBuiltWhole(const std::string& step) const
    {
        SCOPED_TRACE(step);
        CompInstanceNodeController* instanceController = controller();
        ASSERT_NE(instanceController, nullptr);
        const auto whole = buildInstanceDescription(gb, *node);
        ASSERT_NE(instanceController->getFilterDesc(), nullptr);
        EXPECT_EQ(describe(*instanceController->getFilterDesc()), describe(*whole));
        const QList<OutputConnectorController*> connectors = instanceController->getOutputConnectorControllers();
        ASSERT_EQ(std::size_t(connectors.size()), whole->outputs.size());
        auto output = whole->outputs.begin();
        for (const OutputConnectorController* connector : connectors) {
            EXPECT_EQ(connector->getOutputUid(), std::uint32_t(output->uid));
            EXPECT_EQ(connector->getIdentifier(), output->identifier);
            EXPECT_EQ(connector->getLabel().toStdString(), output->label.empty() ? output->identifier : output->label);
            EXPECT_EQ(int(connector->getConnectedNodes().size()), readersInData(connector->getOutputUid()))
                << output->identifier;
            EXPECT_EQ(instanceController->getOutputIdentifier(connector->getOutputUid()), output->identifier);
            ++output;
        }
        // The outputs gone are not found by uid either.
        for (const auto& [firstUid, identifier] : firstUids) {
            const auto uid = firstUid;
            const bool described = std::any_of(whole->outputs.begin(), whole->outputs.end(),
                                               [uid](const auto& candidate) { return std::uint32_t(candidate.uid) == uid; });
            if (!described) {
                EXPECT_NE(instanceController->getOutputIdentifier(uid), identifier) << uid;
            }
        }
        for (const char* identifier : {"o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8", "o6b"}) {
            const bool described =
                std::any_of(whole->outputs.begin(), whole->outputs.end(),
                            [&identifier](const auto& candidate) { return candidate.identifier == identifier; });
            EXPECT_EQ(instanceController->getOutputType(identifier).typeFlags, described ? 1 : 0) << identifier;
        }
    }
    /// The same for a controller of the graph built afresh (which then
    /// stays).
    void expectAsBuiltAfresh()
    {
        const std::string live = GraphTest::describeTree(*graphController());
        const std::string description = describe(*controller()->getFilterDesc());
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(ga)) {
            ga->removeListener(listener);
            delete listener;
        }
        EXPECT_EQ(live, GraphTest::describeTree(*graphController()));
        EXPECT_EQ(description, describe(*controller()->getFilterDesc()));
    }
    void remove(const std::string& identifier)
    {
        services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, graphOutput(identifier)); });
    }

    BehaviorTest::Services services;
    Package* a = nullptr;
    Package* b = nullptr;
    Graph* ga = nullptr;
    Graph* gb = nullptr;
    CompNode* node = nullptr;
    std::vector<std::pair<std::uint32_t, std::string>> firstUids;
};

} // namespace

TEST_F(RemovalFixture, OutputsRemovedOneEditEachLeaveTheNodeAsAWholeBuild)
{
    ASSERT_NE(controller(), nullptr);
    expectAsBuiltWhole("at the start");
    std::vector<std::string> order = {"o1", "o2", "o3", "o4", "o5", "o6", "o7", "o8"};
    std::mt19937 random(11);
    std::shuffle(order.begin(), order.end(), random);
    // o2, read three times, goes among the first.
    std::iter_swap(order.begin() + 1, std::find(order.begin(), order.end(), "o2"));
    int step = 0;
    for (std::string identifier : order) {
        if (step == 3) {
            // A rename between removals.
            services.edit([&](ModificationContext& context) {
                graphOutput(identifier)->identifier.setValue(context, identifier + "b");
            });
            expectAsBuiltWhole("renamed " + identifier);
            identifier += "b";
        }
        remove(identifier);
        expectAsBuiltWhole("removed " + identifier);
        if (step == 1) {
            ASSERT_TRUE(services.undoLast());
            expectAsBuiltWhole("undone " + identifier);
            ASSERT_TRUE(services.redoLast());
            expectAsBuiltWhole("redone " + identifier);
            ASSERT_TRUE(services.undoLast());
            expectAsBuiltWhole("undone again " + identifier);
            remove(identifier);
            expectAsBuiltWhole("removed again " + identifier);
        }
        ++step;
    }
    EXPECT_TRUE(controller()->getOutputConnectorControllers().isEmpty());
    expectAsBuiltAfresh();
}

// A listener of the instanced graph's outputs removes the next output from
// inside the delivery of each removal, in the same edit; a removal and a
// link to another output made in one edit.
TEST_F(RemovalFixture, OutputsRemovedFromInsideARemovalLeaveTheNodeAsAWholeBuild)
{
    ASSERT_NE(controller(), nullptr);
    Ptv::Data::ListenerBridge<5, 16> follower;
    int nested = 0;
    follower.connect([&](const Ptv::Data::DataMessage& message) {
        if (!message.context || nested > 0 || !graphOutput("o3"))
            return;
        ++nested;
        gb->graphOutputs.eraseObject(*message.context, graphOutput("o3"));
        --nested;
    });
    gb->graphOutputs.addListener(follower);
    remove("o2");
    EXPECT_EQ(graphOutput("o3"), nullptr);
    expectAsBuiltWhole("o2 removed, o3 with it");
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("both back");
    gb->graphOutputs.removeListener(&follower);
    services.edit([&](ModificationContext& context) {
        gb->graphOutputs.eraseObject(context, graphOutput("o6"));
        auto* connection = new Connection;
        connection->identifier.setValueNoHistory("opacity");
        connection->connRef.setValueNoHistory(node->uid.value());
        connection->connRefOutput.setValueNoHistory(bridgingUid("o7"));
        ga->compNodes.itemAt(1)->connections.pushBack(context, connection);
    });
    expectAsBuiltWhole("o6 removed, o7 linked");
    remove("o7");
    expectAsBuiltWhole("o7 removed");
    expectAsBuiltAfresh();
}

// An output removed invalidates the node and the node that read it; the
// nodes reading the other outputs are left as they were.
TEST_F(RemovalFixture, OutputRemovedInvalidatesWhatReadItOnly)
{
    ASSERT_NE(controller(), nullptr);
    const auto stamp = [this](std::uint32_t uid) {
        const auto* found = dynamic_cast<const BaseNodeController*>(graphController()->findNodeController(uid));
        return found ? found->getLastInvalidationId() : std::uint64_t(0);
    };
    const std::uint64_t instanceBefore = stamp(node->uid.value());
    const std::uint64_t firstBefore = stamp(900);
    const std::uint64_t secondBefore = stamp(910);
    const std::uint64_t thirdBefore = stamp(920);
    remove("o1");
    expectAsBuiltWhole("o1 removed");
    EXPECT_GT(stamp(node->uid.value()), instanceBefore);
    EXPECT_GT(stamp(900), firstBefore);
    EXPECT_EQ(stamp(910), secondBefore);
    EXPECT_EQ(stamp(920), thirdBefore);
    // A change that is not a removal still reaches every reader.
    services.edit([&](ModificationContext& context) { graphOutput("o2")->channels.setValue(context, 2u); });
    EXPECT_GT(stamp(910), secondBefore);
    EXPECT_GT(stamp(920), thirdBefore);
}


// A node that reads only a reader of the removed output is invalidated too.
TEST_F(RemovalFixture, OutputRemovedInvalidatesTheReadersOfItsReaders)
{
    ASSERT_NE(controller(), nullptr);
    auto* firstController = dynamic_cast<BaseNodeController*>(graphController()->findNodeController(900));
    ASSERT_NE(firstController, nullptr);
    ASSERT_FALSE(firstController->getOutputConnectorControllers().isEmpty());
    const std::uint32_t out900 = firstController->getOutputConnectorControllers().at(0)->getOutputUid();
    services.edit([&](ModificationContext& context) {
        auto* connection = new Connection;
        connection->identifier.setValueNoHistory("source");
        connection->connRef.setValueNoHistory(900);
        connection->connRefOutput.setValueNoHistory(out900);
        for (CompNode* candidate : ga->compNodes.items())
            if (candidate->uid.value() == 910)
                candidate->connections.pushBack(context, connection);
    });
    const auto stamp = [this](std::uint32_t uid) {
        const auto* found = dynamic_cast<const BaseNodeController*>(graphController()->findNodeController(uid));
        return found ? found->getLastInvalidationId() : std::uint64_t(0);
    };
    const std::uint64_t secondBefore = stamp(910);
    remove("o1");
    expectAsBuiltWhole("o1 removed");
    EXPECT_GT(stamp(910), secondBefore);
}

// Removals, undos and redos interleaved with a rename.
TEST_F(RemovalFixture, RemovalsUndoneAndRedoneBetweenRenamesLeaveTheNodeAsAWholeBuild)
{
    ASSERT_NE(controller(), nullptr);
    remove("o4");
    expectAsBuiltWhole("o4");
    services.edit([&](ModificationContext& context) { graphOutput("o5")->identifier.setValue(context, std::string("o5x")); });
    expectAsBuiltWhole("rename");
    remove("o5x");
    expectAsBuiltWhole("o5x");
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("u1");
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("u2");
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("u3");
    ASSERT_TRUE(services.redoLast());
    expectAsBuiltWhole("r1");
    ASSERT_TRUE(services.redoLast());
    expectAsBuiltWhole("r2");
    remove("o2");
    expectAsBuiltWhole("o2");
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("u o2");
    remove("o1");
    remove("o2");
    expectAsBuiltWhole("o1 o2");
    ASSERT_TRUE(services.undoLast());
    ASSERT_TRUE(services.undoLast());
    expectAsBuiltWhole("u o1 o2");
    expectAsBuiltAfresh();
}

// A bridging renamed in the edit that removes an output leaves the count of
// outputs as a removal alone would: the node is built again.
TEST_F(RemovalFixture, BridgingRenamedInTheRemovingEditLeavesTheNodeAsAWholeBuild)
{
    ASSERT_NE(controller(), nullptr);
    services.edit([&](ModificationContext& context) {
        for (OutputBridging* bridging : instance()->outputBridgings.items())
            if (bridging->identifier.value() == "o5")
                bridging->identifier.setValue(context, std::string("o6"));
        gb->graphOutputs.eraseObject(context, graphOutput("o3"));
    });
    expectAsBuiltWhole("bridging renamed then o3 removed in one edit");
}

// Bridgings edited in edits of their own (no output of the graph changed,
// the node is not told) before an output is removed: the removal finds the
// node out of step with them and builds it again.
TEST_F(RemovalFixture, BridgingsEditedBeforeARemovalLeaveTheNodeAsAWholeBuild)
{
    ASSERT_NE(controller(), nullptr);
    remove("o8");
    expectAsBuiltWhole("o8 removed");
    services.edit([&](ModificationContext& context) {
        for (OutputBridging* bridging : instance()->outputBridgings.items())
            if (bridging->identifier.value() == "o5")
                bridging->identifier.setValue(context, std::string("o6"));
    });
    remove("o3");
    expectAsBuiltWhole("o5's bridging renamed, then o3 removed");
    services.edit([&](ModificationContext& context) { instance()->outputBridgings.move(context, 0, 2); });
    remove("o4");
    expectAsBuiltWhole("a bridging moved, then o4 removed");
    remove("o7");
    expectAsBuiltWhole("o7 removed");
    expectAsBuiltAfresh();
}

// An output removed leaves the render caches of the node's other outputs
// with their results (what those give has not changed); the node's own is
// invalidated. Any other change of the outputs invalidates them all.
TEST_F(RemovalFixture, OutputRemovedLeavesTheRenderCachesOfTheOtherOutputs)
{
    ASSERT_NE(controller(), nullptr);
    using Box = GraphInstanceContext::Box;
    const auto cacheOf = [](Ptv::Data::BaseObject* object) {
        GraphRenderCache* cache = GraphRenderCacheListener::getRenderCache(GraphInstanceContext(Box(object), {}, Box()));
        if (cache)
            cache->takeRequestStamp();
        return cache;
    };
    const auto outputOf = [&](const std::string& identifier) -> Ptv::Data::BaseObject* {
        const std::uint32_t uid = bridgingUid(identifier);
        for (CompOutput* output : node->compOutputs.items())
            if (output->uid.value() == uid)
                return output;
        return nullptr;
    };
    GraphRenderCache* staying = cacheOf(outputOf("o1"));
    GraphRenderCache* own = cacheOf(node);
    ASSERT_NE(staying, nullptr);
    ASSERT_NE(own, nullptr);
    const std::uint64_t stayingStamp = staying->getInvalidationStamp();
    const std::uint64_t ownStamp = own->getInvalidationStamp();
    remove("o3");
    expectAsBuiltWhole("o3 removed");
    EXPECT_EQ(staying->getInvalidationStamp(), stayingStamp);
    EXPECT_NE(own->getInvalidationStamp(), ownStamp);
    // An output added leaves them as well; a change of what an output
    // gives reaches its cache.
    services.edit([&](ModificationContext& context) {
        DataController::createGraphOutput(context, *gb, QStringLiteral("o9"), 30, DataController::AppendIndex);
    });
    EXPECT_EQ(staying->getInvalidationStamp(), stayingStamp);
    services.edit([&](ModificationContext& context) { graphOutput("o1")->channels.setValue(context, 2u); });
    EXPECT_NE(staying->getInvalidationStamp(), stayingStamp);
}

// Every pass of a modification has the modification's id: a change of
// another output made later in the modification that removed one (a
// listener of the removal changes o5's channels after the node heard the
// removal) still reaches the node whole and drops o5's render cache.
TEST_F(RemovalFixture, ChangeLaterInTheRemovingModificationReachesTheOtherCaches)
{
    ASSERT_NE(controller(), nullptr);
    using Box = GraphInstanceContext::Box;
    const auto cacheOf = [](Ptv::Data::BaseObject* object) {
        GraphRenderCache* cache = GraphRenderCacheListener::getRenderCache(GraphInstanceContext(Box(object), {}, Box()));
        if (cache)
            cache->takeRequestStamp();
        return cache;
    };
    const auto outputOf = [&](const std::string& identifier) -> Ptv::Data::BaseObject* {
        const std::uint32_t uid = bridgingUid(identifier);
        for (CompOutput* output : node->compOutputs.items())
            if (output->uid.value() == uid)
                return output;
        return nullptr;
    };
    GraphRenderCache* five = cacheOf(outputOf("o5"));
    ASSERT_NE(five, nullptr);
    const std::uint64_t before = five->getInvalidationStamp();
    Ptv::Data::ListenerBridge<9, 16> late;
    bool done = false;
    late.connect([&](const Ptv::Data::DataMessage& message) {
        if (!message.context || done)
            return;
        done = true;
        graphOutput("o5")->channels.setValue(*message.context, 2u);
    });
    gb->graphOutputs.addListener(late);
    remove("o3");
    gb->graphOutputs.removeListener(&late);
    ASSERT_TRUE(done);
    EXPECT_NE(five->getInvalidationStamp(), before);
}

// The same change made from inside the removal's pass (a receiver of the
// node's announcement edits through a nested edit): that pass, of the same
// id, reaches the node whole too.
TEST_F(RemovalFixture, ChangeFromInsideTheRemovalPassReachesTheOtherCaches)
{
    ASSERT_NE(controller(), nullptr);
    using Box = GraphInstanceContext::Box;
    Ptv::Data::BaseObject* fiveOutput = nullptr;
    for (CompOutput* output : node->compOutputs.items())
        if (output->uid.value() == bridgingUid("o5"))
            fiveOutput = output;
    GraphRenderCache* five = GraphRenderCacheListener::getRenderCache(GraphInstanceContext(Box(fiveOutput), {}, Box()));
    ASSERT_NE(five, nullptr);
    five->takeRequestStamp();
    const std::uint64_t before = five->getInvalidationStamp();
    bool done = false;
    bool removing = false;
    auto connection = controller()->invalidated.connect([&](const InvalidationContext&) {
        if (done || !removing)
            return;
        done = true;
        services.edit([&](ModificationContext& context) { graphOutput("o5")->channels.setValue(context, 2u); });
    });
    removing = true;
    remove("o3");
    removing = false;
    connection.disconnect();
    ASSERT_TRUE(done);
    EXPECT_NE(five->getInvalidationStamp(), before);
}

} // namespace InstanceOutputRemovalTest
