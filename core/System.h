#pragma once

#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <functional>

/// Whole-folder operations: listing, copying and removal of folder trees,
/// and the check every save makes of its target. Copy problems are logged
/// as information under "System".
namespace Ptv::Core::System {

enum ListFlags { Recursive = 1, SkipDotFolder = 2 };

/// Appends the absolute paths of the files below the path (the path itself
/// when it is a file). Flags: 1 recursive; 2 skip a starting folder whose
/// name begins with ".". A link to a folder being listed (a loop) is not
/// followed. False when the list is not whole: a folder below could not
/// be opened or listed, or links lead to folders again so many times that
/// the walk gave up (see FileTree::Repeats).
bool listFiles(QStringList& files, const QString& path, int flags);

/// Calls `visit` with every entry below the folder that the filters let
/// through and that is not a folder, each folder's entries in their order
/// (the filters should let folders through), those of a sub-folder before
/// the next entry. A link to a folder being walked (a loop) is not followed.
/// False when the folder is missing or not every entry was given (as for
/// `listFiles`).
bool forEachEntryBelow(const QString& folder, QDir::Filters filters, const std::function<void(const QFileInfo&)>& visit);

/// Copies every file below the source folder to the same relative place
/// below the destination folder, never overwriting; a folder reached again
/// through links is copied once, where it is met first. Every file is tried;
/// false when the source folder is missing, the destination is the source,
/// lies inside it or holds it (links resolved), or any folder or file could
/// not be made.
bool copyDirectory(const QString& sourceDir, const QString& destinationDir);

/// Removes the folder and everything in it (links are removed, not
/// followed); true also when it did not exist. An empty path, or one that
/// names something else than a folder (a file, a link), removes nothing
/// and gives false.
bool removeDirectoryRecursively(const QString& path);

/// Whether a save may put a file at the path: nothing is there (a link to
/// nothing included: the file is made where it points), or what is there,
/// links resolved, is a regular file. A save renames its new file over
/// what it finds, so a device, a FIFO, a socket or a folder, named directly
/// or through a link, must never be its target.
bool isSaveTarget(const QString& path);

} // namespace Ptv::Core::System
