#pragma once

#include <QSharedPointer>
#include <QString>

class QSettings;

namespace Ptv::Core {

class ISettings;

/// Opens a settings array for writing (size decided by the highest index
/// written) for the lifetime of the guard.
class ScopedSettingsWriteArray
{
public:
    ScopedSettingsWriteArray(const QSharedPointer<ISettings>& settings, const QString& name);
    ScopedSettingsWriteArray(QSettings* settings, const QString& name);
    ~ScopedSettingsWriteArray();

    ScopedSettingsWriteArray(const ScopedSettingsWriteArray&) = delete;
    ScopedSettingsWriteArray& operator=(const ScopedSettingsWriteArray&) = delete;

private:
    QSharedPointer<ISettings> shared;
    QSettings* plain = nullptr;
};

} // namespace Ptv::Core
