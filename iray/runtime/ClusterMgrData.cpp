/*
 * Drives the remote cluster through the SDK: connecting, reserving, pointing the bridge client at
 * the first node, probing sessions and measuring bandwidth. Callers' threads and the SDK's
 * notification thread share the connection, URL and credentials under one mutex, taken through
 * Hold. Log lines and remote connection changes raised while a thread holds it are kept and told
 * after the outermost hold ends, so listeners can call back in. Long waits run without the mutex,
 * because the notification that supplies the bridge URL needs it. LifeGuard checks cover listeners
 * that destroy this object during a call.
 */
#include "iray/runtime/ClusterMgrData.h"

#include "core/LifeGuard.h"

#include "iray/runtime/BandwithCallback.h"
#include "iray/runtime/IRayContext.h"
#include "iray/runtime/LogMgr.h"
#include "iray/runtime/SessionConnectionListener.h"
#include "iray/types/MDLText.h"

#include <chrono>
#include <exception>
#include <limits>
#include <utility>

namespace Ptv::IRay {

namespace {

// The reservation's time budget and its step, in milliseconds.
constexpr int reservationBudgetMs = 5000;
// 5000 / 100 gives 50 looks at the bridge for one reservation.
constexpr int reservationStepMs = 100;
// Polling steps and upper limits of the waits for the SDK's callbacks; a
// bridge that never answers must not hold the manager (and its mutex) for
// good.
constexpr int sessionTestStepMs = 200;
constexpr int sessionTestLimitMs = 10000;
constexpr int bandwidthSessionStepMs = 50;
constexpr int bandwidthSessionLimitMs = 10000;
constexpr int bandwidthResultStepMs = 500;
constexpr int bandwidthResultLimitMs = 60000;

// Building a std::string from a null pointer is undefined, so SDK texts pass through here first
// and null becomes empty.
std::string clusterText(const char* text)
{
    return text ? text : "";
}

} // namespace

ClusterMgrData::ClusterMgrData(Context* context) : m_sdkLibrary(sdkLibraryLeaseOf(context)), m_context(context)
{
    // Guarantees a remote connection from the start. setRemoteConnection() ignores null, so the
    // member is not reset to null later.
    setRemoteConnection(std::make_shared<RemoteConnection>());
}

ClusterMgrData::~ClusterMgrData() = default;

std::shared_ptr<const SdkLibraryLease> ClusterMgrData::shutDown()
{
    // The release and the disconnection take the lock themselves and
    // announce their changes outside it: a slot may call back in.
    RemoteConnection::SPtr remote;
    {
        const Hold lock(*this);
        remote = m_remoteConnection;
    }
    // The cluster has to go before the connection: after disconnect(), releaseCluster() would find
    // no connection and return NotConnected.
    if (remote && remote->releaseClusterOnExit())
        releaseCluster();
    if (remote && remote->disconnectOnExit())
        disconnect();
    // Without disconnectOnExit() the connection is still held here. Its handle is dropped all the
    // same, outside the lock as in disconnect(), so that no SDK object outlives the library share
    // returned below.
    rsdk::Handle<rsdk::ICluster_connection> remaining;
    {
        const Hold lock(*this);
        remaining = std::move(m_connection);
    }
    remaining = {};
    return std::move(m_sdkLibrary);
}

// Only the lookup is locked. The returned handle keeps its own reference, so callers can query the
// cluster after the lock is gone, even if another thread disconnects meanwhile.
rsdk::Handle<rsdk::ICluster> ClusterMgrData::currentCluster() const
{
    const Hold lock(*this);
    return m_connection ? rsdk::Handle<rsdk::ICluster>(m_connection->get_cluster()) : rsdk::Handle<rsdk::ICluster>();
}

// The const cast lets const getters take the lock and keep log lines for later.
ClusterMgrData::Hold::Hold(const ClusterMgrData& data) : m_data(const_cast<ClusterMgrData*>(&data))
{
    m_data->m_mutex.lock();
    // Holds nest on one thread, as when measureBandwidth() calls isConnected(). Only the step from
    // depth 0 to 1 records the thread, which log() and announceRemoteConnection() compare with
    // their own.
    if (m_data->m_holdDepth++ == 0)
        m_data->m_holder = std::this_thread::get_id();
}

ClusterMgrData::Hold::~Hold()
{
    release();
}

void ClusterMgrData::Hold::release()
{
    // An early release() makes the destructor's call a no-op, so each hold unlocks exactly once.
    if (!std::exchange(m_held, false))
        return;
    // An inner hold gives back just its own level. With depth 2 it drops to 1, the mutex stays
    // with this thread, and the kept lines wait for the outer hold.
    if (--m_data->m_holdDepth > 0) {
        m_data->m_mutex.unlock();
        return;
    }
    // Holder, lines and flag are taken over while the mutex is still locked; once it is open,
    // another thread may start its own hold and fill them again.
    m_data->m_holder = std::thread::id();
    auto lines = std::move(m_data->m_keptLines);
    m_data->m_keptLines.clear();
    const bool remoteConnectionChanged = std::exchange(m_data->m_keptRemoteConnectionChange, false);
    m_data->m_mutex.unlock();
    // A listener called from here may destroy the data, so nothing in this function touches m_data
    // afterwards.
    if (!lines.empty() || remoteConnectionChanged)
        m_data->tellKept(std::move(lines), remoteConnectionChanged);
}

// Delivers what a finished hold has kept: first the log lines in their order, then at most one
// signal. Returns false once the object has been destroyed on the way.
bool ClusterMgrData::tellKept(std::vector<std::pair<std::string, int>> lines, bool remoteConnectionChanged)
{
    const Core::LifeGuard alive(this);
    // The lines were passed by value, so the loop's references stay valid even if a log listener
    // ends this object.
    for (const auto& [text, level] : lines) {
        log(text, level);
        if (!alive)
            return false;
    }
    if (!remoteConnectionChanged)
        return true;
    // Told at the end of a hold, which may be a scope's end: a slot's
    // exception stops here.
    std::string failure;
    // Hold's destructor reaches this code, and an exception leaving a destructor ends the program.
    try {
        Q_EMIT signalRemoteConnectionChanged();
    } catch (const std::exception& exception) {
        failure = exception.what();
    } catch (...) {
        failure = "an exception of an unknown type";
    }
    // The failure may be logged only if the object outlived the slot that threw, since log() reads
    // members.
    if (!alive)
        return false;
    if (!failure.empty())
        log("A listener of the cluster manager failed: " + failure, 1);
    return true;
}

void ClusterMgrData::log(const std::string& text, int level) const
{
    // No lock is needed for this test: a thread can find its own id here only if it set it itself
    // and still holds the mutex. A line logged during a hold is kept, because a log listener
    // calling back in from another thread would otherwise wait on this one.
    if (m_holder.load() == std::this_thread::get_id()) {
        auto* self = const_cast<ClusterMgrData*>(this);
        self->m_keptLines.emplace_back(text, level);
        return;
    }
    // The SDK's notifications log on its thread, and the manager's
    // operations answer codes.
    if (m_context && m_context->getLogMgr())
        m_context->getLogMgr()->logContained(text.c_str(), nullptr, level);
}

void ClusterMgrData::announceRemoteConnection()
{
    if (m_holder.load() == std::this_thread::get_id()) {
        // A flag rather than a counter: several changes within one hold are told as a single
        // signal.
        m_keptRemoteConnectionChange = true;
        return;
    }
    Q_EMIT signalRemoteConnectionChanged();
}

template<class Flag>
bool ClusterMgrData::pollUntil(Flag&& flag, int stepMs, int limitMs)
{
    // The steady clock keeps the limit independent of changes to the system time. The limit is
    // tested between pauses, so a wait can overrun it by about one step.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    // The flag is looked at before the deadline. An answer already there costs no pause, and one
    // that arrives during the last pause still counts.
    while (!flag()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        m_pause(std::chrono::milliseconds(stepMs));
    }
    return true;
}

// Registers a listener, waits for the session to settle, runs the given function and unregisters.
// An empty handle means the SDK refused the listener and the function was not run.
template<class WhileListening>
rsdk::Handle<SessionConnectionListener> ClusterMgrData::listenToSession(rsdk::IClient_session& session, int stepMs,
                                                                        int limitMs, WhileListening&& whileListening)
{
    rsdk::Handle<SessionConnectionListener> listener(new SessionConnectionListener);
    if (session.add_session_state_callback(listener.get()) != 0)
        return {};
    pollUntil([&] { return listener->isFinished(); }, stepMs, limitMs);
    // Runs after a timeout too, as the poll's result is not passed on; a function that needs an
    // open session must ask isConnected(). The listener stays registered until it returns, and the
    // call is synchronous, so it may capture locals by reference.
    whileListening(std::as_const(*listener));
    session.remove_session_state_callback(listener.get());
    return listener;
}

std::int32_t ClusterMgrData::setServerAddress(const std::string& address)
{
    const Hold lock(*this);
    m_serverAddress = address;
    return 0;
}

std::string ClusterMgrData::getServerAddress() const
{
    const Hold lock(*this);
    return m_serverAddress;
}

std::int32_t ClusterMgrData::setCredentials(const std::string& user, const std::string& password)
{
    const Hold lock(*this);
    m_userName = user;
    m_password = password;
    return 0;
}

std::int32_t ClusterMgrData::getCredentials(std::string& user, std::string& password) const
{
    const Hold lock(*this);
    user = m_userName;
    password = m_password;
    return 0;
}

std::int32_t ClusterMgrData::connect()
{
    // Called before the lock is taken: disconnect() must drop the old connection and announce its
    // end with the mutex free.
    disconnect();
    Hold lock(*this);
    const auto manager = apiComponent<rsdk::ICluster_manager>(m_context);
    if (!manager) {
        // Releasing first lets the line go out directly instead of being kept. The failure
        // branches below do the same.
        lock.release();
        log("Connection Failed. The renderer offers no cluster manager.", 1);
        return ClusterMgr::ConnectionFailed;
    }
    std::int32_t error = 0;
    m_connection = rsdk::Handle<rsdk::ICluster_connection>(
        manager->connect(m_serverAddress.c_str(), m_userName.c_str(), m_password.c_str(), &error));
    if (error == -2) {
        m_connection = {};
        lock.release();
        log("The authentication failed. Please check user name and password.", 1);
        return ClusterMgr::AuthenticationFailed;
    }
    if (error == -1) {
        m_connection = {};
        lock.release();
        log("Connection Failed. Please check the server address.", 1);
        return ClusterMgr::ConnectionFailed;
    }
    if (error != 0) {
        // Any other failure of the SDK is a failed connection too.
        m_connection = {};
        lock.release();
        log("Connection Failed (error " + std::to_string(error) + ").", 1);
        Q_EMIT signalClusterChanged();
        return ClusterMgr::ConnectionFailed;
    }
    if (m_connection) {
        // From here on the SDK can call the notification methods of this object from its own
        // thread. They wait for the mutex until this hold ends.
        m_connection->add_notification_callback(this);
        const rsdk::Handle<rsdk::ICluster> cluster(m_connection->get_cluster());
        // The manager may already have a cluster for this connection; its bridge is then set up
        // without a new reservation.
        if (cluster)
            configureBridge(cluster.get());
    }
    // The end of the hold announces what the bridge's configuration kept:
    // a slot may end the manager, there and at each signal.
    const Core::LifeGuard alive(this);
    lock.release();
    if (!alive)
        return ClusterMgr::Success;
    // Signals are emitted after the release, so a slot that calls isConnected() or getNodes()
    // doesn't meet a locked mutex. The guard is asked again before the second one, as the first
    // slot may have destroyed the object.
    Q_EMIT signalConnectionChanged();
    if (alive)
        Q_EMIT signalClusterChanged();
    return ClusterMgr::Success;
}

std::int32_t ClusterMgrData::disconnect()
{
    rsdk::Handle<rsdk::ICluster_connection> dropped;
    {
        const Hold lock(*this);
        dropped = std::move(m_connection);
    }
    // Released outside the lock: the SDK waits for a notification it is
    // delivering, which may be waiting for the lock.
    const bool held = dropped.isValid();
    dropped = {};
    if (held)
        Q_EMIT signalConnectionChanged();
    return 0;
}

bool ClusterMgrData::isConnected() const
{
    const Hold lock(*this);
    return m_connection.isValid();
}

QStringList ClusterMgrData::getPackageNames() const
{
    const Hold lock(*this);
    QStringList names;
    if (!m_connection)
        return names;
    const std::size_t count = m_connection->get_software_packages_length();
    for (std::size_t i = 0; i < count; ++i) {
        const rsdk::Handle<const rsdk::ISoftware_package> package(m_connection->get_software_package(i));
        if (package)
            names.append(QString::fromUtf8(clusterText(package->get_name())));
    }
    return names;
}

// Works in two phases: the reservation itself under the lock, then the wait for the bridge without
// it. During the wait cluster_reserved() can take the mutex and store the URL that
// testBridgeSession() tries.
std::int32_t ClusterMgrData::reserveCluster(std::int32_t count, ClusterMgr::ReservationProgress* progress)
{
    {
        const Hold lock(*this);
        if (!m_connection)
            return ClusterMgr::NotConnected;
        const QStringList packages = getPackageNames();
        if (packages.isEmpty())
            return ClusterMgr::ReservationFailed; // nothing to reserve a cluster for
        const QByteArray package = packages.front().toLatin1();
        // Preset to -1, so a missing cluster for which the SDK wrote no error is reported as
        // NoNodes.
        std::int32_t error = -1;
        // A negative count is turned into 0 before the cast, which would otherwise make -1 into
        // 4294967295 nodes.
        const rsdk::Handle<rsdk::ICluster> cluster(
            m_connection->reserve_cluster(static_cast<std::uint32_t>(count < 0 ? 0 : count), package.constData(),
                                          &error));
        if (!cluster) {
            switch (error) {
            case -4:
                log("The selected software package is not available", 1);
                return ClusterMgr::PackageNotAvailable;
            case -3:
                log("The connection to the cluster manager broke down.", 1);
                return ClusterMgr::ConnectionBroken;
            case -2:
                log("There was already running cluster.Release that first.", 1);
                return ClusterMgr::ClusterAlreadyRunning;
            case -1:
                log("No nodes were available.", 1);
                return ClusterMgr::NoNodes;
            default:
                return ClusterMgr::ReservationFailed;
            }
        }
    }
    bool cancelled = false;
    // The progress object is the caller's listener: it may end the manager.
    const Core::LifeGuard alive(this);
    // Counts pauses, not elapsed time: the values run 0, 100, up to 4900. A probe that waits for
    // its session adds to the real duration without using up the budget.
    for (int spent = 0; spent < reservationBudgetMs; spent += reservationStepMs) {
        if (testBridgeSession() == 0) {
            Q_EMIT signalReservedNodesChanged();
            return ClusterMgr::Success;
        }
        // The bridge is tried first, so progress is asked only after a failed look. It gets 0.0 on
        // the first round, 0.5 at 2500 and 0.98 at 4900.
        if (progress && progress->progress(static_cast<float>(spent) / static_cast<float>(reservationBudgetMs))) {
            cancelled = true;
            break;
        }
        // The progress call may have destroyed this object, and m_pause below is a member.
        if (!alive)
            return ClusterMgr::ReservationCancelled;
        m_pause(std::chrono::milliseconds(reservationStepMs));
    }
    if (!alive)
        return ClusterMgr::ReservationCancelled;
    // Reached by cancelling and by running out of looks; either way the nodes go back to the
    // manager.
    releaseCluster();
    return cancelled ? ClusterMgr::ReservationCancelled : ClusterMgr::BridgeUnreachable;
}

bool ClusterMgrData::waitForBridge(ClusterMgr::ReservationProgress* progress)
{
    // The progress object is the caller's listener: it may end the manager.
    const Core::LifeGuard alive(this);
    for (int spent = 0; spent < reservationBudgetMs; spent += reservationStepMs) {
        if (testBridgeSession() == 0)
            return true;
        if (progress && progress->progress(static_cast<float>(spent) / static_cast<float>(reservationBudgetMs)))
            return false;
        if (!alive)
            return false;
        m_pause(std::chrono::milliseconds(reservationStepMs));
    }
    return false;
}

// Answers 0 when a session to the bridge opens and connects, and -1 for everything else: missing
// SDK components, no session, a refused listener or a timeout.
std::int32_t ClusterMgrData::testBridgeSession()
{
    // The URL and token are read under the mutex; the wait for the session
    // runs without it, as the SDK's notification handlers take it on the
    // same thread that answers the session.
    rsdk::Handle<rsdk::IClient_session> session;
    {
        const Hold lock(*this);
        const auto client = apiComponent<rsdk::IBridge_client>(m_context);
        const auto sessions = apiComponent<rsdk::IClient_session_factory>(m_context);
        if (!client || !sessions)
            return -1;
        // The URL is the one configureBridge() stored last, while the token is asked from the
        // bridge client at this moment.
        session = rsdk::Handle<rsdk::IClient_session>(
            sessions->open_session(m_applicationUrl.c_str(), clusterText(client->get_security_token()).c_str()));
    }
    if (!session)
        return -1;
    const auto listener =
        listenToSession(*session, sessionTestStepMs, sessionTestLimitMs, [](const SessionConnectionListener&) {});
    return listener && listener->isConnected() ? 0 : -1;
}

std::int32_t ClusterMgrData::releaseCluster()
{
    Hold lock(*this);
    if (!m_connection)
        return ClusterMgr::NotConnected;
    const std::int32_t result = m_connection->release_cluster();
    // The lock is dropped before the signal, so that a slot can query the nodes again.
    if (result == 0) {
        lock.release();
        Q_EMIT signalReservedNodesChanged();
        return ClusterMgr::Success;
    }
    // Nothing to release counts as success, since the wanted state is already reached. The line is
    // logged under the lock, so it is kept and goes out with the release.
    if (result == -2) {
        log("No cluster running.", 0);
        lock.release();
        Q_EMIT signalReservedNodesChanged();
        return ClusterMgr::Success;
    }
    if (result == -1) {
        log("Cluster can't be released.", 1);
        return ClusterMgr::ReleaseFailed;
    }
    return ClusterMgr::Refused;
}

bool ClusterMgrData::isClusterReady() const
{
    const auto cluster = currentCluster();
    return cluster && cluster->is_ready();
}

std::int32_t ClusterMgrData::getNodeCount(std::uint32_t& count) const
{
    const auto cluster = currentCluster();
    // Without a cluster the count is 0. A number beyond 32 bits is held at 4294967295 instead of
    // wrapping round to a small one.
    const std::size_t nodes = cluster ? cluster->get_number_of_nodes() : 0;
    count = nodes > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                               : static_cast<std::uint32_t>(nodes);
    return 0;
}

bool ClusterMgrData::getNodes(std::vector<ClusterMgr::NodeInfo>& nodes) const
{
    const auto cluster = currentCluster();
    if (!cluster)
        return false;
    const std::size_t count = cluster->get_number_of_nodes();
    for (std::size_t i = 0; i < count; ++i) {
        const rsdk::Handle<const rsdk::ICluster_node> node(cluster->get_node(i));
        // Nodes the SDK can't deliver are skipped, so the list can be shorter than getNodeCount()
        // says.
        if (!node)
            continue;
        ClusterMgr::NodeInfo info;
        info.name = clusterText(node->get_name());
        info.address = clusterText(node->get_address());
        info.owner = clusterText(node->get_owner());
        info.property1 = node->get_property1();
        info.property2 = node->get_property2();
        info.property3 = node->get_property3();
        info.property4 = node->get_property4();
        info.property5 = node->get_property5();
        info.property6 = node->get_property6();
        info.property7 = node->get_property7();
        nodes.push_back(std::move(info));
    }
    return true;
}

std::int32_t ClusterMgrData::getNodeUsage(std::int32_t& own, std::int32_t& free, std::int32_t& total) const
{
    const Hold lock(*this);
    if (!m_connection)
        return ClusterMgr::NotConnected;
    const rsdk::Handle<const rsdk::INode_list> list(m_connection->get_node_list());
    if (!list)
        return ClusterMgr::Refused;
    // The results are written only from here on; the early returns leave the caller's values
    // untouched.
    own = 0;
    free = 0;
    total = static_cast<std::int32_t>(list->get_length());
    for (std::size_t i = 0; i < list->get_length(); ++i) {
        const rsdk::Handle<const rsdk::INode_list_item> item(list->get_item(i));
        const char* holder = item ? item->get_holder() : nullptr;
        // An item without a holder is free, and one held under the stored user name is own. Nodes
        // of other users show only in the total: of 10 items with 3 unheld and 2 own, own is 2,
        // free is 3 and total is 10.
        if (!holder)
            ++free;
        else if (m_userName == holder)
            ++own;
    }
    return 0;
}

// Opens a session under the lock, then connects and measures without it. The value is written only
// for a result above zero.
bool ClusterMgrData::measureBandwidth(std::int32_t& bitsPerSecond)
{
    rsdk::Handle<rsdk::IClient_session> session;
    {
        const Hold lock(*this);
        std::uint32_t nodes = 0;
        // isConnected(), getNodeCount() and currentCluster() take nested holds, so the checks and
        // the session's opening see one unchanged connection.
        if (!isConnected() || getNodeCount(nodes) != 0 || nodes == 0)
            return false;
        const auto client = apiComponent<rsdk::IBridge_client>(m_context);
        const auto sessions = apiComponent<rsdk::IClient_session_factory>(m_context);
        const auto cluster = currentCluster();
        if (!client || !sessions || !cluster)
            return false;
        const std::string url = clusterText(client->get_application_url());
        const std::string token = clusterText(cluster->get_security_token());
        if (token.empty())
            return false;
        session = rsdk::Handle<rsdk::IClient_session>(sessions->open_session(url.c_str(), token.c_str()));
    }
    if (!session)
        return false;
    std::uint64_t bits = 0;
    listenToSession(*session, bandwidthSessionStepMs, bandwidthSessionLimitMs,
                    [&](const SessionConnectionListener& listener) {
                        if (!listener.isConnected())
                            return;
                        const rsdk::Handle<BandwithCallback> callback(new BandwithCallback);
                        // Must come before the measurement starts: an unarmed callback already
                        // reports that it isn't measuring, and the poll would end at once.
                        callback->arm();
                        // An error from the SDK ends the poll as well, but leaves the duration at
                        // 0 and so gives 0 bits. A result of 1250000 bytes in 0.5 seconds gives
                        // 20000000.
                        if (session->measure_bandwidth(callback.get(), 0, 2048, 100) == 0
                            && pollUntil([&] { return !callback->isMeasuring(); }, bandwidthResultStepMs,
                                         bandwidthResultLimitMs))
                            bits = callback->bitsPerSecond();
                    });
    // Zero stands for every failure above: no connection, a refused start, a timeout or an error.
    if (bits == 0)
        return false;
    // The result is a signed 32-bit number, so 3000000000 bits per second is reported as
    // 2147483647.
    bitsPerSecond = bits > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())
                        ? std::numeric_limits<std::int32_t>::max()
                        : static_cast<std::int32_t>(bits);
    return true;
}

std::string ClusterMgrData::bridgeApplicationUrl(const std::string& serverAddress, const std::string& nodeAddress)
{
    // A server reached over TLS ("wss", or "https" for a web address) gets
    // a bridge over TLS as well: the session token must not go in clear.
    if (serverAddress.starts_with("wss") || serverAddress.starts_with("https"))
        return "wss://" + splitString(nodeAddress, ':').front() + ":443/bridge";
    return "ws://" + nodeAddress + "/bridge";
}

// Points the SDK's bridge client and the remote connection at the cluster's first node. Callers
// already hold the lock, so the log lines and the change announced here are told when their hold
// ends.
std::int32_t ClusterMgrData::configureBridge(const rsdk::ICluster* cluster)
{
    const Hold lock(*this);
    if (!cluster)
        return ClusterMgr::NoCluster;
    if (cluster->get_number_of_nodes() == 0)
        return ClusterMgr::NoNodes;
    const rsdk::Handle<const rsdk::ICluster_node> node(cluster->get_node(0));
    // A missing node and an empty address are treated alike. Leaving here keeps the earlier
    // application URL, as it is replaced only below.
    const std::string address = node ? clusterText(node->get_address()) : std::string();
    if (address.empty())
        return ClusterMgr::NodeAddressMissing;
    m_applicationUrl = bridgeApplicationUrl(m_serverAddress, address);
    const auto client = apiComponent<rsdk::IBridge_client>(m_context);
    if (!client || client->set_application_url(m_applicationUrl.c_str()) < 0) {
        log("Fail to set the application url '" + m_applicationUrl + "'", 1);
        return ClusterMgr::ApplicationUrlRejected;
    }
    const std::string token = clusterText(cluster->get_security_token());
    // A refused token is logged but doesn't stop the setup; the remote connection still receives
    // the URL and token.
    if (client->set_security_token(token.c_str()) != 0)
        log("Fail to set the security token", 1);
    if (m_remoteConnection) {
        m_remoteConnection->setBridgeAddress(m_applicationUrl);
        m_remoteConnection->setSecurityToken(token);
    }
    announceRemoteConnection();
    return ClusterMgr::Success;
}

void ClusterMgrData::setRemoteConnection(const RemoteConnection::SPtr& connection)
{
    if (!connection)
        return;
    const std::string token = readBridgeSecurityToken();
    {
        const Hold lock(*this);
        // The object is shared with the caller, so the bridge address and token written below are
        // visible through the caller's pointer too.
        m_remoteConnection = connection;
        m_remoteConnection->setBridgeAddress(m_applicationUrl);
        m_remoteConnection->setSecurityToken(token);
        // The new connection brings its own proxy settings, which replace those the SDK had from
        // the previous one.
        applyProxySettings();
        // Kept by the hold and told at the end of this scope, when the connection is completely
        // filled in.
        announceRemoteConnection();
    }
}

RemoteConnection::SPtr ClusterMgrData::getRemoteConnection() const
{
    const Hold lock(*this);
    return m_remoteConnection;
}

bool ClusterMgrData::applyProxySettings()
{
    const Hold lock(*this);
    if (!m_remoteConnection)
        return false;
    const auto proxy = apiComponent<rsdk::IProxy_configuration>(m_context);
    if (!proxy)
        return false;
    const std::string& address = m_remoteConnection->getProxyAddress();
    // An empty address is passed as null to clear the proxy. A non-zero answer to clearing is not
    // logged.
    if (proxy->set_proxy_address(address.empty() ? nullptr : address.c_str()) != 0 && !address.empty())
        log("Fail to set Proxy Address '" + address + "'", 1);
    const std::string& user = m_remoteConnection->getProxyUserName();
    if (user.empty()) {
        // Clears the login, so the credentials of an earlier connection don't stay in use.
        proxy->set_proxy_authentication(nullptr, nullptr);
        return true;
    }
    if (proxy->set_proxy_authentication(user.c_str(), m_remoteConnection->getProxyPassword().c_str()) != 0) {
        log("Fail to set Proxy Authentication '" + address + "'", 1);
        return false;
    }
    return true;
}

std::string ClusterMgrData::readBridgeSecurityToken() const
{
    const Hold lock(*this);
    const auto client = apiComponent<rsdk::IBridge_client>(m_context);
    return client ? clusterText(client->get_security_token()) : std::string();
}

void ClusterMgrData::application_disconnected()
{
    log("Application was disconnected.", 1);
    // A slot told of the connection's end may destroy this object, so the second signal needs the
    // guard.
    const Core::LifeGuard alive(this);
    disconnect(); // announces the connection's end
    if (alive)
        Q_EMIT signalClusterChanged();
}

void ClusterMgrData::cluster_changed()
{
    Q_EMIT signalClusterChanged();
}

void ClusterMgrData::cluster_reserved()
{
    // The end of the hold announces what the bridge's configuration kept.
    const Core::LifeGuard alive(this);
    {
        const Hold lock(*this);
        if (m_connection) {
            // Sets the URL that a reserveCluster() waiting on another thread tries at its next
            // look.
            const rsdk::Handle<rsdk::ICluster> cluster(m_connection->get_cluster());
            if (cluster)
                configureBridge(cluster.get());
            else
                log("No cluster found for the current connection", 1);
        }
    }
    if (alive)
        Q_EMIT signalClusterChanged();
}

// Only logs the state and stores nothing; isClusterReady() asks the cluster itself.
void ClusterMgrData::cluster_ready(bool ready)
{
    log(ready ? "Cluster is Fully started and connected" : "Cluster is NOT Fully started and connected", 0);
}

} // namespace Ptv::IRay
