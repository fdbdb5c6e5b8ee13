/*
 * Resolves the values an imageable prim takes from its ancestors: visibility, purpose and the
 * transform to world space. Each query walks from the prim up through GetParent and stops before
 * the pseudo-root, keeping nothing between calls. The walks differ in what ends them: an invisible
 * opinion, an authored purpose or a reset of the transform stack.
 */
#include "platform/usd/UsdGeomImageable.h"

#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/UsdGeomXformable.h"

#include <iterator>
#include <vector>

namespace Ptv::Usd {

const TfToken& UsdGeomImageable::schemaTypeName()
{
    static const TfToken name("Imageable");
    return name;
}

UsdAttribute UsdGeomImageable::CreateVisibilityAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->visibility, SdfValueTypeNames->Token, false, SdfVariabilityVarying,
                                 defaultValue, writeSparsely);
}

UsdAttribute UsdGeomImageable::CreatePurposeAttr(const VtValue& defaultValue, bool writeSparsely) const
{
    return createSchemaAttribute(UsdGeomTokens->purpose, SdfValueTypeNames->Token, false, SdfVariabilityUniform,
                                 defaultValue, writeSparsely);
}

TfToken UsdGeomImageable::ComputeVisibility(UsdTimeCode time) const
{
    for (UsdPrim prim = m_prim; prim.IsValid() && !prim.IsPseudoRoot(); prim = prim.GetParent()) {
        // A prim of another type is skipped, not a stop, so an invisible ancestor above it still
        // hides this prim.
        if (!prim.isA(schemaTypeName()))
            continue;
        TfToken visibility;
        if (prim.GetAttribute(UsdGeomTokens->visibility).Get(&visibility, time)
            && visibility == UsdGeomTokens->invisible)
            return UsdGeomTokens->invisible;
    }
    return UsdGeomTokens->inherited;
}

TfToken UsdGeomImageable::ComputeEffectiveVisibility(const TfToken&, UsdTimeCode time) const
{
    return ComputeVisibility(time) == UsdGeomTokens->invisible ? UsdGeomTokens->invisible : UsdGeomTokens->visible;
}

void UsdGeomImageable::MakeVisible(UsdTimeCode time) const
{
    SdfChangeBlock block;
    // Not a forced "visible": ComputeVisibility still returns invisible while an ancestor is.
    CreateVisibilityAttr().Set(UsdGeomTokens->inherited, time);
}

void UsdGeomImageable::MakeInvisible(UsdTimeCode time) const
{
    SdfChangeBlock block;
    CreateVisibilityAttr().Set(UsdGeomTokens->invisible, time);
}

TfToken UsdGeomImageable::ComputePurpose() const
{
    for (UsdPrim prim = m_prim; prim.IsValid() && !prim.IsPseudoRoot(); prim = prim.GetParent()) {
        // Unlike in ComputeVisibility, a non-imageable prim ends the search, and purposes authored
        // above it do not reach this prim.
        if (!prim.isA(schemaTypeName()))
            break;
        const UsdAttribute purpose = prim.GetAttribute(UsdGeomTokens->purpose);
        TfToken value;
        if (purpose.HasAuthoredValue() && purpose.Get(&value))
            return value;
    }
    return UsdGeomTokens->default_;
}

GfMatrix4d UsdGeomImageable::ComputeLocalToWorldTransform(UsdTimeCode time) const
{
    // The local transforms up to the root or to one that resets the stack,
    // multiplied from the top down: a loop rather than a call per ancestor.
    std::vector<GfMatrix4d> locals;
    bool resets = false;
    for (UsdPrim prim = m_prim; prim.IsValid() && !prim.IsPseudoRoot() && !resets; prim = prim.GetParent()) {
        // A prim that is not xformable adds an identity, so transforms above it still apply.
        GfMatrix4d local(1.0);
        if (prim.isA(UsdGeomXformable::schemaTypeName()))
            UsdGeomXformable(prim).GetLocalTransformation(&local, &resets, time);
        // Pushed before the loop tests resets, because a prim that resets the stack still applies
        // its own transform.
        locals.push_back(local);
    }
    if (locals.empty())
        return GfMatrix4d(1.0);
    GfMatrix4d world = resets ? locals.back() : locals.back() * GfMatrix4d(1.0);
    // For /A/B/C the list is C, B, A, and the product grows from A to B * A to C * B * A. If B
    // resets the stack, the list is C, B and the result C * B.
    for (auto local = std::next(locals.rbegin()); local != locals.rend(); ++local)
        world = *local * world;
    return world;
}

GfMatrix4d UsdGeomImageable::ComputeParentToWorldTransform(UsdTimeCode time) const
{
    const UsdPrim parent = m_prim.GetParent();
    if (!parent.IsValid() || parent.IsPseudoRoot())
        return GfMatrix4d(1.0);
    return UsdGeomImageable(parent).ComputeLocalToWorldTransform(time);
}

} // namespace Ptv::Usd
