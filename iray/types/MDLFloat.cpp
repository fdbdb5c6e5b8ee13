/*
 * Writes the number as text and reads it back through a local, so a failed parse leaves m_value
 * untouched.
 */
#include "iray/types/MDLFloat.h"

#include "iray/types/MDLText.h"

namespace Ptv::IRay {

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

} // namespace Ptv::IRay
