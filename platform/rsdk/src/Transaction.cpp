/*
 * Collects changes to the database in an overlay keyed by scope and name, and publishes them at
 * commit. Lookups go from the transaction's scope up through its parents and prefer the overlay to
 * the committed elements in each scope; a null overlay entry stands for a removal. Edits work on a
 * clone, so committed payloads stay unchanged until commit. Commit or abort closes the
 * transaction, after which operations on elements fail. Overlay keys hold raw scope pointers, kept
 * alive by m_scope and its chain of parents.
 */
#include "platform/rsdk/src/Transaction.h"

#include "platform/rsdk/src/Library.h"

namespace rsdk::impl {

namespace {

bool holdsModuleOrDefinition(const std::shared_ptr<ElementData>& data)
{
    if (!data)
        return false;
    const Element_type type = data->elementType();
    return type == ELEMENT_TYPE_MODULE || type == ELEMENT_TYPE_FUNCTION_DEFINITION
           || type == ELEMENT_TYPE_MATERIAL_DEFINITION;
}

} // namespace

Transaction::Transaction(std::shared_ptr<Store> store, std::shared_ptr<ScopeRecord> scope)
    : m_store(std::move(store)), m_scope(std::move(scope))
{
    m_store->counters().transactionsCreated.fetch_add(1);
}

Transaction::~Transaction()
{
    // Only a transaction still open is counted as aborted here, so each one adds to either the
    // committed or the aborted counter once.
    if (m_open) {
        m_store->state()->log(Message_severity::Warning, "DB",
                              "A transaction was released while open; it is aborted.");
        close(false);
    }
}

void Transaction::close(bool committed)
{
    m_open = false;
    m_overlay.clear();
    if (committed)
        m_store->counters().transactionsCommitted.fetch_add(1);
    else
        m_store->counters().transactionsAborted.fetch_add(1);
}

std::int32_t Transaction::commit()
{
    if (!m_open)
        return -3;
    int scripted = 0;
    // A scripted non-zero result makes the commit fail: the overlay is dropped, the transaction
    // counts as aborted and the code is returned. A scripted 0 lets the commit go on.
    if (Library::get().takeScript("ITransaction::commit", scripted) && scripted != 0) {
        close(false);
        return scripted;
    }
    {
        std::lock_guard lock(m_store->mutex());
        for (auto& [key, data] : m_overlay) {
            ScopeRecord* scope = key.first;
            // Changes to a scope removed in the meantime are dropped silently; the rest is still
            // committed and the result stays 0.
            if (scope->removed)
                continue;
            if (data)
                scope->elements[key.second] = data;
            else
                scope->elements.erase(key.second);
        }
    }
    // The committed payloads may now fold in what they kept apart.
    for (auto& [key, data] : m_overlay) {
        // Runs after the store's mutex is released but before close, which clears the overlay this
        // loop walks.
        if (data && !key.first->removed)
            data->committed();
    }
    close(true);
    return 0;
}

void Transaction::abort()
{
    if (m_open)
        close(false);
}

IScope* Transaction::get_scope() const
{
    return makeScopeView(m_store, m_scope);
}

// Takes the store's mutex anew for each scope it checks, so the caller must not hold it.
Transaction::Found Transaction::lookup(const std::string& name) const
{
    for (ScopeRecord* scope = m_scope.get(); scope; scope = scope->parent.get()) {
        const auto pending = m_overlay.find(Key(scope, name));
        if (pending != m_overlay.end()) {
            if (pending->second)
                return {scope, pending->second, true};
            continue; // removed here: what a parent holds shows through
        }
        std::lock_guard lock(m_store->mutex());
        const auto committed = scope->elements.find(name);
        if (committed != scope->elements.end())
            return {scope, committed->second, false};
    }
    return {};
}

std::shared_ptr<ElementData> Transaction::find(const std::string& name) const
{
    return m_open ? lookup(name).data : nullptr;
}

bool Transaction::privacyOf(const std::string& name, std::uint8_t& privacy) const
{
    if (!m_open)
        return false;
    const Found found = lookup(name);
    if (!found.data)
        return false;
    privacy = found.scope->privacy;
    return true;
}

// Stores straight into the transaction's own scope, without the script, name and privacy checks of
// store. A closed transaction or null data is ignored.
void Transaction::storeOwn(const std::string& name, std::shared_ptr<ElementData> data)
{
    if (!m_open || !data)
        return;
    data->stored = true;
    data->creator = nullptr;
    m_overlay[Key(m_scope.get(), name)] = std::move(data);
    m_store->counters().elementsStored.fetch_add(1);
}

// Tells an element view which transaction and privacy level it belongs to; any other object passes
// through unchanged.
IInterface* Transaction::placed(IInterface* view, const ScopeRecord* scope)
{
    if (auto* element = dynamic_cast<ElementViewBase*>(view))
        element->setPlace(this, scope->privacy);
    return view;
}

// Picks the nearest scope whose privacy does not exceed the requested one. With levels 0, 5 and 10
// and the transaction in 10, a request for 7 gives the scope of level 5, 10 gives its own and 12
// gives null.
ScopeRecord* Transaction::targetScope(std::uint8_t privacy) const
{
    if (privacy == LOCAL_SCOPE)
        return m_scope.get();
    if (privacy > m_scope->privacy)
        return nullptr;
    for (ScopeRecord* scope = m_scope.get(); scope; scope = scope->parent.get()) {
        if (scope->privacy <= privacy)
            return scope;
    }
    return nullptr;
}

IInterface* Transaction::create(const char* typeName)
{
    if (!m_open || !typeName)
        return nullptr;
    int scripted = 0;
    if (Library::get().takeScript("ITransaction::create", scripted) && scripted != 0)
        return nullptr;
    std::shared_ptr<ElementData> data = createElement(typeName);
    if (!data) {
        // Typed data of the transaction's scope.
        auto place = std::make_shared<DataPlace>();
        place->transaction = Handle<ITransaction>::retained(this);
        place->privacy = m_scope->privacy;
        return makeDataView(makeDataNode(typeName), std::move(place));
    }
    // Remembered until the element is stored, so that store can refuse it with -7 in another
    // transaction.
    data->creator = this;
    return placed(data->makeView(data, std::string(), true), m_scope.get());
}

std::int32_t Transaction::store(IInterface* element, const char* name, std::uint8_t privacy)
{
    if (!m_open)
        return -3;
    int scripted = 0;
    if (Library::get().takeScript("ITransaction::store", scripted) && scripted != 0)
        return scripted;
    auto* view = dynamic_cast<ElementViewBase*>(element);
    if (!view || !name || !*name)
        return -2;
    const std::shared_ptr<ElementData>& data = view->data();
    if (data->stored)
        return -6;
    if (data->creator && data->creator != this)
        return -7;
    ScopeRecord* target = targetScope(privacy);
    if (!target)
        return -5;
    // A name that currently resolves to a module or definition can't be replaced, even if it is
    // found in a different scope than the target.
    if (holdsModuleOrDefinition(lookup(name).data))
        return -9;
    // The overlay shares the payload with the caller's view instead of copying it, so later
    // changes through that view reach the pending element.
    m_overlay[Key(target, name)] = data;
    data->stored = true;
    data->creator = nullptr;
    view->setName(name);
    view->setPlace(this, target->privacy);
    m_store->counters().elementsStored.fetch_add(1);
    return 0;
}

const IInterface* Transaction::access(const char* name)
{
    if (!m_open || !name)
        return nullptr;
    Found found = lookup(name);
    if (!found.data)
        return nullptr;
    return placed(found.data->makeView(found.data, name, false), found.scope);
}

IInterface* Transaction::edit(const char* name)
{
    if (!m_open || !name)
        return nullptr;
    Found found = lookup(name);
    if (!found.data)
        return nullptr;
    // The first edit clones the committed payload and later edits reuse that clone. It stays in
    // the scope where the element was found, so editing a global element from a child scope
    // changes the global one at commit.
    if (!found.inOverlay) {
        found.data = found.data->clone();
        found.data->stored = true;
        m_overlay[Key(found.scope, name)] = found.data;
    }
    return placed(found.data->makeView(found.data, name, true), found.scope);
}

std::int32_t Transaction::copy(const char* source, const char* target, std::uint8_t privacy)
{
    if (!m_open)
        return -3;
    if (!source || !*source || !target || !*target)
        return -2;
    const Found found = lookup(source);
    if (!found.data)
        return -4;
    ScopeRecord* scope = targetScope(privacy);
    if (!scope)
        return -5;
    if (holdsModuleOrDefinition(lookup(target).data))
        return -9;
    std::shared_ptr<ElementData> copied = found.data->clone();
    copied->stored = true;
    m_overlay[Key(scope, target)] = std::move(copied);
    m_store->counters().elementsStored.fetch_add(1);
    return 0;
}

std::int32_t Transaction::remove(const char* name, bool onlyLocalized)
{
    if (!m_open)
        return -3;
    int scripted = 0;
    if (Library::get().takeScript("ITransaction::remove", scripted) && scripted != 0)
        return scripted;
    if (!name)
        return -1;
    const Found found = lookup(name);
    // With onlyLocalized, an element that is found in a parent scope is left alone and -1 is
    // returned.
    if (!found.data || (onlyLocalized && found.scope != m_scope.get()))
        return -1;
    // Kept as a null entry instead of being erased, since commit needs it to delete the committed
    // element. If "a" exists both here and in the parent, the first remove uncovers the parent's
    // "a" and a second one removes that too.
    m_overlay[Key(found.scope, name)] = nullptr;
    m_store->counters().elementsRemoved.fetch_add(1);
    return 0;
}

const char* Transaction::name_of(const IInterface* element) const
{
    const ElementViewBase* view = viewOf(element);
    // An element that has not been stored yet has an empty name and gives null.
    return view && !view->name().empty() ? view->name().c_str() : nullptr;
}

Transaction* transactionOf(ITransaction* transaction)
{
    return dynamic_cast<Transaction*>(transaction);
}

} // namespace rsdk::impl
