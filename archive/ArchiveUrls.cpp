/*
 * Builds and splits the URL texts used as registry keys, by string work alone. The query is taken
 * off before slashes are examined and put back last, so it never ends up in the middle of a joined
 * URL.
 */
#include "archive/ArchiveUrls.h"

#include "core/UrlUtils.h"

namespace Ptv::Archive::ArchiveUrls {

using Ptv::Core::UrlUtils::normalizeDriveLetter;

QString normalizeUrl(const QString& url)
{
    if (url.isEmpty())
        return url;
    QString result = normalizeDriveLetter(url);
    const Ptv::Core::UrlUtils::QueryItems items = Ptv::Core::UrlUtils::getQueryItems(result);
    Ptv::Core::UrlUtils::removeQuery(result);
    if (result.endsWith(QLatin1Char('/')) && !result.endsWith(QLatin1String("://")))
        result.chop(1);
    result = normalizeDriveLetter(result);
    Ptv::Core::UrlUtils::setQueryItems(result, items);
    return result;
}

QString joinUrl(const QString& base, const QString& path)
{
    if (base.isEmpty())
        return path;
    if (path == QLatin1String("."))
        return base;
    QString left = normalizeDriveLetter(base);
    Ptv::Core::UrlUtils::removeQuery(left);
    QString right = normalizeDriveLetter(path);
    const Ptv::Core::UrlUtils::QueryItems items = Ptv::Core::UrlUtils::getQueryItems(right);
    Ptv::Core::UrlUtils::removeQuery(right);
    QString result = right.startsWith(QLatin1Char('/')) || left.endsWith(QLatin1String(":///"))
                         ? left + right
                         : left + QLatin1Char('/') + right;
    result = normalizeDriveLetter(result);
    Ptv::Core::UrlUtils::setQueryItems(result, items);
    return result;
}

QString relativeUrl(const QString& root, const QString& url)
{
    // Counts characters without comparing them, so the root must be a prefix: "a/b" and "a/b/c"
    // give "/c".
    return url.mid(root.size());
}

} // namespace Ptv::Archive::ArchiveUrls
