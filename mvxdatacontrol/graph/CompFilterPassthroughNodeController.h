#pragma once

#include "mvxdatacontrol/graph/CompFilterNodeController.h"

namespace Ptv::MVXDataControl {

/// Controller of a pass-through (Dot) filter node, a layout tool that only
/// reroutes one connection: every connector reports the node's current
/// output type, and a compatible incoming connection sets that type.
class CompFilterPassthroughNodeController : public CompFilterNodeController
{
public:
    CompFilterPassthroughNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompFilterPassthroughNodeController() override;

    ConnectorTypeRecord getResolvedInputType(const std::string& identifier) const override;
    ConnectorTypeRecord getResolvedOutputType(const std::string& identifier) const override;
    bool hasVariableType(const std::string& identifier) const override;
    bool followsNodeType(const std::string& identifier) const override;
    /// A record sharing a bit with the input's declared type is stored on
    /// the connector and becomes the output's type; any other record
    /// changes nothing.
    void updateInputConnectionInfo(const ConnectorTypeRecord& record, InputConnectorController* input,
                                   Ptv::Data::ModificationContext* context) override;
};

} // namespace Ptv::MVXDataControl
