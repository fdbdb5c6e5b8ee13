#include "module/MetaProviderRegistry.h"

#include <algorithm>
#include <vector>

#include <QScopeGuard>

#include "module/OpaqueMetaProvider.h"

namespace Ptv::Module {

MetaProviderRegistry& MetaProviderRegistry::instance()
{
    static MetaProviderRegistry registry;
    return registry;
}

bool MetaProviderRegistry::registerProvider(const std::string& name, std::unique_ptr<MetaProvider> provider)
{
    std::unique_ptr<MetaProvider> refused;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto [entry, added] = m_providers.try_emplace(name);
        if (added)
            entry->second = std::shared_ptr<const MetaProvider>(std::move(provider));
        else
            refused = std::move(provider);
    }
    return true;
}

std::shared_ptr<const Type::Meta> MetaProviderRegistry::createMeta(const std::string& name) const
{
    // The provider is asked outside the lock: its metadata may name other
    // custom types, which come back here.
    std::shared_ptr<const MetaProvider> provider;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_providers.find(name);
        if (found != m_providers.end())
            provider = found->second;
    }
    if (!provider)
        return nullptr;
    // A provider that asks for its own type (directly or through others)
    // gets no metadata for it instead of recursing without end.
    thread_local std::vector<std::string> making;
    if (std::find(making.begin(), making.end(), name) != making.end())
        return nullptr;
    making.push_back(name);
    const auto done = qScopeGuard([] { making.pop_back(); });
    return provider->createMeta();
}

bool MetaProviderRegistry::hasProvider(const std::string& name) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_providers.count(name) != 0;
}

void registerOpaqueCustomType(const std::string& name)
{
    MetaProviderRegistry::instance().registerProvider(name, std::make_unique<OpaqueMetaProvider>(name));
}

} // namespace Ptv::Module
