#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Ptv::Core {

/// Small observable dictionary of named values.
///
/// Maps text keys (ordered, case-sensitive) to QVariant values and emits
/// `metaDataChanged` once for every key whose value really changed: set to a
/// different value, newly added or removed.
class MetadataDict : public QObject
{
    Q_OBJECT
public:
    MetadataDict();
    ~MetadataDict() override;

    /// Stores the value under the key; emits only when the key was absent or
    /// held a different value.
    void setMetaData(const QString& key, const QVariant& value);
    /// The stored value, or an invalid QVariant when the key is absent.
    QVariant metaData(const QString& key) const;
    /// Removes the key; true (and one emission) when it was present.
    bool removeMetaData(const QString& key);
    /// Removes every key, in ascending key order, one emission per key; a
    /// slot that deletes the dictionary ends the clearing, and one that
    /// throws stops no later removal (the first exception reaches the
    /// caller at the end).
    void clearMetaData();
    /// All keys in ascending order.
    QStringList metaDataKeys() const;

Q_SIGNALS:
    void metaDataChanged(const QString& key);

private:
    QMap<QString, QVariant> values;
};

} // namespace Ptv::Core
