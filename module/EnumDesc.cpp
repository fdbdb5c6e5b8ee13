#include "module/EnumDesc.h"

#include "module/ValueDataT.h"

namespace Ptv::Module {

namespace {

/// The number of a value that is an "int" record of modifier 0 without
/// metadata: the only records equal to the "int" record of a number.
std::optional<int> enumDescPlainInt(const Value& value)
{
    const Value::Data* data = value.getData();
    if (!data || data->getKind() != Type::KindInt || data->getModifier() != 0 || data->getMeta())
        return std::nullopt;
    const int* number = value.get<int>();
    return number ? std::optional<int>(*number) : std::nullopt;
}

} // namespace

EnumDesc::EnumDesc(std::string name)
    : CompoundDesc(std::move(name))
{
}

EnumDesc::~EnumDesc() = default;

void EnumDesc::addItem(std::string name, int value)
{
    addItem(Item{std::move(name), Value::DataT<int>::create(value), std::string(), std::string()});
}

void EnumDesc::addItem(std::string name, Value value)
{
    addItem(Item{std::move(name), std::move(value), std::string(), std::string()});
}

void EnumDesc::addItem(Item item)
{
    const std::uint64_t position = m_items.size();
    m_firstByName.try_emplace(item.name, position);
    if (const std::optional<int> number = enumDescPlainInt(item.value))
        m_firstByInt.try_emplace(*number, position);
    m_items.push_back(std::move(item));
}

bool EnumDesc::hasItem(const std::string& name) const
{
    return m_firstByName.count(name) != 0;
}

bool EnumDesc::hasValue(int value) const
{
    return findIntValue(value).has_value();
}

bool EnumDesc::hasValue(const Value& value) const
{
    return findValue(value).has_value();
}

std::optional<std::uint64_t> EnumDesc::findValue(const Value& value) const
{
    if (const std::optional<int> number = enumDescPlainInt(value))
        return findIntValue(*number);
    for (std::uint64_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].value == value)
            return i;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> EnumDesc::findIntValue(int value) const
{
    const auto found = m_firstByInt.find(value);
    return found != m_firstByInt.end() ? std::optional<std::uint64_t>(found->second) : std::nullopt;
}

std::optional<std::string> EnumDesc::getItemName(int value) const
{
    const std::optional<std::uint64_t> position = findIntValue(value);
    return position ? std::optional<std::string>(m_items[*position].name) : std::nullopt;
}

std::optional<int> EnumDesc::getItemIntValue(const std::string& name) const
{
    const auto found = m_firstByName.find(name);
    if (found == m_firstByName.end())
        return std::nullopt;
    const int* number = m_items[found->second].value.get<int>();
    return number ? std::optional<int>(*number) : std::nullopt;
}

std::optional<int> EnumDesc::getFirstIntValue() const
{
    if (m_items.empty())
        return std::nullopt;
    const int* number = m_items.front().value.get<int>();
    return number ? std::optional<int>(*number) : std::nullopt;
}

Type EnumDesc::getItemValueType() const
{
    return m_items.empty() ? Type() : m_items.front().value.getType();
}

} // namespace Ptv::Module
