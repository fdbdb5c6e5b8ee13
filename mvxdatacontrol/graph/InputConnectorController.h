#pragma once

#include "mvxdatacontrol/graph/ConnectorController.h"

namespace Ptv::MVXDataControl {

class OutputConnectorController;

/// Controller of one input of a node: its identifier and the type that the
/// link into it currently carries (kind 2 until a link sets it, the node
/// then answers the type).
class InputConnectorController : public ConnectorController
{
public:
    InputConnectorController(BaseNodeController* owner, std::string identifier);
    ~InputConnectorController() override;

    const std::string& getIdentifier() const override { return m_identifier; }
    /// Stores and announces a new identifier when it differs.
    void setIdentifier(const std::string& identifier);
    /// Links the output connector to this input ("Connect Nodes").
    bool connectTo(ConnectorController* other) override;
    /// The stored record, or the node's resolved input type while the
    /// stored record is of kind 2.
    ConnectorTypeRecord getConnectionInfo() const override;
    void setConnectionInfo(const ConnectorTypeRecord& record) { m_record = record; }
    const ConnectorTypeRecord& storedConnectionInfo() const { return m_record; }
    /// The first connected connector when it is an output connector.
    OutputConnectorController* getConnectedOutputConnector() const;

    Ptv::Core::LazySignal<void(const std::string&)> identifierChanged;

private:
    std::string m_identifier;
    ConnectorTypeRecord m_record;
};

} // namespace Ptv::MVXDataControl
