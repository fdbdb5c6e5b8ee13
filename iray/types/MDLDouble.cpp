/*
 * Writes the number as text and reads it back through a local, so a failed parse leaves m_value
 * untouched.
 */
#include "iray/types/MDLDouble.h"

#include "iray/types/MDLText.h"

namespace Ptv::IRay {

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

} // namespace Ptv::IRay
