// MDL graph controller growth: an MDL graph of N constant nodes, each with
// its display name, description and group annotations, their parameter
// names taken two by two (so that every second exposed constant is renamed
// away from a clash). Timed: building the graph's controller with every
// node, annotation and parameter controller, exposing every constant in one
// undoable edit (one command group), then undoing it, for N = 500 and
// N = 5,000. The time for 5,000 should stay within 12 times the time for
// 500. No renderer is registered, as in the tool.
//
// instance-wide, at N = 1,000 and N = 10,000, within 12 times: one MDL
// instance node of N arguments; timed: building the graph's controller,
// finding every argument by name, one edit renaming every argument, finding
// each under its new name, one edit moving the last argument to the front,
// finding them all again.
//
// expose-one-name, at N = 300 and N = 3,000, within 15 times: N constants
// whose parameters all have one name; timed: exposing them one after the
// other (one step each), each taking the next free "<name>_<n>".
//
// Run: bench_mdl_graph                   (Google Benchmark runs, then a summary)
//      bench_mdl_graph --summary-only    (the summary alone)
//      bench_mdl_graph --once=CASE:N     (one run, for instruction counts;
//                                         CASE expose, instance-wide or
//                                         expose-one-name)

#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QList>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/CommandGroups.h"
#include "core/CommandManager.h"
#include "core/IUndoableCommand.h"
#include "core/RegisteredComponents.h"
#include "mdldata/content/MDLGraph.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mdldatacontrol/MDLGraphController.h"
#include "mdldatacontrol/MDLGraphNodeController.h"
#include "mdldatacontrol/MDLGraphNodeControllerConstant.h"
#include "mdldatacontrol/MDLParameterController.h"
#include "mdldatacontrol/MDLParametersController.h"
#include "mvxdata/content/Package.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Zel::MDLData::Content::MDLAnnotation;
using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLOperandValue;
using Zel::MDLDataControl::MDLGraphController;
using Zel::MDLDataControl::MDLGraphNodeControllerConstant;

MDLOperandValue* stringOperand(const std::string& name, const std::string& text)
{
    auto* operand = new MDLOperandValue;
    operand->name.setValueNoHistory(name);
    operand->type.setValueNoHistory("string");
    operand->value.setValueNoHistory(text);
    return operand;
}

MDLAnnotation* annotation(const std::string& path, std::initializer_list<MDLOperandValue*> arguments)
{
    auto* made = new MDLAnnotation;
    made->mdlPath.setValueNoHistory(path);
    for (MDLOperandValue* argument : arguments)
        made->arguments.pushBackNoHistory(argument);
    return made;
}

/// A graph of n constants; their parameters are named two by two, or all
/// alike.
MDLGraph* makeGraph(int n, bool oneName = false)
{
    auto* graph = new MDLGraph;
    graph->identifier.setValueNoHistory("generated");
    graph->uid.setValueNoHistory(1);
    for (int i = 0; i < n; ++i) {
        auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant;
        auto* value = new MDLOperandValue;
        value->name.setValueNoHistory(oneName ? std::string("weight") : "weight" + std::to_string(i / 2));
        value->type.setValueNoHistory("float");
        value->value.setValueNoHistory("0.5");
        constant->operands.pushBackNoHistory(value);
        constant->annotations.pushBackNoHistory(
            annotation("mdl::anno::display_name(string)", {stringOperand("name", "Weight " + std::to_string(i))}));
        constant->annotations.pushBackNoHistory(
            annotation("mdl::anno::description(string)", {stringOperand("description", "How much")}));
        constant->annotations.pushBackNoHistory(annotation(
            "mdl::anno::in_group(string,string,string)",
            {stringOperand("group", "Weights"), stringOperand("subgroup", ""), stringOperand("subsubgroup", "")}));
        auto* node = new MDLGraphNode;
        node->uid.setValueNoHistory(1000u + unsigned(i));
        node->implementation.setNoHistory(constant);
        graph->nodes.pushBackNoHistory(node);
    }
    return graph;
}

/// Seconds of the timed part of one run of size n.
double run(int n)
{
    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    components.add(new Zel::MDLDataControl::MDLDataComponent());
    QList<Ptv::Core::ICommand::SPtr> executed;
    QObject::connect(services.commands.get(), &Ptv::Core::ICommandManager::commandSucceedSignal,
                     [&executed](const Ptv::Core::ICommand::SPtr& command) { executed.append(command); });
    QTemporaryDir folder;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("bench");
    MDLGraph* graph = makeGraph(n);
    package->content.pushBackNoHistory(graph);
    services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));

    const qsizetype setUp = executed.size();
    Ptv::Bench::TimedRegion timed;
    MDLGraphController* controller = MDLGraphController::getController(MDLGraphController::GraphBox(graph));
    const QList<Ptv::MVXDataControl::NodeController*> nodes = controller->getNodeControllers();
    Ptv::Core::beginUndoableCommandGroup(QStringLiteral("Expose constants"));
    for (Ptv::MVXDataControl::NodeController* node : nodes)
        static_cast<MDLGraphNodeControllerConstant*>(node)->setExposed(true);
    Ptv::Core::endCommandGroup();
    const std::size_t inputs = graph->inputs.size();
    for (qsizetype i = executed.size() - 1; i >= setUp; --i) {
        if (const auto undoable = executed[i].dynamicCast<Ptv::Core::IUndoableCommand>())
            undoable->undo();
    }
    const double seconds = timed.seconds();
    if (inputs != std::size_t(n) || !graph->inputs.empty())
        std::fprintf(stderr, "unexpected graph inputs: %zu exposed, %zu after the undo\n", inputs, graph->inputs.size());
    return seconds;
}

/// The number of arguments of the parameters found under "<prefix><i>"
/// for i below n.
int foundArguments(const Zel::MDLDataControl::MDLParametersController& parameters, const std::string& prefix, int n)
{
    int found = 0;
    for (int i = 0; i < n; ++i)
        found += parameters.getParameter(prefix + std::to_string(i)) ? 1 : 0;
    return found;
}

/// Seconds of building the controller of a graph holding an instance node
/// of n arguments, finding them, renaming them all, moving one.
double runInstanceWide(int n)
{
    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    components.add(new Zel::MDLDataControl::MDLDataComponent());
    QTemporaryDir folder;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("bench");
    auto* graph = new MDLGraph;
    graph->identifier.setValueNoHistory("generated");
    graph->uid.setValueNoHistory(1);
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
    instance->mdlPath.setValueNoHistory("mdl::bench::wide(float)");
    for (int i = 0; i < n; ++i) {
        auto* value = new MDLOperandValue;
        value->name.setValueNoHistory("a" + std::to_string(i));
        value->type.setValueNoHistory("float");
        value->value.setValueNoHistory("0.5");
        instance->operands.pushBackNoHistory(value);
    }
    auto* node = new MDLGraphNode;
    node->uid.setValueNoHistory(1000);
    node->implementation.setNoHistory(instance);
    graph->nodes.pushBackNoHistory(node);
    package->content.pushBackNoHistory(graph);
    services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));

    Ptv::Bench::TimedRegion timed;
    MDLGraphController* controller = MDLGraphController::getController(MDLGraphController::GraphBox(graph));
    auto* wide = static_cast<Zel::MDLDataControl::MDLGraphNodeController*>(controller->getNodeControllers().front());
    const auto& parameters = *wide->getParametersController();
    const int first = foundArguments(parameters, "a", n);
    services.modifier->executeModification(
        [instance](Ptv::Data::ModificationContext& context) {
            int index = 0;
            for (Zel::MDLData::Content::MDLOperandBase* operand : instance->operands.items())
                operand->name.setValue(context, "b" + std::to_string(index++));
            return true;
        },
        QStringLiteral("Rename arguments"));
    const int renamed = foundArguments(parameters, "b", n);
    services.modifier->executeModification(
        [instance, n](Ptv::Data::ModificationContext& context) {
            instance->operands.move(context, std::size_t(n - 1), -(n - 1));
            return true;
        },
        QStringLiteral("Move argument"));
    const int moved = foundArguments(parameters, "b", n);
    const double seconds = timed.seconds();
    if (first != n || renamed != n || moved != n || foundArguments(parameters, "a", n) != 0)
        Ptv::Bench::failAt("instance-wide", n);
    return seconds;
}

/// Seconds of exposing one after the other n constants of one parameter
/// name.
double runExposeOneName(int n)
{
    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    components.add(new Zel::MDLDataControl::MDLDataComponent());
    QTemporaryDir folder;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("bench");
    MDLGraph* graph = makeGraph(n, true);
    package->content.pushBackNoHistory(graph);
    services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));
    MDLGraphController* controller = MDLGraphController::getController(MDLGraphController::GraphBox(graph));
    const QList<Ptv::MVXDataControl::NodeController*> nodes = controller->getNodeControllers();
    Ptv::Bench::TimedRegion timed;
    for (Ptv::MVXDataControl::NodeController* node : nodes)
        static_cast<MDLGraphNodeControllerConstant*>(node)->setExposed(true);
    const double seconds = timed.seconds();
    if (graph->inputs.size() != std::size_t(n)
        || static_cast<MDLGraphNodeControllerConstant*>(nodes.back())->getParameterName()
               != (n > 1 ? "weight_" + std::to_string(n - 1) : std::string("weight")))
        Ptv::Bench::failAt("expose-one-name", n);
    return seconds;
}

void BM_ExposeOneName(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runExposeOneName(int(state.range(0))));
}
BENCHMARK(BM_ExposeOneName)->Arg(300)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InstanceWide(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runInstanceWide(int(state.range(0))));
}
BENCHMARK(BM_InstanceWide)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MDLGraph(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(run(int(state.range(0))));
}
BENCHMARK(BM_MDLGraph)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"expose", [](int n) { run(n); }},
                                    {"instance-wide", [](int n) { runInstanceWide(n); }},
                                    {"expose-one-name", [](int n) { runExposeOneName(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    Ptv::Bench::printScaling({"build, expose all, undo", 26}, 500, run);
    Ptv::Bench::printScaling({"instance of N arguments", 26}, 1000, runInstanceWide);
    Ptv::Bench::printScaling({"expose N of one name", 26}, 300, runExposeOneName);
    return 0;
}
