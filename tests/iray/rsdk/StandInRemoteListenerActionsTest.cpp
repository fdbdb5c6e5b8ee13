// The renderer SDK stand-in's remote callbacks against every listener
// action (EmitterRowSlotEdits.h): a bridge session's state callbacks
// (IClient_session, told once a callback is added) and its bandwidth
// callbacks, and a cluster-manager connection's notification callbacks
// (ICluster_connection, told a change the manager sends and a reservation).
// The callbacks come from the stand-in's threads, so a listener's exception
// stops there; a listener that drops the emitter lets go of the session or
// connection, one that closes its owner lets go of the SDK instance too.
// The connection keeps its callbacks as long as it lives: its listeners
// cannot be taken off.
#include "../RendererTestSupport.h"

#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Neuray.h"
#include "platform/rsdk/Remote.h"

#include "support/EmitterRowSlotEdits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using namespace Ptv::IRay;

namespace {

/// The stand-in library, loaded for a case (as the other renderer tests
/// have it: the library goes between them), with its factory entry.
struct LoadedSdk
{
    LoadedSdk() : library(RendererTest::sdkDirectory())
    {
        entryLibrary.load(RendererTest::sdkDirectory() + "/libneuray.so");
        entry = reinterpret_cast<rsdk::FactoryEntry>(entryLibrary.symbol("mi_factory"));
        current() = this;
    }
    ~LoadedSdk()
    {
        current() = nullptr;
        entryLibrary.unload();
    }
    static LoadedSdk*& current()
    {
        static LoadedSdk* loaded = nullptr;
        return loaded;
    }

    RendererTest::SdkLibrary library;
    Ptv::Platform::DynamicLibrary entryLibrary;
    rsdk::FactoryEntry entry = nullptr;
};

/// An SDK instance with a cluster manager the user "ann" may connect to
/// (two nodes, one package), its bridge sessions reachable.
struct RemoteWorld
{
    RemoteWorld()
    {
        EXPECT_NE(control(), nullptr);
        neuray = rsdk::Handle<rsdk::INeuray>(static_cast<rsdk::INeuray*>(m_sdk->entry(rsdk::Iid::Neuray)));
        EXPECT_TRUE(neuray);
        EXPECT_TRUE(control()->configure_cluster_manager("manager9:8080", "ann", "pw"));
        EXPECT_TRUE(control()->add_software_package("package"));
        EXPECT_TRUE(control()->add_cluster_node("n1", "node9:1", nullptr));
        EXPECT_TRUE(control()->add_cluster_node("n2", "node9:2", nullptr));
        sessions = component<rsdk::IClient_session_factory>(rsdk::Iid::ClientSessionFactory);
        manager = component<rsdk::ICluster_manager>(rsdk::Iid::ClusterManager);
    }
    ~RemoteWorld()
    {
        settle();
        manager = {};
        sessions = {};
        neuray = {};
        // An instance let go on the stand-in's thread ends there: its last
        // steps may still run when the case is over.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (control()->live_handles() != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(control()->live_handles(), 0u) << "handles of the stand-in left alive";
    }
    static rsdk::IControl* control() { return LoadedSdk::current()->library.control(); }
    template <typename I>
    rsdk::Handle<I> component(rsdk::Iid id) const
    {
        return rsdk::Handle<I>(static_cast<I*>(neuray->get_api_component(id)));
    }
    /// Waits until the stand-in's threads ran what was queued (nothing
    /// once the instance is gone).
    void settle() const { control()->wait_for_threads(); }
    /// Ends the instance and its components (a listener closing the owner).
    void close()
    {
        manager = {};
        sessions = {};
        neuray = {};
    }

    /// First, so that the library goes last.
    std::unique_ptr<LoadedSdk> m_sdk = std::make_unique<LoadedSdk>();
    rsdk::Handle<rsdk::INeuray> neuray;
    rsdk::Handle<rsdk::IClient_session_factory> sessions;
    rsdk::Handle<rsdk::ICluster_manager> manager;
};

/// What a stand-in's thread waits on (20 s at most) until the driving
/// thread opens it.
class Latch
{
public:
    void open()
    {
        const std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void close()
    {
        const std::lock_guard lock(m_mutex);
        m_open = false;
    }
    /// Whether it was opened in time.
    bool wait()
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

/// A latch the first task of a bridge session's thread waits on, so that
/// the three listeners of a case are all added before the first is told.
class Gate final : public InterfaceImplement<rsdk::IClient_measure_bandwidth_callback>
{
public:
    void progress_callback(std::uint64_t, std::uint64_t) override { m_latch.wait(); }
    void result_callback(std::uint64_t, double) override {}
    void error_callback(std::int32_t) override { m_latch.wait(); }
    void open() { m_latch.open(); }

private:
    Latch m_latch;
};

class StateCallback final : public InterfaceImplement<rsdk::IClient_session_state_callback>
{
public:
    explicit StateCallback(std::function<void()> heard) : m_heard(std::move(heard)) {}
    void session_state_callback(std::int32_t) override { m_heard(); }

private:
    std::function<void()> m_heard;
};

class BandwidthCallback final : public InterfaceImplement<rsdk::IClient_measure_bandwidth_callback>
{
public:
    explicit BandwidthCallback(std::function<void()> heard) : m_heard(std::move(heard)) {}
    void progress_callback(std::uint64_t, std::uint64_t) override {}
    void result_callback(std::uint64_t, double) override { m_heard(); }
    void error_callback(std::int32_t) override { m_heard(); }

private:
    std::function<void()> m_heard;
};

class NotificationCallback final : public InterfaceImplement<rsdk::ICluster_notification_callback>
{
public:
    explicit NotificationCallback(std::function<void()> heard) : m_heard(std::move(heard)) {}
    void application_disconnected() override { m_heard(); }
    void cluster_changed() override { m_heard(); }
    void cluster_reserved() override { m_heard(); }
    void cluster_ready(bool) override { m_heard(); }

private:
    std::function<void()> m_heard;
};

/// The calls of a point's listeners under way on the stand-in's threads.
class ListenerCalls
{
public:
    /// `heard`, counted while it runs.
    static std::function<void()> counted(const std::shared_ptr<ListenerCalls>& calls, std::function<void()> heard)
    {
        return [calls, heard = std::move(heard)] {
            calls->enter();
            const struct Leave
            {
                ListenerCalls& calls;
                ~Leave() { calls.leave(); }
            } leave{*calls};
            heard();
        };
    }
    /// Whether the calls under way ended in time (20 s at most).
    bool waitForNone()
    {
        std::unique_lock lock(m_mutex);
        return m_ended.wait_for(lock, std::chrono::seconds(20), [this] { return m_count == 0; });
    }

private:
    void enter()
    {
        const std::lock_guard lock(m_mutex);
        ++m_count;
    }
    void leave()
    {
        const std::lock_guard lock(m_mutex);
        if (--m_count == 0)
            m_ended.notify_all();
    }
    std::mutex m_mutex;
    std::condition_variable m_ended;
    int m_count = 0;
};

/// The listeners of a point, in the order they were connected, each
/// taken off by its answer; safe to change from a listener's call on the
/// stand-in's thread.
template <typename Callback>
class Listeners
{
public:
    using Handle = rsdk::Handle<Callback>;
    Handle add(std::function<void()> heard)
    {
        Handle callback(new Callback(ListenerCalls::counted(m_calls, std::move(heard))));
        const std::lock_guard lock(m_mutex);
        m_callbacks.push_back(callback);
        return callback;
    }
    /// Waits until the stand-in's threads ran what was queued and no call
    /// of these listeners is under way: the wait for the threads returns at
    /// once when a listener has ended the instance, while it is still in
    /// its call (and the case's state it uses).
    void settle(const RemoteWorld& world)
    {
        world.settle();
        EXPECT_TRUE(m_calls->waitForNone()) << "a listener's call did not end";
    }
    /// Whether it was still listening.
    bool remove(Callback* callback)
    {
        const std::lock_guard lock(m_mutex);
        const auto found = std::find_if(m_callbacks.begin(), m_callbacks.end(),
                                        [&](const Handle& each) { return each.get() == callback; });
        if (found == m_callbacks.end())
            return false;
        m_callbacks.erase(found);
        return true;
    }
    std::vector<Handle> snapshot() const
    {
        const std::lock_guard lock(m_mutex);
        return m_callbacks;
    }
    void clear()
    {
        std::vector<Handle> gone;
        const std::lock_guard lock(m_mutex);
        gone.swap(m_callbacks);
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Handle> m_callbacks;
    std::shared_ptr<ListenerCalls> m_calls = std::make_shared<ListenerCalls>();
};

/// A bridge session's state callbacks: the step adds each listener afresh
/// (taking it off first when it was added before), and each is told once.
/// Another thread meanwhile adds and takes off a callback of its own.
class SessionStatePoint : public TestSupport::EmitterPoint
{
public:
    explicit SessionStatePoint(bool closes)
    {
        m_session = rsdk::Handle<rsdk::IClient_session>(m_world.sessions->open_session("bridge9", "token"));
        EXPECT_TRUE(m_session);
        exceptionReachesCaller = false;
        drop = [this, closes] {
            m_session = {};
            if (closes)
                m_world.close();
        };
        onOtherThread = [this] {
            const auto held = m_session;
            rsdk::Handle<StateCallback> own(new StateCallback([] {}));
            EXPECT_EQ(held->add_session_state_callback(own.get()), 0);
            EXPECT_EQ(held->remove_session_state_callback(own.get()), 0);
        };
    }
    ~SessionStatePoint() override
    {
        m_listeners.settle(m_world);
        if (m_session) {
            for (const auto& callback : m_listeners.snapshot())
                m_session->remove_session_state_callback(callback.get());
        }
        m_listeners.clear();
        m_session = {};
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const auto callback = m_listeners.add(std::move(heard));
        return [this, raw = callback.get()] {
            if (m_listeners.remove(raw) && m_session)
                m_session->remove_session_state_callback(raw);
        };
    }
    void reach() override
    {
        rsdk::Handle<Gate> gate(new Gate);
        EXPECT_EQ(m_session->measure_bandwidth(gate.get(), 0, 1, 1), 0);
        reachAgain();
        gate->open();
        m_listeners.settle(m_world);
    }
    void reachAgain() override
    {
        const auto session = m_session; // a listener may let go of it
        for (const auto& callback : m_listeners.snapshot()) {
            session->remove_session_state_callback(callback.get());
            EXPECT_EQ(session->add_session_state_callback(callback.get()), 0);
        }
    }

protected:
    RemoteWorld m_world;
    rsdk::Handle<rsdk::IClient_session> m_session;
    Listeners<StateCallback> m_listeners;
};

/// A bridge session's bandwidth measurement: the step measures once for
/// each listener; it cannot take one off, but a listener taken off is not
/// measured for again.
class SessionBandwidthPoint : public TestSupport::EmitterPoint
{
public:
    explicit SessionBandwidthPoint(bool closes)
    {
        m_session = rsdk::Handle<rsdk::IClient_session>(m_world.sessions->open_session("bridge9", "token"));
        EXPECT_TRUE(m_session);
        exceptionReachesCaller = false;
        drop = [this, closes] {
            m_session = {};
            if (closes)
                m_world.close();
        };
        onOtherThread = [this] {
            const auto held = m_session;
            rsdk::Handle<BandwidthCallback> own(new BandwidthCallback([] {}));
            EXPECT_EQ(held->measure_bandwidth(own.get(), 0, 1, 1), 0);
        };
    }
    ~SessionBandwidthPoint() override
    {
        m_listeners.settle(m_world);
        m_listeners.clear();
        m_session = {};
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const auto callback = m_listeners.add(std::move(heard));
        return [this, raw = callback.get()] { m_listeners.remove(raw); };
    }
    void reach() override
    {
        rsdk::Handle<Gate> gate(new Gate);
        EXPECT_EQ(m_session->measure_bandwidth(gate.get(), 0, 1, 1), 0);
        reachAgain();
        gate->open();
        m_listeners.settle(m_world);
    }
    void reachAgain() override
    {
        const auto session = m_session;
        for (const auto& callback : m_listeners.snapshot())
            EXPECT_EQ(session->measure_bandwidth(callback.get(), 0, 1, 1), 0);
    }

private:
    RemoteWorld m_world;
    rsdk::Handle<rsdk::IClient_session> m_session;
    Listeners<BandwidthCallback> m_listeners;
};

/// A cluster-manager connection's notifications: the step is a change the
/// manager sends (`cluster_changed`), or a reservation of the connection's
/// own (`cluster_reserved`, then `cluster_ready`); its callbacks stay as
/// long as it. Another thread meanwhile reads the manager's nodes.
/// A reservation holds a share of the connection for the call, so a
/// callback of the connection's first added waits until the step has
/// returned: a listener that drops the emitter then ends the connection.
class ConnectionPoint : public TestSupport::EmitterPoint
{
public:
    ConnectionPoint(bool closes, bool byReservation) : m_byReservation(byReservation)
    {
        std::int32_t error = 0;
        m_connection = rsdk::Handle<rsdk::ICluster_connection>(
            m_world.manager->connect("manager9:8080", "ann", "pw", &error));
        EXPECT_TRUE(m_connection) << error;
        const rsdk::Handle<NotificationCallback> gate(new NotificationCallback([latch = m_gate] {
            EXPECT_TRUE(latch->wait()) << "the step did not return";
        }));
        EXPECT_EQ(m_connection->add_notification_callback(gate.get()), 0);
        exceptionReachesCaller = false;
        canRemove = false;
        drop = [this, closes] {
            m_connection = {};
            if (closes)
                m_world.close();
        };
        onOtherThread = [this] {
            const auto held = m_connection;
            const rsdk::Handle<const rsdk::INode_list> nodes(held->get_node_list());
            EXPECT_EQ(nodes->get_length(), 2u);
        };
    }
    ~ConnectionPoint() override
    {
        m_listeners.settle(m_world);
        if (m_connection)
            m_connection->release_cluster();
        m_connection = {};
        m_listeners.settle(m_world);
        m_listeners.clear();
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        const auto callback = m_listeners.add(std::move(heard));
        EXPECT_EQ(m_connection->add_notification_callback(callback.get()), 0);
        return [] {};
    }
    void reach() override
    {
        m_gate->close();
        reachAgain();
        m_gate->open();
        m_listeners.settle(m_world);
    }
    void reachAgain() override
    {
        if (!m_byReservation) {
            EXPECT_TRUE(RemoteWorld::control()->send_cluster_notification(6, false));
            return;
        }
        const auto connection = m_connection;
        connection->release_cluster();
        std::int32_t error = 0;
        const rsdk::Handle<rsdk::ICluster> cluster(connection->reserve_cluster(1, "package", &error));
        EXPECT_TRUE(cluster) << error;
    }

private:
    std::shared_ptr<Latch> m_gate = std::make_shared<Latch>();
    RemoteWorld m_world;
    rsdk::Handle<rsdk::ICluster_connection> m_connection;
    Listeners<NotificationCallback> m_listeners;
    bool m_byReservation;
};

/// A row of a point made with `args`; the first tells whether a listener
/// that drops the emitter ends the SDK instance too.
template <typename Point, typename... Args>
TestSupport::EmitterRow row(const char* name, Args... args)
{
    return {name, [args...] { return std::unique_ptr<TestSupport::EmitterPoint>(std::make_unique<Point>(args...)); }};
}

const std::vector<TestSupport::EmitterRow>& rows()
{
    static const std::vector<TestSupport::EmitterRow> all = {
        row<SessionStatePoint>("IClient_session session_state_callback", false),
        row<SessionStatePoint>("IClient_session session_state_callback ending the instance", true),
        row<SessionBandwidthPoint>("IClient_session measure_bandwidth", false),
        row<SessionBandwidthPoint>("IClient_session measure_bandwidth ending the instance", true),
        row<ConnectionPoint>("ICluster_connection cluster_changed", false, false),
        row<ConnectionPoint>("ICluster_connection cluster_changed ending the instance", true, false),
        row<ConnectionPoint>("ICluster_connection reservation", false, true),
    };
    return all;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(StandInRemoteListenerActionsTest, rows);

// A notification callback that lets go of the last holders of the SDK
// instance, its connection among them, while the program holds nothing of
// it: the instance's threads end on the thread of the callback, which must
// end cleanly once the callback returns.
TEST(StandInRemoteCallbacksTest, ACallbackMayEndTheInstanceWhileNothingElseHoldsIt)
{
    const LoadedSdk sdk;
    ASSERT_NE(RemoteWorld::control(), nullptr);
    struct Holders
    {
        rsdk::Handle<rsdk::INeuray> neuray;
        rsdk::Handle<rsdk::ICluster_manager> manager;
        rsdk::Handle<rsdk::ICluster_connection> connection;
    };
    for (int round = 0; round < 3; ++round) {
        auto holders = std::make_shared<Holders>();
        holders->neuray = rsdk::Handle<rsdk::INeuray>(static_cast<rsdk::INeuray*>(sdk.entry(rsdk::Iid::Neuray)));
        ASSERT_TRUE(RemoteWorld::control()->configure_cluster_manager("manager9:8080", "ann", "pw"));
        holders->manager = rsdk::Handle<rsdk::ICluster_manager>(
            static_cast<rsdk::ICluster_manager*>(holders->neuray->get_api_component(rsdk::Iid::ClusterManager)));
        std::int32_t error = 0;
        holders->connection = rsdk::Handle<rsdk::ICluster_connection>(
            holders->manager->connect("manager9:8080", "ann", "pw", &error));
        ASSERT_TRUE(holders->connection) << error;

        std::mutex mutex;
        std::condition_variable changed;
        bool sent = false;
        bool ended = false;
        std::shared_ptr<Holders> kept = holders;
        rsdk::Handle<NotificationCallback> callback(new NotificationCallback([&] {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return sent; });
            std::shared_ptr<Holders> last = std::move(kept);
            lock.unlock();
            last.reset(); // the instance, its manager and the connection go here
            lock.lock();
            ended = true;
            changed.notify_all();
        }));
        ASSERT_EQ(holders->connection->add_notification_callback(callback.get()), 0);
        std::weak_ptr<Holders> watched = holders;
        holders.reset();
        ASSERT_TRUE(RemoteWorld::control()->send_cluster_notification(6, false));
        std::unique_lock lock(mutex);
        sent = true;
        changed.notify_all();
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return ended; }));
        lock.unlock();
        EXPECT_TRUE(watched.expired());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (RemoteWorld::control()->live_handles() != 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_EQ(RemoteWorld::control()->live_handles(), 0u);
    }
}

/// A notification callback that, once armed, stops the next thread taking
/// a reference of it until it is let go (20 s at most): the stand-in takes
/// one when it lists the callbacks it is about to tell.
class PausingCallback final : public InterfaceImplement<rsdk::ICluster_notification_callback>
{
public:
    std::uint32_t retain() const override
    {
        if (m_armed.exchange(false)) {
            m_reached.open();
            m_letGo.wait();
        }
        return InterfaceImplement::retain();
    }
    void application_disconnected() override {}
    void cluster_changed() override {}
    void cluster_reserved() override {}
    void cluster_ready(bool) override {}

    void arm() { m_armed = true; }
    /// Whether a thread stopped in it in time.
    bool waitReached() { return m_reached.wait(); }
    void letGo() { m_letGo.open(); }

private:
    mutable std::atomic<bool> m_armed{false};
    mutable Latch m_reached;
    mutable Latch m_letGo;
};

// A connection that ends on one thread while another thread, reserving a
// cluster through a second connection of the same user, is about to tell
// it: the teller found the connection before its end, and its callbacks
// are told nothing once the end has returned.
TEST(StandInRemoteCallbacksTest, AConnectionEndedWhileAReservationTellsItHearsNothingMore)
{
    RemoteWorld world;
    std::int32_t error = 0;
    rsdk::Handle<rsdk::ICluster_connection> ending(world.manager->connect("manager9:8080", "ann", "pw", &error));
    ASSERT_TRUE(ending) << error;
    const rsdk::Handle<rsdk::ICluster_connection> reserving(
        world.manager->connect("manager9:8080", "ann", "pw", &error));
    ASSERT_TRUE(reserving) << error;
    const rsdk::Handle<PausingCallback> pausing(new PausingCallback);
    std::atomic<bool> ended{false};
    std::atomic<int> toldAfterTheEnd{0};
    const rsdk::Handle<NotificationCallback> listening(new NotificationCallback([&] {
        if (ended)
            ++toldAfterTheEnd;
    }));
    ASSERT_EQ(ending->add_notification_callback(pausing.get()), 0);
    ASSERT_EQ(ending->add_notification_callback(listening.get()), 0);

    pausing->arm();
    std::thread teller([&] {
        std::int32_t code = 0;
        const rsdk::Handle<rsdk::ICluster> cluster(reserving->reserve_cluster(1, "package", &code));
        EXPECT_TRUE(cluster) << code;
    });
    const bool reached = pausing->waitReached();
    EXPECT_TRUE(reached) << "the reservation did not list the ending connection's callbacks";
    ending = {};
    ended = true;
    pausing->letGo();
    teller.join();
    world.settle();
    EXPECT_EQ(toldAfterTheEnd.load(), 0) << "a connection's callback was told after the connection ended";
    EXPECT_EQ(reserving->release_cluster(), 0);
}

// A bridge session's state callbacks that take themselves off from their
// call (on the stand-in's thread) while the driving thread adds and takes
// off callbacks of its own: the session's list of callbacks is changed on
// both threads (run under the thread sanitizer).
TEST(StandInRemoteSessionTest, CallbacksTakingThemselvesOffWhileTheDrivingThreadAddsOthers)
{
    RemoteWorld world;
    rsdk::Handle<rsdk::IClient_session> session(world.sessions->open_session("bridge9", "token"));
    ASSERT_TRUE(session);
    std::atomic<int> told{0};
    class Leaving final : public InterfaceImplement<rsdk::IClient_session_state_callback>
    {
    public:
        Leaving(rsdk::IClient_session* session, std::atomic<int>& told) : m_session(session), m_told(told) {}
        void session_state_callback(std::int32_t) override
        {
            m_session->remove_session_state_callback(this);
            ++m_told;
        }

    private:
        rsdk::IClient_session* m_session;
        std::atomic<int>& m_told;
    };
    std::vector<rsdk::Handle<Leaving>> leaving;
    for (int i = 0; i < 50; ++i)
        leaving.emplace_back(new Leaving(session.get(), told));
    for (const auto& callback : leaving) {
        ASSERT_EQ(session->add_session_state_callback(callback.get()), 0);
        rsdk::Handle<StateCallback> own(new StateCallback([] {}));
        EXPECT_EQ(session->add_session_state_callback(own.get()), 0);
        EXPECT_EQ(session->remove_session_state_callback(own.get()), 0);
    }
    world.settle();
    EXPECT_EQ(told.load(), 50);
    session = {};
    world.settle();
}
