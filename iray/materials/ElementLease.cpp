#include "iray/materials/ElementLease.h"

#include "iray/materials/ElementReadAccess.h"
#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/Context.h"
#include "iray/runtime/Database.h"

namespace Ptv::IRay {

namespace {

std::string leaseKey(const std::string& name, std::int32_t kind)
{
    return std::to_string(kind) + ":" + name;
}

} // namespace

ElementLease::ElementLease(Context& context, std::string name, std::int32_t kind)
    : m_context(&context), m_name(std::move(name)), m_kind(kind)
{
}

ElementLease::~ElementLease() = default;

void ElementLease::take(std::uint64_t mark)
{
    const std::lock_guard<std::mutex> lock(m_holdersMutex);
    ++m_holders;
    m_mark = mark;
}

bool ElementLease::unheldSince(std::uint64_t mark)
{
    const std::lock_guard<std::mutex> lock(m_holdersMutex);
    return m_holders == 0 && m_mark == mark;
}

void ElementLease::letGo()
{
    std::uint64_t mark = 0;
    {
        const std::lock_guard<std::mutex> lock(m_holdersMutex);
        if (--m_holders != 0)
            return;
        mark = m_mark;
    }
    // Held for the removal, which may end the context and its services.
    const auto database = m_register.lock();
    removeElement(database.get(), mark);
}

void ElementLease::removeElement(Database* database, std::uint64_t mark)
{
    const std::string key = leaseKey(m_name, m_kind);
    // Drops the key when no lease was taken meanwhile.
    const auto forget = [&] {
        if (database)
            database->lockUnleased(key, *this, mark);
    };
    Context* context = m_context.data();
    if (!context || !context->getCurrentScope()) {
        forget();
        return;
    }
    // A module that is gone (or never was: a failed load) is left without
    // a counted transaction, so the time stamp stays; a definition's
    // removal always counts.
    if (m_kind == rsdk::ELEMENT_TYPE_MODULE) {
        const TransactionGuard reading = TransactionGuard::plain(*context);
        if (ElementReadAccess(reading.get(), m_name, nullptr).getElementType() != m_kind) {
            forget();
            return;
        }
    }
    // A slot of the opening may end the context (not the lease, which is
    // held by the handle ending), or take the lease up again.
    TransactionGuard guard(*context);
    if (!guard.isValid()) {
        forget();
        return;
    }
    std::int32_t committed = 0;
    {
        // Decided and done under the register's lock, commit included, so
        // that a lease taken at once either keeps the element or is taken
        // after it is gone; only the renderer's own calls under it.
        std::unique_lock<std::mutex> unleased;
        if (database) {
            unleased = database->lockUnleased(key, *this, mark);
            if (!unleased.owns_lock()) {
                guard.abort();
                return;
            }
        }
        bool present = false;
        {
            const ElementReadAccess access(guard.get(), m_name, nullptr);
            present = access.getElementType() == m_kind;
        }
        if (present)
            guard->remove(m_name.c_str(), false);
        committed = guard.commitUnlogged();
    }
    guard.logRefusedCommit(committed);
}

std::shared_ptr<ElementLease> ElementLease::acquire(Context& context, const std::string& name, std::int32_t kind)
{
    std::shared_ptr<ElementLease> lease;
    if (const auto database = context.getDatabase().lock()) {
        lease = database->shareLease(leaseKey(name, kind), [&] {
            auto made = std::make_shared<ElementLease>(context, name, kind);
            made->m_register = database;
            return made;
        });
    } else {
        lease = std::make_shared<ElementLease>(context, name, kind);
        lease->take(0);
    }
    // One handle per taking: its end is one holder letting go.
    ElementLease* const held = lease.get();
    return std::shared_ptr<ElementLease>(held, [lease = std::move(lease)](ElementLease*) { lease->letGo(); });
}

} // namespace Ptv::IRay
