/*
 * Gives the renderer and MDL code its file functions on std::string paths. Most of them pass
 * straight on to the module layer, whose functions take the output argument first. Reading,
 * copying and writing check the kind of file beforehand, and copies and writes then go through the
 * file door. The rest is plain text work: joining and splitting lines, finding a free file name
 * and testing whether a path lies in a folder.
 */
#include "iray/modules/MDLFiles.h"

#include "module/ModulePaths.h"

#include <QDir>
#include <QFileInfo>

#include "core/FileDoorQt.h"
#include "core/FileTree.h"

#include <iterator>
#include <list>
#include <utility>
#include <vector>

namespace Ptv::IRay {

namespace {

QString toQString(const std::string& text)
{
    return QString::fromStdString(text);
}

/// Whether the path names a regular file or a link to one. Only those are
/// read or copied: opening a FIFO blocks for good, and a device such as
/// /dev/zero never ends.
bool isRegularFile(const std::string& path)
{
    return QFileInfo(toQString(path)).isFile();
}

/// Whether the path may be written as a file: nothing is there yet, or a
/// regular file (or a link to one) is. Opening a FIFO for writing blocks
/// until somebody reads it.
bool isWritableAsFile(const std::string& path)
{
    const QFileInfo info(toQString(path));
    // A link whose target is missing does not exist for QFileInfo but is still a link, so the
    // second test refuses it instead of writing through it.
    return info.isFile() || (!info.exists() && !info.isSymLink());
}

/// The copy of a regular file through the door; false with the reason in
/// `failure` (when given) otherwise.
bool copyRegularFile(const std::string& source, const std::string& target, Ptv::Core::FileDoor::Existing existing,
                     std::string* failure)
{
    std::string reason;
    if (!isRegularFile(source))
        reason = "'" + source + "' is no regular file";
    else if (target.empty())
        reason = "no target";
    else if (Ptv::Core::FileDoor::copyFile(source, target, existing, reason))
        return true;
    // Reached on failure only; a copy that worked has returned above and leaves the caller's text
    // alone.
    if (failure)
        *failure = reason;
    return false;
}

} // namespace

bool fileExists(const std::string& path)
{
    return Ptv::Module::fileExists(path);
}

bool dirExists(const std::string& path)
{
    return Ptv::Module::dirExists(path);
}

bool copyFile(const std::string& source, const std::string& target, std::string* failure)
{
    return copyRegularFile(source, target, Ptv::Core::FileDoor::Existing::Keep, failure);
}

bool copyFileOver(const std::string& source, const std::string& target, std::string* failure)
{
    return copyRegularFile(source, target, Ptv::Core::FileDoor::Existing::Replace, failure);
}

bool copyRecursively(const std::string& source, const std::string& target)
{
    return Ptv::Module::copyRecursively(source, target);
}

bool removeRecursively(const std::string& folder)
{
    return Ptv::Module::removeDirRecursively(folder); // file door: mdl-files
}

bool removeFile(const std::string& path)
{
    return Ptv::Module::removeFile(path); // file door: mdl-files
}

bool getAbsoluteFilePath(const std::string& path, std::string& absolutePath)
{
    return Ptv::Module::absoluteFilePath(absolutePath, path);
}

bool getAbsoluteFilePath(const std::string& folder, const std::string& fileName, std::string& absolutePath)
{
    return Ptv::Module::absoluteFilePathInDir(absolutePath, folder, fileName);
}

std::string getCurrentPath()
{
    return Ptv::Module::currentPath();
}

bool setCurrentPath(const std::string& path)
{
    return Ptv::Module::setCurrentPath(path);
}

bool listFiles(const std::string& folder, const std::vector<std::string>& extensions, bool recursive,
               std::vector<std::string>& files)
{
    // QDir takes an empty path for the current directory, so without the first test an empty
    // folder would list whatever the program stands in.
    if (folder.empty() || !QDir(toQString(folder)).exists())
        return false;
    const std::string absolute = QDir(toQString(folder)).absolutePath().toStdString();
    return Ptv::Core::FileTree::listFiles(absolute, extensions, recursive, Ptv::Core::FileTree::Order::FilesFirst,
                                         files);
}

bool getBaseName(const std::string& path, std::string& baseName)
{
    return Ptv::Module::baseName(baseName, path);
}

bool getAbsoluteDirPath(const std::string& path, std::string& directory)
{
    return Ptv::Module::absoluteDirPath(directory, path);
}

bool getFileName(const std::string& path, std::string& fileName)
{
    return Ptv::Module::fileName(fileName, path);
}

bool getParentDirPath(const std::string& folder, std::string& parent)
{
    return Ptv::Module::parentDirPath(parent, folder);
}

bool makePath(const std::string& folder)
{
    // A relative folder is resolved against the current directory first, as mkpath is called on
    // the root. A folder that is there already counts as made.
    return !folder.empty() && QDir::root().mkpath(QFileInfo(toQString(folder)).absoluteFilePath()); // file door: mdl-files-folder
}

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    // Read into a list of its own and moved over at the end, so a failed read leaves the caller's
    // lines as they were.
    std::list<std::string> read;
    if (!isRegularFile(path) || !Ptv::Module::readLines(read, path))
        return false;
    lines.insert(lines.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

std::string joinLines(const std::vector<std::string>& lines)
{
    // One line feed fewer than lines: "ab" and "c" need 1 + 3 = 4 bytes. The test for an empty
    // list keeps 0 - 1 from wrapping to a huge size.
    std::size_t size = lines.empty() ? 0 : lines.size() - 1;
    for (const std::string& line : lines)
        size += line.size();
    std::string text;
    text.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            text += '\n';
        text += lines[i];
    }
    return text;
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    // For "a\n\nb" the line feeds at 1 and 2 give "a" and an empty line, and begin ends at 3.
    for (std::size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', begin)) {
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    // The rest after the last line feed, "b" in that case. For "a\n" begin equals the size, which
    // substr allows and answers with an empty string.
    lines.push_back(text.substr(begin));
    return lines;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    if (path.empty() || !isWritableAsFile(path))
        return false;
    QByteArray content;
    // No line feed follows the last line, so an empty list and a single empty line both write an
    // empty file.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            content += '\n';
        content += QByteArray::fromStdString(lines[i]);
    }
    // The earlier file stays whole until every byte of the new one is on
    // disk.
    return Ptv::Core::FileDoorQt::writeFile(toQString(path), content);
}

bool toNativeSeparators(const std::string& path, std::string& nativePath)
{
    return Ptv::Module::toNativeSeparators(nativePath, path);
}

std::string getFileExtension(const std::string& path)
{
    return Ptv::Module::fileSuffix(path);
}

std::string makeDistinctFileName(const std::string& fileName,
                                 const std::function<bool(const std::string&)>& taken)
{
    // A fresh table for each call, so the search starts at the name itself every time.
    std::unordered_map<std::string, int> tried;
    return makeDistinctFileName(fileName, taken, tried);
}

// The number kept in the table is held by reference while taken runs, so taken must not remove
// entries from that table. Adding some is harmless, as a rehash leaves references valid.
std::string makeDistinctFileName(const std::string& fileName, const std::function<bool(const std::string&)>& taken,
                                 std::unordered_map<std::string, int>& tried)
{
    // 0 stands for the name itself.
    int& next = tried.try_emplace(fileName, 0).first->second;
    const QString name = toQString(fileName);
    // For "a.tar.gz" the complete suffix is "tar.gz", the stem is the first 8 - 6 - 1 = 1
    // character, and number 1 gives "a_1.tar.gz". A name without a suffix just gets the number at
    // its end.
    const QString suffix = QFileInfo(name).completeSuffix();
    const QString stem = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    const auto numbered = [&](int n) {
        if (n == 0)
            return fileName;
        return (stem + QLatin1Char('_') + QString::number(n) + (suffix.isEmpty() ? QString() : "." + suffix))
            .toStdString();
    };
    std::string candidate = numbered(next);
    // Ends only when taken lets a candidate through, so a callback that refuses everything would
    // keep it running.
    while (taken(candidate))
        candidate = numbered(++next);
    // Moves past the number just given: after "a.txt" itself (0) the table holds 1, and the next
    // call with the same table starts at "a_1.txt".
    ++next;
    return candidate;
}

bool liesInside(const std::string& path, const std::string& folder)
{
    // The added slash keeps "/lib2/a" from counting as inside "/lib", and also leaves out the
    // folder itself.
    return path.starts_with(folder + '/') && path.find("/../") == std::string::npos;
}

} // namespace Ptv::IRay
