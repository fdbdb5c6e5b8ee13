#pragma once

#include <list>
#include <string>
#include <vector>

// File-system helpers of the module layer for UTF-8 `std::string` paths.
// Paths that come back use "/" as separator (`toNativeSeparators` aside); a
// relative path is taken relative to the current directory. A function
// with an output argument leaves it unchanged when it returns false.
namespace Ptv::Module {

bool fileExists(const std::string& path);
bool dirExists(const std::string& path);
/// The absolute form of the path; false for an empty path. No file needs
/// to exist.
bool absoluteFilePath(std::string& output, const std::string& path);
/// The absolute path of `fileName` in `directory`.
bool absoluteFilePathInDir(std::string& output, const std::string& directory, const std::string& fileName);
/// The absolute path of the directory that holds the path.
bool absoluteDirPath(std::string& output, const std::string& path);
/// The absolute path of the path's parent directory; the path itself when
/// that parent does not exist.
bool parentDirPath(std::string& output, const std::string& path);
bool fileName(std::string& output, const std::string& path);
/// The file name up to its first ".".
bool baseName(std::string& output, const std::string& path);
/// The text after the last "." of the whole string (also inside a folder
/// name); empty when there is none.
std::string fileSuffix(const std::string& path);
bool toNativeSeparators(std::string& output, const std::string& path);
/// The path with "." and empty segments dropped and ".." taken back, by
/// text alone ("/" being the only separator): "/lib/../etc/x" is "/etc/x".
std::string cleanPathText(const std::string& path);
/// Whether the path is the directory or lies below it, compared byte for
/// byte after `cleanPathText` of both ("/lib/../etc" is not inside "/lib").
/// An empty directory holds the empty path and every path starting with "/".
bool isPathInside(const std::string& path, const std::string& directory);
std::string currentPath();
bool setCurrentPath(const std::string& path);

/// Creates the directory and every missing parent.
bool makePath(const std::string& path);
/// Copies a regular file; fails when something is at the destination (a
/// link included) and for a source that is no regular file.
bool copyFile(const std::string& source, const std::string& destination);
/// Copies a file (replacing the destination) or a directory tree (an empty
/// source directory creates nothing). A file replaces its destination only
/// once completely written, so a failed copy leaves the old file. A tree
/// goes through the file door's walk (core/FileTree.h), each file saved by
/// the door's rules (a read-only file is not replaced; one replaced keeps
/// its owner, group and extended attributes): a destination that is the
/// source, lies inside it or holds it, links resolved through its nearest
/// existing folder, is refused before anything is written; a directory
/// reached twice through links is copied once, a link back to a directory
/// the copy is in is left out. Only regular files are copied: a FIFO or a
/// device in the tree fails the copy at once. A copy that fails takes back
/// the files and folders it made (a file it replaced keeps the new
/// content).
bool copyRecursively(const std::string& source, const std::string& destination);
bool removeFile(const std::string& path);
/// Removes the directory tree; links are removed, never followed. True
/// when nothing is left, also when nothing was there; false when the path
/// names something else than a folder (a file, a link), which is left.
bool removeDirRecursively(const std::string& path);

/// Appends the absolute paths of the directory's files whose names end in
/// one of the extensions (given without "."; any file when none is given),
/// optionally of every subdirectory too, a directory's own files first.
/// Directories reached again through links are listed once. False for a
/// missing directory.
bool listFiles(std::vector<std::string>& output, const std::string& directory,
               const std::vector<std::string>& extensions, bool recursive);
/// The largest file `readLines` reads.
inline constexpr long long MaxLinesFileBytes = 256LL << 20;
/// Appends the file's lines (split at every line feed, carriage returns
/// dropped; a final line feed gives a last, empty line); false when the
/// path names no regular file (a FIFO or a device is refused without
/// blocking), the file holds more than `MaxLinesFileBytes` or cannot be
/// read whole.
bool readLines(std::list<std::string>& output, const std::string& path);
/// Replaces the file's content by the lines joined with line feeds (none
/// after the last). The old content stays until the new one is completely
/// on disk; false when anything could not be written, or when the path (or
/// what a link there names) is neither a regular file nor absent: a FIFO or
/// a device is never replaced.
bool writeLines(const std::string& path, const std::list<std::string>& lines);

} // namespace Ptv::Module
