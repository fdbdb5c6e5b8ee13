/*
 * Keeps the committed scopes, elements and declared types, and hands them out through view
 * objects. The store's mutex guards its maps; transactions take the same mutex to read and to
 * publish elements, so no method here may be called while it is held, apart from plain getters.
 * Views share ownership of the store and a scope record, so a record outlives its removal and its
 * removed flag tells remaining holders that it is gone.
 */
#include "platform/rsdk/src/Store.h"

#include "platform/rsdk/src/Transaction.h"

namespace rsdk::impl {

// The counters are read through m_state, which works because m_state is declared, and so
// initialized, before m_counters. The global scope gets id "0" and privacy 0, and ids for further
// scopes count up from 1.
Store::Store(std::shared_ptr<SdkState> state)
    : m_state(std::move(state)), m_counters(m_state->counters), m_global(std::make_shared<ScopeRecord>())
{
    m_global->id = std::to_string(0);
    m_scopes[m_global->id] = m_global;
}

std::shared_ptr<ScopeRecord> Store::createScope(std::shared_ptr<ScopeRecord> parent, std::uint8_t privacy,
                                                bool temporary)
{
    std::lock_guard lock(m_mutex);
    if (!parent)
        parent = m_global;
    // Privacy must rise strictly from parent to child: below the global scope (0) the lowest
    // accepted level is 1, and below a scope of level 5 a request for 5 is refused while 6 passes.
    // Transaction::targetScope relies on this order when it walks up the parents.
    if (parent->removed || privacy <= parent->privacy || privacy == LOCAL_SCOPE)
        return nullptr;
    auto scope = std::make_shared<ScopeRecord>();
    scope->id = std::to_string(m_nextScopeId++);
    scope->privacy = privacy;
    scope->parent = std::move(parent);
    scope->temporary = temporary;
    m_scopes[scope->id] = scope;
    return scope;
}

std::shared_ptr<ScopeRecord> Store::findScope(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_scopes.find(id);
    return found == m_scopes.end() ? nullptr : found->second;
}

bool Store::removeScope(const std::string& id)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_scopes.find(id);
    if (found == m_scopes.end() || found->second == m_global)
        return false;
    // The scope goes with every scope below it.
    std::vector<std::string> doomed{id};
    // The list grows while it is walked, hence the index instead of iterators. With 2 below 1 and
    // 3 below 2, removing "1" collects 1, then 2, then 3. A scope has one parent, so none is
    // collected twice.
    for (std::size_t i = 0; i < doomed.size(); ++i) {
        for (const auto& [otherId, other] : m_scopes) {
            if (other->parent && other->parent->id == doomed[i])
                doomed.push_back(otherId);
        }
    }
    for (const std::string& gone : doomed) {
        const auto entry = m_scopes.find(gone);
        entry->second->removed = true;
        entry->second->elements.clear();
        m_scopes.erase(entry);
    }
    return true;
}

TypeRef Store::findType(const std::string& symbol)
{
    // Predefined types are tried first, so a registered type with the same symbol can't hide them.
    if (TypeRef predefined = predefinedBySymbol(symbol))
        return predefined;
    std::lock_guard lock(m_mutex);
    const auto found = m_types.find(symbol);
    return found == m_types.end() ? nullptr : found->second;
}

void Store::registerType(const TypeRef& type)
{
    std::lock_guard lock(m_mutex);
    // The first type registered under a symbol stays; a later one with the same symbol is ignored.
    m_types.emplace(type->symbol, type);
}

void Store::install(const std::string& name, std::shared_ptr<ElementData> data)
{
    std::lock_guard lock(m_mutex);
    // Marked as stored so that Transaction::store refuses to store the same payload again.
    data->stored = true;
    m_global->elements[name] = std::move(data);
}

namespace {

class ScopeView final : public Object<IScope>
{
public:
    ScopeView(std::shared_ptr<Store> store, std::shared_ptr<ScopeRecord> scope)
        : m_store(std::move(store)), m_scope(std::move(scope))
    {
    }
    const char* get_id() const override { return m_scope->id.c_str(); }
    std::uint8_t get_privacy_level() const override { return m_scope->privacy; }
    IScope* get_parent() const override
    {
        // Makes a new view per call, so compare scopes by id and not by pointer. The global scope
        // has no parent and gives null.
        return m_scope->parent ? makeScopeView(m_store, m_scope->parent) : nullptr;
    }
    ITransaction* create_transaction() override
    {
        if (m_scope->removed)
            return nullptr;
        return new Transaction(m_store, m_scope);
    }
    const std::shared_ptr<ScopeRecord>& record() const { return m_scope; }

private:
    std::shared_ptr<Store> m_store;
    std::shared_ptr<ScopeRecord> m_scope;
};

class DatabaseView final : public Object<IDatabase>
{
public:
    explicit DatabaseView(std::shared_ptr<Store> store) : m_store(std::move(store)) {}
    IScope* get_global_scope() const override { return makeScopeView(m_store, m_store->globalScope()); }
    IScope* create_scope(IScope* parent, std::uint8_t privacyLevel, bool temporary) override
    {
        std::shared_ptr<ScopeRecord> parentRecord;
        if (parent) {
            // A scope object of another implementation has no record to use and is refused,
            // whereas a null parent goes through and means the global scope.
            const auto* view = dynamic_cast<const ScopeView*>(parent);
            if (!view)
                return nullptr;
            parentRecord = view->record();
        }
        auto scope = m_store->createScope(parentRecord, privacyLevel, temporary);
        return scope ? makeScopeView(m_store, scope) : nullptr;
    }
    IScope* get_scope(const char* id) const override
    {
        auto scope = id ? m_store->findScope(id) : nullptr;
        return scope ? makeScopeView(m_store, scope) : nullptr;
    }
    std::int32_t remove_scope(const char* id) override { return id && m_store->removeScope(id) ? 0 : -1; }

private:
    std::shared_ptr<Store> m_store;
};

} // namespace

IScope* makeScopeView(std::shared_ptr<Store> store, std::shared_ptr<ScopeRecord> scope)
{
    return new ScopeView(std::move(store), std::move(scope));
}

IDatabase* makeDatabase(std::shared_ptr<Store> store)
{
    return new DatabaseView(std::move(store));
}

} // namespace rsdk::impl
