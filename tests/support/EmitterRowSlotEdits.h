// Every listener action of AnnouncementSlotEdits.h against one delivery
// point of an emitter, as a row of a table: a test of an emitter lists its
// delivery points (how to make the emitter, listen to the point, reach it,
// end the emitter, what another thread may do meanwhile) and instantiates
// the table over its rows and the actions. Each case makes the emitter
// afresh, connects three listeners (the acting one between two others),
// reaches the point once, and checks that the process lives, that a
// listener's exception stops where the row says (and, for an emitter whose
// own walk of its listeners goes on past one, silences no later listener),
// that a change of the
// listeners takes effect from the next call, and that the emitter left is
// usable: a later ordinary operation works and is heard.
#pragma once

#include "support/AnnouncementSlotEdits.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <QFile>
#include <QObject>
#include <QTemporaryDir>

#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace TestSupport {

/// One delivery point of a fresh emitter.
struct EmitterPoint
{
    virtual ~EmitterPoint() = default;
    /// Connects a listener that runs `heard` on each call of the point; the
    /// answer takes it off again.
    virtual std::function<void()> listen(std::function<void()> heard) = 0;
    /// The step under test, whose calls reach the listeners.
    virtual void reach() = 0;
    /// The step once more from inside a listener's call; by default the
    /// step itself (a point that waits for its delivery starts it only).
    virtual void reachAgain() { reach(); }
    /// An ordinary operation after the step that reaches the point's
    /// listeners again (by default the step with the next values).
    virtual void later() { reach(); }
    /// Ends the emitter (its last owner lets go, or its owner closes);
    /// empty when a listener cannot end it (a process-wide one).
    std::function<void()> drop;
    /// What another thread does while a listener waits for it: an
    /// operation of the emitter its header calls safe on any thread; empty
    /// when the emitter belongs to one thread.
    std::function<void()> onOtherThread;
    /// A listener's exception reaches the caller of the step (Qt's signals
    /// carry it through the emission), or stops where the emitter calls it.
    bool exceptionReachesCaller = true;
    /// Whether the listeners after one that throws are called all the same:
    /// true for an emitter whose own walk of its listeners goes on past an
    /// exception (a `Ptv::Module::Signal`, a `Ptv::Core::LazySignal`, a
    /// list of subscribers of ours); false for a Qt signal, whose emission
    /// ends at the slot that threw.
    bool laterListenersHearAThrow = false;
    /// Whether a listener can be taken off (the answer of `listen` does
    /// nothing for an emitter whose listeners stay as long as it).
    bool canRemove = true;
    /// Whether the emitter a listener dropped is destroyed by now: a
    /// listener after the one that ended it is not called once it is. By
    /// default it is once the drop returned (an emitter announcing its end
    /// from its destructor still lives while it does); a point whose
    /// emitter a call under way may keep (a share held while it announces)
    /// tells from the emitter itself.
    std::function<bool()> isGone;
};

/// A row: the delivery point's name and how to make a fresh emitter.
struct EmitterRow
{
    const char* name;
    std::function<std::unique_ptr<EmitterPoint>()> make;
};

/// A delivery point that is a Qt signal of an object the point owns (and a
/// listener may drop): `reach` and `later` get the emitter and the number
/// of the call, for values that differ from call to call; `other`, when
/// given, is what another thread does meanwhile.
template <typename Emitter>
class QtSignalPoint : public EmitterPoint
{
public:
    using Step = std::function<void(Emitter&, int)>;

    template <typename Signal>
    QtSignalPoint(std::unique_ptr<Emitter> emitter, Signal signal, Step reach, Step later = {}, Step other = {})
        : m_emitter(std::move(emitter))
        , m_reach(std::move(reach))
        , m_later(std::move(later))
    {
        if (other)
            onOtherThread = [this, other] { other(*m_emitter, 0); };
        m_connect = [this, signal](std::function<void()> heard) {
            return QObject::connect(m_emitter.get(), signal, m_emitter.get(), [heard] { heard(); },
                                    Qt::DirectConnection);
        };
        drop = [this] { m_emitter.reset(); };
    }

    Emitter& emitter() { return *m_emitter; }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection = m_connect(std::move(heard));
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override { m_reach(*m_emitter, ++m_calls); }
    void later() override { (m_later ? m_later : m_reach)(*m_emitter, ++m_calls); }

private:
    std::unique_ptr<Emitter> m_emitter;
    Step m_reach;
    Step m_later;
    std::function<QMetaObject::Connection(std::function<void()>)> m_connect;
    int m_calls = 0;
};

/// A row of a Qt signal point over a fresh `Emitter` made by `make`.
template <typename Emitter, typename Signal>
EmitterRow qtSignalRow(const char* name, std::function<std::unique_ptr<Emitter>()> make, Signal signal,
                       typename QtSignalPoint<Emitter>::Step reach,
                       typename QtSignalPoint<Emitter>::Step later = {},
                       typename QtSignalPoint<Emitter>::Step other = {})
{
    return {name, [make, signal, reach, later, other] {
                return std::make_unique<QtSignalPoint<Emitter>>(make(), signal, reach, later, other);
            }};
}

/// A delivery point that is a signal of an object held by a shared
/// pointer (the last owner a listener may drop), whose `connect` answers a
/// handle that disconnects when dropped; `signalOf` finds the signal in the
/// object, the steps are as those of `QtSignalPoint`.
template <typename Owner, typename SignalOf>
class HandleSignalPoint : public EmitterPoint
{
public:
    using Step = std::function<void(Owner&, int)>;

    HandleSignalPoint(std::shared_ptr<Owner> owner, SignalOf signalOf, Step reach, Step later, Step other)
        : m_owner(std::move(owner))
        , m_signalOf(std::move(signalOf))
        , m_reach(std::move(reach))
        , m_later(std::move(later))
    {
        laterListenersHearAThrow = true;
        // The share is taken for the call only: one kept here would outlive
        // a listener's drop and keep the owner it ended alive.
        if (other)
            onOtherThread = [this, other] {
                if (const std::shared_ptr<Owner> owner = m_owner)
                    other(*owner, 0);
            };
        drop = [this] { m_owner.reset(); };
    }

    std::function<void()> listen(std::function<void()> heard) override
    {
        auto handle = m_signalOf(*m_owner).connect([heard](const auto&...) { heard(); });
        return [handle]() mutable { handle.reset(); };
    }
    void reach() override { m_reach(*m_owner, ++m_calls); }
    void later() override { (m_later ? m_later : m_reach)(*m_owner, ++m_calls); }

private:
    std::shared_ptr<Owner> m_owner;
    SignalOf m_signalOf;
    Step m_reach;
    Step m_later;
    int m_calls = 0;
};

/// A row of a handle signal point over a fresh `Owner` made by `make`.
template <typename Owner, typename SignalOf>
EmitterRow handleSignalRow(const char* name, std::function<std::shared_ptr<Owner>()> make, SignalOf signalOf,
                           std::function<void(Owner&, int)> reach, std::function<void(Owner&, int)> later = {},
                           std::function<void(Owner&, int)> other = {})
{
    return {name, [make, signalOf, reach, later, other] {
                return std::make_unique<HandleSignalPoint<Owner, SignalOf>>(make(), signalOf, reach, later, other);
            }};
}

/// A delivery point that is a boost signal (or a LazySignal) of an emitter
/// the point owns, made in a world of its own (a data tree, a stage) that
/// outlives it: `make` makes the emitter, `connect` connects a listener
/// that runs the function it is given; the steps are as those of
/// `QtSignalPoint`. A listener that drops the emitter destroys it.
template <typename World, typename Emitter>
class OwnedSignalPoint : public EmitterPoint
{
public:
    using Step = std::function<void(World&, Emitter&, int)>;
    using Connect = std::function<boost::signals2::connection(Emitter&, std::function<void()>)>;

    OwnedSignalPoint(std::unique_ptr<World> world, const std::function<std::unique_ptr<Emitter>(World&)>& make,
                     Connect connect, Step reach, Step again = {}, Step later = {})
        : m_world(std::move(world))
        , m_emitter(make(*m_world))
        , m_connect(std::move(connect))
        , m_reach(std::move(reach))
        , m_again(std::move(again))
        , m_later(std::move(later))
    {
        laterListenersHearAThrow = true; // our boost signals call every slot past a throw
        drop = [this] { m_emitter.reset(); };
    }

    World& world() { return *m_world; }
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_connect(*m_emitter, std::move(heard));
        return [connection]() mutable { connection.disconnect(); };
    }
    void reach() override { m_reach(*m_world, *m_emitter, ++m_calls); }
    void reachAgain() override { (m_again ? m_again : m_reach)(*m_world, *m_emitter, ++m_calls); }
    void later() override { (m_later ? m_later : m_reach)(*m_world, *m_emitter, ++m_calls); }

private:
    std::unique_ptr<World> m_world;
    std::unique_ptr<Emitter> m_emitter;
    Connect m_connect;
    Step m_reach;
    Step m_again;
    Step m_later;
    int m_calls = 0;
};

/// A row of an owned signal point over a fresh world and emitter.
template <typename World, typename Emitter>
EmitterRow ownedSignalRow(const char* name, std::function<std::unique_ptr<World>()> world,
                          std::function<std::unique_ptr<Emitter>(World&)> make,
                          typename OwnedSignalPoint<World, Emitter>::Connect connect,
                          typename OwnedSignalPoint<World, Emitter>::Step reach,
                          typename OwnedSignalPoint<World, Emitter>::Step again = {},
                          typename OwnedSignalPoint<World, Emitter>::Step later = {})
{
    return {name, [world, make, connect, reach, again, later] {
                return std::make_unique<OwnedSignalPoint<World, Emitter>>(world(), make, connect, reach, again,
                                                                          later);
            }};
}

/// A point whose deliveries come from the event loop, once the file in a
/// temporary folder grew: `reach` makes it grow and runs the events until a
/// listener of the point's own (`countDeliveries`, connected first) has
/// heard the delivery; a listener's exception comes out of the event loop.
class GrowingFilePoint : public EmitterPoint
{
public:
    GrowingFilePoint()
    {
        file = folder.filePath(QStringLiteral("watched.txt"));
        grow();
    }
    void reach() override
    {
        const int heard = m_heard;
        reachAgain();
        EXPECT_TRUE(TestSupport::waitUntil([&] { return m_heard > heard || m_dropped; }))
            << "the change was not delivered";
    }
    void reachAgain() override { grow(); }

protected:
    /// Connects the point's own listener, first of all.
    void countDeliveries()
    {
        m_off = listen([this] { ++m_heard; });
    }
    /// Tells the waits that the emitter is gone.
    void dropped() { m_dropped = true; }
    void grow()
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::Append));
        out.write("more");
    }

    QTemporaryDir folder;
    QString file;

private:
    int m_heard = 0;
    bool m_dropped = false;
    std::function<void()> m_off;
};

/// Runs one listener action at the row's delivery point and checks the
/// promises.
inline void meetListenerAction(const EmitterRow& row, const AnnouncementSlotEdit& action)
{
    const std::string name = action.name;
    std::unique_ptr<EmitterPoint> point = row.make();
    ASSERT_TRUE(point);
    int before = 0;
    int acting = 0;
    int after = 0;
    int added = 0;
    bool acted = false;
    bool ended = false;
    // Set once the drop has returned: an emitter announcing its own end
    // from its destructor still lives while it does.
    bool gone = false;
    auto wait = std::make_shared<OtherThreadWait>();
    std::function<void()> offActing;
    std::function<void()> offAfter;
    std::function<void()> offAdded;
    AnnouncementWorld world;
    if (point->drop) {
        world.dropEmitter = [&] {
            ended = true;
            point->drop();
            gone = true;
        };
        world.closeOwner = world.dropEmitter;
    }
    // The acting listener's count when the listeners changed: a change
    // takes effect from the next call (a step may make several).
    int actingAtChange = 0;
    int afterAtChange = 0;
    world.addSibling = [&] {
        actingAtChange = acting;
        offAdded = point->listen([&] { ++added; });
    };
    world.removeSibling = [&] {
        afterAtChange = after;
        if (offAfter)
            std::exchange(offAfter, nullptr)();
    };
    world.emitAgain = [&] { point->reachAgain(); };
    world.waitForOther = waitForOtherThread(wait, point->onOtherThread);
    std::function<void()> offBefore = point->listen([&] { ++before; });
    offActing = point->listen([&] {
        ++acting;
        if (std::exchange(acted, true))
            return;
        action.edit(world, [&] {
            actingAtChange = acting;
            if (offActing)
                std::exchange(offActing, nullptr)();
        });
    });
    // The listener after the acting one is never called on an emitter that
    // is gone (its call would read a destroyed object).
    offAfter = point->listen([&] {
        if (gone && (!point->isGone || point->isGone()))
            ADD_FAILURE() << "a listener was called after an earlier one ended the emitter";
        ++after;
    });
    // Every listener goes at the end, also when the emitter has gone (a
    // listener of a process-wide emitter outlives the case otherwise).
    struct TakeOff
    {
        std::vector<std::function<void()>*> offs;
        ~TakeOff()
        {
            for (std::function<void()>* off : offs)
                if (*off)
                    std::exchange(*off, nullptr)();
        }
    } takeOff{{&offAdded, &offAfter, &offActing, &offBefore}};

    if (action.throwsOut && point->exceptionReachesCaller) {
        EXPECT_THROW(point->reach(), std::runtime_error) << "the listener's exception reaches the caller";
    } else {
        EXPECT_NO_THROW(point->reach()) << "the emitter contains a listener's exception";
    }
    wait->join();
    EXPECT_TRUE(acted) << "the step reached the listeners";
    EXPECT_GE(before, 1);
    if (ended)
        return; // gone: the process lives, nothing is left to use
    if (action.throwsOut && point->laterListenersHearAThrow) {
        EXPECT_GE(after, 1) << "the listener after the one that threw heard the call";
    }
    if (name == "adds a sibling") {
        EXPECT_LE(added, acting - actingAtChange) << "a listener added from inside a call heard that call";
    } else if (!point->canRemove) {
        // Nothing was taken off.
    } else if (name == "removes a sibling") {
        // It may still hear the call under way (a dispatcher that calls a
        // snapshot of its listeners), not a later one.
        EXPECT_LE(after, afterAtChange + 1) << "a listener removed from inside a call was called again";
    } else if (name == "revokes itself") {
        EXPECT_EQ(acting, actingAtChange) << "a listener that took itself off was called again";
    }

    const int beforeHeard = before;
    const int actingHeard = acting;
    const int afterHeard = after;
    point->later();
    EXPECT_GT(before, beforeHeard) << "the emitter left is usable and heard";
    EXPECT_EQ(acting > actingHeard, name != "revokes itself" || !point->canRemove);
    EXPECT_EQ(after > afterHeard, name != "removes a sibling" || !point->canRemove);
    EXPECT_EQ(added > 0, name == "adds a sibling");
}

/// The test name of a case of a table over rows and `listenerActions`.
inline std::string emitterRowCaseName(const std::vector<EmitterRow>& rows,
                                      const testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& info)
{
    return tableCaseName(std::string(rows.at(std::get<0>(info.param)).name) + " "
                         + listenerActions().at(std::get<1>(info.param)).name);
}

} // namespace TestSupport

/// Defines the test suite `Suite` over every row of `rows()` (a function
/// answering the rows of an emitter table) against every listener action:
/// an emitter's table is its rows and this line.
#define KESTRUNE_LISTENER_ACTION_TABLE(Suite, rows)                                                             \
    class Suite : public testing::TestWithParam<std::tuple<std::size_t, std::size_t>>                         \
    {                                                                                                          \
    };                                                                                                         \
    TEST_P(Suite, TheEmitterKeepsItsPromises)                                                                  \
    {                                                                                                          \
        TestSupport::meetListenerAction(rows().at(std::get<0>(GetParam())),                                    \
                                        TestSupport::listenerActions().at(std::get<1>(GetParam())));           \
    }                                                                                                          \
    INSTANTIATE_TEST_SUITE_P(Rows, Suite,                                                                      \
                             testing::Combine(testing::Range<std::size_t>(0, rows().size()),                   \
                                              testing::Range<std::size_t>(0, TestSupport::listenerActions().size())), \
                             [](const auto& info) { return TestSupport::emitterRowCaseName(rows(), info); })
