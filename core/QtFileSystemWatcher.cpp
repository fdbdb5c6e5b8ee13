#include "core/QtFileSystemWatcher.h"

#include <QCoreApplication>
#include <QThread>

namespace Ptv::Core {

QtFileSystemWatcher::QtFileSystemWatcher(Engine engine)
{
    if (engine != Default) {
        watcher.setObjectName(engine == Poller ? QStringLiteral("_qt_autotest_force_engine_poller")
                                               : QStringLiteral("_qt_autotest_force_engine_native"));
    }

    // Arms the engine once, so that its set-up cost is not paid by the first
    // real path.
    const QString dot = QStringLiteral(".");
    addPath(dot);
    removePath(dot);

    connect(this, &QtFileSystemWatcher::signalAddPath, this,
            [this](const QString& path) { watcher.addPath(path); });
    connect(this, &QtFileSystemWatcher::signalRemovePath, this,
            [this](const QString& path) { watcher.removePath(path); });
    connect(&watcher, &QFileSystemWatcher::fileChanged, this,
            [this](const QString& path) { Q_EMIT fileChanged(path); });
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& path) { Q_EMIT directoryChanged(path); });
}

QtFileSystemWatcher::~QtFileSystemWatcher() = default;

bool QtFileSystemWatcher::callFromOtherThread() const
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() != app->thread();
}

void QtFileSystemWatcher::addPath(const QString& path)
{
    if (callFromOtherThread())
        Q_EMIT signalAddPath(path);
    else
        watcher.addPath(path);
}

void QtFileSystemWatcher::removePath(const QString& path)
{
    if (callFromOtherThread())
        Q_EMIT signalRemovePath(path);
    else
        watcher.removePath(path);
}

QStringList QtFileSystemWatcher::files() const
{
    return watcher.files();
}

QStringList QtFileSystemWatcher::directories() const
{
    return watcher.directories();
}

} // namespace Ptv::Core
