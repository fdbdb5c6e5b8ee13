#include "iray/types/MDLString.h"


namespace Ptv::IRay {

MDLString::MDLString(Type::SPtr type, const std::string& value) : Data(std::move(type)), m_value(value)
{
}

std::shared_ptr<MDLString> MDLString::create(Type::SPtr type)
{
    return std::make_shared<MDLString>(std::move(type), std::string());
}

std::shared_ptr<MDLString> MDLString::create(Type::SPtr type, const std::string& value)
{
    return std::make_shared<MDLString>(std::move(type), value);
}

std::shared_ptr<MDLString> MDLString::create(const std::string& value)
{
    return std::make_shared<MDLString>(MDLTypeString::create(Type::None), value);
}

std::shared_ptr<MDLString> MDLString::createDefault()
{
    return create(std::string());
}

void MDLString::reset()
{
    m_value = std::string();
}

std::string MDLString::toString() const
{
    return m_value;
}

bool MDLString::fromString(const std::string& text)
{
    m_value = text;
    return true;
}

Data::SPtr MDLString::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return std::make_shared<MDLString>(getType()->cloneWithModifier(factory, modifier), m_value);
}

Data::SPtr MDLString::clone() const
{
    return std::make_shared<MDLString>(getType(), m_value);
}

} // namespace Ptv::IRay
