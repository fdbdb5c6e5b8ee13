#include "mvxdatacontrol/graph/ConnectionController.h"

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
    m_source = dynamic_cast<BaseNodeController*>(graphController->findNodeController(m_sourceUid));
    if (m_source)
        m_output = m_source->getOutputConnectorControllerByUid(m_sourceOutputUid);
    m_target = dynamic_cast<BaseNodeController*>(graphController->findNodeController(m_targetUid));
    if (m_target)
        m_input = m_target->getInputConnectorController(m_identifier);
    link();
    refresh();
    graphController->registerLink(this);
}

ConnectionController::~ConnectionController()
{
    unlink();
    if (m_outputWatch)
        m_outputWatch->removeLinkWatch(this, m_outputWatchKind);
    if (m_inputWatch)
        m_inputWatch->removeLinkWatch(this, m_inputWatchKind);
    m_graphController->unregisterLink(this);
}

void ConnectionController::setIdentifier(const std::string& identifier)
{
    const bool waiting = m_inputWatch && m_inputWatchKind == NodeController::LinkWatch::InputInserted;
    if (waiting)
        m_inputWatch->removeLinkWatch(this, m_inputWatchKind);
    m_identifier = identifier;
    if (waiting)
        m_inputWatch->addLinkWatch(this, m_inputWatchKind);
}

bool ConnectionController::isValid() const
{
    return m_source && m_target && m_output && m_input;
}

void ConnectionController::link()
{
    if (m_output && m_input) {
        m_output->addConnectedNode(m_input);
        m_input->addConnectedNode(m_output);
    }
}

void ConnectionController::unlink()
{
    if (m_output && m_input) {
        m_output->removeConnectedNode(m_input);
        m_input->removeConnectedNode(m_output);
    }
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
    if (!m_source && uid == m_sourceUid) {
        m_source = node;
        m_output = m_source->getOutputConnectorControllerByUid(m_sourceOutputUid);
        link();
        refresh();
    }
    if (!m_target && uid == m_targetUid) {
        m_target = node;
        m_input = m_target->getInputConnectorController(m_identifier);
        link();
        refresh();
    }
}

void ConnectionController::onNodeControllerRemoved(NodeController* controller)
{
    if (controller == m_source) {
        if (m_output && m_input)
            m_input->removeConnectedNode(m_output);
        m_source = nullptr;
        m_output = nullptr;
    }
    if (controller == m_target) {
        if (m_output && m_input)
            m_output->removeConnectedNode(m_input);
        m_target = nullptr;
        m_input = nullptr;
    }
    refresh();
}

void ConnectionController::onInputConnectorInserted(std::uint64_t index)
{
    if (m_input || !m_target || index >= std::uint64_t(m_target->getInputConnectorControllers().size()))
        return;
    InputConnectorController* input = m_target->getInputConnectorControllers().at(qsizetype(index));
    if (input->getIdentifier() != m_identifier)
        return;
    m_input = input;
    link();
    refresh();
}

void ConnectionController::onInputConnectorAboutToBeRemoved(std::uint64_t index)
{
    if (!m_input || !m_target || index >= std::uint64_t(m_target->getInputConnectorControllers().size()) ||
        m_target->getInputConnectorControllers().at(qsizetype(index)) != m_input)
        return;
    unlink();
    m_input = nullptr;
    refresh();
}

void ConnectionController::onOutputConnectorInserted(std::uint64_t index)
{
    if (m_output || !m_source || index >= std::uint64_t(m_source->getOutputConnectorControllers().size()))
        return;
    OutputConnectorController* output = m_source->getOutputConnectorControllers().at(qsizetype(index));
    if (output->getOutputUid() != m_sourceOutputUid &&
        !(m_sourceOutputUid == 0 && m_source->getOutputConnectorControllers().size() == 1))
        return;
    m_output = output;
    link();
    refresh();
}

void ConnectionController::onOutputConnectorAboutToBeRemoved(std::uint64_t index)
{
    if (!m_output || !m_source || index >= std::uint64_t(m_source->getOutputConnectorControllers().size()) ||
        m_source->getOutputConnectorControllers().at(qsizetype(index)) != m_output)
        return;
    unlink();
    m_output = nullptr;
    refresh();
}

} // namespace Ptv::MVXDataControl
