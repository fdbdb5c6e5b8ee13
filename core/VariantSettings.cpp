/*
 * Stores settings in one flat map, while a stack of open groups and arrays supplies the prefix
 * that turns a relative key into a full one. Reading, writing and removing go through the same key
 * builder, so they agree on case and nesting. Begin and end calls must pair up in reverse order,
 * because an entry's end simply pops the top of the stack. The child and key listings share one
 * scan of the map.
 */
#include "core/VariantSettings.h"

namespace Ptv::Core {

namespace {

const QString SizeKey = QStringLiteral("size");

} // namespace

VariantSettings::VariantSettings(Qt::CaseSensitivity caseSensitivity)
    : sensitivity(caseSensitivity)
{
}

VariantSettings::~VariantSettings() = default;

void VariantSettings::beginGroup(const QString& prefix)
{
    groupStack.append(GroupEntry{GroupEntry::Group, prefix, -1});
}

void VariantSettings::endGroup()
{
    // Needs an open entry: removeLast must not run on an empty list.
    groupStack.removeLast();
}

QString VariantSettings::group() const
{
    QString path;
    path.reserve(200);
    for (const GroupEntry& entry : groupStack) {
        if (!path.isEmpty())
            path += QLatin1Char('/');
        path += entry.name;
        // Until an element is selected, keys land on the array itself, which is where "size"
        // lives. With element 1 of "files" selected, "path" becomes "files/1/path".
        if (entry.index >= 0) {
            path += QLatin1Char('/');
            path += QString::number(entry.index);
        }
    }
    // Lowering the joined path covers every group name at once; fullKey lowers the key itself.
    return sensitivity == Qt::CaseInsensitive ? path.toLower() : path;
}

QString VariantSettings::fullKey(const QString& key) const
{
    const QString k = sensitivity == Qt::CaseInsensitive ? key.toLower() : key;
    const QString path = group();
    return path.isEmpty() ? k : path + QLatin1Char('/') + k;
}

int VariantSettings::beginReadArray(const QString& prefix)
{
    groupStack.append(GroupEntry{GroupEntry::ReadArray, prefix, -1});
    bool ok = false;
    // Read after the push, so the key resolves to the array's own "size". A missing or non-numeric
    // count gives 0.
    const int size = value(SizeKey).toInt(&ok);
    return ok ? size : 0;
}

void VariantSettings::beginWriteArray(const QString& prefix, int size)
{
    groupStack.append(GroupEntry{GroupEntry::WriteArray, prefix, -1});
    // A negative size means the count is not known yet and is left to endArray.
    if (size >= 0)
        setValue(SizeKey, size);
}

void VariantSettings::endArray()
{
    GroupEntry& entry = groupStack.last();
    if (entry.kind == GroupEntry::WriteArray) {
        const int last = entry.index;
        // The element must be deselected before the count is written, or it would land in
        // "files/3/size" instead of "files/size".
        entry.index = -1;
        // The index is 1-based, so the last selected one serves as the count, replacing a size
        // given at the start. If no element was selected, nothing is written.
        if (last >= 0)
            setValue(SizeKey, last);
    }
    groupStack.removeLast();
}

void VariantSettings::setArrayIndex(int index)
{
    // Callers count from 0, the stored keys from 1. An array must be open.
    groupStack.last().index = index + 1;
}

void VariantSettings::listKeys(QStringList* all, QStringList* keys, QStringList* groups) const
{
    const QString path = group();
    // The trailing slash keeps group "a" from matching keys of "ab"; at the root the empty prefix
    // matches every key.
    const QString prefix = path.isEmpty() ? QString() : path + QLatin1Char('/');
    for (auto it = valueMap.cbegin(); it != valueMap.cend(); ++it) {
        const QString& stored = it.key();
        if (stored != path && !stored.startsWith(prefix))
            continue;
        // A key equal to the group path leaves an empty remainder.
        const QString rest = stored.size() > prefix.size() ? stored.mid(prefix.size()) : QString();
        if (all)
            all->append(rest);
        // The search starts behind the prefix: in group "a", "a/b/c" has its slash at 3 and yields
        // child group "b", while "a/b" has none and is a direct key.
        const qsizetype slash = stored.indexOf(QLatin1Char('/'), prefix.size());
        if (slash < 0) {
            if (keys)
                keys->append(rest);
        } else if (slash > 0 && groups) {
            const QString name = stored.mid(prefix.size(), slash - prefix.size());
            // Several keys can share a child group, which is listed once.
            if (!groups->contains(name))
                groups->append(name);
        }
    }
}

QStringList VariantSettings::allKeys() const
{
    QStringList result;
    listKeys(&result, nullptr, nullptr);
    return result;
}

QStringList VariantSettings::childKeys() const
{
    QStringList result;
    listKeys(nullptr, &result, nullptr);
    return result;
}

QStringList VariantSettings::childGroups() const
{
    QStringList result;
    listKeys(nullptr, nullptr, &result);
    return result;
}

void VariantSettings::setValue(const QString& key, const QVariant& value)
{
    valueMap.insert(fullKey(key), value);
}

QVariant VariantSettings::value(const QString& key, const QVariant& defaultValue) const
{
    const auto found = valueMap.constFind(fullKey(key));
    // The default stands in only for an absent key; a stored invalid QVariant is returned as
    // stored.
    return found == valueMap.cend() ? defaultValue : found.value();
}

void VariantSettings::remove(const QString& key)
{
    const QString full = fullKey(key);
    // Removing "a" also takes "a/b" but leaves "ab".
    const QString below = full + QLatin1Char('/');
    for (auto it = valueMap.begin(); it != valueMap.end();) {
        if (it.key() == full || it.key().startsWith(below))
            it = valueMap.erase(it);
        else
            ++it;
    }
}

bool VariantSettings::contains(const QString& key) const
{
    return valueMap.contains(fullKey(key));
}

void VariantSettings::sync()
{
}

bool VariantSettings::isCaseSensitive() const
{
    return sensitivity == Qt::CaseSensitive;
}

QVariantMap VariantSettings::values() const
{
    if (!groupStack.isEmpty())
        return ISettings::values();
    return valueMap;
}

void VariantSettings::setValues(const QVariantMap& values)
{
    if (!groupStack.isEmpty()) {
        ISettings::setValues(values);
        return;
    }
    if (sensitivity == Qt::CaseSensitive) {
        valueMap = values;
        return;
    }
    valueMap.clear();
    // Keys that differ only in case collapse into one; the map runs in ascending order, so of "A"
    // and "a" the value of "a" remains.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        valueMap.insert(it.key().toLower(), it.value());
}

} // namespace Ptv::Core
