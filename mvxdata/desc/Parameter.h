#pragma once

#include <climits>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/any.hpp>

#include "data/Color.h"
#include "data/Vec.h"
#include "mvxdata/desc/Properties.h"

namespace Ptv::MVXData::Desc {

namespace Detail {
template <typename V> struct IsVec : std::false_type {};
template <typename T, int N> struct IsVec<Ptv::Data::Vec<T, N>> : std::true_type {};
template <typename V> struct IsColor : std::false_type {};
template <typename T> struct IsColor<Ptv::Data::Color<T>> : IsVec<T> {};

/// A `bool` argument that takes only `bool`: keeps an integer flags or
/// default argument from being taken for the connector flag.
struct StrictBool
{
    template <typename B>
        requires std::is_same_v<B, bool>
    StrictBool(B b) // NOLINT(google-explicit-constructor)
        : value(b)
    {
    }
    bool value;
};
} // namespace Detail

/// The value representations a description default may hold: `bool`,
/// `unsigned int` (an INTEGER1 default), `Ptv::Data::Vec<int|float, N>`,
/// `Ptv::Data::Color<Vec<float, 3|4>>`, `std::string`, or an existing
/// `boost::any` (cloned). Any other type (a plain `int`, `float`,
/// `double` or a string literal) is refused at compile time, so that a
/// default never sits in a holder that the readers of its type refuse.
template <typename V>
concept DefaultHolder = std::is_same_v<V, bool> || std::is_same_v<V, unsigned int>
    || std::is_same_v<V, std::string> || std::is_same_v<V, boost::any> || Detail::IsVec<V>::value
    || Detail::IsColor<V>::value;

/// Description of one parameter or one input connector of a node: its
/// identifier, value type, behaviour flags, default value, drop-down items,
/// untranslated label and help text, and editing hints. Built once by the
/// description builders, owned by exactly one `ParametersSet`, read-only
/// afterwards. Copying makes a deep copy (the default value is cloned).
struct Parameter
{
    /// One value of a drop-down parameter.
    struct EnumItem
    {
        std::string identifier;
        int value = 0;
        int flags = 0; ///< DEFAULT_ITEM (0xC00), HIDDEN (0x80000) or 0
        std::string label;
        std::string description;
    };
    using EnumItems = std::vector<EnumItem>;

    std::string identifier;
    int type = 0;
    bool isConnectable = false;
    int flags = 0;
    boost::any defaultValue;
    EnumItems enumItems;
    std::string label;
    std::string description;
    Properties properties;

    // Construction forms. Every form takes the identifier, the type, the
    // label and the description; fields not taken stay false, 0 or empty.

    /// identifier, type, label, description
    Parameter(std::string identifier, int type, std::string label, std::string description);
    /// identifier, type, label, description, properties
    Parameter(std::string identifier, int type, std::string label, std::string description,
              const Properties& properties);
    /// identifier, type, flags, label, description
    Parameter(std::string identifier, int type, int flags, std::string label,
              std::string description);
    /// identifier, type, flags, label, description, properties
    Parameter(std::string identifier, int type, int flags, std::string label,
              std::string description, const Properties& properties);
    /// identifier, type, defaultValue, label, description
    template <DefaultHolder V>
    Parameter(std::string identifier, int type, const V& defaultValue, std::string label,
              std::string description)
        : Parameter(std::move(identifier), type, std::move(label), std::move(description))
    {
        this->defaultValue = defaultValue;
    }
    /// identifier, type, defaultValue, label, description, properties
    template <DefaultHolder V>
    Parameter(std::string identifier, int type, const V& defaultValue, std::string label,
              std::string description, const Properties& properties)
        : Parameter(std::move(identifier), type, std::move(label), std::move(description),
                    properties)
    {
        this->defaultValue = defaultValue;
    }
    /// identifier, type, flags, defaultValue, label, description
    template <DefaultHolder V>
    Parameter(std::string identifier, int type, int flags, const V& defaultValue,
              std::string label, std::string description)
        : Parameter(std::move(identifier), type, flags, std::move(label), std::move(description))
    {
        this->defaultValue = defaultValue;
    }
    /// identifier, type, flags, defaultValue, label, description, properties
    template <DefaultHolder V>
    Parameter(std::string identifier, int type, int flags, const V& defaultValue,
              std::string label, std::string description, const Properties& properties)
        : Parameter(std::move(identifier), type, flags, std::move(label), std::move(description),
                    properties)
    {
        this->defaultValue = defaultValue;
    }
    /// identifier, type, flags, enumItems (moved in), label, description
    Parameter(std::string identifier, int type, int flags, EnumItems&& enumItems,
              std::string label, std::string description);
    /// identifier, type, flags, defaultValue, enumItems (moved in), label, description
    template <DefaultHolder V>
    Parameter(std::string identifier, int type, int flags, const V& defaultValue,
              EnumItems&& enumItems, std::string label, std::string description)
        : Parameter(std::move(identifier), type, flags, std::move(enumItems), std::move(label),
                    std::move(description))
    {
        this->defaultValue = defaultValue;
    }
    /// identifier, type, isConnectable, flags, label, description
    Parameter(std::string identifier, int type, Detail::StrictBool isConnectable, int flags,
              std::string label, std::string description);
    /// identifier, type, isConnectable, flags, defaultValue, label, description, properties
    template <DefaultHolder V>
    Parameter(std::string identifier, int type, Detail::StrictBool isConnectable, int flags,
              const V& defaultValue, std::string label, std::string description,
              const Properties& properties)
        : Parameter(std::move(identifier), type, isConnectable, flags, std::move(label),
                    std::move(description))
    {
        this->defaultValue = defaultValue;
        this->properties = properties;
    }
    /// identifier, label, description, type, isConnectable
    Parameter(std::string identifier, std::string label, std::string description, int type,
              Detail::StrictBool isConnectable);

    // The same fields in other orders, as some builders write them.

    /// identifier, type, isConnectable, label, description, flags
    Parameter(std::string identifier, int type, Detail::StrictBool isConnectable,
              std::string label, std::string description, int flags);
    /// identifier, type, flags, label, description, defaultValue, properties
    template <DefaultHolder V>
    Parameter(std::string identifier, int type, int flags, std::string label,
              std::string description, const V& defaultValue, const Properties& properties)
        : Parameter(std::move(identifier), type, flags, std::move(label), std::move(description),
                    properties)
    {
        this->defaultValue = defaultValue;
    }
    /// identifier, type, defaultValue, flags, label, description, properties
    template <DefaultHolder V>
    Parameter(std::string identifier, int type, const V& defaultValue, int flags,
              std::string label, std::string description, const Properties& properties)
        : Parameter(std::move(identifier), type, flags, std::move(label), std::move(description),
                    properties)
    {
        this->defaultValue = defaultValue;
    }

    Parameter(const Parameter&) = default;
    Parameter& operator=(const Parameter&) = default;
    Parameter(Parameter&&) = default;
    Parameter& operator=(Parameter&&) = default;
    ~Parameter() = default;
};

/// Automatic numbering of `appendEnumItem`: the item takes the value of
/// the list's last item plus one (0 for the first item).
inline constexpr int AUTO_ENUM_VALUE = INT_MAX;

/// Returns a new list: a copy of `items` followed by the item {identifier,
/// value, flags, label, description}. With `value` AUTO_ENUM_VALUE the item
/// is numbered after the last item of `items` (0 when it is empty).
Parameter::EnumItems appendEnumItem(const Parameter::EnumItems& items, std::string identifier,
                                    std::string label, std::string description, int flags = 0,
                                    int value = AUTO_ENUM_VALUE);

/// Position of the first item whose `flags` equal `flags` exactly (a whole
/// word comparison, not a bit test), or the end of the list.
Parameter::EnumItems::const_iterator findEnumItemByFlags(const Parameter::EnumItems& items,
                                                         int flags);

} // namespace Ptv::MVXData::Desc
