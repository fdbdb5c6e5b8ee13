#pragma once

#include "iray/types/Data.h"
#include "iray/types/Type.h"
#include "moduledatacontrol/ModuleOperandBaseController.h"

namespace Zel::MDLDataControl {

class MDLGraphNodeController;

/// The controller of one stored MDL operand: it reads the operand tree as a
/// renderer value and writes a renderer value into it as one undo step
/// ("Change MDL node value", with "Resize MDL Array" inside when an array
/// changes length). Base of the parameter and annotation parameter
/// controllers. Types and values need the renderer context: without it the
/// value and type are empty and nothing can be written.
class MDLOperandController : public Zel::ModuleDataControl::ModuleOperandBaseController
{
public:
    explicit MDLOperandController(const OperandBox& operand);
    ~MDLOperandController() override;

    /// Writes the whole value into the operand tree, then sets the operand's
    /// default-value mark to `isDefaultValue`, all in one command group.
    /// False, recording nothing, for no value, a value or operand without
    /// type, or a value whose shape does not fit the operand tree (checked
    /// before anything is written). The node controller is not used here.
    virtual bool setValue(const Ptv::IRay::Data::SPtr& value, bool isDefaultValue,
                          MDLGraphNodeController* nodeController = nullptr);

    /// The operand's current value; empty when it cannot be built.
    Ptv::IRay::Data::SPtr getValue() const;
    /// The operand's renderer type; empty when it cannot be resolved.
    Ptv::IRay::Type::SPtr getType() const;

protected:
    /// The write of `setValue` without any check of the value's type
    /// against a node's parameter.
    bool writeValue(const Ptv::IRay::Data::SPtr& value, bool isDefaultValue);
};

} // namespace Zel::MDLDataControl
