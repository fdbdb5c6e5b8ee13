// FX-map graph controller growth: building the controller of a generated
// FX-map graph of N nodes (each with its own data record, node i reading
// node i+1, a comment pinned to every tenth node) and looking up the data
// controller of every node, then removing every tenth node in one undoable
// edit with its record, links and comment, for N = 2,000 and N = 20,000.
// Building and the lookups may not grow quadratically: the time for 20,000
// should stay within 12 times the time for 2,000. The removal edit indexes
// the graph once; its commit shifts the controller lists once per removed
// node (pointer moves, K * N for K removed nodes), which the summary shows.
//
// Run: bench_fxmap_graph                 (Google Benchmark runs, then a summary)
//      bench_fxmap_graph --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/FxMapDataController.h"
#include "mvxdatacontrol/graph/FxMapGraphController.h"
#include "mvxdatacontrol/graph/FxMapNodeController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::MVXData::Content::FxMapGraph;
using Ptv::MVXDataControl::FxMapGraphController;

/// An FX-map graph of n quadrant nodes in a chain, each with its record.
FxMapGraph* makeFxMap(int n)
{
    FxMapGraph* graph = Ptv::MVXData::Content::createFxMapGraph("generated", 1);
    const unsigned first = 1000;
    graph->rootNode.setValueNoHistory(first);
    for (int i = 0; i < n; ++i) {
        const unsigned uid = first + unsigned(i);
        graph->paramsGraphDatas.pushBackNoHistory(Ptv::MVXData::Content::createFxMapData("paramset", uid + 100000));
        auto* node = Ptv::MVXData::Content::createFxMapNode("paramset", uid + 100000, uid);
        if (i + 1 < n) {
            auto* connection = new Ptv::MVXData::Content::Connection;
            connection->identifier.setValueNoHistory("output0");
            connection->connRef.setValueNoHistory(uid + 1);
            node->connections.pushBackNoHistory(connection);
        }
        graph->paramsGraphNodes.pushBackNoHistory(node);
        if (i % 10 == 5) {
            graph->guiObjects.pushBackNoHistory(Ptv::MVXData::Content::createGUIObject(
                uid + 200000, "comment", "COMMENT", "node?" + std::to_string(uid)));
        }
    }
    return graph;
}

struct FxMapTimes
{
    double build = 0;
    double removal = 0;
};

FxMapTimes buildAndRemoveFxMap(int n)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("generated");
    auto* graph = new Ptv::MVXData::Content::Graph;
    graph->identifier.setValueNoHistory("holder");
    auto* node = new Ptv::MVXData::Content::CompNode;
    node->uid.setValueNoHistory(1);
    auto* filter = new Ptv::MVXData::Content::CompFilter;
    filter->filter.setValueNoHistory("fxmaps");
    FxMapGraph* fxMap = makeFxMap(n);
    filter->paramsGraphs.pushBackNoHistory(fxMap);
    node->compImplementation.setNoHistory(filter);
    graph->compNodes.pushBackNoHistory(node);
    package->content.pushBackNoHistory(graph);
    services.registerPackage(package, folder.filePath(QStringLiteral("generated.mvx")));

    FxMapTimes times;
    auto start = std::chrono::steady_clock::now();
    FxMapGraphController* controller = FxMapGraphController::fromGraphBox(FxMapGraphController::GraphBox(fxMap));
    std::size_t found = 0;
    for (Ptv::MVXDataControl::NodeController* nodeController : controller->getNodeControllers())
        found += controller->getDataController(static_cast<Ptv::MVXDataControl::FxMapNodeController*>(nodeController)) ? 1 : 0;
    times.build = Ptv::Bench::secondsSince(start);

    std::vector<Ptv::MVXDataControl::NodeController*> doomed;
    for (int i = 0; i < controller->getNodeControllers().size(); i += 10)
        doomed.push_back(controller->getNodeControllers().at(i));
    start = std::chrono::steady_clock::now();
    controller->removeNodes(doomed, false);
    times.removal = Ptv::Bench::secondsSince(start);
    const int expected = n - (n + 9) / 10;
    if (found != std::size_t(n) || controller->getNodeControllers().size() != expected ||
        controller->getDataControllers().size() != expected)
        std::fprintf(stderr, "%zu records found, %lld node controllers (expected %d)\n", found,
                     static_cast<long long>(controller->getNodeControllers().size()), expected);
    return times;
}

void BM_BuildFxMapController(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(buildAndRemoveFxMap(int(state.range(0))).build);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildFxMapController)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RemoveEveryTenthFxMapNode(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(buildAndRemoveFxMap(int(state.range(0))).removal);
    state.SetItemsProcessed(state.iterations() * state.range(0) / 10);
}
BENCHMARK(BM_RemoveEveryTenthFxMapNode)
    ->Arg(2000)
    ->Arg(20000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

/// Best of three runs at both sizes, and their ratios.
void fxMapSummary()
{
    auto best = [](int n) {
        FxMapTimes result = buildAndRemoveFxMap(n);
        for (int i = 0; i < 2; ++i) {
            const FxMapTimes run = buildAndRemoveFxMap(n);
            result.build = std::min(result.build, run.build);
            result.removal = std::min(result.removal, run.removal);
        }
        return result;
    };
    const FxMapTimes small = best(2000);
    const FxMapTimes large = best(20000);
    std::printf("%-34s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f (limit 12)\n",
                "build and find every data record", small.build * 1000, large.build * 1000, large.build / small.build);
    std::printf("%-34s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f\n",
                "remove every tenth node", small.removal * 1000, large.removal * 1000,
                large.removal / small.removal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    fxMapSummary();
    return 0;
}
