#pragma once

#include <cstdint>
#include <unordered_map>

#include <QElapsedTimer>
#include <QObject>

namespace Ptv::MVXDataControl::Errors {

class ResourceWatcher;

/// Retries, on one coarse timer, the watchers whose URL designates nothing
/// yet. Each unresolved URL is tried one second after it was met, then at
/// growing delays (doubling up to a minute), so that URLs that never
/// resolve do not cost a lookup every second for ever; a newly loaded
/// package brings every delay back to one second. Private to the error
/// manager's referenced-data checks.
class DataUrlChecker : public QObject
{
public:
    static constexpr int firstDelay = 1000;
    static constexpr int longestDelay = 60000;

    DataUrlChecker();
    ~DataUrlChecker() override;

    /// Makes the watcher wait for a retry (no effect when it waits already).
    void addWatcher(ResourceWatcher* watcher);
    void removeWatcher(ResourceWatcher* watcher);
    /// Every waiting watcher is retried one second from now.
    void resetDelays();
    /// Retries every waiting watcher now.
    void retryAll();
    /// Milliseconds between the watcher's retries now; -1 when it does not
    /// wait.
    int retryDelay(const ResourceWatcher* watcher) const;
    bool isWaiting(const ResourceWatcher* watcher) const;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct Waiting
    {
        qint64 due = 0;
        int delay = firstDelay;
        /// The reset the delay was set after; an older one stands for the
        /// first delay counted from the latest reset.
        std::uint64_t resets = 0;
    };

    /// The delay and time of the next retry, a reset taken into account.
    int delayOf(const Waiting& waiting) const;
    qint64 dueOf(const Waiting& waiting) const;

    void retry(bool all);
    void restartTimer();

    std::unordered_map<ResourceWatcher*, Waiting> m_pending;
    QElapsedTimer m_clock;
    int m_timerId = 0;
    /// When the running timer fires (on `m_clock`).
    qint64 m_timerDue = 0;
    /// Resets so far, and the time the watchers waiting since the last one
    /// are due.
    std::uint64_t m_resets = 0;
    qint64 m_resetDue = 0;
};

} // namespace Ptv::MVXDataControl::Errors
