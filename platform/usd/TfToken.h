#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace Ptv::Usd {

/// An interned string: every token of the same text shares one stored
/// string, so tokens compare and hash by identity. The empty token holds
/// nothing. Tokens are made from any thread; their strings live until the
/// process ends.
class TfToken
{
public:
    TfToken() = default;
    explicit TfToken(const std::string& text);
    explicit TfToken(const char* text);

    const std::string& GetString() const;
    const char* GetText() const { return GetString().c_str(); }
    bool IsEmpty() const { return m_text == nullptr; }
    size_t Hash() const { return std::hash<const void*>()(m_text); }
    size_t size() const { return GetString().size(); }

    friend bool operator==(const TfToken& a, const TfToken& b) { return a.m_text == b.m_text; }
    friend bool operator!=(const TfToken& a, const TfToken& b) { return a.m_text != b.m_text; }
    friend bool operator==(const TfToken& a, const std::string& b) { return a.GetString() == b; }
    friend bool operator==(const TfToken& a, const char* b) { return a.GetString() == b; }
    /// Orders by text, so sorted token lists do not depend on interning.
    friend bool operator<(const TfToken& a, const TfToken& b)
    {
        return a.m_text != b.m_text && a.GetString() < b.GetString();
    }
    friend bool operator>(const TfToken& a, const TfToken& b) { return b < a; }

    struct HashFunctor
    {
        size_t operator()(const TfToken& token) const { return token.Hash(); }
    };

private:
    const std::string* m_text = nullptr;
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
