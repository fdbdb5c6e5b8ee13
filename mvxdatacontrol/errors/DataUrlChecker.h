#pragma once

#include <cstdint>
#include <unordered_map>

#include <QElapsedTimer>
#include <QObject>

namespace Ptv::MVXDataControl::Errors {

/// Retries, on one coarse timer, the watchers whose URL designates nothing
/// yet. Each unresolved URL is tried one second after it was met, then at
/// growing delays (doubling up to a minute), so that URLs that never
/// resolve do not cost a lookup every second for ever; a newly loaded
/// package brings every delay back to one second. A pass retries the due
/// watchers in the order they started waiting. Private to the error
/// manager's referenced-data checks.
///
/// A watcher's retry may add or remove watchers (a watcher added in a pass
/// waits for the next), retry again, or destroy the checker: then no later
/// watcher is retried. A watcher's exception is contained and logged, and
/// the pass goes on: the passes run from a timer, where nobody would hear
/// it.
class DataUrlChecker : public QObject
{
public:
    static constexpr int firstDelay = 1000;
    static constexpr int longestDelay = 60000;

    /// What waits for its URL to designate something (the referenced-data
    /// checks' `ResourceWatcher`).
    class Watcher
    {
    public:
        virtual ~Watcher() = default;
        /// Looks the URL up again.
        virtual void resolve() = 0;
    };

    DataUrlChecker();
    ~DataUrlChecker() override;

    /// Makes the watcher wait for a retry (no effect when it waits already).
    void addWatcher(Watcher* watcher);
    void removeWatcher(Watcher* watcher);
    /// Every waiting watcher is retried one second from now.
    void resetDelays();
    /// Retries every waiting watcher now.
    void retryAll();
    /// Milliseconds between the watcher's retries now; -1 when it does not
    /// wait.
    int retryDelay(const Watcher* watcher) const;
    bool isWaiting(const Watcher* watcher) const;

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
        /// When the watcher started waiting, among the others: the order of
        /// a pass.
        std::uint64_t arrival = 0;
    };

    /// The delay and time of the next retry, a reset taken into account.
    int delayOf(const Waiting& waiting) const;
    qint64 dueOf(const Waiting& waiting) const;

    void retry(bool all);
    void restartTimer();

    std::unordered_map<Watcher*, Waiting> m_pending;
    QElapsedTimer m_clock;
    int m_timerId = 0;
    /// When the running timer fires (on `m_clock`).
    qint64 m_timerDue = 0;
    /// Resets so far, and the time the watchers waiting since the last one
    /// are due.
    std::uint64_t m_resets = 0;
    qint64 m_resetDue = 0;
    std::uint64_t m_arrivals = 0;
};

} // namespace Ptv::MVXDataControl::Errors
