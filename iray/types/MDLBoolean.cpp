#include "iray/types/MDLBoolean.h"

#include <cctype>

namespace Ptv::IRay {

MDLBoolean::MDLBoolean(Type::SPtr type, const bool& value) : Data(std::move(type)), m_value(value)
{
}

std::shared_ptr<MDLBoolean> MDLBoolean::create(Type::SPtr type)
{
    return std::make_shared<MDLBoolean>(std::move(type), false);
}

std::shared_ptr<MDLBoolean> MDLBoolean::create(Type::SPtr type, const bool& value)
{
    return std::make_shared<MDLBoolean>(std::move(type), value);
}

std::shared_ptr<MDLBoolean> MDLBoolean::create(const bool& value)
{
    return std::make_shared<MDLBoolean>(MDLTypeBoolean::create(Type::None), value);
}

std::shared_ptr<MDLBoolean> MDLBoolean::createDefault()
{
    return create(false);
}

void MDLBoolean::reset()
{
    m_value = false;
}

std::string MDLBoolean::toString() const
{
    return m_value ? "true" : "false";
}

bool MDLBoolean::fromString(const std::string& text)
{
    // Never fails: false for an empty text, "0" or "false" in any case.
    std::string lower = text;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    m_value = !(lower.empty() || lower == "0" || lower == "false");
    return true;
}

Data::SPtr MDLBoolean::cloneWithModifier(DataFactory factory, Type::Modifier modifier) const
{
    return std::make_shared<MDLBoolean>(getType()->cloneWithModifier(factory, modifier), m_value);
}

Data::SPtr MDLBoolean::clone() const
{
    return std::make_shared<MDLBoolean>(getType(), m_value);
}

} // namespace Ptv::IRay
