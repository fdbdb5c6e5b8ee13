// Graph-instance nodes as packages are loaded, and variable checks over
// nested instanced graphs.
//
// Loading: P packages are loaded one after the other, as the inputs of a
// command and their dependencies are. Each holds a graph "G" and a graph
// "User" whose controller is built once the package is in: "User" instances
// the "G" of the package loaded before it four times and the "G" of the
// package loaded after it once (a ghost until that package comes). Loading
// one more package must cost what its own instances cost, not what all the
// instances loaded so far cost: P = 100 against P = 1,000, within 12 times.
//
// Nesting: a chain of D graphs, each instancing the one below three times,
// the lowest reading "$uvtile" through a parameter function. Asking whether
// the top instance reads a variable nobody reads walks each graph once:
// D = 20 against D = 200 (and 200 against 2,000), within 12 times (without
// answers kept per graph the walk would be 3^D).
//
// Chain: one package of N graphs, each instancing the next once, the first
// first. Building the first graph's controller builds the whole chain, one
// graph after the other, each instance finding the next graph among the
// package's N: N = 500 against N = 5,000, within 12 times.
//
// Run: bench_instance_resolution                 (Google Benchmark runs, then a summary)
//      bench_instance_resolution --summary-only  (the summary alone)
//      bench_instance_resolution --once=CASE:N   (one run, for bench/instruction-ratios.sh:
//                                                 chain-build, nested-variable)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::CompGraphController;
using Ptv::MVXDataControl::CompInstanceNodeController;
using Ptv::MVXDataControl::PackagesListManager;

Graph* benchGraph(const std::string& identifier, std::uint32_t uid)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(identifier);
    graph->uid.setValueNoHistory(uid);
    auto* output = new GraphOutput();
    output->identifier.setValueNoHistory("out");
    output->uid.setValueNoHistory(1);
    graph->graphOutputs.pushBackNoHistory(output);
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory("img");
    input->uid.setValueNoHistory(2);
    input->isConnectable.setValueNoHistory(true);
    input->type.setValueNoHistory(1);
    graph->paramInputs.pushBackNoHistory(input);
    return graph;
}

CompNode* benchInstanceNode(std::uint32_t uid, const std::string& path)
{
    auto* node = new CompNode();
    node->uid.setValueNoHistory(uid);
    auto* output = new CompOutput();
    output->uid.setValueNoHistory(uid * 10);
    output->compType.setValueNoHistory(1);
    node->compOutputs.pushBackNoHistory(output);
    auto* instance = new CompInstance();
    instance->path.setValueNoHistory(path);
    auto* bridging = new OutputBridging();
    bridging->uid.setValueNoHistory(uid * 10);
    bridging->identifier.setValueNoHistory("out");
    instance->outputBridgings.pushBackNoHistory(bridging);
    node->compImplementation.setNoHistory(instance);
    return node;
}

std::string benchGraphUrl(const std::string& graph, std::uint32_t packageUid)
{
    return "pkg:///" + graph + "?dependency=" + std::to_string(packageUid);
}

/// Loads n packages one after the other and builds the controller of each
/// one's "User" graph; answers the seconds it took.
double loadInstancingPackages(int n)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    const auto start = std::chrono::steady_clock::now();
    int ghosts = 0;
    for (int k = 0; k < n; ++k) {
        const std::uint32_t uid = 1000u + std::uint32_t(k);
        auto* package = new Package();
        package->identifier.setValueNoHistory("p" + std::to_string(k));
        package->content.pushBackNoHistory(benchGraph("G", 10));
        Graph* user = benchGraph("User", 20);
        for (std::uint32_t i = 0; i < 4; ++i)
            user->compNodes.pushBackNoHistory(benchInstanceNode(100 + i, benchGraphUrl("G", uid - 1)));
        user->compNodes.pushBackNoHistory(benchInstanceNode(200, benchGraphUrl("G", uid + 1)));
        package->content.pushBackNoHistory(user);
        services.registerPackage(package, folder.filePath(QStringLiteral("p%1.mvx").arg(k)), uid);
        CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(user));
        if (k == n / 2) {
            for (Ptv::MVXDataControl::NodeController* node : controller->getNodeControllers())
                ghosts += static_cast<CompInstanceNodeController*>(node)->isGhost() ? 1 : 0;
        }
    }
    const double seconds = Ptv::Bench::secondsSince(start);
    // Only the instance of the package not loaded yet is a ghost.
    if (ghosts != 1)
        std::fprintf(stderr, "%d ghost instances in a package in the middle instead of 1\n", ghosts);
    return seconds;
}

/// A graph whose one node has a parameter driven by a function reading
/// the variable.
Graph* benchReaderGraph(const std::string& identifier, const std::string& variable)
{
    Graph* graph = benchGraph(identifier, 30);
    auto* node = new CompNode();
    node->uid.setValueNoHistory(1);
    auto* filter = new CompFilter();
    filter->filter.setValueNoHistory("blend");
    auto* parameter = new Parameter();
    parameter->name.setValueNoHistory("opacitymult");
    auto* function = new FuncGraph();
    auto* reader = new FuncNode();
    reader->uid.setValueNoHistory(5);
    reader->function.setValueNoHistory("get_float1");
    reader->type.setValueNoHistory(256);
    auto* datum = new FuncData();
    datum->name.setValueNoHistory("get_float1");
    auto* name = new ConstantValueString();
    name->setValueNoHistory(variable);
    datum->constantValue.setNoHistory(name);
    reader->funcDatas.pushBackNoHistory(datum);
    function->paramNodes.pushBackNoHistory(reader);
    function->rootNode.setValueNoHistory(5);
    parameter->paramValue.setNoHistory(function);
    filter->parameters.pushBackNoHistory(parameter);
    node->compImplementation.setNoHistory(filter);
    graph->compNodes.pushBackNoHistory(node);
    return graph;
}

/// Builds a chain of `depth` graphs, each instancing the one below three
/// times, and asks whether the top graph's instance reads a variable no
/// graph reads; answers the seconds of the question.
double checkNestedVariable(int depth)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    auto* package = new Package();
    package->identifier.setValueNoHistory("nested");
    package->content.pushBackNoHistory(benchReaderGraph("L0", "$uvtile"));
    for (int level = 1; level <= depth; ++level) {
        Graph* graph = benchGraph("L" + std::to_string(level), 40);
        for (std::uint32_t i = 0; i < 3; ++i)
            graph->compNodes.pushBackNoHistory(
                benchInstanceNode(100 + i, benchGraphUrl("L" + std::to_string(level - 1), 77)));
        package->content.pushBackNoHistory(graph);
    }
    services.registerPackage(package, folder.filePath(QStringLiteral("nested.mvx")), 77);
    auto* top = static_cast<Graph*>(package->content.back());
    CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(top));
    Ptv::MVXDataControl::NodeController* instance = controller->getNodeControllers().front();
    // Build every controller of the chain first: the question alone is
    // measured.
    if (!CompGraphController::nodeUsesVariable("$uvtile", instance))
        std::fprintf(stderr, "the top instance should read $uvtile\n");
    bool found = false;
    Ptv::Bench::TimedRegion asking;
    for (int i = 0; i < 100; ++i)
        found = found || CompGraphController::nodeUsesVariable("$nothing", instance);
    const double seconds = asking.seconds();
    if (found)
        std::fprintf(stderr, "no graph reads $nothing\n");
    return seconds;
}

/// Builds, from its head, the controllers of a chain of n graphs of one
/// package, each instancing the next; answers the seconds of the build.
double buildChain(int n)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    auto* package = new Package();
    package->identifier.setValueNoHistory("chain");
    for (int level = 0; level < n; ++level) {
        Graph* graph = benchGraph("g" + std::to_string(level), 50);
        if (level + 1 < n)
            graph->compNodes.pushBackNoHistory(benchInstanceNode(100, benchGraphUrl("g" + std::to_string(level + 1), 88)));
        package->content.pushBackNoHistory(graph);
    }
    services.registerPackage(package, folder.filePath(QStringLiteral("chain.mvx")), 88);
    auto* head = static_cast<Graph*>(package->content.front());
    auto* last = static_cast<Graph*>(package->content.at(std::size_t(n > 1 ? n - 2 : 0)));
    Ptv::Bench::TimedRegion building;
    CompGraphController::fromGraphBox(CompGraphController::GraphBox(head));
    const double seconds = building.seconds();
    // The lowest instance found the last graph.
    CompGraphController* above = CompGraphController::fromGraphBox(CompGraphController::GraphBox(last));
    auto* instance = above->getNodeControllers().isEmpty()
                         ? nullptr
                         : dynamic_cast<CompInstanceNodeController*>(above->getNodeControllers().front());
    if (n > 1 && (!instance || instance->isGhost()))
        std::fprintf(stderr, "the chain's lowest instance found no graph\n");
    return seconds;
}

void BM_LoadInstancingPackages(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, loadInstancingPackages);
}
BENCHMARK(BM_LoadInstancingPackages)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CheckNestedVariable(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(checkNestedVariable(int(state.range(0))));
}
BENCHMARK(BM_CheckNestedVariable)->Arg(20)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Best of three runs at both sizes, and their ratio.
void summary(const char* name, int small, int large, const std::function<double(int)>& run)
{
    const double smallSeconds = Ptv::Bench::leastOf(3, [&run, small] { return run(small); });
    const double largeSeconds = Ptv::Bench::leastOf(3, [&run, large] { return run(large); });
    std::printf("%-26s N=%-5d %9.2f ms   N=%-5d %9.2f ms   ratio %.1f (limit 12)\n", name, small,
                smallSeconds * 1000, large, largeSeconds * 1000, largeSeconds / smallSeconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"chain-build", [](int n) { std::printf("%.6f\n", buildChain(n)); }},
                                    {"nested-variable", [](int n) { std::printf("%.6f\n", checkNestedVariable(n)); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary("load instancing packages", 100, 1000, loadInstancingPackages);
    summary("nested variable check", 20, 200, checkNestedVariable);
    summary("nested variable check", 200, 2000, checkNestedVariable);
    summary("chain build", 500, 5000, buildChain);
    return 0;
}
