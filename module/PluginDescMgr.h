#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "module/Signal.h"

namespace Ptv::Module {

class PluginDesc;

/// The plug-in descriptions one module offers, each registered once under
/// its identifier, with signals for additions and removals.
///
/// Listeners run while the registry announces a change, and a walk calls
/// its function over the live table: changes to the same registry from
/// there are refused (false, nothing changed, nothing emitted) instead of
/// re-entering the signal's lock or invalidating the walk. A listener or
/// the walk's function may end the registry (drop the last owner of its
/// module): the announcement or walk then ends without touching it.
class PluginDescMgr
{
public:
    using PluginDescSignal = Signal<const std::shared_ptr<PluginDesc>&>;

    PluginDescMgr();
    ~PluginDescMgr();
    PluginDescMgr(const PluginDescMgr&) = delete;
    PluginDescMgr& operator=(const PluginDescMgr&) = delete;

    /// Emitted after a description was registered.
    PluginDescSignal signalPluginDescAdded;
    /// Emitted after a description was unregistered; the description is
    /// kept alive for the emission.
    PluginDescSignal signalPluginDescRemoved;

    /// Registers the description under its identifier and announces it;
    /// false for a null pointer, an empty identifier or a taken one.
    bool addPluginDesc(const std::shared_ptr<PluginDesc>& desc);
    /// The description registered under exactly `identifier`; null when none.
    std::shared_ptr<PluginDesc> getPluginDesc(const std::string& identifier) const;
    /// Unregisters the description and announces it; false for an empty or
    /// unknown identifier.
    bool removePluginDesc(const std::string& identifier);
    /// Calls `function` for every description (in the table's own order)
    /// until it returns false.
    void forAllPluginDescs(const std::function<bool(const std::shared_ptr<PluginDesc>&)>& function) const;
    std::size_t size() const { return m_pluginDescs.size(); }

private:
    std::unordered_map<std::string, std::shared_ptr<PluginDesc>> m_pluginDescs;
    /// Above zero while a signal of the registry, or a walk over it, is
    /// under way; walks may run on several threads at once.
    mutable std::atomic<int> m_busy{0};
    /// Expires with the registry: what runs its listeners checks it after.
    const std::shared_ptr<const void> m_life = std::make_shared<char>();
};

} // namespace Ptv::Module
