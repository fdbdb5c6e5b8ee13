#include "core/System.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <string>

#include <unistd.h>

#include "core/FileDoorQt.h"
#include "core/FileTree.h"
#include "core/PathNames.h"
#include "core/Log.h"

namespace Ptv::Core::System {

namespace {

void logInfo(const QString& text)
{
    Log::info(QStringLiteral("System"), text);
}

} // namespace

bool listFiles(QStringList& files, const QString& path, int flags)
{
    const QFileInfo info(path);
    if (info.isFile()) {
        files.append(info.absoluteFilePath());
        return true;
    }
    if (!(flags & Recursive) || !info.isDir())
        return true;
    if ((flags & SkipDotFolder) && info.fileName().startsWith(QLatin1Char('.')))
        return true;
    return forEachEntryBelow(path, QDir::Files | QDir::Dirs | QDir::Drives | QDir::Readable | QDir::NoDotAndDotDot,
                      [&files](const QFileInfo& entry) {
                          if (entry.isFile())
                              files.append(entry.absoluteFilePath());
                      });
}

namespace {

/// Whether the walk's entry passes the filters as a listing of its folder
/// with them would give it.
bool systemPasses(const FileTree::Entry& entry, QDir::Filters filters)
{
    if (!(filters & QDir::Hidden) && !entry.name.empty() && entry.name.front() == '.')
        return false;
    // From the folder that listed it where that is open: its path may be
    // longer than the system takes.
    if ((filters & QDir::Readable) && !FileTree::isReadable(entry))
        return false;
    switch (entry.kind) {
    case FileTree::Kind::Folder:
        return bool(filters & (QDir::Dirs | QDir::AllDirs));
    case FileTree::Kind::File:
        return bool(filters & QDir::Files);
    default:
        return bool(filters & QDir::System);
    }
}

} // namespace

bool forEachEntryBelow(const QString& folder, QDir::Filters filters, const std::function<void(const QFileInfo&)>& visit)
{
    // The file door's walk: any depth, a link back to a folder being walked
    // (a loop) not followed, a folder reached through two links given for
    // both.
    FileTree::WalkOptions options;
    options.repeats = FileTree::Repeats::Replay;
    return FileTree::walk(FileDoorQt::encodedPath(folder), options, [&](const FileTree::Entry& entry) {
        if (entry.relative.empty())
            return entry.kind == FileTree::Kind::Folder ? FileTree::Step::Go : FileTree::Step::Skip;
        if (!systemPasses(entry, filters))
            return FileTree::Step::Skip;
        if (entry.kind == FileTree::Kind::Folder)
            return entry.loop ? FileTree::Step::Skip : FileTree::Step::Go;
        visit(QFileInfo(FileDoorQt::decodedPath(entry.path)));
        return FileTree::Step::Go;
    });
}

bool copyDirectory(const QString& sourceDir, const QString& destinationDir)
{
    if (!QFileInfo(sourceDir).isDir()) {
        logInfo(QStringLiteral("Unable to copy folder: '%1' is not a folder").arg(sourceDir));
        return false;
    }
    // The files listFiles gives, each to the same relative place; never over
    // what is there, a link included.
    FileTree::CopyOptions options;
    options.existing = FileDoor::Existing::Keep;
    options.stopAtFailure = false;
    options.foldersForFilesOnly = true;
    options.take = [](const FileTree::Entry& entry) {
        return (entry.kind == FileTree::Kind::File || entry.kind == FileTree::Kind::Folder)
            && systemPasses(entry, QDir::Files | QDir::Dirs | QDir::Readable);
    };
    options.failed = [](const FileTree::CopyFailure& failure) {
        if (failure.what == FileTree::CopyFailure::What::Folder && failure.from.empty()) {
            logInfo(QStringLiteral("Fail to make path file: %1").arg(FileDoorQt::decodedPath(failure.to)));
            return;
        }
        logInfo(QStringLiteral("Unable to copy file:"));
        logInfo(QStringLiteral("   from:") + FileDoorQt::decodedPath(failure.from));
        logInfo(QStringLiteral("   to  :") + FileDoorQt::decodedPath(failure.to));
    };
    std::string reason;
    const std::string source = FileDoorQt::encodedPath(QFileInfo(sourceDir).absoluteFilePath());
    const std::string destination = FileDoorQt::encodedPath(QDir(destinationDir).absolutePath());
    if (!FileTree::separate(source, destination, reason)) {
        logInfo(QStringLiteral("Unable to copy folder: ") + Ptv::Core::PathNames::text(reason));
        return false;
    }
    return FileTree::copy(source, destination, options, reason);
}

bool removeDirectoryRecursively(const QString& path)
{
    // An empty path would name the current working directory.
    if (path.isEmpty())
        return false;
    // Nothing to remove is done; anything but a folder (a file, a link) is
    // refused and left.
    std::string reason;
    return FileTree::remove(FileDoorQt::encodedPath(path), reason); // file door: tree-at-a-path
}

bool isSaveTarget(const QString& path)
{
    return FileDoorQt::isSaveTarget(path);
}

} // namespace Ptv::Core::System
