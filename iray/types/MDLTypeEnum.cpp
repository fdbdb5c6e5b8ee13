#include "iray/types/MDLTypeEnum.h"

#include "iray/types/MDLEnum.h"
#include "iray/types/MDLNames.h"

namespace Ptv::IRay {

MDLTypeEnum::MDLTypeEnum(const MDLPath& name, std::vector<Value> values, std::int32_t predefinedKind,
                         Modifier modifier)
    : MDLType(name, modifier), m_values(std::move(values)), m_predefinedKind(predefinedKind)
{
}

Type::SPtr MDLTypeEnum::cloneWithModifier(const DataFactory&, Modifier modifier) const
{
    return std::make_shared<MDLTypeEnum>(getName(), m_values, m_predefinedKind, modifier);
}

std::shared_ptr<Data> MDLTypeEnum::createDefaultData(const DataFactory&, const SPtr& self) const
{
    return MDLEnum::create(std::static_pointer_cast<MDLTypeEnum>(self));
}

std::optional<MDLTypeEnum::Value> MDLTypeEnum::findValue(std::int32_t code) const
{
    for (const Value& value : m_values) {
        if (value.code == code)
            return value;
    }
    return std::nullopt;
}

std::optional<MDLTypeEnum::Value> MDLTypeEnum::findValueByName(const std::string& name) const
{
    for (const Value& value : m_values) {
        if (value.name == name)
            return value;
    }
    return std::nullopt;
}

std::optional<MDLTypeEnum::Value> MDLTypeEnum::getValue(std::uint32_t index) const
{
    if (index >= m_values.size())
        return std::nullopt;
    return m_values[index];
}

std::string MDLTypeEnum::getSymbol() const
{
    return toMDLName(getName());
}

} // namespace Ptv::IRay
