/*
 * Keeps a settings array open for reading between constructor and destructor, holding the size
 * that beginReadArray returned.
 */
#include "core/ScopedSettingsReadArray.h"

#include <QSettings>

#include "core/ISettings.h"

namespace Ptv::Core {

ScopedSettingsReadArray::ScopedSettingsReadArray(const QSharedPointer<ISettings>& settings, const QString& name)
    : shared(settings)
{
    if (shared)
        arraySize = shared->beginReadArray(name);
}

ScopedSettingsReadArray::ScopedSettingsReadArray(QSettings* settings, const QString& name)
    : plain(settings)
{
    // With null settings nothing is opened and size() stays 0, so a loop up to it does not run.
    if (plain)
        arraySize = plain->beginReadArray(name);
}

ScopedSettingsReadArray::~ScopedSettingsReadArray()
{
    if (shared)
        shared->endArray();
    else if (plain)
        plain->endArray();
}

} // namespace Ptv::Core
