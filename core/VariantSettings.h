#pragma once

#include "core/ISettings.h"

#include <QList>
#include <QVariantMap>

namespace Ptv::Core {

/// In-memory settings: one ordered map from full key to value, with groups
/// and arrays laid out in the slash-separated key form of the file-backed
/// settings (array elements numbered from 1, the count under "size"). No
/// file: `fileName` is empty and `sync` does nothing.
class VariantSettings : public ISettings
{
public:
    /// One open group or array.
    struct GroupEntry
    {
        enum Kind : int {
            Group = 0,
            ReadArray = 1,
            WriteArray = 2,
            None = 3,
        };
        int kind = None;
        QString name;
        /// 1-based index of the selected array element; -1 when none.
        int index = -1;
    };

    /// With Qt::CaseInsensitive every full key is stored and looked up in
    /// lower case.
    explicit VariantSettings(Qt::CaseSensitivity caseSensitivity = Qt::CaseSensitive);
    ~VariantSettings() override;

    /// The whole stored map, for code that loads or stores it as one value.
    QVariantMap& variantMap() { return valueMap; }
    const QVariantMap& variantMap() const { return valueMap; }

    void beginGroup(const QString& prefix) override;
    void endGroup() override;
    QString group() const override;
    int beginReadArray(const QString& prefix) override;
    void beginWriteArray(const QString& prefix, int size = -1) override;
    void endArray() override;
    void setArrayIndex(int index) override;
    QStringList allKeys() const override;
    QStringList childKeys() const override;
    QStringList childGroups() const override;
    void setValue(const QString& key, const QVariant& value) override;
    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const override;
    void remove(const QString& key) override;
    bool contains(const QString& key) const override;
    void sync() override;
    bool isCaseSensitive() const override;
    /// At the root the stored map itself (shared, not copied); inside a group
    /// the keys of that group with their values.
    QVariantMap values() const override;
    /// At the root replaces the whole stored content; inside a group stores
    /// each entry relative to the group.
    void setValues(const QVariantMap& values) override;

    Qt::CaseSensitivity caseSensitivity() const { return sensitivity; }

private:
    QString fullKey(const QString& key) const;
    void listKeys(QStringList* all, QStringList* keys, QStringList* groups) const;

    QVariantMap valueMap;
    QList<GroupEntry> groupStack;
    Qt::CaseSensitivity sensitivity;
};

} // namespace Ptv::Core
