#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace Ptv::Module {

/// A change notification of a module object. A listener connects a callable
/// and keeps the returned handle for as long as it wants to be called;
/// dropping the handle disconnects. Emissions call the live slots in order
/// of connection on the emitting thread, with the signal's lock held: a
/// slot must not connect to or emit the signal that calls it (that raises
/// a resource-deadlock error, `std::system_error`, instead of hanging).
template <typename... Args>
class Signal
{
public:
    /// One connected callable, owned by its listeners.
    struct Connection
    {
        explicit Connection(std::function<void(Args...)> slot)
            : slot(std::move(slot))
        {
        }
        const std::function<void(Args...)> slot;
    };

    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    ~Signal()
    {
        const Lock lock(*this);
        m_closed = true;
        m_connections.clear();
    }

    /// The handle of a new connection calling `slot`; an empty callable is
    /// refused with an empty handle (it could only fail every emission).
    std::shared_ptr<Connection> connect(const std::function<void(Args...)>& slot)
    {
        if (!slot)
            return nullptr;
        const Lock lock(*this);
        auto connection = std::make_shared<Connection>(slot);
        m_connections.push_back(connection);
        return connection;
    }

    void emit(Args... args)
    {
        const Lock lock(*this);
        if (m_closed)
            return;
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            const auto next = std::next(it);
            if (const std::shared_ptr<Connection> connection = it->lock())
                connection->slot(args...);
            else
                m_connections.erase(it);
            it = next;
        }
    }

    /// Entries in the list, expired ones included until the next emission.
    std::size_t entryCount() const
    {
        const Lock lock(*this);
        return m_connections.size();
    }

private:
    /// Takes the signal's lock; a second acquisition by the holding thread
    /// is reported instead of deadlocking.
    class Lock
    {
    public:
        explicit Lock(const Signal& signal)
            : m_signal(signal)
        {
            if (m_signal.m_owner.load() == std::this_thread::get_id())
                throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
            m_signal.m_mutex.lock();
            m_signal.m_owner.store(std::this_thread::get_id());
        }
        ~Lock()
        {
            m_signal.m_owner.store(std::thread::id());
            m_signal.m_mutex.unlock();
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        const Signal& m_signal;
    };

    mutable std::mutex m_mutex;
    mutable std::atomic<std::thread::id> m_owner{};
    std::list<std::weak_ptr<Connection>> m_connections;
    bool m_closed = false;
};

} // namespace Ptv::Module
