#include "iray/MDLCall.h"

namespace Ptv::IRay {

MDLCall::MDLCall(Type::SPtr type, std::string name) : Data(std::move(type)), m_name(std::move(name))
{
}

std::shared_ptr<MDLCall> MDLCall::create(Type::SPtr type)
{
    return std::make_shared<MDLCall>(std::move(type));
}

std::shared_ptr<MDLCall> MDLCall::create(Type::SPtr type, const std::string& name)
{
    return std::make_shared<MDLCall>(std::move(type), name);
}

void MDLCall::reset()
{
    m_name.clear();
}

std::string MDLCall::toString() const
{
    return m_name;
}

bool MDLCall::fromString(const std::string& text)
{
    m_name = text;
    return true;
}

Data::SPtr MDLCall::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return create(getType()->cloneWithModifier(factory, modifier), m_name);
}

Data::SPtr MDLCall::clone() const
{
    return create(getType(), m_name);
}

} // namespace Ptv::IRay
