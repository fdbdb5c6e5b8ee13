// Graph-instance nodes follow the outputs and inputs of the graph they
// instance, inside the undo step of the edit that changed that graph.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "data/DataMessage.h"
#include "data/DataModifierAsync.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"

#include "BehaviorFixture.h"

// A namespace of its own: the names it takes in stay out of the other tests
// compiled with it.
namespace SyncCompInstanceTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXDataControl::Behavior;
using Ptv::Data::ModificationContext;

namespace {

/// Package B (22) holds the instanced graph "gb" with outputs o1 (uid 10,
/// channels 1) and o2 (11, channels 2) and inputs img (20, colour,
/// connectable) and amount (21, float, not connectable). Package A (11)
/// holds "ga" with an instance node of gb and a node reading both of its
/// outputs.
struct InstanceFixture : ::testing::Test
{
    InstanceFixture()
    {
        b = BehaviorTest::newPackage("b");
        gb = BehaviorTest::addGraph(*b, "gb", 1, {{"o1", 10, 1}, {"o2", 11, 2}},
                                    {{"img", 20, 1, true}, {"amount", 21, 256, false}});
        gother = BehaviorTest::addGraph(*b, "other", 2, {{"x", 30, 1}});
        services.addPackage(b, 22, QStringLiteral("/tmp/instances/b.mvx"));
        a = BehaviorTest::newPackage("a");
        ga = BehaviorTest::addGraph(*a, "ga", 3, {});
        services.addPackage(a, 11, QStringLiteral("/tmp/instances/a.mvx"));
        node = BehaviorTest::addInstanceNode(services, *ga, *gb);
        instance = static_cast<CompInstance*>(node->compImplementation.child());
        reader = BehaviorTest::addFilterNode(*ga, 900, "blend", {});
        BehaviorTest::addLink(*reader, "source", node->uid.value(), outputUid(0));
        BehaviorTest::addLink(*reader, "destination", node->uid.value(), outputUid(1));
    }

    std::uint32_t outputUid(std::size_t index) const { return node->compOutputs.itemAt(index)->uid.value(); }
    std::vector<std::string> bridgingIdentifiers() const
    {
        std::vector<std::string> identifiers;
        for (const OutputBridging* bridging : instance->outputBridgings.items())
            identifiers.push_back(bridging->identifier.value());
        return identifiers;
    }
    /// Whether bridgings and node outputs pair up by uid, in the same order.
    bool bridgingsMatchOutputs() const
    {
        if (instance->outputBridgings.size() != node->compOutputs.size())
            return false;
        for (std::size_t i = 0; i < node->compOutputs.size(); ++i) {
            if (instance->outputBridgings.itemAt(i)->uid.value() != outputUid(i))
                return false;
        }
        return true;
    }
    std::vector<std::uint32_t> linkSources(const CompNode* target) const
    {
        std::vector<std::uint32_t> sources;
        for (const Connection* connection : target->connections.items())
            sources.push_back(connection->connRefOutput.value());
        return sources;
    }
    SyncCompInstance* behaviour() const { return services.compInstances->behaviourOf(instance); }

    BehaviorTest::Services services;
    Package* a = nullptr;
    Package* b = nullptr;
    Graph* ga = nullptr;
    Graph* gb = nullptr;
    Graph* gother = nullptr;
    CompNode* node = nullptr;
    CompInstance* instance = nullptr;
    CompNode* reader = nullptr;
};

} // namespace

TEST_F(InstanceFixture, AttachedInstanceFollowsItsGraph)
{
    ASSERT_NE(behaviour(), nullptr);
    EXPECT_EQ(behaviour()->graph(), gb);
    EXPECT_EQ(behaviour()->outputBridgingUids(), (std::vector<std::uint32_t>{outputUid(0), outputUid(1)}));
    EXPECT_EQ(behaviour()->inputIdentifiers(), (std::vector<std::string>{"img", "amount"}));
}

TEST_F(InstanceFixture, AddedOutputGetsABridgingAndAnOutputInTheSameUndoStep)
{
    services.edit([&](ModificationContext& context) {
        GraphOutput* added = DataController::createGraphOutput(context, *gb, QStringLiteral("o3"), 12, 1);
        added->channels.setValue(context, 4u);
    });
    ASSERT_EQ(node->compOutputs.size(), 3u);
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o3", "o2"}));
    EXPECT_TRUE(bridgingsMatchOutputs());
    EXPECT_EQ(node->compOutputs.itemAt(1)->compType.value(), 4u);
    const std::uint32_t fresh = outputUid(1);
    EXPECT_NE(fresh, 0u);
    EXPECT_NE(fresh, outputUid(0));
    EXPECT_NE(fresh, outputUid(2));

    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o2"}));
    EXPECT_EQ(node->compOutputs.size(), 2u);
    ASSERT_TRUE(services.redoLast());
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o3", "o2"}));
    EXPECT_TRUE(bridgingsMatchOutputs());
}

TEST_F(InstanceFixture, AddedOutputAdoptsABridgingOfItsIdentifier)
{
    services.edit([&](ModificationContext& context) {
        auto* bridging = new OutputBridging();
        bridging->uid.setValueNoHistory(77);
        bridging->identifier.setValueNoHistory("o4");
        instance->outputBridgings.pushBack(context, bridging);
        auto* output = new CompOutput();
        output->uid.setValueNoHistory(77);
        node->compOutputs.pushBack(context, output);
    });
    services.edit([&](ModificationContext& context) {
        DataController::createGraphOutput(context, *gb, QStringLiteral("o4"), 13, DataController::AppendIndex);
    });
    EXPECT_EQ(node->compOutputs.size(), 3u);
    EXPECT_EQ(behaviour()->outputBridgingUids().back(), 77u);
}

TEST_F(InstanceFixture, RemovedOutputTakesItsLinksBridgingAndOutput)
{
    const std::uint32_t second = outputUid(1);
    services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseRange(context, 0, 1); });
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o2"}));
    EXPECT_TRUE(bridgingsMatchOutputs());
    EXPECT_EQ(linkSources(reader), (std::vector<std::uint32_t>{second}));

    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o2"}));
    EXPECT_EQ(linkSources(reader).size(), 2u);
    EXPECT_EQ(gb->graphOutputs.size(), 2u);
}

// Outputs removed together, in one edit, each take their own links,
// bridging and output (those looked up once for all of them), whatever the
// order of the removals; the others keep theirs.
TEST_F(InstanceFixture, OutputsRemovedInOneEditEachTakeTheirOwnLinks)
{
    services.edit([&](ModificationContext& context) {
        DataController::createGraphOutput(context, *gb, QStringLiteral("o3"), 12, DataController::AppendIndex);
        DataController::createGraphOutput(context, *gb, QStringLiteral("o4"), 13, DataController::AppendIndex);
    });
    ASSERT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o2", "o3", "o4"}));
    const std::uint32_t third = outputUid(2);
    const std::uint32_t fourth = outputUid(3);
    CompNode* second = BehaviorTest::addFilterNode(*ga, 901, "blend", {});
    BehaviorTest::addLink(*second, "source", node->uid.value(), third);
    BehaviorTest::addLink(*second, "destination", node->uid.value(), fourth);
    BehaviorTest::addLink(*second, "opacity", node->uid.value(), outputUid(0));

    // From the back, then the front: all but o3.
    services.edit([&](ModificationContext& context) {
        gb->graphOutputs.eraseObject(context, gb->graphOutputs.itemAt(3));
        gb->graphOutputs.eraseObject(context, gb->graphOutputs.itemAt(0));
        gb->graphOutputs.eraseObject(context, gb->graphOutputs.itemAt(0));
    });
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o3"}));
    EXPECT_TRUE(bridgingsMatchOutputs());
    EXPECT_EQ(outputUid(0), third);
    EXPECT_TRUE(linkSources(reader).empty());
    EXPECT_EQ(linkSources(second), (std::vector<std::uint32_t>{third}));

    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o2", "o3", "o4"}));
    EXPECT_TRUE(bridgingsMatchOutputs());
    EXPECT_EQ(linkSources(reader).size(), 2u);
    EXPECT_EQ(linkSources(second).size(), 3u);
    ASSERT_TRUE(services.redoLast());
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o3"}));
    EXPECT_EQ(linkSources(second), (std::vector<std::uint32_t>{third}));

    // Removed with an output of the same identifier added in the same edit:
    // the node keeps one bridging of that name, paired with its output.
    services.edit([&](ModificationContext& context) {
        gb->graphOutputs.eraseObject(context, gb->graphOutputs.itemAt(0));
        DataController::createGraphOutput(context, *gb, QStringLiteral("o3"), 14, DataController::AppendIndex);
    });
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o3"}));
    EXPECT_TRUE(bridgingsMatchOutputs());
}

TEST_F(InstanceFixture, RenamedOutputRenamesItsBridgingAndTakesOverAStaleOne)
{
    services.edit([&](ModificationContext& context) {
        gb->graphOutputs.itemAt(1)->identifier.setValue(context, std::string("renamed"));
    });
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "renamed"}));

    // A stale bridging "back" (uid 88) that a node reads.
    CompNode* staleReader = BehaviorTest::addFilterNode(*ga, 950, "blend", {});
    services.edit([&](ModificationContext& context) {
        auto* bridging = new OutputBridging();
        bridging->uid.setValueNoHistory(88);
        bridging->identifier.setValueNoHistory("back");
        instance->outputBridgings.pushBack(context, bridging);
        auto* output = new CompOutput();
        output->uid.setValueNoHistory(88);
        node->compOutputs.pushBack(context, output);
    });
    BehaviorTest::addLink(*staleReader, "source", node->uid.value(), 88);
    const std::uint32_t renamedUid = outputUid(1);
    services.edit([&](ModificationContext& context) {
        gb->graphOutputs.itemAt(1)->identifier.setValue(context, std::string("back"));
    });
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "back"}));
    EXPECT_TRUE(bridgingsMatchOutputs());
    EXPECT_EQ(linkSources(staleReader), (std::vector<std::uint32_t>{renamedUid}));
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(linkSources(staleReader), (std::vector<std::uint32_t>{88}));
    EXPECT_EQ(node->compOutputs.size(), 3u);
}

TEST_F(InstanceFixture, ChannelsAndMovesAreFollowed)
{
    services.edit([&](ModificationContext& context) { gb->graphOutputs.itemAt(0)->channels.setValue(context, 2u); });
    EXPECT_EQ(node->compOutputs.itemAt(0)->compType.value(), 2u);

    services.edit([&](ModificationContext& context) { gb->graphOutputs.move(context, 0, 1); });
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o2", "o1"}));
    EXPECT_TRUE(bridgingsMatchOutputs());
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o2"}));

    // Bridgings that are not in the graph's order are left as they are.
    services.edit([&](ModificationContext& context) { instance->outputBridgings.move(context, 0, 1); });
    services.edit([&](ModificationContext& context) { gb->graphOutputs.move(context, 0, 1); });
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o2", "o1"}));
}

TEST_F(InstanceFixture, RemovedInputsTakeTheLinkOrTheValue)
{
    CompNode* source = BehaviorTest::addFilterNode(*ga, 960, "uniform", {});
    BehaviorTest::addLink(*node, "img", source->uid.value(), source->uid.value() + 1);
    BehaviorTest::addLink(*node, "other", source->uid.value(), source->uid.value() + 1);
    services.edit([&](ModificationContext& context) {
        auto* parameter = new Parameter();
        parameter->name.setValueNoHistory("amount");
        instance->parameters.pushBack(context, parameter);
    });
    const std::size_t parameters = instance->parameters.size();

    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseRange(context, 0, 1); });
    ASSERT_EQ(node->connections.size(), 1u);
    EXPECT_EQ(node->connections.itemAt(0)->identifier.value(), "other");

    // Renamed first: the value under the new name goes.
    services.edit([&](ModificationContext& context) {
        gb->paramInputs.itemAt(0)->identifier.setValue(context, std::string("amount2"));
    });
    EXPECT_EQ(behaviour()->inputIdentifiers(), (std::vector<std::string>{"amount2"}));
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseRange(context, 0, 1); });
    EXPECT_EQ(instance->parameters.size(), parameters); // "amount" stays: the input was "amount2"
    ASSERT_TRUE(services.undoLast());
    services.edit([&](ModificationContext& context) {
        gb->paramInputs.itemAt(0)->identifier.setValue(context, std::string("amount"));
    });
    services.edit([&](ModificationContext& context) { gb->paramInputs.eraseRange(context, 0, 1); });
    EXPECT_EQ(instance->parameters.size(), parameters - 1);
}

TEST_F(InstanceFixture, PathChangeRebuildsWithoutWriting)
{
    const std::size_t outputs = node->compOutputs.size();
    services.edit([&](ModificationContext& context) {
        instance->path.setValue(context, Ptv::MVXDataControl::UrlTools::getObjectUrl(gother).toStdString());
    });
    EXPECT_EQ(behaviour()->graph(), gother);
    EXPECT_EQ(node->compOutputs.size(), outputs);
    EXPECT_EQ(behaviour()->outputBridgingUids(), (std::vector<std::uint32_t>{0}));

    services.edit([&](ModificationContext& context) { instance->path.setValue(context, std::string("pkg:///none")); });
    EXPECT_EQ(behaviour()->graph(), nullptr);
    services.edit([&](ModificationContext& context) {
        DataController::createGraphOutput(context, *gb, QStringLiteral("o9"), 19, DataController::AppendIndex);
    });
    EXPECT_EQ(node->compOutputs.size(), outputs);
}

TEST_F(InstanceFixture, OutputWithoutBridgingAdoptsInsteadOfBreakingLinks)
{
    // The instance knows o1 only, and has a stale bridging "x" (uid 99) that
    // a node reads; a node reads output 0 too.
    services.edit([&](ModificationContext& context) {
        instance->outputBridgings.eraseRange(context, 1, 1);
        node->compOutputs.eraseRange(context, 1, 1);
        auto* bridging = new OutputBridging();
        bridging->uid.setValueNoHistory(99);
        bridging->identifier.setValueNoHistory("x");
        instance->outputBridgings.pushBack(context, bridging);
        auto* output = new CompOutput();
        output->uid.setValueNoHistory(99);
        node->compOutputs.pushBack(context, output);
        instance->path.setValue(context, instance->path.value()); // follow again, without bridging for o2
    });
    ASSERT_EQ(behaviour()->outputBridgingUids(), (std::vector<std::uint32_t>{outputUid(0), 0}));
    CompNode* staleReader = BehaviorTest::addFilterNode(*ga, 970, "blend", {});
    BehaviorTest::addLink(*staleReader, "source", node->uid.value(), 99);
    BehaviorTest::addLink(*staleReader, "destination", node->uid.value(), 0);

    services.edit([&](ModificationContext& context) {
        gb->graphOutputs.itemAt(1)->identifier.setValue(context, std::string("x"));
    });
    EXPECT_EQ(linkSources(staleReader), (std::vector<std::uint32_t>{99, 0}));
    EXPECT_EQ(behaviour()->outputBridgingUids(), (std::vector<std::uint32_t>{outputUid(0), 99}));
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "x"}));

    // Removing an output without bridging leaves the links of output 0.
    services.edit([&](ModificationContext& context) {
        DataController::createGraphOutput(context, *gb, QStringLiteral("y"), 14, DataController::AppendIndex);
    });
    services.edit([&](ModificationContext& context) { instance->path.setValue(context, instance->path.value()); });
    services.edit([&](ModificationContext& context) {
        instance->outputBridgings.eraseRange(context, 2, 1);
        node->compOutputs.eraseRange(context, 2, 1);
        instance->path.setValue(context, instance->path.value());
    });
    ASSERT_EQ(behaviour()->outputBridgingUids().back(), 0u);
    services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseRange(context, 2, 1); });
    EXPECT_EQ(linkSources(staleReader), (std::vector<std::uint32_t>{99, 0}));
}

TEST(InstanceLoadOrder, GraphLoadedAfterTheInstanceIsFollowed)
{
    BehaviorTest::Services services;
    // A, holding an instance of B's graph, is registered before B.
    Package* a = BehaviorTest::newPackage("a");
    Graph* ga = BehaviorTest::addGraph(*a, "ga", 3, {});
    auto* node = new CompNode();
    node->uid.setValueNoHistory(500);
    auto* instance = new CompInstance();
    instance->path.setValueNoHistory("pkg:///gb?dependency=22");
    node->compImplementation.setNoHistory(instance);
    ga->compNodes.pushBackNoHistory(node);
    services.addPackage(a, 11, QStringLiteral("/tmp/order/a.mvx"));
    SyncCompInstance* behaviour = services.compInstances->behaviourOf(instance);
    ASSERT_NE(behaviour, nullptr);
    EXPECT_EQ(behaviour->graph(), nullptr);

    Package* b = BehaviorTest::newPackage("b");
    Graph* gb = BehaviorTest::addGraph(*b, "gb", 1, {{"o1", 10, 1}});
    services.addPackage(b, 22, QStringLiteral("/tmp/order/b.mvx"));
    EXPECT_EQ(behaviour->graph(), gb);

    services.edit([&](ModificationContext& context) {
        DataController::createGraphOutput(context, *gb, QStringLiteral("o2"), 11, DataController::AppendIndex);
    });
    ASSERT_EQ(instance->outputBridgings.size(), 1u);
    EXPECT_EQ(instance->outputBridgings.itemAt(0)->identifier.value(), "o2");

    // Taken out by an edit and brought back by its undo: followed again.
    services.edit([&](ModificationContext& context) { b->content.eraseObject(context, gb); });
    ASSERT_TRUE(services.undoLast());
    services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseRange(context, 1, 1); });
    EXPECT_TRUE(instance->outputBridgings.empty());
    EXPECT_TRUE(node->compOutputs.empty());
}

TEST(InstanceLoadOrder, InstancesLeftWaitingForAGraphAreFollowedWhenItArrives)
{
    // Thirty instances wait for B's graph; most of them go before it is
    // loaded (their places among the waiting ones are given up): those left
    // follow it when it arrives, those gone are not told.
    BehaviorTest::Services services;
    Package* a = BehaviorTest::newPackage("a");
    Graph* ga = BehaviorTest::addGraph(*a, "ga", 3, {});
    std::vector<CompInstance*> instances;
    for (std::uint32_t i = 0; i < 30; ++i) {
        auto* node = new CompNode();
        node->uid.setValueNoHistory(500 + i);
        auto* instance = new CompInstance();
        instance->path.setValueNoHistory("pkg:///gb?dependency=22");
        node->compImplementation.setNoHistory(instance);
        ga->compNodes.pushBackNoHistory(node);
        instances.push_back(instance);
    }
    services.addPackage(a, 11, QStringLiteral("/tmp/order/a.mvx"));
    std::vector<SyncCompInstance*> behaviours;
    for (CompInstance* instance : instances) {
        behaviours.push_back(services.compInstances->behaviourOf(instance));
        ASSERT_NE(behaviours.back(), nullptr);
        EXPECT_EQ(behaviours.back()->graph(), nullptr);
    }
    // Every node but the 3rd, 10th, 21st, 27th and 30th leaves.
    const std::vector<std::size_t> kept{2, 9, 20, 26, 29};
    services.edit([&](ModificationContext& context) {
        for (std::size_t i = 30; i-- > 0;) {
            if (std::find(kept.begin(), kept.end(), i) == kept.end())
                ga->compNodes.erase(context, i, std::next(ga->compNodes.begin(), std::ptrdiff_t(i)),
                                    std::next(ga->compNodes.begin(), std::ptrdiff_t(i) + 1));
        }
    });
    ASSERT_EQ(ga->compNodes.size(), kept.size());

    Package* b = BehaviorTest::newPackage("b");
    Graph* gb = BehaviorTest::addGraph(*b, "gb", 1, {{"o1", 10, 1}});
    services.addPackage(b, 22, QStringLiteral("/tmp/order/b.mvx"));
    for (std::size_t i : kept) {
        SCOPED_TRACE(i);
        EXPECT_EQ(services.compInstances->behaviourOf(instances[i]), behaviours[i]);
        EXPECT_EQ(behaviours[i]->graph(), gb);
    }
    services.edit([&](ModificationContext& context) {
        DataController::createGraphOutput(context, *gb, QStringLiteral("o2"), 11, DataController::AppendIndex);
    });
    for (std::size_t i : kept) {
        ASSERT_EQ(instances[i]->outputBridgings.size(), 1u);
        EXPECT_EQ(instances[i]->outputBridgings.itemAt(0)->identifier.value(), "o2");
    }
}

} // namespace SyncCompInstanceTest

namespace SyncCompInstanceTest {

// Outputs removed one edit each (what the removals look up is kept from one
// to the next): each removal takes the links that read its output as they
// stand, also links added by an edit since, or in the same edit, and after
// an undo or a rolled-back removal.
TEST_F(InstanceFixture, OutputsRemovedOneEditEachTakeTheLinksAsTheyStand)
{
    services.edit([&](ModificationContext& context) {
        for (std::uint32_t i = 3; i <= 8; ++i)
            DataController::createGraphOutput(context, *gb, QStringLiteral("o%1").arg(i), 9 + i,
                                              DataController::AppendIndex);
    });
    ASSERT_EQ(node->compOutputs.size(), 8u);
    CompNode* second = BehaviorTest::addFilterNode(*ga, 901, "blend", {});
    const auto outputNamed = [&](const char* identifier) {
        return static_cast<GraphOutput*>(*std::find_if(gb->graphOutputs.items().begin(), gb->graphOutputs.items().end(),
                                                        [identifier](const GraphOutput* output) {
                                                            return output->identifier.value() == identifier;
                                                        }));
    };
    const auto bridgingUid = [&](const char* identifier) {
        for (const OutputBridging* bridging : instance->outputBridgings.items()) {
            if (bridging->identifier.value() == identifier)
                return bridging->uid.value();
        }
        return 0u;
    };
    const auto link = [&](ModificationContext& context, const char* input, const char* output) {
        auto* connection = new Connection;
        connection->identifier.setValueNoHistory(input);
        connection->connRef.setValueNoHistory(node->uid.value());
        connection->connRefOutput.setValueNoHistory(bridgingUid(output));
        second->connections.pushBack(context, connection);
    };
    const auto remove = [&](const char* identifier) {
        services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, outputNamed(identifier)); });
    };
    const auto readers = [&] {
        std::vector<std::uint32_t> sources = linkSources(reader);
        const std::vector<std::uint32_t> more = linkSources(second);
        sources.insert(sources.end(), more.begin(), more.end());
        return sources;
    };
    const auto expectLinksReadOutputs = [&](const char* step) {
        SCOPED_TRACE(step);
        EXPECT_TRUE(bridgingsMatchOutputs());
        for (const std::uint32_t source : readers())
            EXPECT_NE(std::find_if(node->compOutputs.items().begin(), node->compOutputs.items().end(),
                                   [source](const CompOutput* output) { return output->uid.value() == source; }),
                      node->compOutputs.items().end())
                << source;
    };
    services.edit([&](ModificationContext& context) { link(context, "source", "o3"); });
    remove("o4");
    expectLinksReadOutputs("o4 removed");
    // A link added by an edit after the first removal.
    services.edit([&](ModificationContext& context) { link(context, "destination", "o5"); });
    remove("o5");
    expectLinksReadOutputs("o5 removed");
    EXPECT_EQ(linkSources(second), (std::vector<std::uint32_t>{bridgingUid("o3")}));
    // Undone: the output and its link come back; removed again, both go.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(linkSources(second).size(), 2u);
    remove("o5");
    expectLinksReadOutputs("o5 removed again");
    EXPECT_EQ(linkSources(second).size(), 1u);
    // A removal rolled back, then made.
    services.modifier->executeModification(
        [&](ModificationContext& context) {
            gb->graphOutputs.eraseObject(context, outputNamed("o3"));
            return false;
        },
        QStringLiteral("Edit"));
    ASSERT_EQ(linkSources(second).size(), 1u);
    remove("o3");
    expectLinksReadOutputs("o3 removed");
    EXPECT_TRUE(linkSources(second).empty());
    // A link added in the edit that removes the output it reads.
    services.edit([&](ModificationContext& context) {
        link(context, "opacity", "o6");
        gb->graphOutputs.eraseObject(context, outputNamed("o6"));
    });
    expectLinksReadOutputs("o6 removed");
    EXPECT_TRUE(linkSources(second).empty());
    // The first outputs, read by the first node, one by one.
    remove("o2");
    remove("o1");
    expectLinksReadOutputs("o1 and o2 removed");
    EXPECT_TRUE(linkSources(reader).empty());
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o7", "o8"}));
}

/// The instance of gb with eight outputs o1..o8 and a second reader, for
/// outputs removed one edit each while what the removals look up is kept
/// from one edit to the next.
struct KeptLookupsFixture : InstanceFixture
{
    KeptLookupsFixture()
    {
        services.edit([&](ModificationContext& context) {
            for (std::uint32_t i = 3; i <= 8; ++i)
                DataController::createGraphOutput(context, *gb, QStringLiteral("o%1").arg(i), 9 + i,
                                                  DataController::AppendIndex);
        });
        second = BehaviorTest::addFilterNode(*ga, 901, "blend", {});
    }

    GraphOutput* outputNamed(const std::string& identifier) const
    {
        for (GraphOutput* output : gb->graphOutputs.items()) {
            if (output->identifier.value() == identifier)
                return output;
        }
        return nullptr;
    }
    std::uint32_t bridgingUid(const std::string& identifier) const
    {
        for (const OutputBridging* bridging : instance->outputBridgings.items()) {
            if (bridging->identifier.value() == identifier)
                return bridging->uid.value();
        }
        return 0u;
    }
    Connection* link(ModificationContext& context, CompNode& target, const char* input, const std::string& output)
    {
        auto* connection = new Connection;
        connection->identifier.setValueNoHistory(input);
        connection->connRef.setValueNoHistory(node->uid.value());
        connection->connRefOutput.setValueNoHistory(bridgingUid(output));
        target.connections.pushBack(context, connection);
        return connection;
    }
    void remove(const std::string& identifier)
    {
        services.edit([&](ModificationContext& context) { gb->graphOutputs.eraseObject(context, outputNamed(identifier)); });
    }
    /// Every link of both readers reads an output of the node, and the
    /// bridgings pair up with the outputs.
    void expectLinksReadOutputs(const std::string& step) const
    {
        SCOPED_TRACE(step);
        EXPECT_TRUE(bridgingsMatchOutputs());
        for (const CompNode* target : {reader, second}) {
            for (const std::uint32_t source : linkSources(target))
                EXPECT_NE(std::find_if(node->compOutputs.items().begin(), node->compOutputs.items().end(),
                                       [source](const CompOutput* output) { return output->uid.value() == source; }),
                          node->compOutputs.items().end())
                    << source;
        }
    }

    CompNode* second = nullptr;
};

// A listener that runs before the instance's behaviour in the delivery of
// a removal links the output being removed: that link goes with it, though
// its announcement comes later in the round.
TEST_F(KeptLookupsFixture, LinkAddedInTheRoundOfTheRemovalGoesWithTheOutput)
{
    remove("o4");
    expectLinksReadOutputs("o4 removed");
    Ptv::Data::ListenerBridge<0, 16> linker;
    std::string linking;
    linker.connect([&](const Ptv::Data::DataMessage& message) {
        if (message.context && !linking.empty() && bridgingUid(linking) != 0)
            link(*message.context, *second, "destination", linking);
        linking.clear();
    });
    gb->graphOutputs.addListener(linker);
    for (const char* identifier : {"o5", "o2", "o7"}) {
        linking = identifier;
        remove(identifier);
        expectLinksReadOutputs(std::string(identifier) + " removed");
        EXPECT_TRUE(linkSources(second).empty()) << identifier;
    }
    gb->graphOutputs.removeListener(&linker);
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o3", "o6", "o8"}));
}

// An undone removal brings back the output and its link; a link added to it
// after the undo goes with it when it is removed again.
TEST_F(KeptLookupsFixture, RemovalUndoneThenLinkedThenRemovedAgainTakesEveryLink)
{
    services.edit([&](ModificationContext& context) { link(context, *second, "source", "o6"); });
    remove("o3");
    remove("o6");
    expectLinksReadOutputs("o6 removed");
    EXPECT_TRUE(linkSources(second).empty());
    ASSERT_TRUE(services.undoLast());
    ASSERT_EQ(linkSources(second), (std::vector<std::uint32_t>{bridgingUid("o6")}));
    services.edit([&](ModificationContext& context) { link(context, *second, "opacity", "o6"); });
    ASSERT_EQ(linkSources(second).size(), 2u);
    remove("o6");
    expectLinksReadOutputs("o6 removed again");
    EXPECT_TRUE(linkSources(second).empty());
    // Redone and undone in turn: the node follows each time.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(linkSources(second).size(), 2u);
    expectLinksReadOutputs("o6 back again");
    remove("o5");
    remove("o6");
    expectLinksReadOutputs("o5 and o6 removed");
    EXPECT_TRUE(linkSources(second).empty());
}

// A renamed output is found under its new identifier by the removal after
// the rename; a link re-pointed to an output goes with that output, and a
// link re-pointed away from it stays.
TEST_F(KeptLookupsFixture, RemovalsAfterRenameAndRepointedLinksTakeWhatReadsTheOutput)
{
    remove("o8");
    services.edit([&](ModificationContext& context) {
        outputNamed("o7")->identifier.setValue(context, std::string("o7b"));
    });
    ASSERT_EQ(bridgingUid("o7"), 0u);
    ASSERT_NE(bridgingUid("o7b"), 0u);
    services.edit([&](ModificationContext& context) { link(context, *second, "source", "o7b"); });
    remove("o7b");
    expectLinksReadOutputs("o7b removed");
    EXPECT_TRUE(linkSources(second).empty());
    EXPECT_EQ(bridgingUid("o7b"), 0u);
    Connection* moving = nullptr;
    services.edit([&](ModificationContext& context) { moving = link(context, *second, "source", "o5"); });
    remove("o4");
    // Re-pointed from o5 to o6, then o6 removed: the link goes.
    services.edit([&](ModificationContext& context) { moving->connRefOutput.setValue(context, bridgingUid("o6")); });
    remove("o6");
    expectLinksReadOutputs("o6 removed");
    EXPECT_TRUE(linkSources(second).empty());
    // Re-pointed away from o5 before o5 goes: the link stays.
    services.edit([&](ModificationContext& context) { moving = link(context, *second, "source", "o5"); });
    remove("o3");
    services.edit([&](ModificationContext& context) { moving->connRefOutput.setValue(context, bridgingUid("o1")); });
    remove("o5");
    expectLinksReadOutputs("o5 removed");
    EXPECT_EQ(linkSources(second), (std::vector<std::uint32_t>{bridgingUid("o1")}));
    EXPECT_EQ(bridgingIdentifiers(), (std::vector<std::string>{"o1", "o2"}));
}

} // namespace SyncCompInstanceTest
