/*
 * Watches paths through a growing row of Qt watchers. Adding and removing run directly or arrive
 * through a signal; an index then leads each known path to the watcher holding it, and a count per
 * watcher decides when another one is made. Changes come back through the relay, whose counter
 * tells the destructor whether a Qt watcher is still in the middle of reporting.
 */
#include "core/QtFileSystemWatcher.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QThread>

namespace Ptv::Core {

QtFileSystemWatcher::QtFileSystemWatcher(Engine engine)
    : m_engine(engine)
{
    // With this object as context, an emission from another thread is queued and the lambda runs
    // in this object's thread.
    connect(this, &QtFileSystemWatcher::signalAddPath, this, [this](const QString& path) { addHere(path); });
    connect(this, &QtFileSystemWatcher::signalRemovePath, this, [this](const QString& path) { removeHere(path); });

    // Arms the engine once, so that its set-up cost is not paid by the first
    // real path.
    const QString dot = QStringLiteral(".");
    addPath(dot);
    removePath(dot);
}

QtFileSystemWatcher::~QtFileSystemWatcher()
{
    if (*m_relaying == 0)
        return;
    for (std::unique_ptr<QFileSystemWatcher>& watcher : m_watchers) {
        // Cut off first, so that no later report reaches this object while the Qt watcher waits
        // for its deletion.
        watcher->disconnect(this);
        watcher.release()->deleteLater();
    }
}

template <typename Signal>
void QtFileSystemWatcher::relay(Signal signal, const QString& path)
{
    // The local copy keeps the counter alive when a listener destroys this object; the guard must
    // count down through it, not through the member.
    const std::shared_ptr<int> relaying = m_relaying;
    ++*relaying;
    const auto done = qScopeGuard([&] { --*relaying; });
    Q_EMIT(this->*signal)(path);
}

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
        addHere(path);
}

void QtFileSystemWatcher::removePath(const QString& path)
{
    if (callFromOtherThread())
        Q_EMIT signalRemovePath(path);
    else
        removeHere(path);
}

QFileSystemWatcher& QtFileSystemWatcher::watcherWithRoom()
{
    // Every watcher before the index is full, so the search never starts over: the 1025th path
    // moves it from 0 to 1.
    for (; m_withRoom < m_watchers.size(); ++m_withRoom) {
        if (m_pathCounts.value(m_watchers[m_withRoom].get()) < PathsPerWatcher)
            return *m_watchers[m_withRoom];
    }
    auto watcher = std::make_unique<QFileSystemWatcher>();
    // Qt picks the engine by this object name when paths are added, so it is set before the first
    // one.
    if (m_engine != Default) {
        watcher->setObjectName(m_engine == Poller ? QStringLiteral("_qt_autotest_force_engine_poller")
                                                  : QStringLiteral("_qt_autotest_force_engine_native"));
    }
    connect(watcher.get(), &QFileSystemWatcher::fileChanged, this,
            [this](const QString& path) { relay(&QtFileSystemWatcher::fileChanged, path); });
    connect(watcher.get(), &QFileSystemWatcher::directoryChanged, this,
            [this](const QString& path) { relay(&QtFileSystemWatcher::directoryChanged, path); });
    m_watchers.push_back(std::move(watcher));
    m_withRoom = m_watchers.size() - 1;
    return *m_watchers.back();
}

void QtFileSystemWatcher::addHere(const QString& path)
{
    if (path.isEmpty())
        return;
    // A path added again goes to its watcher, which takes it back when it
    // had dropped it (a file that was removed).
    const auto known = m_watcherOf.constFind(path);
    if (known != m_watcherOf.cend()) {
        known.value()->addPath(path);
        return;
    }
    QFileSystemWatcher& watcher = watcherWithRoom();
    // A path the watcher refuses is not held.
    if (!watcher.addPath(path))
        return;
    // Index and count change together, and only for a new path that was accepted; adding a known
    // path again leaves both alone.
    m_watcherOf.insert(path, &watcher);
    ++m_pathCounts[&watcher];
}

void QtFileSystemWatcher::removeHere(const QString& path)
{
    const auto found = m_watcherOf.constFind(path);
    if (found == m_watcherOf.cend())
        return;
    QFileSystemWatcher* watcher = found.value();
    m_watcherOf.erase(found);
    watcher->removePath(path);
    // Lowered whether or not Qt still held the path, because the count follows the index and not
    // Qt's own list.
    --m_pathCounts[watcher];
    // Moves the index back to a full watcher that just got room, for instance from 2 to 0. A
    // watcher at or after the index needs no change.
    for (std::size_t i = 0; i < m_withRoom && i < m_watchers.size(); ++i) {
        if (m_watchers[i].get() == watcher) {
            m_withRoom = i;
            break;
        }
    }
}

QStringList QtFileSystemWatcher::files() const
{
    // Read from Qt's live lists, so a removed file that Qt dropped is absent here while the index
    // still knows it.
    QStringList files;
    for (const auto& watcher : m_watchers)
        files.append(watcher->files());
    return files;
}

QStringList QtFileSystemWatcher::directories() const
{
    QStringList directories;
    for (const auto& watcher : m_watchers)
        directories.append(watcher->directories());
    return directories;
}

} // namespace Ptv::Core
