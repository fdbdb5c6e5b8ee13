#pragma once

#include "module/Type.h"
#include "module/Value.h"
#include "moduledatacontrol/ModuleOperandBaseController.h"

namespace Zel::ModuleDataControl {

/// Typed access to a value operand: its module type (named types of the
/// modules first, then the built-in ones), its value and undoable value
/// edits.
class ModuleOperandController : public ModuleOperandBaseController
{
public:
    explicit ModuleOperandController(const OperandBox& operand);

    Ptv::Module::Type getType() const;
    /// The module type a type text names: the first named type the module
    /// data components know it as, else the built-in type it parses to.
    static Ptv::Module::Type typeFromText(const std::string& text);
    /// The value text read with the operand's type.
    Ptv::Module::Value getValue() const;
    /// "Change node value": stores the value (when its text differs) and the
    /// default flag. False, with nothing recorded, for an empty value or one
    /// of another type, and for a value that is no finite number when the
    /// operand is kept in ranges (`ModuleNodeController::isRangedOperand`);
    /// false when the value has no text form.
    bool setValue(const Ptv::Module::Value& value, bool isDefaultValue);
};

} // namespace Zel::ModuleDataControl
