#pragma once

#include "platform/usd/SdfListOp.h"
#include "platform/usd/UsdProperty.h"

#include <vector>

namespace Ptv::Usd {

/// Target paths of a prim (material bindings, for instance), mapped into the
/// stage's namespace: targets outside the arc an opinion comes through are
/// dropped.
class UsdRelationship : public UsdProperty
{
public:
    using UsdProperty::UsdProperty;

    /// True when the relationship exists (as a relationship, not an attribute).
    bool IsValid() const;
    explicit operator bool() const { return IsValid(); }

    bool GetTargets(SdfPathVector* targets) const;
    bool GetForwardedTargets(SdfPathVector* targets) const { return GetTargets(targets); }
    bool SetTargets(const SdfPathVector& targets) const;
    bool AddTarget(const SdfPath& target, UsdListPosition position = UsdListPositionBackOfPrependList) const;
    bool RemoveTarget(const SdfPath& target) const;
    bool ClearTargets(bool removeSpec) const;
    bool HasAuthoredTargets() const;
};

using UsdRelationshipVector = std::vector<UsdRelationship>;

} // namespace Ptv::Usd
