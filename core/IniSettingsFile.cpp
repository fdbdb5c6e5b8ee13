/*
 * Passes the file name to DefaultSettings with Ini fixed, adding no state.
 */
#include "core/IniSettingsFile.h"

namespace Ptv::Core {

IniSettingsFile::IniSettingsFile(const QString& fileName)
    : DefaultSettings(fileName, Ini)
{
}

} // namespace Ptv::Core
