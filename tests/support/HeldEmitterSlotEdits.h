// Rows of EmitterRowSlotEdits.h for a Qt signal of an emitter that lives in
// a world of its own (a data tree with its services, a renderer, ...) and
// is kept by owners there: a row says how to make the world, how to find
// or make the emitter in it, what keeps the emitter, and the steps that
// reach the signal. A listener that drops the emitter lets its owners go
// (or closes what owns it); the emitter must be gone afterwards.
#pragma once

#include "support/EmitterRowSlotEdits.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace TestSupport {

/// A Qt signal of an emitter held in a `World` (default-constructible, or
/// made by the row's `world`).
template <typename World, typename Emitter>
class HeldSignalPoint : public EmitterPoint
{
public:
    using Step = std::function<void(World&, Emitter&, int)>;
    /// The emitter and what keeps it: `owners` (let go when a listener
    /// drops it) and `close` (what ends it when other objects own it).
    struct Held
    {
        Emitter* emitter = nullptr;
        std::shared_ptr<void> owners;
        std::function<void()> close;
    };
    /// How to make the world and the emitter and how to reach the signal;
    /// the rest is set by the chained calls.
    struct Steps
    {
        Steps(std::function<Held(World&)> make, Step reach)
            : make(std::move(make))
            , reach(std::move(reach))
        {
        }
        Steps& inWorld(std::function<std::unique_ptr<World>()> made)
        {
            world = std::move(made);
            return *this;
        }
        /// The step from inside a listener's call (default: `reach`).
        Steps& again(Step step)
        {
            reachAgain = std::move(step);
            return *this;
        }
        /// The ordinary operation after the step (default: `reach`).
        Steps& then(Step step)
        {
            later = std::move(step);
            return *this;
        }
        /// What another thread does while a listener waits for it.
        Steps& meanwhile(std::function<void(World&, Emitter&)> step)
        {
            other = std::move(step);
            return *this;
        }
        /// A listener's exception stops where the emitter calls it.
        Steps& containsExceptions()
        {
            exceptionReachesCaller = false;
            return *this;
        }
        /// A listener cannot end the emitter (its owner is process-wide,
        /// or the world's own): the row has no drop.
        Steps& undroppable()
        {
            droppable = false;
            return *this;
        }

        std::function<Held(World&)> make;
        Step reach;
        std::function<std::unique_ptr<World>()> world;
        Step reachAgain;
        Step later;
        std::function<void(World&, Emitter&)> other;
        bool exceptionReachesCaller = true;
        bool droppable = true;
    };

    template <typename Signal>
    HeldSignalPoint(const Steps& steps, Signal signal)
        : m_world(steps.world ? steps.world() : std::make_unique<World>())
        , m_steps(steps)
    {
        Held held = steps.make(*m_world);
        m_emitter = held.emitter;
        m_owners = std::move(held.owners);
        m_close = std::move(held.close);
        exceptionReachesCaller = steps.exceptionReachesCaller;
        if (steps.other)
            onOtherThread = [this] { m_steps.other(*m_world, *m_emitter); };
        m_connect = [this, signal](std::function<void()> heard) {
            return QObject::connect(m_emitter, signal, m_emitter, [heard] { heard(); }, Qt::DirectConnection);
        };
        // A call under way may keep the emitter until the step returned.
        isGone = [this] { return m_dropped.isNull(); };
        if (steps.droppable)
            drop = [this] {
                m_wasDropped = true;
                m_dropped = m_emitter;
                m_owners.reset();
                if (m_close)
                    std::exchange(m_close, nullptr)();
            };
    }

    World& world() { return *m_world; }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection = m_connect(std::move(heard));
        return [connection] { QObject::disconnect(connection); };
    }
    /// The emitter a listener dropped is gone once the step returned (a
    /// call under way may keep it until then).
    void reach() override
    {
        m_steps.reach(*m_world, *m_emitter, ++m_calls);
        if (m_wasDropped) {
            EXPECT_TRUE(m_dropped.isNull()) << "the emitter a listener dropped outlived the step";
        }
    }
    void reachAgain() override { (m_steps.reachAgain ? m_steps.reachAgain : m_steps.reach)(*m_world, *m_emitter, ++m_calls); }
    void later() override { (m_steps.later ? m_steps.later : m_steps.reach)(*m_world, *m_emitter, ++m_calls); }

private:
    std::unique_ptr<World> m_world;
    Steps m_steps;
    Emitter* m_emitter = nullptr;
    QPointer<QObject> m_dropped;
    bool m_wasDropped = false;
    std::shared_ptr<void> m_owners;
    std::function<void()> m_close;
    std::function<QMetaObject::Connection(std::function<void()>)> m_connect;
    int m_calls = 0;
};

/// A row of a held signal point.
template <typename World, typename Emitter, typename Signal>
EmitterRow heldSignalRow(const char* name, Signal signal, typename HeldSignalPoint<World, Emitter>::Steps steps)
{
    return {name, [steps, signal] { return std::make_unique<HeldSignalPoint<World, Emitter>>(steps, signal); }};
}

/// What keeps an emitter that shared pointers own: the emitter's own and
/// any others (the object whose member it is, ...).
template <typename World, typename Emitter>
typename HeldSignalPoint<World, Emitter>::Held heldBy(std::shared_ptr<Emitter> emitter,
                                                      std::shared_ptr<void> others = {})
{
    Emitter* raw = emitter.get();
    return {raw,
            std::make_shared<std::pair<std::shared_ptr<Emitter>, std::shared_ptr<void>>>(std::move(emitter),
                                                                                         std::move(others)),
            {}};
}

} // namespace TestSupport
