#pragma once

// Typed access to the attributes of renderer scene elements: the helpers
// through which the scene wrappers read and write the SDK attributes of
// their elements, by SDK type name ("Boolean", "Sint32", "Uint32",
// "Float32", "Float32<2>" to "Float32<4>", "Color", "String", "Ref").

#include "platform/rsdk/Database.h"

#include <array>
#include <cstdint>
#include <string>

namespace Ptv::IRay {

/// A colour of four floats.
struct AttributeColor
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;
    bool operator==(const AttributeColor&) const = default;
};

/// The result of setting a reference attribute: 0 set, 1 unknown failure,
/// 2 no element of that name, 3 the element is in a more private scope, 4
/// a typed reference of another type; with its text (empty for 0).
struct ReferenceResult
{
    std::int32_t code = 1;
    std::string text;
};

namespace SceneAttributes {

/// The attribute (a new reference), null when absent or without a set.
rsdk::Handle<const rsdk::IInterface> access(const rsdk::IScene_element* set, const char* name);
/// The attribute for writing; created with the type name when absent. The
/// type of an existing attribute is not compared.
rsdk::Handle<rsdk::IInterface> editOrCreate(rsdk::IScene_element* set, const char* name, const char* typeName);
/// True when no attribute of that name is left.
bool remove(rsdk::IScene_element* set, const char* name);
/// The text of a string, the referenced name of a reference or the value
/// name of an enumeration; false for any other kind or a missing attribute.
bool readText(const rsdk::IScene_element* set, const char* name, std::string& text);
/// Makes the attribute a "Ref" (replacing one of another type) and points
/// it at the element name.
ReferenceResult setReference(rsdk::IScene_element* set, const char* name, const std::string& elementName);

/// Writes a value into an attribute value: numbers through the number
/// interface, else the enumeration's integer (a float truncated).
bool writeNumber(rsdk::IInterface* value, double number);
bool readNumber(const rsdk::IInterface* value, double& number);
/// Two to four floats through the vector interface of that size, or four
/// through a colour interface.
bool writeFloats(rsdk::IInterface* value, const float* floats, std::size_t count, bool color);
bool readFloats(const rsdk::IInterface* value, float* floats, std::size_t count, bool color);
/// Text through the string interface, else a reference, else an
/// enumeration value by name.
bool writeText(rsdk::IInterface* value, const std::string& text);

/// Typed write of a whole attribute (edit or create with the type name).
template<class V>
bool write(rsdk::IScene_element* set, const char* name, const V& value, const char* typeName);
/// Typed read; false (the value untouched) when absent or unreadable.
template<class V>
bool read(const rsdk::IScene_element* set, const char* name, V& value);

} // namespace SceneAttributes

} // namespace Ptv::IRay

#include "iray/scene/SceneAttributes.inl"
