/*
 * Builds the bulk operations of a settings store from its virtual primitives: each lists the keys,
 * then reads, writes or removes them one by one. None is atomic, so a store changed halfway stays
 * so.
 */
#include "core/ISettings.h"

#include "core/ScopedSettingsGroup.h"

namespace Ptv::Core {

QString ISettings::fileName() const
{
    return QString();
}

bool ISettings::isCaseSensitive() const
{
    return true;
}

QVariantMap ISettings::values() const
{
    QVariantMap map;
    const QStringList keys = allKeys();
    for (const QString& key : keys)
        map.insert(key, value(key, QVariant()));
    return map;
}

void ISettings::setValues(const QVariantMap& map)
{
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        setValue(it.key(), it.value());
}

// Keys that only the target has are left alone.
void ISettings::copyTo(ISettings& target) const
{
    const QStringList keys = allKeys();
    for (const QString& key : keys)
        target.setValue(key, value(key, QVariant()));
}

void ISettings::moveTo(ISettings& target)
{
    // Copying comes first, as the removal below leaves nothing to read; the target must be another
    // store.
    copyTo(target);
    const QStringList keys = allKeys();
    for (const QString& key : keys)
        remove(key);
}

void ISettings::clear()
{
    const QStringList keys = allKeys();
    for (const QString& key : keys)
        remove(key);
}

bool readSettingsVersion(const QSharedPointer<ISettings>& settings, quint32& version)
{
    ScopedSettingsGroup group(settings, QStringLiteral("settingsInfo"));
    bool ok = false;
    // The default 0 converts too, so a missing version and a stored 0 look alike to the caller.
    version = settings->value(QStringLiteral("version"), 0).toUInt(&ok);
    return ok;
}

void writeSettingsVersion(const QSharedPointer<ISettings>& settings, quint32 version)
{
    ScopedSettingsGroup group(settings, QStringLiteral("settingsInfo"));
    settings->setValue(QStringLiteral("version"), QVariant::fromValue<uint>(version));
}

} // namespace Ptv::Core
