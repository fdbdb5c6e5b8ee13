#pragma once

#include <cstdint>

namespace Ptv::Usd {

class UsdPrim;

/// The state flags of a composed prim that predicates test.
enum Usd_PrimFlags : uint32_t
{
    Usd_PrimActiveFlag = 1u << 0,
    Usd_PrimLoadedFlag = 1u << 1,
    Usd_PrimDefinedFlag = 1u << 2,
    Usd_PrimAbstractFlag = 1u << 3,
    Usd_PrimHasDefiningSpecifierFlag = 1u << 4,
    Usd_PrimInstanceFlag = 1u << 5,
    Usd_PrimHasPayloadFlag = 1u << 6,
    Usd_PrimInstanceProxyFlag = 1u << 7
};

/// One flag, tested set or (negated) clear.
struct Usd_Term
{
    uint32_t flag;
    bool negated = false;
    constexpr Usd_Term operator!() const { return Usd_Term{flag, !negated}; }
};

/// A test of a prim's flags: the flags in `mask` must equal those in
/// `values`. Instance proxies pass only when the predicate traverses them.
class Usd_PrimFlagsPredicate
{
public:
    constexpr Usd_PrimFlagsPredicate() = default;
    constexpr Usd_PrimFlagsPredicate(Usd_Term term)
        : m_mask(term.flag)
        , m_values(term.negated ? 0u : term.flag)
    {
    }
    constexpr Usd_PrimFlagsPredicate(uint32_t mask, uint32_t values, bool instanceProxies)
        : m_mask(mask)
        , m_values(values)
        , m_instanceProxies(instanceProxies)
    {
    }

    /// The predicate every prim passes.
    static constexpr Usd_PrimFlagsPredicate Tautology() { return Usd_PrimFlagsPredicate(); }

    constexpr Usd_PrimFlagsPredicate& TraverseInstanceProxies(bool traverse)
    {
        m_instanceProxies = traverse;
        return *this;
    }
    constexpr bool IncludeInstanceProxiesInTraversal() const { return m_instanceProxies; }

    /// Tests flags directly (library internal).
    constexpr bool accepts(uint32_t flags) const
    {
        if ((flags & Usd_PrimInstanceProxyFlag) && !m_instanceProxies)
            return false;
        return (flags & m_mask) == (m_values & m_mask);
    }
    bool operator()(const UsdPrim& prim) const;

    constexpr uint32_t mask() const { return m_mask; }
    constexpr uint32_t values() const { return m_values; }

    friend constexpr Usd_PrimFlagsPredicate operator&&(Usd_PrimFlagsPredicate a, Usd_PrimFlagsPredicate b)
    {
        return Usd_PrimFlagsPredicate(a.m_mask | b.m_mask, (a.m_values & a.m_mask) | (b.m_values & b.m_mask),
                                      a.m_instanceProxies || b.m_instanceProxies);
    }

private:
    uint32_t m_mask = 0;
    uint32_t m_values = 0;
    bool m_instanceProxies = false;
};

using Usd_PrimFlagsConjunction = Usd_PrimFlagsPredicate;

inline constexpr Usd_Term UsdPrimIsActive{Usd_PrimActiveFlag};
inline constexpr Usd_Term UsdPrimIsLoaded{Usd_PrimLoadedFlag};
inline constexpr Usd_Term UsdPrimIsDefined{Usd_PrimDefinedFlag};
inline constexpr Usd_Term UsdPrimIsAbstract{Usd_PrimAbstractFlag};
inline constexpr Usd_Term UsdPrimHasDefiningSpecifier{Usd_PrimHasDefiningSpecifierFlag};
inline constexpr Usd_Term UsdPrimIsInstance{Usd_PrimInstanceFlag};
inline constexpr Usd_Term UsdPrimHasPayload{Usd_PrimHasPayloadFlag};

/// Active, loaded, defined and not abstract.
inline constexpr Usd_PrimFlagsPredicate UsdPrimDefaultPredicate =
    Usd_PrimFlagsPredicate(UsdPrimIsActive) && Usd_PrimFlagsPredicate(UsdPrimIsLoaded)
    && Usd_PrimFlagsPredicate(UsdPrimIsDefined) && Usd_PrimFlagsPredicate(!UsdPrimIsAbstract);
/// Every prim (instance proxies excepted).
inline constexpr Usd_PrimFlagsPredicate UsdPrimAllPrimsPredicate = Usd_PrimFlagsPredicate::Tautology();

/// The predicate widened to the descendants of instances (instance proxies).
constexpr Usd_PrimFlagsPredicate UsdTraverseInstanceProxies(Usd_PrimFlagsPredicate predicate)
{
    return predicate.TraverseInstanceProxies(true);
}
constexpr Usd_PrimFlagsPredicate UsdTraverseInstanceProxies()
{
    return UsdTraverseInstanceProxies(UsdPrimAllPrimsPredicate);
}

} // namespace Ptv::Usd
