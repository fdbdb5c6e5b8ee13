#pragma once

namespace Ptv::Usd {

/// Access to a process-wide token set, built on first use from any thread
/// (the language makes the first use of a function-local static safe) and
/// never destroyed, so it stays valid while other statics are torn down.
template <class TokenSet>
struct TokenSetAccess
{
    const TokenSet* operator->() const { return get(); }
    const TokenSet& operator*() const { return *get(); }

    static const TokenSet* get()
    {
        static const TokenSet* const tokens = new TokenSet();
        return tokens;
    }
};

} // namespace Ptv::Usd
