#include "module/MetaProviderRegistry.h"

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
            entry->second = std::move(provider);
        else
            refused = std::move(provider);
    }
    return true;
}

std::shared_ptr<const Type::Meta> MetaProviderRegistry::createMeta(const std::string& name) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto found = m_providers.find(name);
    return found != m_providers.end() && found->second ? found->second->createMeta() : nullptr;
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
