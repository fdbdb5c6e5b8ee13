#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>

#include <QByteArray>

namespace Ptv::Archive {

/// The memory that the buffers and decoder tables of one folder's decoding
/// may hold together. A buffer grows only through `grow`, which charges
/// what it adds (times the copies its owner keeps of it) to the owner's
/// account, and a table is charged through `take`; the owner gives its
/// account back when it drops them.
class SevenZipMemoryBudget
{
public:
    explicit SevenZipMemoryBudget(std::uint64_t limit) : m_limit(limit) {}

    std::uint64_t limit() const { return m_limit; }
    std::uint64_t available() const { return m_limit - m_used; }

    /// Grows `buffer` so that it holds at least `needed` bytes: doubling, at
    /// least `smallest`, at most `most` bytes and what the budget still has.
    /// False, with the buffer as it was, when `needed` is beyond `most`, the
    /// budget or memory.
    bool grow(QByteArray& buffer, std::uint64_t needed, std::uint64_t most, std::uint64_t copies,
              std::uint64_t smallest, std::uint64_t& account)
    {
        const auto capacity = static_cast<std::uint64_t>(buffer.size());
        if (needed <= capacity)
            return true;
        const std::uint64_t room = capacity + available() / copies;
        if (needed > most || needed > room
            || needed > static_cast<std::uint64_t>(std::numeric_limits<qsizetype>::max()))
            return false;
        std::uint64_t grown = std::max({needed, 2 * capacity, smallest});
        grown = std::min({grown, most, room});
        try {
            buffer.resize(static_cast<qsizetype>(grown));
        } catch (const std::bad_alloc&) {
            return false;
        }
        const std::uint64_t charge = (grown - capacity) * copies;
        m_used += charge;
        account += charge;
        return true;
    }

    /// Charges `bytes` held elsewhere (a decoder's tables) to the account;
    /// false, charging nothing, when the budget does not have them.
    bool take(std::uint64_t bytes, std::uint64_t& account)
    {
        if (bytes > available())
            return false;
        m_used += bytes;
        account += bytes;
        return true;
    }

    /// What the budget holds.
    std::uint64_t used() const { return m_used; }

    /// Gives back `bytes` of an account (at most what it holds).
    void give(std::uint64_t bytes, std::uint64_t& account)
    {
        bytes = std::min(bytes, account);
        account -= bytes;
        m_used -= std::min(bytes, m_used);
    }

private:
    std::uint64_t m_limit;
    std::uint64_t m_used = 0;
};

} // namespace Ptv::Archive
