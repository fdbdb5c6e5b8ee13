/*
 * Implements metadata backed by a shared description that may be null. Only the description's name
 * counts for text and equality; element name and dimensions are reported as empty.
 */
#include "module/TypeMetaCompound.h"

#include "module/CompoundDesc.h"

namespace Ptv::Module {

Type::TypeMetaCompound::TypeMetaCompound(std::shared_ptr<CompoundDesc> desc)
    : m_desc(std::move(desc))
{
}

bool Type::TypeMetaCompound::equals(const Meta& other) const
{
    // Any class derived from this one passes, so telling an enum from a struct is left to the kind
    // check in Type::operator==.
    const auto* compound = dynamic_cast<const TypeMetaCompound*>(&other);
    if (!compound)
        return false;
    // With a null on either side, equal only if both are null.
    if (!m_desc || !compound->m_desc)
        return m_desc == compound->m_desc;
    return m_desc->getName() == compound->m_desc->getName();
}

std::string Type::TypeMetaCompound::getName() const
{
    return m_desc ? m_desc->getName() : std::string();
}

std::string Type::TypeMetaCompound::getElementTypeName() const
{
    return std::string();
}

std::uint64_t Type::TypeMetaCompound::getDimensionCount() const
{
    return 0;
}

std::uint64_t Type::TypeMetaCompound::getDimension(std::uint64_t) const
{
    return 0;
}

} // namespace Ptv::Module
