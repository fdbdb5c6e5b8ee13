// Compositing graph plug-in description growth: a compositing graph of n
// inputs (three value inputs for one entry input) and m = n outputs. Timed:
// making the graph's description (its tables and one watch per input and
// output), one edit that relabels every input and every output (each watch
// rebuilds its one entry and puts it in place), and one edit that appends an
// input (the input table is rebuilt), for n = m = 100 and n = m = 1,000. The
// time for 1,000 should stay within 12 times the time for 100.
//
// Run: bench_mvx_plugin_desc                 (Google Benchmark runs, then a summary)
//      bench_mvx_plugin_desc --summary-only  (the summary alone)
//      bench_mvx_plugin_desc --once=follow:N  (one run, for instruction counts)

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "moduledatacontrol/MVXPluginDesc.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/data/UrlTools.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;
using Zel::ModuleDataControl::MVXPluginDesc;

ParamInput* makeBenchInput(int i)
{
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory("input_" + std::to_string(i));
    input->uid.setValueNoHistory(std::uint32_t(i + 1));
    // Three value inputs for one entry input.
    const bool entry = i % 4 == 3;
    input->type.setValueNoHistory(entry ? 1u : 256u);
    input->isConnectable.setValueNoHistory(entry);
    return input;
}

Graph* makeBenchGraph(int n)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory("generated");
    graph->uid.setValueNoHistory(1);
    for (int i = 0; i < n; ++i) {
        graph->paramInputs.pushBackNoHistory(makeBenchInput(i));
        auto* output = new GraphOutput();
        output->identifier.setValueNoHistory("output_" + std::to_string(i));
        output->uid.setValueNoHistory(std::uint32_t(100000 + i));
        graph->graphOutputs.pushBackNoHistory(output);
    }
    return graph;
}

/// Seconds of the timed part of one run with n inputs and n outputs.
double run(int n)
{
    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    components.add(new Ptv::MVXDataControl::MVXDataComponent(services.packages));
    QTemporaryDir folder;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("bench");
    Graph* graph = makeBenchGraph(n);
    package->content.pushBackNoHistory(graph);
    services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));
    const std::string url = Ptv::MVXDataControl::UrlTools::getObjectUrl(graph).toStdString();

    Ptv::Bench::TimedRegion timed;
    const std::shared_ptr<MVXPluginDesc> desc = MVXPluginDesc::create(url);
    std::size_t replaced = 0;
    const auto inputRenamed =
        desc->inputRenamed.connect([&replaced](const std::string&, const std::string&) { ++replaced; });
    const auto outputRenamed =
        desc->outputRenamed.connect([&replaced](const std::string&, const std::string&) { ++replaced; });
    services.modifier->executeModification(
        [graph](Ptv::Data::ModificationContext& context) {
            for (ParamInput* input : graph->paramInputs.items())
                input->attributes.label.setValue(context, "Input");
            for (GraphOutput* output : graph->graphOutputs.items())
                output->attributes.label.setValue(context, "Output");
            return true;
        },
        QStringLiteral("Relabel"));
    services.modifier->executeModification(
        [graph, n](Ptv::Data::ModificationContext& context) {
            graph->paramInputs.pushBack(context, makeBenchInput(n));
            return true;
        },
        QStringLiteral("Append input"));
    const double seconds = timed.seconds();
    if (replaced != std::size_t(2 * n) || desc->getOutputs().size() != std::size_t(n))
        std::fprintf(stderr, "unexpected description: %zu entries replaced, %zu outputs\n", replaced,
                     desc->getOutputs().size());
    return seconds;
}

void BM_MVXPluginDesc(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(run(int(state.range(0))));
}
BENCHMARK(BM_MVXPluginDesc)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void summary()
{
    const double small = Ptv::Bench::leastOf(3, [] { return run(100); });
    const double large = Ptv::Bench::leastOf(3, [] { return run(1000); });
    std::printf("%-34s n=100: %8.2f ms   n=1000: %8.2f ms   ratio %.1f (limit 12)\n",
                "describe, relabel all, append one", small * 1000, large * 1000, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv, {{"follow", [](int n) { run(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    Ptv::Bench::MachineBaseline(100, sizeof(ParamInput)).print();
    return 0;
}
