#include "core/MetadataDict.h"

#include "core/FirstFailure.h"
#include "core/LifeGuard.h"

namespace Ptv::Core {

MetadataDict::MetadataDict()
    : QObject(nullptr)
{
}

MetadataDict::~MetadataDict() = default;

void MetadataDict::setMetaData(const QString& key, const QVariant& value)
{
    const auto found = values.constFind(key);
    if (found != values.constEnd() && found.value() == value)
        return;
    values.insert(key, value);
    Q_EMIT metaDataChanged(key);
}

QVariant MetadataDict::metaData(const QString& key) const
{
    return values.value(key);
}

bool MetadataDict::removeMetaData(const QString& key)
{
    if (values.remove(key) == 0)
        return false;
    Q_EMIT metaDataChanged(key);
    return true;
}

void MetadataDict::clearMetaData()
{
    // A slot may delete the dictionary: the keys left are not its to remove.
    // One that throws stops no later removal: it leaves at the end.
    const LifeGuard alive(this);
    FirstFailure failure;
    const QStringList keys = values.keys();
    for (const QString& key : keys) {
        failure.run([&] { removeMetaData(key); });
        if (!alive)
            break;
    }
    failure.rethrow();
}

QStringList MetadataDict::metaDataKeys() const
{
    return values.keys();
}

} // namespace Ptv::Core
