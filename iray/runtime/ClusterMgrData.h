#pragma once

#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/PollingPause.h"
#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Remote.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace Ptv::IRay {

class Context;
class SdkLibraryLease;
class SessionConnectionListener;

/// The state and work of a `ClusterMgr`: the connection to the cluster
/// manager, the credentials, the derived application URL and the remote
/// connection, all under one recursive mutex. It is also the notification
/// callback registered on the connection; the SDK calls it from its own
/// threads and it answers with signals that its `ClusterMgr` relays. No
/// sink of the log and no slot is called under the mutex (a slot may wait
/// for a thread that takes it, the SDK's notifications among them): what an
/// operation logs or announces while it holds the mutex goes out once its
/// outermost hold ends.
class ClusterMgrData : public QObject, public InterfaceImplement<rsdk::ICluster_notification_callback>
{
    Q_OBJECT

public:
    explicit ClusterMgrData(Context* context);

    /// Releases the cluster and drops the connection as the remote
    /// connection's exit flags say, then the connection handle itself; gives
    /// the caller the data's share of the SDK library, so that it goes on
    /// the caller's thread while the SDK may still hold the data.
    std::shared_ptr<const SdkLibraryLease> shutDown();

    std::int32_t setServerAddress(const std::string& address);
    std::string getServerAddress() const;
    std::int32_t setCredentials(const std::string& user, const std::string& password);
    std::int32_t getCredentials(std::string& user, std::string& password) const;
    std::int32_t connect();
    std::int32_t disconnect();
    bool isConnected() const;
    std::int32_t reserveCluster(std::int32_t count, ClusterMgr::ReservationProgress* progress);
    std::int32_t releaseCluster();
    bool isClusterReady() const;
    std::int32_t getNodeCount(std::uint32_t& count) const;
    bool getNodes(std::vector<ClusterMgr::NodeInfo>& nodes) const;
    std::int32_t getNodeUsage(std::int32_t& own, std::int32_t& free, std::int32_t& total) const;
    bool measureBandwidth(std::int32_t& bitsPerSecond);
    void setRemoteConnection(const RemoteConnection::SPtr& connection);
    RemoteConnection::SPtr getRemoteConnection() const;

    QStringList getPackageNames() const;
    std::int32_t configureBridge(const rsdk::ICluster* cluster);
    /// 0 when a bridge session with the held URL connected, -1 otherwise.
    std::int32_t testBridgeSession();
    /// True when a session test succeeded within the time budget.
    bool waitForBridge(ClusterMgr::ReservationProgress* progress);
    bool applyProxySettings();
    void setPollingPause(PollingPause pause) { m_pause = std::move(pause); }
    std::string readBridgeSecurityToken() const;

    void application_disconnected() override;
    void cluster_changed() override;
    void cluster_reserved() override;
    void cluster_ready(bool ready) override;

    /// The application URL of a bridge on a node's address for a cluster
    /// manager at `serverAddress`: secure servers ("wss", "https") give
    /// "wss://" + host + ":443/bridge", others "ws://" + address +
    /// "/bridge".
    static std::string bridgeApplicationUrl(const std::string& serverAddress, const std::string& nodeAddress);

Q_SIGNALS:
    void signalClusterChanged();
    void signalConnectionChanged();
    void signalReservedNodesChanged();
    void signalRemoteConnectionChanged();

protected:
    ~ClusterMgrData() override;

private:
    /// Holds the mutex for its scope (or until `release`); what is logged
    /// or announced under the holds of this thread goes out once the
    /// outermost one ends.
    class Hold
    {
    public:
        explicit Hold(const ClusterMgrData& data);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        /// Ends the hold now.
        void release();

    private:
        ClusterMgrData* m_data;
        bool m_held = true;
    };

    rsdk::Handle<rsdk::ICluster> currentCluster() const;
    /// Logs the line, or keeps it for the end of this thread's hold.
    void log(const std::string& text, int level) const;
    /// Announces the remote connection's change, or keeps it for the end of
    /// this thread's hold.
    void announceRemoteConnection();
    /// Tells what the holds kept; false when a sink or a slot ended the
    /// manager.
    bool tellKept(std::vector<std::pair<std::string, int>> lines, bool remoteConnectionChanged);
    /// Polls the flag, pausing `stepMs` between looks, until it holds or
    /// `limitMs` passed.
    template<class Flag>
    bool pollUntil(Flag&& flag, int stepMs, int limitMs);
    /// Adds a new listener to the session, polls it every `stepMs` until
    /// the connection attempt finished or `limitMs` passed, runs
    /// `whileListening` with it and removes it again; empty when it could
    /// not be added.
    template<class WhileListening>
    rsdk::Handle<SessionConnectionListener> listenToSession(rsdk::IClient_session& session, int stepMs,
                                                                   int limitMs, WhileListening&& whileListening);

    // Declared first: the SDK library outlives the connection.
    std::shared_ptr<const SdkLibraryLease> m_sdkLibrary;
    QPointer<Context> m_context;
    std::string m_userName;
    std::string m_password;
    std::string m_serverAddress;
    std::string m_applicationUrl;
    rsdk::Handle<rsdk::ICluster_connection> m_connection;
    RemoteConnection::SPtr m_remoteConnection;
    mutable std::recursive_mutex m_mutex;
    /// The thread holding the mutex, and the depth of its holds.
    std::atomic<std::thread::id> m_holder{};
    int m_holdDepth = 0;
    /// What the holds kept; guarded by the mutex.
    std::vector<std::pair<std::string, int>> m_keptLines;
    bool m_keptRemoteConnectionChange = false;
    PollingPause m_pause = sleepingPause();
};

} // namespace Ptv::IRay
