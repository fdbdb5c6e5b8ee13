/*
 * Stores what defines a widget descriptor and supplies the defaults its derived classes build on.
 */
#include "module/WidgetDesc.h"

namespace Ptv::Module {

WidgetDesc::WidgetDesc(std::string key, std::vector<Type> acceptedTypes, std::string displayName)
    : m_key(std::move(key))
    , m_acceptedTypes(std::move(acceptedTypes))
    , m_displayName(std::move(displayName))
{
}

WidgetDesc::~WidgetDesc() = default;

std::shared_ptr<const WidgetDesc> WidgetDesc::createForType(const Type&) const
{
    return nullptr;
}

// Static, so derived constructors can call it for the base's arguments. Order and duplicates are
// kept.
std::vector<Type> WidgetDesc::typesOfKinds(std::initializer_list<int> kinds)
{
    std::vector<Type> types;
    types.reserve(kinds.size());
    for (const int kind : kinds)
        types.emplace_back(kind);
    return types;
}

} // namespace Ptv::Module
