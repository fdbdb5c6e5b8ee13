#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>

#include "module/Value.h"

// The text form of module values: the typed text, as in "float3(1,2.5,-3)"
// or "list<float2>[2](float2(1,2),float2(3,4))", that the value parser reads
// back. Numbers use the classic conventions whatever the process locale.
namespace Ptv::Module {

struct ColorRGB;
struct ColorRGBA;
struct SpotColor;
struct Matrix3f;
struct Matrix4f;
struct Matrix4d;
struct Transform;
class Enum;
class Struct;
class Matrix;
class Plugin;

/// The value's type text, "(", its value text and ")" (the value text alone
/// when the type text is empty). `ok` (may be null) is false for an empty
/// value, and for a value whose text would not read back as the same value
/// (see `valueToString`), the text being written all the same.
std::string valueToTypedString(const Value& value, bool* ok = nullptr, bool quoteStrings = true);
/// The value text alone, by kind; strings between double quotes when
/// `quoteStrings`. Texts that do not read back: a list of void, list or
/// custom elements (written without elements); a string holding a double
/// quote inside a list, struct, matrix or enum; a spot colour name holding
/// "|" (or, inside another value, a double quote or unbalanced
/// parentheses); an enum that names no item (written as the empty text); a
/// plug-in instance; a custom value whose metadata cannot read its own
/// text; struct members without value; enums, custom values and other
/// types their text does not name, inside lists and structs (read there
/// without a type to fall back on).
std::string valueToString(const Value& value, bool quoteStrings = true);

/// The inner text alone when the type text is empty, else the type text,
/// "(", the inner text and ")".
std::string wrapTypeText(const std::string& typeText, const std::string& inner);
std::string boolToString(bool value);
/// The components joined by ",".
template <typename T, std::size_t N>
std::string arrayToString(const std::array<T, N>& value);
std::string colorToString(const ColorRGB& color);
std::string colorToString(const ColorRGBA& color);
/// The colour alone ("1,0.5,0") for a spot colour without identifier and
/// name, else identifier, "|", name, "|", colour ("7|Red|1,0,0").
std::string spotColorToString(const SpotColor& color);
/// The rows, each wrapped in "float3", "float4" or "double4", joined by
/// ","; the cells of a generic matrix each in their typed text.
std::string matrixToString(const Matrix3f& matrix);
std::string matrixToString(const Matrix4f& matrix);
std::string matrixToString(const Matrix4d& matrix);
std::string matrixToString(const Matrix& matrix);
/// The matrix part wrapped in "Matrix3f", ",", the vector wrapped in
/// "float3".
std::string transformToString(const Transform& transform);
std::string stringValueToString(const std::string& text, bool quote);
/// The instance's text; empty without instance.
std::string pluginToString(const std::shared_ptr<Plugin>& plugin);
/// The number of an int-valued item, else the typed text of the item's
/// value; empty without current item.
std::string enumToString(const Enum& value);
/// "name=typed value" per member joined by ","; a member without value
/// object as its bare name.
std::string structToString(const Struct& value);
/// The elements of a list payload joined by ","; each wrapped in the
/// element type's text when `wrap`; strings always quoted.
template <typename L>
std::string listToString(const L& elements, const Type& elementType, bool wrap);

} // namespace Ptv::Module
