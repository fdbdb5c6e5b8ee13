#pragma once

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace Ptv::Core {

/// Settings store: QVariant values under slash-separated keys, with the
/// group and array model of QSettings. Shared as QSharedPointer<ISettings>.
class ISettings
{
public:
    virtual ~ISettings() = default;

    virtual void beginGroup(const QString& prefix) = 0;
    virtual void endGroup() = 0;
    virtual QString group() const = 0;
    virtual int beginReadArray(const QString& prefix) = 0;
    virtual void beginWriteArray(const QString& prefix, int size = -1) = 0;
    virtual void endArray() = 0;
    virtual void setArrayIndex(int index) = 0;
    virtual QStringList allKeys() const = 0;
    virtual QStringList childKeys() const = 0;
    virtual QStringList childGroups() const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const = 0;
    virtual void remove(const QString& key) = 0;
    virtual bool contains(const QString& key) const = 0;
    virtual void sync() = 0;
    /// The file behind the store; empty when there is none.
    virtual QString fileName() const;
    virtual bool isCaseSensitive() const;
    /// Every key of allKeys with its value.
    virtual QVariantMap values() const;
    /// setValue for every entry, in ascending key order.
    virtual void setValues(const QVariantMap& values);

    /// Copies every key to the target.
    void copyTo(ISettings& target) const;
    /// Copies every key to the target, then removes them here.
    void moveTo(ISettings& target);
    /// Removes every key.
    void clear();
};

/// Reads "settingsInfo/version"; a missing key gives 0 and true, a value that
/// is not an unsigned number gives 0 and false.
bool readSettingsVersion(const QSharedPointer<ISettings>& settings, quint32& version);
/// Writes "settingsInfo/version".
void writeSettingsVersion(const QSharedPointer<ISettings>& settings, quint32 version);

} // namespace Ptv::Core
