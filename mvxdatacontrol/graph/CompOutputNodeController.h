#pragma once

#include "mvxdatacontrol/graph/CompNodeController.h"

namespace Ptv::MVXData::Content {
class GraphOutput;
}

namespace Ptv::MVXDataControl {

class OutputController;
class UsagesController;

/// Controller of the node that feeds a graph output: one input connector
/// "inputNodeOutput"; the graph output's texts, or the ghost texts when the
/// output is gone; the output's "channels" follow the type arriving at the
/// node.
class CompOutputNodeController : public CompNodeController
{
public:
    CompOutputNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompOutputNodeController() override;

    ConnectorTypeRecord getInputType(const std::string& identifier) const override;
    ConnectorTypeRecord getResolvedInputType(const std::string& identifier) const override;
    bool hasVariableType(const std::string& identifier) const override;
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;
    ConnectorTypeRecord getNodeType() const override;
    /// A link brings a type: any but a string (or none) is stored in the
    /// connector and becomes the output's.
    void updateInputConnectionInfo(const ConnectorTypeRecord& record, InputConnectorController* input,
                                   Ptv::Data::ModificationContext* context) override;
    /// The graph output (found by the bridge's output uid) takes the type
    /// in its "channels", inside the running modification.
    void onConnectedOutputTypeChanged(const ConnectorTypeRecord& record,
                                      Ptv::Data::ModificationContext* context) override;
    bool isPrimaryInputConnector(const std::string& identifier) const override;

    /// The uid of the graph output the node feeds.
    std::uint32_t getOutputUid() const;
    /// The graph output's controller, or null (ghost).
    OutputController* getOutputController() const;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GraphOutput> getGraphOutput() const;
    /// The usages of the graph output, or null (ghost).
    UsagesController* getUsagesController() const;
    /// Whether the box holds a compositing node whose implementation is an
    /// output bridge.
    static bool isOutputNode(const Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>& node);
};

} // namespace Ptv::MVXDataControl
