/*
 * Common behaviour of a node's connectors: it stores label and description, announces changes to
 * them and to the peer list, and passes link removal on to the graph controller.
 */
#include "mvxdatacontrol/graph/ConnectorController.h"

#include "mvxdatacontrol/graph/ConnectorIndex.h"
#include "mvxdatacontrol/graph/Connections.h"
#include "mvxdatacontrol/graph/GraphController.h"

namespace Ptv::MVXDataControl {

ConnectorController::ConnectorController(BaseNodeController* owner)
    : m_owner(owner)
{
}

ConnectorController::~ConnectorController() = default;

void ConnectorController::setLabel(const QString& label)
{
    // Stopping on an equal value also ends the round when a slot sets the same label again.
    if (label == m_label)
        return;
    m_label = label;
    labelChanged(m_label);
}

void ConnectorController::setDescription(const QString& description)
{
    if (description == m_description)
        return;
    m_description = description;
    descriptionChanged(m_description);
}

// To be called once getIdentifier gives the new name: the index takes the connector out under the
// previous one and files it under the current one.
void ConnectorController::refileIdentifier(const std::string& previous)
{
    if (m_index)
        m_index->renamed(*this, previous);
}

void ConnectorController::addConnectedNode(ConnectorController* other)
{
    listConnectedNode(other);
    connectionAdded();
}

void ConnectorController::removeConnectedNode(ConnectorController* other)
{
    unlistConnectedNode(other);
    connectionRemoved();
}

bool ConnectorController::disconnect(ConnectorController* other)
{
    if (other)
        return GraphController::removeLink(this, other);
    // The peers come from the graph data rather than from m_connected, and single results are not
    // looked at.
    for (ConnectorController* linked : findConnectedControllers(this))
        GraphController::removeLink(this, linked);
    return true;
}

void ConnectorController::collectConnections(const QList<ConnectorController*>& connectors,
                                             QList<ConnectorController*>& connections)
{
    for (const ConnectorController* connector : connectors)
        connections.append(connector->getConnections());
}

} // namespace Ptv::MVXDataControl
