#include "iray/modules/MDLFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Ptv::IRay {

namespace {

QString toQString(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

bool fileExists(const std::string& path)
{
    return !path.empty() && QFile::exists(toQString(path));
}

bool dirExists(const std::string& path)
{
    return !path.empty() && QDir(toQString(path)).exists();
}

bool copyFile(const std::string& source, const std::string& target)
{
    return !source.empty() && !target.empty() && QFile::copy(toQString(source), toQString(target));
}

bool copyRecursively(const std::string& source, const std::string& target)
{
    if (source.empty() || target.empty())
        return false;
    const QFileInfo info(toQString(source));
    if (info.isDir()) {
        const QDir folder(info.absoluteFilePath());
        const QFileInfoList entries =
            folder.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Unsorted);
        if (entries.isEmpty())
            return true;
        const QString targetFolder = toQString(target);
        if (!QDir(targetFolder).exists() && !QDir::root().mkpath(QFileInfo(targetFolder).absoluteFilePath()))
            return false;
        for (const QFileInfo& entry : entries) {
            const std::string to = QDir(targetFolder).filePath(entry.fileName()).toStdString();
            if (!copyRecursively(entry.absoluteFilePath().toStdString(), to))
                return false;
        }
        return true;
    }
    if (!info.exists())
        return false;
    const QString targetFile = toQString(target);
    if (QFile::exists(targetFile) && !QFile::remove(targetFile))
        return false;
    return QFile::copy(info.absoluteFilePath(), targetFile);
}

bool removeRecursively(const std::string& folder)
{
    return !folder.empty() && QDir(toQString(folder)).removeRecursively();
}

bool removeFile(const std::string& path)
{
    return QFile::remove(toQString(path));
}

bool getAbsoluteFilePath(const std::string& path, std::string& absolutePath)
{
    if (path.empty())
        return false;
    absolutePath = QFileInfo(toQString(path)).absoluteFilePath().toStdString();
    return true;
}

bool getAbsoluteFilePath(const std::string& folder, const std::string& fileName, std::string& absolutePath)
{
    if (folder.empty() || fileName.empty())
        return false;
    absolutePath = QDir(toQString(folder)).absoluteFilePath(toQString(fileName)).toStdString();
    return true;
}

std::string getCurrentPath()
{
    return QDir::currentPath().toStdString();
}

bool setCurrentPath(const std::string& path)
{
    return QDir::setCurrent(toQString(path));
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
    if (path.empty())
        return false;
    baseName = QFileInfo(toQString(path)).baseName().toStdString();
    return true;
}

bool getAbsoluteDirPath(const std::string& path, std::string& directory)
{
    if (path.empty())
        return false;
    directory = QFileInfo(toQString(path)).absoluteDir().absolutePath().toStdString();
    return true;
}

bool getFileName(const std::string& path, std::string& fileName)
{
    if (path.empty())
        return false;
    fileName = QFileInfo(toQString(path)).fileName().toStdString();
    return true;
}

bool getParentDirPath(const std::string& folder, std::string& parent)
{
    if (folder.empty())
        return false;
    QDir directory(toQString(folder));
    directory.cdUp();
    parent = directory.absolutePath().toStdString();
    return true;
}

bool makePath(const std::string& folder)
{
    return !folder.empty() && QDir::root().mkpath(QFileInfo(toQString(folder)).absoluteFilePath());
}

bool readLines(const std::string& path, std::vector<std::string>& lines)
{
    if (path.empty())
        return false;
    QFile file(toQString(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    for (const QByteArray& line : content.split('\n'))
        lines.push_back(line.toStdString());
    return true;
}

bool writeLines(const std::string& path, const std::vector<std::string>& lines)
{
    if (path.empty())
        return false;
    QFile file(toQString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QByteArray content;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            content += '\n';
        content += QByteArray::fromStdString(lines[i]);
    }
    return file.write(content) == content.size() && file.flush();
}

bool toNativeSeparators(const std::string& path, std::string& nativePath)
{
    if (path.empty())
        return false;
    nativePath = QDir::toNativeSeparators(toQString(path)).toStdString();
    return true;
}

std::string getFileExtension(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

} // namespace Ptv::IRay
