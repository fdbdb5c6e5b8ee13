// Module graph controller growth: an MDL graph of N nodes, every second one
// exposed as a graph input. Timed: building the graph's controller (node
// controllers and the records of its IO listeners), asking every node's
// controller for its graph input, and moving every input once (the front
// input to the back, as many times as there are inputs) in one undoable
// edit, for N = 2,000 and N = 20,000. The time for 20,000 should stay
// within 12 times the time for 2,000.
//
// Run: bench_module_graph                 (Google Benchmark runs, then a summary)
//      bench_module_graph --summary-only  (the summary alone)
//      bench_module_graph --once=all:N    (one run, for instruction counts)

#include <algorithm>
#include <chrono>
#include <cstdio>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraph.h"
#include "moduledatacontrol/ModuleDataComponent.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "mvxdata/content/Package.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::ModuleDataControl::ModuleGraphController;

class BenchGraphController : public ModuleGraphController
{
public:
    explicit BenchGraphController(const GraphBox& graph)
        : ModuleGraphController(graph, nullptr, nullptr)
    {
    }
};

class BenchDataComponent : public Zel::ModuleDataControl::ModuleDataComponent
{
public:
    BenchDataComponent()
        : ModuleDataComponent(nullptr)
    {
    }
    Ptv::MVXDataControl::GraphController* createGraphController(const ObjectBox& box) override
    {
        auto* graph = box.as<MDLGraph>();
        return graph ? new BenchGraphController(ModuleGraphController::GraphBox(graph)) : nullptr;
    }
};

MDLGraph* makeGraph(int n)
{
    auto* graph = new MDLGraph;
    graph->identifier.setValueNoHistory("generated");
    graph->uid.setValueNoHistory(1);
    for (int i = 0; i < n; ++i) {
        const unsigned uid = 1000u + unsigned(i);
        auto* node = new MDLGraphNode;
        node->uid.setValueNoHistory(uid);
        graph->nodes.pushBackNoHistory(node);
        if (i % 2 == 0) {
            auto* input = new Zel::MDLData::Content::MDLInput;
            input->nodeUid.setValueNoHistory(uid);
            input->identifier.setValueNoHistory("in" + std::to_string(i));
            graph->inputs.pushBackNoHistory(input);
        }
    }
    return graph;
}

struct Times
{
    double total = 0;
    /// Part of the total spent in the data edit of the moves (the data
    /// framework); the rest is the controller: building, reading, following.
    double edit = 0;
};

/// Seconds of the timed part of one run of size n.
Times run(int n)
{
    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    components.add(new BenchDataComponent());
    QTemporaryDir folder;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("bench");
    MDLGraph* graph = makeGraph(n);
    package->content.pushBackNoHistory(graph);
    services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));

    Ptv::Bench::TimedRegion timed;
    ModuleGraphController* controller = ModuleGraphController::getController(ModuleGraphController::ObjectBox(graph));
    std::size_t exposed = 0;
    for (Ptv::MVXDataControl::NodeController* node : controller->getNodeControllers()) {
        const auto* moduleNode = static_cast<Zel::ModuleDataControl::ModuleNodeController*>(node);
        if (controller->getGraphInputEntry(moduleNode))
            ++exposed;
        benchmark::DoNotOptimize(moduleNode->getNodeUid());
    }
    const std::size_t inputs = graph->inputs.size();
    Times times;
    services.modifier->executeModification(
        [graph, inputs, &times](Ptv::Data::ModificationContext& context) {
            const auto editStart = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < inputs; ++i)
                graph->inputs.move(context, 0, std::int32_t(inputs - 1));
            times.edit = Ptv::Bench::secondsSince(editStart);
            return true;
        },
        QStringLiteral("Move inputs"));
    times.total = timed.seconds();
    if (exposed != std::size_t(n + 1) / 2)
        std::fprintf(stderr, "unexpected count of exposed nodes: %zu\n", exposed);
    return times;
}

void BM_ModuleGraph(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(run(int(state.range(0))).total);
}
BENCHMARK(BM_ModuleGraph)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void summary()
{
    auto best = [](int n) {
        Times result = run(n);
        for (int i = 0; i < 2; ++i) {
            const Times next = run(n);
            if (next.total < result.total)
                result = next;
        }
        return result;
    };
    const Times small = best(2000);
    const Times large = best(20000);
    std::printf("%-34s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f (limit 12)\n",
                "build, read inputs, move inputs", small.total * 1000, large.total * 1000, large.total / small.total);
    std::printf("%-34s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f\n", "  of which the data edit",
                small.edit * 1000, large.edit * 1000, large.edit / small.edit);
    const double smallRest = small.total - small.edit;
    const double largeRest = large.total - large.edit;
    std::printf("%-34s N=2000: %8.1f ms   N=20000: %8.1f ms   ratio %.1f (limit 12)\n", "  of which the controllers",
                smallRest * 1000, largeRest * 1000, largeRest / smallRest);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv, {{"all", [](int n) { run(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    Ptv::Bench::MachineBaseline(2000, sizeof(MDLGraphNode)).print();
    return 0;
}
