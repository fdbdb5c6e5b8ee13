#include "module/OpaqueMetaCustom.h"

namespace Ptv::Module {

OpaqueMetaCustom::OpaqueMetaCustom(std::string name)
    : m_name(std::move(name))
{
}

bool OpaqueMetaCustom::equals(const Meta& other) const
{
    const auto* opaque = dynamic_cast<const OpaqueMetaCustom*>(&other);
    return opaque && opaque->m_name == m_name;
}

std::string OpaqueMetaCustom::getName() const
{
    return m_name;
}

std::string OpaqueMetaCustom::getElementTypeName() const
{
    return std::string();
}

std::uint64_t OpaqueMetaCustom::getDimensionCount() const
{
    return 0;
}

std::uint64_t OpaqueMetaCustom::getDimension(std::uint64_t) const
{
    return 0;
}

} // namespace Ptv::Module
