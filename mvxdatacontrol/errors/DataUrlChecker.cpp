/*
 * Keeps a set of waiting watchers and drives their retries from a single Qt timer. addWatcher and
 * resetDelays can only bring a running timer forward, while a completed pass sets it anew from the
 * earliest due time left. A reset touches no entry: it raises a counter, and delayOf and dueOf
 * compare that counter with the one stored in the entry. Times are milliseconds on m_clock.
 */
#include "mvxdatacontrol/errors/DataUrlChecker.h"

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

#include <QTimerEvent>

#include "core/LifeGuard.h"
#include "core/ListenerCall.h"

namespace Ptv::MVXDataControl::Errors {

DataUrlChecker::DataUrlChecker()
{
    m_clock.start();
}

DataUrlChecker::~DataUrlChecker()
{
    if (m_timerId > 0)
        killTimer(m_timerId);
}

void DataUrlChecker::addWatcher(Watcher* watcher)
{
    if (!watcher || m_pending.count(watcher))
        return;
    const qint64 due = m_clock.elapsed() + firstDelay;
    // The current reset count is stored, so an earlier reset does not alter the new entry's delay
    // and time.
    m_pending.emplace(watcher, Waiting{due, firstDelay, m_resets, ++m_arrivals});
    // The running timer may wait for a long delay: it fires at the new
    // watcher's time at the latest.
    if (m_timerId == 0 || m_timerDue > due) {
        if (m_timerId > 0)
            killTimer(m_timerId);
        m_timerId = startTimer(firstDelay, Qt::CoarseTimer);
        m_timerDue = due;
    }
}

void DataUrlChecker::removeWatcher(Watcher* watcher)
{
    // The timer is left running: a pass that finds the set empty stops it.
    m_pending.erase(watcher);
}

void DataUrlChecker::resetDelays()
{
    if (m_pending.empty())
        return;
    // Constant time: the waiting watchers learn of the reset when they are
    // looked at (a package list loads many packages, each one a reset).
    ++m_resets;
    m_resetDue = m_clock.elapsed() + firstDelay;
    if (m_timerId == 0 || m_timerDue > m_resetDue) {
        if (m_timerId > 0)
            killTimer(m_timerId);
        m_timerId = startTimer(firstDelay, Qt::CoarseTimer);
        m_timerDue = m_resetDue;
    }
}

int DataUrlChecker::delayOf(const Waiting& waiting) const
{
    return waiting.resets < m_resets ? firstDelay : waiting.delay;
}

qint64 DataUrlChecker::dueOf(const Waiting& waiting) const
{
    // A reset can only bring a retry forward. With a reset at 10000 the shared time is 11000, so a
    // watcher due at 40000 moves to 11000 and one due at 10500 keeps its time.
    return waiting.resets < m_resets ? std::min(waiting.due, m_resetDue) : waiting.due;
}

void DataUrlChecker::retryAll()
{
    retry(true);
}

int DataUrlChecker::retryDelay(const Watcher* watcher) const
{
    const auto found = m_pending.find(const_cast<Watcher*>(watcher));
    return found == m_pending.end() ? -1 : delayOf(found->second);
}

bool DataUrlChecker::isWaiting(const Watcher* watcher) const
{
    return m_pending.count(const_cast<Watcher*>(watcher)) != 0;
}

void DataUrlChecker::timerEvent(QTimerEvent*)
{
    retry(false);
}

void DataUrlChecker::retry(bool all)
{
    const qint64 now = m_clock.elapsed();
    // resolve() may change m_pending, so the pass works from a copy and looks each watcher up
    // again.
    std::vector<std::pair<std::uint64_t, Watcher*>> due;
    for (const auto& [watcher, waiting] : m_pending) {
        if (all || dueOf(waiting) <= now)
            due.emplace_back(waiting.arrival, watcher);
    }
    // The map has no useful order; arrival numbers are unique, so they alone decide.
    std::sort(due.begin(), due.end());
    const Ptv::Core::LifeGuard alive(this);
    for (const auto& entry : due) {
        Watcher* const watcher = entry.second;
        // A watcher resolved (or destroyed) by an earlier one's update has
        // left the set; one that left and came back waits for the next pass.
        const auto waiting = m_pending.find(watcher);
        if (waiting == m_pending.end() || waiting->second.arrival != entry.first)
            continue;
        Ptv::Core::callListener(QStringLiteral("Errors"), QStringLiteral("A watcher of referenced data failed"),
                                [watcher] { watcher->resolve(); });
        if (!alive)
            return;
        const auto still = m_pending.find(watcher);
        if (still == m_pending.end())
            continue;
        // Delays run 1000, 2000, 4000 and so on to 32000, then 60000 in place of 64000. After a
        // reset delayOf gives 1000, so the next one is 2000.
        still->second.delay = std::min(delayOf(still->second) * 2, longestDelay);
        still->second.resets = m_resets;
        still->second.due = m_clock.elapsed() + still->second.delay;
    }
    restartTimer();
}

void DataUrlChecker::restartTimer()
{
    if (m_timerId > 0)
        killTimer(m_timerId);
    m_timerId = 0;
    if (m_pending.empty())
        return;
    qint64 next = std::numeric_limits<qint64>::max();
    for (const auto& [watcher, waiting] : m_pending)
        next = std::min(next, dueOf(waiting));
    // At least one second passes even when a watcher is due sooner or overdue: 200 ms left becomes
    // 1000.
    const qint64 wait = std::min<qint64>(std::max<qint64>(next - m_clock.elapsed(), firstDelay), longestDelay);
    m_timerId = startTimer(int(wait), Qt::CoarseTimer);
    m_timerDue = m_clock.elapsed() + wait;
}

} // namespace Ptv::MVXDataControl::Errors
