#pragma once

#include "archive/SevenZipWriter.h"

#include <QString>
#include <QStringList>

namespace Ptv::Core {
class ProgressTask;
}

namespace Ptv::MVXDataControl {

/// Entries of an archive made from folders: each holds a path inside the
/// archive ("/" as separator) and the bytes of one file.
using ArchiveEntry = Ptv::Archive::SevenZipWriter::SourceFile;
using ArchiveEntries = Ptv::Archive::SevenZipWriter::SourceFiles;

/// Appends to `files` the absolute path of every file below `folder`,
/// depth-first in the order the file system lists them; hidden entries are
/// left out. A link to a missing file is listed like a file (reading it
/// fails). A folder that cannot be listed adds nothing, and a link back to
/// a folder being listed is not followed again, so that a cycle of links
/// ends. A folder that does not exist lists nothing, and that list is
/// whole. False when the list is not whole: a folder could not be looked at
/// or listed, or
/// links lead to folders again past the walk's bound (see
/// Ptv::Core::System::forEachEntryBelow).
bool listFilesRecursively(QStringList& files, const QString& folder);

/// Reads every file below `folder` into `entries`, named after the folder's
/// own name (also for a path ending in "/"), "/" and the file's path
/// relative to the folder. The progress
/// task, when given, follows the files. A file that cannot be read is left
/// out, logged as an error and appended to `unreadable` (when given); the
/// result is then false, as it is when the files below the folder could
/// not all be listed (logged too); true when every file was read.
bool collectArchiveEntries(ArchiveEntries& entries, const QString& folder,
                           Ptv::Core::ProgressTask* progress, QStringList* unreadable = nullptr);
/// The same for the given files of the folder (paths relative to it, in
/// that order), whatever their names: a name that begins with a dot is
/// read like any other.
bool collectArchiveEntries(ArchiveEntries& entries, const QString& folder, const QStringList& files,
                           Ptv::Core::ProgressTask* progress, QStringList* unreadable = nullptr);

} // namespace Ptv::MVXDataControl
