// The connectors of a wide node, N = 1,000 against N = 10,000: a node of a
// compositing graph (a uniform colour, which has no inputs of its own) given
// N inputs, then each input replaced one
// by one (taken out, and a new one of the same identifier added after the
// others, as a user replacing inputs does), and after each replacement the
// new connector found by name and by position. The connectors go through the node controller's own list
// operations, as the synchronisations of instance, module and MDL nodes
// move theirs. Timed: building the graph's controller, the N inputs and the
// N replacements.
// - replace-inputs: the inputs are not linked.
// - replace-linked-inputs: the node's data links each input to a node of
//   its own; each link takes its connector when it comes and lets go of it
//   when it leaves.
// - function-inputs: a function graph whose one node instances a function
//   of N inputs, read from a package file; timed: building the graph's
//   controller, whose node places a connector for each input of the
//   function, and the N connectors found by name.
// - rename-function-inputs: the same package, the controller built first;
//   timed: the N inputs of the function renamed one modification each, the
//   last first (within 15 times at 10N, 300 -> 3,000).
// Each must stay linear: the time for 10N within 12 times the time for N.
//
// Run: bench_connector_lookup                 (Google Benchmark runs, then a summary)
//      bench_connector_lookup --summary-only  (the summary alone)
//      bench_connector_lookup --once=CASE:N   (one timed run, for bench/instruction-ratios.sh)

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

#include "core/Msg.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/io/PackageReader.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::BaseNodeController;
using Ptv::MVXDataControl::CompGraphController;
using Ptv::MVXDataControl::InputConnectorController;

constexpr std::uint32_t kWideUid = 7;

std::string inputName(int i)
{
    return "in_" + std::to_string(i);
}

CompNode* uniformNode(std::uint32_t uid)
{
    auto* node = new CompNode();
    node->uid.setValueNoHistory(uid);
    auto* output = new CompOutput();
    output->uid.setValueNoHistory(uid + 1000000u);
    output->compType.setValueNoHistory(1);
    node->compOutputs.pushBackNoHistory(output);
    auto* filter = new CompFilter();
    filter->filter.setValueNoHistory("uniform");
    node->compImplementation.setNoHistory(filter);
    return node;
}

/// A graph with the wide node and, when linked, a node feeding each of the
/// n inputs it will have.
Graph* wideGraph(int n, bool linked)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory("wide");
    graph->uid.setValueNoHistory(1);
    CompNode* wide = uniformNode(kWideUid);
    graph->compNodes.pushBackNoHistory(wide);
    if (!linked)
        return graph;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t uid = 1000u + std::uint32_t(i);
        graph->compNodes.pushBackNoHistory(uniformNode(uid));
        auto* connection = new Connection();
        connection->identifier.setValueNoHistory(inputName(i));
        connection->connRef.setValueNoHistory(uid);
        wide->connections.pushBackNoHistory(connection);
    }
    return graph;
}

/// Gives the wide node n inputs and replaces each; answers the seconds of
/// the graph's controller, the inputs and the replacements.
double replaceInputs(int n, bool linked)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    auto* package = new Package();
    package->identifier.setValueNoHistory("connectors");
    Graph* graph = wideGraph(n, linked);
    package->content.pushBackNoHistory(graph);
    services.registerPackage(package, folder.filePath(QStringLiteral("connectors.mvx")));

    Ptv::Bench::TimedRegion timed;
    CompGraphController* controller = CompGraphController::fromGraphBox(CompGraphController::GraphBox(graph));
    auto* node = controller ? dynamic_cast<BaseNodeController*>(controller->findNodeController(kWideUid)) : nullptr;
    if (!node)
        Ptv::Bench::failAt("building the graph", n);
    const int own = int(node->getInputConnectorControllers().size());
    for (int i = 0; i < n; ++i)
        node->insertInputConnectorController(new InputConnectorController(node, inputName(i)), -1);
    int misplaced = 0;
    for (int i = 0; i < n; ++i) {
        const std::string name = inputName(i);
        InputConnectorController* old = node->getInputConnectorController(name);
        node->removeInputConnectorController(old);
        delete old;
        node->insertInputConnectorController(new InputConnectorController(node, name), -1);
        const InputConnectorController* replaced = node->getInputConnectorController(name);
        if (!replaced || node->getInputConnectorIndex(name) != own + n - 1 ||
            (linked && replaced->getConnectedNodes().size() != 1))
            ++misplaced;
    }
    const double seconds = timed.seconds();
    if (misplaced != 0)
        std::fprintf(stderr, "%d of %d replaced inputs were not found in place for N = %d\n", misplaced, n, n);
    return seconds;
}

constexpr std::uint32_t kFunctionsPackageUid = 321;

/// A package of two functions: "wide", of n float inputs, and "top", whose
/// graph is one node (uid 1) instancing "wide".
QByteArray functionsText(int n)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"functions\"/>"
                       "<formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
                       "<fileUID v=\"{1b2c3d4e-0000-4000-8000-000000000323}\"/><versionUID v=\"0\"/>"
                       "<dependencies/><content>";
    text += "<function><identifier v=\"wide\"/><uid v=\"1000\"/><paraminputs>";
    for (int i = 0; i < n; ++i) {
        text += "<paraminput><identifier v=\"" + inputName(i) + "\"/><uid v=\"" + std::to_string(2000 + i) +
                "\"/><type v=\"256\"/><defaultWidget><name v=\"\"/><options/></defaultWidget></paraminput>";
    }
    text += "</paraminputs><type v=\"256\"/><paramValue><dynamicValue><rootnode v=\"1\"/><paramNodes><paramNode>"
            "<uid v=\"1\"/><function v=\"get_float1\"/><type v=\"256\"/><funcDatas><funcData><name "
            "v=\"get_float1\"/><constantValue><constantValueString v=\"$time\"/></constantValue></funcData>"
            "</funcDatas></paramNode></paramNodes></dynamicValue></paramValue></function>";
    text += "<function><identifier v=\"top\"/><uid v=\"1001\"/><paraminputs/><type v=\"256\"/><paramValue>"
            "<dynamicValue><rootnode v=\"1\"/><paramNodes><paramNode><uid v=\"1\"/><function v=\"instance\"/>"
            "<type v=\"256\"/><funcDatas><funcData><name v=\"instance\"/><constantValue><constantValueString "
            "v=\"pkg:///wide?dependency=" +
            std::to_string(kFunctionsPackageUid) +
            "\"/></constantValue></funcData></funcDatas></paramNode></paramNodes></dynamicValue></paramValue>"
            "</function>";
    text += "</content></package>\n";
    return QByteArray::fromStdString(text);
}

/// The package of `functionsText(n)` written in the folder, read and
/// registered; its functions "wide" and "top".
std::pair<Function*, Function*> registerFunctions(int n, const QTemporaryDir& folder,
                                                  Ptv::Bench::PackagesListServices& services)
{
    const QString path = folder.filePath(QStringLiteral("functions.mvx"));
    {
        QFile file(path);
        const QByteArray text = functionsText(n);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush())
            Ptv::Bench::failAt("writing the package", n);
    }
    Ptv::MVXDataControl::PackageReader reader;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    Package* package = reader.read(QUrl::fromLocalFile(path), report, nullptr, {}, nullptr, nullptr,
                                   Ptv::MVXDataControl::PackageReader::NoBackup);
    auto* wide = package && package->content.size() == 2 ? dynamic_cast<Function*>(package->content.at(0)) : nullptr;
    auto* top = package && package->content.size() == 2 ? dynamic_cast<Function*>(package->content.at(1)) : nullptr;
    if (!wide || !top) {
        std::fprintf(stderr, "%s\n", qPrintable(report->toString(2)));
        Ptv::Bench::failAt("reading the package", n);
    }
    services.registerPackage(package, path, kFunctionsPackageUid);
    return {wide, top};
}

/// Builds the controller of "top"; answers its seconds and those of
/// finding the node's n connectors by name.
double functionInputs(int n)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    Function* top = registerFunctions(n, folder, services).second;

    Ptv::Bench::TimedRegion timed;
    auto* controller = Ptv::MVXDataControl::FuncGraphController::fromGraphBox(
        Ptv::MVXDataControl::FuncGraphController::FuncGraphBox(top->paramValue.childAs<FuncGraph>()));
    auto* node = controller ? dynamic_cast<BaseNodeController*>(controller->findNodeController(1)) : nullptr;
    if (!node)
        Ptv::Bench::failAt("building the function graph", n);
    int missing = 0;
    for (int i = 0; i < n; ++i) {
        if (node->getInputConnectorIndex(inputName(i)) != i)
            ++missing;
    }
    const double seconds = timed.seconds();
    if (missing != 0)
        Ptv::Bench::failAt("placing the connectors of the function's inputs", n);
    return seconds;
}

/// Builds the controller of "top", then renames each of the n inputs of
/// "wide" one edit each, the last first; answers the seconds of the
/// renames.
double renameFunctionInputs(int n)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    const auto [wide, top] = registerFunctions(n, folder, services);
    auto* controller = Ptv::MVXDataControl::FuncGraphController::fromGraphBox(
        Ptv::MVXDataControl::FuncGraphController::FuncGraphBox(top->paramValue.childAs<FuncGraph>()));
    auto* node = controller ? dynamic_cast<BaseNodeController*>(controller->findNodeController(1)) : nullptr;
    if (!node)
        Ptv::Bench::failAt("building the function graph", n);
    Ptv::Bench::TimedRegion timed;
    for (int i = n; i-- > 0;) {
        services.modifier->executeModification(
            [wide, i](Ptv::Data::ModificationContext& context) {
                auto* input = wide->paramInputs.itemAt(std::size_t(i));
                input->identifier.setValue(context, "r_" + input->identifier.value());
                return true;
            },
            QString());
    }
    const double seconds = timed.seconds();
    for (int i = 0; i < n; ++i) {
        if (node->getInputConnectorIndex("r_" + inputName(i)) != i)
            Ptv::Bench::failAt("the connectors of the renamed inputs", n);
    }
    return seconds;
}

double replaceUnlinked(int n)
{
    return replaceInputs(n, false);
}

double replaceLinked(int n)
{
    return replaceInputs(n, true);
}

void BM_ReplaceInputs(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, replaceUnlinked);
}
BENCHMARK(BM_ReplaceInputs)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReplaceLinkedInputs(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, replaceLinked);
}
BENCHMARK(BM_ReplaceLinkedInputs)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FunctionInputs(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, functionInputs);
}
BENCHMARK(BM_FunctionInputs)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"replace-inputs", [](int n) { std::printf("%.6f\n", replaceUnlinked(n)); }},
                                    {"replace-linked-inputs", [](int n) { std::printf("%.6f\n", replaceLinked(n)); }},
                                    {"function-inputs", [](int n) { std::printf("%.6f\n", functionInputs(n)); }},
                                    {"rename-function-inputs",
                                     [](int n) { std::printf("%.6f\n", renameFunctionInputs(n)); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    Ptv::Bench::printScaling({"replace inputs", 26}, 1000, replaceUnlinked);
    Ptv::Bench::printScaling({"replace linked inputs", 26}, 1000, replaceLinked);
    Ptv::Bench::printScaling({"function inputs", 26}, 1000, functionInputs);
    return 0;
}
