#pragma once

#include <boost/any.hpp>

#include <QString>

#include <optional>

namespace ProgramCommand {

/// Bit depth of a graph or an image node: empty for automatic, else 0 for
/// 8-bit integers, 1 for 16-bit integers, 2 for 16-bit floats, 3 for 32-bit
/// floats (the graph parameter "format").
using BitDepth = std::optional<int>;

/// The text of an edit option turned into a value of the package value type
/// `type`: `bool` for BOOLEAN, `Vec<int, N>` for INTEGERN, `Vec<float, N>`
/// for FLOATN (components separated by ","). Throws
/// `KestruneProcessingError` naming the text and the type when the text
/// does not convert or the type has no conversion (colours, texts).
boost::any convertStringToValue(const QString& text, unsigned int type);

/// False when the value holds a float that is nan or infinite (texts such
/// as "nan" or "inf" convert to such floats); true for every other value.
bool isFiniteOptionValue(const boost::any& value);

/// The value with each component brought between the bounds, when the
/// bound texts give some: one number for every component, or one per
/// component (separated by "," or blanks); a text that gives neither, or
/// an empty one, bounds nothing. A value without number components
/// (booleans, texts) is returned as it is.
boost::any clampOptionValue(const boost::any& value, const QString& minText, const QString& maxText);

/// Whether the two values are the same value of the same type, compared
/// on their numbers rather than their texts.
bool sameOptionValue(const boost::any& first, const boost::any& second);

/// The value as an option text gives it: the components of a vector joined
/// by ",", each number as the shortest text that reads back as it,
/// a boolean as "true" or "false"; empty for any other value.
QString optionValueText(const boost::any& value);

/// "true", "yes", "1", "on", "enabled", "activate" and "false", "no", "0",
/// "off", "disabled", "deactivate", compared without case. Any other text
/// gives true with `ok` false.
bool stringToBool(const QString& text, bool* ok = nullptr);

/// "auto" or "absolute" (automatic), "8" or "int8", "16" or "int16", "16f"
/// or "float16", "32f" or "float32", compared exactly. Any other text gives
/// automatic with `ok` false.
BitDepth stringToBitDepth(const QString& text, bool* ok = nullptr);

} // namespace ProgramCommand
