/*
 * Describes a list as one dimension whose length is the element count, with the element type kept
 * by value and supplying the element type name. The list itself has no name.
 */
#include "module/TypeMetaList.h"

namespace Ptv::Module {

Type::TypeMetaList::TypeMetaList(Type element, std::uint64_t size)
    : m_element(std::move(element))
    , m_size(size)
{
}

bool Type::TypeMetaList::equals(const Meta& other) const
{
    // The cast yields null for metadata of another class, and the null test must come first
    // because the members are read through it.
    const auto* list = dynamic_cast<const TypeMetaList*>(&other);
    return list && m_element == list->m_element && m_size == list->m_size;
}

std::string Type::TypeMetaList::getName() const
{
    return std::string();
}

std::string Type::TypeMetaList::getElementTypeName() const
{
    return m_element.toString();
}

std::uint64_t Type::TypeMetaList::getDimensionCount() const
{
    return 1;
}

std::uint64_t Type::TypeMetaList::getDimension(std::uint64_t index) const
{
    return index == 0 ? m_size : 0;
}

} // namespace Ptv::Module
