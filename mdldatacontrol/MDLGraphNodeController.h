#pragma once

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "iray/materials/Parameter.h"
#include "iray/materials/ReturnValue.h"
#include "iray/types/Type.h"
#include "data/Attribute.h"
#include "moduledatacontrol/ModuleNodeController.h"

namespace Zel::MDLDataControl {

class MDLGraphController;
class MDLGraphNodeControllerConstant;
class MDLParametersController;

/// The controller of one node of an MDL graph, the base of the controllers
/// of every MDL node kind (chosen by `createNodeController` from the node's
/// implementation): renderer types on the node's inputs and outputs, the
/// node's parameters (one parameter controller per operand, parameter i for
/// input connector i), and the MDL rule of which output may feed which
/// input. Without a renderer every type is unknown.
class MDLGraphNodeController : public Zel::ModuleDataControl::ModuleNodeController
{
    Q_OBJECT

public:
    /// An output's renderer type; empty while the type is unknown.
    using OutputTypeRecord = Ptv::IRay::ReturnValue;

    ~MDLGraphNodeController() override;

    /// The controller of the live node, found through its graph's
    /// controller; null when the node is gone or has none.
    static MDLGraphNodeController* findNodeController(const MDLNodeBox& node);
    /// A new controller of the node's kind (owned by the caller); null for a
    /// dead node or a kind that has no controller.
    static MDLGraphNodeController* createNodeController(const MDLNodeBox& node,
                                                       Zel::ModuleDataControl::ModuleGraphController* graphController);

    /// The MDL graph controller owning the node; null while it is being
    /// built.
    MDLGraphController* getMDLGraphController() const;
    const std::shared_ptr<MDLParametersController>& getParametersController() const { return m_parameters; }

    /// `getInputMDLType` of the identifier when known, else the type of the
    /// definition parameter of that identifier; empty otherwise.
    Ptv::IRay::Type::SPtr getParameterType(const std::string& identifier) const;
    /// The modifier bits of the output's type; 0 when unknown.
    int getOutputTypeModifiers(int outputIndex) const;

    // ---- Node-controller questions ------------------------------------------
    /// (named, the input's renderer type name), the empty text when unknown.
    ConnectorTypeRecord getInputType(const std::string& identifier) const override;
    /// (named, the output's renderer type name), "*" when unknown.
    ConnectorTypeRecord getOutputType(const std::string& identifier) const override;
    bool isPassthrough() const override;
    bool canConnect(Ptv::MVXDataControl::NodeController* target, const std::string& inputIdentifier,
                    std::uint32_t outputUid) const override;
    /// Whether this node's output may feed the target's input: the input
    /// must exist (and its parameter take links); a known output type must
    /// fit the input's type (never varying into a uniform input of an
    /// instance); an unknown one fits any input once per output; else a
    /// conversion node must be offered.
    bool canConnect(const std::string& outputIdentifier, const std::string& inputIdentifier,
                    MDLGraphNodeController* target) const;
    /// Changes nothing: MDL inputs have no description of their own here.
    void getInputLabelAndDescription(const std::string& identifier, QString& label,
                                     QString& description) const override;
    /// Replaces the text of a string parameter; false for an unknown name
    /// or a value that is not a string (always without a renderer).
    bool setParameterStringValue(const std::string& name, const std::string& value) override;

    // ---- MDL questions ------------------------------------------------------
    /// The renderer type of the output at the index (the node's output
    /// connector position).
    virtual OutputTypeRecord getOutputMDLType(int outputIndex) const = 0;
    /// Whether a source of the type may feed the parameter: any untyped
    /// source; the parameter's own type; an array of deferred size for a
    /// sized one of the same element type, or the other way round.
    virtual bool isParameterTypeCompatible(int parameterIndex, const Ptv::IRay::Type::SPtr& type) const;
    virtual Ptv::IRay::Type::SPtr getInputMDLType(const std::string& identifier) const;
    virtual std::shared_ptr<Ptv::IRay::Parameter> getDefinitionParameter(const std::string& identifier) const;
    virtual std::string getDefinitionParameterName(const std::string& identifier) const;
    /// Whether the node may be the graph's root node: not here.
    virtual bool canBeRootNode() const { return false; }
    /// The constant node of the instanced graph whose parameter has the
    /// name; null for nodes that instance no MDL graph.
    virtual MDLGraphNodeControllerConstant* findInstancedConstantNode(const std::string& parameterName) const;
    /// The graph controller was initialised (or this node was added to an
    /// initialised one); nothing here.
    virtual void onGraphControllerInitialized() {}
    /// What an editor needs of the node, as undo steps of their own (or
    /// inside the edit that adds the node); nothing here. Never done by
    /// merely making the controller, so that reading a package changes
    /// nothing.
    virtual void prepareForEditing() {}
    /// The type that an input fed by this node expects may have changed;
    /// nothing here.
    virtual void onDownstreamInputTypeChanged() {}

Q_SIGNALS:
    void mdlPathChanged();

protected:
    MDLGraphNodeController(const MDLNodeBox& node, Zel::ModuleDataControl::ModuleGraphController* graphController);

    /// Emits `inputTypeChanged` and tells the nodes feeding this one.
    void announceInputTypeChanged();
    /// The connectors the module layer made from a plug-in description of
    /// the node (a graph URL names one) go, and the description no longer
    /// changes them: MDL node kinds keep connectors of their own.
    void dropDescribedConnectors();
    /// The input connector of each child of a followed list, for the kinds
    /// whose connectors are named after the children (arguments, input
    /// bridgings).
    using ChildConnectors =
        std::unordered_map<const Ptv::Data::BaseObject*, Ptv::MVXDataControl::InputConnectorController*>;
    /// The name attribute of a child of the list; null for another object.
    using ChildName = std::function<const Ptv::Data::Attribute<std::string>*(const Ptv::Data::BaseObject&)>;
    /// Each child of the list whose name the message's items changed names
    /// its connector anew, after its name as it stands now (two children
    /// swapping names in one edit included); a child whose insertion is
    /// still to be replayed gets its connector under that name then. A
    /// slot of a connector's announcement may edit the list again or close
    /// the graph: each child is looked up again. Whether one was renamed
    /// (false once the node is gone).
    bool renameChildConnectors(const Ptv::Data::DataMessage& message, const Ptv::Data::BaseObject& list,
                               const ChildConnectors& connectors, const ChildName& nameOf);
    /// The MDL node controllers linked into this node's inputs, each once,
    /// in input order.
    std::vector<MDLGraphNodeController*> upstreamNodeControllers() const;

    /// Appends the node's one output connector, "output", and returns it.
    Ptv::MVXDataControl::OutputConnectorController* addOutputConnector();
    /// Appends the one "output" and one "input" connector of the
    /// pass-through kinds (selectors and Dots).
    void addPassThroughConnectors();

    /// The parameters controller, which a kind may replace in its
    /// constructor.
    void setParametersController(std::shared_ptr<MDLParametersController> parameters);

private:
    std::shared_ptr<MDLParametersController> m_parameters;
};

} // namespace Zel::MDLDataControl
