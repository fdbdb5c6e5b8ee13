#pragma once

#include "core/LogDelegate.h"

#include <QList>
#include <QQueue>
#include <QSharedPointer>
#include <QString>

#include <mutex>
#include <thread>
#include <vector>

namespace Ptv::Core::Log {

/// The one process-wide log dispatcher: queues each (level, category, text)
/// message and hands it to every registered delegate, first registered
/// first. Messages logged from inside a delegate wait in the queue and are
/// delivered after the current message has reached every delegate. One
/// thread delivers at a time, the delegates called without the lock: a
/// message logged on another thread meanwhile joins the queue and the
/// delivering thread delivers it (a logging thread never waits for a
/// delegate, which may be waiting for that thread). A delegate removed on
/// another thread is not running once the removal returns and hears nothing
/// more: the removal waits for the delegate's call under way to end. So a
/// delegate must never wait (join, a condition, a future) for a thread that
/// removes it: the removal waits for the delegate and the delegate for the
/// removal, for ever. Only a wait through `Ptv::Core::CallsUnderWay` is
/// seen and not waited for (see `removeDelegate`). A delegate that throws
/// silences no other: the message reaches every delegate and the queue is
/// delivered whole, and the first exception then reaches the caller whose
/// message started the delivery.
class LogDispatcher
{
public:
    static LogDispatcher& instance();

    void dispatch(int level, const QString& category, const QString& text);
    /// Dispatches "file(line): text" under the default category "Default".
    void logWithLocation(int level, const QString& text, const char* file, unsigned line);
    void logWithLocation(int level, const char* text, const char* file, unsigned line);

    void pushDelegate(const QSharedPointer<AbstractDelegate>& delegate);
    /// Removes every entry that points to the same delegate. True once the
    /// delegate is not running on another thread; false when it is there
    /// and could not be waited for (that thread waits for a callback under
    /// way on this one: `Ptv::Core::CallsUnderWay`): that call ends after
    /// this thread's callback returns, the delivery holding the delegate
    /// itself, and the caller keeps what the delegate reaches alive until
    /// then.
    bool removeDelegate(const QSharedPointer<AbstractDelegate>& delegate);

    LogDispatcher(const LogDispatcher&) = delete;
    LogDispatcher& operator=(const LogDispatcher&) = delete;

private:
    LogDispatcher();
    ~LogDispatcher();

    struct Message
    {
        int level;
        QString category;
        QString text;
    };

    /// A standard mutex, whose locking the thread sanitizer sees (it does
    /// not see inside Qt's): messages come from any thread.
    std::recursive_mutex m_mutex;
    QList<QSharedPointer<AbstractDelegate>> m_delegates;
    int m_dispatching = 0;
    /// The thread delivering, and the delegates removed on other threads
    /// during the message it delivers.
    std::thread::id m_drainer;
    std::vector<const AbstractDelegate*> m_withdrawn;
    QString m_defaultCategory;
    QQueue<Message> m_queue;
};

} // namespace Ptv::Core::Log
