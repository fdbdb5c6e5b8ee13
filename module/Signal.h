#pragma once

#include "platform/CallsUnderWay.h"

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
/// A slot may destroy the signal (drop the last owner of the object that
/// holds it): the emission then ends after that slot, calling no further
/// one, and the signal's list and lock go with the emission's end.
/// Dropping the last handle of a connection revokes it: on another thread
/// than the one calling its slot, that waits until the call under way
/// returns, so that what the slot uses may go once the handle is dropped;
/// a slot that drops its own handle is not waited for, nor is a call on a
/// thread that itself waits (directly or through others) for a callback
/// under way on the dropping thread (`Ptv::Platform::CallsUnderWay`).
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

    Signal()
        : m_state(std::make_shared<State>())
    {
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    ~Signal()
    {
        State& state = *m_state;
        // Destroyed by a slot of its own emission on this thread: that
        // emission holds the lock and a share of the state; it sees the
        // signal closed when the slot returns and frees the state as it
        // ends. Taking the lock here would throw from a destructor.
        if (state.owner.load() == std::this_thread::get_id()) {
            state.closed = true;
            return;
        }
        const Lock lock(state);
        state.closed = true;
        state.connections.clear();
    }

    /// The handle of a new connection calling `slot`; an empty callable is
    /// refused with an empty handle (it could only fail every emission).
    std::shared_ptr<Connection> connect(const std::function<void(Args...)>& slot)
    {
        if (!slot)
            return nullptr;
        const Lock lock(*m_state);
        auto call = std::make_shared<Call>(std::make_shared<Connection>(slot));
        m_state->connections.push_back(call);
        // The handle's end revokes the call; the connection itself lives
        // on with the call, for an emission that runs it.
        return std::shared_ptr<Connection>(call->connection.get(), [call](Connection*) { call->revoke(); });
    }

    void emit(Args... args)
    {
        // A share of the state: a slot may destroy the signal, and with it
        // this object, before the walk ends.
        const std::shared_ptr<State> state = m_state;
        const Lock lock(*state);
        if (state->closed)
            return;
        auto& connections = state->connections;
        for (auto it = connections.begin(); it != connections.end();) {
            const auto next = std::next(it);
            // Held: the call's handle may be dropped while it runs.
            const std::shared_ptr<Call> call = *it;
            if (call->run(args...)) {
                if (state->closed)
                    return;
            } else {
                connections.erase(it);
            }
            it = next;
        }
    }

    /// Entries in the list, expired ones included until the next emission.
    std::size_t entryCount() const
    {
        const Lock lock(*m_state);
        return m_state->connections.size();
    }

private:
    /// The lock, the list and the closed mark, shared with the emissions
    /// under way so that they outlive a signal destroyed by one of its
    /// slots.
    /// One connection as the list keeps it: revoked once its last handle is
    /// dropped, which waits for a run of its slot on another thread.
    struct Call
    {
        explicit Call(std::shared_ptr<Connection> made)
            : connection(std::move(made))
        {
        }

        /// Runs the slot unless revoked; false when revoked. The call is
        /// marked under way before the mark is read, so that a revocation
        /// either sees the call or is seen by it.
        bool run(Args&... args)
        {
            const Ptv::Platform::CallsUnderWay::Running running(this);
            if (revoked.load())
                return false;
            connection->slot(args...);
            return true;
        }

        void revoke()
        {
            revoked.store(true);
            // A call on this thread (the slot dropping its own handle, or
            // one of its callees doing so) is not waited for.
            Ptv::Platform::CallsUnderWay::waitForOthers(this);
        }

        const std::shared_ptr<Connection> connection;
        std::atomic<bool> revoked{false};
    };

    struct State
    {
        std::mutex mutex;
        std::atomic<std::thread::id> owner{};
        std::list<std::shared_ptr<Call>> connections;
        bool closed = false;
    };

    /// Takes the signal's lock; a second acquisition by the holding thread
    /// is reported instead of deadlocking.
    class Lock
    {
    public:
        explicit Lock(State& state)
            : m_state(state)
        {
            if (m_state.owner.load() == std::this_thread::get_id())
                throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
            m_state.mutex.lock();
            m_state.owner.store(std::this_thread::get_id());
        }
        ~Lock()
        {
            m_state.owner.store(std::thread::id());
            m_state.mutex.unlock();
        }
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        State& m_state;
    };

    const std::shared_ptr<State> m_state;
};

} // namespace Ptv::Module
