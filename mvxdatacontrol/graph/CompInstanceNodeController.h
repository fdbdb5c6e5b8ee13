#pragma once

#include "mvxdatacontrol/graph/CompNodeController.h"

namespace Ptv::MVXData::Content {
class Graph;
}

namespace Ptv::MVXDataControl {

/// Controller of a node that instances another graph: input connectors for
/// the instanced graph's entry inputs, output connectors for the node's
/// outputs (named by its output bridgings), texts from the instanced graph
/// or the ghost texts when it cannot be found.
class CompInstanceNodeController : public CompNodeController
{
public:
    CompInstanceNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompInstanceNodeController() override;

    ConnectorTypeRecord getInputType(const std::string& identifier) const override;
    ConnectorTypeRecord getOutputType(const std::string& identifier) const override;
    bool hasVariableType(const std::string& identifier) const override;
    std::string getOutputIdentifier(std::uint32_t outputUid) const override;
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;
    GraphController* getReferencedGraphController() const override;
    bool isPrimaryInputConnector(const std::string& identifier) const override;

    /// The instanced graph, or null when it is not loaded.
    Ptv::MVXData::Content::Graph* getInstancedGraph() const;
    /// The instance's "path" text.
    QString getGraphPath() const;
};

} // namespace Ptv::MVXDataControl
