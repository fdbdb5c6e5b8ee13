/*
 * Represents a node's output by its uid and keeps its identifier as text that can change. Links
 * are made by GraphController, and types come from the owning node, so neither is stored here.
 */
#include "mvxdatacontrol/graph/OutputConnectorController.h"

#include <string>
#include <utility>

#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"

namespace Ptv::MVXDataControl {

OutputConnectorController::OutputConnectorController(BaseNodeController* owner, std::uint32_t outputUid)
    : ConnectorController(owner)
    , m_outputUid(outputUid)
{
}

OutputConnectorController::~OutputConnectorController() = default;

void OutputConnectorController::setIdentifier(const std::string& identifier)
{
    if (identifier == m_identifier)
        return;
    // The new name is in place before refileIdentifier gets the old one, and the signal comes
    // last, so a slot that asks getIdentifier sees the new name.
    const std::string previous = std::exchange(m_identifier, identifier);
    refileIdentifier(previous);
    identifierChanged(m_identifier);
}

bool OutputConnectorController::connectTo(ConnectorController* other)
{
    // A null argument or a connector that is not an input fails the cast and gives false.
    auto* input = dynamic_cast<InputConnectorController*>(other);
    if (!input)
        return false;
    return GraphController::createLink(this, input);
}

ConnectorTypeRecord OutputConnectorController::getConnectionInfo() const
{
    BaseNodeController* owner = getNodeController();
    if (!owner)
        return {};
    const std::string identifier = owner->getOutputIdentifier(m_outputUid);
    // The owner's identifier for the uid goes first; m_identifier serves when the owner gives an
    // empty one.
    return owner->getResolvedOutputType(identifier.empty() ? m_identifier : identifier);
}

QList<InputConnectorController*> OutputConnectorController::getConnectedInputs() const
{
    QList<InputConnectorController*> inputs;
    for (ConnectorController* linked : getConnectedNodes()) {
        if (auto* input = dynamic_cast<InputConnectorController*>(linked))
            inputs.append(input);
    }
    return inputs;
}

} // namespace Ptv::MVXDataControl
