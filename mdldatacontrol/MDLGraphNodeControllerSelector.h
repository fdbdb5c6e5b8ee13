#pragma once

#include <string>

#include "data/ListenerBridge.h"
#include "iray/types/MDLPath.h"
#include "mdldata/content/MDLGraphNodeImplementationSelector.h"
#include "mdldatacontrol/MDLGraphNodeController.h"

namespace Zel::MDLDataControl {

/// The controller of a node that selects one member of an MDL struct: one
/// input "input" taking a struct, one output "output" of the member's type.
/// The selection ("struct_type", "name", "type") follows the links: a new
/// struct, or inputs downstream that no longer accept the member, choose
/// the first member the inputs downstream accept, inside the modification
/// of the link. A change of the member's type is passed on downstream.
class MDLGraphNodeControllerSelector : public MDLGraphNodeController
{
public:
    ~MDLGraphNodeControllerSelector() override;

    /// A controller for a node holding a selector implementation; null for
    /// any other node.
    static MDLGraphNodeControllerSelector* create(const MDLNodeBox& node,
                                                  Zel::ModuleDataControl::ModuleGraphController* graphController);

    /// "Set Selector value": the struct type of the path and its member of
    /// the name, as one step; nothing without a renderer, for a path that
    /// names no struct or a member it lacks.
    void setSelectorValues(const Ptv::IRay::MDLPath& structTypePath, const std::string& memberName);

    /// "Selector".
    QString getIdentifier() const override;
    /// The member's type, with the modifier of what feeds the input;
    /// unknown without a renderer or a member. Whatever the index.
    OutputTypeRecord getOutputMDLType(int outputIndex) const override;
    /// Only a struct type, only at index 0.
    bool isParameterTypeCompatible(int parameterIndex, const Ptv::IRay::Type::SPtr& type) const override;
    void onNodeMessage(const Ptv::Data::DataMessage& message) override;
    void onDownstreamConnectionChanged(const Ptv::Data::DataMessage& message) override;

private:
    MDLGraphNodeControllerSelector(const MDLNodeBox& node,
                                   Zel::ModuleDataControl::ModuleGraphController* graphController);

    Zel::MDLData::Content::MDLGraphNodeImplementationSelector* implementation() const;
    /// Chooses the member from the struct fed in and the inputs fed by the
    /// output, inside the message's modification.
    void updateSelection(const Ptv::Data::DataMessage& message);

    Ptv::Data::ListenerBridge<5, 2> m_typeListener;
};

} // namespace Zel::MDLDataControl
