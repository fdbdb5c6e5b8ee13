#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "module/EnumDesc.h"

namespace Ptv::Module {

class Value;

/// Payload of an "enum" value: the shared enum description and the
/// position of one of its items (`noItem` for none). The current item is
/// the item at that position when the description has one there.
class Enum
{
public:
    static constexpr std::uint64_t noItem = ~std::uint64_t(0);

    /// No description, no item.
    Enum() = default;
    /// Position 0, whatever the item count.
    explicit Enum(std::shared_ptr<EnumDesc> desc);
    /// The position of the first item whose value equals `itemValue`; none
    /// when no item matches.
    Enum(std::shared_ptr<EnumDesc> desc, const Value& itemValue);
    /// As above with an "int" value.
    Enum(std::shared_ptr<EnumDesc> desc, int itemValue);

    const std::shared_ptr<EnumDesc>& getDesc() const { return m_desc; }
    /// The stored position, `noItem` included.
    std::uint64_t getRawIndex() const { return m_index; }

    /// Position of the first item of the description whose value equals
    /// `itemValue`; none without description or match.
    std::optional<std::uint64_t> findItemIndex(const Value& itemValue) const;
    /// The position when there is a current item.
    std::optional<std::uint64_t> getIndex() const;
    /// The item at position `i` of the description; null when there is none.
    const EnumDesc::Item* getItem(std::uint64_t i) const;
    /// A copy of the current item's value; empty without current item.
    Value getValue() const;
    std::optional<std::string> getItemName() const;
    /// The number of the current item when its value is an "int" record.
    std::optional<int> getIntValue() const;
    /// Moves to the first item whose value equals the given one; false (and
    /// unchanged) when none does.
    bool setValue(const Value& itemValue);
    bool setValue(int itemValue);

    /// Both have descriptions of the same name and their current items'
    /// values are equal (both missing counts as equal); positions are not
    /// compared. An enum without description equals nothing, itself
    /// included.
    friend bool operator==(const Enum& a, const Enum& b);

private:
    std::shared_ptr<EnumDesc> m_desc;
    std::uint64_t m_index = noItem;
};

/// The enum of `desc` at the first item holding the number `value`; at the
/// description's first item when no item holds it and the first holds a
/// number; without description and item otherwise (also for a missing
/// description).
Enum enumFromInt(int value, const std::shared_ptr<EnumDesc>& desc);

} // namespace Ptv::Module
