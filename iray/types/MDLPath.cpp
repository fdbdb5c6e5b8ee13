/*
 * Normalises text on construction, taking a null pointer as empty; verbatim avoids that by filling
 * a default-built path directly.
 */
#include "iray/types/MDLPath.h"

#include "iray/types/MDLNames.h"

namespace Ptv::IRay {

MDLPath::MDLPath(const std::string& text) : m_path(toMDLDatabaseName(text))
{
}

MDLPath::MDLPath(const char* text) : m_path(toMDLDatabaseName(text ? std::string(text) : std::string()))
{
}

MDLPath MDLPath::verbatim(std::string text)
{
    MDLPath path;
    path.m_path = std::move(text);
    return path;
}

} // namespace Ptv::IRay
