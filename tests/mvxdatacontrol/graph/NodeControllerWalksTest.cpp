// The walk upstream of a node controller over the links a user made: a
// sub-graph shared by two inputs and a cycle are visited once each, in
// depth-first pre-order, and a chain as long as a large graph is walked on
// a small stack.
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "../PackagesListFixture.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "support/RunOnStack.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;

namespace {

/// A link of the data: the target node's input fed by the source node
/// (nodes by uid).
using DataLink = std::tuple<std::uint32_t, const char*, std::uint32_t>;

/// A graph of blend nodes with uids 1..count and the links, registered in
/// a package of its own.
class BlendGraph
{
public:
    BlendGraph(int count, const std::vector<DataLink>& links)
    {
        auto* package = PackagesListFixture::Services::newPackage("walks");
        graph = new Graph();
        graph->identifier.setValueNoHistory("walks");
        graph->uid.setValueNoHistory(1);
        std::vector<CompNode*> nodes;
        for (int i = 1; i <= count; ++i) {
            auto* node = new CompNode();
            node->uid.setValueNoHistory(std::uint32_t(i));
            auto* output = new Ptv::MVXData::Content::CompOutput();
            output->uid.setValueNoHistory(std::uint32_t(100000 + i));
            output->compType.setValueNoHistory(1);
            node->compOutputs.pushBackNoHistory(output);
            auto* filter = new Ptv::MVXData::Content::CompFilter();
            filter->filter.setValueNoHistory("blend");
            node->compImplementation.setNoHistory(filter);
            graph->compNodes.pushBackNoHistory(node);
            nodes.push_back(node);
        }
        for (const auto& [target, input, source] : links) {
            auto* connection = new Ptv::MVXData::Content::Connection();
            connection->identifier.setValueNoHistory(input);
            connection->connRef.setValueNoHistory(source);
            nodes[target - 1]->connections.pushBackNoHistory(connection);
        }
        package->content.pushBackNoHistory(graph);
        services.packages->registerPackages(
            {PackagesListFixture::Services::record(package, 0, folder.filePath(QStringLiteral("walks.mvx")))});
        controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
    }

    NodeController* node(std::uint32_t uid) const { return controller ? controller->findNodeController(uid) : nullptr; }
    std::vector<std::uint32_t> uidsOf(const QList<NodeController*>& controllers) const
    {
        std::vector<std::uint32_t> uids;
        for (const NodeController* controller : controllers)
            uids.push_back(controller->getNodeUid());
        return uids;
    }

    QTemporaryDir folder;
    PackagesListFixture::Services services;
    Graph* graph = nullptr;
    CompGraphController* controller = nullptr;
};

struct WalkCase
{
    const char* name;
    int nodes;
    std::vector<DataLink> links;
    std::uint32_t start;
    bool recursive;
    /// Already in the list before the walk.
    std::vector<std::uint32_t> collected;
    /// The list after it, in order.
    std::vector<std::uint32_t> expected;
};

void PrintTo(const WalkCase& walk, std::ostream* out)
{
    *out << walk.name;
}

const WalkCase walkCases[] = {
    // 4 reads 2 and 3, both of which read 1.
    {"SharedSubGraphOnce", 4, {{4, "source", 2}, {4, "destination", 3}, {2, "source", 1}, {3, "source", 1}}, 4, true,
     {}, {2, 1, 3}},
    {"DirectFeedersOnly", 4, {{4, "source", 2}, {4, "destination", 3}, {2, "source", 1}, {3, "source", 1}}, 4, false,
     {}, {2, 3}},
    {"AlreadyCollectedIsSkipped", 4, {{4, "source", 2}, {4, "destination", 3}, {2, "source", 1}, {3, "source", 1}}, 4,
     true, {1}, {1, 2, 3}},
    // 1 reads 2, 2 reads 3, 3 reads 1: the walk comes back to its start once.
    {"CycleEndsWhereItBegan", 3, {{1, "source", 2}, {2, "source", 3}, {3, "source", 1}}, 1, true, {}, {2, 3, 1}},
    {"UnfedNodeGivesNothing", 2, {{2, "source", 1}}, 1, true, {}, {}},
};

class UpstreamWalks : public testing::TestWithParam<WalkCase>
{
};

TEST_P(UpstreamWalks, CollectEachNodeOnceInPreOrder)
{
    const WalkCase& walk = GetParam();
    BlendGraph world(walk.nodes, walk.links);
    ASSERT_NE(world.node(walk.start), nullptr);
    QList<NodeController*> result;
    for (const std::uint32_t uid : walk.collected)
        result.append(world.node(uid));
    world.node(walk.start)->collectUpstreamNodeControllers(result, walk.recursive);
    EXPECT_EQ(world.uidsOf(result), walk.expected);
}

INSTANTIATE_TEST_SUITE_P(Shapes, UpstreamWalks, testing::ValuesIn(walkCases),
                         [](const testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

TEST(UpstreamWalkDepth, AChainAsLongAsTheGraphIsWalkedOnASmallStack)
{
    constexpr int length = 20000;
    std::vector<DataLink> links;
    for (int i = 2; i <= length; ++i)
        links.emplace_back(std::uint32_t(i), "source", std::uint32_t(i - 1));
    BlendGraph world(length, links);
    ASSERT_NE(world.node(length), nullptr);
    QList<NodeController*> result;
    EXPECT_TRUE(TestSupport::runOnStackOf(256 * 1024, [&world, &result] {
        world.node(length)->collectUpstreamNodeControllers(result, true);
    }));
    // Each node once, from the nearest to the farthest.
    ASSERT_EQ(result.size(), length - 1);
    for (int i = 0; i < length - 1; ++i)
        ASSERT_EQ(result.at(i)->getNodeUid(), std::uint32_t(length - 1 - i)) << i;
}

} // namespace
