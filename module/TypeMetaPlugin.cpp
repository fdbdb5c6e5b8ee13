/*
 * Answers the type queries for a plug-in from its shared description, which may be null, and
 * reports no element type and no dimensions.
 */
#include "module/TypeMetaPlugin.h"

#include "module/PluginDesc.h"

namespace Ptv::Module {

Type::TypeMetaPlugin::TypeMetaPlugin(std::shared_ptr<PluginDesc> desc)
    : m_desc(std::move(desc))
{
}

bool Type::TypeMetaPlugin::equals(const Meta& other) const
{
    const auto* plugin = dynamic_cast<const TypeMetaPlugin*>(&other);
    if (!plugin)
        return false;
    if (!m_desc || !plugin->m_desc)
        return m_desc == plugin->m_desc;
    // Only the kinds are compared, so equal metadata can still return different identifiers from
    // getName.
    return m_desc->getPluginKind() == plugin->m_desc->getPluginKind();
}

std::string Type::TypeMetaPlugin::getName() const
{
    return m_desc ? m_desc->getIdentifier() : std::string();
}

std::string Type::TypeMetaPlugin::getElementTypeName() const
{
    return std::string();
}

std::uint64_t Type::TypeMetaPlugin::getDimensionCount() const
{
    return 0;
}

std::uint64_t Type::TypeMetaPlugin::getDimension(std::uint64_t) const
{
    return 0;
}

} // namespace Ptv::Module
