#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include <boost/signals2/trackable.hpp>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>

namespace Ptv::MVXDataControl {
class DependenciesDictionary;
}

namespace Ptv::MVXDataControl::Errors {

class ErrorMessageListener;
class ErrorMgr;
class ResourceWatcherMgr;

/// The private part of the error manager: the queue of stale listeners with
/// its timer, and the referenced-data checks.
///
/// The queue is ordered by the depth of each listener in the listener tree
/// (deepest first), then by arrival, so that a listener is evaluated before
/// every ancestor queued with it: placing a listener costs a walk up its
/// ancestors, not a scan of the queue.
class ErrorMgrImpl : public QObject, public boost::signals2::trackable
{
public:
    ErrorMgrImpl(QPointer<ErrorMgr> manager, QSharedPointer<DependenciesDictionary> dictionary);
    ~ErrorMgrImpl() override;

    void enqueue(ErrorMessageListener* listener);
    void dequeue(ErrorMessageListener* listener);
    /// Evaluates the queue until it is empty and stops the timer.
    void drain();
    std::size_t queuedCount() const { return m_queue.size(); }
    bool isTimerRunning() const { return m_timerId != 0; }
    ResourceWatcherMgr& resourceWatchers() { return *m_resourceWatcherMgr; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    struct QueueKey
    {
        std::uint32_t depth = 0;
        std::uint64_t order = 0;
        bool operator<(const QueueKey& other) const
        {
            return depth != other.depth ? depth > other.depth : order < other.order;
        }
    };

    std::unique_ptr<ResourceWatcherMgr> m_resourceWatcherMgr;
    int m_timerId = 0;
    std::map<QueueKey, ErrorMessageListener*> m_queue;
    std::uint64_t m_arrivals = 0;
};

} // namespace Ptv::MVXDataControl::Errors
