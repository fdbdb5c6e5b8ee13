#include "module/ModulePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileReadDevice.h"
#include "core/FileTree.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"

#include <iterator>
#include <string_view>
#include <vector>

namespace Ptv::Module {

namespace {

// A path's bytes and its text, every byte kept (see PathNames.h).
QString pathsQ(const std::string& path)
{
    return Ptv::Core::FileDoorQt::decodedPath(path);
}

std::string pathsS(const QString& path)
{
    return Ptv::Core::FileDoorQt::encodedPath(path);
}

} // namespace

bool fileExists(const std::string& path)
{
    return !path.empty() && Ptv::Core::PathStatus(pathsQ(path)).exists();
}

bool dirExists(const std::string& path)
{
    return !path.empty() && Ptv::Core::FileDoor::kindOf(path) == Ptv::Core::FileDoor::Kind::Folder;
}

bool absoluteFilePath(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = pathsS(Ptv::Core::PathNames::absolute(pathsQ(path)));
    return true;
}

bool absoluteFilePathInDir(std::string& output, const std::string& directory, const std::string& fileName)
{
    if (directory.empty() || fileName.empty())
        return false;
    output = pathsS(Ptv::Core::PathNames::absolute(QDir(pathsQ(directory)).filePath(pathsQ(fileName))));
    return true;
}

bool absoluteDirPath(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = pathsS(QFileInfo(Ptv::Core::PathNames::absolute(pathsQ(path))).path());
    return true;
}

bool parentDirPath(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    QDir dir(Ptv::Core::PathNames::absolute(pathsQ(path)));
    dir.cdUp();
    output = pathsS(dir.absolutePath());
    return true;
}

bool fileName(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = pathsS(QFileInfo(pathsQ(path)).fileName());
    return true;
}

bool baseName(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = pathsS(QFileInfo(pathsQ(path)).baseName());
    return true;
}

std::string fileSuffix(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

bool toNativeSeparators(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = pathsS(QDir::toNativeSeparators(pathsQ(path)));
    return true;
}

std::string cleanPathText(const std::string& path)
{
    const bool absolute = !path.empty() && path.front() == '/';
    std::vector<std::string_view> segments;
    const std::string_view text(path);
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('/', start);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view segment = text.substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            // Above a root ("/" or a drive such as "C:") stays at the root.
            const bool driveOnly = !absolute && segments.size() == 1 && segments.front().size() == 2
                && segments.front()[1] == ':';
            if (!segments.empty() && segments.back() != ".." && !driveOnly)
                segments.pop_back();
            else if (!(segments.empty() && absolute) && !driveOnly)
                segments.push_back(segment);
            continue;
        }
        segments.push_back(segment);
    }
    std::string result = absolute ? "/" : "";
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (i != 0)
            result += '/';
        result += segments[i];
    }
    if (result.empty() && !path.empty() && !absolute)
        result = ".";
    return result;
}

bool isPathInside(const std::string& path, const std::string& directory)
{
    const std::string cleanPath = cleanPathText(path);
    std::string prefix = cleanPathText(directory);
    if (cleanPath == prefix)
        return true;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return cleanPath.size() >= prefix.size() && cleanPath.compare(0, prefix.size(), prefix) == 0;
}

std::string currentPath()
{
    return pathsS(Ptv::Core::PathNames::currentFolder());
}

bool setCurrentPath(const std::string& path)
{
    return QDir::setCurrent(pathsQ(path));
}

bool makePath(const std::string& path)
{
    return !path.empty() && QDir::root().mkpath(QDir(pathsQ(path)).absolutePath()); // file door: module-paths-folder
}

bool copyFile(const std::string& source, const std::string& destination)
{
    return !source.empty() && !destination.empty()
        && Ptv::Core::FileDoorQt::copyFile(pathsQ(source), pathsQ(destination), Ptv::Core::FileDoor::Existing::Keep);
}

bool copyRecursively(const std::string& source, const std::string& destination)
{
    // A file replaces its destination; a folder met again through links is
    // copied once, a link back to a folder the copy is in is left out, and a
    // copy that fails takes back what it made.
    std::string reason;
    return Ptv::Core::FileTree::copy(source, destination, Ptv::Core::FileTree::CopyOptions{}, reason);
}

bool removeFile(const std::string& path)
{
    // False when there was nothing to remove, as for a folder.
    const QFileInfo info(pathsQ(path));
    return !path.empty() && (info.exists() || info.isSymLink()) && Ptv::Core::FileDoorQt::removeFile(pathsQ(path)); // file door: module-paths
}

bool removeDirRecursively(const std::string& path)
{
    if (path.empty())
        return false;
    // Nothing to remove is done, as for QDir::removeRecursively; anything
    // but a folder (a file, a link) is refused by the removal. The path's
    // bytes are kept as they are: a name that is not UTF-8 would come back
    // from a QString as another name, and another folder would be removed.
    std::string reason;
    return Ptv::Core::FileTree::remove(path, reason); // file door: module-paths
}

bool listFiles(std::vector<std::string>& output, const std::string& directory,
               const std::vector<std::string>& extensions, bool recursive)
{
    if (directory.empty() || Ptv::Core::FileDoor::kindOf(directory) != Ptv::Core::FileDoor::Kind::Folder)
        return false;
    // The paths as Qt gives them: absolute, cleaned; a name's bytes kept as
    // they are, UTF-8 or not (another text would name another folder).
    std::vector<std::string> found;
    const std::string folder =
        pathsS(Ptv::Core::PathNames::absolute(pathsQ(directory)));
    Ptv::Core::FileTree::listFiles(folder, extensions, recursive, Ptv::Core::FileTree::Order::FilesFirst, found);
    output.insert(output.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}

bool readLines(std::list<std::string>& output, const std::string& path)
{
    if (path.empty())
        return false;
    Ptv::Core::FileReadDevice file(pathsQ(path), MaxLinesFileBytes);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray content = file.readAll();
    if (file.failed())
        return false;
    for (const QByteArray& line : content.split('\n'))
        output.push_back(line.toStdString());
    return true;
}

bool writeLines(const std::string& path, const std::list<std::string>& lines)
{
    if (path.empty())
        return false;
    QByteArray content;
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it != lines.begin())
            content.append('\n');
        content.append(it->data(), qsizetype(it->size()));
    }
    return Ptv::Core::FileDoorQt::writeFile(pathsQ(path), content);
}

} // namespace Ptv::Module
