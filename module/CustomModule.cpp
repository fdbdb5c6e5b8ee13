#include "module/CustomModule.h"

#include "module/PluginDescMgr.h"

namespace Ptv::Module {

CustomModule::CustomModule(std::string name, std::string path, std::shared_ptr<PluginDescMgr> pluginDescMgr)
    : Module(std::move(name), std::move(path))
    , m_pluginDescMgr(pluginDescMgr ? std::move(pluginDescMgr) : std::make_shared<PluginDescMgr>())
{
}

CustomModule::~CustomModule() = default;

PluginDescMgr* CustomModule::getPluginDescMgr() const
{
    return m_pluginDescMgr.get();
}

} // namespace Ptv::Module
