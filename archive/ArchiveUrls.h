#pragma once

#include <QString>

/// URL texts of the archive manager: the keys under which archives are
/// registered and the paths handed to them.
namespace Ptv::Archive::ArchiveUrls {

/// The URL with its drive letter upper-cased and one trailing "/" dropped
/// (not the one of "://"); query items keep their order. Empty stays empty.
QString normalizeUrl(const QString& url);
/// The path below the base: base + "/" + path, or base + path when the path
/// starts with "/" or the base ends with ":///"; the base's query is
/// dropped, the path's kept. An empty base gives the path, the path "."
/// the base.
QString joinUrl(const QString& base, const QString& path);
/// The URL without as many leading characters as the root has.
QString relativeUrl(const QString& root, const QString& url);

} // namespace Ptv::Archive::ArchiveUrls
