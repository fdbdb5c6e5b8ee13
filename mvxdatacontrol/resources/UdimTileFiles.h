#pragma once

#include "core/UVTileCoordinate.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace Ptv::MVXDataControl {

/// The UDIM tiles whose files exist for a path: for a path holding
/// "$(udim)", one tile per file of the path's folder that matches the whole
/// path with a number above 1000, written in its plain decimal form, in
/// place of the variable (the same number wherever the variable appears;
/// u = (n - 1) mod 10, v = (n - 1001) div 10), sorted by number; for a path
/// without it, the no-tile value when the file exists. Empty otherwise.
QList<Ptv::Core::UVTileCoordinate> findUdimTileFiles(const QString& path);

/// The files of folders, each listed the first time it is asked for and
/// then kept: for work that asks for the tiles of many paths of the same
/// folders while the folders stay as they are (an export lists each texture
/// folder once, however many tiled files it holds).
class UdimFolderListings
{
public:
    /// The absolute paths of the files in the folder, sorted.
    const QStringList& sortedFiles(const QString& folder);

private:
    QHash<QString, QStringList> m_listings;
};

/// The same tiles as `findUdimTileFiles`, read from the kept listing of the
/// path's folder: only the files that begin with the path's text before
/// "$(udim)" are matched.
QList<Ptv::Core::UVTileCoordinate> findUdimTileFiles(const QString& path, UdimFolderListings& listings);

/// The file path of every tile `findUdimTileFiles` finds, in the same
/// order: the path with "$(udim)" expanded for that tile.
QStringList listUdimTileFilePaths(const QString& path);

/// The regular expression of path variables, "$(name)"; its first capture
/// is the variable's name.
QRegularExpression getPathVariableRegex();

} // namespace Ptv::MVXDataControl
