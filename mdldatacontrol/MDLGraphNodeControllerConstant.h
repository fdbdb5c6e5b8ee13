#pragma once

#include <memory>
#include <optional>
#include <string>

#include "data/ListenerBridge.h"
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldatacontrol/MDLGraphNodeController.h"

namespace Zel::MDLDataControl {

class MDLAnnotationListController;
class MDLExposedConstantNames;
class MDLParameterController;

/// The controller of a constant node: one parameter (its value), one output
/// "output" carrying it and one input named after the parameter through
/// which another node can drive it. An exposed constant is an input of its
/// graph, takes links and has a choosable output modifier (uniform or
/// varying); a hidden one is uniform and takes none.
class MDLGraphNodeControllerConstant : public MDLGraphNodeController
{
    Q_OBJECT

public:
    ~MDLGraphNodeControllerConstant() override;

    /// A controller for a node holding a constant implementation; null for
    /// any other node.
    static MDLGraphNodeControllerConstant* create(const MDLNodeBox& node,
                                                  Zel::ModuleDataControl::ModuleGraphController* graphController);

    // ---- Node-controller questions ----------------------------------------
    /// The simple name of the parameter's type with blanks for "_"; empty
    /// without a type.
    QString getIdentifier() const override;
    /// The display name while exposed, else the parameter name.
    QString getLabel() const override;
    /// The text of the description annotation.
    QString getDescription() const override;
    bool canBeGraphInput() const override { return true; }
    bool isGraphInput() const override { return isExposed(); }
    void setIsGraphInput(bool expose) override { setExposed(expose); }
    /// The same label and description for every input.
    void getInputLabelAndDescription(const std::string& identifier, QString& label,
                                     QString& description) const override;
    /// Writes the default of the parameter's type into it, as a default
    /// value, whatever the identifier ("Reset MDL parameter value").
    void resetParameterValue(const std::string& identifier) override;
    /// The parameter's type with the output modifier, whatever the index.
    OutputTypeRecord getOutputMDLType(int outputIndex) const override;
    /// An untyped source never fits; a typed one fits when it has the
    /// parameter type's name.
    bool isParameterTypeCompatible(int parameterIndex, const Ptv::IRay::Type::SPtr& type) const override;
    /// The parameter's type for its name; a nested parameter's type for the
    /// name of a member or item.
    Ptv::IRay::Type::SPtr getInputMDLType(const std::string& identifier) const override;

    // ---- Constant -------------------------------------------------------------
    /// "Expose Constant MDL Node" / "Don't expose Constant MDL Node", one
    /// command group: a name clash among the graph's exposed constants is
    /// renamed away first, then the graph input of the node is added (or
    /// the first one removed), the parameter takes links or not.
    void setExposed(bool exposed);
    bool isExposed() const;
    /// "Set Constant MDL Node type modifier": uniform (bit 2) stores 0,
    /// else varying (bit 4) stores 1, else 2 (none); nothing when stored.
    void setReturnTypeModifier(int modifierBits);
    /// The modifier bits the stored code stands for, exposure aside.
    int getTypeModifier() const;
    std::shared_ptr<MDLParameterController> getParameterController() const;
    using ModuleNodeController::getParameterController;
    std::string getParameterName() const;
    /// The parameter type's name; empty without a type.
    std::string getTypeName() const;
    /// Renames the parameter, made unique among the exposed constants while
    /// exposed; nothing when the name is the current one.
    void setParameterName(const std::string& name);
    const std::shared_ptr<MDLAnnotationListController>& getAnnotationListController() const
    {
        return m_annotations;
    }
    /// What an editor needs of the node, made as undo steps of their own
    /// when missing: the parameter takes links exactly while exposed; the
    /// description, display name and group annotations, and for colour,
    /// float, float3 and texture values the sampler usage and gamma type
    /// annotations. Never done by merely making the controller, so that
    /// reading a package changes nothing.
    void prepareForEditing() override;

    /// Counts the parameter name in the graph's names of exposed constants
    /// while the node is exposed.
    void attachExposedNames(const std::shared_ptr<MDLExposedConstantNames>& names);

Q_SIGNALS:
    void isExposedChanged();

private:
    MDLGraphNodeControllerConstant(const MDLNodeBox& node,
                                   Zel::ModuleDataControl::ModuleGraphController* graphController);

    Zel::MDLData::Content::MDLGraphNodeImplementationConstant* implementation() const;
    void onExposedChanged();
    void onParameterRenamed(const Ptv::Data::DataMessage& message);
    void recountExposedName();

    std::shared_ptr<MDLAnnotationListController> m_annotations;
    Ptv::Data::ListenerBridge<1, 2> m_exposedListener;
    Ptv::Data::ListenerBridge<1, 2> m_typeModifierListener;
    Ptv::Data::ListenerBridge<1, 2> m_nameListener;
    std::weak_ptr<MDLExposedConstantNames> m_exposedNames;
    std::optional<std::string> m_countedName;
};

} // namespace Zel::MDLDataControl
