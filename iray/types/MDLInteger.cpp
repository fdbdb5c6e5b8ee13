#include "iray/types/MDLInteger.h"

#include "iray/types/MDLText.h"

namespace Ptv::IRay {

MDLInteger::MDLInteger(Type::SPtr type, const std::int32_t& value) : Data(std::move(type)), m_value(value)
{
}

std::shared_ptr<MDLInteger> MDLInteger::create(Type::SPtr type)
{
    return std::make_shared<MDLInteger>(std::move(type), 0);
}

std::shared_ptr<MDLInteger> MDLInteger::create(Type::SPtr type, const std::int32_t& value)
{
    return std::make_shared<MDLInteger>(std::move(type), value);
}

std::shared_ptr<MDLInteger> MDLInteger::create(const std::int32_t& value)
{
    return std::make_shared<MDLInteger>(MDLTypeInteger::create(Type::None), value);
}

std::shared_ptr<MDLInteger> MDLInteger::createDefault()
{
    return create(0);
}

void MDLInteger::reset()
{
    m_value = 0;
}

std::string MDLInteger::toString() const
{
    return std::to_string(m_value);
}

bool MDLInteger::fromString(const std::string& text)
{
    std::int32_t parsed = 0;
    if (!parseInt32(text, parsed))
        return false;
    m_value = parsed;
    return true;
}

Data::SPtr MDLInteger::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return std::make_shared<MDLInteger>(getType()->cloneWithModifier(factory, modifier), m_value);
}

Data::SPtr MDLInteger::clone() const
{
    return std::make_shared<MDLInteger>(getType(), m_value);
}

} // namespace Ptv::IRay
