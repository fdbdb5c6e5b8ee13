#pragma once

#include <memory>

#include "module/Module.h"

namespace Ptv::Module {

/// A module whose plug-in descriptions can be added and removed through a
/// graph definition.
class CustomModule : public Module
{
public:
    /// A new empty registry when none is given.
    CustomModule(std::string name, std::string path, std::shared_ptr<PluginDescMgr> pluginDescMgr = nullptr);
    ~CustomModule() override;

    PluginDescMgr* getPluginDescMgr() const override;
    const std::shared_ptr<PluginDescMgr>& getSharedPluginDescMgr() const { return m_pluginDescMgr; }

private:
    std::shared_ptr<PluginDescMgr> m_pluginDescMgr;
};

} // namespace Ptv::Module
