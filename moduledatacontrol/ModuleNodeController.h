#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraphNode.h"
#include "module/SignalTracker.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"

namespace Zel::MDLData::Content {
class MDLOperandBase;
}

namespace Ptv::Module {
class PluginDesc;
class PropertyDesc;
} // namespace Ptv::Module

namespace Zel::ModuleDataControl {

class ModuleGraphController;
class ModuleReferencedGraphConnection;
class ModuleParameterController;
class ModuleParametersController;
class ModuleRangedValueController;
namespace Errors {
class ModuleNodeErrorProviderCheckRanges;
}

/// The controller of one node of a module graph, made by the graph
/// controller's nodes manager. It resolves the node's plug-in description
/// and keeps one connector per visible input and output property of it, in
/// the description's order; it answers the type and connection questions,
/// the node's identifier, label and description (those of its graph input or
/// output when it is exposed), exposes the node as a graph input, carries the
/// node-of-interest flag that the graph controller coordinates, and mirrors
/// the source node uids of the node's connections.
class ModuleNodeController : public Ptv::MVXDataControl::BaseNodeController, public Ptv::Module::SignalTracker
{
    Q_OBJECT

public:
    using MDLNodeBox = Ptv::Data::DataPointerBox<Zel::MDLData::Content::MDLGraphNode>;
    using ConnectorTypeRecord = Ptv::MVXDataControl::ConnectorTypeRecord;

    ~ModuleNodeController() override;

    /// The controller for the node: null when the node is not attached to
    /// the live data tree; a `ModuleNodeControllerMVXInstance` when it
    /// instances a compositing graph that can be found.
    static ModuleNodeController* create(const MDLNodeBox& node, ModuleGraphController* graphController);
    /// The controller of a live node, found through its graph's controller;
    /// null otherwise.
    static ModuleNodeController* findController(const MDLNodeBox& node);
    /// Whether the operand is the one the range checking of its node keeps
    /// inside its ranges: the first parameter of a node exposed as a graph
    /// input.
    static bool isRangedOperand(const Zel::MDLData::Content::MDLOperandBase* operand);

    Zel::MDLData::Content::MDLGraphNode* getMDLNode() const;
    MDLNodeBox getNodeBox() const;
    ModuleGraphController* getModuleGraphController() const { return m_moduleGraphController; }
    const std::shared_ptr<Ptv::Module::PluginDesc>& getPluginDesc() const { return m_pluginDesc; }
    /// The description's identifier; empty without a description.
    std::string getPluginIdentifier() const;
    const std::shared_ptr<ModuleParametersController>& getParametersController() const
    {
        return m_parametersController;
    }
    /// The parameter controller of the operand name; null when none.
    std::shared_ptr<ModuleParameterController> getParameterController(const std::string& name) const;
    /// Rebuilds the range checking of a node exposed as graph input: a
    /// ranged value controller over its first parameter and its graph
    /// input's annotations, and (with a registered error manager) its
    /// range error provider; none for another node.
    void updateRangeChecking();
    /// The ranged value controller (built first when none is held); null
    /// for a node that is no graph input.
    std::shared_ptr<ModuleRangedValueController> getRangedValueController();
    /// Source node uids of the node's connections, in list order.
    const std::vector<std::uint32_t>& getConnectedSourceUids() const { return m_connectedSourceUids; }

    /// What a graph-instance node keeps of the graph it instances; null for
    /// other nodes.
    ModuleReferencedGraphConnection* getReferencedGraphConnection() const { return m_referencedGraph.get(); }
    /// The controller of the live graph a graph-instance node instances.
    Ptv::MVXDataControl::GraphController* getReferencedGraphController() const override;

    // ---- Node-controller questions ------------------------------------------
    /// (named, text of the input's type); an empty text without such input
    /// or for a type of kind 0.
    ConnectorTypeRecord getInputType(const std::string& inputName) const override;
    /// (named, text of the output's type); "*" without such output or for a
    /// type of kind 0.
    ConnectorTypeRecord getOutputType(const std::string& outputName) const override;
    bool canConnect(Ptv::MVXDataControl::NodeController* target, const std::string& inputIdentifier,
                    std::uint32_t outputUid) const override;
    /// Whether this node's output may feed the target's input: the input
    /// must exist; the target description's rules accept it, or else the
    /// link must be new and the graph controller must offer a conversion.
    bool canConnect(const std::string& outputName, const std::string& inputName, ModuleNodeController* target) const;
    QString getIdentifier() const override;
    QString getLabel() const override;
    QString getDescription() const override;

    // ---- Added virtual operations -----------------------------------------
    virtual std::shared_ptr<Ptv::Module::PropertyDesc> getInputPropertyDesc(const std::string& name) const;
    virtual std::shared_ptr<Ptv::Module::PropertyDesc> getOutputPropertyDesc(const std::string& name) const;
    virtual bool isRootNode() const;
    /// Asks the graph controller (which changes nothing there).
    virtual bool setAsRootNode();
    virtual bool canBeGraphInput() const;
    virtual bool isGraphInput() const;
    /// "Expose Node" or "Don't expose Node"; nothing when the state already
    /// matches or exposure is not allowed. Emits `guiInfosChanged`.
    virtual void setIsGraphInput(bool expose);
    /// The input's "displayName" (or its name) and "description"; both left
    /// as they are for an unknown input.
    virtual void getInputLabelAndDescription(const std::string& name, QString& label, QString& description) const;
    virtual void getOutputLabelAndDescription(const std::string& name, QString& label, QString& description) const;
    /// Sets the input's default value on the parameter of its name (as
    /// default value); nothing when either is missing.
    virtual void resetParameterValue(const std::string& name);
    /// Whether a new graph input of this node gets "visible_by_default".
    virtual bool isExposedVisibleByDefault() const { return false; }
    /// Reserved for node kinds of their own; nothing in the framework calls
    /// or overrides it. False here.
    virtual bool reservedHook1() const { return false; }
    /// Stores a string parameter's value; false here.
    virtual bool setParameterStringValue(const std::string& name, const std::string& value);
    /// Reserved as the first one; does nothing here.
    virtual void reservedHook2() {}
    /// Visible when the input has no "isHidden" key and no
    /// "gui::properties_hidden" text; left as it is for an unknown input.
    virtual void isParameterVisible(const std::string& name, bool& visible) const;
    /// Reserved as the first one; false here.
    virtual bool reservedHook3() const { return false; }
    /// A node that feeds this one changed its connections.
    virtual void onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message);
    /// Every message of the node's connection list, after its handling.
    virtual void onNodeMessage(const Ptv::Data::DataMessage& message);

    bool canBeGraphOutput() const;
    /// The type of the node's output changed: tells the nodes fed by the
    /// first output, then emits `outputTypeChanged`.
    void notifyTypeChanged(const Ptv::Data::DataMessage& message);

    bool isNodeOfInterest() const { return m_nodeOfInterest; }
    /// Emits `isNodeOfInterestChanged` when the flag changes.
    void setIsNodeOfInterest(bool nodeOfInterest);

    /// Brings the input connectors in step with the description's visible
    /// inputs.
    void syncInputConnectors();
    /// Brings the output connectors in step with the visible outputs.
    void syncOutputConnectors();
    void handleConnectionsMessage(const Ptv::Data::DataMessage& message);

Q_SIGNALS:
    void outputTypeChanged();
    void inputTypeChanged();
    void guiInfosChanged();
    void isNodeOfInterestChanged();
    void parameterVisibilityChanged(std::string parameterName);

protected:
    ModuleNodeController(const MDLNodeBox& node, ModuleGraphController* graphController);

private:
    void syncInputs(bool checkParameters);
    void renameInput(const std::string& oldName, const std::string& newName);
    void renameOutput(const std::string& oldName, const std::string& newName);
    /// The uid of the first output bridging of each identifier.
    std::unordered_map<std::string, std::uint32_t> outputBridgingUids() const;

    ModuleGraphController* m_moduleGraphController;
    std::shared_ptr<Ptv::Module::PluginDesc> m_pluginDesc;
    std::shared_ptr<ModuleParametersController> m_parametersController;
    Ptv::Data::ListenerBridge<8, 24> m_connectionsListener;
    std::vector<std::uint32_t> m_connectedSourceUids;
    bool m_nodeOfInterest = false;
    std::unique_ptr<ModuleReferencedGraphConnection> m_referencedGraph;
    std::shared_ptr<ModuleRangedValueController> m_rangedValueController;
    std::unique_ptr<Errors::ModuleNodeErrorProviderCheckRanges> m_rangeErrorProvider;
};

} // namespace Zel::ModuleDataControl
