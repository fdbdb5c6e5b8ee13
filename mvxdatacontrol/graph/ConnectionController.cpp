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
    m_graphController->unregisterLink(this);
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
    if (m_source) {
        if (!m_output) {
            m_outputRemoved.disconnect();
            if (!m_outputInserted.connected())
                m_outputInserted = m_source->outputConnectorInserted.connect(
                    [this](std::uint64_t index) { onOutputConnectorInserted(index); });
        } else {
            m_outputInserted.disconnect();
            if (!m_outputRemoved.connected())
                m_outputRemoved = m_source->outputConnectorAboutToBeRemoved.connect(
                    [this](std::uint64_t index) { onOutputConnectorAboutToBeRemoved(index); });
        }
    } else {
        m_outputInserted.disconnect();
        m_outputRemoved.disconnect();
    }
    if (m_target) {
        if (!m_input) {
            m_inputRemoved.disconnect();
            if (!m_inputInserted.connected())
                m_inputInserted = m_target->inputConnectorInserted.connect(
                    [this](std::uint64_t index) { onInputConnectorInserted(index); });
        } else {
            m_inputInserted.disconnect();
            if (!m_inputRemoved.connected())
                m_inputRemoved = m_target->inputConnectorAboutToBeRemoved.connect(
                    [this](std::uint64_t index) { onInputConnectorAboutToBeRemoved(index); });
        }
    } else {
        m_inputInserted.disconnect();
        m_inputRemoved.disconnect();
    }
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
