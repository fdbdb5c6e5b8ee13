#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/any.hpp>
#include <boost/signals2/connection.hpp>

#include <QSharedPointer>

#include "mvxdatacontrol/behavior/NamedObjectWatch.h"
#include "mvxdatacontrol/behavior/ReferenceArrivals.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/VariableNames.h"

namespace Ptv::MVXData::Content {
class FuncNode;
class Function;
class ParamInput;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXData::Desc {
struct Function;
}

namespace Ptv::MVXDataControl {

class BaseFuncDataModifier;
class FuncGraphController;
class FunctionController;

namespace Errors {
class FuncNodeErrorProviderOutputNodeType;
}

/// Controller of one node of a function graph: its function description
/// (from the node library, or built from the package function an
/// "instance" node calls, or the ghost description when that function
/// cannot be found), one input connector per input of the description and
/// the output "unique_filter_output", access to the node's constant value,
/// and the resolution of generic (Template1) value types through the
/// node's links. Created and owned by the function graph controller.
class FuncNodeController : public BaseNodeController, private Behavior::ReferenceArrivals::Subscriber
{
public:
    using FuncNodeBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>;
    using FunctionBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>;
    using FunctionDesc = std::shared_ptr<const Ptv::MVXData::Desc::Function>;

    FuncNodeController(const FuncNodeBox& node, FuncGraphController* graphController);
    ~FuncNodeController() override;

    // ---- Node questions ------------------------------------------------------
    ConnectorTypeRecord getInputType(const std::string& identifier) const override;
    ConnectorTypeRecord getOutputType(const std::string& identifier) const override;
    ConnectorTypeRecord getResolvedInputType(const std::string& identifier) const override;
    bool isPassthrough() const override;
    ConnectorTypeRecord getResolvedOutputType(const std::string& identifier) const override;
    /// Whether the connector's declared type is the generic Template1.
    bool hasVariableType(const std::string& identifier) const override;
    std::string getOutputIdentifier(std::uint32_t outputUid) const override;
    /// Whether the resolved masks of this node's connector and the other
    /// node's connector share a bit.
    bool isTypeCompatible(const std::string& outputIdentifier, const std::string& inputIdentifier,
                          NodeController* target) const override;
    using NodeController::isTypeCompatible;
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;
    /// The node's stored value type.
    ConnectorTypeRecord getNodeType() const override;
    GraphController* getReferencedGraphController() const override;
    void onInputConnectionAdded(Ptv::Data::ModificationContext* context, ConnectionController* link) override;
    void onInputConnectionRemoved(Ptv::Data::ModificationContext* context, ConnectionController* link) override;
    void updateInputConnectionInfo(const ConnectorTypeRecord& record, InputConnectorController* input,
                                   Ptv::Data::ModificationContext* context) override;
    void onConnectedOutputTypeChanged(const ConnectorTypeRecord& record,
                                      Ptv::Data::ModificationContext* context) override;
    void propagateOutputType(Ptv::Data::ModificationContext* context) override;

    // ---- Function ------------------------------------------------------------
    int getFunctionKind() const;
    int getConstantType() const;
    FunctionDesc getFunctionDesc() const { return m_description; }
    std::string getFunctionIdentifier() const;
    bool isInstance() const;
    FuncNodeBox getFuncNode() const;
    /// The package function an "instance" node calls (also when it is
    /// detached), or empty.
    FunctionBox getInstancedFunction() const;
    /// The URL held by a live "instance" node, else empty.
    std::string getInstancedFunctionUrl() const;
    /// The controller of the called function while it is alive, else null.
    QSharedPointer<FunctionController> getInstancedFunctionController() const;

    // ---- Constant value ------------------------------------------------------
    /// The node's constant, typed by its constant type (the type's default
    /// when the node keeps none); empty for a node without constant.
    boost::any getConstantValue() const;
    /// Undoable edit of the constant; false when it changes nothing or the
    /// node keeps no constant. A value of another type raises
    /// `boost::bad_any_cast` before anything changes.
    bool setConstantValue(const boost::any& value);
    /// Whether the node reads the variable (a "get_*" node holding its name).
    bool readsVariable(const std::string& name) const;
    /// The variable the node reads: a get_ node's name; none for any other
    /// node.
    std::optional<std::string> getReadVariable() const;
    /// Whether the node reads one of the variables.
    bool readsAnyVariable(const VariableNames& names) const;

    // ---- Output ------------------------------------------------------------------
    /// Whether the node's (resolved) output type fits what its graph must
    /// produce.
    bool isOutputTypeCompatible(bool resolved) const;
    bool isGraphOutputNode() const;
    FuncGraphController* getFuncGraphController() const;

    /// The registry's description of a node's function; empty for an
    /// "instance" node or an unknown function.
    static FunctionDesc getFunctionDesc(const Ptv::MVXData::Content::FuncNode& node);

    /// A slot of these may end the controller (a view of the graph
    /// closing): what the change had still to announce is then not
    /// announced (a change of the function data announces `funcDataChanged`,
    /// then `displayChanged`).
    Ptv::Core::LazySignal<void()> valueTypeChanged;
    Ptv::Core::LazySignal<void()> functionChanged;
    Ptv::Core::LazySignal<void()> funcDataChanged;
    Ptv::Core::LazySignal<void()> displayChanged;

private:
    void updateFunctionDesc();
    FunctionDesc buildInstanceFunctionDesc() const;
    /// Answers whether this node still lives (a slot may end it).
    bool updateConnectors();
    void initFuncDataModifier();
    void holdFunctionController(const QSharedPointer<FunctionController>& controller);
    void onFunctionChanged(const Ptv::Data::DataMessage& message);
    /// Watches the function the URL names now when that is another live
    /// one, and describes the node from it.
    void onNamedFunctionChanged();
    /// A function of the URL's name entered the live tree (its package
    /// loaded later, or brought back by an undo), or the item holding the
    /// node, out of the tree, came back to it.
    void referenceArrived(Ptv::Data::BaseObject* object) override;
    /// Waits for a function of the URL's name to enter the live tree; a
    /// node out of the tree (the function holding it deleted, say), which
    /// names nothing, waits for the nearest function or compositing graph
    /// holding it to come back first.
    void waitForArrivals();
    /// Listens to the function (its inputs and itself), no longer to the
    /// one watched before.
    void watchFunction(Ptv::MVXData::Content::Function* function);
    /// The item the URL of an "instance" node names, of any kind, or null.
    Ptv::Data::BaseObject* namedObject() const;
    /// Whether the description has the function's identifier and its inputs'
    /// identifiers in their order.
    bool describes(const Ptv::MVXData::Content::Function& function) const;
    /// Keeps the inputs of the function whose identifier, label or
    /// description changed since the description was brought up to date;
    /// any other change of the inputs leaves them unknown.
    void onFunctionInputsChanged(const Ptv::Data::DataMessage& message);
    /// Describes again, where they stand, the inputs kept by
    /// `onFunctionInputsChanged`, and gives a renamed input a connector of
    /// its new identifier in the place of the former one, as a build does.
    /// False when that would not be what a build gives (the description
    /// not this node's own, shared or out of step, an identifier another
    /// input has, a connector not where its input stands), the description
    /// and connectors then to be built whole, or when a slot ended this
    /// node (`alive` then false).
    bool followInputEdits(bool& alive);
    void onTypeAttributeChanged(const Ptv::Data::DataMessage& message);
    void onFuncDataChanged(const Ptv::Data::DataMessage& message);
    /// A ghost's connectors are its links' identifiers: a link coming,
    /// going or renamed builds its description and connectors again.
    void onConnectionsChanged(const Ptv::Data::DataMessage& message);
    ConnectorTypeRecord resolveTemplateInputType(const std::string& identifier) const;
    int firstTemplateMask() const;
    int declaredInputType(const std::string& identifier) const;
    int inputMask(const std::string& identifier, bool resolved) const;
    int outputMask(bool resolved) const;
    int connectorMask(const std::string& identifier, bool resolved) const;

    InputConnectorController* m_disconnecting = nullptr;
    FuncNodeBox m_node;
    FunctionDesc m_description;
    /// The description when it was built here from the instanced function
    /// (changed in place while nothing else holds it); null otherwise.
    Ptv::MVXData::Desc::Function* m_ownDescription = nullptr;
    /// Whether every change of the function's inputs since the description
    /// was brought up to date is one of `m_editedInputs`.
    bool m_inputEditsKnown = false;
    std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::ParamInput>> m_editedInputs;
    /// The count of modifications rolled back unheard when the description
    /// was last in step.
    std::uint64_t m_inStepRollbacks = 0;
    std::unique_ptr<BaseFuncDataModifier> m_modifier;
    /// Made while validation runs: the output node type check.
    std::unique_ptr<Errors::FuncNodeErrorProviderOutputNodeType> m_outputTypeErrors;
    QSharedPointer<FunctionController> m_functionController;
    boost::signals2::scoped_connection m_functionControllerConnection;
    FunctionBox m_watchedFunction;
    Ptv::Data::ListenerBridge<1, 2> m_typeListener;
    Ptv::Data::ListenerBridge<8, 157> m_funcDataListener;
    Ptv::Data::ListenerBridge<2, 157> m_functionInputsListener;
    Ptv::Data::ListenerBridge<3, 7> m_functionListener;
    Ptv::Data::ListenerBridge<9, 157> m_connectionsListener;
    /// The description is a ghost's, made of the node's links.
    bool m_describedByLinks = false;
    /// Whether the node, out of the tree, waits for its holder to come back.
    bool m_waitsForHolder = false;
    /// The URL names the first item of its name, whatever its kind (a
    /// folder or a resource there hides the functions of the name): another
    /// of that name coming before it, moving, or it leaving makes another
    /// the named one.
    Behavior::NamedObjectWatch m_namedWatch{[this] { onNamedFunctionChanged(); }};
};

} // namespace Ptv::MVXDataControl
