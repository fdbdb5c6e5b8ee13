// Compositing graph controller growth: building the controller of a
// generated graph of N blend nodes with about 2N links (node i reads nodes
// i-1 and i-2, one output node per hundred nodes), then removing every
// tenth node in one undoable edit, for N = 2,000 and N = 20,000. Neither
// step may grow quadratically: the time for 20,000 should stay within 12
// times the time for 2,000. Then removing every node of such a graph, each
// with a comment pinned to it, one by one through the controller (one
// undoable edit each, from the last node back or spread over the graph),
// for N = 1,000 and N = 10,000: within 15 times.
//
// Run: bench_graph_controller                 (Google Benchmark runs, then a summary)
//      bench_graph_controller --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::CompGraphController;
using Ptv::MVXDataControl::PackagesListManager;

void addConnection(CompNode& node, const char* identifier, unsigned source)
{
    auto* connection = new Ptv::MVXData::Content::Connection;
    connection->identifier.setValueNoHistory(identifier);
    connection->connRef.setValueNoHistory(source);
    node.connections.pushBackNoHistory(connection);
}

/// A graph of n nodes: blends reading the two nodes before them, and an
/// output node (with its graph output) after every hundredth blend.
Graph* makeGraph(int n)
{
    auto* graph = new Graph;
    graph->identifier.setValueNoHistory("generated");
    graph->uid.setValueNoHistory(1);
    unsigned uid = 1000;
    for (int i = 0; i < n; ++i, ++uid) {
        auto* node = new CompNode;
        node->uid.setValueNoHistory(uid);
        auto* output = new Ptv::MVXData::Content::CompOutput;
        output->uid.setValueNoHistory(uid + 1000000);
        output->compType.setValueNoHistory(1);
        node->compOutputs.pushBackNoHistory(output);
        if (i % 100 == 99) {
            auto* bridge = new Ptv::MVXData::Content::CompOutputBridge;
            bridge->output.setValueNoHistory(uid);
            node->compImplementation.setNoHistory(bridge);
            addConnection(*node, "inputNodeOutput", uid - 1);
            auto* graphOutput = new Ptv::MVXData::Content::GraphOutput;
            graphOutput->identifier.setValueNoHistory("out" + std::to_string(i));
            graphOutput->uid.setValueNoHistory(uid);
            graph->graphOutputs.pushBackNoHistory(graphOutput);
        } else {
            auto* filter = new Ptv::MVXData::Content::CompFilter;
            filter->filter.setValueNoHistory("blend");
            node->compImplementation.setNoHistory(filter);
            if (i >= 1)
                addConnection(*node, "source", uid - 1);
            if (i >= 2)
                addConnection(*node, "destination", uid - 2);
        }
        graph->compNodes.pushBackNoHistory(node);
    }
    return graph;
}

struct Times
{
    double build = 0;
    double removal = 0;
    /// Part of the removal spent in the edit itself (the data changes); the
    /// rest is the commit: messages delivered, controllers following.
    double removalEdit = 0;
};

/// The steps of a run whose instructions are counted (under callgrind).
enum class Counted { Build, Removal, Both };

/// Builds the controller of a generated graph of n nodes, then removes
/// every tenth node in one edit; answers the seconds of both steps.
Times buildAndRemove(int n, Counted counted = Counted::Both)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    auto* package = new Package;
    package->identifier.setValueNoHistory("generated");
    Graph* graph = makeGraph(n);
    package->content.pushBackNoHistory(graph);
    services.registerPackage(package, folder.filePath(QStringLiteral("generated.mvx")));

    Times times;
    Ptv::Bench::TimedRegion building(counted != Counted::Removal);
    CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
    times.build = building.seconds();
    const std::size_t links = controller->linkCount();

    Ptv::MVXDataControl::ObjectBoxList doomed;
    int index = 0;
    for (Ptv::Data::BaseObject* node : graph->compNodes) {
        if (index++ % 10 == 0)
            doomed.emplace_back(node);
    }
    Ptv::Bench::TimedRegion removing(counted != Counted::Build);
    Ptv::MVXDataControl::GraphEdits::run(
        [graph, &doomed, &times](Ptv::Data::ModificationContext& context) {
            const auto editStart = std::chrono::steady_clock::now();
            Ptv::MVXDataControl::removeGraphObjectsChange(context, *graph, doomed, false);
            times.removalEdit = Ptv::Bench::secondsSince(editStart);
            return true;
        },
        QStringLiteral("Remove Nodes"));
    times.removal = removing.seconds();
    const int expected = n - (n + 9) / 10;
    if (controller->getNodeControllers().size() != expected || links < std::size_t(n))
        std::fprintf(stderr, "%lld node controllers (expected %d), %zu links\n",
                     static_cast<long long>(controller->getNodeControllers().size()), expected, links);
    return times;
}

/// The order in which the nodes are removed one by one.
enum class RemovalOrder { LastFirst, Spread };

/// A registered package holding a generated graph of n nodes, each with a
/// comment pinned to it, and the graph's controller.
struct PinnedGraph
{
    explicit PinnedGraph(int n)
    {
        auto* package = new Package;
        package->identifier.setValueNoHistory("generated");
        graph = makeGraph(n);
        for (Ptv::Data::BaseObject* child : graph->compNodes) {
            const unsigned uid = static_cast<CompNode*>(child)->uid.value();
            uids.push_back(uid);
            auto* comment = new Ptv::MVXData::Content::GUIObject;
            comment->type.setValueNoHistory("COMMENT");
            comment->dependency.setValueNoHistory("node?" + std::to_string(uid));
            comment->guiName.setValueNoHistory("comment" + std::to_string(uid));
            comment->uid.setValueNoHistory(uid + 2000000);
            graph->guiObjects.pushBackNoHistory(comment);
            // A stored value, as nodes read from a package have.
            if (auto* filter = static_cast<CompNode*>(child)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>()) {
                auto* parameter = new Ptv::MVXData::Content::Parameter;
                parameter->name.setValueNoHistory("opacitymult");
                auto* value = new Ptv::MVXData::Content::ConstantValueFloat1;
                value->setValueNoHistory(Ptv::Data::Vec<float, 1>(0.5f));
                parameter->paramValue.setNoHistory(value);
                filter->parameters.pushBackNoHistory(parameter);
            }
        }
        package->content.pushBackNoHistory(graph);
        services.registerPackage(package, folder.filePath(QStringLiteral("generated.mvx")));
        controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
    }

    /// Says on the error stream what is left of the graph when not all is
    /// gone.
    void checkEmptied() const
    {
        if (!controller->getNodeControllers().isEmpty() || !graph->compNodes.empty() || !graph->guiObjects.empty())
            std::fprintf(stderr, "%lld node controllers, %zu nodes and %zu GUI objects left\n",
                         static_cast<long long>(controller->getNodeControllers().size()), graph->compNodes.size(),
                         graph->guiObjects.size());
    }

    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    Graph* graph = nullptr;
    std::vector<unsigned> uids;
    CompGraphController* controller = nullptr;
};

/// Builds the controller of a generated graph of n nodes, each with a
/// comment pinned to it, then removes every node through the controller,
/// one undoable edit each (the order: from the last node back, or spread
/// over the graph); answers the seconds of the removals.
double removePinnedOneByOne(int n, RemovalOrder order)
{
    PinnedGraph pinned(n);
    std::vector<unsigned> uids = pinned.uids;
    if (order == RemovalOrder::LastFirst) {
        std::reverse(uids.begin(), uids.end());
    } else {
        std::uint64_t state = 0x9e3779b97f4a7c15ull;
        for (std::size_t i = uids.size(); i > 1; --i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            std::swap(uids[i - 1], uids[std::size_t(state >> 33) % i]);
        }
    }
    CompGraphController* controller = pinned.controller;
    Ptv::Bench::TimedRegion removing;
    for (const unsigned uid : uids)
        controller->removeNode(controller->findNodeController(uid), false);
    const double seconds = removing.seconds();
    pinned.checkEmptied();
    return seconds;
}

/// Builds the controller of a generated graph of n nodes, each with a
/// comment pinned to it, then removes every node through the controller in
/// one modification, the last node first; answers the seconds of the
/// removal.
double removePinnedInOneEdit(int n)
{
    PinnedGraph pinned(n);
    std::vector<unsigned> uids(pinned.uids.rbegin(), pinned.uids.rend());
    CompGraphController* controller = pinned.controller;
    Ptv::Bench::TimedRegion removing;
    Ptv::MVXDataControl::GraphEdits::run(
        [controller, &uids](Ptv::Data::ModificationContext&) {
            for (const unsigned uid : uids)
                controller->removeNode(controller->findNodeController(uid), false);
            return true;
        },
        QStringLiteral("Remove Nodes"));
    const double seconds = removing.seconds();
    pinned.checkEmptied();
    return seconds;
}

void BM_BuildGraphController(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(buildAndRemove(int(state.range(0))).build);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildGraphController)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RemoveEveryTenthNode(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(buildAndRemove(int(state.range(0))).removal);
    state.SetItemsProcessed(state.iterations() * state.range(0) / 10);
}
BENCHMARK(BM_RemoveEveryTenthNode)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Best of three runs at both sizes, and their ratios.
void summary()
{
    auto best = [](int n) {
        Times result = buildAndRemove(n);
        for (int i = 0; i < 2; ++i) {
            const Times run = buildAndRemove(n);
            result.build = std::min(result.build, run.build);
            if (run.removal < result.removal) {
                result.removal = run.removal;
                result.removalEdit = run.removalEdit;
            }
        }
        return result;
    };
    const Times small = best(2000);
    const Times large = best(20000);
    std::printf("%-26s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f (limit 12)\n", "build controller",
                small.build * 1000, large.build * 1000, large.build / small.build);
    std::printf("%-26s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f (limit 12)\n", "remove every tenth node",
                small.removal * 1000, large.removal * 1000, large.removal / small.removal);
    std::printf("%-26s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f\n", "  of which the data edit",
                small.removalEdit * 1000, large.removalEdit * 1000, large.removalEdit / small.removalEdit);
    const double smallCommit = small.removal - small.removalEdit;
    const double largeCommit = large.removal - large.removalEdit;
    std::printf("%-26s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f\n", "  of which the commit",
                smallCommit * 1000, largeCommit * 1000, largeCommit / smallCommit);
    for (const auto& [label, order] : {std::pair{"remove pinned, last first", RemovalOrder::LastFirst},
                                       std::pair{"remove pinned, spread", RemovalOrder::Spread}}) {
        double smallPinned = 1e9;
        double largePinned = 1e9;
        for (int i = 0; i < 3; ++i) {
            smallPinned = std::min(smallPinned, removePinnedOneByOne(1000, order));
            largePinned = std::min(largePinned, removePinnedOneByOne(10000, order));
        }
        std::printf("%-26s N=1000: %8.1f ms   N=10000: %8.1f ms   ratio %.1f (limit 15)\n", label,
                    smallPinned * 1000, largePinned * 1000, largePinned / smallPinned);
    }
    {
        double smallAtOnce = 1e9;
        double largeAtOnce = 1e9;
        for (int i = 0; i < 3; ++i) {
            smallAtOnce = std::min(smallAtOnce, removePinnedInOneEdit(1000));
            largeAtOnce = std::min(largeAtOnce, removePinnedInOneEdit(10000));
        }
        std::printf("%-26s N=1000: %8.1f ms   N=10000: %8.1f ms   ratio %.1f (limit 15)\n", "remove pinned, one edit",
                    smallAtOnce * 1000, largeAtOnce * 1000, largeAtOnce / smallAtOnce);
    }
    const double smallTotal = small.build + small.removal;
    const double largeTotal = large.build + large.removal;
    std::printf("%-26s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f (limit 12)\n", "both", smallTotal * 1000,
                largeTotal * 1000, largeTotal / smallTotal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"build", [](int n) { buildAndRemove(n, Counted::Build); }},
                                    {"remove", [](int n) { buildAndRemove(n, Counted::Removal); }},
                                    {"both", [](int n) { buildAndRemove(n, Counted::Both); }},
                                    {"remove-pinned", [](int n) { removePinnedOneByOne(n, RemovalOrder::LastFirst); }},
                                    {"remove-pinned-spread",
                                     [](int n) { removePinnedOneByOne(n, RemovalOrder::Spread); }},
                                    {"remove-pinned-at-once", [](int n) { removePinnedInOneEdit(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    Ptv::Bench::MachineBaseline(2000, sizeof(Ptv::MVXData::Content::CompNode)).print();
    return 0;
}
