#include "moduledatacontrol/ModuleReferencedGraphConnection.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <QCoreApplication>

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"
#include "data/FindParent.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "module/PluginDesc.h"
#include "module/PropertyDesc.h"
#include "module/QualifiedName.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "moduledatacontrol/ModuleGraphIOListener.h"
#include "moduledatacontrol/ModuleGraphPluginDesc.h"
#include "moduledatacontrol/ModuleGraphPluginDescUpdater.h"
#include "moduledatacontrol/ModuleNodeController.h"
#include "moduledatacontrol/ModuleOperandController.h"
#include "mvxdata/content/Connection.h"

namespace Zel::ModuleDataControl {

using Ptv::Module::PluginDesc;
using Ptv::Module::PropertyDesc;
using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;
using Zel::MDLData::Content::MDLGraphNodeImplementationMDLGraphInstance;

namespace {

QString ghostText(const char* text, const std::string& name)
{
    return QCoreApplication::translate("Zel::ModuleDataControl::ModuleNodeController", text)
        .arg(QString::fromStdString(name));
}

/// The inputs of the node that have a connection.
std::unordered_set<std::string> connectedInputs(const MDLGraphNode& node)
{
    std::unordered_set<std::string> inputs;
    for (const auto* connection : node.connections.items())
        inputs.insert(connection->identifier.value());
    return inputs;
}

/// The uids of the node's outputs that feed a node of its graph.
std::unordered_set<std::uint32_t> connectedOutputUids(const MDLGraphNode& node)
{
    std::unordered_set<std::uint32_t> outputs;
    const auto* graph = Ptv::Data::findParent<MDLGraph>(&node);
    if (!graph)
        return outputs;
    const std::uint32_t uid = node.uid.value();
    for (const MDLGraphNode* other : graph->nodes.items()) {
        for (const auto* connection : other->connections.items()) {
            if (connection->connRef.value() == uid)
                outputs.insert(connection->connRefOutput.value());
        }
    }
    return outputs;
}

MDLGraphNodeImplementationMDLGraphInstance* graphInstanceOf(const MDLGraphNode* node)
{
    return node ? node->implementation.childAs<MDLGraphNodeImplementationMDLGraphInstance>() : nullptr;
}

/// The connections of this thread that follow a live graph whose controller
/// could not be had yet (it was being built: the instance closes a cycle of
/// instanced graphs), by graph; each connection waits for one graph at most.
struct ControllerWaits
{
    std::unordered_map<const MDLGraph*, std::vector<ModuleReferencedGraphConnection*>> byGraph;
    std::unordered_map<const ModuleReferencedGraphConnection*, const MDLGraph*> graphOf;
};

ControllerWaits& controllerWaits()
{
    static thread_local ControllerWaits waits;
    return waits;
}

} // namespace

ModuleReferencedGraphConnection::ModuleReferencedGraphConnection(ModuleNodeController& node,
                                                                 std::shared_ptr<PluginDesc>& pluginDesc)
    : m_node(node)
    , m_pluginDesc(pluginDesc)
{
}

ModuleReferencedGraphConnection::~ModuleReferencedGraphConnection()
{
    leaveControllerWait();
    m_graphConnections.clear();
    m_aliveConnection.disconnect();
    m_updater.reset();
    m_notifier.reset();
}

std::string ModuleReferencedGraphConnection::getReferencedGraphUrl(const MDLGraphNode* node)
{
    const auto* instance = graphInstanceOf(node);
    return instance ? instance->path.value() : std::string();
}

void ModuleReferencedGraphConnection::waitForController(const MDLGraph* graph)
{
    ControllerWaits& waits = controllerWaits();
    const auto [entry, added] = waits.graphOf.emplace(this, graph);
    if (!added) {
        if (entry->second == graph)
            return;
        // Each connection follows one graph: the wait for another one ends.
        entry->second = graph;
    }
    waits.byGraph[graph].push_back(this);
}

void ModuleReferencedGraphConnection::leaveControllerWait()
{
    // The graph's list keeps the entry until the graph's controller is
    // made; the entry counts only while the connection waits for it.
    controllerWaits().graphOf.erase(this);
}

void ModuleReferencedGraphConnection::graphControllerMade(const MDLGraph* graph)
{
    ControllerWaits& waits = controllerWaits();
    const auto found = waits.byGraph.find(graph);
    if (found == waits.byGraph.end())
        return;
    // A snapshot: a connection may end, or wait anew, while another one
    // connects (its announcements run slots).
    const std::vector<ModuleReferencedGraphConnection*> waiting = std::move(found->second);
    waits.byGraph.erase(found);
    for (ModuleReferencedGraphConnection* connection : waiting) {
        const auto entry = waits.graphOf.find(connection);
        if (entry == waits.graphOf.end() || entry->second != graph)
            continue;
        waits.graphOf.erase(entry);
        connection->connectToReferenceGraph();
    }
}

void ModuleReferencedGraphConnection::start()
{
    // A live graph whose controller cannot be had yet is being built: the
    // node closes a cycle of graphs instancing one another (or instances its
    // own graph). Its description, made without the graph's inputs and
    // outputs, is the ghost one, as for a graph that is missing, until the
    // graph's controller is made and the node follows it.
    if (const auto described = std::dynamic_pointer_cast<ModuleGraphPluginDesc>(m_pluginDesc)) {
        MDLGraph* graph = described->getGraph().get();
        if (graph && graph->isAttachedToRoot()
            && !ModuleGraphController::findController(ModuleGraphController::ObjectBox(graph)))
            m_pluginDesc.reset();
    }
    if (auto* instance = graphInstanceOf(m_node.getMDLNode())) {
        m_instanceListener.connect([this](const Ptv::Data::DataMessage&) {
            setReferenceGraphPath(getReferencedGraphUrl(m_node.getMDLNode()));
        });
        instance->path.addListener(m_instanceListener);
    }
    setReferenceGraphPath(getReferencedGraphUrl(m_node.getMDLNode()));
}

void ModuleReferencedGraphConnection::setReferenceGraphPath(const std::string& url)
{
    // A slot of the node's announcements may end the node, and this
    // connection with it.
    const Ptv::Core::LifeGuard alive(&m_node);
    disconnectFromReferenceGraph();
    if (!alive)
        return;
    if (!m_notifier || m_notifier->getUrl().toStdString() != url) {
        m_aliveConnection.disconnect();
        m_notifier = std::make_unique<MDLGraphIsAliveChangeNotifier>(QString::fromStdString(url));
        m_aliveConnection = m_notifier->isAliveChanged.connect(
            [this](bool alive, Ptv::Data::ModificationContext*) { onAliveChanged(alive); });
    }
    connectToReferenceGraph();
}

void ModuleReferencedGraphConnection::onAliveChanged(bool alive)
{
    if (alive)
        connectToReferenceGraph();
    else
        disconnectFromReferenceGraph();
}

void ModuleReferencedGraphConnection::connectToReferenceGraph()
{
    ModuleGraphController* graphController = getReferencedGraphController();
    if (!graphController) {
        // A live graph without a controller yet is being built: the node
        // follows it once its controller is made.
        const GraphBox graph = getReferencedGraph();
        if (graph && graph->isAttachedToRoot())
            waitForController(graph.get());
    }
    if (graphController) {
        leaveControllerWait();
        m_updater = std::make_unique<ModuleGraphPluginDescUpdater>(graphController, m_pluginDesc);
        // One set of relays at a time: a reconnection must not repeat them.
        m_graphConnections.clear();
        const auto relay = [this] { Q_EMIT m_node.guiInfosChanged(); };
        m_graphConnections.emplace_back(graphController->identifierChanged.connect(relay));
        m_graphConnections.emplace_back(graphController->labelChanged.connect(relay));
        m_graphConnections.emplace_back(graphController->descriptionChanged.connect(relay));
        if (m_pluginDesc)
            rebuildPluginDescFromGraph(m_pluginDesc, *graphController);
        const Ptv::Core::LifeGuard alive(&m_node);
        Q_EMIT m_node.guiInfosChanged();
        if (!alive)
            return;
    }
    MDLGraphNode* node = m_node.getMDLNode();
    if (auto* instance = graphInstanceOf(node))
        applyGhostGraph(m_pluginDesc, *instance);
}

void ModuleReferencedGraphConnection::disconnectFromReferenceGraph()
{
    leaveControllerWait();
    m_updater.reset();
    const MDLGraphNode* node = m_node.getMDLNode();
    if (node && node->isAttachedToRoot())
        Q_EMIT m_node.guiInfosChanged();
}

ModuleReferencedGraphConnection::GraphBox ModuleReferencedGraphConnection::getReferencedGraph() const
{
    return m_notifier ? m_notifier->getWatcher().graph : GraphBox();
}

ModuleGraphController* ModuleReferencedGraphConnection::getReferencedGraphController() const
{
    const GraphBox graph = getReferencedGraph();
    if (!graph || !graph->isAttachedToRoot())
        return nullptr;
    return ModuleGraphController::getController(ModuleGraphController::ObjectBox(graph.get()));
}

void ModuleReferencedGraphConnection::rebuildPluginDescFromGraph(std::shared_ptr<PluginDesc>& desc,
                                                                 ModuleGraphController& graphController)
{
    if (!desc)
        return;
    // Held for the announcements: a listener may drop the last other owner
    // of the description.
    const std::shared_ptr<PluginDesc> held = desc;
    // A slot's exception leaves once the outputs are made too; a slot that
    // ends the graph ends the rebuild.
    const Ptv::Core::LifeGuard alive(&graphController);
    Ptv::Core::FirstFailure failure;
    failure.run([&] { rebuildPluginDescTable(*held, Ptv::Module::IOTypeInput, graphController.getInputsListener()); });
    if (alive)
        failure.run(
            [&] { rebuildPluginDescTable(*held, Ptv::Module::IOTypeOutput, graphController.getOutputsListener()); });
    failure.rethrow();
}

void ModuleReferencedGraphConnection::rebuildPluginDescTable(PluginDesc& desc, Ptv::Module::IOType type,
                                                             const ModuleGraphIOListener& listener, bool announced)
{
    // The table is made whole before anything is announced, and the
    // announcements read nothing of the listener: a slot may end the graph
    // (and the listener with it) or edit its IOs meanwhile.
    std::vector<std::shared_ptr<PropertyDesc>> properties;
    properties.reserve(listener.graphIOs().size());
    for (const auto& record : listener.graphIOs()) {
        if (auto property = ModuleGraphIOListener::createPropertyDesc(type, record))
            properties.push_back(std::move(property));
    }
    auto& table = desc.getProperties(type);
    table.clear();
    std::vector<std::string> added;
    added.reserve(properties.size());
    for (auto& property : properties) {
        std::string name = property->getName();
        if (table.add(std::move(property)))
            added.push_back(std::move(name));
    }
    if (!announced)
        return;
    // A slot's exception silences no later announcement: it leaves once
    // the table's change is announced.
    auto& renamed = type == Ptv::Module::IOTypeInput ? desc.inputRenamed : desc.outputRenamed;
    Ptv::Core::FirstFailure failure;
    for (const std::string& name : added)
        failure.run([&] { renamed.emit(name, name); });
    failure.run([&] { (type == Ptv::Module::IOTypeInput ? desc.inputsChanged : desc.outputsChanged).emit(); });
    failure.rethrow();
}

void ModuleReferencedGraphConnection::applyGhostGraph(std::shared_ptr<PluginDesc>& desc,
                                                      MDLGraphNodeImplementationMDLGraphInstance& implementation)
{
    const auto* node = Ptv::Data::findParent<MDLGraphNode>(&implementation);
    if (!desc) {
        desc = std::make_shared<PluginDesc>(Ptv::Module::removeTrailingScope(implementation.path.value()),
                                            "module_graph_instance");
        desc->getMetadata().setDisplayName("Ghost Graph");
        desc->getMetadata().setDescription("Represents a graph which cannot be located in any of the loaded Packages");
    }
    if (!node)
        return;
    // The node's links are read once for all the operands and bridgings.
    const std::unordered_set<std::string> inputs = connectedInputs(*node);
    for (auto* operand : implementation.operands.items()) {
        const std::string& name = operand->name.value();
        if (desc->getInputs().get(name) || inputs.count(name) == 0)
            continue;
        const Ptv::Module::Type type =
            ModuleOperandController(ModuleOperandController::OperandBox(operand)).getType();
        auto ghost = std::make_shared<PropertyDesc>(name, type);
        ghost->getMetadata().setDisplayName(ghostText("Ghost input: %1", name).toStdString());
        desc->addInput(std::move(ghost));
    }
    const std::unordered_set<std::uint32_t> outputs =
        implementation.outputBridgings.empty() ? std::unordered_set<std::uint32_t>() : connectedOutputUids(*node);
    for (const auto* bridging : implementation.outputBridgings.items()) {
        const std::string& name = bridging->identifier.value();
        if (desc->getOutputs().get(name) || outputs.count(bridging->uid.value()) == 0)
            continue;
        auto ghost = std::make_shared<PropertyDesc>(name, Ptv::Module::Type(Ptv::Module::Type::KindVoid));
        ghost->getMetadata().setDisplayName(ghostText("Ghost output: %1", name).toStdString());
        desc->addOutput(std::move(ghost));
    }
}

} // namespace Zel::ModuleDataControl
