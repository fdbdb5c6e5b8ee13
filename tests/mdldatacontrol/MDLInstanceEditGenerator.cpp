#include "MDLInstanceEditGenerator.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include <QDir>

#include "MDLGraphFixture.h"
#include "mdldata/content/InputBridging.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationPassthrough.h"
#include "mdldata/content/MDLIO.h"
#include "mdldata/content/Parameter.h"
#include "mdldata/content/ParameterValue.h"
#include "mdldatacontrol/MDLGraphNodeControllerMVXGraphInstance.h"
#include "mdldatacontrol/MDLNodeImplementations.h"
#include "mdldatacontrol/SyncMDLMvxInstance.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "support/CompositingInstanceEdits.h"
#include "support/InstanceEditDraws.h"

namespace MDLInstanceEditTest {

using namespace CompositingInstanceEdits;
using namespace Zel::MDLData::Content;
using Ptv::MVXData::Content::OutputBridging;
using Ptv::MVXData::Content::Package;
using Zel::MDLDataControl::MDLGraphController;
using Zel::MDLDataControl::Behavior::SyncMDLMvxInstance;

namespace {

/// The packages, graphs and nodes a seed edits, and its draws.
struct World : InstanceEditDraws::Draws
{
    explicit World(unsigned seed)
        : Draws(seed)
    {
    }

    template <typename T>
    std::vector<T*> contentOf() const
    {
        std::vector<T*> found;
        for (BaseObject* item : comp->content) {
            if (auto* typed = dynamic_cast<T*>(item))
                found.push_back(typed);
        }
        return found;
    }
    template <typename T>
    T* named(const std::string& identifier) const
    {
        for (T* item : contentOf<T>()) {
            if (item->identifier.value() == identifier)
                return item;
        }
        return nullptr;
    }
    /// The compositing graphs, the instanced one (the first of "comp" named
    /// "Comp"), the spare one, the instanced MDL graph and the spare MDL
    /// graph.
    std::vector<Graph*> graphs() const { return contentOf<Graph>(); }
    Graph* compGraph() const { return named<Graph>("Comp"); }
    Graph* spareGraph() const { return named<Graph>("Spare"); }
    MDLGraph* inner() const { return named<MDLGraph>("inner"); }
    MDLGraph* spareMdl() const { return named<MDLGraph>("outer"); }

    template <typename Implementation>
    std::vector<MDLGraphNode*> nodesOf() const
    {
        std::vector<MDLGraphNode*> found;
        for (MDLGraphNode* node : mdl.graph->nodes.items()) {
            if (node->implementation.childAs<Implementation>())
                found.push_back(node);
        }
        return found;
    }
    MDLGraphNode* nodeOf(std::uint32_t uid) const
    {
        for (MDLGraphNode* node : mdl.graph->nodes.items()) {
            if (node->uid.value() == uid)
                return node;
        }
        return nullptr;
    }
    /// The synchronised instance and the one whose bridgings are edited as
    /// they stand (null once their nodes are gone).
    MDLGraphNodeImplementationMVXInstance* synced() const { return synchronised.get(); }
    MDLGraphNodeImplementationMVXInstance* unsynced() const
    {
        MDLGraphNode* node = nodeOf(freeUid);
        return node ? node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>() : nullptr;
    }
    MDLGraphNodeImplementationMDLGraphInstance* graphInstance() const
    {
        MDLGraphNode* node = nodeOf(graphInstanceUid);
        return node ? node->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>() : nullptr;
    }

    MDLGraphTesting::MDLGraphWorld mdl;
    Package* comp = nullptr;
    std::uint32_t nextUid = 10000;
    std::uint32_t syncedUid = 0;
    std::uint32_t freeUid = 0;
    std::uint32_t graphInstanceUid = 0;
    std::uint32_t readerUid = 0;
    DataPointerBox<MDLGraphNodeImplementationMVXInstance> synchronised;
    std::unique_ptr<SyncMDLMvxInstance> sync;
    /// The graph the instances were made of, its URL, and whether the
    /// synchronised instance was in step with it since the start (no other
    /// graph, and none, named by its path after a step).
    DataPointerBox<Graph> first;
    std::string firstUrl;
    bool inStep = true;
    /// The second instance's synchronisation.
    std::unique_ptr<SyncMDLMvxInstance> secondSync;
    /// A connectable input may become a value input.
    static constexpr bool connectableInputsHoldValues = true;
};

/// An exposed constant of an MDL graph, as the fixture makes one.
MDLGraphNode* newConstant(World& world, const std::string& name)
{
    auto* node = new MDLGraphNode();
    node->uid.setValueNoHistory(world.nextUid++);
    auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
    auto operand = MDLGraphTesting::valueOperand(name, "mdl::float", "0.5");
    operand->metaData.acceptConnection.setValueNoHistory(true);
    constant->operands.pushBackNoHistory(operand.release());
    constant->isExposed.setValueNoHistory(true);
    node->implementation.setNoHistory(constant);
    return node;
}

/// A node of an instanced MDL graph: an exposed constant, now and then a
/// Dot (a graph may hold nodes and no constant).
MDLGraphNode* newInnerNode(World& world)
{
    if (world.pick(4) != 0)
        return newConstant(world, world.name("k"));
    auto* node = new MDLGraphNode();
    node->uid.setValueNoHistory(world.nextUid++);
    node->implementation.setNoHistory(new Zel::MDLData::Content::MDLGraphNodeImplementationPassthrough());
    return node;
}

/// A compositing graph "Comp" when the package holds none (an instanced
/// graph arriving), an MDL graph "inner" when it holds none, else one of
/// another name, by turns.
BaseObject* newContent(World& world)
{
    if (world.pick(2) == 0) {
        auto* graph = new MDLGraph();
        graph->identifier.setValueNoHistory(world.inner() ? world.name("m") : std::string("inner"));
        graph->uid.setValueNoHistory(world.nextUid++);
        graph->nodes.pushBackNoHistory(newConstant(world, "roughness"));
        return graph;
    }
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(world.compGraph() ? world.name("g") : std::string("Comp"));
    graph->uid.setValueNoHistory(world.nextUid++);
    graph->graphOutputs.pushBackNoHistory(newOutput(world));
    graph->paramInputs.pushBackNoHistory(newInput(world, world.name("p"), false));
    graph->paramInputs.pushBackNoHistory(newInput(world, world.name("p"), true));
    return graph;
}

InputBridging* newInputBridging(World& world)
{
    auto* bridging = new InputBridging();
    bridging->localIdentifier.setValueNoHistory(world.name("b"));
    Graph* graph = world.compGraph();
    ParamInput* input = graph && world.pick(3) != 0 ? world.any(itemsOf(graph->paramInputs))
                                                     : nullptr;
    bridging->identifier.setValueNoHistory(input ? input->identifier.value() : world.name("x"));
    return bridging;
}

/// A base parameter of the free instance: mostly "$uvw" (one input of
/// that name per such parameter holding a value), now and then without a
/// value or of another name.
Parameter* newBaseParameter(World& world)
{
    auto* parameter = new Parameter();
    parameter->name.setValueNoHistory(world.pick(4) == 0 ? world.name("$p") : std::string("$uvw"));
    if (world.pick(4) != 0) {
        auto* value = new ValueFloat1();
        value->setValueNoHistory(Ptv::Data::Vec<float, 1>(0.0F));
        parameter->value.setNoHistory(value);
    }
    return parameter;
}

OutputBridging* newOutputBridging(World& world)
{
    auto* bridging = new OutputBridging();
    bridging->uid.setValueNoHistory(world.nextUid++);
    Graph* graph = world.compGraph();
    GraphOutput* output =
        graph && world.pick(3) != 0 ? world.any(itemsOf(graph->graphOutputs)) : nullptr;
    bridging->identifier.setValueNoHistory(output ? output->identifier.value() : world.name("y"));
    return bridging;
}


/// The nodes whose links are edited: the reader and the free instance.
std::vector<MDLGraphNode*> linkHolders(const World& world)
{
    return nodesOf(world, {world.readerUid, world.freeUid});
}

/// An instance node with an output bridging and one of those bridgings'
/// uids (the reader and 0 when there is none).
std::pair<std::uint32_t, std::uint32_t> anySource(World& world)
{
    std::vector<MDLGraphNode*> sources;
    for (MDLGraphNode* node : world.nodesOf<MDLGraphNodeImplementationMVXInstance>()) {
        if (!node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>()->outputBridgings.empty())
            sources.push_back(node);
    }
    MDLGraphNode* source = world.any(sources);
    if (!source)
        return {world.readerUid, 0};
    auto* instance = source->implementation.childAs<MDLGraphNodeImplementationMVXInstance>();
    return {source->uid.value(), world.any(itemsOf(instance->outputBridgings))->uid.value()};
}

/// A link from an output bridging of an instance node (mostly) into one
/// of the node's inputs: the reader's, or a bridged input of the free
/// instance.
Connection* newLink(World& world)
{
    auto* link = new Connection();
    link->identifier.setValueNoHistory(world.pick(2) == 0 ? std::string("reader") : world.name("c"));
    if (MDLGraphNodeImplementationMVXInstance* free = world.unsynced(); free && world.pick(2) == 0) {
        if (InputBridging* bridging = world.any(itemsOf(free->inputBridgings)))
            link->identifier.setValueNoHistory(bridging->localIdentifier.value());
    }
    return reading(link, anySource(world));
}

/// An argument of the graph instance: named after a constant of the
/// instanced graph (mostly), or not.
MDLOperandBase* newArgument(World& world)
{
    std::string name = world.name("a");
    if (MDLGraph* inner = world.inner(); inner && world.pick(3) != 0) {
        if (MDLGraphNode* node = world.any(itemsOf(inner->nodes))) {
            if (auto* constant = node->implementation.childAs<Zel::MDLData::Content::MDLGraphNodeImplementationConstant>();
                constant && !constant->operands.empty())
                name = constant->operands.itemAt(0)->name.value();
        }
    }
    auto operand = MDLGraphTesting::valueOperand(name, "mdl::float", "0.25");
    operand->metaData.acceptConnection.setValueNoHistory(world.pick(2) == 0);
    return operand.release();
}

/// The lists edited: the instanced graph's outputs and inputs, the
/// package's content, the free instance's base parameters and bridgings, the nodes' links, the
/// graph instance's arguments and the instanced MDL graph's nodes.
const std::vector<ListTarget<World>>& mdlListTargets()
{
    static const std::vector<ListTarget<World>> targets = [] {
        std::vector<ListTarget<World>> lists = graphListTargets<World>();
        lists.insert(lists.end(), {
            {"Package::content", [](World& w) -> ContainerListBase* { return &w.comp->content; },
             [](World& w) -> ContainerListBase* { return &w.comp->content; },
             [](World& w) -> BaseObject* { return newContent(w); }},
            {"MDLGraphNodeImplementationMVXInstance::inputBridgings",
             [](World& w) -> ContainerListBase* { return w.unsynced() ? &w.unsynced()->inputBridgings : nullptr; },
             [](World&) -> ContainerListBase* { return nullptr; },
             [](World& w) -> BaseObject* { return newInputBridging(w); }},
            {"MDLGraphNodeImplementationMVXInstance::parameters",
             [](World& w) -> ContainerListBase* { return w.unsynced() ? &w.unsynced()->parameters : nullptr; },
             [](World&) -> ContainerListBase* { return nullptr; },
             [](World& w) -> BaseObject* { return newBaseParameter(w); }},
            {"MDLGraphNodeImplementationMVXInstance::outputBridgings",
             [](World& w) -> ContainerListBase* { return w.unsynced() ? &w.unsynced()->outputBridgings : nullptr; },
             [](World&) -> ContainerListBase* { return nullptr; },
             [](World& w) -> BaseObject* { return newOutputBridging(w); }}});
        lists.push_back(linkListTarget<World>(linkHolders, newLink));
        lists.insert(lists.end(), {
            {"MDLGraphNodeImplementationMDLGraphInstance::operands",
             [](World& w) -> ContainerListBase* { return w.graphInstance() ? &w.graphInstance()->operands : nullptr; },
             [](World&) -> ContainerListBase* { return nullptr; },
             [](World& w) -> BaseObject* { return newArgument(w); }},
            // The instanced MDL graph's nodes (its constants), moved to the
            // spare MDL graph and back: every constant may go, and one come
            // to a graph that had none.
            {"MDLGraph::nodes", [](World& w) -> ContainerListBase* { return w.inner() ? &w.inner()->nodes : nullptr; },
             [](World& w) -> ContainerListBase* { return w.spareMdl() ? &w.spareMdl()->nodes : nullptr; },
             [](World& w) -> BaseObject* { return newInnerNode(w); }}});
        return lists;
    }();
    return targets;
}

/// An input to rename and another whose name it may take, each of any
/// graph (two inputs swap names when the listener or a later step renames
/// the other).
std::pair<ParamInput*, ParamInput*> twoInputs(World& w)
{
    ParamInput* input = anyInput(w);
    return {input, anyInput(w)};
}

/// Every recorded edit of what the MDL graph's instance nodes are kept in
/// step through: the lists' edits of the compositing graphs' outputs and
/// inputs, the package's content, the free instance's bridgings, the
/// nodes' links, the graph instance's arguments and the instanced MDL
/// graph's nodes; the attributes' changes of the outputs, inputs, graphs,
/// paths, bridgings, arguments and links.
const std::vector<Operation<World>>& mdlOperations()
{
    static const std::vector<Operation<World>> table = [] {
        std::vector<Operation<World>> rows = listRows(mdlListTargets());
        addGraphRows<World>(rows, 6, twoInputs);
        // A value input's default value made anew: the instance's parameter
        // left at its default follows it.
        rows.push_back({"ParamInput::defaultValue.set", 2, [](World& w, ModificationContext& c) {
                            ParamInput* input = anyInput(w);
                            if (!input || input->isConnectable.value() || input->type.value() != 256u)
                                return;
                            auto* value = new Ptv::MVXData::Content::ConstantValueFloat1();
                            value->setValueNoHistory(Ptv::Data::Vec<float, 1>(float(w.pick(8)) / 8.0F));
                            input->defaultValue.set(c, value);
                        }});
        // The data controller's store into an input's default value: of
        // the input's type, now and then of another (refused).
        rows.push_back({"DataController::setConstantValue", 2, [](World& w, ModificationContext& c) {
                            ParamInput* input = anyInput(w);
                            if (!input)
                                return;
                            const bool asFloat = (input->type.value() == 256u) == (w.pick(4) != 0);
                            const boost::any value =
                                asFloat ? boost::any(Ptv::Data::Vec<float, 1>(float(w.pick(8)) / 8.0F))
                                        : boost::any(Ptv::Data::Vec<int, 1>(int(w.pick(8))));
                            Ptv::MVXDataControl::DataController::setConstantValue(c, *input, value);
                        }});
        addCompositingPackageRows<World>(rows, mdlListTargets());
        rows.push_back({"MDLGraph::identifier.setValue", 1, [](World& w, ModificationContext& c) {
                            if (MDLGraph* graph = w.any(w.contentOf<MDLGraph>()))
                                graph->identifier.setValue(c, graph->identifier.value() == "inner" ? w.name("m")
                                                                                                    : std::string("inner"));
                        }});
        // The free instance's path (now and then the synchronised one's) to
        // the instanced graph's URL, the spare graph's or one naming none.
        rows.push_back({"MDLGraphNodeImplementationMVXInstance::path.setValue", 1,
                        [](World& w, ModificationContext& c) {
                            MDLGraphNodeImplementationMVXInstance* instance =
                                w.pick(4) == 0 && w.synced() ? w.synced() : w.unsynced();
                            const std::string urls[] = {
                                w.firstUrl,
                                w.spareGraph() ? MDLGraphTesting::MDLGraphWorld::urlOf(w.spareGraph()) : w.firstUrl,
                                "pkg:///nothing?dependency=33"};
                            if (instance)
                                instance->path.setValue(c, urls[w.pick(3)]);
                        }});
        rows.push_back({"MDLGraphNodeImplementationMDLGraphInstance::path.setValue", 1,
                        [](World& w, ModificationContext& c) {
                            MDLGraph* graph = w.any(w.contentOf<MDLGraph>());
                            if (MDLGraphNodeImplementationMDLGraphInstance* instance = w.graphInstance())
                                instance->path.setValue(c, graph && w.pick(3) != 0
                                                               ? MDLGraphTesting::MDLGraphWorld::urlOf(graph)
                                                               : std::string("pkg:///nothing?dependency=33"));
                        }});
        // An argument of the graph instance or an instanced constant
        // renamed: to a new name, to another's, or the two swapping names.
        rows.push_back({"MDLOperandBase::name.setValue", 3, [](World& w, ModificationContext& c) {
                            std::vector<MDLOperandBase*> operands;
                            if (w.graphInstance() && w.pick(2) == 0) {
                                operands = itemsOf(w.graphInstance()->operands);
                            } else if (MDLGraph* inner = w.inner()) {
                                for (MDLGraphNode* node : inner->nodes.items()) {
                                    if (auto* constant = node->implementation.childAs<
                                            Zel::MDLData::Content::MDLGraphNodeImplementationConstant>())
                                        for (MDLOperandBase* operand : constant->operands.items())
                                            operands.push_back(operand);
                                }
                            }
                            MDLOperandBase* operand = w.any(operands);
                            MDLOperandBase* other = w.any(operands);
                            if (!operand)
                                return;
                            const std::size_t way = other && other != operand ? w.pick(3) : 2;
                            const std::string mine = operand->name.value();
                            operand->name.setValue(c, way == 2 ? w.name("a") : other->name.value());
                            if (way == 1)
                                other->name.setValue(c, mine);
                        }});
        // A free instance's input bridging named anew, or after another.
        rows.push_back({"InputBridging::localIdentifier.setValue", 1, [](World& w, ModificationContext& c) {
                            MDLGraphNodeImplementationMVXInstance* free = w.unsynced();
                            InputBridging* bridging = free ? w.any(itemsOf(free->inputBridgings)) : nullptr;
                            InputBridging* other = free ? w.any(itemsOf(free->inputBridgings)) : nullptr;
                            if (bridging)
                                bridging->localIdentifier.setValue(
                                    c, other && w.pick(3) == 0 ? other->localIdentifier.value() : w.name("b"));
                        }});
        addLinkRows<World>(rows, linkHolders, anySource);
        rows.push_back({"Connection::connRefOutput.setValue", 1, [](World& w, ModificationContext& c) {
                            Connection* link = anyLink(w, linkHolders(w));
                            MDLGraphNode* source = link ? w.nodeOf(link->connRef.value()) : nullptr;
                            auto* instance =
                                source ? source->implementation.childAs<MDLGraphNodeImplementationMVXInstance>() : nullptr;
                            OutputBridging* output = instance ? w.any(itemsOf(instance->outputBridgings)) : nullptr;
                            if (output)
                                link->connRefOutput.setValue(c, output->uid.value());
                        }});
        return rows;
    }();
    return table;
}

/// The data the instances are kept in step with, as text.
std::string dataText(const World& world)
{
    return xmlOf(world.comp) + xmlOf(world.mdl.graph);
}

std::size_t stateSize(const World& world)
{
    std::size_t size = 0;
    if (const Graph* graph = world.compGraph())
        size += graph->graphOutputs.size() + graph->paramInputs.size();
    for (MDLGraphNode* node : world.nodesOf<MDLGraphNodeImplementationMVXInstance>()) {
        const auto* instance = node->implementation.childAs<MDLGraphNodeImplementationMVXInstance>();
        size += instance->outputBridgings.size() + instance->inputBridgings.size() + instance->mvxParameters.size()
            + node->connections.size();
    }
    return size;
}

/// The live compositing graph the path names now, or null.
Graph* namedGraph(const World& world, const std::string& path)
{
    auto* found = dynamic_cast<Graph*>(
        Ptv::MVXDataControl::UrlTools::getBoxesFromUrl(world.mdl.services.packages->getRoot().get(),
                                                       QString::fromStdString(path))
            .get());
    return found && found->isAttachedToRoot() ? found : nullptr;
}

/// What an instance holds for the graph's inputs and outputs (not the
/// uids drawn for it).
std::string instanceText(const MDLGraphNodeImplementationMVXInstance& instance)
{
    std::ostringstream text;
    for (const Parameter* parameter : instance.parameters.items())
        text << "base " << parameter->name.value() << "\n";
    for (const Parameter* parameter : instance.mvxParameters.items())
        text << "parameter " << parameter->name.value() << "\n";
    for (const InputBridging* bridging : instance.inputBridgings.items())
        text << "input " << bridging->identifier.value() << "\n";
    for (const OutputBridging* bridging : instance.outputBridgings.items())
        text << "output " << bridging->identifier.value() << "\n";
    return text.str();
}

/// The synchronised instance against a fresh build of an instance of the
/// graph it was made of (while it is in step with it), and its node's
/// links: only at bridgings that stand.
std::string syncedBroken(World& world)
{
    MDLGraphNodeImplementationMVXInstance* instance = world.synced();
    if (!instance || !instance->isAttachedToRoot() || !world.inStep)
        return {};
    Graph* graph = namedGraph(world, instance->path.value());
    if (!graph || graph != world.first.get())
        return {};
    std::ostringstream broken;
    const std::unique_ptr<MDLGraphNodeImplementationMVXInstance> fresh(
        Zel::MDLDataControl::createMVXGraphInstanceImplementation(DataPointerBox<Graph>(graph)));
    if (instanceText(*instance) != instanceText(*fresh))
        broken << "the synchronised instance holds\n" << instanceText(*instance) << "where a fresh build holds\n"
               << instanceText(*fresh);
    // A parameter standing at its input's default holds it, as each of a
    // fresh build does (one made after the instance stands at none).
    const auto valueOf = [](const Parameter& parameter) {
        const auto* one = parameter.value.childAs<Zel::MDLData::Content::ValueFloat1>();
        return one ? std::to_string(one->value()[0]) : std::string("?");
    };
    std::map<std::string, std::string> defaults;
    for (const Parameter* parameter : fresh->mvxParameters.items())
        defaults.emplace(parameter->name.value(), valueOf(*parameter));
    for (const Parameter* parameter : instance->mvxParameters.items()) {
        const auto found = defaults.find(parameter->name.value());
        if (parameter->isDefaultValue.value() && found != defaults.end() && valueOf(*parameter) != found->second)
            broken << "parameter " << parameter->name.value() << ", at its default, holds " << valueOf(*parameter)
                   << " where the input's default is " << found->second << "\n";
    }
    std::set<std::uint32_t> outputs;
    for (const OutputBridging* bridging : instance->outputBridgings.items())
        outputs.insert(bridging->uid.value());
    std::set<std::string> inputs{"$uvw"};
    for (const InputBridging* bridging : instance->inputBridgings.items())
        inputs.insert(bridging->localIdentifier.value());
    for (const MDLGraphNode* node : world.mdl.graph->nodes.items()) {
        for (const Connection* link : node->connections.items()) {
            if (link->connRef.value() == world.syncedUid && !outputs.count(link->connRefOutput.value()))
                broken << "link " << node->uid.value() << "." << link->identifier.value()
                       << " reads an output bridging the instance has not (" << link->connRefOutput.value() << ")\n";
            if (node->uid.value() == world.syncedUid && !inputs.count(link->identifier.value()))
                broken << "the instance's link " << link->identifier.value() << " feeds no bridged input\n";
        }
    }
    return broken.str();
}

/// What a node controller shows: names, its input connectors (identifier,
/// label, description) and output connectors (identifier, uid, label).
std::string controllerText(const Ptv::MVXDataControl::NodeController& controller)
{
    std::ostringstream text;
    text << controller.getIdentifier().toStdString() << " / " << controller.getLabel().toStdString() << " / "
         << controller.getDescription().toStdString() << " / "
         << (controller.getReferencedGraphController() ? "refers" : "refers to none") << "\n";
    // A compositing-graph instance's new input connectors come last on the
    // node, whatever their bridgings' places: its inputs are compared in
    // the order of their identifiers.
    std::vector<std::string> connectors;
    for (const auto* input : controller.getInputConnectorControllers())
        connectors.push_back(" in " + input->getIdentifier() + " " + input->getLabel().toStdString() + " "
                         + input->getDescription().toStdString() + "\n");
    if (dynamic_cast<const Zel::MDLDataControl::MDLGraphNodeControllerMVXGraphInstance*>(&controller))
        std::sort(connectors.begin(), connectors.end());
    for (const std::string& input : connectors)
        text << input;
    for (const auto* output : controller.getOutputConnectorControllers())
        text << " out " << output->getIdentifier() << " " << output->getOutputUid() << " "
             << output->getLabel().toStdString() << "\n";
    return text.str();
}

/// The instance nodes' controllers against those of a graph controller
/// built afresh on the data.
std::string controllersBroken(World& world)
{
    MDLGraphController* live = world.mdl.controller();
    const auto fresh = std::make_unique<MDLGraphController>(MDLGraphController::GraphBox(world.mdl.graph));
    fresh->initializeNodeControllers();
    if (!live || !fresh)
        return "no graph controller\n";
    std::ostringstream broken;
    for (const std::uint32_t uid : {world.syncedUid, world.freeUid, world.graphInstanceUid}) {
        const auto* was = live->findNodeController(uid);
        const auto* now = fresh->findNodeController(uid);
        if (!was && !now)
            continue;
        const std::string liveText = was ? controllerText(*was) : "none\n";
        const std::string freshText = now ? controllerText(*now) : "none\n";
        if (liveText != freshText)
            broken << "the controller of node " << uid << " shows\n" << liveText << "where one built afresh shows\n"
                   << freshText;
    }
    return broken.str();
}

/// Whom the synchronised instance and the controllers follow: a value
/// input added to each compositing graph of the package and its first
/// output renamed reach the instance from the graph its path names only
/// (the output's bridging only while the instance is in step with it);
/// the controllers then equal ones built afresh.
std::string followingBroken(World& world)
{
    MDLGraphNodeImplementationMVXInstance* instance = world.synced();
    if (!instance || !instance->isAttachedToRoot())
        return controllersBroken(world);
    const std::vector<Graph*> graphs = world.graphs();
    Graph* named = namedGraph(world, instance->path.value());
    return probe(
        world.mdl.services, [&] { return dataText(world); },
        [&](ModificationContext& context) {
            for (Graph* graph : graphs) {
                const std::string uid = std::to_string(graph->uid.value());
                graph->paramInputs.pushBack(context, newInput(world, "probe" + uid, false));
                if (!graph->graphOutputs.empty())
                    graph->graphOutputs.itemAt(0)->identifier.setValue(context, "probeout" + uid);
            }
        },
        [&]() {
            std::set<std::string> parameters;
            for (const Parameter* parameter : instance->mvxParameters.items()) {
                if (parameter->name.value().rfind("probe", 0) == 0)
                    parameters.insert(parameter->name.value());
            }
            std::set<std::string> outputs;
            for (const OutputBridging* bridging : instance->outputBridgings.items()) {
                if (bridging->identifier.value().rfind("probeout", 0) == 0)
                    outputs.insert(bridging->identifier.value());
            }
            std::set<std::string> expected;
            std::set<std::string> expectedOutputs;
            if (named) {
                expected.insert("probe" + std::to_string(named->uid.value()));
                if (!named->graphOutputs.empty())
                    expectedOutputs.insert("probeout" + std::to_string(named->uid.value()));
            }
            std::string broken;
            if (parameters != expected)
                broken += "an input added to each graph gave the instance the parameters" + joined(parameters)
                    + " where the path names " + (named ? "graph " + std::to_string(named->uid.value()) : "none")
                    + "\n";
            const bool outputsFollowed =
                world.inStep && named == world.first.get() ? outputs == expectedOutputs
                                                           : std::includes(expectedOutputs.begin(), expectedOutputs.end(),
                                                                           outputs.begin(), outputs.end());
            if (!outputsFollowed)
                broken += "an output of each graph renamed gave the instance the bridgings" + joined(outputs)
                    + " where the path names " + (named ? "graph " + std::to_string(named->uid.value()) : "none")
                    + "\n";
            return broken + controllersBroken(world);
        });
}

/// The packages: "comp" (uid 33) holds "Comp" (the connectable input "A",
/// the value input "B", the outputs "out" and "mask"), the spare "Spare",
/// the MDL graph "inner" (exposed constants "roughness" and "gloss") and
/// the spare MDL graph "outer"; "lib"'s graph holds two instance nodes of
/// "Comp" made by its controller (the first synchronised), a reader of the
/// first's first output feeding its bridged input, and an instance of
/// "inner" with two arguments.
void build(World& world)
{
    auto& services = world.mdl.services;
    // The program's notifier: it tells what enters the live tree (a graph
    // an undo or a redo brings back arrives).
    const auto notifier = services.registration.add(new Ptv::MVXDataControl::DataNotifier());
    notifier->addFunctor(new Ptv::MVXDataControl::DataDynamicFactory<Ptv::MVXDataControl::Behavior::SyncCompInstance>());
    notifier->setRoot(DataPointerBox<BaseObject>(services.packages->getRoot().get()));
    world.comp = PackagesListFixture::Services::newPackage("comp");
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory("Comp");
    graph->uid.setValueNoHistory(20);
    graph->paramInputs.pushBackNoHistory(newInput(world, "A", true));
    graph->paramInputs.pushBackNoHistory(newInput(world, "B", false));
    for (const char* name : {"out", "mask"}) {
        GraphOutput* output = newOutput(world);
        output->identifier.setValueNoHistory(name);
        graph->graphOutputs.pushBackNoHistory(output);
    }
    world.comp->content.pushBackNoHistory(graph);
    world.comp->content.pushBackNoHistory(newSpareGraph(world));
    for (const auto& [identifier, uid] : {std::pair<const char*, std::uint32_t>{"inner", 101}, {"outer", 102}}) {
        auto* mdl = new MDLGraph();
        mdl->identifier.setValueNoHistory(identifier);
        mdl->uid.setValueNoHistory(uid);
        world.comp->content.pushBackNoHistory(mdl);
    }
    MDLGraph* inner = world.inner();
    inner->nodes.pushBackNoHistory(newConstant(world, "roughness"));
    inner->nodes.pushBackNoHistory(newConstant(world, "gloss"));
    services.packages->registerPackages({PackagesListFixture::Services::record(
        world.comp, 33, QDir(services.folder.path()).filePath(QStringLiteral("comp.mvx")))});
    world.first = DataPointerBox<Graph>(graph);
    world.firstUrl = MDLGraphTesting::MDLGraphWorld::urlOf(graph);

    MDLGraphController* controller = world.mdl.controller();
    const MDLGraphController::ObjectBox instanced(graph);
    world.syncedUid = controller->addMVXGraphInstanceNode(instanced)->getMDLNode()->uid.value();
    world.freeUid = controller->addMVXGraphInstanceNode(instanced)->getMDLNode()->uid.value();
    world.synchronised = DataPointerBox<MDLGraphNodeImplementationMVXInstance>(
        world.nodeOf(world.syncedUid)->implementation.childAs<MDLGraphNodeImplementationMVXInstance>());
    world.sync = SyncMDLMvxInstance::create();
    world.sync->setup(world.synced(), nullptr);
    world.secondSync = SyncMDLMvxInstance::create();
    world.secondSync->setup(world.unsynced(), nullptr);
    world.readerUid = 900;
    world.graphInstanceUid = 901;
    services.modifier->executeModification(
        [&](ModificationContext& context) {
            auto* reader = new MDLGraphNode();
            reader->uid.setValueNoHistory(world.readerUid);
            auto* constant = new Zel::MDLData::Content::MDLGraphNodeImplementationConstant();
            constant->operands.pushBackNoHistory(MDLGraphTesting::valueOperand("reader", "float", "0").release());
            reader->implementation.setNoHistory(constant);
            world.mdl.graph->nodes.pushBack(context, reader);
            auto* instance = new MDLGraphNodeImplementationMDLGraphInstance();
            instance->path.setValueNoHistory(MDLGraphTesting::MDLGraphWorld::urlOf(inner));
            for (const char* name : {"roughness", "gloss"}) {
                auto argument = MDLGraphTesting::valueOperand(name, "mdl::float", "0.25");
                argument->metaData.acceptConnection.setValueNoHistory(true);
                instance->operands.pushBackNoHistory(argument.release());
            }
            auto* node = new MDLGraphNode();
            node->uid.setValueNoHistory(world.graphInstanceUid);
            node->implementation.setNoHistory(instance);
            world.mdl.graph->nodes.pushBack(context, node);
            return true;
        },
        QStringLiteral("nodes"));
    services.modifier->executeModification(
        [&](ModificationContext& context) {
            MDLGraphNodeImplementationMVXInstance* synced = world.synced();
            auto* read = new Connection();
            read->identifier.setValueNoHistory("reader");
            read->connRef.setValueNoHistory(world.syncedUid);
            read->connRefOutput.setValueNoHistory(synced->outputBridgings.itemAt(0)->uid.value());
            world.nodeOf(world.readerUid)->connections.pushBack(context, read);
            auto* feed = new Connection();
            feed->identifier.setValueNoHistory(synced->inputBridgings.itemAt(0)->localIdentifier.value());
            feed->connRef.setValueNoHistory(world.readerUid);
            world.nodeOf(world.syncedUid)->connections.pushBack(context, feed);
            return true;
        },
        QStringLiteral("links"));
    services.executed.clear();
}

TestSupport::SeedRun runEditSeed(unsigned seed, std::size_t steps)
{
    World world(seed);
    build(world);
    return runSeed(
        world, world.mdl.services, seed, steps, mdlOperations(), world.mdl.package, [&] { return dataText(world); },
        [&] {
            if (MDLGraphNodeImplementationMVXInstance* synced = world.synced();
                !synced || namedGraph(world, synced->path.value()) != world.first.get())
                world.inStep = false;
            const std::string broken = syncedBroken(world);
            return broken.empty() ? followingBroken(world) : broken;
        },
        [&] { return stateSize(world); });
}

} // namespace

TestSupport::SeedTester editTester()
{
    return {runEditSeed, [] { return InstanceEditDraws::rowNames(mdlOperations()); }};
}

} // namespace MDLInstanceEditTest
