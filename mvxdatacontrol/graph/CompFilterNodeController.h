#pragma once

#include "mvxdatacontrol/graph/CompNodeController.h"

namespace Ptv::MVXDataControl {

/// Controller of an atomic (filter) node: its connectors from the node
/// library's description of the filter (repeatable inputs as variadic
/// families), its type rules, and adoption of the type arriving at its
/// primary input when its output type depends on its inputs.
class CompFilterNodeController : public CompNodeController
{
public:
    CompFilterNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompFilterNodeController() override;

    ConnectorTypeRecord getInputType(const std::string& identifier) const override;
    ConnectorTypeRecord getOutputType(const std::string& identifier) const override;
    bool hasVariableType(const std::string& identifier) const override;
    bool followsNodeType(const std::string& identifier) const override;
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;
    ConnectorTypeRecord getNodeType() const override;
    void onConnectedOutputTypeChanged(const ConnectorTypeRecord& record,
                                      Ptv::Data::ModificationContext* context) override;
    bool isPrimaryInputConnector(const std::string& identifier) const override;
    bool isMixedTypeInput(const std::string& identifier) const override;
    std::shared_ptr<Ptv::MVXData::Desc::Filter> getFilterDesc() const override { return m_filter; }
    const Ptv::MVXData::Desc::Parameter* getParameterDesc(const std::string& identifier) const override;

    /// The filter's kind, -1 without a description.
    int getFilterKind() const;

private:
    std::shared_ptr<Ptv::MVXData::Desc::Filter> m_filter;
};

} // namespace Ptv::MVXDataControl
