/*
 * Writes the integer as text and reads it back through a local, so a failed parse leaves m_value
 * untouched.
 */
#include "iray/types/MDLInteger.h"

#include "iray/types/MDLText.h"

namespace Ptv::IRay {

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

} // namespace Ptv::IRay
