#include "iray/types/MDLDouble.h"

#include "iray/types/MDLText.h"

namespace Ptv::IRay {

MDLDouble::MDLDouble(Type::SPtr type, const double& value) : Data(std::move(type)), m_value(value)
{
}

std::shared_ptr<MDLDouble> MDLDouble::create(Type::SPtr type)
{
    return std::make_shared<MDLDouble>(std::move(type), 0.0);
}

std::shared_ptr<MDLDouble> MDLDouble::create(Type::SPtr type, const double& value)
{
    return std::make_shared<MDLDouble>(std::move(type), value);
}

std::shared_ptr<MDLDouble> MDLDouble::create(const double& value)
{
    return std::make_shared<MDLDouble>(MDLTypeDouble::create(Type::None), value);
}

std::shared_ptr<MDLDouble> MDLDouble::createDefault()
{
    return create(0.0);
}

void MDLDouble::reset()
{
    m_value = 0.0;
}

std::string MDLDouble::toString() const
{
    return formatNumber(m_value);
}

bool MDLDouble::fromString(const std::string& text)
{
    double parsed = 0.0;
    if (!parseDouble(text, parsed))
        return false;
    m_value = parsed;
    return true;
}

Data::SPtr MDLDouble::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return std::make_shared<MDLDouble>(getType()->cloneWithModifier(factory, modifier), m_value);
}

Data::SPtr MDLDouble::clone() const
{
    return std::make_shared<MDLDouble>(getType(), m_value);
}

} // namespace Ptv::IRay
