// Loading a list of packages with validation running (an error manager over
// the data notifier of the packages list), for N = 1,000 and N = 10,000:
// the packages are registered one after the other, breadth first (each
// depends on the next two, which come later, and on one that never comes),
// each holds a graph whose output root lists nothing, a function without
// output node whose Get node has no variable name, and a node that refers to
// the graph of the next package. Measured: the registrations, the
// evaluation of every queued listener and one resolution pass of the
// references. Nothing may grow quadratically: the time for 10,000 should
// stay within 12 times the time for 1,000.
//
// Run: bench_validation                 (Google Benchmark runs, then a summary)
//      bench_validation --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/Msg.h"
#include "data/DataModifierAsync.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/errors/ErrorData.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/errors/ErrorMgr.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::PackagesListManager;

/// The services of a packages list with validation running, registered
/// while they live.
class ValidationServices
{
public:
    explicit ValidationServices(bool validation)
    {
        commands = m_components.add(new Ptv::Core::CommandManager());
        modifier = m_components.add(new Ptv::Data::DataModifierAsync(commands));
        dictionary = m_components.add(new Ptv::MVXDataControl::DependenciesDictionary());
        packages = m_components.add(new PackagesListManager());
        notifier = m_components.add(new Ptv::MVXDataControl::DataNotifier());
        notifier->setRoot(packages->getRoot());
        if (validation)
            manager = m_components.add(new Ptv::MVXDataControl::Errors::ErrorMgr(notifier, dictionary));
    }
    ~ValidationServices()
    {
        manager.reset();
        packages.reset();
    }

    QSharedPointer<Ptv::Core::CommandManager> commands;
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<Ptv::MVXDataControl::DependenciesDictionary> dictionary;
    QSharedPointer<PackagesListManager> packages;
    QSharedPointer<Ptv::MVXDataControl::DataNotifier> notifier;
    QSharedPointer<Ptv::MVXDataControl::Errors::ErrorMgr> manager;

private:
    Ptv::Core::RegisteredComponents m_components;
};

Dependency* dependencyOn(std::uint32_t uid)
{
    auto* dependency = new Dependency();
    dependency->filename.setValueNoHistory("/packages/p" + std::to_string(uid) + ".mvx");
    dependency->uid.setValueNoHistory(uid);
    return dependency;
}

/// Package number i (uid i + 1).
Package* makePackage(int i)
{
    auto* package = new Package();
    package->identifier.setValueNoHistory("p" + std::to_string(i));
    package->dependencies.pushBackNoHistory(dependencyOn(std::uint32_t(i) + 2));
    package->dependencies.pushBackNoHistory(dependencyOn(std::uint32_t(i) + 3));
    package->dependencies.pushBackNoHistory(dependencyOn(0));

    auto* graph = new Graph();
    graph->identifier.setValueNoHistory("g");
    graph->uid.setValueNoHistory(10);
    for (unsigned n = 0; n < 4; ++n) {
        auto* node = new CompNode();
        node->uid.setValueNoHistory(20 + n);
        auto* filter = new CompFilter();
        filter->filter.setValueNoHistory("blend");
        node->compImplementation.setNoHistory(filter);
        auto* output = new CompOutput();
        output->uid.setValueNoHistory(40 + n);
        node->compOutputs.pushBackNoHistory(output);
        graph->compNodes.pushBackNoHistory(node);
    }
    package->content.pushBackNoHistory(graph);

    auto* function = new Function();
    function->identifier.setValueNoHistory("f");
    function->uid.setValueNoHistory(60);
    auto* value = new FuncGraph();
    auto* get = new FuncNode();
    get->uid.setValueNoHistory(61);
    get->function.setValueNoHistory("get_float1");
    value->paramNodes.pushBackNoHistory(get);
    function->paramValue.setNoHistory(value);
    package->content.pushBackNoHistory(function);
    return package;
}

struct LoadResult
{
    double seconds = 0;
    int packageMessages = 0;
    int rootChildren = 0;
};

/// Loads n packages with validation running and evaluates everything (or,
/// for comparison, the same without validation).
LoadResult loadPackages(int n, bool validation)
{
    QTemporaryDir folder;
    ValidationServices services(validation);
    std::vector<Package*> packages;
    packages.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        packages.push_back(makePackage(i));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i) {
        services.packages->registerPackages({Ptv::Bench::PackagesListServices::record(
            packages[std::size_t(i)], folder.filePath(QStringLiteral("p%1.mvx").arg(i)), std::uint32_t(i) + 1)});
        // What the dependency behaviours announce: the first node refers to
        // the graph of the next package.
        Package* package = packages[std::size_t(i)];
        auto* graph = static_cast<Graph*>(package->content.front());
        services.dictionary->addDependency(
            Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(graph->compNodes.front()),
            QStringLiteral("pkg:///g?dependency=%1").arg(i + 2));
    }
    if (validation) {
        services.manager->processQueue();
        services.manager->retryReferencesNow();
        services.manager->processQueue();
    }
    LoadResult result;
    result.seconds = Ptv::Bench::secondsSince(start);
    if (!validation)
        return result;

    // What the list shows: every package holds its missing dependency.
    for (Package* package : packages) {
        const auto* listener = Ptv::MVXDataControl::Errors::ErrorMessageListener::find(package);
        if (listener && listener->getProviderMessage("PackageErrorProvider"))
            ++result.packageMessages;
    }
    if (auto* root = Ptv::MVXDataControl::Errors::ErrorMessageListener::find(services.packages->getRoot().get()))
        result.rootChildren = int(root->childCount());
    if (result.packageMessages != n || result.rootChildren != n)
        std::fprintf(stderr, "%d packages report their dependencies, the list shows %d of %d\n",
                     result.packageMessages, result.rootChildren, n);
    return result;
}

void BM_LoadWithValidation(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(loadPackages(int(state.range(0)), true).seconds);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadWithValidation)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void summary()
{
    for (const bool validation : {false, true}) {
        // Best of five: the machine's other work shows in single runs.
        auto best = [validation](int n) {
            return Ptv::Bench::leastOf(5, [validation, n] { return loadPackages(n, validation).seconds; });
        };
        const double small = best(1000);
        const double large = best(10000);
        std::printf("load %-19s N=1000: %8.1f ms   N=10000: %8.1f ms   ratio %.1f%s\n",
                    validation ? "with validation" : "without validation", small * 1000, large * 1000,
                    large / small, validation ? " (limit 12)" : "");
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    return 0;
}
