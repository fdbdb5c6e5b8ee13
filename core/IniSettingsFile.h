#pragma once

#include "core/DefaultSettings.h"

namespace Ptv::Core {

/// Settings kept in an INI file.
class IniSettingsFile : public DefaultSettings
{
public:
    explicit IniSettingsFile(const QString& fileName);
};

} // namespace Ptv::Core
