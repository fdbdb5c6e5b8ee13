#include "module/PropertyDesc.h"

namespace Ptv::Module {

PropertyDesc::PropertyDesc(std::string name, Type type)
    : m_name(std::move(name))
    , m_type(std::move(type))
{
}

PropertyDesc::PropertyDesc(std::string name, std::vector<Type> acceptedTypes)
    : PropertyDesc(std::move(name), acceptedTypes.empty() ? Type() : acceptedTypes.front())
{
    m_acceptedTypes.assign(std::move(acceptedTypes));
}

PropertyDesc::~PropertyDesc() = default;

void PropertyDesc::setWidgetDesc(std::shared_ptr<WidgetDesc> widgetDesc)
{
    m_widgetDesc = std::move(widgetDesc);
}

std::string PropertyDesc::getUsageOrName() const
{
    const std::string usage = m_metadata.getUsage();
    return usage.empty() ? m_name : usage;
}

} // namespace Ptv::Module
