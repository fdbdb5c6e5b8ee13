#pragma once

// The committed state of the database: scopes and the elements stored in
// them, and the struct and enum types that modules declare.

#include "platform/rsdk/src/Element.h"
#include "platform/rsdk/src/SdkState.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace rsdk::impl {

struct ScopeRecord
{
    std::string id;
    std::uint8_t privacy = 0;
    std::shared_ptr<ScopeRecord> parent;
    bool temporary = false;
    bool removed = false;
    std::unordered_map<std::string, std::shared_ptr<ElementData>> elements;
};

class Store : public std::enable_shared_from_this<Store>
{
public:
    explicit Store(std::shared_ptr<SdkState> state);

    std::mutex& mutex() { return m_mutex; }
    const std::shared_ptr<SdkState>& state() const { return m_state; }
    Counters& counters() { return *m_counters; }

    std::shared_ptr<ScopeRecord> globalScope() const { return m_global; }
    std::shared_ptr<ScopeRecord> createScope(std::shared_ptr<ScopeRecord> parent, std::uint8_t privacy,
                                             bool temporary);
    std::shared_ptr<ScopeRecord> findScope(const std::string& id);
    /// False for an unknown id or the global scope.
    bool removeScope(const std::string& id);

    /// Struct and enum types by symbol: the predefined ones and those
    /// registered by module imports.
    TypeRef findType(const std::string& symbol);
    void registerType(const TypeRef& type);
    /// Puts an element into the committed state of the global scope (what
    /// the database holds from its start).
    void install(const std::string& name, std::shared_ptr<ElementData> data);

private:
    std::mutex m_mutex;
    std::shared_ptr<SdkState> m_state;
    std::shared_ptr<Counters> m_counters;
    std::shared_ptr<ScopeRecord> m_global;
    std::map<std::string, std::shared_ptr<ScopeRecord>> m_scopes;
    std::uint64_t m_nextScopeId = 1;
    std::map<std::string, TypeRef> m_types;
};

/// The scope objects handed out.
IScope* makeScopeView(std::shared_ptr<Store> store, std::shared_ptr<ScopeRecord> scope);
/// The database component.
IDatabase* makeDatabase(std::shared_ptr<Store> store);

} // namespace rsdk::impl
