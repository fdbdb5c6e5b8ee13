// Module graph controller growth: an MDL graph of N instance nodes (each of
// one description of the graph definition's module, with one float
// parameter), every second one exposed as a graph input. Timed: building
// the graph's controller (node controllers with their connectors,
// parameters and range checking, and the records of its IO listeners),
// reading every node's identifier, label and graph-input state, and moving
// every input once (the front input to the back, as many times as there are
// inputs) in one undoable edit, for N = 2,000 and N = 20,000. The time for
// 20,000 should stay within 12 times the time for 2,000.
//
// Two further cases, at N = 1,000 and N = 10,000, each within 12 times:
// - rename-inputs: every node exposed; one modification renames all N graph
//   inputs (the IO listener follows each renaming);
// - expose-one-name: no node exposed; the N nodes are exposed one after the
//   other, each under the same proposed name ("float", "float_1", ...).
//
// Two cases of a graph's annotations, at N = 1,000 and N = 10,000:
// - annotations-build: a graph's annotation list of N annotations, every
//   second one under its own name, the others all under the description
//   key; timed: the annotation list controller built over it (one
//   controller per name) and every controller's value read;
// - annotations-insert: the same list and controller built untimed; timed:
//   one annotation of a new name set through its controller (appended), and
//   one more description inserted at the front of the list by an edit (it
//   becomes the first of its key, which its controller follows).
// Each within 15 times (instructions, bench/instruction-ratios.sh).
//
// Two cases of one wide node, at N = 1,000 and N = 10,000, each within 12
// times:
// - wide-node: one instance node of a description with N float inputs and
//   N outputs, an operand per input; timed: building the graph's
//   controller (the node's N input and output connectors), finding every
//   parameter by name, one edit moving the last operand to the front and
//   one removing it (the node's connectors follow each), finding every
//   parameter again;
// - wide-plugin-node: the same description; timed: adding a node of it
//   through a plug-in instance with N input values (one undo step: the
//   node, its operands and bridgings, its controller, a value per input).
//
// One case of graphs instancing one another, at N = 300 and N = 3,000,
// within 15 times (instructions, bench/instruction-ratios.sh):
// - chain-build: N module graphs, graph k's one node instancing graph
//   k + 1 (the last one's node "::bench::value"), each node exposed as
//   input "x" and output "o"; timed: building the first graph's controller
//   (and with it every graph's of the chain, deepest first).
//
// And, at N = 300 and N = 3,000, within 15 times:
// - remove-instanced-inputs: a graph of N nodes, each exposed as an input,
//   instanced by the one node of a second graph (an operand per input, so
//   a connector per input); timed: one modification removing every input
//   of the instanced graph, one after the other from the back (the
//   instancing node follows: none of its input connectors is left);
// - remove-instanced-outputs-at-once: a graph of N nodes, each exposed as
//   an output, instanced by the one node of a second graph (a connector
//   per output); timed: one modification removing every output by one
//   range removal (none of the node's output connectors is left).
//
// Run: bench_module_graph                 (Google Benchmark runs, then a summary)
//      bench_module_graph --summary-only  (the summary alone)
//      bench_module_graph --once=CASE:N   (one run, for instruction counts;
//                                          CASE all, rename-inputs,
//                                          expose-one-name,
//                                          annotations-build,
//                                          annotations-insert, wide-node,
//                                          wide-plugin-node, chain-build,
//                                          remove-instanced-inputs or
//                                          remove-instanced-outputs-at-once)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPointF>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/ComponentsTable.h"
#include "data/DataModifierAsync.h"
#include "data/ModificationContext.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLAnnotation.h"
#include "mdldata/content/MDLGraph.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "module/CustomModule.h"
#include "module/GraphDefinition.h"
#include "module/ModuleMgr.h"
#include "module/Plugin.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/PropertyDesc.h"
#include "module/ValueDataT.h"
#include "moduledatacontrol/ModuleAnnotationController.h"
#include "moduledatacontrol/ModuleAnnotationListController.h"
#include "moduledatacontrol/ModuleDataComponent.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "moduledatacontrol/ModuleParameterController.h"
#include "moduledatacontrol/ModuleParametersController.h"
#include "moduledatacontrol/ValueOperand.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/MachineBaseline.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::ModuleDataControl::ModuleGraphController;

/// A module manager holding the modules the benchmark adds.
class BenchModuleMgr : public Ptv::Module::ModuleMgr
{
public:
    std::shared_ptr<Ptv::Module::Module> createModule(const std::string&, const std::string&) override { return {}; }
    std::vector<std::string> listModuleFiles(const std::string&) override { return {}; }
    std::string makeModuleName(const std::string& relativeName) override { return "::" + relativeName; }
};

/// The name of input i of the wide description.
std::string wideInputName(int i)
{
    return "v" + std::to_string(i);
}

/// The definition of the module "::bench" with the description
/// "::bench::value" (label "Value"): a float input "v" and a float output
/// "out"; and "::bench::wide", with `wideInputs` float inputs "v<i>" and as
/// many float outputs "out<i>".
std::shared_ptr<const Ptv::Module::GraphDefinition> makeDefinition(int wideInputs = 0)
{
    using Ptv::Module::Type;
    auto module = std::make_shared<Ptv::Module::CustomModule>("::bench", "/bench.mdl");
    auto value = std::make_shared<Ptv::Module::PluginDesc>("::bench::value", "module_graph_instance");
    value->getMetadata().setDisplayName("Value");
    value->addInput(std::make_shared<Ptv::Module::PropertyDesc>("v", Type(Type::KindFloat)));
    value->addOutput(std::make_shared<Ptv::Module::PropertyDesc>("out", Type(Type::KindFloat)));
    module->getPluginDescMgr()->addPluginDesc(value);
    auto wide = std::make_shared<Ptv::Module::PluginDesc>("::bench::wide", "module_graph_instance");
    wide->getMetadata().setDisplayName("Wide");
    for (int i = 0; i < wideInputs; ++i) {
        wide->addInput(std::make_shared<Ptv::Module::PropertyDesc>(wideInputName(i), Type(Type::KindFloat),
                                                                   Ptv::Module::Value::DataT<float>::create(0.5F)));
        wide->addOutput(std::make_shared<Ptv::Module::PropertyDesc>("out" + std::to_string(i), Type(Type::KindFloat)));
    }
    module->getPluginDescMgr()->addPluginDesc(wide);
    auto moduleMgr = std::make_shared<BenchModuleMgr>();
    moduleMgr->addModule(module);
    auto definition = std::make_shared<Ptv::Module::GraphDefinition>("bench_graph");
    definition->setModuleMgr(moduleMgr);
    return definition;
}

/// A graph controller whose nodes may be exposed.
class BenchGraphController : public ModuleGraphController
{
public:
    BenchGraphController(const GraphBox& graph, std::shared_ptr<const Ptv::Module::GraphDefinition> definition)
        : ModuleGraphController(graph, std::move(definition), nullptr)
    {
    }
    bool canBeGraphInput(const std::shared_ptr<Ptv::Module::PluginDesc>& desc) const override { return bool(desc); }
};

class BenchDataComponent : public Zel::ModuleDataControl::ModuleDataComponent
{
public:
    explicit BenchDataComponent(int wideInputs = 0)
        : ModuleDataComponent(nullptr)
        , m_definition(makeDefinition(wideInputs))
    {
    }
    Ptv::MVXDataControl::GraphController* createGraphController(const ObjectBox& box) override
    {
        auto* graph = box.as<MDLGraph>();
        return graph ? new BenchGraphController(ModuleGraphController::GraphBox(graph), m_definition) : nullptr;
    }

private:
    std::shared_ptr<const Ptv::Module::GraphDefinition> m_definition;
};

/// A graph of n nodes; node i is exposed as the graph input "in<i>" when
/// `exposedEvery` is not 0 and divides i.
MDLGraph* makeGraph(int n, int exposedEvery = 2)
{
    auto* graph = new MDLGraph;
    graph->identifier.setValueNoHistory("generated");
    graph->uid.setValueNoHistory(1);
    for (int i = 0; i < n; ++i) {
        const unsigned uid = 1000u + unsigned(i);
        auto* node = new MDLGraphNode;
        node->uid.setValueNoHistory(uid);
        auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
        instance->mdlPath.setValueNoHistory("::bench::value");
        auto* operand = new Zel::MDLData::Content::MDLOperandValue;
        operand->name.setValueNoHistory("v");
        const Ptv::Module::Value zero = Ptv::Module::Value::DataT<float>::create(0.0F);
        operand->type.setValueNoHistory(zero.getType().toString());
        operand->value.setValueNoHistory(zero.toTypedString(nullptr, true));
        operand->metaData.acceptConnection.setValueNoHistory(true);
        instance->operands.pushBackNoHistory(operand);
        node->implementation.setNoHistory(instance);
        graph->nodes.pushBackNoHistory(node);
        if (exposedEvery != 0 && i % exposedEvery == 0) {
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
    std::size_t named = 0;
    for (Ptv::MVXDataControl::NodeController* node : controller->getNodeControllers()) {
        auto* moduleNode = static_cast<Zel::ModuleDataControl::ModuleNodeController*>(node);
        if (moduleNode->isGraphInput())
            ++exposed;
        const QString identifier = moduleNode->getIdentifier();
        const QString label = moduleNode->getLabel();
        if (!identifier.isEmpty() && !label.isEmpty())
            ++named;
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
    if (exposed != std::size_t(n + 1) / 2 || named != std::size_t(n))
        std::fprintf(stderr, "unexpected count of exposed or named nodes: %zu, %zu\n", exposed, named);
    return times;
}

/// The name of annotation i of the annotation benchmarks: every second one
/// a name of its own, the others the description.
std::string annotationName(int i)
{
    return i % 2 == 0 ? "bench::note_" + std::to_string(i) + "(string)"
                      : Zel::MDLData::MDLAnnotationNames::database().description;
}

/// An annotation of the name holding one string value.
Zel::MDLData::Content::MDLAnnotation* makeAnnotation(const std::string& name, const std::string& text)
{
    auto* annotation = new Zel::MDLData::Content::MDLAnnotation;
    annotation->mdlPath.setValueNoHistory(name);
    annotation->arguments.pushBackNoHistory(
        Zel::ModuleDataControl::createValueOperand("", Ptv::Module::Value::DataT<std::string>::create(text), false,
                                                   false));
    return annotation;
}

/// The services, the data component and a registered package holding a
/// graph of n nodes (and of that many annotations), with its controller
/// made (untimed).
struct GraphWorld
{
    GraphWorld(int n, int exposedEvery, int annotations = 0)
    {
        components.add(new BenchDataComponent());
        auto* package = new Ptv::MVXData::Content::Package;
        package->identifier.setValueNoHistory("bench");
        graph = makeGraph(n, exposedEvery);
        for (int i = 0; i < annotations; ++i)
            graph->annotations.pushBackNoHistory(makeAnnotation(annotationName(i), "text " + std::to_string(i)));
        package->content.pushBackNoHistory(graph);
        services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));
        controller = ModuleGraphController::getController(ModuleGraphController::ObjectBox(graph));
    }

    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    QTemporaryDir folder;
    MDLGraph* graph = nullptr;
    ModuleGraphController* controller = nullptr;
};

/// Seconds of one modification renaming every graph input of a graph of n
/// exposed nodes.
double runRenameInputs(int n)
{
    GraphWorld world(n, 1);
    MDLGraph* graph = world.graph;
    Ptv::Bench::TimedRegion timed;
    world.services.modifier->executeModification(
        [graph](Ptv::Data::ModificationContext& context) {
            std::size_t index = 0;
            for (Zel::MDLData::Content::MDLInput* input : graph->inputs.items())
                input->identifier.setValue(context, "renamed" + std::to_string(index++));
            return true;
        },
        QStringLiteral("Rename inputs"));
    const double seconds = timed.seconds();
    const auto* last = world.controller->getInputsListener().findGraphIOByName("renamed" + std::to_string(n - 1));
    if (graph->inputs.size() != std::size_t(n) || !last)
        std::fprintf(stderr, "unexpected inputs after renaming\n");
    return seconds;
}

/// Seconds of exposing, one after the other, the n nodes of a graph without
/// inputs, all under the same proposed name.
double runExposeOneName(int n)
{
    GraphWorld world(n, 0);
    const QList<Ptv::MVXDataControl::NodeController*> nodes = world.controller->getNodeControllers();
    Ptv::Bench::TimedRegion timed;
    for (Ptv::MVXDataControl::NodeController* node : nodes)
        static_cast<Zel::ModuleDataControl::ModuleNodeController*>(node)->setIsGraphInput(true);
    const double seconds = timed.seconds();
    const auto& inputs = world.graph->inputs;
    const std::string last = inputs.empty() ? std::string() : inputs.itemAt(inputs.size() - 1)->identifier.value();
    if (world.graph->inputs.size() != std::size_t(n) || last.rfind("_" + std::to_string(n - 1)) == std::string::npos)
        std::fprintf(stderr, "unexpected inputs after exposing: %zu, last %s\n", world.graph->inputs.size(),
                     last.c_str());
    return seconds;
}

using AnnotationList = Zel::ModuleDataControl::ModuleAnnotationListController;

/// The number of annotation controllers of the list controller that hold a
/// value, for names 0 to n - 1.
int boundControllers(const AnnotationList& list, int n)
{
    int bound = 0;
    for (int i = 0; i < n; i += 2) {
        const auto controller = list.findAnnotation(annotationName(i));
        bound += controller && controller->hasValue() ? 1 : 0;
    }
    const auto description = list.findAnnotation(Zel::MDLData::MDLAnnotationNames::keys().description);
    return bound + (description && description->hasValue() ? 1 : 0);
}

/// Seconds of building the annotation list controller over n annotations
/// and reading every controller's value.
double runAnnotationsBuild(int n)
{
    GraphWorld world(0, 0, n);
    Ptv::Bench::TimedRegion timed;
    const auto list = AnnotationList::create(AnnotationList::AnnotationListBox(&world.graph->annotations));
    std::size_t texts = 0;
    for (int i = 0; i < n; i += 2) {
        if (const auto controller = list->findAnnotation(annotationName(i)))
            texts += AnnotationList::getText(controller->getValue()).size();
    }
    texts += list->getDescription().size();
    const double seconds = timed.seconds();
    if (boundControllers(*list, n) != (n + 1) / 2 + (n > 1 ? 1 : 0) || texts == 0)
        Ptv::Bench::failAt("annotations-build", n);
    return seconds;
}

/// Seconds of one annotation set through a new controller and one inserted
/// at the front by an edit, on a list of n annotations with its controller.
double runAnnotationsInsert(int n)
{
    GraphWorld world(0, 0, n);
    MDLGraph* graph = world.graph;
    const auto list = AnnotationList::create(AnnotationList::AnnotationListBox(&graph->annotations));
    Ptv::Bench::TimedRegion timed;
    list->getAnnotation("bench::added")->setValue(Ptv::Module::Value::DataT<std::string>::create("added"));
    world.services.modifier->executeModification(
        [graph](Ptv::Data::ModificationContext& context) {
            graph->annotations.insert(context, 0,
                                      makeAnnotation(Zel::MDLData::MDLAnnotationNames::database().description, "front"));
            return true;
        },
        QStringLiteral("Insert annotation"));
    const QString description = list->getDescription();
    const double seconds = timed.seconds();
    if (graph->annotations.size() != std::size_t(n) + 2 || !list->findAnnotation("bench::added")->hasValue()
        || description != QStringLiteral("front"))
        Ptv::Bench::failAt("annotations-insert", n);
    return seconds;
}

/// The services, the data component of a wide description of n inputs and
/// a registered package holding an empty graph (untimed).
struct WideWorld
{
    explicit WideWorld(int n)
    {
        components.add(new BenchDataComponent(n));
        auto* package = new Ptv::MVXData::Content::Package;
        package->identifier.setValueNoHistory("bench");
        graph = makeGraph(0, 0);
        package->content.pushBackNoHistory(graph);
        services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));
    }

    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    QTemporaryDir folder;
    MDLGraph* graph = nullptr;
};

/// The number of the node's parameters found under the names of the wide
/// description's first n inputs.
int foundParameters(const Zel::ModuleDataControl::ModuleNodeController& node, int n)
{
    int found = 0;
    for (int i = 0; i < n; ++i)
        found += node.getParameterController(wideInputName(i)) ? 1 : 0;
    return found;
}

/// Seconds of building the controller of a graph holding one node of n
/// parameters, finding them, moving and removing one.
double runWideNode(int n)
{
    WideWorld world(n);
    auto* node = new MDLGraphNode;
    node->uid.setValueNoHistory(1000);
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
    instance->mdlPath.setValueNoHistory("::bench::wide");
    const Ptv::Module::Value zero = Ptv::Module::Value::DataT<float>::create(0.0F);
    for (int i = 0; i < n; ++i) {
        auto* operand = new Zel::MDLData::Content::MDLOperandValue;
        operand->name.setValueNoHistory(wideInputName(i));
        operand->type.setValueNoHistory(zero.getType().toString());
        operand->value.setValueNoHistory(zero.toTypedString(nullptr, true));
        operand->metaData.acceptConnection.setValueNoHistory(true);
        instance->operands.pushBackNoHistory(operand);
    }
    node->implementation.setNoHistory(instance);
    world.graph->nodes.pushBackNoHistory(node);

    Ptv::Bench::TimedRegion timed;
    ModuleGraphController* controller = ModuleGraphController::getController(ModuleGraphController::ObjectBox(world.graph));
    auto* wide = static_cast<Zel::ModuleDataControl::ModuleNodeController*>(controller->getNodeControllers().front());
    const int before = foundParameters(*wide, n);
    const qsizetype inputsBefore = wide->getInputConnectorControllers().size();
    world.services.modifier->executeModification(
        [instance, n](Ptv::Data::ModificationContext& context) {
            instance->operands.move(context, std::size_t(n - 1), -(n - 1));
            return true;
        },
        QStringLiteral("Move operand"));
    world.services.modifier->executeModification(
        [instance](Ptv::Data::ModificationContext& context) {
            instance->operands.eraseRange(context, 0, 1);
            return true;
        },
        QStringLiteral("Remove operand"));
    const int after = foundParameters(*wide, n);
    const double seconds = timed.seconds();
    if (before != n || after != n - 1 || inputsBefore != n || wide->getInputConnectorControllers().size() != n - 1
        || wide->getOutputConnectorControllers().size() != n)
        Ptv::Bench::failAt("wide-node", n);
    return seconds;
}

/// A plug-in instance of the description with a value for every input.
class BenchPlugin : public Ptv::Module::Plugin
{
public:
    explicit BenchPlugin(std::shared_ptr<Ptv::Module::PluginDesc> desc)
        : m_desc(std::move(desc))
    {
    }
    std::shared_ptr<Ptv::Module::PluginDesc> getPluginDesc() const override { return m_desc; }
    std::string toString() const override { return "bench"; }
    std::vector<Ptv::Module::Value> getInputValues() const override
    {
        std::vector<Ptv::Module::Value> values;
        values.reserve(m_desc->getInputs().getOrdered().size());
        for (std::size_t i = 0; i < m_desc->getInputs().getOrdered().size(); ++i)
            values.push_back(Ptv::Module::Value::DataT<float>::create(float(i)));
        return values;
    }

private:
    std::shared_ptr<Ptv::Module::PluginDesc> m_desc;
};

/// Seconds of adding a node of n inputs and outputs through a plug-in
/// instance holding a value for each input.
double runWidePluginNode(int n)
{
    WideWorld world(n);
    ModuleGraphController* controller = ModuleGraphController::getController(ModuleGraphController::ObjectBox(world.graph));
    const auto desc = controller->getPluginDesc("::bench::wide");
    if (!desc)
        Ptv::Bench::failAt("wide-plugin-node", n);
    const BenchPlugin plugin(desc);
    Ptv::Bench::TimedRegion timed;
    Zel::ModuleDataControl::ModuleNodeController* node = controller->addPluginNode(plugin, QPointF(10.0, 20.0));
    const double seconds = timed.seconds();
    const auto last = node ? node->getParameterController(wideInputName(n - 1)) : nullptr;
    if (!node || node->getInputConnectorControllers().size() != n || node->getOutputConnectorControllers().size() != n
        || !last || last->getValue().toTypedString() != Ptv::Module::Value::DataT<float>::create(float(n - 1)).toTypedString())
        Ptv::Bench::failAt("wide-plugin-node", n);
    return seconds;
}

void BM_ModuleGraph(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(run(int(state.range(0))).total);
}
BENCHMARK(BM_ModuleGraph)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RenameInputs(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runRenameInputs(int(state.range(0))));
}
BENCHMARK(BM_RenameInputs)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExposeOneName(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runExposeOneName(int(state.range(0))));
}
BENCHMARK(BM_ExposeOneName)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnnotationsBuild(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runAnnotationsBuild(int(state.range(0))));
}
BENCHMARK(BM_AnnotationsBuild)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AnnotationsInsert(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runAnnotationsInsert(int(state.range(0))));
}
BENCHMARK(BM_AnnotationsInsert)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WideNode(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runWideNode(int(state.range(0))));
}
BENCHMARK(BM_WideNode)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WidePluginNode(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runWidePluginNode(int(state.range(0))));
}
BENCHMARK(BM_WidePluginNode)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Seconds of building the controller of the first of n chained graphs.
double runChainBuild(int n)
{
    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    components.add(new BenchDataComponent());
    QTemporaryDir folder;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("bench");
    std::vector<MDLGraph*> chain;
    for (int k = 0; k < n; ++k) {
        auto* graph = new MDLGraph;
        graph->identifier.setValueNoHistory("g" + std::to_string(k));
        graph->uid.setValueNoHistory(1000u + unsigned(k));
        package->content.pushBackNoHistory(graph);
        chain.push_back(graph);
    }
    services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));
    const Ptv::Module::Value zero = Ptv::Module::Value::DataT<float>::create(0.0F);
    for (int k = 0; k < n; ++k) {
        auto* node = new MDLGraphNode;
        node->uid.setValueNoHistory(1);
        if (k + 1 < n) {
            auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
            instance->path.setValueNoHistory(
                Ptv::MVXDataControl::UrlTools::getObjectUrl(chain[std::size_t(k) + 1]).toStdString());
            instance->operands.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand("x", zero, true, false));
            node->implementation.setNoHistory(instance);
        } else {
            auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLInstance;
            instance->mdlPath.setValueNoHistory("::bench::value");
            instance->operands.pushBackNoHistory(Zel::ModuleDataControl::createValueOperand("v", zero, true, false));
            node->implementation.setNoHistory(instance);
        }
        chain[std::size_t(k)]->nodes.pushBackNoHistory(node);
        auto* input = new Zel::MDLData::Content::MDLInput;
        input->nodeUid.setValueNoHistory(1);
        input->identifier.setValueNoHistory("x");
        chain[std::size_t(k)]->inputs.pushBackNoHistory(input);
        auto* output = new Zel::MDLData::Content::MDLOutput;
        output->nodeUid.setValueNoHistory(1);
        output->identifier.setValueNoHistory("o");
        chain[std::size_t(k)]->outputs.pushBackNoHistory(output);
    }
    Ptv::Bench::TimedRegion timed;
    ModuleGraphController* head =
        ModuleGraphController::getController(ModuleGraphController::ObjectBox(chain.front()));
    const double seconds = timed.seconds();
    const auto* node = head ? dynamic_cast<const Zel::ModuleDataControl::ModuleNodeController*>(
                                  head->findNodeController(std::uint32_t(1)))
                            : nullptr;
    if (n > 1 && (!node || !node->getInputPropertyDesc("x")))
        Ptv::Bench::failAt("chain-build", n);
    return seconds;
}

void BM_ChainBuild(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runChainBuild(int(state.range(0))));
}
BENCHMARK(BM_ChainBuild)->Arg(300)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Seconds of one modification removing the n inputs of a graph that a
/// node of another graph instances.
double runRemoveInstancedInputs(int n)
{
    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    components.add(new BenchDataComponent());
    QTemporaryDir folder;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("bench");
    MDLGraph* inner = makeGraph(n, 1);
    package->content.pushBackNoHistory(inner);
    auto* outer = new MDLGraph;
    outer->identifier.setValueNoHistory("outer");
    outer->uid.setValueNoHistory(2);
    package->content.pushBackNoHistory(outer);
    services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));
    auto* node = new MDLGraphNode;
    node->uid.setValueNoHistory(1);
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
    instance->path.setValueNoHistory(Ptv::MVXDataControl::UrlTools::getObjectUrl(inner).toStdString());
    const Ptv::Module::Value zero = Ptv::Module::Value::DataT<float>::create(0.0F);
    for (int i = 0; i < n; ++i)
        instance->operands.pushBackNoHistory(
            Zel::ModuleDataControl::createValueOperand("in" + std::to_string(i), zero, true, false));
    node->implementation.setNoHistory(instance);
    outer->nodes.pushBackNoHistory(node);
    ModuleGraphController* controller = ModuleGraphController::getController(ModuleGraphController::ObjectBox(outer));
    const auto* instancing = dynamic_cast<const Zel::ModuleDataControl::ModuleNodeController*>(
        controller->findNodeController(std::uint32_t(1)));
    if (!instancing || instancing->getInputConnectorControllers().size() != n)
        Ptv::Bench::failAt("remove-instanced-inputs", n);
    Ptv::Bench::TimedRegion timed;
    services.modifier->executeModification(
        [inner](Ptv::Data::ModificationContext& context) {
            while (!inner->inputs.empty())
                inner->inputs.eraseRange(context, std::uint32_t(inner->inputs.size() - 1), 1);
            return true;
        },
        QStringLiteral("Remove inputs"));
    const double seconds = timed.seconds();
    if (!instancing->getInputConnectorControllers().isEmpty())
        Ptv::Bench::failAt("remove-instanced-inputs", n);
    return seconds;
}

void BM_RemoveInstancedInputs(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runRemoveInstancedInputs(int(state.range(0))));
}
BENCHMARK(BM_RemoveInstancedInputs)->Arg(300)->Arg(3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// Seconds of one modification removing, by one range removal, the n
/// outputs of a graph that a node of another graph instances.
double runRemoveInstancedOutputsAtOnce(int n)
{
    Ptv::Bench::PackagesListServices services;
    Ptv::Core::RegisteredComponents components;
    components.add(new BenchDataComponent());
    QTemporaryDir folder;
    auto* package = new Ptv::MVXData::Content::Package;
    package->identifier.setValueNoHistory("bench");
    MDLGraph* inner = makeGraph(n, 0);
    for (int i = 0; i < n; ++i) {
        auto* output = new Zel::MDLData::Content::MDLOutput;
        output->nodeUid.setValueNoHistory(1000u + unsigned(i));
        output->identifier.setValueNoHistory("out" + std::to_string(i));
        inner->outputs.pushBackNoHistory(output);
    }
    package->content.pushBackNoHistory(inner);
    auto* outer = new MDLGraph;
    outer->identifier.setValueNoHistory("outer");
    outer->uid.setValueNoHistory(2);
    package->content.pushBackNoHistory(outer);
    services.registerPackage(package, folder.filePath(QStringLiteral("bench.mvx")));
    auto* node = new MDLGraphNode;
    node->uid.setValueNoHistory(1);
    auto* instance = new Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;
    instance->path.setValueNoHistory(Ptv::MVXDataControl::UrlTools::getObjectUrl(inner).toStdString());
    node->implementation.setNoHistory(instance);
    outer->nodes.pushBackNoHistory(node);
    ModuleGraphController* controller = ModuleGraphController::getController(ModuleGraphController::ObjectBox(outer));
    const auto* instancing = dynamic_cast<const Zel::ModuleDataControl::ModuleNodeController*>(
        controller->findNodeController(std::uint32_t(1)));
    if (!instancing || instancing->getOutputConnectorControllers().size() != n)
        Ptv::Bench::failAt("remove-instanced-outputs-at-once", n);
    Ptv::Bench::TimedRegion timed;
    services.modifier->executeModification(
        [inner](Ptv::Data::ModificationContext& context) {
            inner->outputs.eraseRange(context, 0, std::uint32_t(inner->outputs.size()));
            return true;
        },
        QStringLiteral("Remove outputs"));
    const double seconds = timed.seconds();
    if (!instancing->getOutputConnectorControllers().isEmpty())
        Ptv::Bench::failAt("remove-instanced-outputs-at-once", n);
    return seconds;
}

void BM_RemoveInstancedOutputsAtOnce(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(runRemoveInstancedOutputsAtOnce(int(state.range(0))));
}
BENCHMARK(BM_RemoveInstancedOutputsAtOnce)
    ->Arg(300)
    ->Arg(3000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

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
    for (const auto& [label, measure] : {std::pair{"rename N inputs in one edit", &runRenameInputs},
                                         std::pair{"expose N nodes under one name", &runExposeOneName},
                                         std::pair{"annotation list of N: build", &runAnnotationsBuild},
                                         std::pair{"annotation list of N: insert", &runAnnotationsInsert},
                                         std::pair{"node of N parameters", &runWideNode},
                                         std::pair{"plug-in node of N inputs", &runWidePluginNode}}) {
        const double smallCase = Ptv::Bench::leastOf(3, [measure = measure] { return measure(1000); });
        const double largeCase = Ptv::Bench::leastOf(3, [measure = measure] { return measure(10000); });
        const bool annotations = measure == &runAnnotationsBuild || measure == &runAnnotationsInsert;
        std::printf("%-34s N=1000: %8.1f ms   N=10000: %8.1f ms   ratio %.1f (limit %d)\n", label,
                    smallCase * 1000, largeCase * 1000, largeCase / smallCase, annotations ? 15 : 12);
    }
    const double smallChain = Ptv::Bench::leastOf(3, [] { return runChainBuild(300); });
    const double largeChain = Ptv::Bench::leastOf(3, [] { return runChainBuild(3000); });
    std::printf("%-34s N=300:  %8.1f ms   N=3000:  %8.1f ms   ratio %.1f (limit 15)\n", "chain of N instanced graphs",
                smallChain * 1000, largeChain * 1000, largeChain / smallChain);
    const double smallRemoval = Ptv::Bench::leastOf(3, [] { return runRemoveInstancedInputs(300); });
    const double largeRemoval = Ptv::Bench::leastOf(3, [] { return runRemoveInstancedInputs(3000); });
    std::printf("%-34s N=300:  %8.1f ms   N=3000:  %8.1f ms   ratio %.1f (limit 15)\n", "remove N instanced inputs",
                smallRemoval * 1000, largeRemoval * 1000, largeRemoval / smallRemoval);
    const double smallOutputs = Ptv::Bench::leastOf(3, [] { return runRemoveInstancedOutputsAtOnce(300); });
    const double largeOutputs = Ptv::Bench::leastOf(3, [] { return runRemoveInstancedOutputsAtOnce(3000); });
    std::printf("%-34s N=300:  %8.1f ms   N=3000:  %8.1f ms   ratio %.1f (limit 15)\n",
                "remove N instanced outputs at once", smallOutputs * 1000, largeOutputs * 1000,
                largeOutputs / smallOutputs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"all", [](int n) { run(n); }},
                                    {"rename-inputs", [](int n) { runRenameInputs(n); }},
                                    {"expose-one-name", [](int n) { runExposeOneName(n); }},
                                    {"annotations-build", [](int n) { runAnnotationsBuild(n); }},
                                    {"annotations-insert", [](int n) { runAnnotationsInsert(n); }},
                                    {"wide-node", [](int n) { runWideNode(n); }},
                                    {"wide-plugin-node", [](int n) { runWidePluginNode(n); }},
                                    {"chain-build", [](int n) { runChainBuild(n); }},
                                    {"remove-instanced-inputs", [](int n) { runRemoveInstancedInputs(n); }},
                                    {"remove-instanced-outputs-at-once",
                                     [](int n) { runRemoveInstancedOutputsAtOnce(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    Ptv::Bench::MachineBaseline(2000, sizeof(MDLGraphNode)).print();
    return 0;
}
