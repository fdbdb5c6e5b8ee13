#pragma once

#include <optional>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "mvxdatacontrol/graph/CompNodeController.h"

namespace Ptv::MVXData::Content {
class CompFilter;
class FuncGraph;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class VisibleConnectionsController;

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
    /// The identifier of the output with the uid; "unique_filter_output"
    /// for any other uid.
    std::string getOutputIdentifier(std::uint32_t outputUid) const override;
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

    /// The node's own parameter functions, and for an FX-map filter those of
    /// the parameters of its FX-map graph's nodes.
    bool parameterFunctionsContainAny(const VariableNames& names, VariableMemo& memo) const override;
    bool hasParameterFunctions() const override;
    /// The function graphs driving parameters of the FX-map graph's nodes.
    std::vector<Ptv::MVXData::Content::FuncGraph*> getFxMapParameterFunctions() const;

    /// The filter's kind, -1 without a description.
    int getFilterKind() const;
    /// The controller of the FX-map graph of an FX-map filter, or null.
    GraphController* getFxMapGraphController() const;
    /// The follower of the node's visible connections: a curve filter's,
    /// whose "exposecurve" switch goes off once the node is visibly linked;
    /// null for other filters.
    VisibleConnectionsController* getVisibleConnectionsController() const { return m_visibleConnections.get(); }

    /// The controller of the node whose implementation it is, or null.
    static CompFilterNodeController* fromImplementation(
        const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompFilter>& filter);

    /// Emitted after the node was invalidated by a change of its parameter
    /// arrays.
    Ptv::Core::LazySignal<void()> paramsArraysChanged;

private:
    /// The type the linked primary input carries, 0 when none.
    int primaryInputArrivedType() const;
    /// Writes the output type, and the "colorswitch" parameter when the
    /// filter has one, inside the modification.
    void applyOutputType(Ptv::Data::ModificationContext& context, const ConnectorTypeRecord& record);
    /// Reads a boolean parameter: the node's constant, or the description's
    /// default when the node has none; no value when the node holds
    /// something else.
    std::optional<bool> readSwitch(const std::string& identifier) const;
    void onParametersChanged(const Ptv::Data::DataMessage& message);
    void onCurveConnectionsChanged();

    std::shared_ptr<Ptv::MVXData::Desc::Filter> m_filter;
    Ptv::Data::ListenerBridge<5, 25> m_parametersListener;
    Ptv::Data::ListenerBridge<4, 25> m_paramsArraysListener;
    boost::signals2::scoped_connection m_fxMapConnection;
    std::unique_ptr<VisibleConnectionsController> m_visibleConnections;
};

} // namespace Ptv::MVXDataControl
