// One resource URL that N objects of a loaded package refer to: the N
// references arrive at the error manager's referenced-data checks, then
// leave again, the first first; N = 1,000 against N = 10,000.
//
// Run: bench_referenced_resource                (Google Benchmark runs, then a summary)
//      bench_referenced_resource --summary-only (the summary alone)
//      bench_referenced_resource --once=many-referencers:N (one run, for instruction counts)

#include <algorithm>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/errors/ResourceWatcherMgr.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::Errors::ResourceWatcherMgr;

/// N graphs of a registered package each refer to one resource and then
/// stop; answers the seconds of both.
double manyReferencers(int n)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    auto* package = new Package;
    package->identifier.setValueNoHistory("referring");
    std::vector<ResourceWatcherMgr::ObjectBox> referencers;
    for (int i = 0; i < n; ++i) {
        auto* graph = new Graph;
        graph->identifier.setValueNoHistory("g" + std::to_string(i));
        graph->uid.setValueNoHistory(unsigned(i + 1));
        package->content.pushBackNoHistory(graph);
        referencers.emplace_back(graph);
    }
    services.registerPackage(package, folder.filePath(QStringLiteral("referring.mvx")));
    ResourceWatcherMgr manager({}, {});
    const QString url = QStringLiteral("pkg:///bitmap?dependency=1234");
    Ptv::Bench::TimedRegion timed;
    for (const ResourceWatcherMgr::ObjectBox& referencer : referencers)
        manager.onDependencyAdded(url, referencer);
    for (const ResourceWatcherMgr::ObjectBox& referencer : referencers)
        manager.onDependencyRemoved(url, referencer);
    const double seconds = timed.seconds();
    if (manager.findWatcher(url))
        Ptv::Bench::failAt("the references leaving", n);
    return seconds;
}

void BM_ManyReferencers(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(manyReferencers(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ManyReferencers)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void summary()
{
    double small = 1e9;
    double large = 1e9;
    for (int i = 0; i < 3; ++i) {
        small = std::min(small, manyReferencers(1000));
        large = std::min(large, manyReferencers(10000));
    }
    std::printf("%-26s N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 15)\n", "referencers of one URL",
                small * 1000, large * 1000, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv, {{"many-referencers", [](int n) { manyReferencers(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    return 0;
}
