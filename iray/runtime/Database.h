#pragma once

#include "platform/rsdk/Database.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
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
    /// `make` makes, kept; either way counted once more. One look-up,
    /// keeping and count under the register's lock, so that wrappers made
    /// at once share one lease, and a lease whose count fell to zero and is
    /// still under the key is taken up again (its element is then kept).
    std::shared_ptr<ElementLease> shareLease(const std::string& key,
                                             const std::function<std::shared_ptr<ElementLease>()>& make);
    /// One holder of the lease under the key lets go: the mark of the count
    /// reaching zero when it was the last holder, else nothing.
    std::optional<std::uint64_t> letGoLease(const std::string& key);
    /// The register's lock, owned only when no lease was taken under the
    /// key since `mark` (a `letGoLease` answer): the key is then dropped,
    /// and the caller removes the element while it holds the lock, calling
    /// nothing that may reach a listener. Not owned: a lease taken
    /// meanwhile keeps the element.
    std::unique_lock<std::mutex> lockUnleased(const std::string& key, std::uint64_t mark);

private:
    QPointer<Context> m_context;
    std::atomic<std::uint64_t> m_counter{0};
    std::mutex m_leasesMutex;
    /// A lease kept with the count of its holders and a mark raised at
    /// every taking.
    struct LeaseEntry
    {
        std::shared_ptr<ElementLease> lease;
        std::size_t holders = 0;
        std::uint64_t takings = 0;
    };
    std::unordered_map<std::string, LeaseEntry> m_leases;
};

} // namespace Ptv::IRay
