// What the random testers of the MDL and module graphs' instance nodes of a
// compositing graph share: both edit a package holding the instanced graph
// "Comp" and a spare graph, and an MDL graph whose nodes link to and from
// the instances. The edits of the graphs' outputs and inputs and of the
// nodes' links (list targets and rows of their tables: the instances'
// check, scripts/check-instance-edits.sh, reads the rows of the functions
// below that a tester's table calls), the listener that edits the
// instanced graph during a delivery, the probe of whom an instance
// follows, and the run of a seed's steps.
//
// A tester's world derives from InstanceEditDraws::Draws and has
// `compGraph()` and `spareGraph()` (null when gone), `graphs()` (the
// package's compositing graphs), `nodeOf(uid)` (a node of the MDL graph),
// the next uid to give, `nextUid`, and whether its connectable inputs hold
// a default value as its value inputs do, `connectableInputsHoldValues`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "core/IUndoableCommand.h"
#include "data/BaseObject.h"
#include "data/DataMessage.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "data/XmlDataWriter.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/ParamInput.h"
#include "support/InstanceEditDraws.h"

namespace CompositingInstanceEdits {

using InstanceEditDraws::itemsOf;
using InstanceEditDraws::ListTarget;
using InstanceEditDraws::Operation;
using Ptv::Data::BaseObject;
using Ptv::Data::ContainerListBase;
using Ptv::Data::DataPointerBox;
using Ptv::Data::ModificationContext;
using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::Graph;
using Ptv::MVXData::Content::GraphOutput;
using Ptv::MVXData::Content::ParamInput;
using Zel::MDLData::Content::MDLGraphNode;

/// A new output of a new name and uid.
template <typename World>
GraphOutput* newOutput(World& world)
{
    auto* output = new GraphOutput();
    output->identifier.setValueNoHistory(world.name("n"));
    output->uid.setValueNoHistory(world.nextUid++);
    return output;
}

/// A new input: a value input holds a default value (a connectable one too
/// where the world says so: it may become a value input).
template <typename World>
ParamInput* newInput(World& world, const std::string& identifier, bool connectable)
{
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory(identifier);
    input->uid.setValueNoHistory(world.nextUid++);
    input->isConnectable.setValueNoHistory(connectable);
    input->type.setValueNoHistory(connectable ? 1u : 256u);
    if (!connectable || World::connectableInputsHoldValues) {
        auto* value = new Ptv::MVXData::Content::ConstantValueFloat1();
        value->setValueNoHistory(Ptv::Data::Vec<float, 1>(0.5F));
        input->defaultValue.setNoHistory(value);
    }
    return input;
}

/// A new input of a new name, connectable by turns.
template <typename World>
ParamInput* newInput(World& world)
{
    const std::string identifier = world.name("p");
    return newInput(world, identifier, world.pick(3) == 0);
}

/// The spare graph "Spare" (uid 21): the value input "y0" and the output
/// "x0".
template <typename World>
Graph* newSpareGraph(World& world)
{
    auto* spare = new Graph();
    spare->identifier.setValueNoHistory("Spare");
    spare->uid.setValueNoHistory(21);
    spare->paramInputs.pushBackNoHistory(newInput(world, "y0", false));
    GraphOutput* output = newOutput(world);
    output->identifier.setValueNoHistory("x0");
    spare->graphOutputs.pushBackNoHistory(output);
    return spare;
}

/// The link, reading the output of the node (the uids of both).
inline Connection* reading(Connection* link, std::pair<std::uint32_t, std::uint32_t> source)
{
    link->connRef.setValueNoHistory(source.first);
    link->connRefOutput.setValueNoHistory(source.second);
    return link;
}

/// Mostly the instanced graph, now and then any of the package's.
template <typename World>
Graph* anyGraph(World& world)
{
    return world.pick(4) != 0 && world.compGraph() ? world.compGraph() : world.any(world.graphs());
}

/// An input of `anyGraph`, or null.
template <typename World>
ParamInput* anyInput(World& world)
{
    Graph* graph = anyGraph(world);
    return graph ? world.any(itemsOf(graph->paramInputs)) : nullptr;
}

/// The nodes of those uids that stand, in that order.
template <typename World>
std::vector<MDLGraphNode*> nodesOf(const World& world, std::initializer_list<std::uint32_t> uids)
{
    std::vector<MDLGraphNode*> nodes;
    for (const std::uint32_t uid : uids) {
        if (MDLGraphNode* node = world.nodeOf(uid))
            nodes.push_back(node);
    }
    return nodes;
}

/// A link of one of the nodes.
template <typename World>
Connection* anyLink(World& world, const std::vector<MDLGraphNode*>& holders)
{
    MDLGraphNode* node = world.any(holders);
    return node ? world.any(itemsOf(node->connections)) : nullptr;
}

/// The list targets of the instanced graph's outputs and inputs (moved to
/// the spare graph's and back).
template <typename World>
std::vector<ListTarget<World>> graphListTargets()
{
    return {
        {"Graph::graphOutputs",
         [](World& w) -> ContainerListBase* { return w.compGraph() ? &w.compGraph()->graphOutputs : nullptr; },
         [](World& w) -> ContainerListBase* { return w.spareGraph() ? &w.spareGraph()->graphOutputs : nullptr; },
         [](World& w) -> BaseObject* { return newOutput(w); }},
        {"Graph::paramInputs",
         [](World& w) -> ContainerListBase* { return w.compGraph() ? &w.compGraph()->paramInputs : nullptr; },
         [](World& w) -> ContainerListBase* { return w.spareGraph() ? &w.spareGraph()->paramInputs : nullptr; },
         [](World& w) -> BaseObject* { return newInput(w); }},
    };
}

/// A row for each list edit of each target: those of the instanced graph's
/// outputs and inputs weigh 3, the others 1.
template <typename World>
std::vector<Operation<World>> listRows(const std::vector<ListTarget<World>>& targets)
{
    std::vector<Operation<World>> rows;
    InstanceEditDraws::addListRows<World>(rows, targets, [](const std::string& target) {
        return target == "Graph::graphOutputs" || target == "Graph::paramInputs" ? 3 : 1;
    });
    return rows;
}

/// The list target of the links of the nodes `holders` gives (moved to
/// another's and back), making new ones by `newLink`.
template <typename World>
ListTarget<World> linkListTarget(std::vector<MDLGraphNode*> (*holders)(const World&), Connection* (*newLink)(World&))
{
    const auto links = [holders](World& w) -> ContainerListBase* {
        MDLGraphNode* node = w.any(holders(w));
        return node ? &node->connections : nullptr;
    };
    return {"MDLGraphNode::connections", links, links, [newLink](World& w) -> BaseObject* { return newLink(w); }};
}

/// The rows of the changes of the outputs', the inputs' and the graphs'
/// attributes: an output renamed (of the weight given), an input renamed
/// or two swapping their names, or one taking the name of another removed
/// (the two `pickInputs` draws, the first null when there is none), an input's type and connectability changed, and a
/// graph renamed away from the instanced one's name or another renamed to
/// it.
template <typename World>
void addGraphRows(std::vector<Operation<World>>& rows, int outputWeight,
                  std::pair<ParamInput*, ParamInput*> (*pickInputs)(World&))
{
    // An output renamed, or now and then two of one graph swapping their
    // names in one edit.
    rows.push_back({"GraphOutput::identifier.setValue", outputWeight, [](World& w, ModificationContext& c) {
                        Graph* graph = anyGraph(w);
                        InstanceEditDraws::renameOrSwapNames(
                            w, c, graph ? w.any(itemsOf(graph->graphOutputs)) : nullptr,
                            [&w, graph] { return w.any(itemsOf(graph->graphOutputs)); }, "r");
                    }});
    rows.push_back({"ParamInput::identifier.setValue", 6, [pickInputs](World& w, ModificationContext& c) {
                        const auto [input, other] = pickInputs(w);
                        if (!input)
                            return;
                        if (other && other != input && w.pick(3) == 0) {
                            InstanceEditDraws::swapOrTakeName(w, c, input, other);
                        } else {
                            input->identifier.setValue(c, w.name("q"));
                        }
                    }});
    rows.push_back({"ParamInput::type.setValue", 2, [](World& w, ModificationContext& c) {
                        if (ParamInput* input = anyInput(w))
                            input->type.setValue(c, input->type.value() == 256u ? 16u : 256u);
                    }});
    rows.push_back({"ParamInput::isConnectable.setValue", 3, [](World& w, ModificationContext& c) {
                        if (ParamInput* input = anyInput(w))
                            input->isConnectable.setValue(c, !input->isConnectable.value());
                    }});
    rows.push_back({"Graph::identifier.setValue", 2, [](World& w, ModificationContext& c) {
                        if (Graph* graph = w.any(w.graphs()))
                            graph->identifier.setValue(c, graph->identifier.value() == "Comp" ? w.name("g")
                                                                                               : std::string("Comp"));
                    }});
    // An output or an input made by the data controller, at any place.
    rows.push_back({"DataController::createGraphOutput", 2, [](World& w, ModificationContext& c) {
                        if (Graph* graph = anyGraph(w))
                            Ptv::MVXDataControl::DataController::createGraphOutput(
                                c, *graph, QString::fromStdString(w.name("d")), w.nextUid++,
                                w.pick(graph->graphOutputs.size() + 1));
                    }});
    rows.push_back({"DataController::createParamInput", 2, [](World& w, ModificationContext& c) {
                        if (Graph* graph = anyGraph(w)) {
                            const unsigned int type = w.pick(2) == 0 ? 16u : 256u;
                            const bool connectable = w.pick(2) == 0;
                            Ptv::MVXDataControl::DataController::createParamInput(
                                c, graph->paramInputs, type, connectable, QString::fromStdString(w.name("d")),
                                w.nextUid++, w.pick(graph->paramInputs.size() + 1));
                        }
                    }});
}

/// The data controller's package item rows of the package's content target
/// of the table's, the instanced graph's name "Comp" taken or free, with
/// the outputs and inputs of the graphs now and then among the objects
/// removed (not the data controller's to remove: skipped).
template <typename World>
void addCompositingPackageRows(std::vector<Operation<World>>& rows, const std::vector<ListTarget<World>>& targets)
{
    InstanceEditDraws::addPackageItemRows<World>(
        rows, InstanceEditDraws::targetNamed(targets, "Package::content"), "Comp", [](World& w) {
            std::vector<BaseObject*> removable;
            if (Graph* graph = anyGraph(w)) {
                if (GraphOutput* output = w.any(itemsOf(graph->graphOutputs)))
                    removable.push_back(output);
                if (ParamInput* input = w.any(itemsOf(graph->paramInputs)))
                    removable.push_back(input);
            }
            return removable;
        });
}

/// The rows of the changes of the links of the nodes `holders` gives: a
/// link renamed, and one led to another node (its node and output uids
/// drawn by `anySource`).
template <typename World>
void addLinkRows(std::vector<Operation<World>>& rows, std::vector<MDLGraphNode*> (*holders)(const World&),
                 std::pair<std::uint32_t, std::uint32_t> (*anySource)(World&))
{
    rows.push_back({"Connection::identifier.setValue", 1, [holders](World& w, ModificationContext& c) {
                        if (Connection* link = anyLink(w, holders(w)))
                            link->identifier.setValue(c, w.name("c"));
                    }});
    rows.push_back({"Connection::connRef.setValue", 1, [holders, anySource](World& w, ModificationContext& c) {
                        Connection* link = anyLink(w, holders(w));
                        const auto [source, output] = anySource(w);
                        if (link) {
                            link->connRef.setValue(c, source);
                            link->connRefOutput.setValue(c, output);
                        }
                    }});
}

/// The listener of the instanced graph's outputs and inputs that, armed,
/// renames one, adds one or removes one inside the delivery; it marks a
/// change heard in an edit's own context after that edit failed.
template <typename World>
class GraphEditingListener
{
public:
    explicit GraphEditingListener(World& world)
        : m_world(world)
    {
        m_bridge.connect([this](const Ptv::Data::DataMessage& message) {
            ModificationContext* context = ModificationContext::ofCommand(message.context);
            Graph* graph = m_world.compGraph();
            if (m_world.afterFailure && context)
                m_world.heardFailure = true;
            if (!m_world.listenerArmed || !context || !graph || !graph->isAttachedToRoot())
                return;
            m_world.listenerArmed = false;
            const bool outputs = m_world.pick(2) == 0;
            if (std::getenv("INSTANCE_EDITS_DEBUG"))
                std::fprintf(stderr, "listener edits the %s in %s context\n", outputs ? "outputs" : "inputs",
                             context == m_world.nestedContext ? "the nested" : "an outer");
            ContainerListBase& list =
                outputs ? static_cast<ContainerListBase&>(graph->graphOutputs) : graph->paramInputs;
            switch (m_world.pick(3)) {
            case 0:
                if (outputs && !graph->graphOutputs.empty())
                    m_world.any(itemsOf(graph->graphOutputs))->identifier.setValue(*context, m_world.name("l"));
                else if (!outputs && !graph->paramInputs.empty())
                    m_world.any(itemsOf(graph->paramInputs))->identifier.setValue(*context, m_world.name("l"));
                break;
            case 1: {
                const std::size_t at = m_world.pick(list.size() + 1);
                list.insert(*context, at,
                            outputs ? static_cast<BaseObject*>(newOutput(m_world)) : newInput(m_world));
                break;
            }
            default:
                if (!list.empty())
                    list.eraseObject(*context, list.at(m_world.pick(list.size())));
                break;
            }
        });
    }
    GraphEditingListener(const GraphEditingListener&) = delete;
    GraphEditingListener& operator=(const GraphEditingListener&) = delete;
    ~GraphEditingListener() { stop(); }

    /// Listens to the instanced graph now in the package (again after it
    /// changed).
    void follow()
    {
        Graph* graph = m_world.compGraph();
        if (graph == m_box.get())
            return;
        stop();
        if (graph) {
            graph->graphOutputs.addListener(m_bridge);
            graph->paramInputs.addListener(m_bridge);
            m_box = DataPointerBox<Graph>(graph);
        }
    }
    void stop()
    {
        if (Graph* followed = m_box.get()) {
            followed->graphOutputs.removeListener(&m_bridge);
            followed->paramInputs.removeListener(&m_bridge);
        }
        m_box.reset();
    }

private:
    World& m_world;
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::OwnChanges> m_bridge;
    DataPointerBox<Graph> m_box;
};

/// An object as the package's XML writes it.
inline std::string xmlOf(const BaseObject* object)
{
    QString text;
    Ptv::Data::XmlDataWriter writer(&text);
    writer.writeDocument(object);
    return text.toStdString();
}

/// The names, each after a space (" none" when there is none).
template <typename Names>
std::string joined(const Names& names)
{
    std::string text;
    for (const std::string& name : names)
        text += " " + name;
    return text.empty() ? std::string(" none") : text;
}

/// Runs the change as a command through the services and takes it back;
/// `check` runs between. Returns what the check found broken, and whether
/// the data (`dataText`) came back as before.
template <typename Services>
std::string probe(Services& services, const std::function<std::string()>& dataText,
                  const std::function<void(ModificationContext&)>& change, const std::function<std::string()>& check)
{
    const std::string before = dataText();
    services.executed.clear();
    services.modifier->executeModification(
        [&change](ModificationContext& context) {
            change(context);
            return true;
        },
        QStringLiteral("Probe"));
    std::string broken = check();
    const auto command = services.executed.isEmpty()
        ? nullptr
        : services.executed.last().template dynamicCast<Ptv::Core::IUndoableCommand>();
    if (command && !command->undo())
        broken += "the probe was not taken back\n";
    services.executed.clear();
    if (dataText() != before)
        broken += "the probe taken back left the data otherwise than before it\n";
    return broken;
}

/// Makes `steps` steps of the table from the seed on the world built, the
/// listener of its instanced graph editing now and then; the outer edits of
/// the nested frames grow the package's description
/// (InstanceEditDraws::runSteps tells the rest).
template <typename World, typename Services>
TestSupport::SeedRun runSeed(World& world, Services& services, unsigned seed, std::size_t steps,
                             const std::vector<Operation<World>>& table, Ptv::MVXData::Content::Package* package,
                             const std::function<std::string()>& dataText, const std::function<std::string()>& checked,
                             const std::function<std::size_t()>& stateSize)
{
    GraphEditingListener<World> listener(world);
    return InstanceEditDraws::runSteps(world, services, listener, seed, steps, table,
                                       InstanceEditDraws::descriptionGrows(package), dataText, checked, stateSize);
}

} // namespace CompositingInstanceEdits
