#include "core/FileStatusWatcher.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QScopeGuard>
#include <QSharedPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include "core/FileSystemWatcher.h"
#include "core/LifeGuard.h"
#include "core/Log.h"

namespace Ptv::Core {

namespace {

/// The status of one file at one moment.
struct FileStatusData
{
    bool exists = false;
    bool isWritable = true;
    QDateTime lastModified;
    qint64 size = -1;
};

using StatusPtr = QSharedPointer<FileStatusData>;
using StatusWatcher = QFutureWatcher<StatusPtr>;

const char* const sequenceProperty = "fileStatusSequence";

StatusPtr evalFileStatus(const QString& path)
{
    auto status = StatusPtr::create();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        status->exists = info.exists();
        status->isWritable = info.isWritable();
        status->lastModified = info.fileTime(QFileDevice::FileModificationTime);
        status->size = info.size();
    }
    return status;
}

} // namespace

struct FileStatusWatcher::Impl
{
    QString filePath;
    StatusPtr status;
    FileSystemWatcher watcher;
    bool busy = false;
    /// Number of the latest evaluation started.
    quint64 started = 0;
    /// Number of the evaluation whose result is held (or the start of the
    /// current path): results of older evaluations are dropped.
    quint64 applied = 0;
    /// A newer result that arrived while signals were being emitted.
    StatusPtr pending;
    quint64 pendingNumber = 0;

    /// Watches the file and its folder. A watch refused is said in the log
    /// and asked for again at the next notification of the other one.
    void watch(const QString& path)
    {
        for (const QString& each : {path, QFileInfo(path).absolutePath()}) {
            if (!watcher.addPath(each))
                Log::warning(QStringLiteral("FileStatusWatcher"),
                             QStringLiteral("\"%1\" cannot be watched: its changes may go unseen").arg(each));
        }
    }
};

FileStatusWatcher::FileStatusWatcher(const QString& filePath, QObject* parent)
    : FileStatusWatcher(parent)
{
    setFilePath(filePath);
}

FileStatusWatcher::FileStatusWatcher(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Impl>())
{
    connect(&d->watcher, &FileSystemWatcher::fileChanged, this, &FileStatusWatcher::onFileChanged);
    connect(&d->watcher, &FileSystemWatcher::directoryChanged, this, &FileStatusWatcher::onDirectoryChanged);
}

FileStatusWatcher::~FileStatusWatcher() = default;

QString FileStatusWatcher::filePath() const
{
    return d->filePath;
}

void FileStatusWatcher::setFilePath(const QString& path)
{
    if (path == d->filePath)
        return;
    removeWatchedPaths();
    d->filePath = path;
    if (!path.isEmpty())
        d->watch(path);
    d->status = evalFileStatus(path);
    // Evaluations still running were for the old path.
    d->applied = d->started;
    d->pending.reset();
}

bool FileStatusWatcher::exists() const
{
    return d->status ? d->status->exists : true;
}

bool FileStatusWatcher::isWritable() const
{
    return d->status ? d->status->isWritable : true;
}

QDateTime FileStatusWatcher::lastModified() const
{
    return d->status ? d->status->lastModified : QDateTime();
}

qint64 FileStatusWatcher::fileSize() const
{
    return d->status ? d->status->size : -1;
}

void FileStatusWatcher::setInterval(int milliseconds)
{
    d->watcher.setInterval(milliseconds);
}

void FileStatusWatcher::removeWatchedPaths()
{
    if (d->filePath.isEmpty())
        return;
    d->watcher.removePath(d->filePath);
    d->watcher.removePath(QFileInfo(d->filePath).absolutePath());
}

QStringList FileStatusWatcher::getWatchedPaths(const QString& path)
{
    QStringList paths;
    if (path.isEmpty())
        return paths;
    QString current = QFileInfo(path).absoluteFilePath();
    for (;;) {
        paths.append(current);
        if (QFileInfo(current).isDir())
            break;
        const QString parent = QFileInfo(current).absolutePath();
        if (parent == current)
            break;
        current = parent;
    }
    return paths;
}

void FileStatusWatcher::onFileChanged(const QString&)
{
    auto* futureWatcher = new StatusWatcher(this);
    futureWatcher->setProperty(sequenceProperty, QVariant::fromValue(++d->started));
    connect(futureWatcher, &StatusWatcher::finished, this, &FileStatusWatcher::onEvalFileStatusFinished,
            Qt::QueuedConnection);
    futureWatcher->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), evalFileStatus, d->filePath));
    if (!d->filePath.isEmpty())
        d->watch(d->filePath);
}

void FileStatusWatcher::onDirectoryChanged(const QString& directoryPath)
{
    onFileChanged(directoryPath);
}

void FileStatusWatcher::onEvalFileStatusFinished()
{
    auto* futureWatcher = dynamic_cast<StatusWatcher*>(sender());
    if (!futureWatcher)
        return;
    quint64 number = futureWatcher->property(sequenceProperty).toULongLong();
    StatusPtr status = futureWatcher->future().result();
    delete futureWatcher;

    // The pool may finish evaluations in any order: only a result newer than
    // the one held counts.
    if (number <= d->applied)
        return;
    if (d->busy) {
        if (!d->pending || number > d->pendingNumber) {
            d->pending = status;
            d->pendingNumber = number;
        }
        return;
    }

    const LifeGuard alive(this);
    d->busy = true;
    // Idle again when the results are out, also when a slot throws; a slot
    // that destroyed the watcher leaves nothing to reset.
    const auto idle = qScopeGuard([this, &alive] {
        if (alive)
            d->busy = false;
    });
    while (status) {
        d->applied = number;
        const StatusPtr old = d->status;
        const bool oldExists = old ? old->exists : true;
        const bool oldWritable = old ? old->isWritable : true;
        const QDateTime oldModified = old ? old->lastModified : QDateTime();
        const qint64 oldSize = old ? old->size : -1;
        d->status = status;

        if (status->exists != oldExists) {
            Q_EMIT existChanged(status->exists);
            if (!alive)
                return;
        }
        if (status->isWritable != oldWritable) {
            Q_EMIT isWritableChanged(status->isWritable);
            if (!alive)
                return;
        }
        const bool modified = status->lastModified != oldModified;
        if (modified) {
            Q_EMIT lastModifiedChanged();
            if (!alive)
                return;
        }
        if (status->size != oldSize) {
            Q_EMIT fileSizeChanged(status->size);
            if (!alive)
                return;
            Q_EMIT fileContentChanged();
        } else if (modified) {
            Q_EMIT fileContentChanged();
        }
        if (!alive)
            return;

        // A newer result that came in meanwhile is applied now.
        status.reset();
        if (d->pending && d->pendingNumber > d->applied) {
            status = d->pending;
            number = d->pendingNumber;
        }
        d->pending.reset();
    }
}

} // namespace Ptv::Core
