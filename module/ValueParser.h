#pragma once

#include <string>
#include <vector>

#include "module/ValueDataT.h"

// Reading module values from their text: the self-typed form (a type text,
// "(", a value text and ")"), bare value texts read with an expected type,
// and the element, struct, enum, matrix and list texts inside them. Nothing
// is unescaped; failures are results.
namespace Ptv::Module {

/// Values nested deeper than this (structs in structs, lists in lists) do
/// not read: a stored text cannot exhaust the stack.
constexpr int maxValueTextDepth = 64;

/// The value of the text: a type named by the text itself wins over the
/// expected `type` (which serves when the text names none). Sets `ok` (may
/// be null); on failure the value is empty and `ok` false. "void" gives
/// the empty value with `ok` true.
Value parseValue(const std::string& text, const Type& type, bool* ok = nullptr);

/// Cuts the text at its first "(" and last ")" into the type text and the
/// value text (a text without "(" is a bare value text); false, outputs
/// untouched, for a "(" without ")".
bool splitTypePrefix(const std::string& text, std::string& typeText, std::string& valueText);
/// `splitTypePrefix`, the type text read by `Type::fromString`.
bool readTypePrefix(const std::string& text, Type& type, std::string& valueText);
/// Appends the element texts, cut at the commas outside double quotes and
/// parentheses and trimmed; false for the empty text and for unbalanced
/// parentheses.
bool splitElements(const std::string& valueText, std::vector<std::string>& elements);
/// Blanks, tabs, line feeds and carriage returns cut at both ends; a text
/// of nothing else stays as it is.
std::string trim(std::string text);
void trimLeft(std::string& text);
void trimRight(std::string& text);
/// Kinds read and written plainly inside lists: bool, int, uint, float,
/// double and string.
bool isScalarKind(int kind);

/// The payload of a base kind (2 "bool" to 29 "string") read from its
/// value text; all zero with `ok` false when it does not read.
template <typename T>
T parseAs(const std::string& valueText, bool* ok = nullptr);
/// A double narrowed to float.
float parseColorComponent(const std::string& text, bool* ok = nullptr);
/// The enum, struct or matrix payload of the type read from a value text.
Enum parseEnum(const std::string& valueText, const Type& type, bool* ok = nullptr);
Struct parseStruct(const std::string& valueText, const Type& type, bool* ok = nullptr);
Matrix parseMatrix(const std::string& valueText, const Type& type, bool* ok = nullptr);
/// The elements of a list of element payload T read from a value text:
/// scalar kinds plainly, every other kind self-typed; an element of
/// another kind than the list's fails the list. Empty with `ok` false when
/// an element does not read.
template <typename T>
typename ValuePayloadStorage<std::vector<T>>::type parseList(const std::string& valueText, const Type& elementType,
                                                             bool* ok = nullptr);

} // namespace Ptv::Module
