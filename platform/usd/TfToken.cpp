/*
 * Keeps one stored entry for each distinct token text in a process-wide hash set, and carries out
 * the token operations that need it. Making a token looks its text up under the table's mutex and
 * either counts one more reference or adds an entry; the last release removes the entry under the
 * same mutex. Comparing tokens by identity rests on this pairing. The name ordering at the end
 * does not use the table.
 */
#include "platform/usd/TfToken.h"

#include <cctype>
#include <mutex>
#include <string_view>
#include <unordered_set>

namespace Ptv::Usd {

namespace {

struct EntryTextHash
{
    using is_transparent = void;
    // Both overloads must give the same hash for the same text, so that a lookup by text finds an
    // entry without building one.
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    size_t operator()(const Detail::TokenEntry* entry) const { return (*this)(std::string_view(entry->text)); }
};

struct EntryTextEqual
{
    using is_transparent = void;
    static std::string_view view(std::string_view text) { return text; }
    static std::string_view view(const Detail::TokenEntry* entry) { return entry->text; }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const
    {
        return view(a) == view(b);
    }
};

struct TokenTable
{
    std::mutex mutex;
    std::unordered_set<const Detail::TokenEntry*, EntryTextHash, EntryTextEqual> entries;
};

TokenTable& tokenTable()
{
    static auto* table = new TokenTable(); // kept until exit: tokens may outlive static destruction
    return *table;
}

/// The entry of the text with a reference counted for the caller.
const Detail::TokenEntry* internToken(std::string_view text)
{
    if (text.empty())
        return nullptr;
    TokenTable& table = tokenTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    if (const auto found = table.entries.find(text); found != table.entries.end()) {
        (*found)->refs.fetch_add(1, std::memory_order_relaxed);
        return *found;
    }
    const auto* entry = new Detail::TokenEntry(std::string(text));
    table.entries.insert(entry);
    return entry;
}

} // namespace

namespace Detail {

void releaseTokenEntry(const TokenEntry* entry)
{
    {
        TokenTable& table = tokenTable();
        std::lock_guard<std::mutex> lock(table.mutex);
        // The count drops under the lock: otherwise a lookup could hand out an entry whose count
        // had just reached zero, before it left the set.
        if (entry->refs.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        table.entries.erase(entry);
    }
    // Freed only after the erase, which still reads the entry's text to find it.
    delete entry;
}

size_t tokenTableSize()
{
    TokenTable& table = tokenTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    return table.entries.size();
}

} // namespace Detail

TfToken::TfToken(const std::string& text)
    : m_entry(decltype(m_entry)::adopt(internToken(text)))
{
}

// A null pointer gives the empty token, as an empty text does.
TfToken::TfToken(const char* text)
    : m_entry(decltype(m_entry)::adopt(text ? internToken(text) : nullptr))
{
}

const std::string& TfToken::GetString() const
{
    static const std::string empty;
    return m_entry.get() ? m_entry.get()->text : empty;
}

std::ostream& operator<<(std::ostream& out, const TfToken& token)
{
    return out << token.GetString();
}

bool TfDictionaryLessThan(const std::string& a, const std::string& b)
{
    size_t i = 0;
    size_t j = 0;
    int caseOrder = 0; // first difference of case, used when all else is equal
    while (i < a.size() && j < b.size()) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[j]);
        if (std::isdigit(ca) && std::isdigit(cb)) {
            size_t ei = i;
            size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei])))
                ++ei;
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej])))
                ++ej;
            // Compare the runs as numbers: skip leading zeros, then length, then digits.
            size_t si = i;
            size_t sj = j;
            // Stops at the run's last digit, so "000" compares as "0".
            while (si + 1 < ei && a[si] == '0')
                ++si;
            while (sj + 1 < ej && b[sj] == '0')
                ++sj;
            // Without leading zeros the longer run is the larger number: "a2" sorts before "a10"
            // because 1 < 2. Nothing is converted, so long runs cannot overflow.
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int digits = a.compare(si, ei - si, b, sj, ej - sj);
            if (digits != 0)
                return digits < 0;
            if (ei - i != ej - j && caseOrder == 0)
                caseOrder = (ei - i) < (ej - j) ? -1 : 1; // fewer leading zeros first
            i = ei;
            j = ej;
            continue;
        }
        const int la = std::tolower(ca);
        const int lb = std::tolower(cb);
        if (la != lb)
            return la < lb;
        if (ca != cb && caseOrder == 0)
            caseOrder = ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // A name that ends first sorts first, whatever caseOrder holds: "a" comes before "Ab".
    if (i < a.size() || j < b.size())
        return i >= a.size();
    // Identical names leave 0 and answer false, as a strict ordering for sorting requires.
    return caseOrder < 0;
}

} // namespace Ptv::Usd
