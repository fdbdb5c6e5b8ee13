/*
 * Text form and value are the same string, so parsing never fails.
 */
#include "iray/types/MDLString.h"

namespace Ptv::IRay {

std::string MDLString::toString() const
{
    return m_value;
}

bool MDLString::fromString(const std::string& text)
{
    m_value = text;
    return true;
}

} // namespace Ptv::IRay
