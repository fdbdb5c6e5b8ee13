/*
 * Passes each call to the shared path functions of UsdProperty with Kind::Relationship, so they
 * refuse a property that is an attribute.
 */
#include "platform/usd/UsdRelationship.h"

namespace Ptv::Usd {

bool UsdRelationship::IsValid() const
{
    // A relationship that only the prim's schema declares is valid too, before anything is
    // authored for it.
    return definedKind() == Kind::Relationship;
}

bool UsdRelationship::GetTargets(SdfPathVector* targets) const
{
    return getPaths(Kind::Relationship, targets);
}

bool UsdRelationship::SetTargets(const SdfPathVector& targets) const
{
    return setPaths(Kind::Relationship, targets);
}

bool UsdRelationship::AddTarget(const SdfPath& target, UsdListPosition position) const
{
    // The result is false for an empty target as well as for a property of the wrong kind.
    return addPath(Kind::Relationship, target, position);
}

bool UsdRelationship::RemoveTarget(const SdfPath& target) const
{
    // A list without the target is authored again as it stands.
    return removePath(Kind::Relationship, target, true);
}

bool UsdRelationship::ClearTargets(bool removeSpec) const
{
    return clearPaths(Kind::Relationship, removeSpec);
}

bool UsdRelationship::HasAuthoredTargets() const
{
    return hasAuthoredPaths(Kind::Relationship);
}

} // namespace Ptv::Usd
