#pragma once

#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/PollingPause.h"
#include "iray/scene/InterfaceImplement.h"
#include "platform/rsdk/Remote.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

namespace Ptv::IRay {

class Context;
class SdkLibraryLease;
class SessionConnectionListener;

/// The state and work of a `ClusterMgr`: the connection to the cluster
/// manager, the credentials, the derived application URL and the remote
/// connection, all under one recursive mutex. It is also the notification
/// callback registered on the connection; the SDK calls it from its own
/// threads and it answers with signals that its `ClusterMgr` relays.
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
    rsdk::Handle<rsdk::ICluster> currentCluster() const;
    void log(const std::string& text, int level) const;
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
    PollingPause m_pause = sleepingPause();
};

} // namespace Ptv::IRay
