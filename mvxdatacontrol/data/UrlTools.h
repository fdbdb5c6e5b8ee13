#pragma once

#include <vector>

#include <QMap>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
}

namespace Ptv::MVXData::Content {
class Package;
}

/// Object URLs: the "pkg:///" texts that name a loaded package or an item of
/// a package (folders, graphs, functions, resources) so that references can
/// be stored as text and resolved back to data objects later.
///
/// A URL is the prefix followed by segments separated by "/"; a segment is a
/// path, optionally "?" and query items key=value joined by "&", optionally
/// "#" and a fragment. The package is named by the item "dependency" on the
/// last segment: its uid in the packages list. Texts that hold one of the
/// separators are written percent-encoded ("/" as %2F, "?" %3F, "#" %23,
/// "&" %26, "=" %3D, and a "%" that would read as one of these as %25) and
/// decoded on reading, so that an identifier or a value can never change
/// what the URL names; texts without them are written as they are.
///
/// No function logs or throws: failures are false, empty texts, 0 or empty
/// boxes.
namespace Ptv::MVXDataControl::UrlTools {

using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

/// One segment of a parsed URL; texts are held decoded.
struct UrlSegment
{
    QString path;
    /// Null when the segment has no "#"; empty (not null) for a bare "#".
    QString fragment;
    /// Query items sorted by key (UTF-16 code units, case-sensitive).
    QMap<QString, QString> queryItems;

    /// Whether the key is present; fills the value when it is and a value
    /// is asked for.
    bool queryItem(const QString& key, QString* value = nullptr) const;
    /// Inserts the key or overwrites its value.
    void setQueryItem(const QString& key, const QString& value);
    /// True when the key was there.
    bool removeQueryItem(const QString& key);
};

/// The segments of a URL, left to right; query functions work on the last.
using ParsedUrl = std::vector<UrlSegment>;

/// The query key naming the package: "dependency".
const QString& dependencyQueryKey();

/// Clears the parsed URL and fills it; false when the text breaks the
/// format (the segments read before the fault stay).
bool parseUrl(const QString& url, ParsedUrl& parsed);
/// Writes the URL text into the target; always true.
bool toString(const ParsedUrl& parsed, QString& target);
/// Same text, assigned to the target when writing succeeds.
bool toString(QString& target, const ParsedUrl& parsed);
bool isValidUrl(const QString& url);

/// Puts the object's item path in front of the segments already parsed and
/// the package's "dependency" item on the last segment. False when the
/// object lies in no package, or its package hangs in a packages list
/// without an entry for it.
bool buildObjectUrl(const Ptv::Data::BaseObject* object, ParsedUrl& parsed);
/// The URL of the item that holds the object (or of its package); empty
/// when `buildObjectUrl` fails.
QString getObjectUrl(const Ptv::Data::BaseObject* object);

/// The object the URL names: with "dependency", searched in that package of
/// the packages list above the root; without it, below the root.
ObjectBox getBoxesFromUrl(Ptv::Data::BaseObject* root, const QString& url);
/// The package that holds the object the URL names (or the named package);
/// the box holds the packages-list root.
ObjectBox findBoxes(const QString& url, const ObjectBox& packagesListRoot);

unsigned getDependencyUid(const QString& url);
bool setDependencyUid(QString& url, unsigned uid);
bool hasDependencyQuery(const QString& url);
void removeDependencyQuery(QString& url);

bool getQueryItem(const QString& url, const QString& key, QString& value);
bool setQueryItem(QString& url, const QString& key, const QString& value);
/// Leaves the URL and writes the result into the target.
bool setQueryItem(const QString& url, const QString& key, const QString& value, QString& target);
bool hasQueryItem(const QString& url, const QString& key);
bool removeQueryItem(const QString& url, const QString& key, QString& target);
bool removeQueryItem(QString& url, const QString& key);

unsigned getUidQueryItem(const QString& url);
bool setUidQueryItem(QString& url, unsigned uid);
bool setUidQueryItem(const QString& url, unsigned uid, QString& target);
bool removeUidQueryItem(QString& url);
bool removeUidQueryItem(const QString& url, QString& target);
/// Removes every query item of the last segment.
bool clearQueryItems(QString& url);

/// Removes a leading "pkg:///" in place.
void removePackagePrefixInPlace(QString& url);
/// The URL without a leading "pkg:///" (unchanged when it has none).
QString removePackagePrefix(const QString& url);

/// Whether the URL is the prefix (without its "dependency" item) or lies
/// below it, and carries the same "dependency" value.
bool matchesPrefix(const QString& prefix, const QString& url);
/// The pattern test of `matchesPrefix` alone.
bool matchesPlainPrefix(const QString& prefix, const QString& url);
/// Replaces the old prefix by the new one (both without "dependency");
/// the URL keeps its own "dependency" item.
bool replacePrefix(const QString& oldPrefix, const QString& newPrefix, QString& url);
/// Copies the text into the target unless it holds "/", "?" or "#".
bool assignSegmentPath(QString& target, const QString& text);

/// The packages of the list whose header "fileUID" equals the text.
std::vector<Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>>
findPackagesByFileUid(Ptv::Data::BaseObject* packagesListRoot, const QString& fileUid);

} // namespace Ptv::MVXDataControl::UrlTools
