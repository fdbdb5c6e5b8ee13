#include "module/PropertyDesc.h"

#include "module/ValueData.h"

namespace Ptv::Module {

PropertyDesc::PropertyDesc(std::string name, Type type, Value defaultValue)
    : m_name(std::move(name))
    , m_type(std::move(type))
    , m_defaultValue(std::move(defaultValue))
{
    if (m_defaultValue.isEmpty() && m_type.getKind() != Type::KindEmpty && m_type.getKind() != Type::KindCustom)
        m_defaultValue = Value::createDefault(m_type);
    const Type element = m_type.getListElementType();
    if (element.getKind() != Type::KindEmpty)
        m_elementDefault = Value(Value::makeDefaultData(element));
}

PropertyDesc::PropertyDesc(std::string name, std::vector<Type> acceptedTypes)
    : PropertyDesc(std::move(name), acceptedTypes.empty() ? Type() : acceptedTypes.front())
{
    m_acceptedTypes.assign(std::move(acceptedTypes));
}

PropertyDesc::~PropertyDesc() = default;

void PropertyDesc::setWidgetDesc(std::shared_ptr<const WidgetDesc> widgetDesc)
{
    m_widgetDesc = std::move(widgetDesc);
}

bool PropertyDesc::isCompatible(const Value& value) const
{
    return m_type.isCompatibleWith(value.getType());
}

void PropertyDesc::setDefaultValue(const Value& value)
{
    if (!value.isEmpty() && isCompatible(value))
        m_defaultValue = value;
}

std::string PropertyDesc::getUsageOrName() const
{
    const std::string usage = m_metadata.getUsage();
    return usage.empty() ? m_name : usage;
}

} // namespace Ptv::Module
