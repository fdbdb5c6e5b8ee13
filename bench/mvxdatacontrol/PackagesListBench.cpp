// Packages list and package controller growth: registering N packages one
// after the other (each under its own file, as the loading of many inputs
// and dependencies does), and adding N graphs with the default name to one
// package (each add one undoable edit, its name numbered "Vessium_graph_n"),
// for N = 1,000 and N = 10,000. Neither may grow quadratically: the time for
// 10,000 should stay within 15 times the time for 1,000.
//
// Run: bench_packages_list                 (Google Benchmark runs, then a summary)
//      bench_packages_list --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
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
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::PackageController;
using Ptv::MVXDataControl::PackagesListManager;

/// Registers n packages, one call each; answers the seconds it took.
double registerPackages(int n)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    std::vector<Package*> packages;
    packages.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        packages.push_back(new Package());
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        services.registerPackage(packages[std::size_t(i)], folder.filePath(QStringLiteral("p%1.mvx").arg(i)));
    const double seconds = Ptv::Bench::secondsSince(start);
    if (services.packages->getPackages().size() != n)
        std::fprintf(stderr, "registered %lld packages instead of %d\n",
                     static_cast<long long>(services.packages->getPackages().size()), n);
    return seconds;
}

/// Adds n default-named graphs to one package; answers the seconds it took.
double addDefaultGraphs(int n)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    auto* package = new Package();
    services.registerPackage(package, folder.filePath(QStringLiteral("graphs.mvx")));
    const PackageController::ObjectBox parent(package);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        PackageController::addGraph(parent, QString(), PackageController::AppendPosition);
    const double seconds = Ptv::Bench::secondsSince(start);
    const std::string last = package->content.empty()
        ? std::string()
        : static_cast<Ptv::MVXData::Content::Graph*>(package->content.back())->identifier.value();
    if (last != "Vessium_graph_" + std::to_string(n - 1))
        std::fprintf(stderr, "last graph is named %s\n", last.c_str());
    return seconds;
}

void BM_RegisterPackages(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, registerPackages);
}
BENCHMARK(BM_RegisterPackages)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddDefaultGraphs(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, addDefaultGraphs);
}
BENCHMARK(BM_AddDefaultGraphs)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Best of three runs at both sizes, and their ratio.
void summary(const char* name, const std::function<double(int)>& run)
{
    const double small = Ptv::Bench::leastOf(3, [&run] { return run(1000); });
    const double large = Ptv::Bench::leastOf(3, [&run] { return run(10000); });
    std::printf("%-22s N=1000: %8.1f ms   N=10000: %8.1f ms   ratio %.1f (limit 15)\n", name, small * 1000,
                large * 1000, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary("register packages", registerPackages);
    summary("add default graphs", addDefaultGraphs);
    return 0;
}
