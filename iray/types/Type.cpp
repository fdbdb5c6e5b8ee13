#include "iray/types/Type.h"

namespace Ptv::IRay {

Type::Type(const MDLPath& name, Modifier modifier) : m_name(name), m_modifier(modifier)
{
}

Type::~Type() = default;

const char* modifierWord(std::int32_t modifier)
{
    if (modifier & Type::Uniform)
        return "uniform";
    if (modifier & Type::Varying)
        return "varying";
    return "auto";
}

} // namespace Ptv::IRay
