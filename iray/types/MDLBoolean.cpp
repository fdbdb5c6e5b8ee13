#include "iray/types/MDLBoolean.h"

#include <cctype>

namespace Ptv::IRay {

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

} // namespace Ptv::IRay
