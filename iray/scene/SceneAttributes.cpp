/*
 * Reads and writes single attributes of a scene element, hiding which SDK interface an attribute
 * value offers. Functions that take a set find the attribute by name; those that take a bare value
 * probe its interfaces in a fixed order and report whether one matched and took the value. No
 * state is kept between calls and no transaction is opened or aborted here, so the caller must
 * hold one and decide what a false answer does to it.
 */
#include "iray/scene/SceneAttributes.h"

#include "platform/rsdk/Data.h"
#include "platform/rsdk/TypedData.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace Ptv::IRay::SceneAttributes {

namespace {

/// The enumeration code of a number: truncated, and refused when it is no
/// 32-bit integer at all.
bool enumCode(double number, std::int32_t& code)
{
    // Truncating before the range check lets 2147483647.5 pass as 2147483647, while 3e9 is
    // refused. NaN and infinity come through trunc unchanged and are caught by isfinite, so the
    // cast below only sees values it has a defined result for.
    const double truncated = std::trunc(number);
    if (!std::isfinite(truncated) || truncated < std::numeric_limits<std::int32_t>::min()
        || truncated > std::numeric_limits<std::int32_t>::max())
        return false;
    code = static_cast<std::int32_t>(truncated);
    return true;
}

} // namespace

rsdk::Handle<const rsdk::IInterface> access(const rsdk::IScene_element* set, const char* name)
{
    return rsdk::Handle<const rsdk::IInterface>(set ? set->access_attribute(name) : nullptr);
}

rsdk::Handle<rsdk::IInterface> editOrCreate(rsdk::IScene_element* set, const char* name, const char* typeName)
{
    if (!set)
        return {};
    rsdk::Handle<rsdk::IInterface> attribute(set->edit_attribute(name));
    if (!attribute)
        attribute = rsdk::Handle<rsdk::IInterface>(set->create_attribute(name, typeName));
    return attribute;
}

bool remove(rsdk::IScene_element* set, const char* name)
{
    if (!set)
        return false;
    // The handle from access is a temporary, released at the end of this condition and so before
    // the attribute is destroyed. An absent attribute counts as success, which lets a caller
    // remove without asking first.
    if (!access(set, name))
        return true;
    return set->destroy_attribute(name);
}

bool readText(const rsdk::IScene_element* set, const char* name, std::string& text)
{
    const rsdk::Handle<const rsdk::IInterface> attribute = access(set, name);
    if (!attribute)
        return false;
    if (const auto string = attribute.as<const rsdk::IString>()) {
        const char* value = string->get_c_str();
        // A null string still counts as read: the text becomes empty and the answer is true. False
        // is left to mean a missing attribute or another kind, and then the text is untouched. The
        // two branches below keep the same rule.
        text = value ? value : "";
        return true;
    }
    if (const auto reference = attribute.as<const rsdk::IRef>()) {
        const char* value = reference->get_reference_name();
        text = value ? value : "";
        return true;
    }
    if (const auto enumeration = attribute.as<const rsdk::IEnum>()) {
        const char* value = enumeration->get_value_by_name();
        text = value ? value : "";
        return true;
    }
    return false;
}

ReferenceResult setReference(rsdk::IScene_element* set, const char* name, const std::string& elementName)
{
    // Returned by each exit that has no more precise answer: no set, an attribute that is no IRef,
    // or a code the switch does not list.
    ReferenceResult result{1, "Unknown Error"};
    if (!set)
        return result;
    rsdk::Handle<rsdk::IInterface> attribute;
    const char* typeName = set->get_attribute_type_name(name);
    if (typeName && std::strcmp(typeName, "Ref") == 0) {
        attribute = rsdk::Handle<rsdk::IInterface>(set->edit_attribute(name));
    } else {
        // An attribute of another type has to go first so that its name is free for the new "Ref".
        // If pointing the reference then fails, the old attribute is not put back here; it is up
        // to the caller to abort the transaction, as SceneElement::setReference does by answering
        // false from its writer.
        if (typeName)
            set->destroy_attribute(name);
        attribute = rsdk::Handle<rsdk::IInterface>(set->create_attribute(name, "Ref"));
    }
    const auto reference = attribute.as<rsdk::IRef>();
    if (!reference)
        return result;
    switch (reference->set_reference(elementName.c_str())) {
    case 0:
        return {0, {}};
    case -2:
        return {2, "There is no element with that name."};
    case -4:
        return {3, "The reference can not be set to the element because the element is in a more private scope "
                   "than the reference."};
    case -5:
        return {4, "The reference is typed and the type of the referenced element does not match."};
    default:
        return result;
    }
}

bool writeNumber(rsdk::IInterface* value, double number)
{
    if (const auto numeric = rsdk::queryInterface<rsdk::INumber>(value)) {
        numeric->set_number(number);
        return true;
    }
    if (const auto enumeration = rsdk::queryInterface<rsdk::IEnum>(value)) {
        std::int32_t code = 0;
        // The range check runs first, so a number that fits no 32-bit code never reaches
        // set_value; 2.9 is written as code 2.
        return enumCode(number, code) && enumeration->set_value(code) == 0;
    }
    return false;
}

bool readNumber(const rsdk::IInterface* value, double& number)
{
    if (const auto numeric = rsdk::queryInterface<const rsdk::INumber>(value)) {
        number = numeric->get_number();
        return true;
    }
    if (const auto enumeration = rsdk::queryInterface<const rsdk::IEnum>(value)) {
        number = enumeration->get_value();
        return true;
    }
    return false;
}

bool writeFloats(rsdk::IInterface* value, const float* floats, std::size_t count, bool color)
{
    if (color) {
        if (const auto rgba = rsdk::queryInterface<rsdk::IColor>(value)) {
            rgba->set_value(floats);
            return true;
        }
        if (const auto rgb = rsdk::queryInterface<rsdk::IColor3>(value)) {
            rgb->set_value(floats);
            return true;
        }
        return false;
    }
    // The count picks exactly one interface, with no fallback: three floats are only offered to
    // IFloat32_3, never padded for IFloat32_4.
    switch (count) {
    case 2:
        if (const auto vector = rsdk::queryInterface<rsdk::IFloat32_2>(value)) {
            vector->set_value(floats);
            return true;
        }
        return false;
    case 3:
        if (const auto vector = rsdk::queryInterface<rsdk::IFloat32_3>(value)) {
            vector->set_value(floats);
            return true;
        }
        return false;
    case 4:
        if (const auto vector = rsdk::queryInterface<rsdk::IFloat32_4>(value)) {
            vector->set_value(floats);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool readFloats(const rsdk::IInterface* value, float* floats, std::size_t count, bool color)
{
    if (color) {
        if (const auto rgba = rsdk::queryInterface<const rsdk::IColor>(value)) {
            rgba->get_value(floats);
            return true;
        }
        if (const auto rgb = rsdk::queryInterface<const rsdk::IColor3>(value)) {
            rgb->get_value(floats);
            // The three-component interface has no alpha to give, so it is filled in here: (0.2,
            // 0.4, 0.6) is returned as (0.2, 0.4, 0.6, 1). The buffer needs room for four floats
            // whenever `color` is set, whatever `count` says.
            floats[3] = 1.0f;
            return true;
        }
        return false;
    }
    switch (count) {
    case 2:
        if (const auto vector = rsdk::queryInterface<const rsdk::IFloat32_2>(value)) {
            vector->get_value(floats);
            return true;
        }
        return false;
    case 3:
        if (const auto vector = rsdk::queryInterface<const rsdk::IFloat32_3>(value)) {
            vector->get_value(floats);
            return true;
        }
        return false;
    case 4:
        if (const auto vector = rsdk::queryInterface<const rsdk::IFloat32_4>(value)) {
            vector->get_value(floats);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool writeText(rsdk::IInterface* value, const std::string& text)
{
    if (const auto string = rsdk::queryInterface<rsdk::IString>(value)) {
        string->set_c_str(text.c_str());
        return true;
    }
    // Unlike the string branch, which always answers true, a reference or an enumeration can turn
    // the text down; a nonzero SDK result becomes false, without its code or a log entry.
    if (const auto reference = rsdk::queryInterface<rsdk::IRef>(value))
        return reference->set_reference(text.c_str()) == 0;
    if (const auto enumeration = rsdk::queryInterface<rsdk::IEnum>(value))
        return enumeration->set_value_by_name(text.c_str()) == 0;
    return false;
}

} // namespace Ptv::IRay::SceneAttributes
