// Graph interface controllers on N = 1,000 and N = 10,000 inputs:
//  - the unique identifier of a new graph input among N inputs named
//    input, input_1, ... (each request tries N candidates), and of a new
//    input value among N input values #input, #input_1, ...;
//  - the input-list mirror: building the inputs controller of a list of N
//    inputs (tweaks and entries mixed), and one edit that appends N inputs
//    to a list whose controller follows it.
// Each must stay linear: the time for 10N within 12 times the time for N.
//
// Run: bench_graph_interface                 (Google Benchmark runs, then a summary)
//      bench_graph_interface --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompInputValue.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdatacontrol/graph/InputValueListController.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/params/InputIdentifier.h"
#include "mvxdatacontrol/params/InputsController.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::MVXData::Content::CompInputValue;
using Ptv::MVXData::Content::CompNode;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::Package;
using Ptv::MVXData::Content::ParamInput;
using Ptv::MVXDataControl::InputsController;
using Ptv::MVXDataControl::InputValueListController;

/// A registered package with one graph and one node, with the services an
/// edit needs.
class InterfaceServices : public Ptv::Bench::PackagesListServices
{
public:
    InterfaceServices()
    {
        package = new Package();
        graph = new Graph();
        package->content.pushBackNoHistory(graph);
        node = new CompNode();
        graph->compNodes.pushBackNoHistory(node);
        registerPackage(package, m_folder.filePath(QStringLiteral("interface.mvx")));
    }

    static ParamInput* makeInput(int i)
    {
        auto* input = new ParamInput();
        input->identifier.setValueNoHistory(i == 0 ? std::string("input") : "input_" + std::to_string(i));
        input->uid.setValueNoHistory(std::uint32_t(i + 1));
        // Three tweaks for one entry.
        input->type.setValueNoHistory(i % 4 == 3 ? 1u : 256u);
        input->isConnectable.setValueNoHistory(i % 4 == 3);
        return input;
    }
    void fillInputs(int n)
    {
        for (int i = 0; i < n; ++i)
            graph->paramInputs.pushBackNoHistory(makeInput(i));
    }

    Package* package = nullptr;
    Graph* graph = nullptr;
    CompNode* node = nullptr;

private:
    QTemporaryDir m_folder;
};

constexpr int RequestsPerRun = 20;

/// RequestsPerRun requests of "input" among n inputs; seconds they took.
double inputIdentifierAmongTaken(int n)
{
    InterfaceServices services;
    services.fillInputs(n);
    const Ptv::Data::DataPointerBox<Ptv::Data::ContainerList<ParamInput>> list(&services.graph->paramInputs);
    const QString expected = QStringLiteral("input_%1").arg(n);
    Ptv::Bench::TimedRegion requests;
    for (int i = 0; i < RequestsPerRun; ++i) {
        if (Ptv::MVXDataControl::getUniqueInputIdentifier(QStringLiteral("input"), QStringLiteral("input"), list) !=
            expected) {
            std::fprintf(stderr, "a request missed %s\n", qPrintable(expected));
            break;
        }
    }
    return requests.seconds();
}

/// RequestsPerRun requests of "" among n input values; seconds they took.
double inputValueIdentifierAmongTaken(int n)
{
    InterfaceServices services;
    for (int i = 0; i < n; ++i) {
        auto* value = new CompInputValue();
        value->identifier.setValueNoHistory(i == 0 ? std::string("#input") : "#input_" + std::to_string(i));
        services.node->inputValues.pushBackNoHistory(value);
    }
    InputValueListController values(
        Ptv::Data::DataPointerBox<InputValueListController::InputValueList>(&services.node->inputValues));
    const std::string expected = "#input_" + std::to_string(n);
    Ptv::Bench::TimedRegion requests;
    for (int i = 0; i < RequestsPerRun; ++i) {
        if (values.makeUniqueIdentifier(std::string()) != expected) {
            std::fprintf(stderr, "a request missed %s\n", expected.c_str());
            break;
        }
    }
    return requests.seconds();
}

/// Builds the inputs controller of a list of n inputs; seconds it took.
double mirrorConstruction(int n)
{
    InterfaceServices services;
    services.fillInputs(n);
    Ptv::Bench::TimedRegion building;
    QSharedPointer<InputsController> controller =
        InputsController::getFromGraph(InputsController::InputsBox(&services.graph->paramInputs));
    const double seconds = building.seconds();
    if (controller->getInputCount() + controller->getEntryInputCount() != n)
        std::fprintf(stderr, "the mirror missed inputs\n");
    return seconds;
}

/// One edit appending n inputs to a list of n inputs, followed by its
/// inputs controller or not; seconds the edit (with the controller's replay
/// at commit) took.
double appendInputs(int n, bool followed)
{
    InterfaceServices services;
    services.fillInputs(n);
    QSharedPointer<InputsController> controller;
    if (followed)
        controller = InputsController::getFromGraph(InputsController::InputsBox(&services.graph->paramInputs));
    Ptv::Bench::TimedRegion appending;
    services.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            for (int i = n; i < 2 * n; ++i)
                services.graph->paramInputs.pushBack(context, InterfaceServices::makeInput(i));
            return true;
        },
        QString());
    const double seconds = appending.seconds();
    if (controller && controller->getInputCount() + controller->getEntryInputCount() != 2 * n)
        std::fprintf(stderr, "the mirror missed inputs\n");
    return seconds;
}

double mirrorFollowsAppend(int n)
{
    return appendInputs(n, true);
}

/// The same edit on a list that no controller follows: what the data
/// framework itself takes.
double appendUnfollowed(int n)
{
    return appendInputs(n, false);
}

void BM_InputIdentifierAmongTaken(benchmark::State& state) { Ptv::Bench::runTimedItems(state, inputIdentifierAmongTaken); }
void BM_InputValueIdentifierAmongTaken(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, inputValueIdentifierAmongTaken);
}
void BM_MirrorConstruction(benchmark::State& state) { Ptv::Bench::runTimedItems(state, mirrorConstruction); }
void BM_MirrorFollowsAppend(benchmark::State& state) { Ptv::Bench::runTimedItems(state, mirrorFollowsAppend); }

BENCHMARK(BM_InputIdentifierAmongTaken)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InputValueIdentifierAmongTaken)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MirrorConstruction)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MirrorFollowsAppend)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Best of five runs at both sizes (the machine may be shared), and their
/// ratio.
void interfaceSummary(const char* name, const std::function<double(int)>& run)
{
    const double small = Ptv::Bench::leastOf(5, [&run] { return run(1000); });
    const double large = Ptv::Bench::leastOf(5, [&run] { return run(10000); });
    std::printf("%-28s N=1000: %8.3f ms   N=10000: %8.3f ms   ratio %.1f (limit 12): %s\n", name, small * 1000,
                large * 1000, large / small, large / small <= 12 ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"input-identifier", inputIdentifierAmongTaken},
                                    {"input-value-identifier", inputValueIdentifierAmongTaken},
                                    {"mirror-construction", mirrorConstruction},
                                    {"mirror-append", mirrorFollowsAppend},
                                    {"append-unfollowed", appendUnfollowed}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    interfaceSummary("input identifier", inputIdentifierAmongTaken);
    interfaceSummary("input value identifier", inputValueIdentifierAmongTaken);
    interfaceSummary("mirror construction", mirrorConstruction);
    interfaceSummary("mirror follows an append", mirrorFollowsAppend);
    interfaceSummary("(append, no controller)", appendUnfollowed);
    Ptv::Bench::MachineBaseline(1000, sizeof(ParamInput)).print();
    return 0;
}
