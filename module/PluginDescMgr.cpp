#include "module/PluginDescMgr.h"

#include "module/PluginDesc.h"
#include "module/ScopedCount.h"

namespace Ptv::Module {

PluginDescMgr::PluginDescMgr() = default;

PluginDescMgr::~PluginDescMgr() = default;

bool PluginDescMgr::addPluginDesc(const std::shared_ptr<PluginDesc>& desc)
{
    if (m_busy != 0 || !desc || desc->getIdentifier().empty())
        return false;
    if (!m_pluginDescs.try_emplace(desc->getIdentifier(), desc).second)
        return false;
    const ScopedCount busy(m_busy, m_life);
    signalPluginDescAdded.emit(desc);
    return true;
}

std::shared_ptr<PluginDesc> PluginDescMgr::getPluginDesc(const std::string& identifier) const
{
    const auto it = m_pluginDescs.find(identifier);
    return it != m_pluginDescs.end() ? it->second : nullptr;
}

bool PluginDescMgr::removePluginDesc(const std::string& identifier)
{
    if (m_busy != 0 || identifier.empty())
        return false;
    const auto it = m_pluginDescs.find(identifier);
    if (it == m_pluginDescs.end())
        return false;
    const std::shared_ptr<PluginDesc> removed = it->second;
    m_pluginDescs.erase(it);
    const ScopedCount busy(m_busy, m_life);
    signalPluginDescRemoved.emit(removed);
    return true;
}

void PluginDescMgr::forAllPluginDescs(
    const std::function<bool(const std::shared_ptr<PluginDesc>&)>& function) const
{
    if (!function)
        return;
    const ScopedCount busy(m_busy, m_life);
    const std::weak_ptr<const void> life = m_life;
    for (const auto& [identifier, desc] : m_pluginDescs) {
        // Held for the call: the function may end the registry.
        const std::shared_ptr<PluginDesc> held = desc;
        if (!function(held) || life.expired())
            return;
    }
}

} // namespace Ptv::Module
