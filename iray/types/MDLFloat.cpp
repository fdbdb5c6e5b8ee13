#include "iray/types/MDLFloat.h"

#include "iray/types/MDLText.h"

namespace Ptv::IRay {

MDLFloat::MDLFloat(Type::SPtr type, const float& value) : Data(std::move(type)), m_value(value)
{
}

std::shared_ptr<MDLFloat> MDLFloat::create(Type::SPtr type)
{
    return std::make_shared<MDLFloat>(std::move(type), 0.0f);
}

std::shared_ptr<MDLFloat> MDLFloat::create(Type::SPtr type, const float& value)
{
    return std::make_shared<MDLFloat>(std::move(type), value);
}

std::shared_ptr<MDLFloat> MDLFloat::create(const float& value)
{
    return std::make_shared<MDLFloat>(MDLTypeFloat::create(Type::None), value);
}

std::shared_ptr<MDLFloat> MDLFloat::createDefault()
{
    return create(0.0f);
}

void MDLFloat::reset()
{
    m_value = 0.0f;
}

std::string MDLFloat::toString() const
{
    return formatNumber(m_value);
}

bool MDLFloat::fromString(const std::string& text)
{
    float parsed = 0.0f;
    if (!parseFloat(text, parsed))
        return false;
    m_value = parsed;
    return true;
}

Data::SPtr MDLFloat::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return std::make_shared<MDLFloat>(getType()->cloneWithModifier(factory, modifier), m_value);
}

Data::SPtr MDLFloat::clone() const
{
    return std::make_shared<MDLFloat>(getType(), m_value);
}

} // namespace Ptv::IRay
