/*
 * Keeps the current rendering settings and the list of usable render modes in step with the
 * cluster. The setters store a value and emit `signalParameterChanged` only when it differs from
 * the stored one. Cluster signals lead to `onClusterChanged`, which rebuilds the cloud part of the
 * list and leaves a cloud mode once remote rendering is gone. The local part is fixed in the
 * constructor, so the plug-ins must be loaded before this object is created.
 */
#include "iray/runtime/RenderingConfigurationMgr.h"

#include "iray/runtime/ClusterMgr.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/PluginMgr.h"

#include <algorithm>
#include <cmath>

namespace Ptv::IRay {

RenderingConfigurationMgr::RenderingConfigurationMgr(Context* context) : m_context(context)
{
    if (const auto plugins = m_context->getPluginMgr().lock()) {
        // Ids 9 and 10 are "libiray" and "libirt" in the table of `getPluginName`.
        if (plugins->isPluginLoaded(9))
            m_availableModes.push_back(Iray);
        if (plugins->isPluginLoaded(10))
            m_availableModes.push_back(Irt);
    }
    setRenderMode(Iray);
    setSchedulerMode(Interactive);
    if (const auto cluster = m_context->getClusterMgr().lock()) {
        connect(cluster.get(), &ClusterMgr::signalConnectionChanged, this,
                &RenderingConfigurationMgr::onClusterChanged);
        connect(cluster.get(), &ClusterMgr::signalReservedNodesChanged, this,
                &RenderingConfigurationMgr::onClusterChanged);
    }
    if (!isRemoteRenderingAvailable())
        fallBackToLocalMode();
}

RenderingConfigurationMgr::~RenderingConfigurationMgr() = default;

void RenderingConfigurationMgr::setRenderMode(std::int32_t mode)
{
    if (mode == m_renderMode)
        return;
    m_renderMode = mode;
    Q_EMIT signalParameterChanged(RenderModeId);
}

void RenderingConfigurationMgr::setSchedulerMode(std::int32_t mode)
{
    if (mode == m_schedulerMode)
        return;
    m_schedulerMode = mode;
    Q_EMIT signalParameterChanged(SchedulerModeId);
}

bool RenderingConfigurationMgr::setFractionValue(float value)
{
    if (value < 0.0f)
        return false;
    // NaN compares false with everything, so it passes the negative check above and needs its own
    // test. 1.5 becomes 1.0, and if 1.0 was already stored no signal follows, yet the answer is
    // true.
    if (value > 1.0f || std::isnan(value))
        value = 1.0f;
    if (value != m_fractionValue) {
        m_fractionValue = value;
        Q_EMIT signalParameterChanged(FractionValueId);
    }
    return true;
}

bool RenderingConfigurationMgr::setSwitchValue(bool value)
{
    if (value != m_switchValue) {
        m_switchValue = value;
        Q_EMIT signalParameterChanged(SwitchValueId);
    }
    return true;
}

bool RenderingConfigurationMgr::isRenderModeAvailable(std::int32_t mode) const
{
    return std::find(m_availableModes.begin(), m_availableModes.end(), mode) != m_availableModes.end();
}

void RenderingConfigurationMgr::updateAvailableRenderModes()
{
    std::erase_if(m_availableModes, [](std::int32_t mode) { return isCloudRenderMode(mode); });
    if (!isRemoteRenderingAvailable())
        return;
    // The loop goes by index because `push_back` may reallocate the vector. Appended cloud modes
    // are visited too but have no counterparts, so it ends: {2, 1} grows to {2, 1, 5, 6, 4}.
    for (std::size_t i = 0; i < m_availableModes.size(); ++i) {
        for (const std::int32_t remote : getCloudRenderModes(m_availableModes[i])) {
            if (!isRenderModeAvailable(remote))
                m_availableModes.push_back(remote);
        }
    }
}

bool RenderingConfigurationMgr::isRemoteRenderingAvailable() const
{
    const auto cluster = m_context ? m_context->getClusterMgr().lock() : nullptr;
    if (!cluster || !cluster->isConnected())
        return false;
    std::uint32_t count = 0;
    // A result of 0 means the count was obtained; any other result is treated as no nodes.
    return cluster->getNodeCount(count) == 0 && count > 0;
}

void RenderingConfigurationMgr::onClusterChanged()
{
    // The list is refreshed before the mode changes, so a directly connected listener of the mode
    // signal already sees it without cloud modes.
    updateAvailableRenderModes();
    if (!isRemoteRenderingAvailable())
        fallBackToLocalMode();
}

void RenderingConfigurationMgr::fallBackToLocalMode()
{
    // A local mode maps to itself, and the setter then stays silent. Mode 6 becomes 2, and a later
    // reconnection does not bring 6 back.
    setRenderMode(getLocalRenderMode(m_renderMode));
}

} // namespace Ptv::IRay
