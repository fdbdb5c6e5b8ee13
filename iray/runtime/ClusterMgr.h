#pragma once

#include <QObject>

#include <cstdint>

namespace Ptv::IRay {

class Context;

/// The context's service for rendering on a remote cluster. This build
/// holds no connection yet: it answers "not connected" and announces
/// nothing.
class ClusterMgr : public QObject
{
    Q_OBJECT

public:
    explicit ClusterMgr(Context* context);
    ~ClusterMgr() override;

    bool isConnected() const;
    /// 0 with the node count of the current cluster; -1 without a
    /// connection.
    std::int32_t getNodeCount(std::uint32_t& count) const;

Q_SIGNALS:
    void signalClusterChanged();
    void signalConnectionChanged();
    void signalReservedNodesChanged();
    void signalRemoteConnectionChanged();

private:
    Context* m_context;
};

} // namespace Ptv::IRay
