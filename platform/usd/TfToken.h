#pragma once

#include "platform/usd/InternedReference.h"

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace Ptv::Usd {

namespace Detail {

/// The stored text of a token with the count of the tokens that hold it
/// (library internal).
struct TokenEntry : InternedCount
{
    explicit TokenEntry(std::string t)
        : text(std::move(t))
        , hash(std::hash<std::string>()(text))
    {
    }
    const std::string text;
    /// The hash of the text: what is filed by tokens is laid out alike in
    /// every run, wherever the entry was allocated.
    const size_t hash;
};

/// Takes the last reference of an entry away (under the table's lock, since
/// a lookup may take a new one meanwhile), freeing it.
void releaseTokenEntry(const TokenEntry* entry);

/// The texts in the token table.
size_t tokenTableSize();

} // namespace Detail

/// An interned string: every token of the same text shares one stored
/// string, so tokens compare by identity (and hash by their text). The empty token holds
/// nothing. Tokens are made from any thread; a text that no token holds any
/// more leaves the table.
class TfToken
{
public:
    TfToken() = default;
    explicit TfToken(const std::string& text);
    explicit TfToken(const char* text);

    const std::string& GetString() const;
    const char* GetText() const { return GetString().c_str(); }
    bool IsEmpty() const { return m_entry.get() == nullptr; }
    size_t Hash() const { return m_entry.get() ? m_entry.get()->hash : 0; }
    size_t size() const { return GetString().size(); }

    friend bool operator==(const TfToken& a, const TfToken& b) { return a.m_entry.get() == b.m_entry.get(); }
    friend bool operator!=(const TfToken& a, const TfToken& b) { return !(a == b); }
    friend bool operator==(const TfToken& a, const std::string& b) { return a.GetString() == b; }
    friend bool operator==(const TfToken& a, const char* b) { return a.GetString() == b; }
    /// Orders by text, so sorted token lists do not depend on interning.
    friend bool operator<(const TfToken& a, const TfToken& b)
    {
        return a != b && a.GetString() < b.GetString();
    }
    friend bool operator>(const TfToken& a, const TfToken& b) { return b < a; }

    struct HashFunctor
    {
        size_t operator()(const TfToken& token) const { return token.Hash(); }
    };

private:
    Detail::InternedReference<Detail::TokenEntry, &Detail::releaseTokenEntry> m_entry;
};

using TfTokenVector = std::vector<TfToken>;

std::ostream& operator<<(std::ostream& out, const TfToken& token);

/// Orders names as USD lists properties: letters without regard to case
/// first, case next, and runs of digits by their numeric value.
bool TfDictionaryLessThan(const std::string& a, const std::string& b);

} // namespace Ptv::Usd

template <>
struct std::hash<Ptv::Usd::TfToken>
{
    size_t operator()(const Ptv::Usd::TfToken& token) const { return token.Hash(); }
};
