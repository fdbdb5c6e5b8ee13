/*
 * Maps string keys to shared proxies and swaps the material instance inside a proxy, so that its
 * holders reach the new instance without fetching the proxy again. The registry holds the entries,
 * positions finds one by key, and entriesOfObject finds them by proxy address; the latter two
 * store iterators into the registry, so all three must change together. Proxies are held weakly,
 * and an entry goes when its proxy's destroyed signal arrives. New entries come in through
 * registerProxy, which also makes that connection.
 */
#include "iray/MaterialInstanceMgr.h"

#include "iray/Definition.h"
#include "iray/DefinitionInstance.h"
#include "iray/MaterialInstance.h"
#include "iray/MaterialInstanceMgrData.h"
#include "iray/MaterialInstanceProxy.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"

#include <utility>

namespace Ptv::IRay {

MaterialInstanceMgr::Data::Registry::iterator MaterialInstanceMgr::Data::find(const std::string& key)
{
    const auto found = positions.find(key);
    return found == positions.end() ? registry.end() : found->second;
}

MaterialInstanceMgr::Data::Registry::const_iterator MaterialInstanceMgr::Data::find(const std::string& key) const
{
    const auto found = positions.find(key);
    return found == positions.end() ? registry.cend() : Registry::const_iterator(found->second);
}

// An object may have several entries, so only the pair with the matching iterator is erased.
void MaterialInstanceMgr::Data::forgetObjectEntry(const QObject* object, Registry::iterator entry)
{
    auto [first, last] = entriesOfObject.equal_range(object);
    for (auto it = first; it != last; ++it) {
        if (it->second == entry) {
            entriesOfObject.erase(it);
            return;
        }
    }
}

// A known key keeps its node, and with it its place in the registry's order; a new key goes to the
// end.
void MaterialInstanceMgr::Data::setEntry(const std::string& key, const std::shared_ptr<MaterialInstanceProxy>& proxy)
{
    const QObject* object = proxy.get();
    auto at = find(key);
    if (at != registry.end()) {
        if (at->object != object) {
            // Must run while at->object still holds the old address. If the old pair stayed, the
            // old proxy's destruction would erase the key that now belongs to the new proxy.
            forgetObjectEntry(at->object, at);
            entriesOfObject.emplace(object, at);
        }
        at->proxy = proxy;
        at->object = object;
        return;
    }
    at = registry.insert(registry.end(), Entry{key, proxy, object});
    positions.emplace(key, at);
    entriesOfObject.emplace(object, at);
}

std::shared_ptr<MaterialInstanceProxy> MaterialInstanceMgr::Data::registerProxy(
    const std::string& key, std::shared_ptr<MaterialInstanceProxy> proxy)
{
    setEntry(key, proxy);
    // With this as the receiver the connection ends together with the Data, so a proxy that
    // outlives the manager calls nothing.
    QObject::connect(proxy.get(), &QObject::destroyed, this, &Data::onMaterialInstanceProxyDestroyed);
    return proxy;
}

void MaterialInstanceMgr::Data::onMaterialInstanceProxyDestroyed(QObject* objDestroyed)
{
    // One call per connection, one connection per registration: each call
    // erases one of the object's entries, when it still has one (a key
    // registered anew holds another proxy).
    const auto found = entriesOfObject.find(objDestroyed);
    if (found == entriesOfObject.end())
        return;
    // Copied out first, because erasing found destroys the pair that holds the iterator. The
    // registry node goes last, since its key is still read for positions.
    const Registry::iterator entry = found->second;
    entriesOfObject.erase(found);
    positions.erase(entry->key);
    registry.erase(entry);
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
    // In a const method m_data still points to a non-const Data, so as_const is needed to pick the
    // const find that matches cend.
    const auto at = std::as_const(*m_data).find(key);
    return at == m_data->registry.cend() ? nullptr : at->proxy.lock();
}

// Reuses the proxy of the key where one is alive. If it already holds an instance of a definition
// with the same name, it is returned untouched and the arguments are not applied. A null
// definition is allowed and registers a proxy without an instance.
std::shared_ptr<MaterialInstanceProxy> MaterialInstanceMgr::createMaterialInstance(
    const std::string& key, const std::shared_ptr<Definition>& definition, const std::vector<Ptv::IRay::Data::SPtr>& arguments)
{
    std::shared_ptr<MaterialInstanceProxy> proxy = getMaterialInstanceProxy(key);
    if (proxy && definition) {
        const MaterialInstance::SPtr& held = proxy->getMaterialInstance();
        if (held && held->getDefinition() && held->getDefinition()->getName() == definition->getName())
            return proxy;
    }
    // Emptied before the new instance is built, so after a failure below the holders see a proxy
    // without an instance, not the former one.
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
    // The typed empty pointer selects the overload above; a null wrapper thus empties the key's
    // proxy, or registers an empty one.
    return setMaterialInstance(key, instance ? instance->getMaterialInstance() : MaterialInstance::SPtr());
}

// Only the content is dropped: the proxy stays valid for its holders and the key stays registered,
// ready for a later instance.
void MaterialInstanceMgr::releaseMaterialInstance(const std::string& key)
{
    if (std::shared_ptr<MaterialInstanceProxy> proxy = getMaterialInstanceProxy(key))
        proxy->setMaterialInstance(nullptr);
}

std::string MaterialInstanceMgr::getMaterialInstanceName(const std::shared_ptr<MaterialInstanceProxy>& proxy) const
{
    if (!proxy)
        return {};
    // The address alone is not enough: an entry whose proxy has expired is skipped even if its
    // destroyed signal has not arrived yet. With several keys for one proxy, the first in registry
    // order is returned.
    for (const Data::Entry& entry : m_data->registry)
        if (entry.object == proxy.get() && !entry.proxy.expired())
            return entry.key;
    return {};
}

std::vector<std::string> MaterialInstanceMgr::getMaterialInstanceNames() const
{
    std::vector<std::string> names;
    for (const Data::Entry& entry : m_data->registry)
        if (!entry.proxy.expired())
            names.push_back(entry.key);
    return names;
}

// Shares ownership until releaseKeptObject or the end of the manager's data; keeping an object
// twice stores two references.
void MaterialInstanceMgr::keepObject(std::shared_ptr<void> object)
{
    if (object)
        m_data->kept.push_back(std::move(object));
}

void MaterialInstanceMgr::releaseKeptObject(const void* object)
{
    // Drops every reference to the object at once, however often it was kept. Null matches
    // nothing, as keepObject stores no null.
    std::erase_if(m_data->kept, [object](const std::shared_ptr<void>& kept) { return kept.get() == object; });
}

} // namespace Ptv::IRay
