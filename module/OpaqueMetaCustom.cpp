#include "module/OpaqueMetaCustom.h"

#include "module/ValueDataT.h"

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

std::unique_ptr<Value::Data> OpaqueMetaCustom::createDefault(const Type& type) const
{
    return std::make_unique<Value::DataT<OpaqueCustomValue>>(type, OpaqueCustomValue());
}

std::unique_ptr<Value::Data> OpaqueMetaCustom::createDefaultList(const Type& listType) const
{
    const std::uint64_t count = listType.getListSize();
    if (count > Value::maxDefaultBytes / sizeof(OpaqueCustomValue))
        return nullptr;
    return std::make_unique<Value::DataT<std::vector<OpaqueCustomValue>>>(
        listType, std::vector<OpaqueCustomValue>(std::size_t(count)));
}

std::string OpaqueMetaCustom::valueToString(const void* payload) const
{
    return static_cast<const OpaqueCustomValue*>(payload)->text;
}

bool OpaqueMetaCustom::valueFromString(void* payload, const std::string& text) const
{
    auto* value = static_cast<OpaqueCustomValue*>(payload);
    if (&value->text != &text)
        value->text = text;
    return true;
}

} // namespace Ptv::Module
