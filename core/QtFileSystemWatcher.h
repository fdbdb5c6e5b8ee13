#pragma once

#include "core/AbstractFileSystemWatcher.h"

#include <QFileSystemWatcher>

namespace Ptv::Core {

/// File-system watcher implementation over Qt's QFileSystemWatcher.
///
/// Calls made from another thread than the application's are routed to the
/// thread of this object through queued signals.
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
    bool callFromOtherThread() const;

    QFileSystemWatcher watcher;
};

} // namespace Ptv::Core
