/*
 * Holds the input and output connectors of one graph node and gives access to the layout kept in
 * its data. Inserting or removing a connector raises a signal whose relay also tells the links
 * watching this node. Listeners may change the lists or delete the node while a signal runs, so
 * the removal paths look up the connector again and check that the node is alive. Layout setters
 * go through GraphEdits::run, while changes of display type join the modification already running.
 * The walks follow links from the inputs towards the nodes that feed them.
 */
#include "mvxdatacontrol/graph/NodeController.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <unordered_set>
#include <vector>

#include <QCoreApplication>

#include "core/LifeGuard.h"
#include "data/ContainerListBase.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Node.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/LinkWatches.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

const std::string& uniqueFilterOutputIdentifier()
{
    static const std::string identifier("unique_filter_output");
    return identifier;
}

using Ptv::MVXData::Content::Connection;
using Ptv::MVXData::Content::Node;

// The node data may already be gone, in which case there is no user id to listen to. The relays
// are set here so that the node hears of its own connector changes from the first insertion on.
NodeController::NodeController(const NodeBox& node, GraphController* graphController)
    : m_node(node)
    , m_graphController(graphController)
{
    m_userIdListener.connect(this, &NodeController::onUserIdChanged);
    if (Node* data = m_node.get())
        data->userId.addListener(m_userIdListener);
    inputConnectorInserted.setRelay<&NodeController::relayInputConnectorInserted>(this);
    inputConnectorAboutToBeRemoved.setRelay<&NodeController::relayInputConnectorAboutToBeRemoved>(this);
    outputConnectorInserted.setRelay<&NodeController::relayOutputConnectorInserted>(this);
    outputConnectorAboutToBeRemoved.setRelay<&NodeController::relayOutputConnectorAboutToBeRemoved>(this);
}

// Owns the connectors still in the lists and deletes them, after the watching links have been
// told.
NodeController::~NodeController()
{
    // The links still watching forget this node.
    if (const std::unique_ptr<LinkWatches> watches = std::move(m_linkWatches)) {
        // The watches were moved out of the member first, so a link that calls removeLinkWatch
        // from here finds none and changes nothing. A link with two watches is told twice.
        for (ConnectionController* link : watches->links())
            link->onWatchedNodeGone(this);
    }
    m_inputs.deleteAll();
    m_outputs.deleteAll();
}

ConnectorTypeRecord NodeController::getInputType(const std::string&) const
{
    return {};
}

ConnectorTypeRecord NodeController::getOutputType(const std::string&) const
{
    return {};
}

// Falls back to the plain type of the input; isTypeCompatible asks for the resolved types, so this
// is the one that decides whether a link fits.
ConnectorTypeRecord NodeController::getResolvedInputType(const std::string& identifier) const
{
    return getInputType(identifier);
}

ConnectorTypeRecord NodeController::getResolvedOutputType(const std::string& identifier) const
{
    return getOutputType(identifier);
}

bool NodeController::hasVariableType(const std::string&) const
{
    return false;
}

// Gives the same answer as hasVariableType unless a subclass tells the two apart.
bool NodeController::followsNodeType(const std::string& identifier) const
{
    return hasVariableType(identifier);
}

// Uid 0 also finds the output of a node that has just one; an empty string means that no output
// was found.
std::string NodeController::getOutputIdentifier(std::uint32_t outputUid) const
{
    if (OutputConnectorController* output = getOutputConnectorControllerByUid(outputUid))
        return output->getIdentifier();
    return {};
}

// This node is the source and the target would receive the link. The link is refused when the
// target already feeds this node, directly or through others, or is this node itself, since it
// would close a loop; it is also refused when the same output already goes to that input.
bool NodeController::canConnect(NodeController* target, const std::string& inputIdentifier,
                                std::uint32_t outputUid) const
{
    if (!target || !isIndependentOf(target))
        return false;
    OutputConnectorController* output = getOutputConnectorControllerByUid(outputUid);
    // Without an output controller there are no existing links to compare with, so only the loop
    // test counts.
    if (!output)
        return true;
    for (ConnectorController* linked : findConnectedControllers(output)) {
        if (static_cast<NodeController*>(linked->getNodeController()) == target &&
            linked->getIdentifier() == inputIdentifier)
            return false;
    }
    return true;
}

bool NodeController::isTypeCompatible(const std::string& outputIdentifier, const std::string& inputIdentifier,
                                      NodeController* target) const
{
    // The output is resolved by this node and the input by the target, as each node knows its own
    // connectors. A null target is not compatible.
    return target && getResolvedOutputType(outputIdentifier) == target->getResolvedInputType(inputIdentifier);
}

bool NodeController::isTypeCompatible(OutputConnectorController* output, InputConnectorController* input) const
{
    if (!output || !input)
        return false;
    return isTypeCompatible(output->getIdentifier(), input->getIdentifier(),
                            static_cast<NodeController*>(input->getNodeController()));
}

void NodeController::onOutputConnectionAdded(Ptv::Data::ModificationContext*, ConnectionController*) {}
void NodeController::onInputConnectionAdded(Ptv::Data::ModificationContext*, ConnectionController*) {}
void NodeController::onOutputConnectionRemoved(Ptv::Data::ModificationContext*, ConnectionController*) {}
void NodeController::onInputConnectionRemoved(Ptv::Data::ModificationContext*, ConnectionController*) {}

// The node's own hook runs before the signal, so listeners find the node already adapted to the
// link. The three methods below keep the same order.
void NodeController::notifyOutputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link)
{
    onOutputConnectionAdded(context, link);
    outputConnectionAdded(link);
}

void NodeController::notifyInputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link)
{
    onInputConnectionAdded(context, link);
    inputConnectionAdded(link);
}

void NodeController::notifyOutputConnectionRemoved(Ptv::Data::ModificationContext* context,
                                                   ConnectionController* link)
{
    onOutputConnectionRemoved(context, link);
    outputConnectionRemoved(link);
}

void NodeController::notifyInputConnectionRemoved(Ptv::Data::ModificationContext* context,
                                                  ConnectionController* link)
{
    onInputConnectionRemoved(context, link);
    inputConnectionRemoved(link);
}

// ---- Layout -------------------------------------------------------------------

void NodeController::setPosition(const QPointF& position)
{
    // The edit captures the box and not this controller, and asks it for the data only when it
    // runs; if the node is gone by then, nothing is changed.
    const NodeBox node = m_node;
    GraphEdits::run(
        [node, position](Ptv::Data::ModificationContext& context) {
            if (Node* data = node.get()) {
                // Position and depth share one vector, so the whole value is read and written back
                // to leave the depth in its third component as it was.
                Ptv::Data::Vec<float, 3> value = data->guiLayout.gpos.value();
                value[0] = float(position.x());
                value[1] = float(position.y());
                data->guiLayout.gpos.setValue(context, value);
            }
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::NodeController", "Move Node"));
}

void NodeController::setDepth(float depth)
{
    const NodeBox node = m_node;
    GraphEdits::run(
        [node, depth](Ptv::Data::ModificationContext& context) {
            if (Node* data = node.get()) {
                // Read inside the edit so that x and y are the present ones, and only the third
                // component changes.
                Ptv::Data::Vec<float, 3> value = data->guiLayout.gpos.value();
                value[2] = depth;
                data->guiLayout.gpos.setValue(context, value);
            }
            return true;
        },
        QCoreApplication::translate("Ptv::MVXDataControl::NodeController", "Set Depth of Node"));
}

void NodeController::setDockedInfo(bool docked, const QPointF& distance)
{
    const NodeBox node = m_node;
    GraphEdits::run(
        [node, docked, distance](Ptv::Data::ModificationContext& context) {
            if (Node* data = node.get()) {
                data->guiLayout.docked.setValue(context, docked);
                // Undocking leaves the stored distance alone, so the distance passed in counts
                // only when docking.
                if (docked)
                    data->guiLayout.dockDistance.setValue(
                        context, Ptv::Data::Vec<float, 2>(float(distance.x()), float(distance.y())));
            }
            return true;
        },
        QCoreApplication::translate("Zel::Editor::Components::Graph::NodeItem", docked ? "Dock Node" : "Undock Node"));
}

// The pointer belongs to the node data and must not outlive it; it is null when the data is gone.
Ptv::MVXData::Content::GUILayout* NodeController::getGUILayout() const
{
    Node* data = m_node.get();
    return data ? &data->guiLayout : nullptr;
}

QPointF NodeController::getPosition() const
{
    Node* data = m_node.get();
    if (!data)
        return {};
    const auto& gpos = data->guiLayout.gpos.value();
    return {double(gpos[0]), double(gpos[1])};
}

float NodeController::getDepth() const
{
    Node* data = m_node.get();
    return data ? data->guiLayout.gpos.value()[2] : 0.0f;
}

bool NodeController::isDocked() const
{
    Node* data = m_node.get();
    return data && data->guiLayout.docked.value();
}

QPointF NodeController::getDockDistance() const
{
    Node* data = m_node.get();
    if (!data)
        return {};
    const auto& distance = data->guiLayout.dockDistance.value();
    return {double(distance[0]), double(distance[1])};
}

Ptv::MVXData::Content::Node* NodeController::getNodeData() const
{
    return m_node.get();
}

// Returns 0 when the node data is gone.
std::uint32_t NodeController::getNodeUid() const
{
    Node* data = m_node.get();
    return data ? data->uid.value() : 0;
}

// ---- Connector lists -----------------------------------------------------------

InputConnectorController* NodeController::getInputConnectorController(const std::string& identifier) const
{
    // The index is negative when no input has the identifier, and must be tested before it reaches
    // the list.
    const int index = getInputConnectorIndex(identifier);
    return index < 0 ? nullptr : m_inputs.at(index);
}

int NodeController::getInputConnectorIndex(const std::string& identifier) const
{
    return int(m_inputs.indexOfIdentifier(identifier));
}

OutputConnectorController* NodeController::getOutputConnectorController(const std::string& identifier) const
{
    const int index = getOutputConnectorIndex(identifier);
    return index < 0 ? nullptr : m_outputs.at(index);
}

int NodeController::getOutputConnectorIndex(const std::string& identifier) const
{
    return int(m_outputs.indexOfIdentifier(identifier));
}

OutputConnectorController* NodeController::getOutputConnectorControllerByUid(std::uint32_t uid) const
{
    const int index = getOutputConnectorIndexByUid(uid);
    return index < 0 ? nullptr : m_outputs.at(index);
}

int NodeController::getOutputConnectorIndexByUid(std::uint32_t uid) const
{
    // Uid 0 stands for the sole output, whatever its own uid: with one output of uid 7 it gives
    // index 0, but with outputs 7 and 9 it is looked up like any other uid. LinkWatches follows
    // the same rule for links waiting for uid 0.
    if (uid == 0 && m_outputs.size() == 1)
        return 0;
    return int(m_outputs.indexOfUid(uid));
}

// The connector is in the list before the signal goes out, at the index the list reports, so a
// listener can look it up there. From then on the node owns it.
void NodeController::insertInputConnectorController(InputConnectorController* connector, int position)
{
    inputConnectorInserted(Index(m_inputs.insert(connector, position)));
}

void NodeController::insertOutputConnectorController(OutputConnectorController* connector, int position)
{
    outputConnectorInserted(Index(m_outputs.insert(connector, position)));
}

// The table is made at the first watch, so a node that no link has ever watched carries just a
// null pointer.
void NodeController::addLinkWatch(ConnectionController* link, LinkWatch kind)
{
    if (!m_linkWatches)
        m_linkWatches = std::make_unique<LinkWatches>();
    m_linkWatches->add(link, kind);
}

void NodeController::removeLinkWatch(ConnectionController* link, LinkWatch kind)
{
    if (m_linkWatches)
        m_linkWatches->remove(link, kind);
}

// The node's own hook comes first, so links see the node after it has reacted to the new
// connector.
void NodeController::relayInputConnectorInserted(Index index)
{
    onInputConnectorInserted(index);
    notifyLinkWatches(LinkWatch::InputInserted, index);
}

void NodeController::notifyLinkWatches(LinkWatch kind, Index index)
{
    if (!m_linkWatches || m_linkWatches->empty())
        return;
    // Only the links waiting for this connector hear of it: those bound to
    // it for a removal, those waiting for its identifier or uid (or for any
    // sole output) for an insertion.
    const bool input = kind == LinkWatch::InputInserted || kind == LinkWatch::InputAboutToBeRemoved;
    // The hook that ran before may have taken connectors out again, so the index can lie past the
    // end by now.
    if (index >= std::uint64_t(input ? m_inputs.size() : m_outputs.size()))
        return;
    std::uint64_t key = 0;
    bool soleOutput = false;
    switch (kind) {
    case LinkWatch::InputInserted:
        key = LinkWatches::identifierKey(m_inputs.at(qsizetype(index))->getIdentifier());
        break;
    case LinkWatch::InputAboutToBeRemoved:
        key = LinkWatches::connectorKey(m_inputs.at(qsizetype(index)));
        break;
    case LinkWatch::OutputInserted:
        key = m_outputs.at(qsizetype(index))->getOutputUid();
        // Lets links that wait for uid 0 hear of this output too; with a second output present uid
        // 0 no longer means this one.
        soleOutput = m_outputs.size() == 1;
        break;
    case LinkWatch::OutputAboutToBeRemoved:
        // A removal is filed by the connector's address, which works because the signal is raised
        // while the connector is still in the list.
        key = LinkWatches::connectorKey(m_outputs.at(qsizetype(index)));
        break;
    }
    m_linkWatches->notify(kind, key, soleOutput, index);
}

// Does nothing for a connector the node does not hold, an index outside the list or a move to the
// same place, so listeners hear of real moves only. With three inputs, indexes 0 to 2 are
// accepted.
void NodeController::moveInputConnectorController(InputConnectorController* connector, int index)
{
    const int current = int(m_inputs.indexOf(connector));
    if (current < 0 || index < 0 || index >= int(m_inputs.size()) || index == current)
        return;
    m_inputs.move(current, index);
    inputConnectorMoved(Index(current), Index(index));
}

void NodeController::moveOutputConnectorController(OutputConnectorController* connector, int index)
{
    const int current = int(m_outputs.indexOf(connector));
    if (current < 0 || index < 0 || index >= int(m_outputs.size()) || index == current)
        return;
    m_outputs.move(current, index);
    outputConnectorMoved(Index(current), Index(index));
}

// Takes the connector out without deleting it: after true it belongs to the caller. False means
// that the node did not hold it, that a listener took it out first, or that the node was deleted
// meanwhile.
bool NodeController::removeInputConnectorController(InputConnectorController* connector)
{
    const qsizetype index = m_inputs.indexOf(connector);
    if (index < 0)
        return false;
    const Ptv::Core::LifeGuard alive(this);
    inputConnectorAboutToBeRemoved(Index(index));
    // A listener may have deleted this node, and then no member may be touched, not even to look
    // for the connector.
    if (!alive)
        return false;
    // A slot may have moved it, or taken it out itself.
    const qsizetype at = m_inputs.indexOf(connector);
    if (at < 0)
        return false;
    m_inputs.removeAt(at);
    // Announces the index the connector really left, which differs from the one announced before
    // if a listener moved it.
    inputConnectorRemoved(Index(at));
    return true;
}

bool NodeController::removeOutputConnectorController(OutputConnectorController* connector)
{
    const qsizetype index = m_outputs.indexOf(connector);
    if (index < 0)
        return false;
    const Ptv::Core::LifeGuard alive(this);
    outputConnectorAboutToBeRemoved(Index(index));
    if (!alive)
        return false;
    // Looked up afresh for the same reason as with inputs: the announcement may have changed the
    // list.
    const qsizetype at = m_outputs.indexOf(connector);
    if (at < 0)
        return false;
    m_outputs.removeAt(at);
    outputConnectorRemoved(Index(at));
    return true;
}

bool NodeController::holdsConnector(const InputConnectorController* connector) const
{
    return m_inputs.contains(connector);
}

bool NodeController::holdsConnector(const OutputConnectorController* connector) const
{
    return m_outputs.contains(connector);
}

// Returns whether this node is still alive, not whether the connector was deleted; after false the
// caller must not touch the node.
bool NodeController::deleteInputConnectorController(InputConnectorController* connector)
{
    const Ptv::Core::LifeGuard alive(this);
    // The connector has left the list before the last signal, so the destructor does not delete it
    // if a listener ends the node there, and it is still deleted here once. When the removal
    // returns false, this call no longer has a claim to it.
    if (removeInputConnectorController(connector))
        delete connector;
    return alive.alive();
}

bool NodeController::deleteOutputConnectorController(OutputConnectorController* connector)
{
    const Ptv::Core::LifeGuard alive(this);
    if (removeOutputConnectorController(connector))
        delete connector;
    return alive.alive();
}

void NodeController::clearInputConnectorControllers()
{
    // Each connector there now leaves, from the front, announced while it
    // stands there, so that whoever follows the list sees the connector it
    // knows; what listeners add meanwhile stays (one that puts a connector
    // back when the last goes would otherwise never let the clear end). One
    // a listener took out is passed over.
    const QList<InputConnectorController*> present = m_inputs.items();
    for (InputConnectorController* connector : present) {
        // Membership is tested by address before the connector is used, since a listener may have
        // deleted it. The loop must end when the node is gone, as m_inputs went with it.
        if (m_inputs.contains(connector) && !deleteInputConnectorController(connector))
            return;
    }
}

void NodeController::clearOutputConnectorControllers()
{
    // A copy, so that listeners changing the list do not disturb the loop.
    const QList<OutputConnectorController*> present = m_outputs.items();
    for (OutputConnectorController* connector : present) {
        if (m_outputs.contains(connector) && !deleteOutputConnectorController(connector))
            return;
    }
}

// An unknown identifier is ignored.
void NodeController::setInputConnectionInfo(const std::string& identifier, const ConnectorTypeRecord& record)
{
    if (InputConnectorController* input = getInputConnectorController(identifier))
        input->setConnectionInfo(record);
}

// ---- Walks --------------------------------------------------------------------------

bool NodeController::isIndependentOf(const NodeController* other) const
{
    // Walks upstream from this node and answers false when it meets the other one. The start is on
    // the stack too, so a node is not independent of itself.
    std::vector<const NodeController*> stack{this};
    std::set<const NodeController*> visited;
    while (!stack.empty()) {
        const NodeController* current = stack.back();
        stack.pop_back();
        if (current == other)
            return false;
        // A node reached by several paths is walked once, which also ends the walk if the links
        // form a loop.
        if (!visited.insert(current).second)
            continue;
        for (InputConnectorController* input : current->m_inputs.items()) {
            const QList<ConnectorController*> linked = findConnectedControllers(input);
            if (linked.size() != 1)
                continue;
            const auto* upstream = static_cast<const NodeController*>(linked.front()->getNodeController());
            if (upstream && !visited.count(upstream))
                stack.push_back(upstream);
        }
    }
    return true;
}

// With this node fed by B and then C, and B fed by D, the recursive walk appends B, D, C and the
// plain one B, C.
void NodeController::collectUpstreamNodeControllers(QList<NodeController*>& result, bool recursive) const
{
    // Depth-first pre-order on a stack of its own (a chain of links as long
    // as the graph takes no stack frame per node); the controllers already
    // in the list are found in a set.
    std::unordered_set<const NodeController*> collected(result.cbegin(), result.cend());
    struct Visit
    {
        const NodeController* node;
        // The input to look at next, kept so that a node resumes where it stopped once the nodes
        // above it are done.
        qsizetype nextInput;
    };
    std::vector<Visit> stack{{this, 0}};
    while (!stack.empty()) {
        Visit& visit = stack.back();
        const QList<InputConnectorController*>& inputs = visit.node->m_inputs.items();
        if (visit.nextInput >= inputs.size()) {
            stack.pop_back();
            continue;
        }
        // The counter moves on before anything is pushed: pushing may move the stack's elements,
        // and the visit reference must not be used after that.
        const QList<ConnectorController*> linked = findConnectedControllers(inputs.at(visit.nextInput++));
        if (linked.isEmpty())
            continue;
        auto* upstream = static_cast<NodeController*>(linked.front()->getNodeController());
        // Inserting tests and records in one step, so a node that feeds several inputs appears
        // once, at the place where it was first met.
        if (!upstream || !collected.insert(upstream).second)
            continue;
        result.append(upstream);
        if (recursive)
            stack.push_back({upstream, 0});
    }
}

// ---- Pass-through display type ---------------------------------------------

void NodeController::onUserIdChanged(const Ptv::Data::DataMessage& message)
{
    // Acts only for a pass-through node attached to the root, and needs the context of the change,
    // so that the links are changed within the same modification.
    Node* data = m_node.get();
    if (!data || !data->isAttachedToRoot() || !isPassthrough() || !message.context)
        return;
    // An empty user id gives display type 0, any other gives 1.
    setDownstreamLinkDisplayType(data->userId.value().empty() ? 0u : 1u, *message.context);
}

// A connection is stored in the node that receives it and names its source by uid, so the links
// leaving this node are found by searching the nodes in the same list.
void NodeController::setDownstreamLinkDisplayType(std::uint32_t displayType, Ptv::Data::ModificationContext& context)
{
    Node* data = m_node.get();
    // The parent is null or of another type when the node is not in a list, and then there are no
    // siblings to search.
    auto* siblings = data ? dynamic_cast<Ptv::Data::ContainerListBase*>(data->parent()) : nullptr;
    if (!siblings || !m_graphController)
        return;
    const std::uint32_t uid = data->uid.value();
    for (Ptv::Data::BaseObject* object : *siblings) {
        auto* sibling = dynamic_cast<Node*>(object);
        if (!sibling)
            continue;
        NodeController* controller = m_graphController->findNodeController(sibling->uid.value());
        // Links into nodes that have no controller or are not pass-through keep their display
        // type.
        if (!controller || !controller->isPassthrough())
            continue;
        for (Ptv::Data::BaseObject* child : sibling->connections) {
            auto* connection = static_cast<Connection*>(child);
            // Writing only a differing value keeps needless edits out of the modification.
            if (connection->connRef.value() == uid && connection->displayType.value() != displayType)
                connection->displayType.setValue(context, displayType);
        }
    }
}

} // namespace Ptv::MVXDataControl
