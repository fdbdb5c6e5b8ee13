#pragma once

#include "platform/rsdk/Database.h"

#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace Ptv::IRay {

class Context;
class ElementLease;

/// The context's database service: makes element names no element uses.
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

    std::uint64_t getCounter() const { return m_counter; }

    /// The register of the element leases alive (see `ElementLease`), by a
    /// key of kind and name.
    std::shared_ptr<ElementLease> findLease(const std::string& key) const;
    void keepLease(const std::string& key, const std::weak_ptr<ElementLease>& lease);
    void forgetLease(const std::string& key);

private:
    QPointer<Context> m_context;
    std::uint64_t m_counter = 0;
    std::unordered_map<std::string, std::weak_ptr<ElementLease>> m_leases;
};

} // namespace Ptv::IRay
