/*
 * Ties a source node's output connector to a target node's input connector and keeps the tie right
 * while nodes and connectors come and go. Each end is held as a pointer that may be null, next to
 * the uids and the identifier that find it again. Every event handler works in one order: change
 * the end pointers, call `refresh` to move the watches, then list or unlist and signal. A present
 * end is watched for its connector's removal, a missing one for its insertion, so a link can lose
 * an end and regain it later.
 */
#include "mvxdatacontrol/graph/ConnectionController.h"

#include "core/LifeGuard.h"

#include <optional>

#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

ConnectionController::ConnectionController(GraphController* graphController, const ConnectionDataInfo& info)
    : m_graphController(graphController)
    , m_targetUid(info.nodeUid)
    , m_identifier(info.identifier)
    , m_sourceUid(info.connRef)
    , m_sourceOutputUid(info.connRefOutput)
{
    // The cast gives null for a controller of another kind, so that end counts as missing just
    // like a node that isn't there yet.
    m_source = dynamic_cast<BaseNodeController*>(graphController->findNodeController(m_sourceUid));
    if (m_source)
        m_output = m_source->getOutputConnectorControllerByUid(m_sourceOutputUid);
    m_target = dynamic_cast<BaseNodeController*>(graphController->findNodeController(m_targetUid));
    if (m_target)
        m_input = m_target->getInputConnectorController(m_identifier);
    // The watches follow from the pointers found above, so this comes after both lookups. Nothing
    // is listed here even when both ends exist; that waits for `connectEnds`.
    refresh();
    graphController->registerLink(this);
}

ConnectionController::~ConnectionController()
{
    // Must run while the end pointers are still set, since each connector is told which peer to
    // drop.
    unlist();
    // Uses the recorded watch rather than `m_source`: `onWatchedNodeGone` clears the record when
    // the node is deleted, so a dead node isn't called here.
    if (m_outputWatch)
        m_outputWatch->removeLinkWatch(this, m_outputWatchKind);
    if (m_inputWatch)
        m_inputWatch->removeLinkWatch(this, m_inputWatchKind);
    m_graphController->unregisterLink(this);
}

void ConnectionController::setIdentifier(const std::string& identifier)
{
    // Only a missing input is waited for by identifier. Once the input is found the watch is for
    // its removal, which `onInputConnectorAboutToBeRemoved` checks by pointer, so it can stay in
    // place.
    const bool waiting = m_inputWatch && m_inputWatchKind == NodeController::LinkWatch::InputInserted;
    if (waiting)
        m_inputWatch->removeLinkWatch(this, m_inputWatchKind);
    // Changed between taking the watch off and putting it back, so that each call sees the
    // identifier that belongs to it.
    m_identifier = identifier;
    if (waiting)
        m_inputWatch->addLinkWatch(this, m_inputWatchKind);
}

bool ConnectionController::isValid() const
{
    return m_source && m_target && m_output && m_input;
}

bool ConnectionController::list()
{
    // Refusing an already listed link keeps the ends from listing each other twice and tells
    // `connectEnds` not to announce again.
    if (m_listed || !m_output || !m_input)
        return false;
    m_output->listConnectedNode(m_input);
    m_input->listConnectedNode(m_output);
    m_listed = true;
    return true;
}

bool ConnectionController::unlist()
{
    if (!m_listed)
        return false;
    m_output->unlistConnectedNode(m_input);
    m_input->unlistConnectedNode(m_output);
    m_listed = false;
    return true;
}

void ConnectionController::announce(OutputConnectorController* output, InputConnectorController* input,
                                    Ptv::Core::LazySignal<void()> ConnectorController::*signal,
                                    const Ptv::Core::LifeMark* whileLinked)
{
    // Read before the first signal, because the output's slots may delete the input along with its
    // node.
    BaseNodeController* inputNode = input->getNodeController();
    const Ptv::Core::LifeGuard inputAlive(inputNode);
    std::optional<Ptv::Core::LifeGuard> linked;
    if (whileLinked)
        linked.emplace(*whileLinked);
    (output->*signal)();
    // An input without a node has no life to guard, so it is still signalled. With `whileLinked`
    // given, the link must also have survived the first signal.
    if ((!inputNode || inputAlive) && (!linked || *linked))
        (input->*signal)();
}

void ConnectionController::connectEnds()
{
    // Passes the link's own life: if a slot of the output deletes the link, the input must not
    // hear of a connection that no longer exists.
    if (list())
        announce(m_output, m_input, &ConnectorController::connectionAdded, &m_life);
}

void ConnectionController::disconnectEnds()
{
    OutputConnectorController* output = m_output;
    InputConnectorController* input = m_input;
    // No life mark is passed, so the input hears of the removal even when a slot of the output
    // deletes the link. The end pointers stay set, so `connectEnds` can list the ends again.
    if (unlist())
        announce(output, input, &ConnectorController::connectionRemoved, nullptr);
}

void ConnectionController::refresh()
{
    using Watch = NodeController::LinkWatch;
    watchEnd(m_outputWatch, m_outputWatchKind, m_source, m_output ? Watch::OutputAboutToBeRemoved : Watch::OutputInserted);
    watchEnd(m_inputWatch, m_inputWatchKind, m_target, m_input ? Watch::InputAboutToBeRemoved : Watch::InputInserted);
}

void ConnectionController::watchEnd(NodeController*& watched, NodeController::LinkWatch& watchedKind,
                                    NodeController* node, NodeController::LinkWatch kind)
{
    // Nothing to do when node and kind are unchanged, or when there was no node and still is none;
    // the kind has no meaning without a node.
    if (watched == node && (!node || watchedKind == kind))
        return;
    if (watched)
        watched->removeLinkWatch(this, watchedKind);
    watched = node;
    watchedKind = kind;
    if (node)
        node->addLinkWatch(this, kind);
}

void ConnectionController::onWatchedConnector(NodeController::LinkWatch kind, std::uint64_t index)
{
    switch (kind) {
    case NodeController::LinkWatch::InputInserted:
        onInputConnectorInserted(index);
        break;
    case NodeController::LinkWatch::InputAboutToBeRemoved:
        onInputConnectorAboutToBeRemoved(index);
        break;
    case NodeController::LinkWatch::OutputInserted:
        onOutputConnectorInserted(index);
        break;
    case NodeController::LinkWatch::OutputAboutToBeRemoved:
        onOutputConnectorAboutToBeRemoved(index);
        break;
    }
}

void ConnectionController::onWatchedNodeGone(NodeController* node)
{
    // Drops the record without calling `removeLinkWatch` on the node being deleted. Both are
    // tested because one node can be source and target.
    if (m_outputWatch == node)
        m_outputWatch = nullptr;
    if (m_inputWatch == node)
        m_inputWatch = nullptr;
}

void ConnectionController::onNodeControllerInserted(NodeController* controller)
{
    auto* node = dynamic_cast<BaseNodeController*>(controller);
    if (!node)
        return;
    const std::uint32_t uid = node->getNodeUid();
    bool found = false;
    // Two separate tests, not an either-or: for a link from a node to itself one controller fills
    // both ends.
    if (!m_source && uid == m_sourceUid) {
        m_source = node;
        m_output = m_source->getOutputConnectorControllerByUid(m_sourceOutputUid);
        found = true;
    }
    if (!m_target && uid == m_targetUid) {
        m_target = node;
        m_input = m_target->getInputConnectorController(m_identifier);
        found = true;
    }
    if (!found)
        return;
    refresh();
    // Last: its slots may end this link.
    connectEnds();
}

void ConnectionController::onNodeControllerRemoved(NodeController* controller)
{
    if (controller != m_source && controller != m_target)
        return;
    // The end that stays forgets its peer and hears it; the leaving node's
    // connectors go with it as they are.
    ConnectorController* staying = nullptr;
    if (m_listed) {
        // When source and target are the same controller neither branch runs, so nobody is left to
        // be signalled.
        if (controller != m_source) {
            staying = m_output;
            m_output->unlistConnectedNode(m_input);
        } else if (controller != m_target) {
            staying = m_input;
            m_input->unlistConnectedNode(m_output);
        }
        // Cleared by hand, because `unlist` would also call the connector of the leaving node.
        m_listed = false;
    }
    if (controller == m_source) {
        m_source = nullptr;
        m_output = nullptr;
    }
    if (controller == m_target) {
        m_target = nullptr;
        m_input = nullptr;
    }
    refresh();
    // Last: its slots may end this link.
    if (staying)
        staying->connectionRemoved();
}

void ConnectionController::onInputConnectorInserted(std::uint64_t index)
{
    // The index is checked against the current list before use, and an input already held is not
    // replaced by a later one.
    if (m_input || !m_target || index >= std::uint64_t(m_target->getInputConnectorControllers().size()))
        return;
    InputConnectorController* input = m_target->getInputConnectorControllers().at(qsizetype(index));
    if (input->getIdentifier() != m_identifier)
        return;
    m_input = input;
    refresh();
    // Last: its slots may end this link.
    connectEnds();
}

void ConnectionController::onInputConnectorAboutToBeRemoved(std::uint64_t index)
{
    // Compares the connector at the index with the held one, so the removal of another input of
    // the same node is ignored.
    if (!m_input || !m_target || index >= std::uint64_t(m_target->getInputConnectorControllers().size()) ||
        m_target->getInputConnectorControllers().at(qsizetype(index)) != m_input)
        return;
    leaveEnd(m_input);
}

void ConnectionController::onOutputConnectorInserted(std::uint64_t index)
{
    if (m_output || !m_source || index >= std::uint64_t(m_source->getOutputConnectorControllers().size()))
        return;
    OutputConnectorController* output = m_source->getOutputConnectorControllers().at(qsizetype(index));
    // A source output uid of 0 names no particular output and is accepted only while the node has
    // exactly one. With uid 0, a first output of uid 5 matches; an output inserted as the second
    // does not.
    if (output->getOutputUid() != m_sourceOutputUid &&
        !(m_sourceOutputUid == 0 && m_source->getOutputConnectorControllers().size() == 1))
        return;
    m_output = output;
    refresh();
    // Last: its slots may end this link.
    connectEnds();
}

void ConnectionController::onOutputConnectorAboutToBeRemoved(std::uint64_t index)
{
    if (!m_output || !m_source || index >= std::uint64_t(m_source->getOutputConnectorControllers().size()) ||
        m_source->getOutputConnectorControllers().at(qsizetype(index)) != m_output)
        return;
    leaveEnd(m_output);
}

template <typename Connector>
void ConnectionController::leaveEnd(Connector*& end)
{
    // `end` refers to `m_output` or `m_input`, so both pointers are copied before it is cleared;
    // the signals still need them.
    OutputConnectorController* output = m_output;
    InputConnectorController* input = m_input;
    const bool listed = unlist();
    end = nullptr;
    // With the end now null, this turns the watch from removal to insertion, and a matching
    // connector inserted later restores the link.
    refresh();
    // Last: its slots may end this link.
    if (listed)
        announce(output, input, &ConnectorController::connectionRemoved, nullptr);
}

} // namespace Ptv::MVXDataControl
