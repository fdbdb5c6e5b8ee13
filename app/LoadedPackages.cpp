/*
 * Keeps packages in loading order, with append() updating the list and both indexes together.
 */
#include "app/LoadedPackages.h"

#include "mvxdata/content/Package.h"

namespace ProgramCommand {

QString LoadedPackages::key(const Item& item)
{
    // Packages compare by address, not content. The path comes last, so a '|' inside it needs no
    // escaping.
    return QStringLiteral("%1|%2|%3|")
               .arg(item.uid)
               .arg(reinterpret_cast<quintptr>(item.package.get()))
               .arg(reinterpret_cast<quintptr>(item.referrer.get()))
         + item.path;
}

bool LoadedPackages::contains(const Item& item) const
{
    return m_keys.contains(key(item));
}

bool LoadedPackages::append(const Item& item)
{
    const QString itemKey = key(item);
    if (m_keys.contains(itemKey))
        return false;
    m_keys.insert(itemKey);
    m_items.append(item);
    // The first package keeps the path: after A then B at one path, findByPath() gives A.
    if (!m_byPath.contains(item.path))
        m_byPath.insert(item.path, item.package);
    return true;
}

LoadedPackages::PackageBox LoadedPackages::findByPath(const QString& path) const
{
    return m_byPath.value(path);
}

} // namespace ProgramCommand
