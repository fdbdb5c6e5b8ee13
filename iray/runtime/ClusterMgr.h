#pragma once

#include "iray/runtime/PollingPause.h"
#include "iray/runtime/RemoteConnection.h"

#include <QObject>

#include <cstdint>
#include <string>
#include <vector>

namespace Ptv::IRay {

class Context;
class ClusterMgrData;

/// The context's service for rendering on a remote cluster: connects to a
/// cluster manager, reserves a cluster of nodes, hands the bridge server's
/// URL and token to the SDK's bridge client and to the current remote
/// connection, lists the nodes, measures the bandwidth and releases the
/// cluster. The SDK's notifications become the four signals, delivered in
/// the thread of this object.
class ClusterMgr : public QObject
{
    Q_OBJECT

public:
    enum ErrorCode : std::int32_t {
        Success = 0,
        Refused = 1,
        NoCluster = 2,
        NotConnected = 3,
        ReservationFailed = 4,
        NoNodes = 5,
        ClusterAlreadyRunning = 6,
        ConnectionBroken = 7,
        PackageNotAvailable = 8,
        ApplicationUrlRejected = 9,
        ReleaseFailed = 10,
        ConnectionFailed = 11,
        AuthenticationFailed = 12,
        NodeAddressMissing = 14,
        /// The wait for the reserved cluster's bridge was cancelled; the
        /// cluster was released.
        ReservationCancelled = 15,
        /// The reserved cluster's bridge never answered; the cluster was
        /// released.
        BridgeUnreachable = 16,
    };

    /// One node of the current cluster.
    struct NodeInfo
    {
        std::string name;
        std::string address;
        std::string owner;
        std::int32_t property1 = 0;
        float property2 = 0.0f;
        std::int32_t property3 = 0;
        std::int32_t property4 = 0;
        float property5 = 0.0f;
        std::int32_t property6 = 0;
        std::int32_t property7 = 0;
    };

    /// Told how much of the reservation's time budget is spent (0 up to
    /// below 1); answers true to stop waiting.
    class ReservationProgress
    {
    public:
        virtual ~ReservationProgress() = default;
        virtual bool progress(float fraction) = 0;
    };

    explicit ClusterMgr(Context* context);
    ClusterMgr(const ClusterMgr&) = delete;
    ClusterMgr& operator=(const ClusterMgr&) = delete;
    ~ClusterMgr() override;

    std::int32_t setServerAddress(const std::string& address);
    std::string getServerAddress() const;
    std::int32_t setCredentials(const std::string& user, const std::string& password);
    std::int32_t getCredentials(std::string& user, std::string& password) const;

    /// 0, 11 (wrong address or another failure of the SDK) or 12 (wrong
    /// user or password).
    std::int32_t connect();
    std::int32_t disconnect();
    bool isConnected() const;

    /// Reserves `count` nodes for the manager's first software package and
    /// waits up to five seconds for the cluster's bridge; a cancelled or
    /// failed wait releases the cluster again.
    std::int32_t reserveCluster(std::int32_t count, ReservationProgress* progress);
    std::int32_t releaseCluster();
    bool isClusterReady() const;
    /// Always 0; the count is 0 without a connection or a cluster.
    std::int32_t getNodeCount(std::uint32_t& count) const;
    /// Appends the current cluster's nodes; false without one.
    bool getNodes(std::vector<NodeInfo>& nodes) const;
    std::int32_t getNodeUsage(std::int32_t& own, std::int32_t& free, std::int32_t& total) const;
    /// Bits per second to the bridge server; false (the value untouched)
    /// when nothing could be measured.
    bool measureBandwidth(std::int32_t& bitsPerSecond);
    /// How the waits pause between looks. The reservation's budget (five
    /// seconds, in pauses of 100 ms) counts pauses; the waits for the SDK's
    /// answers (a session, a measurement) are bounded in time.
    void setPollingPause(PollingPause pause);

    void setRemoteConnection(const RemoteConnection::SPtr& connection);
    RemoteConnection::SPtr getRemoteConnection() const;

Q_SIGNALS:
    void signalClusterChanged();
    void signalConnectionChanged();
    void signalReservedNodesChanged();
    void signalRemoteConnectionChanged();

private:
    ClusterMgrData* m_data;
};

} // namespace Ptv::IRay
