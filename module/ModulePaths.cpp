#include "module/ModulePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "core/FileDoorQt.h"
#include "core/FileReadDevice.h"

#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

namespace Ptv::Module {

namespace {

QString pathsQ(const std::string& path)
{
    return QString::fromStdString(path);
}

/// The directories a walk has been in, by device and inode.
using VisitedDirs = std::set<std::pair<std::uint64_t, std::uint64_t>>;

/// Marks a directory (links followed) as visited; false when it was
/// visited already (a link back into the tree). Kept by device and inode
/// rather than by canonical path, whose making costs a look-up per level
/// of the path, that is per level of the tree for every directory.
bool pathsFirstVisit(const QString& directory, VisitedDirs& visited)
{
    struct stat status {};
    if (::stat(Ptv::Core::FileDoorQt::encodedPath(directory).c_str(), &status) != 0)
        return true;
    return visited.emplace(std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)).second;
}

/// Copies a regular file, with its permissions, to `destination` through a
/// temporary file that replaces the destination only once every byte is on
/// disk; a FIFO or a device (as source or destination) is refused at once.
bool pathsCopyFileReplacing(const QString& source, const QString& destination)
{
    return Ptv::Core::FileDoorQt::copyFile(source, destination, Ptv::Core::FileDoor::Existing::Replace);
}

/// Copies the tree at `source` (a file or a directory) to `destination`, a
/// directory's entries in their listing order, each entry's tree whole
/// before the next; stops at the first failure. The trees still to copy
/// wait on a stack of their own, so that a tree of any depth takes no stack
/// frame per level.
bool pathsCopyTree(const QString& source, const QString& destination, VisitedDirs& visited)
{
    std::vector<std::pair<QString, QString>> pending{{source, destination}};
    while (!pending.empty()) {
        const auto [from, to] = std::move(pending.back());
        pending.pop_back();
        if (!QFileInfo(from).isDir()) {
            if (!pathsCopyFileReplacing(from, to))
                return false;
            continue;
        }
        if (!pathsFirstVisit(from, visited))
            continue;
        const QDir sourceDir(from);
        const QStringList entries = sourceDir.entryList(
            QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        if (entries.isEmpty())
            continue;
        const QDir destinationDir(to);
        if (!destinationDir.exists() && !QDir::root().mkpath(destinationDir.absolutePath()))
            return false;
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
            pending.emplace_back(sourceDir.absoluteFilePath(*entry), destinationDir.absoluteFilePath(*entry));
    }
    return true;
}

/// Appends the files of `directory` (and of its subdirectories when
/// `recursive`), a directory's own files before those of its
/// subdirectories, in their listing order; the directories still to list
/// wait on a stack of their own.
void pathsCollectFiles(const QString& directory, const QStringList& nameFilters, bool recursive,
                       QStringList& collected, VisitedDirs& visited)
{
    std::vector<QString> pending{directory};
    while (!pending.empty()) {
        const QDir dir(pending.back());
        pending.pop_back();
        if (!pathsFirstVisit(dir.path(), visited))
            continue;
        const QDir::Filters fileFilters = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;
        const QStringList files = nameFilters.isEmpty() ? dir.entryList(fileFilters, QDir::NoSort)
                                                        : dir.entryList(nameFilters, fileFilters, QDir::NoSort);
        for (const QString& file : files)
            collected.append(dir.absoluteFilePath(file));
        if (!recursive)
            continue;
        const QStringList subdirectories = dir.entryList(QStringList{QStringLiteral("*.*")},
                                                         QDir::AllDirs | QDir::Hidden | QDir::NoDotAndDotDot,
                                                         QDir::NoSort);
        for (auto subdirectory = subdirectories.crbegin(); subdirectory != subdirectories.crend(); ++subdirectory)
            pending.push_back(dir.absoluteFilePath(*subdirectory));
    }
}

/// Removes the directory and everything below it, a directory once its
/// entries are gone; a link is removed, never followed. Goes on past a
/// failure and answers whether everything went. The directories still to
/// empty wait on a stack of their own.
bool pathsRemoveTree(const QString& path)
{
    bool removedAll = true;
    // A directory, and whether its entries were taken out already.
    std::vector<std::pair<QString, bool>> pending{{QDir(path).absolutePath(), false}};
    while (!pending.empty()) {
        auto [directory, emptied] = std::move(pending.back());
        pending.pop_back();
        if (emptied) {
            if (!QDir().rmdir(directory))
                removedAll = false;
            continue;
        }
        pending.emplace_back(directory, true);
        const QDir dir(directory);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
            if (entry->isDir() && !entry->isSymLink())
                pending.emplace_back(entry->absoluteFilePath(), false);
            else if (!Ptv::Core::FileDoorQt::removeFile(entry->absoluteFilePath()))
                removedAll = false;
        }
    }
    return removedAll;
}

} // namespace

bool fileExists(const std::string& path)
{
    return !path.empty() && QFileInfo::exists(pathsQ(path));
}

bool dirExists(const std::string& path)
{
    return !path.empty() && QDir(pathsQ(path)).exists();
}

bool absoluteFilePath(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = QFileInfo(pathsQ(path)).absoluteFilePath().toStdString();
    return true;
}

bool absoluteFilePathInDir(std::string& output, const std::string& directory, const std::string& fileName)
{
    if (directory.empty() || fileName.empty())
        return false;
    output = QDir(pathsQ(directory)).absoluteFilePath(pathsQ(fileName)).toStdString();
    return true;
}

bool absoluteDirPath(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = QFileInfo(pathsQ(path)).absoluteDir().absolutePath().toStdString();
    return true;
}

bool parentDirPath(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    QDir dir(pathsQ(path));
    dir.cdUp();
    output = dir.absolutePath().toStdString();
    return true;
}

bool fileName(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = QFileInfo(pathsQ(path)).fileName().toStdString();
    return true;
}

bool baseName(std::string& output, const std::string& path)
{
    if (path.empty())
        return false;
    output = QFileInfo(pathsQ(path)).baseName().toStdString();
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
    output = QDir::toNativeSeparators(pathsQ(path)).toStdString();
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
    return QDir::currentPath().toStdString();
}

bool setCurrentPath(const std::string& path)
{
    return QDir::setCurrent(pathsQ(path));
}

bool makePath(const std::string& path)
{
    return !path.empty() && QDir::root().mkpath(QDir(pathsQ(path)).absolutePath());
}

bool copyFile(const std::string& source, const std::string& destination)
{
    return !source.empty() && !destination.empty()
        && Ptv::Core::FileDoorQt::copyFile(pathsQ(source), pathsQ(destination), Ptv::Core::FileDoor::Existing::Keep);
}

bool copyRecursively(const std::string& source, const std::string& destination)
{
    const QString from = pathsQ(source);
    const QString to = pathsQ(destination);
    const QFileInfo sourceInfo(from);
    if (sourceInfo.isDir()) {
        // A copy into the source's own tree would list its own copies.
        const std::string destinationPath = QFileInfo(to).absoluteFilePath().toStdString();
        const std::string canonicalDestination = QFileInfo(to).canonicalFilePath().toStdString();
        for (const QString& root : {sourceInfo.absoluteFilePath(), sourceInfo.canonicalFilePath()}) {
            if (root.isEmpty())
                continue;
            if (isPathInside(destinationPath, root.toStdString())
                || (!canonicalDestination.empty() && isPathInside(canonicalDestination, root.toStdString())))
                return false;
        }
    }
    VisitedDirs visited;
    return pathsCopyTree(from, to, visited);
}

bool removeFile(const std::string& path)
{
    // False when there was nothing to remove, as for a folder.
    const QFileInfo info(pathsQ(path));
    return !path.empty() && (info.exists() || info.isSymLink()) && Ptv::Core::FileDoorQt::removeFile(pathsQ(path));
}

bool removeDirRecursively(const std::string& path)
{
    if (path.empty())
        return false;
    // Nothing to remove is done, as for QDir::removeRecursively.
    if (!QDir(pathsQ(path)).exists())
        return true;
    return pathsRemoveTree(pathsQ(path));
}

bool listFiles(std::vector<std::string>& output, const std::string& directory,
               const std::vector<std::string>& extensions, bool recursive)
{
    if (directory.empty() || !QDir(pathsQ(directory)).exists())
        return false;
    QStringList nameFilters;
    for (const std::string& extension : extensions)
        nameFilters.append(QStringLiteral("*.") + pathsQ(extension));
    QStringList collected;
    VisitedDirs visited;
    pathsCollectFiles(pathsQ(directory), nameFilters, recursive, collected, visited);
    output.reserve(output.size() + std::size_t(collected.size()));
    for (const QString& path : collected)
        output.push_back(path.toStdString());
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
