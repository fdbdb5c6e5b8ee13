#include "core/LogDispatcher.h"


namespace Ptv::Core::Log {

namespace {

// Clears the dispatching counter when a delivery ends, also by exception.
struct DispatchingGuard
{
    int& counter;
    ~DispatchingGuard() { counter = 0; }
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
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_queue.enqueue(Message{level, category, text});
    if (m_dispatching != 0)
        return; // a delegate logged while delivering: the running drain takes it

    m_dispatching = 1;
    DispatchingGuard guard{m_dispatching};
    while (!m_queue.isEmpty()) {
        const Message message = m_queue.dequeue();
        // A delegate may push or remove delegates while it is called; the
        // change takes effect from the next message on.
        const QList<QSharedPointer<AbstractDelegate>> delegates = m_delegates;
        for (const QSharedPointer<AbstractDelegate>& delegate : delegates)
            delegate->log(message.level, message.category, message.text);
    }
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
    logWithLocation(level, text ? QString::fromUtf8(text) : QString(), file, line);
}

void LogDispatcher::pushDelegate(const QSharedPointer<AbstractDelegate>& delegate)
{
    if (!delegate)
        return;
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_delegates.append(delegate);
}

void LogDispatcher::removeDelegate(const QSharedPointer<AbstractDelegate>& delegate)
{
    const std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_delegates.removeIf([&](const QSharedPointer<AbstractDelegate>& entry) {
        return entry.data() == delegate.data();
    });
}

} // namespace Ptv::Core::Log
