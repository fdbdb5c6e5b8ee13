#include "core/LogDispatcher.h"

#include "core/CallsUnderWay.h"
#include "core/FirstFailure.h"
#include "core/PathNames.h"

#include <algorithm>


namespace Ptv::Core::Log {

namespace {

/// Ends a drain, also by exception: takes the lock back (a delegate is
/// called without it) and clears the dispatching marks.
struct DrainEnd
{
    std::unique_lock<std::recursive_mutex>& lock;
    int& dispatching;
    std::thread::id& drainer;
    std::vector<const AbstractDelegate*>& withdrawn;
    ~DrainEnd()
    {
        if (!lock.owns_lock())
            lock.lock();
        dispatching = 0;
        drainer = std::thread::id();
        withdrawn.clear();
    }
};

} // namespace

LogDispatcher::LogDispatcher()
    : m_defaultCategory(QStringLiteral("Default"))
{
}

LogDispatcher::~LogDispatcher() = default;

LogDispatcher& LogDispatcher::instance()
{
    static LogDispatcher dispatcher;
    return dispatcher;
}

void LogDispatcher::dispatch(int level, const QString& category, const QString& text)
{
    std::unique_lock<std::recursive_mutex> lock(m_mutex);
    m_queue.enqueue(Message{level, category, text});
    // A delegate logged while delivering, or another thread is delivering:
    // the running drain takes the message. A logging thread never waits for
    // a delivery, which may itself wait for that thread.
    if (m_dispatching != 0)
        return;

    m_dispatching = 1;
    m_drainer = std::this_thread::get_id();
    Ptv::Core::FirstFailure failure;
    const DrainEnd end{lock, m_dispatching, m_drainer, m_withdrawn};
    while (!m_queue.isEmpty()) {
        const Message message = m_queue.dequeue();
        // A delegate may push or remove delegates while it is called; the
        // change takes effect from the next message on. One removed on
        // another thread is not called any more.
        m_withdrawn.clear();
        const QList<QSharedPointer<AbstractDelegate>> delegates = m_delegates;
        for (const QSharedPointer<AbstractDelegate>& delegate : delegates) {
            if (std::find(m_withdrawn.begin(), m_withdrawn.end(), delegate.data()) != m_withdrawn.end())
                continue;
            // Called without the lock, marked under way: a removal on another
            // thread waits for the call (`Ptv::Core::CallsUnderWay`).
            const Ptv::Core::CallsUnderWay::Running running(delegate.data());
            lock.unlock();
            failure.run([&] { delegate->log(message.level, message.category, message.text); });
            lock.lock();
        }
    }
    failure.rethrow();
}

void LogDispatcher::logWithLocation(int level, const QString& text, const char* file, unsigned line)
{
    const QString located = QStringLiteral("%1(%2): %3")
                                .arg(file ? QString::fromUtf8(file) : QString(),
                                     QString::number(line), text);
    QString category;
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        category = m_defaultCategory;
    }
    dispatch(level, category, located);
}

void LogDispatcher::logWithLocation(int level, const char* text, const char* file, unsigned line)
{
    logWithLocation(level, text ? PathNames::text(text) : QString(), file, line);
}

void LogDispatcher::pushDelegate(const QSharedPointer<AbstractDelegate>& delegate)
{
    if (!delegate)
        return;
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_delegates.append(delegate);
}

bool LogDispatcher::removeDelegate(const QSharedPointer<AbstractDelegate>& delegate)
{
    {
        const std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_delegates.removeIf([&](const QSharedPointer<AbstractDelegate>& entry) {
            return entry.data() == delegate.data();
        });
        // Removed on another thread than the delivering one: the message
        // being delivered does not reach it either.
        if (m_dispatching != 0 && m_drainer != std::this_thread::get_id())
            m_withdrawn.push_back(delegate.data());
    }
    // Once this returns the delegate is not running on another thread,
    // unless that thread waits for this one.
    return Ptv::Core::CallsUnderWay::waitForOthers(delegate.data());
}

} // namespace Ptv::Core::Log
