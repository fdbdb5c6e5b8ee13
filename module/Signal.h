#pragma once

#include "core/CallsUnderWay.h"
#include "core/FirstFailure.h"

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
/// A slot that throws cuts the emission short for no other slot: the
/// later ones are called all the same, and the first exception then
/// reaches the caller of `emit`.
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
/// (`Ptv::Core::CallsUnderWay`). Such a call ends after the callback under
/// way on the dropping thread returns: what the slot captured lives until
/// then (the emission holds it), and what it reaches otherwise must be kept
/// alive by whoever drops the handle; `disconnect` tells whether that is
/// so. Only waits through that record are seen: a slot that joins a thread,
/// or waits on a condition or a future, which then disconnects that slot or
/// destroys the signal waits for ever, as the revocation waits for the slot.
/// So a slot must never wait for a thread that revokes it. A revoked connection leaves the list at once, and its slot with
/// what it captured goes once no emission holds it any more (a weak
/// reference to a dropped handle keeps nothing of it): the list
/// holds the live connections alone, however rarely the signal emits.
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
            for (const std::shared_ptr<Call>& call : revoked)
                call->listed = false;
        }
        for (const std::shared_ptr<Call>& call : revoked)
            (void)call->revoke();
    }

    /// The handle of a new connection calling `slot`; an empty callable is
    /// refused with an empty handle (it could only fail every emission).
    std::shared_ptr<Connection> connect(const std::function<void(Args...)>& slot)
    {
        if (!slot)
            return nullptr;
        auto call = std::make_shared<Call>(std::make_shared<Connection>(slot), m_state);
        // Made before the call is listed: a handle that cannot be made
        // revokes a call that no emission can have met.
        std::shared_ptr<Connection> handle(call->connection.get(), Revoker{call});
        const Lock lock(*m_state);
        if (m_state->closed.load())
            return handle;
        call->position = m_state->connections.insert(m_state->connections.end(), call);
        call->listed = true;
        return handle;
    }

    /// Revokes the connection of the handle now, whoever else holds the
    /// handle, as dropping its last copy would. True when no call of its
    /// slot runs on another thread any more; false when one still runs
    /// there that could not be waited for (that thread waits for a callback
    /// under way on this one): it ends after that callback returns, and
    /// what the slot reaches beyond its captures must live until then. True
    /// for an empty handle or one revoked before.
    static bool disconnect(const std::shared_ptr<Connection>& handle)
    {
        const Revoker* revoker = handle ? std::get_deleter<Revoker>(handle) : nullptr;
        return revoker ? revoker->call->revoke() : true;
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
        Ptv::Core::FirstFailure failure;
        for (std::shared_ptr<Call>& call : calls) {
            // A slot that threw ran: it may have destroyed the signal too.
            bool ran = true;
            failure.run([&] { ran = call->run(args...); });
            // Let go at once: a connection revoked meanwhile, its slot and
            // what it captured (an owner of this very signal, say) go when
            // no emission holds it, outside the lock.
            call.reset();
            if (ran && state->closed.load())
                break;
        }
        failure.rethrow();
    }

    /// The connections in the list: those not revoked.
    std::size_t entryCount() const
    {
        const Lock lock(*m_state);
        return m_state->connections.size();
    }

private:
    struct State;

    /// One connection as the list keeps it: revoked once its last handle is
    /// dropped, which takes it out of the list and waits for a run of its
    /// slot on another thread.
    struct Call
    {
        Call(std::shared_ptr<Connection> made, const std::shared_ptr<State>& state)
            : connection(std::move(made)), state(state)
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

        /// Takes the call out of the list (once) and waits for a run on
        /// another thread; the answer of the wait. The caller holds the
        /// call.
        bool revoke()
        {
            revoked.store(true);
            std::shared_ptr<Call> unlisted;
            if (const std::shared_ptr<State> shared = state.lock()) {
                const Lock lock(*shared);
                if (listed) {
                    unlisted = std::move(*position);
                    shared->connections.erase(position);
                    listed = false;
                }
            }
            // A call on this thread (the slot dropping its own handle, or
            // one of its callees doing so) is not waited for.
            return Ptv::Core::CallsUnderWay::waitForOthers(this);
        }

        const std::shared_ptr<Connection> connection;
        std::atomic<bool> revoked{false};
        const std::weak_ptr<State> state;
        /// Where the list holds the call, while `listed`; both guarded by
        /// the signal's lock.
        typename std::list<std::shared_ptr<Call>>::iterator position{};
        bool listed = false;
    };

    /// The deleter of a handle: its end revokes the call and lets go of it
    /// (the deleter itself lives on while a weak reference to the handle
    /// does); the connection lives on with the call, for an emission that
    /// runs it.
    struct Revoker
    {
        mutable std::shared_ptr<Call> call;
        void operator()(Connection*) const
        {
            const std::shared_ptr<Call> ending = std::move(call);
            (void)ending->revoke();
        }
    };

    /// The lock, the list and the closed mark, shared with the emissions
    /// under way so that they outlive a signal destroyed by one of its
    /// slots.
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
