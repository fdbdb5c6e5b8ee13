#pragma once

#include <QString>
#include <QStringList>

namespace Ptv::Core {
class ProgressTask;
}

namespace Ptv::Archive {

/// Packs whole folders into one 7z file: every file below each folder, in
/// the order the folders are given, becomes an entry named after the folder's
/// own name, "/" and the file's path inside the folder. Entries are kept
/// LZMA-compressed when that takes at most 80 percent of their size. The
/// progress task, when given, follows the files of each folder. False when
/// the archive cannot be written, and when a file cannot be read (it is
/// logged, and no archive is written).
bool writeArchiveFromFiles(const QStringList& folders, const QString& archivePath,
                           Ptv::Core::ProgressTask* progress);

} // namespace Ptv::Archive
