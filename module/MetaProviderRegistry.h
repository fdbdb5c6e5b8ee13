#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "module/MetaProvider.h"

namespace Ptv::Module {

/// The process-wide makers of custom-kind metadata by custom type name,
/// asked when a type text names "custom{Name}". Created on first use and
/// empty until something registers a provider; the first provider of a name
/// stays. Registration and lookup may run on any thread.
class MetaProviderRegistry
{
public:
    static MetaProviderRegistry& instance();

    MetaProviderRegistry(const MetaProviderRegistry&) = delete;
    MetaProviderRegistry& operator=(const MetaProviderRegistry&) = delete;

    /// Keeps the provider under the name unless one is registered there;
    /// a refused provider is destroyed before the call returns. Always
    /// true.
    bool registerProvider(const std::string& name, std::unique_ptr<MetaProvider> provider);
    /// The metadata of the provider registered under the name; empty when
    /// there is none, and for a name whose provider is already being asked
    /// on this thread. The provider is called without the registry's lock,
    /// so it may make other custom types.
    std::shared_ptr<const Type::Meta> createMeta(const std::string& name) const;
    bool hasProvider(const std::string& name) const;

private:
    MetaProviderRegistry() = default;
    ~MetaProviderRegistry() = default;

    mutable std::mutex m_mutex;
    /// Shared so that a provider asked outside the lock outlives the call.
    std::unordered_map<std::string, std::shared_ptr<const MetaProvider>> m_providers;
};

/// Registers an `OpaqueMetaProvider` of the name unless the name is taken.
void registerOpaqueCustomType(const std::string& name);

} // namespace Ptv::Module
