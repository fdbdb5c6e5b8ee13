// Bulk parameter edits on one node with N parameters, N = 1,000 against
// N = 10,000: a parameters controller over the node's parameter list with
// one description per parameter, then, each edit its own undoable step
// through the parameter controllers:
//  - every parameter set to a constant (each edit adds a parameter object);
//  - every parameter set to another constant (each edit changes one in
//    place);
//  - every parameter driven by a graph input (each edit replaces the
//    constant by a one-node function graph).
// The building of the controllers over a list that already holds the N
// objects is timed as well. Every edit must cost the same whatever the
// number of parameters of the node: 10,000 within 12 times 1,000.
//
// Run: bench_parameter_edit                 (Google Benchmark runs, then a summary)
//      bench_parameter_edit --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/RegisteredComponents.h"
#include "data/DataModifierAsync.h"
#include "data/Vec.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/InputInfo.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/package/PackageToLoad.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"

namespace {

using Float1 = Ptv::Data::Vec<float, 1>;
using Ptv::MVXDataControl::ParameterController;
using Ptv::MVXDataControl::ParametersController;

/// A registered package holding one graph with one filter node, the
/// services its edits run through, and N parameter descriptions.
class NodeServices
{
public:
    explicit NodeServices(int n)
    {
        commands = add(new Ptv::Core::CommandManager());
        modifier = add(new Ptv::Data::DataModifierAsync(commands));
        packages = add(new Ptv::MVXDataControl::PackagesListManager());
        auto* package = new Ptv::MVXData::Content::Package();
        auto* graph = new Ptv::MVXData::Content::Graph();
        graph->identifier.setValueNoHistory("G");
        auto* node = new Ptv::MVXData::Content::CompNode();
        filter = new Ptv::MVXData::Content::CompFilter();
        node->compImplementation.setNoHistory(filter);
        graph->compNodes.pushBackNoHistory(node);
        package->content.pushBackNoHistory(graph);
        Ptv::MVXDataControl::PackageToLoad record;
        record.path = m_folder.filePath(QStringLiteral("node.mvx"));
        record.package = package;
        packages->registerPackages({record});

        set = std::make_shared<Ptv::MVXData::Desc::ParametersSet>(1, "__main__", "Main", "Main");
        for (int i = 0; i < n; ++i) {
            const std::string identifier = "p" + std::to_string(i);
            set->addParameter(new Ptv::MVXData::Desc::Parameter(identifier, 256, 0x8, Float1(1.f), identifier,
                                                                identifier));
        }
    }
    ~NodeServices()
    {
        controllers.reset();
        packages.reset();
    }

    void buildControllers()
    {
        controllers = std::make_unique<ParametersController>(
            ParametersController::ParameterListBox(&filter->parameters), ParametersController::Sets{set}, true);
    }

    QSharedPointer<Ptv::Core::CommandManager> commands;
    QSharedPointer<Ptv::Data::DataModifierAsync> modifier;
    QSharedPointer<Ptv::MVXDataControl::PackagesListManager> packages;
    Ptv::MVXData::Content::CompFilter* filter = nullptr;
    std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> set;
    std::unique_ptr<ParametersController> controllers;

private:
    template <typename T>
    QSharedPointer<T> add(T* object)
    {
        return m_components.add(object);
    }
    QTemporaryDir m_folder;
    // Declared last, so destroyed first: the services leave the table while
    // the members above still hold them.
    Ptv::Core::RegisteredComponents m_components;
};

enum class Phase { Create, Change, Drive, Build };

/// Seconds of one phase on a node with n parameters (the phases before it
/// run untimed).
double editSeconds(int n, Phase phase)
{
    NodeServices services(n);
    services.buildControllers();
    const QList<ParameterController*>& controllers = services.controllers->getParameterControllers();
    auto each = [&](const std::function<bool(ParameterController*)>& edit) {
        for (ParameterController* controller : controllers) {
            if (!edit(controller)) {
                std::fprintf(stderr, "an edit failed\n");
                return;
            }
        }
    };
    auto create = [&] { each([](ParameterController* c) { return c->switchToConstantValue(Float1(0.5f)); }); };
    auto change = [&] { each([](ParameterController* c) { return c->switchToConstantValue(Float1(0.25f)); }); };
    auto drive = [&] {
        each([](ParameterController* c) { return c->switchToFunctionFromInput({"amount", 256}); });
    };
    switch (phase) {
    case Phase::Create: {
        Ptv::Bench::TimedRegion creating;
        create();
        const double seconds = creating.seconds();
        if (services.filter->parameters.size() != std::size_t(n))
            std::fprintf(stderr, "%zu parameter objects for %d parameters\n", services.filter->parameters.size(), n);
        return seconds;
    }
    case Phase::Change: {
        create();
        Ptv::Bench::TimedRegion changing;
        change();
        return changing.seconds();
    }
    case Phase::Drive: {
        create();
        Ptv::Bench::TimedRegion driving;
        drive();
        return driving.seconds();
    }
    case Phase::Build: {
        create();
        services.controllers.reset();
        Ptv::Bench::TimedRegion building;
        services.buildControllers();
        const double seconds = building.seconds();
        if (services.controllers->getParameterControllers().size() != n ||
            !services.controllers->getParameterControllers().back()->getParameterValueBox())
            std::fprintf(stderr, "the controllers did not find their objects\n");
        return seconds;
    }
    }
    return 0;
}

void BM_CreateConstants(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(editSeconds(int(state.range(0)), Phase::Create));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CreateConstants)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChangeConstants(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(editSeconds(int(state.range(0)), Phase::Change));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ChangeConstants)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DriveByInput(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(editSeconds(int(state.range(0)), Phase::Drive));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DriveByInput)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildControllers(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(editSeconds(int(state.range(0)), Phase::Build));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_BuildControllers)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Best of five runs at both sizes (the machine may be shared), and their
/// ratio.
void summary(const char* name, Phase phase)
{
    auto best = [phase](int n) {
        double result = editSeconds(n, phase);
        for (int i = 0; i < 4; ++i)
            result = std::min(result, editSeconds(n, phase));
        return result;
    };
    const double small = best(1000);
    const double large = best(10000);
    std::printf("%-22s N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 12)\n", name, small * 1000,
                large * 1000, large / small);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // The function library, built once before anything is timed.
    Ptv::MVXDataControl::DataDescAccessor::instance();
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"set-new-constants", [](int n) { editSeconds(n, Phase::Create); }},
                                    {"change-constants", [](int n) { editSeconds(n, Phase::Change); }},
                                    {"drive-by-input", [](int n) { editSeconds(n, Phase::Drive); }},
                                    {"build-controllers", [](int n) { editSeconds(n, Phase::Build); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary("set new constants", Phase::Create);
    summary("change constants", Phase::Change);
    summary("drive by an input", Phase::Drive);
    summary("build the controllers", Phase::Build);
    Ptv::Bench::MachineBaseline(1000, sizeof(Ptv::MVXData::Content::Parameter)).print();
    return 0;
}
