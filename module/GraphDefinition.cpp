#include "module/GraphDefinition.h"

#include "module/CustomModule.h"
#include "module/ModuleMgr.h"
#include "module/PluginDesc.h"
#include "module/PluginDescMgr.h"
#include "module/QualifiedName.h"

namespace Ptv::Module {

namespace {

const char* graphDefinitionIconKey(int iconKind)
{
    switch (iconKind) {
    case GraphDefinition::IconGraph:
        return "icon_file_path";
    case GraphDefinition::IconNewGraph:
        return "icon_file_path_new_graph";
    default:
        return nullptr;
    }
}

} // namespace

GraphDefinition::GraphDefinition(std::string identifier)
    : m_identifier(std::move(identifier))
    , m_metadata(std::make_unique<Metadata>())
{
}

GraphDefinition::~GraphDefinition() = default;

void GraphDefinition::setModuleMgr(std::shared_ptr<ModuleMgr> moduleMgr)
{
    m_moduleConnections.clear();
    m_moduleMgr = std::move(moduleMgr);
    if (!m_moduleMgr)
        return;
    m_moduleMgr->forAllModules([this](const std::weak_ptr<Module>& weak) {
        const std::shared_ptr<Module> module = weak.lock();
        PluginDescMgr* pluginDescs = module ? module->getPluginDescMgr() : nullptr;
        if (!pluginDescs)
            return true;
        auto added = pluginDescs->signalPluginDescAdded.connect(
            [this](const std::shared_ptr<PluginDesc>& desc) { pluginDescAdded.emit(desc); });
        auto removed = pluginDescs->signalPluginDescRemoved.connect(
            [this](const std::shared_ptr<PluginDesc>& desc) { pluginDescRemoved.emit(desc); });
        m_moduleConnections.track(std::move(added));
        m_moduleConnections.track(std::move(removed));
        return true;
    });
}

std::string GraphDefinition::getDisplayName() const
{
    const std::string name = m_metadata->getDisplayName();
    return name.empty() ? m_identifier : name;
}

void GraphDefinition::setDisplayName(std::string name)
{
    m_metadata->setDisplayName(std::move(name));
}

std::string GraphDefinition::getIconFilePath(int iconKind) const
{
    const char* key = graphDefinitionIconKey(iconKind);
    return key ? m_metadata->get(key) : std::string();
}

void GraphDefinition::setIconFilePath(int iconKind, const std::string& path)
{
    if (const char* key = graphDefinitionIconKey(iconKind))
        m_metadata->set(key, path);
}

bool GraphDefinition::hasPluginDesc(const std::string& identifier) const
{
    return getPluginDesc(identifier) != nullptr;
}

void GraphDefinition::forAllAvailablePluginDescs(
    const std::function<bool(const std::shared_ptr<PluginDesc>&)>& function) const
{
    if (!m_moduleMgr || !function)
        return;
    bool stopped = false;
    m_moduleMgr->forAllModules([&](const std::weak_ptr<Module>& weak) {
        const std::shared_ptr<Module> module = weak.lock();
        const PluginDescMgr* pluginDescs = module ? module->getPluginDescMgr() : nullptr;
        if (!pluginDescs)
            return true;
        pluginDescs->forAllPluginDescs([&](const std::shared_ptr<PluginDesc>& desc) {
            stopped = !function(desc);
            return !stopped;
        });
        return !stopped;
    });
}

bool GraphDefinition::addPluginDesc(const std::shared_ptr<PluginDesc>& desc)
{
    if (!m_moduleMgr)
        return false;
    const auto custom = std::dynamic_pointer_cast<CustomModule>(m_moduleMgr->getModuleOfPluginDesc(desc));
    return custom && custom->getPluginDescMgr()->addPluginDesc(desc);
}

bool GraphDefinition::removePluginDesc(const std::string& identifier)
{
    if (!m_moduleMgr)
        return false;
    const auto custom = std::dynamic_pointer_cast<CustomModule>(
        m_moduleMgr->findModule(getModuleName(identifier)).lock());
    return custom && custom->getPluginDescMgr()->removePluginDesc(identifier);
}

std::shared_ptr<PluginDesc> GraphDefinition::getPluginDesc(const std::string& identifier) const
{
    return m_moduleMgr ? m_moduleMgr->getPluginDesc(identifier) : nullptr;
}

} // namespace Ptv::Module
