/*
 * Makes unique element names and keeps the register of shared element leases. Names rely on an
 * atomic counter, the register on a mutex, so the two do not block each other.
 */
#include "iray/runtime/Database.h"

#include "iray/materials/ElementLease.h"
#include "iray/runtime/Context.h"

#include <chrono>

namespace Ptv::IRay {

Database::Database(Context* context) : m_context(context)
{
}

std::string Database::makeUniqueElementName(const std::string& prefix)
{
    rsdk::IScope* scope = m_context ? m_context->getCurrentScope() : nullptr;
    // Opened on the scope directly, not through the context, so no time stamp signal goes out.
    rsdk::Handle<rsdk::ITransaction> transaction(scope ? scope->create_transaction() : nullptr);
    const std::string name = makeUniqueElementName(transaction.get(), prefix);
    if (transaction)
        transaction->commit();
    return name;
}

std::string Database::makeUniqueElementName(rsdk::ITransaction* transaction, const std::string& prefix)
{
    for (;;) {
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
        // Threads in the same second still get different numbers: if "options_1700000000_7" is
        // taken, this caller's next try has 8 or more.
        std::string candidate = prefix + "_" + std::to_string(seconds) + "_" + std::to_string(m_counter++);
        if (!transaction)
            return candidate;
        rsdk::Handle<const rsdk::IInterface> element(transaction->access(candidate.c_str()));
        if (!element)
            return candidate;
    }
}

std::shared_ptr<ElementLease> Database::shareLease(const std::string& key,
                                                 const std::function<std::shared_ptr<ElementLease>()>& make)
{
    // Held while `make` runs, so `make` must not call back into the register, and it must return a
    // lease.
    const std::lock_guard<std::mutex> lock(m_leasesMutex);
    std::shared_ptr<ElementLease>& kept = m_leases[key];
    if (!kept)
        kept = make();
    kept->take(++m_takings);
    return kept;
}

std::unique_lock<std::mutex> Database::lockUnleased(const std::string& key, ElementLease& lease, std::uint64_t mark)
{
    std::unique_lock<std::mutex> lock(m_leasesMutex);
    const auto found = m_leases.find(key);
    // Another lease under the key: this one was dropped by a later holder.
    if (found == m_leases.end() || found->second.get() != &lease || !lease.unheldSince(mark))
        return {};
    // The lease lives on in the handle of the holder that let go.
    m_leases.erase(found);
    // Moving the lock out keeps the mutex held, so nobody can register a new lease under the key
    // until the caller has finished.
    return lock;
}

} // namespace Ptv::IRay
