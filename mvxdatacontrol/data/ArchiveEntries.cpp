#include "mvxdatacontrol/data/ArchiveEntries.h"

#include "core/FileDoorQt.h"
#include "core/Log.h"
#include "core/PathStatus.h"
#include "core/ProgressTask.h"
#include "core/System.h"

#include <QDir>
#include <QFileInfo>

namespace Ptv::MVXDataControl {

namespace {

// The largest file packed into an archive; the archive is built in memory.
constexpr qint64 MaxArchiveEntryBytes = qint64(1) << 32;

} // namespace

bool listFilesRecursively(QStringList& files, const QString& folder)
{
    // A folder that is not there holds no file: its list is whole. One
    // that cannot be looked at may hold any.
    const Ptv::Core::PathStatus status(folder);
    if (!status.exists())
        return status.cannotLook().isEmpty();
    // System: links to missing files are listed too (then reported as
    // unreadable); FIFOs, sockets and devices are passed over.
    return Ptv::Core::System::forEachEntryBelow(folder, QDir::Dirs | QDir::Files | QDir::System | QDir::NoDotAndDotDot,
                                         [&files](const QFileInfo& entry) {
                                             if (entry.isFile() || (entry.isSymLink() && !entry.exists()))
                                                 files.append(entry.absoluteFilePath());
                                         });
}

bool collectArchiveEntries(ArchiveEntries& entries, const QString& folder,
                           Ptv::Core::ProgressTask* progress, QStringList* unreadable)
{
    QStringList files;
    // A listing cut short (a folder that could not be read, links leading
    // to folders again past the walk's bound) leaves files out: the
    // archive would look complete without them.
    const bool whole = listFilesRecursively(files, folder);
    if (!whole)
        Ptv::Core::Log::error(QStringLiteral("PackageExporter"),
                              QStringLiteral("Cannot list every file below '%1': the archive would miss some").arg(folder));
    const QDir dir(folder);
    for (QString& file : files)
        file = dir.relativeFilePath(file);
    return collectArchiveEntries(entries, folder, files, progress, unreadable) && whole;
}

bool collectArchiveEntries(ArchiveEntries& entries, const QString& folder, const QStringList& files,
                           Ptv::Core::ProgressTask* progress, QStringList* unreadable)
{
    bool complete = true;
    auto leaveOut = [&](const QString& path, const QString& reason) {
        complete = false;
        if (unreadable != nullptr) {
            unreadable->append(path);
        }
        Ptv::Core::Log::error(QStringLiteral("PackageExporter"),
                              QStringLiteral("Cannot read '%1' (%2): it is left out of the archive").arg(path, reason));
    };
    // The folder's own name, also for a path ending in "/" (or "/.").
    const QDir dir(folder);
    const QString base = QFileInfo(QDir::cleanPath(dir.absolutePath())).fileName();

    if (progress != nullptr) {
        if (!files.isEmpty()) {
            progress->setRange(0, static_cast<int>(files.size() - 1));
        }
        progress->setValue(0);
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (progress != nullptr) {
            progress->setValue(static_cast<int>(i));
        }
        const QString path = dir.absoluteFilePath(files[i]);
        // A FIFO or a device would block the reading or never end.
        if (Ptv::Core::PathStatus(path).exists() && !Ptv::Core::PathStatus(path).isFile()) {
            leaveOut(path, QStringLiteral("not a regular file"));
            continue;
        }
        ArchiveEntry entry;
        entry.name = base + QLatin1Char('/') + dir.relativeFilePath(path);
        QString reason;
        if (!Ptv::Core::FileDoorQt::readFile(path, MaxArchiveEntryBytes, entry.bytes, &reason)) {
            leaveOut(path, reason);
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return complete;
}

} // namespace Ptv::MVXDataControl
