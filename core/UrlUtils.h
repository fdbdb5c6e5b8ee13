#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

/// Text rules for URLs written "scheme://path?query" and for file paths.
/// Every comparison is case-sensitive; nothing is percent-encoded except by
/// fromLocalFile and toLocalFile, which go through QUrl (fileUrl and
/// localFile).
namespace Ptv::Core::UrlUtils {

using QueryItems = QList<QPair<QString, QString>>;

/// scheme + "://" + path.
QString makeUrl(const QString& scheme, const QString& path);
/// Text before the first "://"; empty when there is none.
QString getScheme(const QString& url);
bool hasScheme(const QString& url);
/// False for an empty text, else hasScheme.
bool hasUrlScheme(const QString& url);
/// True when the scheme is exactly "file".
bool isFileScheme(const QString& url);
/// Index of the first "://", or -1.
int getSchemeSeparatorIndex(const QString& url);
/// Index just after the first "://", or -1.
int getPathIndex(const QString& url);
/// The url without its query and without everything up to the first "://".
QString getPath(const QString& url);
bool hasQuery(const QString& url);
/// Text before the first "?".
QString withoutQuery(const QString& url);
/// Cuts the text at its first "?".
void removeQuery(QString& url);
/// The (key, value) pairs of the query, in order, empty items included.
QueryItems getQueryItems(const QString& url);
/// Value of the first item with the key; empty when none.
QString getQueryItemValue(const QString& url, const QString& key);
/// Replaces the query by the items; an empty list removes the query.
void setQueryItems(QString& url, const QueryItems& items);
/// Upper-cases a lower-case drive letter in front of ":/" at index 1.
QString normalizeDriveLetter(const QString& path);
/// The file URL of a local path, and the local path of a URL: QUrl's own
/// for a name that is UTF-8; a path holding bytes that are not (kept as the
/// file door keeps them, see FileDoorQt::decodedPath) has them
/// percent-encoded as they are ("%FF"), where QUrl's own would put another
/// character in their place and so name another file.
QUrl fileUrl(const QString& path);
QString localFile(const QUrl& url);
/// File URL text of a local path.
QString fromLocalFile(const QString& path);
/// Local path of a file URL text.
QString toLocalFile(const QString& url);
/// True when the path is the directory or lies inside it.
bool isSubPath(const QString& path, const QString& directory);
/// isSubPath with the arguments in the other order.
bool isParentPath(const QString& directory, const QString& path);

} // namespace Ptv::Core::UrlUtils
