/*
 * Brackets the writing of a settings array between beginWriteArray and endArray, for either kind
 * of settings.
 */
#include "core/ScopedSettingsWriteArray.h"

#include <QSettings>

#include "core/ISettings.h"

namespace Ptv::Core {

ScopedSettingsWriteArray::ScopedSettingsWriteArray(const QSharedPointer<ISettings>& settings, const QString& name)
    : shared(settings)
{
    if (shared)
        shared->beginWriteArray(name, -1);
}

ScopedSettingsWriteArray::ScopedSettingsWriteArray(QSettings* settings, const QString& name)
    : plain(settings)
{
    // Given -1, QSettings stores the size when endArray runs: after indexes 0 to 2 it is 3.
    if (plain)
        plain->beginWriteArray(name, -1);
}

ScopedSettingsWriteArray::~ScopedSettingsWriteArray()
{
    if (shared)
        shared->endArray();
    else if (plain)
        plain->endArray();
}

} // namespace Ptv::Core
