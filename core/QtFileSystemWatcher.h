#pragma once

#include "core/AbstractFileSystemWatcher.h"

#include <QFileSystemWatcher>
#include <QHash>

#include <memory>
#include <vector>

namespace Ptv::Core {

/// File-system watcher implementation over Qt's QFileSystemWatcher.
///
/// Calls made from another thread than the application's are routed to the
/// thread of this object through queued signals. The paths are spread over
/// Qt watchers of a bounded number of paths each: a Qt watcher looks each
/// new path up in the list of all it holds, so that one watcher filled with
/// n paths takes n * n steps.
class QtFileSystemWatcher : public AbstractFileSystemWatcher
{
    Q_OBJECT
public:
    /// Which engine the Qt watcher uses; any other non-zero value behaves as
    /// `Native`.
    enum Engine : int {
        Default = 0,
        Native = 1,
        Poller = 2,
    };

    explicit QtFileSystemWatcher(Engine engine = Default);
    ~QtFileSystemWatcher() override;

    void addPath(const QString& path) override;
    void removePath(const QString& path) override;
    QStringList files() const override;
    QStringList directories() const override;

Q_SIGNALS:
    void signalAddPath(const QString& path);
    void signalRemovePath(const QString& path);

private:
    /// Paths one Qt watcher holds at most (each native one takes one
    /// descriptor of the system's notification service).
    static constexpr qsizetype PathsPerWatcher = 1024;

    bool callFromOtherThread() const;
    void addHere(const QString& path);
    void removeHere(const QString& path);
    /// A Qt watcher that can take one path more, made when none can.
    QFileSystemWatcher& watcherWithRoom();
    /// Relays a change a Qt watcher reported; a listener may destroy this
    /// watcher meanwhile.
    template <typename Signal>
    void relay(Signal signal, const QString& path);

    Engine m_engine;
    std::vector<std::unique_ptr<QFileSystemWatcher>> m_watchers;
    /// The watcher of each path added, and how many each holds.
    QHash<QString, QFileSystemWatcher*> m_watcherOf;
    QHash<const QFileSystemWatcher*, qsizetype> m_pathCounts;
    /// Index of a watcher that may have room (the lowest freed, or the last).
    std::size_t m_withRoom = 0;
    /// How many relays of a Qt watcher's change are under way: destroyed
    /// from one (a listener that lets go of it), this watcher hands its Qt
    /// watchers to the event loop instead of deleting them, since Qt goes
    /// on inside the one that reported once the relay returns. Shared with
    /// the relays, which may outlive this watcher.
    std::shared_ptr<int> m_relaying = std::make_shared<int>(0);
};

} // namespace Ptv::Core
