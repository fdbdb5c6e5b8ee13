#pragma once

// Transactions: a private overlay of stores, edits and removals over the
// committed elements of a scope and its ancestors.

#include "platform/rsdk/src/Store.h"

#include <map>
#include <utility>

namespace rsdk::impl {

class Transaction final : public Object<ITransaction>
{
public:
    Transaction(std::shared_ptr<Store> store, std::shared_ptr<ScopeRecord> scope);
    ~Transaction() override;

    std::int32_t commit() override;
    void abort() override;
    bool is_open() const override { return m_open; }
    IScope* get_scope() const override;
    IInterface* create(const char* typeName) override;
    std::int32_t store(IInterface* element, const char* name, std::uint8_t privacy) override;
    const IInterface* access(const char* name) override;
    IInterface* edit(const char* name) override;
    std::int32_t copy(const char* source, const char* target, std::uint8_t privacy) override;
    std::int32_t remove(const char* name, bool onlyLocalized) override;
    const char* name_of(const IInterface* element) const override;

    const std::shared_ptr<Store>& storeRecord() const { return m_store; }
    /// The payload visible under the name, null when none (also once
    /// closed).
    std::shared_ptr<ElementData> find(const std::string& name) const;
    /// The privacy level of the scope whose element of that name is
    /// visible; false when none is.
    bool privacyOf(const std::string& name, std::uint8_t& privacy) const;
    /// Stores an element made by the stand-in itself (an import) in the
    /// transaction's own scope, replacing what the scope holds under the
    /// name.
    void storeOwn(const std::string& name, std::shared_ptr<ElementData> data);

private:
    struct Found
    {
        ScopeRecord* scope = nullptr;
        std::shared_ptr<ElementData> data;
        bool inOverlay = false;
    };
    Found lookup(const std::string& name) const;
    /// The scope a store of that privacy level goes to, null when invalid.
    ScopeRecord* targetScope(std::uint8_t privacy) const;
    void close(bool committed);
    /// Gives a view made here its place.
    IInterface* placed(IInterface* view, const ScopeRecord* scope);

    using Key = std::pair<ScopeRecord*, std::string>;
    std::shared_ptr<Store> m_store;
    std::shared_ptr<ScopeRecord> m_scope;
    bool m_open = true;
    /// Null payloads are removals.
    std::map<Key, std::shared_ptr<ElementData>> m_overlay;
};

/// The library's transaction behind an interface, null for anything else.
Transaction* transactionOf(ITransaction* transaction);

} // namespace rsdk::impl
