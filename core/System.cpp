#include "core/System.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <vector>

#include "core/FileDoorQt.h"
#include "core/Log.h"

namespace Ptv::Core::System {

namespace {

void logInfo(const QString& text)
{
    Log::info(QStringLiteral("System"), text);
}

} // namespace

void listFiles(QStringList& files, const QString& path, int flags)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        files.append(info.absoluteFilePath());
        return;
    }
    if (!(flags & Recursive) || !info.isDir())
        return;
    if ((flags & SkipDotFolder) && info.fileName().startsWith(QLatin1Char('.')))
        return;
    forEachEntryBelow(path, QDir::Files | QDir::Dirs | QDir::Drives | QDir::Readable | QDir::NoDotAndDotDot,
                      [&files](const QFileInfo& entry) {
                          if (entry.isFile())
                              files.append(entry.absoluteFilePath());
                      });
}

void forEachEntryBelow(const QString& folder, QDir::Filters filters, const std::function<void(const QFileInfo&)>& visit)
{
    // Folders nest as deep as the disk lets them: the walk keeps its own
    // stack. The canonical paths of the folders being listed are kept: a
    // link back to one of them (a loop) is not followed, a folder reached
    // through two links is walked for both.
    struct Level
    {
        QString canonical;
        QFileInfoList entries;
        qsizetype next = 0;
    };
    std::vector<Level> levels;
    QSet<QString> listed;
    const auto enter = [&levels, &listed, filters](const QString& path) {
        QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty() || listed.contains(canonical))
            return;
        listed.insert(canonical);
        levels.push_back(Level{std::move(canonical), QDir(path).entryInfoList(filters, QDir::NoSort)});
    };
    enter(folder);
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.entries.size()) {
            listed.remove(level.canonical);
            levels.pop_back();
            continue;
        }
        const QFileInfo entry = level.entries.at(level.next++);
        if (entry.isDir())
            enter(entry.absoluteFilePath());
        else
            visit(entry);
    }
}

bool copyDirectory(const QString& sourceDir, const QString& destinationDir)
{
    const QDir source(sourceDir);
    const QDir destination(destinationDir);
    if (!QFileInfo(sourceDir).isDir()) {
        logInfo(QStringLiteral("Unable to copy folder: '%1' is not a folder").arg(sourceDir));
        return false;
    }

    bool complete = true;
    QStringList files;
    listFiles(files, sourceDir, Recursive);
    for (const QString& file : std::as_const(files)) {
        const QString target = destination.absoluteFilePath(source.relativeFilePath(file));
        const QString targetFolder = destination.relativeFilePath(QFileInfo(target).absolutePath());
        if (!targetFolder.isEmpty() && targetFolder != QLatin1String(".")) {
            if (!QFileInfo(destination.absoluteFilePath(targetFolder)).isDir() && !destination.mkpath(targetFolder)) {
                logInfo(QStringLiteral("Fail to make path file: %1").arg(destination.absoluteFilePath(targetFolder)));
                complete = false;
            }
        } else if (!destination.exists()) {
            if (!QDir::root().mkpath(destination.absolutePath())) {
                logInfo(QStringLiteral("Fail to make path file: %1").arg(destinationDir));
                complete = false;
            }
        }
        // Never over what is there, a link included.
        if (!FileDoorQt::copyFile(file, target, FileDoor::Existing::Keep)) {
            logInfo(QStringLiteral("Unable to copy file:"));
            logInfo(QStringLiteral("   from:") + file);
            logInfo(QStringLiteral("   to  :") + target);
            complete = false;
        }
    }
    return complete;
}

bool removeDirectoryRecursively(const QString& path)
{
    // An empty path would name the current working directory.
    if (path.isEmpty())
        return false;
    return QDir(path).removeRecursively();
}

bool isSaveTarget(const QString& path)
{
    return FileDoorQt::isSaveTarget(path);
}

} // namespace Ptv::Core::System
