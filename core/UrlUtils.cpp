/*
 * Splits and rebuilds URL text by plain searches for the first "://" and the first "?". Scheme and
 * path functions share one separator search, and setting a query first removes the old one.
 * Conversion between local paths and file URLs normally relies on QUrl, with a separate
 * percent-encoding route for names holding bytes that are not UTF-8.
 */
#include "core/UrlUtils.h"

#include <QUrl>

#include "core/PathNames.h"

namespace Ptv::Core::UrlUtils {

namespace {
const QString schemeSeparator = QStringLiteral("://");
}

QString makeUrl(const QString& scheme, const QString& path)
{
    return scheme + schemeSeparator + path;
}

QString getScheme(const QString& url)
{
    const int index = getSchemeSeparatorIndex(url);
    // Text starting with "://" has a separator at 0 but an empty scheme, so hasScheme is false for
    // it.
    return index < 0 ? QString() : url.left(index);
}

bool hasScheme(const QString& url)
{
    return !getScheme(url).isEmpty();
}

bool hasUrlScheme(const QString& url)
{
    return !url.isEmpty() && hasScheme(url);
}

bool isFileScheme(const QString& url)
{
    return getScheme(url) == QLatin1String("file");
}

int getSchemeSeparatorIndex(const QString& url)
{
    return int(url.indexOf(schemeSeparator));
}

int getPathIndex(const QString& url)
{
    const int index = getSchemeSeparatorIndex(url);
    return index < 0 ? -1 : index + 3;
}

QString getPath(const QString& url)
{
    const QString path = withoutQuery(url);
    const int index = getPathIndex(path);
    return index < 0 ? path : path.mid(index);
}

bool hasQuery(const QString& url)
{
    return url.contains(QLatin1Char('?'));
}

QString withoutQuery(const QString& url)
{
    const qsizetype index = url.indexOf(QLatin1Char('?'));
    return index < 0 ? url : url.left(index);
}

void removeQuery(QString& url)
{
    const qsizetype index = url.indexOf(QLatin1Char('?'));
    if (index >= 0)
        url.truncate(index);
}

QueryItems getQueryItems(const QString& url)
{
    QueryItems items;
    const qsizetype index = url.indexOf(QLatin1Char('?'));
    if (index < 0)
        return items;
    const QString query = url.mid(index + 1);
    // Splitting an empty text would give one empty item, so "a?" is answered here with no items.
    if (query.isEmpty())
        return items;
    const QStringList parts = query.split(QLatin1Char('&'), Qt::KeepEmptyParts);
    for (const QString& part : parts) {
        const qsizetype equal = part.indexOf(QLatin1Char('='));
        // Only the first "=" splits, so "a=b=c" has the value "b=c". A part without a key, such as
        // "=x", stays whole as the key.
        if (equal >= 1)
            items.append({part.left(equal), part.mid(equal + 1)});
        else
            items.append({part, QString()});
    }
    return items;
}

QString getQueryItemValue(const QString& url, const QString& key)
{
    const QueryItems items = getQueryItems(url);
    for (const auto& item : items) {
        if (item.first == key)
            return item.second;
    }
    return QString();
}

void setQueryItems(QString& url, const QueryItems& items)
{
    removeQuery(url);
    if (items.isEmpty())
        return;
    url += QLatin1Char('?');
    bool first = true;
    for (const auto& item : items) {
        if (!first)
            url += QLatin1Char('&');
        first = false;
        // The "=" is written even for an empty value, so a query item "b" read and stored again
        // becomes "b=".
        url += item.first + QLatin1Char('=') + item.second;
    }
}

QString normalizeDriveLetter(const QString& path)
{
    QString result = path;
    // A match at index 1 also guarantees that the character at 0 exists.
    if (path.indexOf(QLatin1String(":/")) == 1) {
        const QChar first = path.at(0);
        if (first.isLetter() && first.isLower())
            result[0] = first.toUpper();
    }
    return result;
}

QUrl fileUrl(const QString& path)
{
    if (!PathNames::holdsNameBytes(path))
        return QUrl::fromLocalFile(path);
    QUrl url;
    url.setScheme(QStringLiteral("file"));
    // The path already carries percent escapes; tolerant mode accepts them, where decoded mode
    // would escape the "%" signs again.
    url.setPath(PathNames::percentEncoded(path), QUrl::TolerantMode);
    return url;
}

QString localFile(const QUrl& url)
{
    // Other schemes and URLs with a host, such as network shares, are left to QUrl.
    if (!url.isLocalFile() || !url.host().isEmpty())
        return url.toLocalFile();
    // The encoded form is needed because decoding to a QString would lose bytes that are not
    // UTF-8.
    const QString path = PathNames::percentDecoded(url.path(QUrl::FullyEncoded));
    return PathNames::holdsNameBytes(path) ? path : url.toLocalFile();
}

QString fromLocalFile(const QString& path)
{
    return normalizeDriveLetter(fileUrl(path).toString());
}

QString toLocalFile(const QString& url)
{
    return normalizeDriveLetter(localFile(QUrl(url, QUrl::TolerantMode)));
}

bool isSubPath(const QString& path, const QString& directory)
{
    if (path == directory)
        return true;
    if (directory.endsWith(QLatin1Char('/')))
        return path.startsWith(directory);
    // The character after the directory must be a separator, so "/a/bc" is not inside "/a/b"; the
    // size test keeps at() in range.
    return directory.size() < path.size() && path.startsWith(directory)
        && path.at(directory.size()) == QLatin1Char('/');
}

bool isParentPath(const QString& directory, const QString& path)
{
    return isSubPath(path, directory);
}

} // namespace Ptv::Core::UrlUtils
