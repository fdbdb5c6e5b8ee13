/*
 * Ties one named input of a node to its link. Linking goes through GraphController::createLink,
 * and the type reported is the stored record or, while that has kind None, what the owning node
 * resolves for the identifier.
 */
#include "mvxdatacontrol/graph/InputConnectorController.h"

#include <string>
#include <utility>

#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

namespace Ptv::MVXDataControl {

InputConnectorController::InputConnectorController(BaseNodeController* owner, std::string identifier)
    : ConnectorController(owner)
    , m_identifier(std::move(identifier))
{
}

InputConnectorController::~InputConnectorController() = default;

void InputConnectorController::setIdentifier(const std::string& identifier)
{
    if (identifier == m_identifier)
        return;
    const std::string previous = std::exchange(m_identifier, identifier);
    // refileIdentifier receives the old name when m_identifier already holds the new one. The
    // signal comes last, so its handlers run after the refiling.
    refileIdentifier(previous);
    identifierChanged(m_identifier);
}

bool InputConnectorController::connectTo(ConnectorController* other)
{
    // A null pointer and any connector that is not an output both give null here, so an input
    // cannot be linked to an input.
    auto* output = dynamic_cast<OutputConnectorController*>(other);
    if (!output)
        return false;
    return GraphController::createLink(output, this);
}

ConnectorTypeRecord InputConnectorController::getConnectionInfo() const
{
    if (m_record.kind != ConnectorTypeRecord::None)
        return m_record;
    if (BaseNodeController* owner = getNodeController())
        return owner->getResolvedInputType(m_identifier);
    return {};
}

OutputConnectorController* InputConnectorController::getConnectedOutputConnector() const
{
    const QList<ConnectorController*>& linked = getConnectedNodes();
    return linked.isEmpty() ? nullptr : dynamic_cast<OutputConnectorController*>(linked.front());
}

} // namespace Ptv::MVXDataControl
