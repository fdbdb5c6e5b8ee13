#pragma once

#include "platform/rsdk/Database.h"

#include <cstdint>
#include <string>

namespace Ptv::IRay {

class Context;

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

private:
    Context* m_context;
    std::uint64_t m_counter = 0;
};

} // namespace Ptv::IRay
