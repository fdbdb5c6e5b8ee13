#include "ModuleInstanceEditGenerator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include "MVXInstanceFixture.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/MDLOperandValue.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "moduledatacontrol/ModuleNodeControllerMVXInstance.h"
#include "moduledatacontrol/SyncModuleMVXInstance.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "module/PropertyDesc.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdatacontrol/content/DataComponent.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "support/CompositingInstanceEdits.h"
#include "support/InstanceEditDraws.h"

namespace ModuleInstanceEditTest {

using namespace CompositingInstanceEdits;
using namespace Zel::MDLData::Content;
using Zel::ModuleDataControl::Behavior::SyncModuleMVXInstance;

namespace {

/// The module graph world of the fixture of compositing-graph instances.
struct Fixture : ModuleGraphFixture::MVXInstanceTest
{
    void TestBody() override {}
    using MVXInstanceTest::addInstanceNode;
    using MVXInstanceTest::addMVXInstanceNode;
    using MVXInstanceTest::compController;
    using MVXInstanceTest::compInput;
    using MVXInstanceTest::compPackage;
    using MVXInstanceTest::component;
    using MVXInstanceTest::controller;
    using MVXInstanceTest::graph;
    using MVXInstanceTest::package;
    using MVXInstanceTest::services;
};

/// The packages, graphs and nodes a seed edits, and its draws.
struct World : InstanceEditDraws::Draws
{
    explicit World(unsigned seed)
        : Draws(seed)
    {
    }

    std::vector<Graph*> graphs() const
    {
        std::vector<Graph*> found;
        for (BaseObject* item : fixture.compPackage->content) {
            if (auto* graph = dynamic_cast<Graph*>(item))
                found.push_back(graph);
        }
        return found;
    }
    Graph* named(const std::string& identifier) const
    {
        for (Graph* graph : graphs()) {
            if (graph->identifier.value() == identifier)
                return graph;
        }
        return nullptr;
    }
    Graph* compGraph() const { return named("Comp"); }
    Graph* spareGraph() const { return named("Spare"); }
    MDLGraphNode* nodeOf(std::uint32_t uid) const
    {
        for (MDLGraphNode* node : fixture.graph->nodes.items()) {
            if (node->uid.value() == uid)
                return node;
        }
        return nullptr;
    }
    MDLGraphNodeImplementationMDLInstance* instanceOf(std::uint32_t uid) const
    {
        MDLGraphNode* node = nodeOf(uid);
        return node ? node->implementation.childAs<MDLGraphNodeImplementationMDLInstance>() : nullptr;
    }

    Fixture fixture;
    std::uint32_t nextUid = 10000;
    static constexpr std::uint32_t firstUid = 1;
    static constexpr std::uint32_t secondUid = 2;
    static constexpr std::uint32_t compositingUid = 3;
    static constexpr std::uint32_t readerUid = 4;
    SyncModuleMVXInstance firstSync;
    SyncModuleMVXInstance secondSync;
    /// The graph the instances were made of, its URL, the base parameters'
    /// operand names, and whether the first instance was in step with it
    /// since the start (its path naming it after every step).
    DataPointerBox<Graph> first;
    std::string firstUrl;
    std::vector<std::string> baseNames;
    bool inStep = true;
    /// The links the world was built with into the first instance's
    /// operands, each from the reader's output of its own uid, with the
    /// input of the first graph it feeds.
    std::vector<std::pair<std::uint32_t, DataPointerBox<ParamInput>>> firstLinks;
    /// A connectable input holds no default value.
    static constexpr bool connectableInputsHoldValues = false;
};

/// A compositing graph "Comp" when the package holds none (an instanced
/// graph arriving), else one of another name.
Graph* newGraph(World& world)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(world.compGraph() ? world.name("g") : std::string("Comp"));
    graph->uid.setValueNoHistory(world.nextUid++);
    graph->graphOutputs.pushBackNoHistory(newOutput(world));
    graph->paramInputs.pushBackNoHistory(newInput(world, world.name("p"), false));
    return graph;
}

/// An operand of the second instance: named after an input of the
/// instanced graph (mostly), or not.
MDLOperandBase* newOperand(World& world)
{
    auto* operand = new Zel::MDLData::Content::MDLOperandValue();
    Graph* graph = world.compGraph();
    ParamInput* input = graph && world.pick(3) != 0 ? world.any(itemsOf(graph->paramInputs)) : nullptr;
    operand->name.setValueNoHistory(input ? input->identifier.value() : world.name("o"));
    operand->type.setValueNoHistory("float");
    operand->value.setValueNoHistory("0.25");
    return operand;
}

/// The nodes whose links are edited: the reader and the second instance.
std::vector<MDLGraphNode*> linkHolders(const World& world)
{
    return nodesOf(world, {World::readerUid, World::secondUid});
}

/// An instance node and one of the outputs of the graph its path names (the
/// reader and 0 when there is none).
std::pair<std::uint32_t, std::uint32_t> anySource(World& world)
{
    const std::uint32_t uid = world.pick(2) == 0 ? World::firstUid : World::secondUid;
    MDLGraphNodeImplementationMDLInstance* instance = world.instanceOf(uid);
    const auto graph = instance ? SyncModuleMVXInstance::resolveGraph(*instance) : SyncModuleMVXInstance::GraphBox();
    GraphOutput* output = graph ? world.any(itemsOf(graph->graphOutputs)) : nullptr;
    return output ? std::pair{uid, output->uid.value()} : std::pair{World::readerUid, 0u};
}

/// A link from an output of an instance node into an input of the reader
/// or of the second instance (an operand's name, mostly).
Connection* newLink(World& world)
{
    auto* link = new Connection();
    link->identifier.setValueNoHistory(world.name("c"));
    if (MDLGraphNodeImplementationMDLInstance* second = world.instanceOf(World::secondUid); second && world.pick(2) == 0) {
        if (MDLOperandBase* operand = world.any(itemsOf(second->operands)))
            link->identifier.setValueNoHistory(operand->name.value());
    }
    return reading(link, anySource(world));
}

/// The lists edited: the instanced graph's outputs and inputs, the
/// package's content, the second instance's operands and the nodes' links.
const std::vector<ListTarget<World>>& moduleListTargets()
{
    static const std::vector<ListTarget<World>> targets = [] {
        std::vector<ListTarget<World>> lists = graphListTargets<World>();
        lists.insert(lists.end(), {
            {"Package::content", [](World& w) -> ContainerListBase* { return &w.fixture.compPackage->content; },
             [](World& w) -> ContainerListBase* { return &w.fixture.compPackage->content; },
             [](World& w) -> BaseObject* { return newGraph(w); }},
            {"MDLGraphNodeImplementationMDLInstance::operands",
             [](World& w) -> ContainerListBase* {
                 MDLGraphNodeImplementationMDLInstance* second = w.instanceOf(World::secondUid);
                 return second ? &second->operands : nullptr;
             },
             [](World&) -> ContainerListBase* { return nullptr; },
             [](World& w) -> BaseObject* { return newOperand(w); }}});
        lists.push_back(linkListTarget<World>(linkHolders, newLink));
        return lists;
    }();
    return targets;
}

/// The inputs, outputs, operands and links.
std::size_t stateSize(const World& world)
{
    std::size_t size = 0;
    if (const Graph* graph = world.compGraph())
        size += graph->graphOutputs.size() + graph->paramInputs.size();
    for (const MDLGraphNode* node : world.fixture.graph->nodes.items()) {
        size += node->connections.size();
        if (const auto* instance = node->implementation.childAs<MDLGraphNodeImplementationMDLInstance>())
            size += instance->operands.size();
    }
    return size;
}

/// Every recorded edit of what the module graph's instance nodes are kept
/// in step through: the lists' edits of the compositing graphs' outputs
/// and inputs, the package's content, the second instance's operands and
/// the nodes' links; the attributes' changes of the outputs, inputs,
/// graphs, paths, operands and links.
const std::vector<Operation<World>>& moduleOperations()
{
    static const std::vector<Operation<World>> table = [] {
        std::vector<Operation<World>> rows = listRows(moduleListTargets());
        // A new name, or two inputs of one graph swapping theirs.
        addGraphRows<World>(rows, 4, [](World& w) {
            Graph* graph = anyGraph(w);
            ParamInput* input = graph ? w.any(itemsOf(graph->paramInputs)) : nullptr;
            ParamInput* other = graph ? w.any(itemsOf(graph->paramInputs)) : nullptr;
            return std::pair{input, other};
        });
        // The second instance's path (now and then the first's) to the
        // instanced graph's URL, the spare graph's or one naming none.
        rows.push_back({"MDLGraphNodeImplementationMDLInstance::mdlPath.setValue", 1,
                        [](World& w, ModificationContext& c) {
                            MDLGraphNodeImplementationMDLInstance* instance =
                                w.instanceOf(w.pick(4) == 0 ? World::firstUid : World::secondUid);
                            const std::string urls[] = {
                                w.firstUrl,
                                w.spareGraph() ? Ptv::MVXDataControl::UrlTools::getObjectUrl(w.spareGraph()).toStdString()
                                               : w.firstUrl,
                                "pkg:///nothing?dependency=0"};
                            if (instance)
                                instance->mdlPath.setValue(c, urls[w.pick(3)]);
                        }});
        rows.push_back({"MDLGraphNodeImplementationMVXInstance::path.setValue", 1, [](World& w, ModificationContext& c) {
                            MDLGraphNode* node = w.nodeOf(World::compositingUid);
                            auto* instance =
                                node ? node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>() : nullptr;
                            Graph* graph = w.any(w.graphs());
                            if (instance)
                                instance->path.setValue(
                                    c, graph && w.pick(3) != 0
                                           ? Ptv::MVXDataControl::UrlTools::getObjectUrl(graph).toStdString()
                                           : std::string("pkg:///nothing?dependency=0"));
                        }});
        rows.push_back({"MDLOperandBase::name.setValue", 1, [](World& w, ModificationContext& c) {
                            MDLGraphNodeImplementationMDLInstance* second = w.instanceOf(World::secondUid);
                            if (MDLOperandBase* operand = second ? w.any(itemsOf(second->operands)) : nullptr)
                                operand->name.setValue(c, w.name("o"));
                        }});
        addLinkRows<World>(rows, linkHolders, anySource);
        addCompositingPackageRows<World>(rows, moduleListTargets());
        rows.push_back({"Connection::connRefOutput.setValue", 1, [](World& w, ModificationContext& c) {
                            Connection* link = anyLink(w, linkHolders(w));
                            MDLGraphNodeImplementationMDLInstance* instance =
                                link ? w.instanceOf(link->connRef.value()) : nullptr;
                            const auto graph =
                                instance ? SyncModuleMVXInstance::resolveGraph(*instance) : SyncModuleMVXInstance::GraphBox();
                            if (GraphOutput* output = graph ? w.any(itemsOf(graph->graphOutputs)) : nullptr)
                                link->connRefOutput.setValue(c, output->uid.value());
                        }});
        return rows;
    }();
    return table;
}

/// The data the instances are kept in step with, as text.
std::string dataText(const World& world)
{
    return xmlOf(world.fixture.compPackage) + xmlOf(world.fixture.graph);
}

/// The live compositing graph the instance's path names now, or null.
Graph* namedGraph(const MDLGraphNodeImplementationMDLInstance& instance)
{
    const auto graph = SyncModuleMVXInstance::resolveGraph(instance);
    return graph && graph->isAttachedToRoot() ? graph.get() : nullptr;
}

/// What a first synchronisation with the graph makes the operands: the
/// common parameters, the base parameters, the value inputs, then the
/// connectable ones.
std::vector<std::string> expectedOperands(const World& world, const Graph& graph)
{
    std::vector<std::string> names;
    for (const auto& common : SyncModuleMVXInstance::addCommonParameters())
        names.push_back(common->getName());
    names.insert(names.end(), world.baseNames.begin(), world.baseNames.end());
    for (const bool connectable : {false, true}) {
        for (const ParamInput* input : graph.paramInputs.items()) {
            if (input->isConnectable.value() == connectable)
                names.push_back(input->identifier.value());
        }
    }
    return names;
}

std::vector<std::string> operandNames(const MDLGraphNodeImplementationMDLInstance& instance)
{
    std::vector<std::string> names;
    for (const MDLOperandBase* operand : instance.operands.items())
        names.push_back(operand->name.value());
    return names;
}

/// The first instance while it is in step with the graph it was made of:
/// its operands, the links reading its outputs and those feeding it.
std::string firstBroken(World& world)
{
    MDLGraphNodeImplementationMDLInstance* instance = world.instanceOf(World::firstUid);
    if (!instance || !world.inStep)
        return {};
    Graph* graph = namedGraph(*instance);
    if (!graph || graph != world.first.get())
        return {};
    std::ostringstream broken;
    const std::vector<std::string> names = operandNames(*instance);
    if (names != expectedOperands(world, *graph))
        broken << "the first instance's operands are" << joined(names) << " where a first synchronisation makes"
               << joined(expectedOperands(world, *graph)) << "\n";
    std::set<std::uint32_t> outputs;
    for (const GraphOutput* output : graph->graphOutputs.items())
        outputs.insert(output->uid.value());
    const std::set<std::string> operands(names.begin(), names.end());
    for (const MDLGraphNode* node : world.fixture.graph->nodes.items()) {
        for (const Connection* link : node->connections.items()) {
            if (link->connRef.value() == World::firstUid && !outputs.count(link->connRefOutput.value()))
                broken << "link " << node->uid.value() << "." << link->identifier.value()
                       << " reads an output the graph has not (" << link->connRefOutput.value() << ")\n";
            if (node->uid.value() == World::firstUid && !operands.count(link->identifier.value()))
                broken << "the first instance's link " << link->identifier.value() << " feeds no operand\n";
        }
    }
    // A link the world was built with feeds the input it fed, under its
    // name now, while the input stands (it goes with the input).
    if (MDLGraphNode* node = world.nodeOf(World::firstUid)) {
        std::set<std::string> standing;
        for (const ParamInput* input : graph->paramInputs.items())
            standing.insert(input->identifier.value());
        for (const auto& [output, box] : world.firstLinks) {
            const ParamInput* input = box.get();
            const bool stands = input && input->parent() == &graph->paramInputs;
            for (const Connection* link : node->connections.items()) {
                if (link->connRef.value() != World::readerUid || link->connRefOutput.value() != output)
                    continue;
                if (stands && link->identifier.value() != input->identifier.value())
                    broken << "the first instance's link from " << output << " feeds " << link->identifier.value()
                           << " where a fresh build has it feed the input it fed, " << input->identifier.value()
                           << "\n";
                else if (!stands && standing.count(link->identifier.value()))
                    broken << "the first instance's link from " << output << " feeds " << link->identifier.value()
                           << " where the input it fed is gone\n";
            }
        }
    }
    return broken.str();
}

/// What the compositing-graph instance's controller answers.
std::string controllerText(const Ptv::MVXDataControl::NodeController* controller)
{
    if (!controller)
        return "none\n";
    std::ostringstream text;
    text << controller->getIdentifier().toStdString() << " / " << controller->getDescription().toStdString() << " / "
         << (controller->getReferencedGraphController() ? "refers" : "refers to none") << "\n";
    for (const auto* output : controller->getOutputConnectorControllers())
        text << " out " << output->getIdentifier() << "\n";
    return text.str();
}

/// The compositing-graph instance's controller against one of a graph
/// controller built afresh.
std::string controllerBroken(World& world)
{
    auto* live = world.fixture.controller();
    const std::unique_ptr<Ptv::MVXDataControl::GraphController> fresh(world.fixture.component->createGraphController(
        Ptv::MVXDataControl::DataComponent::ObjectBox(world.fixture.graph)));
    if (!live || !fresh)
        return "no graph controller\n";
    const std::string was = controllerText(live->findNodeController(World::compositingUid));
    const std::string now = controllerText(fresh->findNodeController(World::compositingUid));
    return was == now ? std::string()
                      : "the compositing instance's controller answers\n" + was + "where one built afresh answers\n"
            + now;
}

/// Whom the synchronised instances follow: a value input added to each
/// compositing graph of the package reaches each instance from the graph
/// its path names only; the controller then answers as one built afresh.
std::string followingBroken(World& world)
{
    const std::vector<Graph*> graphs = world.graphs();
    std::map<std::uint32_t, Graph*> named;
    for (const std::uint32_t uid : {World::firstUid, World::secondUid}) {
        if (MDLGraphNodeImplementationMDLInstance* instance = world.instanceOf(uid); instance && instance->isAttachedToRoot())
            named[uid] = namedGraph(*instance);
    }
    return probe(
               world.fixture.services, [&] { return dataText(world); },
               [&](ModificationContext& context) {
                   for (Graph* graph : graphs)
                       graph->paramInputs.pushBack(
                           context, newInput(world, "probe" + std::to_string(graph->uid.value()), false));
               },
               [&] {
                   std::string broken;
                   for (const auto& [uid, graph] : named) {
                       std::vector<std::string> probes;
                       for (const std::string& name : operandNames(*world.instanceOf(uid))) {
                           if (name.rfind("probe", 0) == 0)
                               probes.push_back(name);
                       }
                       const std::vector<std::string> expected = graph
                           ? std::vector<std::string>{"probe" + std::to_string(graph->uid.value())}
                           : std::vector<std::string>{};
                       if (probes != expected)
                           broken += "an input added to each graph gave instance " + std::to_string(uid)
                               + " the operands" + joined(probes) + " where its path names "
                               + (graph ? "graph " + std::to_string(graph->uid.value()) : std::string("none")) + "\n";
                   }
                   return broken + controllerBroken(world);
               })
        + controllerBroken(world);
}

/// Besides the fixture's "Comp": the spare graph "Spare"; in the module
/// graph, the two instances of Comp (synchronised), its compositing-graph
/// instance and the reader of the first's first output feeding its
/// connectable input "A"; the controller; the operands filled by a first
/// change of Comp's inputs.
void build(World& world)
{
    Fixture& fixture = world.fixture;
    auto& services = fixture.services;
    // The program's notifier: it tells what enters the live tree.
    const auto notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*notifier);
    notifier->setRoot(DataPointerBox<BaseObject>(services.packages->getRoot().get()));
    Graph* comp = world.compGraph();
    world.first = DataPointerBox<Graph>(comp);
    world.firstUrl = Ptv::MVXDataControl::UrlTools::getObjectUrl(comp).toStdString();
    services.modifier->executeModification(
        [&](ModificationContext& context) {
            fixture.compPackage->content.pushBack(context, newSpareGraph(world));
            return true;
        },
        QStringLiteral("spare"));
    fixture.addInstanceNode(World::firstUid, world.firstUrl);
    fixture.addInstanceNode(World::secondUid, world.firstUrl);
    fixture.addMVXInstanceNode(World::compositingUid, world.firstUrl);
    MDLGraphNode* reader = fixture.addInstanceNode(World::readerUid, "::lib::other");
    for (const auto& [target, input, source, output] :
         {std::tuple{reader, std::string("reader"), World::firstUid, 40u},
          std::tuple{world.nodeOf(World::firstUid), std::string("A"), World::readerUid, 0u}}) {
        auto* link = new Connection();
        link->identifier.setValueNoHistory(input);
        link->connRef.setValueNoHistory(source);
        link->connRefOutput.setValueNoHistory(output);
        target->connections.pushBackNoHistory(link);
    }
    // A link into each of the first instance's inputs, from the reader's
    // output of the input's uid ("A"'s from 0, as above).
    world.firstLinks.emplace_back(0u, DataPointerBox<ParamInput>(fixture.compInput("A")));
    for (ParamInput* input : comp->paramInputs.items()) {
        if (input->identifier.value() == "A")
            continue;
        auto* link = new Connection();
        link->identifier.setValueNoHistory(input->identifier.value());
        link->connRef.setValueNoHistory(World::readerUid);
        link->connRefOutput.setValueNoHistory(input->uid.value());
        world.nodeOf(World::firstUid)->connections.pushBackNoHistory(link);
        world.firstLinks.emplace_back(input->uid.value(), DataPointerBox<ParamInput>(input));
    }
    world.firstSync.attach(world.instanceOf(World::firstUid), nullptr);
    world.secondSync.attach(world.instanceOf(World::secondUid), nullptr);
    fixture.controller();
    for (const auto* parameter : fixture.compController()->getParametersController()->getParameterControllers())
        world.baseNames.push_back("$" + parameter->getParameterDesc()->identifier);
    services.modifier->executeModification(
        [&](ModificationContext& context) {
            for (ParamInput* input : comp->paramInputs.items())
                input->group.setValue(context, "filled");
            return true;
        },
        QStringLiteral("fill"));
    services.executed.clear();
}

TestSupport::SeedRun runEditSeed(unsigned seed, std::size_t steps)
{
    World world(seed);
    build(world);
    // The first instance holds what a first synchronisation makes before
    // any step.
    if (std::string broken = firstBroken(world); !broken.empty())
        return {broken};
    return runSeed(
        world, world.fixture.services, seed, steps, moduleOperations(), world.fixture.package,
        [&] { return dataText(world); },
        [&] {
            if (MDLGraphNodeImplementationMDLInstance* instance = world.instanceOf(World::firstUid);
                !instance || namedGraph(*instance) != world.first.get())
                world.inStep = false;
            const std::string broken = firstBroken(world);
            return broken.empty() ? followingBroken(world) : broken;
        },
        [&] { return stateSize(world); });
}

} // namespace

TestSupport::SeedTester editTester()
{
    return {runEditSeed, [] { return InstanceEditDraws::rowNames(moduleOperations()); }};
}

} // namespace ModuleInstanceEditTest
