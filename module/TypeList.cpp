/*
 * Keeps types in insertion order together with a map from type text to type. Each change updates
 * both containers; find asks the map, while the contains tests scan the vector with Type equality.
 */
#include "module/TypeList.h"

#include <algorithm>

namespace Ptv::Module {

TypeList::TypeList(std::vector<Type> types)
{
    assign(std::move(types));
}

void TypeList::index(const Type& type)
{
    // When two types share a text the later one is found, though the vector keeps both.
    m_index.insert_or_assign(type.toString(), type);
}

void TypeList::add(Type type)
{
    // Indexed first, because the next line moves the type away.
    index(type);
    m_types.push_back(std::move(type));
}

void TypeList::setSingle(Type type)
{
    // `type` is the method's own copy, so clearing cannot destroy it even if it came from this
    // list.
    clear();
    add(std::move(type));
}

void TypeList::assign(std::vector<Type> types)
{
    m_types = std::move(types);
    m_index.clear();
    for (const Type& type : m_types)
        index(type);
}

void TypeList::clear()
{
    m_types.clear();
    m_index.clear();
}

Type TypeList::find(const std::string& text) const
{
    const auto it = m_index.find(text);
    return it != m_index.end() ? it->second : Type();
}

bool TypeList::contains(const Type& type) const
{
    return std::any_of(m_types.begin(), m_types.end(), [&type](const Type& held) { return held == type; });
}

bool TypeList::containsAny(const TypeList& other) const
{
    return std::any_of(other.m_types.begin(), other.m_types.end(),
                       [this](const Type& type) { return contains(type); });
}

} // namespace Ptv::Module
