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
    /// key of kind and name: the lease kept under the key, else the one
    /// `make` makes, kept; either way it counts one holder more, with a
    /// mark of the taking that rises with every taking. One look-up,
    /// keeping and count under the register's lock, so that wrappers made
    /// at once share one lease, and a lease whose last holder let go and
    /// that is still under the key is taken up again (its element is then
    /// kept).
    std::shared_ptr<ElementLease> shareLease(const std::string& key,
                                             const std::function<std::shared_ptr<ElementLease>()>& make);
    /// The register's lock, owned only when `lease` is the one under the
    /// key, with no holder, and no taking since `mark` (the mark the lease
    /// had when its last holder let go): the key is then dropped, and the
    /// caller removes the element while it holds the lock, calling nothing
    /// that may reach a listener. Not owned: a lease taken meanwhile keeps
    /// the element.
    std::unique_lock<std::mutex> lockUnleased(const std::string& key, ElementLease& lease, std::uint64_t mark);

private:
    QPointer<Context> m_context;
    std::atomic<std::uint64_t> m_counter{0};
    std::mutex m_leasesMutex;
    std::uint64_t m_takings = 0;
    std::unordered_map<std::string, std::shared_ptr<ElementLease>> m_leases;
};

} // namespace Ptv::IRay
