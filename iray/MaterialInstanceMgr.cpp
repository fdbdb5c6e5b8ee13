#include "iray/MaterialInstanceMgr.h"

#include "iray/Definition.h"
#include "iray/DefinitionInstance.h"
#include "iray/MaterialInstance.h"
#include "iray/MaterialInstanceMgrData.h"
#include "iray/MaterialInstanceProxy.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"

namespace Ptv::IRay {

std::ptrdiff_t MaterialInstanceMgr::Data::find(const std::string& key) const
{
    const auto found = positions.find(key);
    return found == positions.end() ? -1 : static_cast<std::ptrdiff_t>(found->second);
}

void MaterialInstanceMgr::Data::setEntry(const std::string& key, const std::shared_ptr<MaterialInstanceProxy>& proxy)
{
    const std::ptrdiff_t at = find(key);
    if (at >= 0) {
        registry[static_cast<std::size_t>(at)].second = proxy;
        return;
    }
    positions[key] = registry.size();
    registry.emplace_back(key, proxy);
}

std::shared_ptr<MaterialInstanceProxy> MaterialInstanceMgr::Data::registerProxy(
    const std::string& key, std::shared_ptr<MaterialInstanceProxy> proxy)
{
    setEntry(key, proxy);
    QObject::connect(proxy.get(), &QObject::destroyed, this, &Data::onMaterialInstanceProxyDestroyed);
    return proxy;
}

void MaterialInstanceMgr::Data::onMaterialInstanceProxyDestroyed(QObject* /*objDestroyed*/)
{
    for (std::size_t i = 0; i < registry.size(); ++i) {
        if (!registry[i].second.expired())
            continue;
        positions.erase(registry[i].first);
        registry.erase(registry.begin() + static_cast<std::ptrdiff_t>(i));
        for (std::size_t j = i; j < registry.size(); ++j)
            positions[registry[j].first] = j;
        return;
    }
}

MaterialInstanceMgr::MaterialInstanceMgr(Context* const& context)
    : m_data(new Data(context))
{
}

MaterialInstanceMgr::~MaterialInstanceMgr()
{
    delete m_data;
}

Context* MaterialInstanceMgr::getContext() const
{
    return m_data->context;
}

std::shared_ptr<MaterialInstanceProxy> MaterialInstanceMgr::getMaterialInstanceProxy(const std::string& key) const
{
    const std::ptrdiff_t at = m_data->find(key);
    return at < 0 ? nullptr : m_data->registry[static_cast<std::size_t>(at)].second.lock();
}

std::shared_ptr<MaterialInstanceProxy> MaterialInstanceMgr::createMaterialInstance(
    const std::string& key, const std::shared_ptr<Definition>& definition, const std::vector<Ptv::IRay::Data::SPtr>& arguments)
{
    std::shared_ptr<MaterialInstanceProxy> proxy = getMaterialInstanceProxy(key);
    if (proxy && definition) {
        const MaterialInstance::SPtr& held = proxy->getMaterialInstance();
        if (held && held->getDefinition() && held->getDefinition()->getName() == definition->getName())
            return proxy;
    }
    if (proxy)
        proxy->setMaterialInstance(nullptr);
    MaterialInstance::SPtr instance;
    if (definition) {
        std::shared_ptr<Database> database = m_data->context ? m_data->context->getDatabase().lock() : nullptr;
        if (!database)
            return nullptr;
        const std::string name = database->makeUniqueElementName(definition->getName());
        instance = std::make_shared<MaterialInstance>(m_data->context, name, definition, arguments);
        // An instance that did not reach the database is no instance:
        // callers must not take it for a working one.
        if (!instance->getParametersController())
            return nullptr;
    }
    if (!proxy)
        proxy = std::make_shared<MaterialInstanceProxy>(nullptr);
    proxy->setMaterialInstance(instance);
    return m_data->registerProxy(key, proxy);
}

std::shared_ptr<MaterialInstanceProxy> MaterialInstanceMgr::setMaterialInstance(
    const std::string& key, const std::shared_ptr<MaterialInstance>& instance)
{
    std::shared_ptr<MaterialInstanceProxy> proxy = getMaterialInstanceProxy(key);
    if (proxy)
        proxy->setMaterialInstance(nullptr);
    else
        proxy = std::make_shared<MaterialInstanceProxy>(nullptr);
    proxy->setMaterialInstance(instance);
    return m_data->registerProxy(key, proxy);
}

std::shared_ptr<MaterialInstanceProxy> MaterialInstanceMgr::setMaterialInstance(
    const std::string& key, const std::shared_ptr<DefinitionInstance>& instance)
{
    return setMaterialInstance(key, instance ? instance->getMaterialInstance() : MaterialInstance::SPtr());
}

void MaterialInstanceMgr::releaseMaterialInstance(const std::string& key)
{
    if (std::shared_ptr<MaterialInstanceProxy> proxy = getMaterialInstanceProxy(key))
        proxy->setMaterialInstance(nullptr);
}

std::string MaterialInstanceMgr::getMaterialInstanceName(const std::shared_ptr<MaterialInstanceProxy>& proxy) const
{
    if (!proxy)
        return {};
    for (const auto& [key, weak] : m_data->registry)
        if (!weak.expired() && weak.lock() == proxy)
            return key;
    return {};
}

std::vector<std::string> MaterialInstanceMgr::getMaterialInstanceNames() const
{
    std::vector<std::string> names;
    for (const auto& [key, weak] : m_data->registry)
        if (!weak.expired())
            names.push_back(key);
    return names;
}

} // namespace Ptv::IRay
