#pragma once

#include <cstdint>

#include "mvxdatacontrol/graph/ConnectorController.h"

namespace Ptv::MVXDataControl {

class InputConnectorController;

/// Controller of one output of a node, identified by the output's uid.
class OutputConnectorController : public ConnectorController
{
public:
    OutputConnectorController(BaseNodeController* owner, std::uint32_t outputUid);
    ~OutputConnectorController() override;

    const std::string& getIdentifier() const override { return m_identifier; }
    void setIdentifier(const std::string& identifier);
    std::uint32_t getOutputUid() const { return m_outputUid; }
    /// Links this output to the input connector ("Connect Nodes").
    bool connectTo(ConnectorController* other) override;
    /// The owner's resolved type of the output with this connector's uid,
    /// asked at each call.
    ConnectorTypeRecord getConnectionInfo() const override;
    std::uint32_t getUid() const { return m_outputUid; }
    /// The input connectors this output feeds, one per link.
    QList<InputConnectorController*> getConnectedInputs() const;

    Ptv::Core::LazySignal<void(const std::string&)> identifierChanged;

private:
    std::uint32_t m_outputUid;
    std::string m_identifier;
};

} // namespace Ptv::MVXDataControl
