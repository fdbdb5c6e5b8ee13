#pragma once

#include <QSharedPointer>
#include <QString>

class QSettings;

namespace Ptv::Core {

class ISettings;

/// Opens a settings group for the lifetime of the guard.
class ScopedSettingsGroup
{
public:
    ScopedSettingsGroup(const QSharedPointer<ISettings>& settings, const QString& name);
    ScopedSettingsGroup(QSettings* settings, const QString& name);
    ~ScopedSettingsGroup();

    ScopedSettingsGroup(const ScopedSettingsGroup&) = delete;
    ScopedSettingsGroup& operator=(const ScopedSettingsGroup&) = delete;

private:
    QSharedPointer<ISettings> shared;
    QSettings* plain = nullptr;
};

} // namespace Ptv::Core
