#include "module/Enum.h"

#include "module/ValueDataT.h"

namespace Ptv::Module {

Enum::Enum(std::shared_ptr<EnumDesc> desc)
    : m_desc(std::move(desc))
    , m_index(0)
{
}

Enum::Enum(std::shared_ptr<EnumDesc> desc, const Value& itemValue)
    : m_desc(std::move(desc))
{
    m_index = findItemIndex(itemValue).value_or(noItem);
}

Enum::Enum(std::shared_ptr<EnumDesc> desc, int itemValue)
    : m_desc(std::move(desc))
{
    if (m_desc)
        m_index = m_desc->findIntValue(itemValue).value_or(noItem);
}

std::optional<std::uint64_t> Enum::findItemIndex(const Value& itemValue) const
{
    return m_desc ? m_desc->findValue(itemValue) : std::nullopt;
}

std::optional<std::uint64_t> Enum::getIndex() const
{
    return getItem(m_index) ? std::optional<std::uint64_t>(m_index) : std::nullopt;
}

const EnumDesc::Item* Enum::getItem(std::uint64_t i) const
{
    return m_desc && i < m_desc->getItemCount() ? &m_desc->getItems()[i] : nullptr;
}

Value Enum::getValue() const
{
    const EnumDesc::Item* item = getItem(m_index);
    return item ? item->value : Value();
}

std::optional<std::string> Enum::getItemName() const
{
    const EnumDesc::Item* item = getItem(m_index);
    return item ? std::optional<std::string>(item->name) : std::nullopt;
}

std::optional<int> Enum::getIntValue() const
{
    const EnumDesc::Item* item = getItem(m_index);
    const int* number = item ? item->value.get<int>() : nullptr;
    return number ? std::optional<int>(*number) : std::nullopt;
}

bool Enum::setValue(const Value& itemValue)
{
    const std::optional<std::uint64_t> position = findItemIndex(itemValue);
    if (!position)
        return false;
    m_index = *position;
    return true;
}

bool Enum::setValue(int itemValue)
{
    const std::optional<std::uint64_t> position =
        m_desc ? m_desc->findIntValue(itemValue) : std::optional<std::uint64_t>();
    if (!position)
        return false;
    m_index = *position;
    return true;
}

bool operator==(const Enum& a, const Enum& b)
{
    if (!a.m_desc || !b.m_desc || a.m_desc->getName() != b.m_desc->getName())
        return false;
    const EnumDesc::Item* itemA = a.getItem(a.m_index);
    const EnumDesc::Item* itemB = b.getItem(b.m_index);
    const Value::Data* valueA = itemA ? itemA->value.getData() : nullptr;
    const Value::Data* valueB = itemB ? itemB->value.getData() : nullptr;
    if (!valueA || !valueB)
        return !valueA && !valueB;
    return valueA->equals(*valueB);
}

Enum enumFromInt(int value, const std::shared_ptr<EnumDesc>& desc)
{
    if (!desc)
        return Enum();
    if (desc->hasValue(value))
        return Enum(desc, value);
    if (const std::optional<int> first = desc->getFirstIntValue())
        return Enum(desc, *first);
    return Enum();
}

} // namespace Ptv::Module
