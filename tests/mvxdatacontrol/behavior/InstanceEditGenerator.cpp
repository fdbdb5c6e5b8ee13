#include "InstanceEditGenerator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "data/AttachedListener.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionInstance.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/InstanceDescription.h"
#include "mvxdatacontrol/graph/InstanceRefreshWork.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "support/InstanceEditDraws.h"

#include "../graph/ControllerTreeText.h"
#include "BehaviorFixture.h"

namespace InstanceEditTest {

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using Ptv::Data::BaseObject;
using Ptv::Data::ContainerListBase;
using Ptv::Data::ModificationContext;

namespace {

using InstanceEditDraws::Frame;
using InstanceEditDraws::itemsOf;
using InstanceEditDraws::MoveWithin;

/// The packages, graphs and nodes a seed edits, and its random draws.
struct World : InstanceEditDraws::Draws
{
    using Draws::Draws;

    /// The item a URL of that identifier names: the package's first item
    /// of it (a graph, a function, a folder or a resource), when of type T.
    template <typename T>
    T* named(const std::string& identifier) const
    {
        for (BaseObject* item : b->content) {
            auto* content = dynamic_cast<ContentObjectBase*>(item);
            if (content && content->identifier.value() == identifier)
                return dynamic_cast<T*>(content);
        }
        return nullptr;
    }
    Graph* graphNamed(const std::string& identifier) const { return named<Graph>(identifier); }
    /// The instanced graph (the item of b named "gb") and the spare one.
    Graph* gb() const { return graphNamed("gb"); }
    Graph* gc() const { return graphNamed("gc"); }
    std::vector<CompNode*> nodes(bool instances) const
    {
        std::vector<CompNode*> found;
        for (CompNode* node : ga->compNodes.items()) {
            if ((dynamic_cast<CompInstance*>(node->compImplementation.child()) != nullptr) == instances)
                found.push_back(node);
        }
        return found;
    }
    BehaviorTest::Services services;
    std::uint32_t nextUid = 10000;
    Package* a = nullptr;
    Package* b = nullptr;
    Graph* ga = nullptr;
    /// The function world: "fa" of a, whose body holds the caller nodes of
    /// the function that b's first item named "fb" is.
    Function* fa = nullptr;
    /// The function a caller's URL of that identifier names: the package's
    /// first item of it, when a function (a folder or a resource first of
    /// the name hides the functions of it, as it does the graphs).
    Function* functionNamed(const std::string& identifier) const { return named<Function>(identifier); }
    Function* fb() const { return functionNamed("fb"); }
    Function* fc() const { return functionNamed("fc"); }
    FuncGraph* body() const { return fa ? fa->paramValue.childAs<FuncGraph>() : nullptr; }
    /// The call URL the tester's callers of "fb" hold (the one the data
    /// controller writes for b's "fb").
    static constexpr const char* callUrl = "pkg:///fb?dependency=22";
    /// Whether the caller's URL names "fb": a node made while the function
    /// was gone holds no URL and calls nothing, one made for "fc" calls
    /// that, and neither loses links with an input of "fb".
    static bool callsFb(const FuncNode& caller)
    {
        const FuncData* first = caller.funcDatas.itemAt(0);
        const auto* url = first ? dynamic_cast<const ConstantValueString*>(first->constantValue.child()) : nullptr;
        return url && url->value() == callUrl;
    }
    std::vector<FuncNode*> callers() const
    {
        std::vector<FuncNode*> found;
        if (FuncGraph* graph = body()) {
            for (FuncNode* node : graph->paramNodes.items()) {
                if (node->function.value() == "instance")
                    found.push_back(node);
            }
        }
        return found;
    }
    /// The graph the instances were made of.
    Ptv::Data::DataPointerBox<Graph> first;
    /// Called between the parts of a frame that makes an edit and takes it
    /// back (after the edit or its delivery, after its undo): what the
    /// controllers show then counts in the bound of the step's work.
    std::function<void()> betweenParts;
    /// What the callers' check of their links knew of the called function
    /// at its last run: the function, its inputs with the identifiers they
    /// bore, and the identifiers the callers' links may name though no
    /// input bears them (see `linksLeftBroken`).
    Ptv::Data::DataPointerBox<Function> checkedFunction;
    std::vector<std::pair<Ptv::Data::DataPointerBox<ParamInput>, std::string>> checkedInputs;
    std::set<std::string> linksMayStay;
};

GraphOutput* newOutput(World& world)
{
    auto* output = new GraphOutput();
    output->identifier.setValueNoHistory(world.name("n"));
    output->uid.setValueNoHistory(world.nextUid++);
    output->channels.setValueNoHistory(1 + unsigned(world.pick(3)));
    return output;
}

ParamInput* newInput(World& world)
{
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory(world.name("p"));
    input->uid.setValueNoHistory(world.nextUid++);
    input->type.setValueNoHistory(1u << world.pick(3));
    input->isConnectable.setValueNoHistory(world.pick(3) != 0);
    return input;
}

/// A node of the graph with an output (an instance node when one has
/// one) and one of its outputs.
std::pair<CompNode*, CompOutput*> anySource(World& world)
{
    std::vector<CompNode*> sources;
    for (CompNode* node : world.nodes(true)) {
        if (!node->compOutputs.empty())
            sources.push_back(node);
    }
    if (sources.empty() || world.pick(4) == 0) {
        for (CompNode* node : world.nodes(false)) {
            if (!node->compOutputs.empty())
                sources.push_back(node);
        }
    }
    CompNode* node = world.any(sources);
    return {node, node ? world.any(itemsOf(node->compOutputs)) : nullptr};
}

/// A link at an output of a node of the graph (of an instance node mostly).
Connection* newLink(World& world)
{
    auto* link = new Connection();
    link->identifier.setValueNoHistory(world.name("c"));
    if (const auto [node, output] = anySource(world); node) {
        link->connRef.setValueNoHistory(node->uid.value());
        link->connRefOutput.setValueNoHistory(output->uid.value());
    }
    return link;
}

CompNode* newFilterNode(World& world)
{
    auto* node = new CompNode();
    node->uid.setValueNoHistory(world.nextUid++);
    auto* implementation = new CompFilter();
    implementation->filter.setValueNoHistory("blend");
    node->compImplementation.setNoHistory(implementation);
    auto* output = new CompOutput();
    output->uid.setValueNoHistory(world.nextUid++);
    output->compType.setValueNoHistory(1);
    node->compOutputs.pushBackNoHistory(output);
    return node;
}

/// A graph named "gb" when b holds none (an instanced graph arriving), else
/// one of another name.
Graph* newGraph(World& world)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(world.gb() ? world.name("g") : std::string("gb"));
    graph->uid.setValueNoHistory(world.nextUid++);
    for (int i = 0; i < 2; ++i)
        graph->graphOutputs.pushBackNoHistory(newOutput(world));
    graph->paramInputs.pushBackNoHistory(newInput(world));
    return graph;
}

using ListTarget = InstanceEditDraws::ListTarget<World>;
using Operation = InstanceEditDraws::Operation<World>;

const std::vector<ListTarget>& listTargets()
{
    static const std::vector<ListTarget> targets{
        {"Graph::graphOutputs",
         [](World& w) -> ContainerListBase* { return w.gb() ? &w.gb()->graphOutputs : nullptr; },
         [](World& w) -> ContainerListBase* { return w.gc() ? &w.gc()->graphOutputs : nullptr; },
         [](World& w) -> BaseObject* { return newOutput(w); }},
        {"Graph::paramInputs",
         [](World& w) -> ContainerListBase* { return w.gb() ? &w.gb()->paramInputs : nullptr; },
         [](World& w) -> ContainerListBase* { return w.gc() ? &w.gc()->paramInputs : nullptr; },
         [](World& w) -> BaseObject* { return newInput(w); }},
        {"Graph::compNodes", [](World& w) -> ContainerListBase* { return &w.ga->compNodes; },
         [](World& w) -> ContainerListBase* { return &w.ga->compNodes; },
         [](World& w) -> BaseObject* { return newFilterNode(w); }},
        {"CompNode::connections",
         [](World& w) -> ContainerListBase* {
             CompNode* node = w.any(w.nodes(false));
             return node ? &node->connections : nullptr;
         },
         [](World& w) -> ContainerListBase* {
             CompNode* node = w.any(w.nodes(false));
             return node ? &node->connections : nullptr;
         },
         [](World& w) -> BaseObject* { return newLink(w); }},
        {"Package::content", [](World& w) -> ContainerListBase* { return &w.b->content; },
         [](World& w) -> ContainerListBase* { return &w.b->content; },
         [](World& w) -> BaseObject* { return newGraph(w); }},
    };
    return targets;
}

const std::vector<Operation>& operations()
{
    static const std::vector<Operation> table = [] {
        std::vector<Operation> rows;
        // The package's content and the graph's nodes are their own other
        // lists, and so is now and then a node's links: a move between
        // lists is then one within the list.
        InstanceEditDraws::addListRows<World, MoveWithin::Drawn>(
            rows, listTargets(), [](const std::string& target) { return target == "Package::content" ? 1 : 3; });
        const auto anyOutput = [](World& w) { return w.gb() ? w.any(itemsOf(w.gb()->graphOutputs)) : nullptr; };
        const auto anyInput = [](World& w) { return w.gb() ? w.any(itemsOf(w.gb()->paramInputs)) : nullptr; };
        const auto anyLink = [](World& w) {
            CompNode* reader = w.any(w.nodes(false));
            return reader ? w.any(itemsOf(reader->connections)) : nullptr;
        };
        // An output renamed, or now and then two swapping their names in
        // one edit.
        rows.push_back({"GraphOutput::identifier.setValue", 6, [anyOutput](World& w, ModificationContext& c) {
                            InstanceEditDraws::renameOrSwapNames(
                                w, c, anyOutput(w), [&w, &anyOutput] { return anyOutput(w); }, "r");
                        }});
        rows.push_back({"GraphOutput::channels.setValue", 3, [anyOutput](World& w, ModificationContext& c) {
                            if (GraphOutput* output = anyOutput(w))
                                output->channels.setValue(c, 1 + unsigned(w.pick(3)));
                        }});
        rows.push_back({"ParamInput::identifier.setValue", 4, [anyInput](World& w, ModificationContext& c) {
                            if (ParamInput* input = anyInput(w))
                                input->identifier.setValue(c, w.name("q"));
                        }});
        rows.push_back({"ParamInput::type.setValue", 2, [anyInput](World& w, ModificationContext& c) {
                            if (ParamInput* input = anyInput(w))
                                input->type.setValue(c, 1u << w.pick(3));
                        }});
        rows.push_back({"ParamInput::isConnectable.setValue", 3, [anyInput](World& w, ModificationContext& c) {
                            if (ParamInput* input = anyInput(w))
                                input->isConnectable.setValue(c, !input->isConnectable.value());
                        }});
        rows.push_back({"Connection::identifier.setValue", 1, [anyLink](World& w, ModificationContext& c) {
                            if (Connection* link = anyLink(w))
                                link->identifier.setValue(c, w.name("c"));
                        }});
        // A link led to another node reads one of its outputs.
        rows.push_back({"Connection::connRef.setValue", 1, [anyLink](World& w, ModificationContext& c) {
                            Connection* link = anyLink(w);
                            const auto [node, output] = anySource(w);
                            if (link && node) {
                                link->connRef.setValue(c, node->uid.value());
                                link->connRefOutput.setValue(c, output->uid.value());
                            }
                        }});
        rows.push_back({"Connection::connRefOutput.setValue", 2, [anyLink](World& w, ModificationContext& c) {
                            Connection* link = anyLink(w);
                            CompNode* node = nullptr;
                            for (CompNode* candidate : w.nodes(true)) {
                                if (link && candidate->uid.value() == link->connRef.value())
                                    node = candidate;
                            }
                            if (node && !node->compOutputs.empty())
                                link->connRefOutput.setValue(c, w.any(itemsOf(node->compOutputs))->uid.value());
                        }});
        rows.push_back({"DataController::createInstanceNode", 2, [](World& w, ModificationContext& c) {
                            if (Graph* gb = w.gb())
                                DataController::createInstanceNode(c, *w.ga, Ptv::Data::DataPointerBox<Graph>(gb));
                        }});
        rows.push_back({"DataController::createGraphOutput", 3, [](World& w, ModificationContext& c) {
                            if (Graph* gb = w.gb())
                                DataController::createGraphOutput(c, *gb, QString::fromStdString(w.name("d")),
                                                                  w.nextUid++, w.pick(gb->graphOutputs.size() + 1));
                        }});
        rows.push_back({"DataController::createParamInput", 3, [](World& w, ModificationContext& c) {
                            if (Graph* gb = w.gb())
                                DataController::createParamInput(c, gb->paramInputs, 1u << w.pick(3), w.pick(3) != 0,
                                                                 QString::fromStdString(w.name("d")), w.nextUid++,
                                                                 w.pick(gb->paramInputs.size() + 1));
                        }});
        // Nodes of the instances' graph made by the data controller: a
        // filter (of a kind the library may lack), an input node and an
        // output bridge of the instanced graph's input or output or of one
        // of the graph's own.
        rows.push_back({"DataController::createCompFilterNode", 1, [](World& w, ModificationContext& c) {
                            DataController::createCompFilterNode(c, *w.ga, int(w.pick(4)));
                        }});
        rows.push_back({"DataController::createInputNode", 1, [](World& w, ModificationContext& c) {
                            Graph* owner = w.gb() && w.pick(2) == 0 ? w.gb() : w.ga;
                            if (ParamInput* input = w.any(itemsOf(owner->paramInputs)))
                                DataController::createInputNode(c, *w.ga, *input, w.pick(w.ga->compNodes.size() + 1));
                        }});
        rows.push_back({"DataController::createCompOutputBridge", 1, [](World& w, ModificationContext& c) {
                            Graph* owner = w.gb() && w.pick(2) == 0 ? w.gb() : w.ga;
                            if (GraphOutput* output = w.any(itemsOf(owner->graphOutputs)))
                                DataController::createCompOutputBridge(c, *w.ga, *output,
                                                                       w.pick(w.ga->compNodes.size() + 1));
                        }});
        // Package items made, added and removed; removed with them now and
        // then instance nodes and other nodes, outputs, inputs and links
        // (these three are not the data controller's to remove: skipped).
        InstanceEditDraws::addPackageItemRows<World>(
            rows, InstanceEditDraws::targetNamed(listTargets(), "Package::content"), "gb", [anyOutput, anyInput, anyLink](World& w) {
                std::vector<BaseObject*> removable;
                for (CompNode* node : w.ga->compNodes.items())
                    removable.push_back(node);
                for (BaseObject* other : {static_cast<BaseObject*>(anyOutput(w)), static_cast<BaseObject*>(anyInput(w)),
                                          static_cast<BaseObject*>(anyLink(w))}) {
                    if (other)
                        removable.push_back(other);
                }
                return removable;
            });
        return rows;
    }();
    return table;
}

/// The data the instances are kept in step with, as text.
std::string dataText(const World& world)
{
    std::ostringstream text;
    for (BaseObject* item : world.b->content) {
        if (auto* function = dynamic_cast<Function*>(item)) {
            text << "function " << function->identifier.value() << " " << function->uid.value() << " "
                 << function->type.value() << "\n";
            for (const ParamInput* input : function->paramInputs.items())
                text << " input " << input->identifier.value() << " " << input->uid.value() << " "
                     << input->type.value() << "\n";
        }
        auto* graph = dynamic_cast<Graph*>(item);
        if (!graph)
            continue;
        text << "graph " << graph->identifier.value() << "\n";
        for (const GraphOutput* output : graph->graphOutputs.items())
            text << " output " << output->identifier.value() << " " << output->uid.value() << " "
                 << output->channels.value() << "\n";
        for (const ParamInput* input : graph->paramInputs.items())
            text << " input " << input->identifier.value() << " " << input->uid.value() << " " << input->type.value()
                 << " " << input->isConnectable.value() << "\n";
    }
    for (const FuncNode* node : world.callers()) {
        text << "caller " << node->uid.value() << "\n";
        for (const Connection* link : node->connections.items())
            text << " link " << link->identifier.value() << " <- " << link->connRef.value() << "\n";
    }
    if (!world.ga)
        return text.str();
    for (const CompNode* node : world.ga->compNodes.items()) {
        text << "node " << node->uid.value() << "\n";
        if (const auto* instance = dynamic_cast<const CompInstance*>(node->compImplementation.child())) {
            text << " path " << instance->path.value() << "\n";
            for (const OutputBridging* bridging : instance->outputBridgings.items())
                text << " bridging " << bridging->identifier.value() << " " << bridging->uid.value() << "\n";
        }
        for (const CompOutput* output : node->compOutputs.items())
            text << " out " << output->uid.value() << "\n";
        for (const Connection* link : node->connections.items())
            text << " link " << link->identifier.value() << " <- " << link->connRef.value() << ":"
                 << link->connRefOutput.value() << "\n";
    }
    return text.str();
}

std::size_t stateSize(const World& world)
{
    std::size_t size = 0;
    if (const Graph* gb = world.gb())
        size += gb->graphOutputs.size() + gb->paramInputs.size();
    for (const CompNode* node : world.ga->compNodes.items())
        size += node->connections.size() + node->compOutputs.size();
    return size;
}

/// The instance's graph: the live graph b names "gb" (which the instances
/// were made of), or null.
Graph* instancedGraph(const World& world)
{
    Graph* gb = world.gb();
    return gb && gb->isAttachedToRoot() ? gb : nullptr;
}

/// What the header of the synchronisation promises of each instance node.
std::string promisesBroken(World& world)
{
    std::ostringstream broken;
    Graph* gb = instancedGraph(world);
    for (CompNode* node : world.nodes(true)) {
        auto* instance = static_cast<CompInstance*>(node->compImplementation.child());
        Behavior::SyncCompInstance* sync = world.services.compInstances->behaviourOf(instance);
        const std::string at = "instance node " + std::to_string(node->uid.value()) + ": ";
        if (!sync) {
            broken << at << "has no synchronisation\n";
            continue;
        }
        // A graph taken out of the tree may come back with an undo: the
        // synchronisation may keep it meanwhile.
        if (sync->graph() != gb && !(gb == nullptr && !sync->graph()->isAttachedToRoot())) {
            broken << at << "its synchronisation follows " << (sync->graph() ? "another graph" : "no graph") << "\n";
            continue;
        }
        // A graph that arrived in place of the one the instance was made of
        // is taken up without a write: the bridgings are those of the first
        // until its outputs change.
        if (!gb || gb != world.first.get())
            continue;
        std::vector<std::string> identifiers;
        for (const GraphOutput* output : gb->graphOutputs.items())
            identifiers.push_back(output->identifier.value());
        std::vector<std::string> bridged;
        std::vector<std::uint32_t> uids;
        for (const OutputBridging* bridging : instance->outputBridgings.items()) {
            bridged.push_back(bridging->identifier.value());
            uids.push_back(bridging->uid.value());
        }
        if (bridged != identifiers)
            broken << at << "its bridgings are not one per output of the instanced graph in its order\n";
        std::vector<std::uint32_t> outputs;
        for (const CompOutput* output : node->compOutputs.items())
            outputs.push_back(output->uid.value());
        if (outputs != uids)
            broken << at << "its outputs are not its bridgings'\n";
        if (bridged == identifiers && sync->outputBridgingUids() != uids)
            broken << at << "its synchronisation names other bridgings than the instance holds\n";
        std::vector<std::string> inputs;
        for (const ParamInput* input : gb->paramInputs.items())
            inputs.push_back(input->identifier.value());
        if (sync->inputIdentifiers() != inputs)
            broken << at << "its synchronisation has other inputs than the instanced graph\n";
        for (const CompNode* reader : world.ga->compNodes.items()) {
            for (const Connection* link : reader->connections.items()) {
                if (link->connRef.value() == node->uid.value()
                    && std::find(outputs.begin(), outputs.end(), link->connRefOutput.value()) == outputs.end())
                    broken << at << "link " << reader->uid.value() << "." << link->identifier.value()
                           << " reads an output it does not have (" << link->connRefOutput.value() << ")\n";
            }
        }
    }
    return broken.str();
}

CompGraphController* graphController(const World& world)
{
    return CompGraphController::fromGraphBox(CompGraphController::GraphBox(world.ga));
}

CompInstanceNodeController* nodeController(const World& world, const CompNode& node)
{
    CompGraphController* graph = graphController(world);
    return graph ? dynamic_cast<CompInstanceNodeController*>(graph->findNodeController(node.uid.value())) : nullptr;
}

/// The main parameters of a description: identifier, type and flags (the
/// primary input's mark among them), one a line.
std::string parametersText(const Ptv::MVXData::Desc::Filter* description)
{
    std::ostringstream text;
    if (const auto main = description ? description->getMainParametersSet() : nullptr) {
        for (const Ptv::MVXData::Desc::Parameter* parameter : main->parameters)
            text << "param " << parameter->identifier << " " << parameter->type << " " << parameter->flags << "\n";
    }
    return text.str();
}

/// What a node controller shows: ghost or not, its description's outputs,
/// its connectors with the primary input's mark and, `withParameters`, its
/// description's main parameters and its parameter controllers (compared
/// with a fresh build); without them, the identifiers of the parameters of
/// the inputs that have no connector, so that the bound of a step's work,
/// which the parameters' refreshes count one each, sees those come and go.
std::string controllerText(const CompInstanceNodeController& controller, bool withParameters = true)
{
    std::ostringstream text;
    text << (controller.isGhost() ? "ghost" : "instance") << "\n";
    const auto description = controller.getFilterDesc();
    if (description) {
        for (const auto& output : description->outputs)
            text << "desc " << output.uid << " " << output.identifier << " " << output.type << "\n";
    }
    for (const InputConnectorController* input : controller.getInputConnectorControllers())
        text << "in " << input->getIdentifier()
             << (input->getProperty(QStringLiteral("isPrimaryInput")).toUInt() != 0 ? " primary" : "")
             << "\n";
    for (const OutputConnectorController* output : controller.getOutputConnectorControllers())
        text << "out " << output->getOutputUid() << " " << output->getIdentifier() << " "
             << output->getConnectedNodes().size() << "\n";
    if (!withParameters) {
        // The inputs with no connector show by their parameters' identifiers.
        if (const auto main = description ? description->getMainParametersSet() : nullptr) {
            for (const Ptv::MVXData::Desc::Parameter* parameter : main->parameters) {
                if (!parameter->isConnectable)
                    text << "value " << parameter->identifier << "\n";
            }
        }
        return text.str();
    }
    text << parametersText(description.get());
    if (const ParametersController* parameters = controller.getParametersController()) {
        for (const ParameterController* parameter : parameters->getParameterControllers())
            text << "control " << (parameter->getParameterDesc() ? parameter->getParameterDesc()->identifier : "?")
                 << "\n";
    }
    return text.str();
}

/// Each live node controller against a whole build of its description.
std::string controllersBroken(World& world)
{
    std::ostringstream broken;
    Graph* gb = instancedGraph(world);
    for (CompNode* node : world.nodes(true)) {
        const std::string at = "the controller of instance node " + std::to_string(node->uid.value()) + ": ";
        CompInstanceNodeController* live = nodeController(world, *node);
        if (!live) {
            broken << at << "none\n";
            continue;
        }
        if (live->isGhost() != (gb == nullptr)) {
            broken << at << (live->isGhost() ? "a ghost of a graph that stands\n" : "an instance of no graph\n");
            continue;
        }
        if (!gb)
            continue;
        if (live->getInstancedGraph() != gb)
            broken << at << "instances another graph\n";
        const auto whole = buildInstanceDescription(gb, *node);
        std::ostringstream expected;
        for (const auto& output : whole->outputs)
            expected << output.uid << " " << output.identifier << " " << output.type << "\n";
        std::ostringstream seen;
        if (live->getFilterDesc()) {
            for (const auto& output : live->getFilterDesc()->outputs)
                seen << output.uid << " " << output.identifier << " " << output.type << "\n";
        }
        if (seen.str() != expected.str())
            broken << at << "describes the outputs\n" << seen.str() << "where a whole build describes\n"
                   << expected.str();
        const std::string parameters = parametersText(live->getFilterDesc().get());
        if (parameters != parametersText(whole.get()))
            broken << at << "describes the parameters\n" << parameters << "where a whole build describes\n"
                   << parametersText(whole.get());
        std::vector<std::string> inputs;
        for (const InputConnectorController* input : live->getInputConnectorControllers())
            inputs.push_back(input->getIdentifier());
        std::vector<std::string> entries;
        for (const ParamInput* input : gb->paramInputs.items()) {
            if (input->isConnectable.value())
                entries.push_back(input->identifier.value());
        }
        if (inputs != entries)
        {
            broken << at << "its input connectors are not the instanced graph's connectable inputs:";
            for (const std::string& input : inputs)
                broken << " " << input;
            broken << " against";
            for (const std::string& entry : entries)
                broken << " " << entry;
            broken << "\n";
        }
        std::vector<std::uint32_t> connectors;
        for (const OutputConnectorController* output : live->getOutputConnectorControllers())
            connectors.push_back(output->getOutputUid());
        std::vector<std::uint32_t> described;
        for (const auto& output : whole->outputs)
            described.push_back(std::uint32_t(output.uid));
        if (connectors != described)
            broken << at << "its output connectors are not its description's outputs\n";
    }
    return broken.str();
}

/// The live controller tree against one built afresh on the data, which
/// stays.
std::string freshBuildBroken(World& world)
{
    CompGraphController* live = graphController(world);
    if (!live)
        return "no graph controller\n";
    const std::string liveTree = GraphTest::describeTree(*live);
    std::string liveNodes;
    for (CompNode* node : world.nodes(true)) {
        if (CompInstanceNodeController* controller = nodeController(world, *node))
            liveNodes += controllerText(*controller);
    }
    if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(world.ga)) {
        world.ga->removeListener(listener);
        delete listener;
    }
    CompGraphController* fresh = graphController(world);
    std::string freshNodes;
    for (CompNode* node : world.nodes(true)) {
        if (CompInstanceNodeController* controller = nodeController(world, *node))
            freshNodes += controllerText(*controller);
    }
    std::string broken;
    if (liveTree != GraphTest::describeTree(*fresh))
        broken += "the controller tree is not one built afresh:\n" + liveTree + "against\n"
            + GraphTest::describeTree(*fresh);
    if (liveNodes != freshNodes)
        broken += "the instance controllers are not ones built afresh:\n" + liveNodes + "against\n" + freshNodes;
    return broken;
}

/// Runs the edit in the frame (the outer edits of the nested frames also
/// set the package's description, a step of their own), calling
/// `betweenParts` between the parts of a frame that takes the edit back.
std::string runInFrame(World& world, Frame frame, const std::function<void(ModificationContext&)>& edit,
                       QSharedPointer<Ptv::Core::IUndoableCommand>& standing)
{
    return InstanceEditDraws::runInFrame(
        world.services, world, frame, edit, InstanceEditDraws::descriptionGrows(world.a),
        [&world] { return dataText(world); }, world.betweenParts, &standing);
}

/// The packages: b holds "gb" with `size` outputs and inputs and a spare
/// graph "gc"; a holds "ga" with two instance nodes of gb and two filter
/// nodes, the first reading each output of the first instance.
void build(World& world, std::size_t size)
{
    world.b = BehaviorTest::newPackage("b");
    std::vector<BehaviorTest::Port> outputs;
    std::vector<BehaviorTest::Port> inputs;
    for (std::size_t i = 0; i < size; ++i) {
        outputs.push_back({"o" + std::to_string(i), std::uint32_t(100 + i), std::uint32_t(1 + i % 3)});
        inputs.push_back({"i" + std::to_string(i), std::uint32_t(100 + size + i), std::uint32_t(1u << (i % 3)),
                          i % 3 != 2});
    }
    BehaviorTest::addGraph(*world.b, "gb", 1, outputs, inputs);
    BehaviorTest::addGraph(*world.b, "gc", 2, {{"x0", 90, 1}, {"x1", 91, 2}}, {{"y0", 92, 1, true}});
    world.services.addPackage(world.b, 22, QStringLiteral("/tmp/instance-edits/b.mvx"));
    world.a = BehaviorTest::newPackage("a");
    world.ga = BehaviorTest::addGraph(*world.a, "ga", 3, {});
    world.services.addPackage(world.a, 11, QStringLiteral("/tmp/instance-edits/a.mvx"));
    world.first = Ptv::Data::DataPointerBox<Graph>(world.gb());
    CompNode* first = BehaviorTest::addInstanceNode(world.services, *world.ga, *world.gb());
    BehaviorTest::addInstanceNode(world.services, *world.ga, *world.gb());
    CompNode* reader = BehaviorTest::addFilterNode(*world.ga, 900, "blend", {});
    BehaviorTest::addFilterNode(*world.ga, 902, "blend", {});
    std::size_t n = 0;
    for (const CompOutput* output : first->compOutputs.items())
        BehaviorTest::addLink(*reader, "c" + std::to_string(n++), first->uid.value(), output->uid.value());
    graphController(world);
    world.services.executed.clear();
}

/// The listener of the instanced graph's outputs and inputs that, armed,
/// renames an output, adds one or removes one inside the delivery.
struct EditingListener
{
    explicit EditingListener(World& world)
        : world(world)
    {
        bridge.connect([this](const Ptv::Data::DataMessage& message) {
            ModificationContext* context = ModificationContext::ofCommand(message.context);
            Graph* gb = this->world.gb();
            if (this->world.afterFailure && context)
                this->world.heardFailure = true;
            if (!this->world.listenerArmed || !context || !gb || !gb->isAttachedToRoot())
                return;
            this->world.listenerArmed = false;
            if (std::getenv("INSTANCE_EDITS_DEBUG"))
                std::fprintf(stderr, "listener edits in %s context\n",
                             context == this->world.nestedContext ? "the nested"
                                 : this->world.nestedContext      ? "another"
                                                                  : "an outer");
            const std::vector<GraphOutput*> outputs = itemsOf(gb->graphOutputs);
            switch (this->world.pick(3)) {
            case 0:
                if (!outputs.empty())
                    this->world.any(outputs)->identifier.setValue(*context, this->world.name("l"));
                break;
            case 1: {
                const std::size_t at = this->world.pick(outputs.size() + 1);
                gb->graphOutputs.insert(*context, at, newOutput(this->world));
                break;
            }
            default:
                if (!outputs.empty())
                    gb->graphOutputs.eraseObject(*context, this->world.any(outputs));
                break;
            }
        });
    }
    /// Listens to the instanced graph now in b (again after it changed).
    void follow()
    {
        Graph* gb = world.gb();
        if (gb == followed)
            return;
        stop();
        if (gb) {
            gb->graphOutputs.addListener(bridge);
            gb->paramInputs.addListener(bridge);
            followed = gb;
            box = Ptv::Data::DataPointerBox<Graph>(gb);
        }
    }
    void stop()
    {
        if (followed && box) {
            followed->graphOutputs.removeListener(&bridge);
            followed->paramInputs.removeListener(&bridge);
        }
        followed = nullptr;
    }
    ~EditingListener() { stop(); }

    World& world;
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::OwnChanges> bridge;
    Graph* followed = nullptr;
    Ptv::Data::DataPointerBox<Graph> box;
};

/// What each live instance controller shows, by its node's uid.
std::map<std::uint32_t, std::vector<std::string>> controllerLines(const World& world)
{
    std::map<std::uint32_t, std::vector<std::string>> lines;
    for (CompNode* node : world.nodes(true)) {
        if (const CompInstanceNodeController* controller = nodeController(world, *node)) {
            std::istringstream text(controllerText(*controller, false));
            std::vector<std::string>& shown = lines[node->uid.value()];
            for (std::string line; std::getline(text, line);)
                shown.push_back(line);
        }
    }
    return lines;
}

/// How many lines of what the controllers show came or went between the
/// two (a controller that came or went counts whole), and one more for each
/// whose lines changed order.
std::size_t changedLines(const std::map<std::uint32_t, std::vector<std::string>>& before,
                         const std::map<std::uint32_t, std::vector<std::string>>& after)
{
    static const std::vector<std::string> none;
    std::size_t changed = 0;
    std::map<std::uint32_t, std::pair<const std::vector<std::string>*, const std::vector<std::string>*>> both;
    for (const auto& [uid, lines] : before)
        both[uid] = {&lines, &none};
    for (const auto& [uid, lines] : after) {
        auto& entry = both[uid];
        if (!entry.first)
            entry.first = &none;
        entry.second = &lines;
    }
    for (const auto& [uid, pair] : both) {
        std::vector<std::string> was = *pair.first;
        std::vector<std::string> now = *pair.second;
        if (was == now)
            continue;
        std::sort(was.begin(), was.end());
        std::sort(now.begin(), now.end());
        std::vector<std::string> apart;
        std::set_symmetric_difference(was.begin(), was.end(), now.begin(), now.end(), std::back_inserter(apart));
        changed += apart.size() + 1;
    }
    return changed;
}

/// The refresh work a step may take: a part for each controller that may
/// refresh (three refreshes of an item or two each: the edit, its undo and
/// its redo), and a part of what changed in what they show. A refresh that
/// builds the whole description for an edit of one item costs the state's
/// size and goes over, as a divergence fails.
constexpr std::uint64_t kWorkPerRefresh = 3;
constexpr std::uint64_t kWorkPerController = 3 * kWorkPerRefresh;
constexpr std::uint64_t kWorkPerChangedLine = 1;

/// Whether the node controllers may follow the edit by a whole build of
/// their descriptions: then the step may cost a whole build per controller
/// and refresh. Only the edits of the list holding the instanced graph are:
/// the graph the path names comes, goes, or another of its name becomes the
/// named one (in the middle of a frame too), and each controller builds its
/// description from that graph whole, by design. Every other edit, in every
/// frame, is followed in place: an undo, a redo and the rollback of an edit
/// cancelled after its delivery are heard as edits are.
bool followedByWholeBuilds(const std::string& operation)
{
    return operation.rfind("Package::content.", 0) == 0;
}

/// The outputs and inputs a whole build of a controller's description reads:
/// of the largest graph of b named "gb" (the one the path names may change
/// in the middle of the step).
std::uint64_t wholeBuildWork(const World& world)
{
    std::uint64_t largest = 1;
    for (const BaseObject* item : world.b->content) {
        const auto* graph = dynamic_cast<const Graph*>(item);
        if (graph && graph->identifier.value() == "gb")
            largest = std::max<std::uint64_t>(largest, 1 + graph->graphOutputs.size() + graph->paramInputs.size());
    }
    return largest;
}

// ---- The function world: callers of a function named by their URL ---------------------

ParamInput* newFunctionInput(World& world)
{
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory(world.name("p"));
    input->uid.setValueNoHistory(world.nextUid++);
    input->type.setValueNoHistory(world.pick(2) == 0 ? 256u : 512u);
    return input;
}

/// A function named "fb" when b holds none (a called function arriving),
/// else one of "fb" or another name by turns (another of the called one's
/// name coming before or after it).
Function* newFunction(World& world)
{
    auto* function = new Function();
    function->identifier.setValueNoHistory(!world.fb() || world.pick(2) == 0 ? std::string("fb") : world.name("f"));
    function->uid.setValueNoHistory(world.nextUid++);
    function->type.setValueNoHistory(256);
    for (std::size_t i = 0, n = 1 + world.pick(2); i < n; ++i)
        function->paramInputs.pushBackNoHistory(newFunctionInput(world));
    function->paramValue.setNoHistory(new FuncGraph());
    return function;
}

/// A link of a caller at an input of the called function (mostly) or at a
/// name it has not.
Connection* newCallerLink(World& world)
{
    auto* link = new Connection();
    Function* fb = world.fb();
    ParamInput* input = fb && world.pick(4) != 0 ? world.any(itemsOf(fb->paramInputs)) : nullptr;
    link->identifier.setValueNoHistory(input ? input->identifier.value() : world.name("c"));
    link->connRef.setValueNoHistory(7);
    return link;
}

/// A node calling "fb" with a link at one of its inputs (mostly), or now and
/// then a node of another kind.
FuncNode* newCaller(World& world)
{
    auto* node = new FuncNode();
    node->uid.setValueNoHistory(world.nextUid++);
    node->type.setValueNoHistory(256);
    if (world.pick(4) == 0) {
        node->function.setValueNoHistory("add");
        return node;
    }
    node->function.setValueNoHistory("instance");
    node->funcDatas.pushBackNoHistory(
        DataController::makeFuncData(std::string("url"), std::string(World::callUrl)));
    node->connections.pushBackNoHistory(newCallerLink(world));
    return node;
}

const std::vector<ListTarget>& functionListTargets()
{
    static const std::vector<ListTarget> targets{
        {"Function::paramInputs",
         [](World& w) -> ContainerListBase* { return w.fb() ? &w.fb()->paramInputs : nullptr; },
         [](World& w) -> ContainerListBase* { return w.fc() ? &w.fc()->paramInputs : nullptr; },
         [](World& w) -> BaseObject* { return newFunctionInput(w); }},
        {"FuncNode::connections",
         [](World& w) -> ContainerListBase* {
             FuncNode* node = w.any(w.callers());
             return node ? &node->connections : nullptr;
         },
         [](World& w) -> ContainerListBase* {
             FuncNode* node = w.any(w.callers());
             return node ? &node->connections : nullptr;
         },
         [](World& w) -> BaseObject* { return newCallerLink(w); }},
        {"Package::content", [](World& w) -> ContainerListBase* { return &w.b->content; },
         [](World& w) -> ContainerListBase* { return &w.b->content; },
         [](World& w) -> BaseObject* { return newFunction(w); }},
        // The callers' body's nodes, their own other list (a move between
        // lists is one within it).
        {"FuncGraph::paramNodes", [](World& w) -> ContainerListBase* { return w.body() ? &w.body()->paramNodes : nullptr; },
         [](World& w) -> ContainerListBase* { return w.body() ? &w.body()->paramNodes : nullptr; },
         [](World& w) -> BaseObject* { return newCaller(w); }},
    };
    return targets;
}

/// Every recorded edit of what a caller node is kept in step through: the
/// lists' edits of the called function's inputs, the callers' links and the
/// package's content; the attributes' changes of the inputs and of the
/// functions; the data controller's making of an input.
const std::vector<Operation>& functionOperations()
{
    static const std::vector<Operation> table = [] {
        std::vector<Operation> rows;
        InstanceEditDraws::addListRows<World, MoveWithin::Drawn>(
            rows, functionListTargets(), [](const std::string& target) {
                return target == "Package::content" ? 2 : target == "FuncGraph::paramNodes" ? 1 : 3;
            });
        const auto anyInput = [](World& w) { return w.fb() ? w.any(itemsOf(w.fb()->paramInputs)) : nullptr; };
        // A new name, or that of another input (two inputs of one name).
        rows.push_back({"ParamInput::identifier.setValue", 6, [anyInput](World& w, ModificationContext& c) {
                            ParamInput* input = anyInput(w);
                            ParamInput* other = anyInput(w);
                            if (input)
                                input->identifier.setValue(c, other && w.pick(4) == 0 ? other->identifier.value()
                                                                                      : w.name("q"));
                        }});
        rows.push_back({"ParamInput::type.setValue", 2, [anyInput](World& w, ModificationContext& c) {
                            if (ParamInput* input = anyInput(w))
                                input->type.setValue(c, input->type.value() == 256u ? 512u : 256u);
                        }});
        // A function renamed to the called one's name, or away from it.
        rows.push_back({"Function::identifier.setValue", 2, [](World& w, ModificationContext& c) {
                            std::vector<Function*> functions;
                            for (BaseObject* item : w.b->content) {
                                if (auto* function = dynamic_cast<Function*>(item))
                                    functions.push_back(function);
                            }
                            if (Function* function = w.any(functions))
                                function->identifier.setValue(
                                    c, function->identifier.value() == "fb" ? w.name("f") : std::string("fb"));
                        }});
        rows.push_back({"Function::type.setValue", 1, [](World& w, ModificationContext& c) {
                            if (Function* fb = w.fb())
                                fb->type.setValue(c, fb->type.value() == 256u ? 512u : 256u);
                        }});
        rows.push_back({"DataController::createParamInput", 3, [](World& w, ModificationContext& c) {
                            if (Function* fb = w.fb())
                                DataController::createParamInput(c, fb->paramInputs, 256, true,
                                                                 QString::fromStdString(w.name("d")), w.nextUid++,
                                                                 int(w.pick(fb->paramInputs.size() + 1)));
                        }});
        // Nodes of the callers' body made by the data controller: of a kind
        // (a "while", a caller of no function, one the library may lack),
        // or calling the called function or the spare one.
        rows.push_back({"DataController::createFunctionNode", 1, [](World& w, ModificationContext& c) {
                            constexpr int kinds[] = {1, 3, 25, 999};
                            if (FuncGraph* body = w.body())
                                DataController::createFunctionNode(c, *body, kinds[w.pick(4)]);
                        }});
        rows.push_back({"DataController::createFuncInstanceNode", 2, [](World& w, ModificationContext& c) {
                            Function* called = w.pick(3) != 0 ? w.fb() : w.fc();
                            if (FuncGraph* body = w.body())
                                DataController::createFuncInstanceNode(c, *body,
                                                                       Ptv::Data::DataPointerBox<Function>(called));
                        }});
        InstanceEditDraws::addPackageItemRows<World>(
            rows, InstanceEditDraws::targetNamed(functionListTargets(), "Package::content"), "fb", [](World& w) {
            std::vector<BaseObject*> removable;
            for (FuncNode* caller : w.callers()) {
                removable.push_back(caller);
                if (Connection* link = w.any(itemsOf(caller->connections)))
                    removable.push_back(link);
            }
            return removable;
        });
        return rows;
    }();
    return table;
}

/// The packages: b holds "fb" with `size` inputs and a spare function "fc";
/// a holds "fa", whose body holds two nodes calling "fb" with a link at
/// each of its inputs, and the live controller of that body.
void buildFunctions(World& world, std::size_t size)
{
    world.b = BehaviorTest::newPackage("b");
    std::vector<std::string> inputs;
    for (std::size_t i = 0; i < size; ++i)
        inputs.push_back("i" + std::to_string(i));
    BehaviorTest::addFunction(*world.b, "fb", 40, 256, 1, {{1, 256, "add"}}, inputs);
    BehaviorTest::addFunction(*world.b, "fc", 41, 256, 1, {{1, 256, "add"}}, {"y0"});
    world.services.addPackage(world.b, 22, QStringLiteral("/tmp/function-edits/b.mvx"));
    world.a = BehaviorTest::newPackage("a");
    world.fa = BehaviorTest::addFunction(*world.a, "fa", 50, 256, 1, {{1, 256, "instance"}, {2, 256, "instance"}});
    for (FuncNode* caller : world.callers()) {
        caller->funcDatas.pushBackNoHistory(
            DataController::makeFuncData(std::string("url"), std::string(World::callUrl)));
        for (const std::string& input : inputs) {
            auto* link = new Connection();
            link->identifier.setValueNoHistory(input);
            link->connRef.setValueNoHistory(7);
            caller->connections.pushBackNoHistory(link);
        }
    }
    world.services.addPackage(world.a, 11, QStringLiteral("/tmp/function-edits/a.mvx"));
    FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(world.body()));
    world.services.executed.clear();
}

/// The caller nodes' controllers as text: each one's description (label
/// and inputs) and its input connectors, then the body's links.
std::string callersText(World& world)
{
    std::ostringstream text;
    FuncGraphController* graph = FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(world.body()));
    if (!graph)
        return "no controller\n";
    for (FuncNode* caller : world.callers()) {
        auto* node = dynamic_cast<FuncNodeController*>(graph->findNodeController(caller->uid.value()));
        text << "caller " << caller->uid.value() << (node ? "" : " without a controller") << "\n";
        if (!node)
            continue;
        if (const auto description = node->getFunctionDesc()) {
            text << " desc " << description->label << "\n";
            for (const auto& input : description->inputs)
                text << "  " << input.identifier << " " << input.types << " " << input.label << "\n";
        }
        for (const InputConnectorController* input : node->getInputConnectorControllers())
            text << " in " << input->getIdentifier() << " " << input->getLabel().toStdString() << "\n";
    }
    std::vector<std::string> links;
    for (ConnectionController* link : graph->getLinks())
        links.push_back(std::to_string(link->getTargetNodeUid()) + "." + link->getIdentifier()
                        + (link->isValid() ? "" : " (open)"));
    std::sort(links.begin(), links.end());
    for (const std::string& link : links)
        text << "link " << link << "\n";
    return text.str();
}

/// Whether a link's identifier is one the tester gives links at no input
/// ("c" and a number).
bool namesNoInput(const std::string& identifier)
{
    return identifier.size() > 1 && identifier[0] == 'c'
        && std::all_of(identifier.begin() + 1, identifier.end(), [](char c) { return c >= '0' && c <= '9'; });
}

/// What the synchronisation promises of the callers' links: an input the
/// called function loses in an edit takes the links at the identifier it
/// bears with it, while a rename leaves the links at the name it had (they
/// no longer reach an input). So a link at an identifier no input of the
/// function bears names one a rename left behind, or one the links had
/// when the function came (a function arriving or brought back keeps what
/// the callers' links name); the check files both kinds, as it sees the
/// data from one run to the next, and takes off those of the inputs lost
/// in an edit. An undo writes no correction of its own (it brings back
/// what the data was), so after one it files and takes nothing off. Only
/// the nodes whose URL names the function are held to it.
std::string linksLeftBroken(World& world)
{
    Function* fb = world.fb();
    const bool followed = fb && fb->isAttachedToRoot();
    std::set<std::string> borne;
    if (followed) {
        for (const ParamInput* input : fb->paramInputs.items())
            borne.insert(input->identifier.value());
    }
    // The links of the nodes that do not call the function are held to
    // nothing, and may be moved to a caller later.
    std::set<std::string> linked;
    std::set<std::string> elsewhere;
    for (const FuncNode* caller : world.callers()) {
        std::set<std::string>& filed = World::callsFb(*caller) ? linked : elsewhere;
        for (const Connection* link : caller->connections.items()) {
            if (!borne.count(link->identifier.value()) && !namesNoInput(link->identifier.value()))
                filed.insert(link->identifier.value());
        }
    }
    std::string broken;
    if (followed && world.checkedFunction.get() == fb && !world.undone) {
        std::set<std::string> lost;
        for (const auto& [box, before] : world.checkedInputs) {
            const ParamInput* input = box.get();
            if (!input)
                continue;
            const bool stands = fb->paramInputs.indexOf(input) >= 0;
            // Renamed, the links stay at the name it had.
            if (input->identifier.value() != before)
                world.linksMayStay.insert(before);
            if (!stands)
                lost.insert(input->identifier.value());
        }
        for (const std::string& identifier : lost)
            world.linksMayStay.erase(identifier);
        for (const std::string& identifier : linked) {
            if (!world.linksMayStay.count(identifier))
                broken += "a caller keeps links at " + identifier
                    + ", which no input of the function bears and no rename left behind\n";
        }
    } else if (followed && world.checkedFunction.get() == fb) {
        for (const auto& [box, before] : world.checkedInputs)
            world.linksMayStay.insert(before);
    } else {
        // The function came (or another took its name): what the links
        // name then stays.
        world.linksMayStay = linked;
    }
    world.linksMayStay.insert(linked.begin(), linked.end());
    world.linksMayStay.insert(elsewhere.begin(), elsewhere.end());
    world.checkedFunction.reset(followed ? fb : nullptr);
    world.checkedInputs.clear();
    if (followed) {
        for (ParamInput* input : fb->paramInputs.items())
            world.checkedInputs.emplace_back(Ptv::Data::DataPointerBox<ParamInput>(input), input->identifier.value());
    }
    return broken;
}

/// What the synchronisation of each caller promises, and its controller
/// against one built afresh on the data (which stays).
std::string callersBroken(World& world)
{
    std::ostringstream broken;
    broken << linksLeftBroken(world);
    for (FuncNode* caller : world.callers()) {
        const std::string at = "caller " + std::to_string(caller->uid.value()) + ": ";
        Behavior::SyncFunctionInstance* sync = world.services.functionInstances->behaviourOf(caller);
        if (!sync) {
            broken << at << "has no synchronisation\n";
            continue;
        }
        Behavior::SyncFunctionInstance fresh;
        fresh.attach(caller, nullptr);
        // A function gone with none of its name left may be kept until an
        // undo brings it back.
        if (fresh.function() ? sync->function() != fresh.function()
                             : sync->function() && sync->function()->isAttachedToRoot())
            broken << at << "its synchronisation follows another function than the URL names\n";
    }
    // A ghost keeps the connectors of the links it had when it lost its
    // function, which one built afresh has not.
    if (!world.fb() || !world.fb()->isAttachedToRoot())
        return broken.str();
    const std::string live = callersText(world);
    if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(world.body())) {
        world.body()->removeListener(listener);
        delete listener;
    }
    const std::string rebuilt = callersText(world);
    if (live != rebuilt)
        broken << "the callers' controllers are not ones built afresh:\n" << live << "against\n" << rebuilt;
    return broken.str();
}

/// The listener of the called function's inputs that, armed, renames an
/// input, adds one or removes one inside the delivery.
struct FunctionEditingListener
{
    explicit FunctionEditingListener(World& world)
        : world(world)
    {
        bridge.connect([this](const Ptv::Data::DataMessage& message) {
            ModificationContext* context = ModificationContext::ofCommand(message.context);
            Function* fb = this->world.fb();
            if (this->world.afterFailure && context)
                this->world.heardFailure = true;
            if (!this->world.listenerArmed || !context || !fb || !fb->isAttachedToRoot())
                return;
            this->world.listenerArmed = false;
            const std::vector<ParamInput*> inputs = itemsOf(fb->paramInputs);
            switch (this->world.pick(3)) {
            case 0:
                if (!inputs.empty())
                    this->world.any(inputs)->identifier.setValue(*context, this->world.name("l"));
                break;
            case 1: {
                const std::size_t at = this->world.pick(inputs.size() + 1);
                fb->paramInputs.insert(*context, at, newFunctionInput(this->world));
                break;
            }
            default:
                if (!inputs.empty())
                    fb->paramInputs.eraseObject(*context, this->world.any(inputs));
                break;
            }
        });
    }
    void follow()
    {
        Function* fb = world.fb();
        if (fb == box.get())
            return;
        stop();
        if (fb) {
            fb->paramInputs.addListener(bridge);
            box = Ptv::Data::DataPointerBox<Function>(fb);
        }
    }
    void stop()
    {
        if (Function* followed = box.get())
            followed->paramInputs.removeListener(&bridge);
        box.reset();
    }
    ~FunctionEditingListener() { stop(); }

    World& world;
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::OwnChanges> bridge;
    Ptv::Data::DataPointerBox<Function> box;
};

/// Takes several steps back (InstanceEditDraws::takeBackSeveral), checking
/// after each undo, redo and new edit the promises, the controllers against
/// whole and fresh builds, and the refresh work against the bound of a
/// step of its own: each of them is one more refresh of every controller,
/// so a step that takes k steps back may take, besides its own, the bound
/// of a step for each of its 2k undos and redos and of its new edits.
std::string takeBackSeveral(World& world, InstanceEditDraws::History& history,
                            const InstanceEditDraws::TakeBack& take, const std::vector<Operation>& table)
{
    auto shownLast = controllerLines(world);
    std::uint64_t workLast = Ptv::MVXDataControl::Detail::instanceRefreshWork();
    std::uint64_t wholeLast = wholeBuildWork(world);
    return InstanceEditDraws::takeBackSeveral(
        world, world.services, history, take, table, [&world] { return dataText(world); },
        [&](const std::string& operation) {
            const std::uint64_t work = Ptv::MVXDataControl::Detail::instanceRefreshWork() - workLast;
            std::string broken = promisesBroken(world);
            if (broken.empty())
                broken = controllersBroken(world);
            if (broken.empty() && instancedGraph(world))
                broken = freshBuildBroken(world);
            auto shown = controllerLines(world);
            const std::uint64_t controllers = std::max(shownLast.size(), shown.size());
            const std::uint64_t whole = std::max(wholeLast, wholeBuildWork(world));
            const std::uint64_t allowed = kWorkPerController * world.itemsEdited * controllers
                + kWorkPerChangedLine * changedLines(shownLast, shown)
                + (followedByWholeBuilds(operation) ? 3 * controllers * whole : 0);
            if (broken.empty() && work > allowed)
                broken = "the controllers' refreshes took " + std::to_string(work) + " units of work, "
                    + std::to_string(allowed) + " allowed for what changed in them";
            shownLast = std::move(shown);
            workLast = Ptv::MVXDataControl::Detail::instanceRefreshWork();
            wholeLast = wholeBuildWork(world);
            return broken;
        });
}

} // namespace

std::vector<std::string> editOperations()
{
    return InstanceEditDraws::rowNames(operations());
}

EditRun runEditSeed(unsigned seed, std::size_t steps, std::size_t size)
{
    EditRun run;
    World world(seed);
    build(world, size);
    EditingListener listener(world);
    // INSTANCE_EDITS_EVERY_STEP compares with a fresh build after every
    // step, to find the step where a divergence begins.
    const bool everyStep = std::getenv("INSTANCE_EDITS_EVERY_STEP") != nullptr;
    const std::vector<Operation>& table = operations();
    // Held here, so that its commands go before the world's data.
    InstanceEditDraws::History history;
    for (std::size_t number = 0; number < steps; ++number) {
        const InstanceEditDraws::Step<World> step = InstanceEditDraws::drawStep(world, table, listener, seed, number);
        const Operation* operation = &step.operation;
        const std::string& what = step.what;
        if (std::getenv("INSTANCE_EDITS_DEBUG")) {
            std::mt19937 next = world.random;
            std::fprintf(stderr, "%s (next draw %u)\n%s", what.c_str(), unsigned(next()), dataText(world).c_str());
        }
        // The refresh work of a frame's run, against what changed in what
        // the controllers show at each end of each of its parts.
        struct Measure
        {
            std::map<std::uint32_t, std::vector<std::string>> shownBefore;
            std::map<std::uint32_t, std::vector<std::string>> shownLast;
            std::size_t changedBetween = 0;
            std::uint64_t wholeBefore = 0;
            std::uint64_t workPerController = kWorkPerController;
            std::uint64_t workBefore = 0;
            std::uint64_t work = 0;
        };
        const auto measureFrom = [&](Measure& measure) {
            measure.shownBefore = controllerLines(world);
            measure.shownLast = measure.shownBefore;
            world.betweenParts = [&world, &measure] {
                auto shown = controllerLines(world);
                measure.changedBetween += changedLines(measure.shownLast, shown);
                measure.shownLast = std::move(shown);
            };
            measure.wholeBefore = wholeBuildWork(world);
            measure.workBefore = Ptv::MVXDataControl::Detail::instanceRefreshWork();
        };
        const auto measureTo = [&](Measure& measure) {
            measure.work = Ptv::MVXDataControl::Detail::instanceRefreshWork() - measure.workBefore;
            world.betweenParts = nullptr;
            world.listenerArmed = false;
        };
        const auto overBound = [&](const Measure& measure) -> std::string {
            const auto shownAfter = controllerLines(world);
            const std::uint64_t controllers = std::max(measure.shownBefore.size(), shownAfter.size());
            const std::uint64_t allowed =
                measure.workPerController * world.itemsEdited * controllers
                + kWorkPerChangedLine * (measure.changedBetween + changedLines(measure.shownLast, shownAfter))
                + (followedByWholeBuilds(operation->name)
                       ? 3 * controllers * std::max(measure.wholeBefore, wholeBuildWork(world))
                       : 0);
            run.worstShareOfBound = std::max(run.worstShareOfBound, allowed == 0 ? double(measure.work)
                                                                                 : double(measure.work) / double(allowed));
            if (measure.work > allowed)
                return "the controllers' refreshes took " + std::to_string(measure.work) + " units of work, "
                    + std::to_string(allowed) + " allowed for what changed in them";
            return {};
        };
        const auto edit = [&](ModificationContext& context) { operation->run(world, context); };
        std::string broken;
        // The edit first in a frame that takes it back, when one was drawn:
        // the frame's promise, the instances' and their controllers', and
        // the bound of its work hold after it as after a step.
        if (world.failingFirst) {
            Measure first;
            measureFrom(first);
            broken = InstanceEditDraws::runFailingFirst(
                world.services, world, listener, edit, InstanceEditDraws::descriptionGrows(world.a),
                [&world] { return dataText(world); }, world.betweenParts, [&]() -> std::string {
                    measureTo(first);
                    if (std::string promises = promisesBroken(world); !promises.empty())
                        return promises;
                    if (std::string controllers = controllersBroken(world); !controllers.empty())
                        return controllers;
                    return overBound(first);
                });
            world.betweenParts = nullptr;
        }
        Measure measure;
        // An undo after an edit cancelled after its delivery: two refreshes
        // more, the cancelled edit's delivery and its rollback.
        measure.workPerController = kWorkPerController + (world.undoneAfterCancelled ? 2 * kWorkPerRefresh : 0);
        measureFrom(measure);
        const std::string dataBefore = dataText(world);
        const std::mt19937 draws = world.random;
        const unsigned names = world.names;
        QSharedPointer<Ptv::Core::IUndoableCommand> standing;
        if (broken.empty())
            broken = runInFrame(world, step.frame, edit, standing);
        measureTo(measure);
        if (broken.empty())
            history.record(standing, step.frame, operation->name, dataBefore, dataText(world), draws, names,
                           world.itemsEdited);
        if (broken.empty())
            broken = promisesBroken(world);
        if (broken.empty()) {
            broken = controllersBroken(world);
            // Whether one built afresh agrees with the live one, besides.
            if (!broken.empty() && instancedGraph(world))
                broken += freshBuildBroken(world);
        }
        // A ghost keeps the connectors of the graph it lost with their
        // links, which one built afresh has not.
        if (broken.empty() && (number % 8 == 7 || number + 1 == steps || everyStep) && instancedGraph(world))
            broken = freshBuildBroken(world);
        if (broken.empty())
            broken = overBound(measure);
        if (broken.empty()) {
            const InstanceEditDraws::TakeBack take =
                InstanceEditDraws::drawTakeBack(seed, number, history.done.size());
            if (take.undone > 0)
                broken = takeBackSeveral(world, history, take, table);
        }
        run.largestState = std::max(run.largestState, stateSize(world));
        run.steps = number + 1;
        if (!broken.empty()) {
            run.failure = what + ": " + broken;
            return run;
        }
    }
    return run;
}

void runEditSteps(const std::string& name, std::size_t size, std::size_t steps)
{
    World world(1);
    build(world, size);
    const Operation* operation = nullptr;
    for (const Operation& candidate : operations()) {
        if (candidate.name == name)
            operation = &candidate;
    }
    if (!operation)
        return;
    for (std::size_t number = 0; number < steps; ++number)
        world.services.edit([&](ModificationContext& context) { operation->run(world, context); });
}

std::vector<std::string> functionEditOperations()
{
    return InstanceEditDraws::rowNames(functionOperations());
}

EditRun runFunctionEditSeed(unsigned seed, std::size_t steps, std::size_t size)
{
    World world(seed);
    buildFunctions(world, size);
    FunctionEditingListener listener(world);
    return InstanceEditDraws::runSteps(
        world, world.services, listener, seed, steps, functionOperations(),
        InstanceEditDraws::descriptionGrows(world.a), [&world] { return dataText(world); },
        [&world] { return callersBroken(world); },
        [&world] {
            std::size_t state = 0;
            if (const Function* fb = world.fb())
                state += fb->paramInputs.size();
            for (const FuncNode* caller : world.callers())
                state += caller->connections.size();
            return state;
        });
}

} // namespace InstanceEditTest
