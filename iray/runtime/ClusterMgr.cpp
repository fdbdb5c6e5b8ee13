/*
 * Puts a thin public face on ClusterMgrData, which does the work and doubles as the SDK's
 * notification callback. Calls are forwarded unchanged, and the data's four signals are passed on
 * as this object's own. The data is reference counted, so the destructor shuts it down and gives
 * up its reference instead of deleting it.
 */
#include "iray/runtime/ClusterMgr.h"

#include "iray/runtime/ClusterMgrData.h"

namespace Ptv::IRay {

ClusterMgr::ClusterMgr(Context* context) : m_data(new ClusterMgrData(context))
{
    // With Qt's default connection type, a signal emitted on the SDK's thread is queued to this
    // object's thread, while one emitted on this thread is delivered at once. The data's
    // constructor already installs a remote connection before these lines run, so that first
    // change reaches no listener.
    QObject::connect(m_data, &ClusterMgrData::signalClusterChanged, this, &ClusterMgr::signalClusterChanged);
    QObject::connect(m_data, &ClusterMgrData::signalConnectionChanged, this, &ClusterMgr::signalConnectionChanged);
    QObject::connect(m_data, &ClusterMgrData::signalReservedNodesChanged, this,
                     &ClusterMgr::signalReservedNodesChanged);
    QObject::connect(m_data, &ClusterMgrData::signalRemoteConnectionChanged, this,
                     &ClusterMgr::signalRemoteConnectionChanged);
}

ClusterMgr::~ClusterMgr()
{
    // The data's share of the SDK library goes here, on this thread, once
    // the data holds no SDK object any more.
    const auto sdkLibrary = m_data->shutDown();
    // The SDK may still hold a reference of the notification callback; the
    // last reference deletes it.
    m_data->release();
}

std::int32_t ClusterMgr::setServerAddress(const std::string& address)
{
    return m_data->setServerAddress(address);
}

std::string ClusterMgr::getServerAddress() const
{
    return m_data->getServerAddress();
}

std::int32_t ClusterMgr::setCredentials(const std::string& user, const std::string& password)
{
    return m_data->setCredentials(user, password);
}

std::int32_t ClusterMgr::getCredentials(std::string& user, std::string& password) const
{
    return m_data->getCredentials(user, password);
}

std::int32_t ClusterMgr::connect()
{
    return m_data->connect();
}

std::int32_t ClusterMgr::disconnect()
{
    return m_data->disconnect();
}

bool ClusterMgr::isConnected() const
{
    return m_data->isConnected();
}

std::int32_t ClusterMgr::reserveCluster(std::int32_t count, ReservationProgress* progress)
{
    return m_data->reserveCluster(count, progress);
}

std::int32_t ClusterMgr::releaseCluster()
{
    return m_data->releaseCluster();
}

bool ClusterMgr::isClusterReady() const
{
    return m_data->isClusterReady();
}

std::int32_t ClusterMgr::getNodeCount(std::uint32_t& count) const
{
    return m_data->getNodeCount(count);
}

bool ClusterMgr::getNodes(std::vector<NodeInfo>& nodes) const
{
    return m_data->getNodes(nodes);
}

std::int32_t ClusterMgr::getNodeUsage(std::int32_t& own, std::int32_t& free, std::int32_t& total) const
{
    return m_data->getNodeUsage(own, free, total);
}

bool ClusterMgr::measureBandwidth(std::int32_t& bitsPerSecond)
{
    return m_data->measureBandwidth(bitsPerSecond);
}

void ClusterMgr::setRemoteConnection(const RemoteConnection::SPtr& connection)
{
    m_data->setRemoteConnection(connection);
}

RemoteConnection::SPtr ClusterMgr::getRemoteConnection() const
{
    return m_data->getRemoteConnection();
}

void ClusterMgr::setPollingPause(PollingPause pause)
{
    m_data->setPollingPause(std::move(pause));
}

} // namespace Ptv::IRay
