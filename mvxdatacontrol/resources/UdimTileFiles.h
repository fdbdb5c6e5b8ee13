#pragma once

#include "core/UVTileCoordinate.h"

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

/// The file path of every tile `findUdimTileFiles` finds, in the same
/// order: the path with "$(udim)" expanded for that tile.
QStringList listUdimTileFilePaths(const QString& path);

/// The regular expression of path variables, "$(name)"; its first capture
/// is the variable's name.
QRegularExpression getPathVariableRegex();

} // namespace Ptv::MVXDataControl
