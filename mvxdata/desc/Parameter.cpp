/*
 * Builds the description records of node parameters and extends or searches their lists of
 * drop-down items. The constructors here fill the plain fields, and the templated forms in the
 * header delegate to them before assigning the default value in their own bodies. Strings arrive
 * by value and are moved into place. The two free functions work on item lists alone and leave the
 * list they are given unchanged.
 */
#include "mvxdata/desc/Parameter.h"

#include <algorithm>

namespace Ptv::MVXData::Desc {

Parameter::Parameter(std::string identifier, int type, std::string label, std::string description)
    : identifier(std::move(identifier))
    , type(type)
    , label(std::move(label))
    , description(std::move(description))
{
}

Parameter::Parameter(std::string identifier, int type, std::string label, std::string description,
                     const Properties& properties)
    : identifier(std::move(identifier))
    , type(type)
    , label(std::move(label))
    , description(std::move(description))
    , properties(properties)
{
}

Parameter::Parameter(std::string identifier, int type, int flags, std::string label,
                     std::string description)
    : identifier(std::move(identifier))
    , type(type)
    , flags(flags)
    , label(std::move(label))
    , description(std::move(description))
{
}

Parameter::Parameter(std::string identifier, int type, int flags, std::string label,
                     std::string description, const Properties& properties)
    : identifier(std::move(identifier))
    , type(type)
    , flags(flags)
    , label(std::move(label))
    , description(std::move(description))
    , properties(properties)
{
}

// The rvalue reference makes the caller give its list up explicitly: a named list has to be passed
// with std::move, and its items end up in this record.
Parameter::Parameter(std::string identifier, int type, int flags, EnumItems&& enumItems,
                     std::string label, std::string description)
    : identifier(std::move(identifier))
    , type(type)
    , flags(flags)
    , enumItems(std::move(enumItems))
    , label(std::move(label))
    , description(std::move(description))
{
}

// The wrapper takes nothing but a real bool, so an integer in third place cannot select this form
// and set isConnectable by accident.
Parameter::Parameter(std::string identifier, int type, Detail::StrictBool isConnectable, int flags,
                     std::string label, std::string description)
    : identifier(std::move(identifier))
    , type(type)
    , isConnectable(isConnectable.value)
    , flags(flags)
    , label(std::move(label))
    , description(std::move(description))
{
}

Parameter::Parameter(std::string identifier, std::string label, std::string description, int type,
                     Detail::StrictBool isConnectable)
    : identifier(std::move(identifier))
    , type(type)
    , isConnectable(isConnectable.value)
    , label(std::move(label))
    , description(std::move(description))
{
}

// Only reorders its arguments for the form that takes flags before the label, so both fill the
// fields identically.
Parameter::Parameter(std::string identifier, int type, Detail::StrictBool isConnectable,
                     std::string label, std::string description, int flags)
    : Parameter(std::move(identifier), type, isConnectable, flags, std::move(label),
                std::move(description))
{
}

Parameter::EnumItems appendEnumItem(const Parameter::EnumItems& items, std::string identifier,
                                    std::string label, std::string description, int flags,
                                    int value)
{
    Parameter::EnumItems result(items);
    // Numbering continues from the last item, not the largest: after values 5 and 2 the new item
    // gets 3. INT_MAX is the marker itself, so it cannot be requested as an explicit value.
    if (value == AUTO_ENUM_VALUE) {
        // Wraps instead of overflowing after an item numbered INT_MAX - 1.
        value = items.empty() ? 0
                              : static_cast<int>(static_cast<unsigned>(items.back().value) + 1u);
    }
    result.push_back(Parameter::EnumItem{std::move(identifier), value, flags, std::move(label),
                                         std::move(description)});
    return result;
}

// A search for 0xC00 skips an item whose flags are 0x80C00. The iterator points into the caller's
// list, which must outlive it.
Parameter::EnumItems::const_iterator findEnumItemByFlags(const Parameter::EnumItems& items,
                                                         int flags)
{
    return std::find_if(items.begin(), items.end(),
                        [flags](const Parameter::EnumItem& item) { return item.flags == flags; });
}

} // namespace Ptv::MVXData::Desc
