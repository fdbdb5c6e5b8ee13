/*
 * Pairs beginGroup with endGroup on whichever kind of settings the caller passed; a null pointer
 * makes the guard do nothing.
 */
#include "core/ScopedSettingsGroup.h"

#include <QSettings>

#include "core/ISettings.h"

namespace Ptv::Core {

ScopedSettingsGroup::ScopedSettingsGroup(const QSharedPointer<ISettings>& settings, const QString& name)
    : shared(settings)
{
    if (shared)
        shared->beginGroup(name);
}

ScopedSettingsGroup::ScopedSettingsGroup(QSettings* settings, const QString& name)
    : plain(settings)
{
    if (plain)
        plain->beginGroup(name);
}

ScopedSettingsGroup::~ScopedSettingsGroup()
{
    // Guards nested on one settings object must end in reverse order, since endGroup closes the
    // innermost group.
    if (shared)
        shared->endGroup();
    else if (plain)
        plain->endGroup();
    shared.reset();
}

} // namespace Ptv::Core
