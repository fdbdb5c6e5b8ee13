#pragma once

#include <memory>
#include <utility>

#include "core/EverySlotCombiner.h"

#include <boost/signals2/signal.hpp>

#include <QScopeGuard>

namespace Ptv::Core {

/// A boost::signals2 signal that costs one null pointer until somebody
/// connects to it. Objects made by the thousand (node, connector, parameter
/// controllers, listeners) carry many signals of which few are ever
/// connected; a real signal is several small heap objects, so each one is
/// made on the first connect. Emitting a signal nobody ever connected to does
/// nothing. Once made, the signal stays until the owner goes, so slots,
/// connections, groups, tracking (trackable receivers, track()) and
/// connecting or disconnecting during an emission behave as with
/// boost::signals2::signal, but for the end of the signal: a slot may
/// destroy it (delete the object that owns it) during an emission, which
/// then calls no further slot - none is called on an owner that is gone -
/// and ends on a signal kept until it returns. A slot that throws silences
/// no later slot: they are all called, and the first exception then
/// reaches the emitter's caller (`EverySlotCombiner`).
///
/// An owner that must hear every emission of a signal of an object it owns
/// can install one relay instead of connecting a slot: a member function of
/// the owner called before the slots, with no heap object at all. The relay
/// may destroy the signal (an owner that rebuilds what it owns): the
/// emission then ends without calling the slots or touching the signal
/// again, also when the relay ran in a nested emission of the same signal.
template <typename Signature>
class LazySignal;

template <typename Result, typename... Params>
class LazySignal<Result(Params...)>
{
public:
    using signal_type = boost::signals2::signal<Result(Params...), EverySlotCombiner<Result>>;
    using slot_type = typename signal_type::slot_type;
    using extended_slot_type = typename signal_type::extended_slot_type;
    using result_type = typename signal_type::result_type;
    using group_type = typename signal_type::group_type;

    LazySignal() = default;
    LazySignal(const LazySignal&) = delete;
    LazySignal& operator=(const LazySignal&) = delete;
    /// Moves the slots and the relay; the relay calls running on either
    /// signal stay with it.
    LazySignal(LazySignal&& other) noexcept
        : m_signal(std::move(other.m_signal))
        , m_relay(other.m_relay)
        , m_relayOwner(other.m_relayOwner)
    {
    }
    LazySignal& operator=(LazySignal&& other) noexcept
    {
        m_signal = std::move(other.m_signal);
        m_relay = other.m_relay;
        m_relayOwner = other.m_relayOwner;
        return *this;
    }
    /// Tells the relay calls still running that the signal is gone, and
    /// disconnects the slots: an emission under way, which holds the signal
    /// until it returns, calls none of them any more.
    ~LazySignal()
    {
        for (RelayCall* call = m_relayCalls; call; call = call->outer)
            call->ended = true;
        if (m_signal)
            m_signal->disconnect_all_slots();
    }

    /// Connects as boost::signals2::signal::connect does (slot, optionally a
    /// group and a position); makes the signal on the first call.
    template <typename... Args>
    boost::signals2::connection connect(Args&&... args)
    {
        return made().connect(std::forward<Args>(args)...);
    }

    template <typename... Args>
    boost::signals2::connection connect_extended(Args&&... args)
    {
        return made().connect_extended(std::forward<Args>(args)...);
    }

    /// Calls the relay, then the connected slots; nothing else when nobody
    /// ever connected, nothing more when the relay destroyed the signal.
    template <typename... Args>
    result_type operator()(Args&&... args)
    {
        if (m_relay && !callRelay(args...))
            return result_type();
        if (!m_signal)
            return result_type();
        // A share for the emission: a slot may destroy this object.
        const std::shared_ptr<signal_type> emitting = m_signal;
        return (*emitting)(std::forward<Args>(args)...);
    }

    template <typename... Args>
    result_type operator()(Args&&... args) const
    {
        if (m_relay && !callRelay(args...))
            return result_type();
        if (!m_signal)
            return result_type();
        const std::shared_ptr<const signal_type> emitting = m_signal;
        return (*emitting)(std::forward<Args>(args)...);
    }

    /// Makes `(owner->*Method)(args...)` the relay, called before the slots
    /// on every emission (one relay per signal; a new one replaces the
    /// old). The owner must outlive the signal or clear the relay first.
    template <auto Method, typename Owner>
    void setRelay(Owner* owner)
    {
        m_relay = [](void* target, Params... args) { (static_cast<Owner*>(target)->*Method)(args...); };
        m_relayOwner = owner;
    }

    void clearRelay()
    {
        m_relay = nullptr;
        m_relayOwner = nullptr;
    }

    /// Disconnects a group or a slot, as boost::signals2::signal::disconnect.
    template <typename T>
    void disconnect(const T& groupOrSlot)
    {
        if (m_signal)
            m_signal->disconnect(groupOrSlot);
    }

    /// Disconnects every slot; the signal itself stays (a slot may be
    /// calling this during an emission of this very signal).
    void disconnect_all_slots()
    {
        if (m_signal)
            m_signal->disconnect_all_slots();
    }

    std::size_t num_slots() const { return m_signal ? m_signal->num_slots() : 0; }
    bool empty() const { return !m_signal || m_signal->empty(); }

    /// Whether a signal was made (somebody connected once).
    bool isMade() const { return m_signal != nullptr; }

private:
    /// One running call of the relay, kept on the emitting stack and linked
    /// to the calls it runs in: the destructor marks them all ended.
    struct RelayCall
    {
        RelayCall* outer = nullptr;
        bool ended = false;
    };

    signal_type& made()
    {
        if (!m_signal)
            m_signal = std::make_shared<signal_type>();
        return *m_signal;
    }

    /// Calls the relay; false when the call destroyed the signal.
    template <typename... Args>
    bool callRelay(Args&... args) const
    {
        RelayCall call{m_relayCalls};
        m_relayCalls = &call;
        // Also when the relay throws; a destroyed signal is not touched.
        const auto leave = qScopeGuard([this, &call] {
            if (!call.ended)
                m_relayCalls = call.outer;
        });
        m_relay(m_relayOwner, args...);
        return !call.ended;
    }

    /// Shared with the emissions under way.
    std::shared_ptr<signal_type> m_signal;
    void (*m_relay)(void*, Params...) = nullptr;
    void* m_relayOwner = nullptr;
    /// The innermost relay call running, null when none runs.
    mutable RelayCall* m_relayCalls = nullptr;
};

} // namespace Ptv::Core
