#pragma once

#include <QSharedPointer>
#include <QString>

class QSettings;

namespace Ptv::Core {

class ISettings;

/// Opens a settings array for reading for the lifetime of the guard.
class ScopedSettingsReadArray
{
public:
    ScopedSettingsReadArray(const QSharedPointer<ISettings>& settings, const QString& name);
    ScopedSettingsReadArray(QSettings* settings, const QString& name);
    ~ScopedSettingsReadArray();

    ScopedSettingsReadArray(const ScopedSettingsReadArray&) = delete;
    ScopedSettingsReadArray& operator=(const ScopedSettingsReadArray&) = delete;

    /// The size of the array read.
    int size() const { return arraySize; }

private:
    QSharedPointer<ISettings> shared;
    QSettings* plain = nullptr;
    int arraySize = 0;
};

} // namespace Ptv::Core
