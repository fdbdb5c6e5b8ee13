#pragma once

#include "platform/rsdk/Database.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace Ptv::IRay {

class Context;
class ElementLease;

/// The context's database service: makes element names no element uses.
/// Both its counter and its register of leases serve reads on several
/// threads at once (a definition's parameters copy textures under unique
/// names; wrappers of definitions are made on any thread).
class Database
{
public:
    explicit Database(Context* context);

    /// prefix + "_" + seconds since 1970 + "_" + the service's counter, the
    /// counter rising with every candidate; a candidate that names a
    /// visible element is dropped for a new one. Probes in a transaction of
    /// its own on the current scope (committed, not counted); without a
    /// running SDK the first candidate is the answer.
    std::string makeUniqueElementName(const std::string& prefix);
    /// The same, probing in the given open transaction.
    std::string makeUniqueElementName(rsdk::ITransaction* transaction, const std::string& prefix);

    std::uint64_t getCounter() const { return m_counter.load(std::memory_order_relaxed); }

    /// The register of the element leases alive (see `ElementLease`), by a
    /// key of kind and name: the lease alive under the key, else the one
    /// `make` makes, kept; one look-up and keeping under the register's
    /// lock, so that wrappers made at once share one lease.
    std::shared_ptr<ElementLease> shareLease(const std::string& key,
                                             const std::function<std::shared_ptr<ElementLease>()>& make);
    /// Drops the key once its lease is gone.
    void forgetLease(const std::string& key);

private:
    QPointer<Context> m_context;
    std::atomic<std::uint64_t> m_counter{0};
    std::mutex m_leasesMutex;
    std::unordered_map<std::string, std::weak_ptr<ElementLease>> m_leases;
};

} // namespace Ptv::IRay
