#include "iray/modules/MDLFiles.h"

#include "module/ModulePaths.h"

#include <QDir>
#include <QFileInfo>

#include "core/FileDoorQt.h"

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
    return info.isFile() || (!info.exists() && !info.isSymLink());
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

bool copyFile(const std::string& source, const std::string& target)
{
    return isRegularFile(source) && Ptv::Module::copyFile(source, target);
}

bool copyRecursively(const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty())
        return false;
    const QFileInfo top(toQString(source));
    const QString topTarget = QFileInfo(toQString(target)).absoluteFilePath();
    // A copy into the folder itself would meet its own copy on the way.
    if (top.isDir()
        && (topTarget == top.absoluteFilePath() || topTarget.startsWith(top.absoluteFilePath() + '/')))
        return false;
    // The folders are walked on a work list of their own, depth first in
    // listing order: a tree is as deep as its folders make it. A link to a
    // folder the walk is in (its real path a prefix of the real path it is
    // met in) fails the copy rather than copying the folder into itself.
    struct Work
    {
        QFileInfo info;
        QString target;
        /// The real path of the folder the entry is in.
        QString in;
    };
    std::vector<Work> work{{top, toQString(target), QString()}};
    while (!work.empty()) {
        const Work item = std::move(work.back());
        work.pop_back();
        const QFileInfo& info = item.info;
        const QString& targetPath = item.target;
        if (info.isDir()) {
            // A real folder's real path is the one it is in and its name;
            // only a link is resolved.
            const bool link = info.isSymLink() || item.in.isEmpty();
            const QString canonical = link ? info.canonicalFilePath() : item.in + '/' + info.fileName();
            if (info.isSymLink() && (item.in == canonical || item.in.startsWith(canonical + '/')))
                return false;
            const QDir folder(info.absoluteFilePath());
            const QFileInfoList entries =
                folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Unsorted);
            if (entries.isEmpty())
                continue;
            // Below the top the folder it goes into is made already: one
            // folder more, not the whole path again.
            const bool made = QDir(targetPath).exists()
                              || (item.in.isEmpty() ? QDir::root().mkpath(QFileInfo(targetPath).absoluteFilePath())
                                                    : QDir().mkdir(targetPath));
            if (!made)
                return false;
            for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry)
                work.push_back({*entry, QDir(targetPath).filePath(entry->fileName()), canonical});
            continue;
        }
        if (!info.isFile())
            return false; // missing, or neither a folder nor a regular file
        // Over what is there, once every byte is on disk; never over a FIFO
        // or a device.
        if (!Ptv::Core::FileDoorQt::copyFile(info.absoluteFilePath(), targetPath,
                                             Ptv::Core::FileDoor::Existing::Replace))
            return false;
    }
    return true;
}

bool removeRecursively(const std::string& folder)
{
    return Ptv::Module::removeDirRecursively(folder);
}

bool removeFile(const std::string& path)
{
    return Ptv::Module::removeFile(path);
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

namespace {

void appendFiles(const QDir& folder, const QStringList& filters, bool recursive, std::vector<std::string>& files)
{
    const QFileInfoList entries =
        folder.entryInfoList(filters, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& entry : entries)
        files.push_back(entry.absoluteFilePath().toStdString());
    if (!recursive)
        return;
    const QFileInfoList folders =
        folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo& sub : folders)
        appendFiles(QDir(sub.absoluteFilePath()), filters, true, files);
}

} // namespace

bool listFiles(const std::string& folder, const std::vector<std::string>& extensions, bool recursive,
               std::vector<std::string>& files)
{
    if (folder.empty())
        return false;
    QDir directory(toQString(folder));
    if (!directory.exists())
        return false;
    QStringList filters;
    for (const std::string& extension : extensions)
        filters << QStringLiteral("*.") + toQString(extension);
    directory.setFilter(QDir::Files);
    appendFiles(directory, filters, recursive, files);
    return true;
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
    return !folder.empty() && QDir::root().mkpath(QFileInfo(toQString(folder)).absoluteFilePath());
}

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    std::list<std::string> read;
    if (!isRegularFile(path) || !Ptv::Module::readLines(read, path))
        return false;
    lines.insert(lines.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
    return true;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    if (path.empty() || !isWritableAsFile(path))
        return false;
    QByteArray content;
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
    const QString name = toQString(fileName);
    const QString suffix = QFileInfo(name).completeSuffix();
    const QString stem = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    std::string candidate = fileName;
    for (int n = 1; taken(candidate); ++n)
        candidate = (stem + QLatin1Char('_') + QString::number(n) + (suffix.isEmpty() ? QString() : "." + suffix))
                        .toStdString();
    return candidate;
}

bool liesInside(const std::string& path, const std::string& folder)
{
    return path.starts_with(folder + '/') && path.find("/../") == std::string::npos;
}

} // namespace Ptv::IRay
