#pragma once

#include <optional>
#include <string>

#include "module/Value.h"

namespace Zel::MDLData::Content {
class MDLOperandValue;
}

namespace Zel::ModuleDataControl {

/// Whether a package can store the text of an operand (a value, a name) as
/// it is: the one rule of every layer (`Ptv::MVXDataControl::isStorableText`):
/// UTF-8 that reads back byte for byte, holding no character that XML cannot
/// hold. Stored, any other text fails every later save or reads back as
/// another text.
bool isStorableText(const std::string& text);

/// The typed text (strings quoted) that a value operand stores for the value;
/// none when the module text writer refuses the value or its text is not
/// `isStorableText`: a stored text always reads back as the
/// value it was made of, and every save of it succeeds.
std::optional<std::string> storedValueText(const Ptv::Module::Value& value);

/// A new value operand holding the value (type text and typed text, strings
/// quoted) with the two flags; it hangs in no tree and belongs to the
/// caller. Null for an empty value or one that has no stored text.
Zel::MDLData::Content::MDLOperandValue* createValueOperand(const std::string& name, const Ptv::Module::Value& value,
                                                           bool acceptConnection, bool isDefaultValue);

} // namespace Zel::ModuleDataControl
