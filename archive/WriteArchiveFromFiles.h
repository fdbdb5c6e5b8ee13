#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace Ptv::Core {
class ProgressTask;
}

namespace Ptv::Archive {

/// Packs whole folders into one 7z file: every file below each folder, in
/// the order the folders are given, becomes an entry named after the folder's
/// own name (also for a path ending in "/"), "/" and the file's path inside
/// the folder. Entries are kept LZMA-compressed when that takes at most 80
/// percent of their size. The progress task, when given, follows the files
/// of each folder. False, with no archive written, when a file cannot be
/// read (each logged) or the archive cannot be written (why in `error`,
/// when given).
bool writeArchiveFromFiles(const QStringList& folders, const QString& archivePath,
                           Ptv::Core::ProgressTask* progress, QString* error = nullptr);

/// A folder to pack and the files of it that go into the archive, as paths
/// relative to the folder.
struct ArchiveFolder
{
    QString path;
    QStringList files;
};

/// The same with the files of each folder given instead of listed: exactly
/// those go into the archive, in the order given, hidden ones included.
bool writeArchiveOfFiles(const QList<ArchiveFolder>& folders, const QString& archivePath,
                         Ptv::Core::ProgressTask* progress, QString* error = nullptr);

} // namespace Ptv::Archive
