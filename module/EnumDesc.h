#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "module/CompoundDesc.h"
#include "module/Type.h"
#include "module/Value.h"

namespace Ptv::Module {

/// Description of an enum type, shared by every type and value that names
/// it: its ordered items. Enum types compare by the name alone. Filled by
/// its builder before it is shared; items are never reordered.
class EnumDesc : public CompoundDesc
{
public:
    /// One item: its identifier, its value (an "int" record in every item
    /// the system builds; may be empty), its display label and a further
    /// text.
    struct Item
    {
        std::string name;
        Value value;
        std::string label;
        std::string extraText;
    };

    explicit EnumDesc(std::string name);
    ~EnumDesc() override;

    const std::vector<Item>& getItems() const { return m_items; }
    std::uint64_t getItemCount() const { return m_items.size(); }

    /// Appends an item holding an "int" record of `value`.
    void addItem(std::string name, int value);
    /// Appends an item holding `value` (may be empty).
    void addItem(std::string name, Value value);
    void addItem(Item item);

    bool hasItem(const std::string& name) const;
    /// Whether some item's value equals an "int" record of `value`.
    bool hasValue(int value) const;
    /// Whether some item's value equals `value` (an item without value
    /// matches only the empty value).
    bool hasValue(const Value& value) const;
    /// Position of the first item whose value equals `value`.
    std::optional<std::uint64_t> findValue(const Value& value) const;
    /// Position of the first item whose value is the "int" record of
    /// `value`.
    std::optional<std::uint64_t> findIntValue(int value) const;
    /// Name of the first item whose value is the "int" record of `value`.
    std::optional<std::string> getItemName(int value) const;
    /// The number of the first item named `name` when its value is an
    /// "int" record (later items of the same name are not consulted).
    std::optional<int> getItemIntValue(const std::string& name) const;
    /// The number of the first item when its value is an "int" record.
    std::optional<int> getFirstIntValue() const;
    /// Type of the first item's value; the empty type without items or
    /// without a value in the first item.
    Type getItemValueType() const;

private:
    std::vector<Item> m_items;
    // First position of each item name and of each plain "int" item value.
    std::unordered_map<std::string, std::uint64_t> m_firstByName;
    std::unordered_map<int, std::uint64_t> m_firstByInt;
};

} // namespace Ptv::Module
