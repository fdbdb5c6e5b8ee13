#pragma once

#include <string>

#include "module/Value.h"

namespace Zel::MDLData::Content {
class MDLOperandValue;
}

namespace Zel::ModuleDataControl {

/// A new value operand holding the value (type text and typed text, strings
/// quoted) with the two flags; it hangs in no tree and belongs to the
/// caller. Null for an empty value.
Zel::MDLData::Content::MDLOperandValue* createValueOperand(const std::string& name, const Ptv::Module::Value& value,
                                                           bool acceptConnection, bool isDefaultValue);

} // namespace Zel::ModuleDataControl
