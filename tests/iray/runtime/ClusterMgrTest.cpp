#include "../RendererTestSupport.h"

#include "iray/runtime/BridgeMgr.h"
#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/ClusterMgrData.h"
#include "iray/runtime/RemoteConnection.h"
#include "platform/rsdk/Remote.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Ptv::IRay;

namespace {

/// Records the cluster manager's signals by name, in order, while it lives.
class SignalLog
{
public:
    // The receiver object is the context of each connection, so they end with this log and no
    // lambda runs on a dead one. A signal emitted on another thread is queued to the receiver's
    // thread and recorded only once events are delivered.
    explicit SignalLog(ClusterMgr& manager)
    {
        QObject::connect(&manager, &ClusterMgr::signalClusterChanged, &m_receiver, [this] { names.push_back("cluster"); });
        QObject::connect(&manager, &ClusterMgr::signalConnectionChanged, &m_receiver,
                         [this] { names.push_back("connection"); });
        QObject::connect(&manager, &ClusterMgr::signalReservedNodesChanged, &m_receiver,
                         [this] { names.push_back("reserved"); });
        QObject::connect(&manager, &ClusterMgr::signalRemoteConnectionChanged, &m_receiver,
                         [this] { names.push_back("remote"); });
    }
    std::vector<std::string> names;

private:
    // Declared after names and therefore destroyed first: the connections are gone before the
    // vector they write to.
    QObject m_receiver;
};

// Sets up a manager that accepts one user, a software package and four nodes, so that a
// reservation can succeed. A test still has to connect first.
class ClusterMgrTest : public RendererTest::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererTest::RendererFixture::SetUp();
        ASSERT_TRUE(control()->configure_cluster_manager("manager7:8080", "bob", "pw2"));
        // Without a package a reservation fails, as ClusterWithoutPackageTest shows.
        ASSERT_TRUE(control()->add_software_package("render-package"));
        for (const char* name : {"n1", "n2", "n3", "n4"})
            ASSERT_TRUE(control()->add_cluster_node(name, "node7:8080", nullptr));
        // A pause lets the stand-in's threads answer instead of sleeping:
        // the reservation's budget passes in pauses, not seconds.
        cluster().setPollingPause([this](std::chrono::milliseconds) { control()->wait_for_threads(); });
    }
    ClusterMgr& cluster() const { return *context().getClusterMgr().lock(); }
    /// Lets the stand-in's threads finish and delivers what they queued.
    void settle() const
    {
        // The order matters: the threads may still queue events while they run, and events
        // delivered before the wait would miss those.
        control()->wait_for_threads();
        QCoreApplication::sendPostedEvents();
    }
    /// The manager answers at the address (and takes the user) from now on.
    void connectAs(const std::string& address, const std::string& user, const std::string& password)
    {
        ASSERT_TRUE(control()->configure_cluster_manager(address.c_str(), user.c_str(), password.c_str()));
        cluster().setServerAddress(address);
        cluster().setCredentials(user, password);
        ASSERT_EQ(cluster().connect(), 0);
        // Signals left over from connecting are delivered here, so a SignalLog made afterwards
        // starts with the test's own actions.
        settle();
    }
};

// Keeps the fractions a reservation reports and answers each report with the same fixed choice.
// True asks the reservation to stop.
class CountingProgress final : public ClusterMgr::ReservationProgress
{
public:
    explicit CountingProgress(bool cancel) : m_cancel(cancel) {}
    bool progress(float fraction) override
    {
        // Recorded before the answer, so the report that cancels is counted too.
        fractions.push_back(fraction);
        return m_cancel;
    }
    std::vector<float> fractions;

private:
    bool m_cancel;
};

TEST_F(ClusterMgrTest, ConnectResultsAndSignals)
{
    SignalLog signals(cluster());
    cluster().setServerAddress("manager7:8080");
    cluster().setCredentials("bob", "wrong");
    m_sink->clear();
    // 12 means the manager was reached but refused the user; 11 below means that no connection
    // came about.
    EXPECT_EQ(cluster().connect(), 12);
    EXPECT_TRUE(m_sink->contains("The authentication failed. Please check user name and password.", 1));
    EXPECT_FALSE(cluster().isConnected());
    cluster().setServerAddress("elsewhere");
    EXPECT_EQ(cluster().connect(), 11);
    EXPECT_TRUE(m_sink->contains("Connection Failed. Please check the server address.", 1));
    // Delivers whatever might be queued, so that the empty list really means that neither failure
    // was announced.
    settle();
    EXPECT_TRUE(signals.names.empty());

    // Another failure of the SDK is a failed connection as well.
    control()->script_result("ICluster_manager::connect", -9);
    EXPECT_EQ(cluster().connect(), 11);
    // Unlike the two failures before, this one does announce a cluster change, though still no
    // connection change.
    EXPECT_EQ(signals.names, (std::vector<std::string>{"cluster"}));
    signals.names.clear();

    cluster().setServerAddress("manager7:8080");
    cluster().setCredentials("bob", "pw2");
    EXPECT_EQ(cluster().connect(), 0);
    EXPECT_TRUE(cluster().isConnected());
    EXPECT_EQ(signals.names, (std::vector<std::string>{"connection", "cluster"}));
    signals.names.clear();
    // Connecting again first drops the held connection.
    EXPECT_EQ(cluster().connect(), 0);
    // The first "connection" is the held one being dropped; "connection" and "cluster" then belong
    // to the new one, as in the plain connect above.
    EXPECT_EQ(signals.names, (std::vector<std::string>{"connection", "connection", "cluster"}));
    for (const std::string& text : m_sink->texts())
        EXPECT_EQ(text.find("pw2"), std::string::npos) << text;
}

TEST_F(ClusterMgrTest, ReservationConfiguresTheBridge)
{
    struct Case
    {
        std::string server;
        std::string user;
        std::string password;
        std::string url;
    };
    // The nodes are registered with port 8080. A secure server address turns that into wss and
    // port 443, a plain one keeps ws and 8080.
    const std::vector<Case> cases = {{"wss://manager7", "ada", "pw", "wss://node7:443/bridge"},
                                     {"manager7:8080", "bob", "pw2", "ws://node7:8080/bridge"}};
    for (const Case& c : cases) {
        // Each round reconfigures the manager for its own address and user, which works because
        // the round before ended disconnected.
        connectAs(c.server, c.user, c.password);
        SignalLog signals(cluster());
        ASSERT_EQ(cluster().reserveCluster(2, nullptr), 0) << c.server;
        settle();
        // Only the presence of these two signals is asked for, not their order or number.
        EXPECT_NE(std::find(signals.names.begin(), signals.names.end(), "reserved"), signals.names.end());
        EXPECT_NE(std::find(signals.names.begin(), signals.names.end(), "remote"), signals.names.end());
        EXPECT_EQ(context().getBridgeMgr().lock()->getApplicationURL(), c.url);
        const auto remote = cluster().getRemoteConnection();
        EXPECT_EQ(remote->getBridgeAddress(), c.url);
        EXPECT_EQ(remote->getSecurityToken(), context().getBridgeMgr().lock()->getSecurityToken());
        // The test never sets a token, so a non-empty one shows that the manager supplied it while
        // setting up the bridge.
        EXPECT_FALSE(remote->getSecurityToken().empty());
        EXPECT_TRUE(cluster().isClusterReady());
        std::uint32_t count = 0;
        EXPECT_EQ(cluster().getNodeCount(count), 0);
        EXPECT_EQ(count, 2u);

        std::int32_t own = -1, free = -1, total = -1;
        EXPECT_EQ(cluster().getNodeUsage(own, free, total), 0);
        // Four nodes are registered and two of them reserved: 2 own, 2 free, 4 in total.
        EXPECT_EQ((std::vector<std::int32_t>{own, free, total}), (std::vector<std::int32_t>{2, 2, 4}));

        std::vector<ClusterMgr::NodeInfo> nodes;
        EXPECT_TRUE(cluster().getNodes(nodes));
        // getNodes appends to the list. Two calls for two reserved nodes give 4 entries, and entry
        // 2 repeats entry 0; a caller that wants a fresh list has to clear it first.
        EXPECT_TRUE(cluster().getNodes(nodes));
        ASSERT_EQ(nodes.size(), 4u);
        EXPECT_EQ(nodes[0].name, nodes[2].name);
        EXPECT_EQ(nodes[0].address, "node7:8080");

        std::int32_t bits = 0;
        EXPECT_TRUE(cluster().measureBandwidth(bits));
        EXPECT_EQ(bits, 16000);

        signals.names.clear();
        EXPECT_EQ(cluster().releaseCluster(), 0);
        EXPECT_EQ(signals.names, (std::vector<std::string>{"reserved"}));
        EXPECT_FALSE(cluster().getNodes(nodes));
        m_sink->clear();
        // Releasing with nothing reserved counts as success and leaves only a log line.
        EXPECT_EQ(cluster().releaseCluster(), 0);
        EXPECT_TRUE(m_sink->contains("No cluster running.", 0));
        EXPECT_EQ(cluster().disconnect(), 0);
    }
}

TEST_F(ClusterMgrTest, ReservationFailures)
{
    // Without a connection, reserving, releasing and asking for the usage all answer 3.
    EXPECT_EQ(cluster().reserveCluster(1, nullptr), 3);
    EXPECT_EQ(cluster().releaseCluster(), 3);
    std::int32_t own = 0, free = 0, total = 0;
    EXPECT_EQ(cluster().getNodeUsage(own, free, total), 3);
    std::int32_t bits = 77;
    EXPECT_FALSE(cluster().measureBandwidth(bits));
    // A failed measurement leaves the caller's variable as it was.
    EXPECT_EQ(bits, 77);

    connectAs("manager7:8080", "bob", "pw2");
    m_sink->clear();
    // Nine nodes are asked for and four exist.
    EXPECT_EQ(cluster().reserveCluster(9, nullptr), 5);
    EXPECT_TRUE(m_sink->contains("No nodes were available.", 1));
    // A scripted SDK result holds for one call, so each has to be set just before the call it is
    // meant for. The manager turns the SDK's codes into its own: -3 becomes 7 and -17 becomes 4.
    control()->script_result("ICluster_connection::reserve_cluster", -3);
    EXPECT_EQ(cluster().reserveCluster(1, nullptr), 7);
    EXPECT_TRUE(m_sink->contains("The connection to the cluster manager broke down.", 1));
    control()->script_result("ICluster_connection::reserve_cluster", -17);
    EXPECT_EQ(cluster().reserveCluster(1, nullptr), 4);
    // With no script left the reservation goes through, and the next one meets a running cluster.
    ASSERT_EQ(cluster().reserveCluster(1, nullptr), 0);
    EXPECT_EQ(cluster().reserveCluster(1, nullptr), 6);
    EXPECT_TRUE(m_sink->contains("There was already running cluster.Release that first.", 1));
    control()->script_result("ICluster_connection::release_cluster", -1);
    // The manager tells SDK failures of a release apart: -1 is reported as 10, the other code
    // below as 1.
    EXPECT_EQ(cluster().releaseCluster(), 10);
    EXPECT_TRUE(m_sink->contains("Cluster can't be released.", 1));
    control()->script_result("ICluster_connection::release_cluster", 4);
    EXPECT_EQ(cluster().releaseCluster(), 1);
    EXPECT_EQ(cluster().releaseCluster(), 0);
    settle();
}

// Built on the plain fixture because the setup of ClusterMgrTest registers a package, which must
// be absent here.
class ClusterWithoutPackageTest : public RendererTest::RendererFixture
{
};

TEST_F(ClusterWithoutPackageTest, ReservationWithoutPackageReservesNothing)
{
    ASSERT_TRUE(control()->configure_cluster_manager("manager7", "bob", "pw2"));
    ASSERT_TRUE(control()->add_cluster_node("n1", "node7", nullptr));
    const auto cluster = context().getClusterMgr().lock();
    cluster->setServerAddress("manager7");
    cluster->setCredentials("bob", "pw2");
    ASSERT_EQ(cluster->connect(), 0);
    EXPECT_EQ(cluster->reserveCluster(1, nullptr), ClusterMgr::ReservationFailed);
    std::int32_t own = -1, free = -1, total = -1;
    EXPECT_EQ(cluster->getNodeUsage(own, free, total), 0);
    // The one node is still free, so the failed reservation has not kept it.
    EXPECT_EQ(free, 1);
    // The same two steps as settle in ClusterMgrTest, which this fixture does not have, and in the
    // same order.
    control()->wait_for_threads();
    QCoreApplication::sendPostedEvents();
}

TEST_F(ClusterMgrTest, UnreachableBridgeIsAFailedReservation)
{
    connectAs("manager7:8080", "bob", "pw2");
    ASSERT_TRUE(control()->set_bridge_reachable(false));
    SignalLog signals(cluster());
    CountingProgress cancelAtOnce(true);
    // The bridge cannot be reached, so the reservation waits for it and reports progress. The
    // first report comes at fraction 0, and its answer ends the wait at once.
    EXPECT_EQ(cluster().reserveCluster(1, &cancelAtOnce), ClusterMgr::ReservationCancelled);
    ASSERT_EQ(cancelAtOnce.fractions.size(), 1u);
    EXPECT_EQ(cancelAtOnce.fractions[0], 0.0f);
    settle();
    // Starts at a value other than 0, so the check proves that the call wrote the count.
    std::uint32_t count = 7;
    cluster().getNodeCount(count);
    EXPECT_EQ(count, 0u) << "the cluster of a cancelled reservation is released";

    CountingProgress patient(false);
    EXPECT_EQ(cluster().reserveCluster(1, &patient), ClusterMgr::BridgeUnreachable);
    // Fifty reports with a last fraction of at most 0.98 fit steps of 1/50 from 0/50 to 49/50. A
    // wait that gives up never reports completion.
    EXPECT_EQ(patient.fractions.size(), 50u);
    EXPECT_LE(patient.fractions.back(), 0.98f);
    settle();
    cluster().getNodeCount(count);
    EXPECT_EQ(count, 0u);
}

TEST_F(ClusterMgrTest, NotificationsAndRemoteConnection)
{
    connectAs("wss://manager7", "ada", "pw");
    ASSERT_EQ(cluster().reserveCluster(1, nullptr), 0);
    settle();
    SignalLog signals(cluster());
    // A new record takes the current URL and token over its own values and
    // sets the proxy.
    auto record = std::make_shared<RemoteConnection>();
    record->setBridgeAddress("ws://stale");
    record->setProxyAddress("proxy:3128");
    record->setProxyUserName("puser");
    record->setProxyPassword("ppass");
    cluster().setRemoteConnection(record);
    EXPECT_EQ(record->getBridgeAddress(), "wss://node7:443/bridge");
    // The manager keeps the very object it was given, not a copy, so its owner sees the URL that
    // was written into it.
    EXPECT_EQ(cluster().getRemoteConnection(), record);
    // A null record is ignored: the list below holds one "remote", from the call before.
    cluster().setRemoteConnection(nullptr);
    EXPECT_EQ(signals.names, (std::vector<std::string>{"remote"}));

    signals.names.clear();
    m_sink->clear();
    ASSERT_TRUE(control()->send_cluster_notification(8, false));
    ASSERT_TRUE(control()->send_cluster_notification(6, false));
    ASSERT_TRUE(control()->send_cluster_notification(7, false));
    // All three notifications are sent before this one settle. The exact list below therefore also
    // shows that none was lost and in which order the signals came.
    settle();
    EXPECT_TRUE(m_sink->contains("Cluster is NOT Fully started and connected", 0));
    EXPECT_EQ(signals.names, (std::vector<std::string>{"cluster", "remote", "cluster"}));

    signals.names.clear();
    ASSERT_TRUE(control()->send_cluster_notification(5, false));
    settle();
    EXPECT_TRUE(m_sink->contains("Application was disconnected.", 1));
    // The notification alone ends the connection; nobody called disconnect.
    EXPECT_FALSE(cluster().isConnected());
    EXPECT_EQ(signals.names, (std::vector<std::string>{"connection", "cluster"}));
    for (const std::string& text : m_sink->texts())
        EXPECT_EQ(text.find("ppass"), std::string::npos) << text;
}

TEST_F(ClusterMgrTest, ConnectFindsARunningCluster)
{
    connectAs("manager7:8080", "bob", "pw2");
    ASSERT_EQ(cluster().reserveCluster(1, nullptr), 0);
    settle();
    // Disconnecting does not release the nodes. The cluster keeps running, and the next connect
    // finds it.
    EXPECT_EQ(cluster().disconnect(), 0);
    SignalLog signals(cluster());
    EXPECT_EQ(cluster().connect(), 0);
    // "remote" comes first: the bridge is configured for the found cluster before the connection
    // is announced.
    EXPECT_EQ(signals.names, (std::vector<std::string>{"remote", "connection", "cluster"}));
    EXPECT_EQ(cluster().releaseCluster(), 0);
    settle();
}

TEST_F(ClusterMgrTest, SecureServersGetASecureBridge)
{
    struct Case
    {
        std::string server;
        std::string node;
        std::string url;
    };
    // https counts as secure just like wss, and a secure server replaces the node's port with 443.
    // The last case is a server merely named "ws": it is treated as plain, and a node without a
    // port gets none added.
    const std::vector<Case> cases = {{"wss://manager7", "node7:8080", "wss://node7:443/bridge"},
                                     {"https://manager7", "node7:8080", "wss://node7:443/bridge"},
                                     {"manager7:8080", "node7:8080", "ws://node7:8080/bridge"},
                                     {"ws", "node7", "ws://node7/bridge"}};
    for (const Case& c : cases)
        EXPECT_EQ(ClusterMgrData::bridgeApplicationUrl(c.server, c.node), c.url) << c.server;
}

} // namespace

// A slot of the remote connection's change that waits for another thread
// asking the manager whether it is connected: announced while the bridge's
// configuration held the manager's mutex, the other thread waited for the
// mutex and the slot for the other thread, for good. The announcement now
// comes once the mutex is let go, in the same order. Bounded by a time-out:
// a thread that has not returned by then is left (with what it uses) and
// the test fails.
TEST_F(ClusterMgrTest, ASlotMayWaitForAThreadAskingTheManager)
{
    connectAs("manager7:8080", "bob", "pw2");
    ASSERT_EQ(cluster().reserveCluster(1, nullptr), 0);
    settle();
    // Leaves a cluster running without a connection, so that the connect below configures the
    // bridge again and announces the remote connection.
    EXPECT_EQ(cluster().disconnect(), 0);
    struct Round
    {
        std::atomic<bool> otherReturned{false};
        std::atomic<bool> gaveUp{false};
        std::thread other;
    };
    // Shared between the test, the slot and the thread, because a stuck thread can outlive the
    // test body.
    auto shared = std::make_shared<Round>();
    const std::shared_ptr<ClusterMgr> manager = context().getClusterMgr().lock();
    QObject receiver;
    QObject::connect(manager.get(), &ClusterMgr::signalRemoteConnectionChanged, &receiver, [shared, manager] {
        // Only the first announcement starts a thread. Assigning to a std::thread that is still
        // joinable would end the program.
        if (shared->other.joinable())
            return;
        shared->other = std::thread([shared, manager] {
            (void)manager->isConnected();
            shared->otherReturned = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The slot runs directly on the thread that called connect, so this loop holds up connect
        // itself until the other thread has its answer or the time is over.
        while (!shared->otherReturned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        shared->gaveUp = !shared->otherReturned;
    });
    SignalLog signals(*manager);
    EXPECT_EQ(manager->connect(), 0);
    if (shared->gaveUp) {
        ADD_FAILURE() << "the other thread's question did not return";
        // Needed before the Round can be let go: destroying a joinable std::thread ends the
        // program.
        shared->other.detach();
        new std::shared_ptr<Round>(std::move(shared)); // kept for the stuck thread
        return;
    }
    ASSERT_TRUE(shared->other.joinable()) << "the remote connection's change was not announced";
    shared->other.join();
    EXPECT_EQ(signals.names, (std::vector<std::string>{"remote", "connection", "cluster"}));
    // After the join the thread is no longer joinable, so the slot's guard would let a further
    // announcement start another one that nobody joins. The slot is removed before the release for
    // that reason.
    QObject::disconnect(manager.get(), nullptr, &receiver, nullptr);
    EXPECT_EQ(manager->releaseCluster(), 0);
    settle();
}
