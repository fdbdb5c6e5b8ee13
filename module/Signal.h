#pragma once

#include "core/CallsUnderWay.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace Ptv::Module {

/// A change notification of a module object. A listener connects a callable
/// and keeps the returned handle for as long as it wants to be called;
/// dropping the handle disconnects. Emissions call the slots live when the
/// emission began, in order of connection, on the emitting thread and
/// outside the signal's lock (the list is copied under it): a slot may
/// connect to the signal, emit it again or emit another signal whose slots
/// emit this one on another thread, without a lock held across the call
/// that two emissions nesting in opposite orders could each wait for. A
/// connection made during an emission is called from the next one.
/// A slot may destroy the signal (drop the last owner of the object that
/// holds it): the emission then ends after that slot, calling no further
/// one, and the signal's list and lock go with the emission's end. The
/// destruction revokes every connection, as dropping its handle would.
/// Dropping the last handle of a connection revokes it: its slot is not
/// called after that (an emission under way skips it), and on another
/// thread than the one calling its slot the revocation waits until the
/// call under way returns, so that what the slot uses may go once the
/// handle is dropped; a slot that drops its own handle is not waited for,
/// nor is a call on a thread that itself waits (directly or through others)
/// for a callback under way on the dropping thread
/// (`Ptv::Core::CallsUnderWay`).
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
        // An emission under way holds a share of the state and sees it
        // closed after the slot it runs. Every connection is revoked: an
        // emission on another thread calls no slot once the signal is gone,
        // and one running there is waited for, as for a dropped handle (the
        // slot that destroys the signal is not, nor a call on a thread that
        // waits for this one).
        State& state = *m_state;
        std::list<std::shared_ptr<Call>> revoked;
        {
            const Lock lock(state);
            state.closed.store(true);
            revoked.swap(state.connections);
        }
        for (const std::shared_ptr<Call>& call : revoked)
            call->revoke();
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
        std::vector<std::shared_ptr<Call>> calls;
        {
            const Lock lock(*state);
            if (state->closed.load())
                return;
            calls.assign(state->connections.begin(), state->connections.end());
        }
        bool revoked = false;
        for (const std::shared_ptr<Call>& call : calls) {
            if (!call->run(args...))
                revoked = true;
            else if (state->closed.load())
                return;
        }
        if (!revoked)
            return;
        // Taken out under the lock and dropped outside it: a connection made
        // and revoked during this emission is held by the list alone, and
        // its slot's captures (an owner of this very signal, say) may do
        // anything as they go.
        std::list<std::shared_ptr<Call>> expired;
        {
            const Lock lock(*state);
            auto& connections = state->connections;
            for (auto it = connections.begin(); it != connections.end();) {
                const auto next = std::next(it);
                if ((*it)->revoked.load())
                    expired.splice(expired.end(), connections, it);
                it = next;
            }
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
            const Ptv::Core::CallsUnderWay::Running running(this);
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
            Ptv::Core::CallsUnderWay::waitForOthers(this);
        }

        const std::shared_ptr<Connection> connection;
        std::atomic<bool> revoked{false};
    };

    struct State
    {
        std::mutex mutex;
        std::atomic<std::thread::id> owner{};
        std::list<std::shared_ptr<Call>> connections;
        std::atomic<bool> closed{false};
    };

    /// Takes the signal's lock, held only for the list and never across a
    /// slot; a second acquisition by the holding thread is reported instead
    /// of deadlocking.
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
