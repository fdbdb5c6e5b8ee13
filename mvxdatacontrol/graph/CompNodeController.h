#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>

#include <boost/any.hpp>

#include <QMetaObject>
#include <QString>
#include <QVariant>
#include <QWeakPointer>

#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/ModificationStamp.h"
#include "mvxdatacontrol/graph/VariableMemo.h"
#include "mvxdatacontrol/graph/VariableNames.h"
#include "mvxdatacontrol/params/IParameterModifier.h"

namespace Ptv::MVXData::Desc {
struct Filter;
struct Parameter;
} // namespace Ptv::MVXData::Desc

namespace Ptv::MVXData::Content {
class CompNode;
class CompOutput;
class FuncGraph;
class Parameter;
class Resource;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class CompGraphController;
class IGlobalInheritedParamsCache;
class InputValueListController;
class ParameterController;
class ParametersController;
class OptionsController;
class ResourceListener;

/// Base of the controllers of compositing nodes: the node's options, one
/// input connector per input value (after the inputs of the node's
/// description), invalidation of the node when its uid, outputs,
/// connections, options or parameters change, and the compositing rules of
/// link typing. Abstract; the compositing graph controller creates the
/// concrete controller that fits each node.
class CompNodeController : public BaseNodeController
{
public:
    using CompNodeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>;

    CompNodeController(const CompNodeBox& node, GraphController* graphController);
    ~CompNodeController() override = 0;

    ConnectorTypeRecord getInputType(const std::string& identifier) const override;
    bool isPassthrough() const override;
    bool hasVariableType(const std::string& identifier) const override;
    bool canConnect(NodeController* target, const std::string& inputIdentifier,
                    std::uint32_t outputUid) const override;
    bool isTypeCompatible(const std::string& outputIdentifier, const std::string& inputIdentifier,
                          NodeController* target) const override;
    using NodeController::isTypeCompatible;
    GraphController* getReferencedGraphController() const override { return nullptr; }
    std::optional<Routes> getPassThroughRouting() const override;
    void updateInputConnectionInfo(const ConnectorTypeRecord& record, InputConnectorController* input,
                                   Ptv::Data::ModificationContext* context) override;
    /// Drops the node's cached render results the pass concerns, tells the
    /// inherited-parameters cache (when one was registered when this
    /// controller was made), then announces the pass.
    void onInvalidated(const InvalidationContext& context) override;

    virtual bool isPrimaryInputConnector(const std::string& identifier) const;
    virtual bool isMixedTypeInput(const std::string& identifier) const;
    virtual std::shared_ptr<Ptv::MVXData::Desc::Filter> getFilterDesc() const;
    virtual const Ptv::MVXData::Desc::Parameter* getParameterDesc(const std::string& identifier) const;
    virtual bool acceptsConnectionFrom(NodeController* source, OutputConnectorController* output,
                                       const std::string& inputIdentifier) const;
    /// The parameter's value: its constant in the node's data, or the
    /// default of its description; empty when it has neither (or a value
    /// driven by a function).
    boost::any getParameterValue(const std::string& identifier) const;
    /// Whether a function graph driving one of the node's parameters reads
    /// the variable.
    bool parameterFunctionsContain(const std::string& name) const;
    bool parameterFunctionsContain(const std::string& name, VariableMemo& memo) const;
    /// Whether a function graph driving one of the node's parameters reads
    /// any of the variables.
    virtual bool parameterFunctionsContainAny(const VariableNames& names, VariableMemo& memo) const;
    /// Whether a function graph drives one of the node's parameters, i.e.
    /// whether parameterFunctionsContain can answer true for some variable.
    virtual bool hasParameterFunctions() const;
    /// Whether the node reads a resource whose file path holds variables
    /// ("$(").
    bool usesResourcePathVariables() const;

    // ---- The resource the node reads ---------------------------------------------
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>;
    /// The package resource the node's resource-path parameter designates
    /// (its value read as an object URL among the loaded packages); empty
    /// when the node is gone or detached, or designates none.
    ResourceBox getReferencedResource() const;
    /// The resource listener of that resource, or null.
    ResourceListener* getResourceListener() const;
    /// Makes the node follow the resource it designates now: its image
    /// changes for a bitmap, its content changes otherwise, and its cooking
    /// settings invalidate the node. Designating nothing keeps the resource
    /// followed before. True when the node should be evaluated again for
    /// its resource: it follows another resource now, or the one it follows
    /// has a path with variables (its file depends on the UV tile).
    bool updateResourceWatch();
    /// The resource the node follows (empty before it designated one).
    const ResourceBox& getWatchedResource() const { return m_watchedResource; }

    // ---- Inheritance of the common parameters -----------------------------------
    /// How the node's common parameter of the description takes its value:
    /// the method stored on the node's parameter when it stores one,
    /// otherwise the description's default (absolute for a parameter that
    /// cannot be inherited; relative to the input when `relativeToInput`,
    /// else to the parent).
    InheritanceMethod getCommonParameterInheritance(const Ptv::MVXData::Desc::Parameter& description,
                                                    bool relativeToInput) const;
    /// Whether what the node makes depends on the context it is used in: an
    /// output node always; a filter, instance or input node when one of its
    /// common parameters is inherited from the parent, or from a primary
    /// input the node does not have. False for a node that is gone or
    /// detached and for any other kind.
    bool dependsOnParentContext() const;

    CompNodeBox getCompNode() const;
    /// The node itself (null once it is gone), without a new tracked
    /// pointer.
    Ptv::MVXData::Content::CompNode* getCompNodeData() const;
    /// The type flags to which an image input tied to the node's type is
    /// held by the node's linked primary input; 0 when none applies.
    int getPrimaryInputType(const std::string& identifier) const;
    /// Whether the target's input is linked from this node's output.
    bool isLinked(const std::string& outputIdentifier, const std::string& inputIdentifier,
                  NodeController* target) const;
    QVariant getOption(const QString& name, const QVariant& defaultValue = QVariant()) const;
    void setOption(const QString& name, const QVariant& value);
    OptionsController* getOptionsController() const { return m_options.get(); }
    InputValueListController* getInputValueListController() const { return m_inputValues.get(); }
    /// The controllers of the node's parameters (none for a node kind
    /// without parameter descriptions).
    ParametersController* getParametersController() const { return m_parameters.get(); }
    /// The controller of the node parameter with the identifier, or null.
    ParameterController* getParameterController(const std::string& identifier) const;
    int getInputConnectorCount() const { return int(getInputConnectorControllers().size()); }
    /// The node output with the uid (the first for 0 or a single output).
    Ptv::MVXData::Content::CompOutput* getCompOutput(std::uint32_t uid) const;
    InputConnectorController* getPrimaryInputConnector() const;
    QString getFilterLabel() const;
    CompGraphController* getCompGraphController() const;

    /// The node controller of a node (through its graph's controller), or
    /// null when the node is gone, detached or has none.
    static NodeController* findController(const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node);

    Ptv::Core::LazySignal<void(const QString&, const QVariant&)> optionChanged;
    Ptv::Core::LazySignal<void()> outputTypeChanged;

protected:
    /// Attaches the output type listener to the first output's type.
    void watchOutputType();
    /// The parameter list of the node's implementation, or null.
    Ptv::Data::BaseObject* implementationParameters() const;
    /// Invalidates the node (kind 3 passes downstream stamps too).
    void invalidateWithKind(int kind);
    /// Deletes the parameter controllers now: a node kind that owns the
    /// descriptions they read calls it before letting them go.
    void releaseParameterControllers();
    /// Whether the pass was started because the node's outputs were only
    /// removed or only added: what the outputs that stay give is as it
    /// was, those removed left the tree with their render caches, and those
    /// added have none yet.
    bool isOutputsRemovalPass(const InvalidationContext& context) const;

protected:
    void onInputConnectorInserted(Index index) override;

private:
    void onParametersMessage(const Ptv::Data::DataMessage& message);
    /// The graph's UV tile changed: a node whose resource's file depends on
    /// it is invalidated (once per pass).
    void onUvTileChanged();
    void stopResourceWatch();
    void onOutputsChanged(const Ptv::Data::DataMessage& message);
    void onUidChanged(const Ptv::Data::DataMessage& message);
    void onOutputTypeMessage(const Ptv::Data::DataMessage& message);
    void syncInputValueIdentifiers();
    // Relays of the options, the input values and the node's own connector
    // insertions.
    void onOptionChanged(const QString& name, const QVariant& value) { optionChanged(name, value); }
    void onInputValueInserted(std::uint64_t at);
    void onInputValueRemoved(std::uint64_t at);
    void onInputValueMoved(std::uint64_t from, std::uint64_t to);
    InputConnectorController* makeValueConnector(const std::string& identifier);
    int inputValueCount() const;
    void insertValueConnector(InputConnectorController* connector, int position);
    /// Reads the parameters again (renewing the stamp and whether one is
    /// function-driven), visiting each parameter function until `visit`
    /// answers true; whether it did.
    bool scanParameterFunctions(const std::function<bool(Ptv::MVXData::Content::FuncGraph&)>& visit) const;

    std::unique_ptr<OptionsController> m_options;
    /// Whether a parameter of the node is driven by a function, as last
    /// read (while the stamp is current).
    mutable bool m_hasParameterFunctions = false;
    mutable ModificationStamp m_parameterFunctionsStamp;
    std::unique_ptr<InputValueListController> m_inputValues;
    std::unique_ptr<ParametersController> m_parameters;
    int m_valueBlock = 0;
    bool m_insertingValue = false;
    /// The pass started for outputs only removed, while it runs (null:
    /// none).
    const InvalidationContext* m_outputsRemovalPass = nullptr;
    Ptv::Data::ListenerBridge<4, 2> m_outputTypeBridge;
    Ptv::Data::ListenerBridge<6, 31> m_uidBridge;
    Ptv::Data::ListenerBridge<6, 31> m_outputsBridge;
    Ptv::Data::ListenerBridge<6, 31> m_connectionsBridge;
    Ptv::Data::ListenerBridge<6, 31> m_optionsBridge;
    Ptv::Data::ListenerBridge<6, 29> m_parametersBridge;
    ResourceBox m_watchedResource;
    /// The connections from the followed resource's listeners.
    std::vector<QMetaObject::Connection> m_resourceConnections;
    boost::signals2::scoped_connection m_uvTileConnection;
    /// The inherited-parameters cache registered when the controller was
    /// made; held weakly, the component table owns it.
    QWeakPointer<IGlobalInheritedParamsCache> m_inheritedParamsCache;
};

} // namespace Ptv::MVXDataControl
