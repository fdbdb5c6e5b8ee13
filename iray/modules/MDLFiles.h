#pragma once

// File-system functions of the renderer and MDL code: std::string paths in,
// Qt's QDir and QFileInfo and the file door underneath. Each function that takes a path
// answers false (output untouched) for an empty required path unless said
// otherwise. Files are read, copied and written only when they are regular
// files (or links to them): a FIFO would block for good, a device never
// ends.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Ptv::IRay {

bool fileExists(const std::string& path);
bool dirExists(const std::string& path);
/// Fails when the target exists or the source is no regular file;
/// `failure`, when given, receives why it failed.
bool copyFile(const std::string& source, const std::string& target, std::string* failure = nullptr);
/// The same over a file at the target, which stays as it was until the copy
/// is whole (a copy that fails leaves it); false also for a target the door
/// does not replace (read-only).
bool copyFileOver(const std::string& source, const std::string& target, std::string* failure = nullptr);
/// The module layer's copy (module/ModulePaths.h): a folder is copied
/// entry by entry (an empty one creates nothing), a regular file over the
/// target; false for a missing source or for an entry that is neither. The
/// file door's walk copies the tree (core/FileTree.h): a target that is the
/// source, lies inside it or holds it (links resolved through its nearest
/// existing folder) is refused; a folder reached twice through links is
/// copied once, a link back to a folder the copy is in is left out, and a
/// copy that fails takes back what it made (a file it replaced keeps the
/// new content).
bool copyRecursively(const std::string& source, const std::string& target);
bool removeRecursively(const std::string& folder);
bool removeFile(const std::string& path);
bool getAbsoluteFilePath(const std::string& path, std::string& absolutePath);
bool getAbsoluteFilePath(const std::string& folder, const std::string& fileName, std::string& absolutePath);
std::string getCurrentPath();
bool setCurrentPath(const std::string& path);
/// Appends the absolute paths of the folder's files whose suffix is one of
/// the extensions (any case; every file for no extension), hidden ones
/// included, unsorted; with `recursive` every subfolder after, depth first,
/// a folder reached again through links listed once, at any depth. False
/// for an empty or missing folder.
bool listFiles(const std::string& folder, const std::vector<std::string>& extensions, bool recursive,
               std::vector<std::string>& files);
bool getBaseName(const std::string& path, std::string& baseName);
bool getAbsoluteDirPath(const std::string& path, std::string& directory);
bool getFileName(const std::string& path, std::string& fileName);
bool getParentDirPath(const std::string& folder, std::string& parent);
bool makePath(const std::string& folder);
/// Appends the file's lines (split at line feeds; a final line feed gives
/// a last empty line, an empty file one empty line).
bool readLines(const std::string& path, std::vector<std::string>& lines);
/// Writes the lines joined by line feeds, replacing the file once every byte
/// is on disk (a failure leaves the earlier file whole); false when the path
/// names something else than a regular file, the file cannot be made or not
/// every byte was written.
bool writeLines(const std::string& path, const std::vector<std::string>& lines);
/// The lines joined by line feeds, as `writeLines` writes them.
std::string joinLines(const std::vector<std::string>& lines);
/// The text split at line feeds, as `readLines` reads a file: a final line
/// feed gives a last empty line, an empty text one empty line.
std::vector<std::string> splitLines(const std::string& text);
bool toNativeSeparators(const std::string& path, std::string& nativePath);
/// The text after the last '.' of the path (also across '/'), empty
/// without one.
std::string getFileExtension(const std::string& path);
/// A file name that `taken` refuses not: the name itself, else its stem
/// with "_1", "_2", ... before its extensions ("a_1.tar.gz").
std::string makeDistinctFileName(const std::string& fileName,
                                 const std::function<bool(const std::string&)>& taken);
/// The same, trying from the number `tried` keeps for the file name on and
/// keeping there the number after the one given: for callers whose `taken`
/// goes on refusing what it refused once, so that many files of one name
/// cost a look-up each, not one per number tried before.
std::string makeDistinctFileName(const std::string& fileName, const std::function<bool(const std::string&)>& taken,
                                 std::unordered_map<std::string, int>& tried);
/// Whether a cleaned path lies strictly inside a cleaned folder: below it,
/// and no ".." of the path climbs out again.
bool liesInside(const std::string& path, const std::string& folder);

} // namespace Ptv::IRay
