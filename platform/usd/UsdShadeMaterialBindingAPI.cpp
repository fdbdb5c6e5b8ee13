/*
 * Resolves which material applies to a prim, and authors the relationships and geometry subsets
 * that decide it. Binding writes a purpose-specific relationship and then its strength metadata;
 * resolving reads the same pair back through a per-prim, per-purpose cache while climbing from the
 * prim towards the root. Both sides take the relationship name from one function, so a binding
 * written for a purpose is found under that purpose. Unbinding empties the target list, which the
 * resolver treats as no binding. The subset methods delegate to UsdGeomSubset with the family
 * fixed to materialBind.
 */
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

#include "platform/usd/SdfChangeBlock.h"

namespace Ptv::Usd {

namespace {

/// The direct binding of the prim for one purpose, read once per cache.
const UsdShadeMaterialBindingAPI::DirectBinding& directBindingOf(const UsdPrim& prim, const TfToken& purpose,
                                                                 UsdShadeMaterialBindingAPI::BindingsCache& cache)
{
    // The returned reference stays valid while the cache grows, because unordered_map keeps its
    // elements in place on rehash. ComputeBoundMaterial relies on this when it holds a pointer
    // across further lookups. Entries are not refreshed once stored, so a cache should not be
    // reused after bindings change.
    auto& perPurpose = cache[prim.GetPath()];
    auto found = perPurpose.find(purpose);
    if (found != perPurpose.end())
        return found->second;
    UsdShadeMaterialBindingAPI::DirectBinding binding;
    const UsdRelationship relationship =
        prim.GetRelationship(UsdShadeMaterialBindingAPI::GetDirectBindingRelName(purpose));
    SdfPathVector targets;
    // Only the first target counts. A missing relationship, an empty target list or a target that
    // is no material leaves materialPath empty, which callers read as "no binding here".
    if (relationship && relationship.GetTargets(&targets) && !targets.empty()) {
        const UsdShadeMaterial material(prim.GetStage()->GetPrimAtPath(targets.front()));
        if (material) {
            binding.materialPath = targets.front();
            binding.strength = UsdShadeMaterialBindingAPI::GetMaterialBindingStrength(relationship);
            binding.relationshipPath = relationship.GetPath();
        }
    }
    // The empty result is stored too, so an unbound ancestor shared by many prims is examined once
    // per purpose.
    return perPurpose.emplace(purpose, binding).first->second;
}

} // namespace

// Callers must check the result: an invalid prim or a failed applyAPI gives back an object without
// a prim.
UsdShadeMaterialBindingAPI UsdShadeMaterialBindingAPI::Apply(const UsdPrim& prim)
{
    if (!prim.IsValid() || !prim.applyAPI(schemaTypeName()))
        return UsdShadeMaterialBindingAPI();
    return UsdShadeMaterialBindingAPI(prim);
}

// For example, the purpose "preview" gives "material:binding:preview", while an empty purpose
// gives plain "material:binding" with no trailing colon.
TfToken UsdShadeMaterialBindingAPI::GetDirectBindingRelName(const TfToken& materialPurpose)
{
    if (materialPurpose.IsEmpty())
        return UsdShadeTokens->materialBinding;
    return TfToken(UsdShadeTokens->materialBinding.GetString() + ":" + materialPurpose.GetString());
}

UsdRelationship UsdShadeMaterialBindingAPI::GetDirectBindingRel(const TfToken& materialPurpose) const
{
    return m_prim.GetRelationship(GetDirectBindingRelName(materialPurpose));
}

bool UsdShadeMaterialBindingAPI::Bind(const UsdShadeMaterial& material, const TfToken& bindingStrength,
                                      const TfToken& materialPurpose) const
{
    if (!m_prim.IsValid() || !material.GetPrim().IsValid())
        return false;
    // Targets and strength are two separate edits; the block groups them for change processing.
    SdfChangeBlock block;
    const UsdRelationship relationship = m_prim.CreateRelationship(GetDirectBindingRelName(materialPurpose), false);
    // SetTargets replaces the whole list, so binding again swaps the material instead of adding a
    // second target.
    if (!relationship || !relationship.SetTargets({material.GetPath()}))
        return false;
    return SetMaterialBindingStrength(relationship, bindingStrength);
}

// Returns false when the prim has no such relationship. The relationship and its strength metadata
// remain after the targets are emptied, and bindings on ancestors can then show through.
bool UsdShadeMaterialBindingAPI::UnbindDirectBinding(const TfToken& materialPurpose) const
{
    const UsdRelationship relationship = GetDirectBindingRel(materialPurpose);
    return relationship && relationship.SetTargets({});
}

bool UsdShadeMaterialBindingAPI::UnbindAllBindings() const
{
    bool result = true;
    for (const UsdRelationship& relationship : m_prim.GetRelationships()) {
        const std::string& name = relationship.GetName().GetString();
        // The prefix test catches the all-purpose relationship and the purpose-specific ones
        // alike. SetTargets stands before "&& result" so that one failure does not short-circuit
        // the remaining relationships.
        if (name.rfind(UsdShadeTokens->materialBinding.GetString(), 0) == 0)
            result = relationship.SetTargets({}) && result;
    }
    return result;
}

// Anything but an authored "strongerThanDescendants", including absent or unknown metadata, reads
// as weaker.
TfToken UsdShadeMaterialBindingAPI::GetMaterialBindingStrength(const UsdRelationship& bindingRel)
{
    TfToken strength;
    if (bindingRel.GetMetadata(UsdShadeTokens->bindMaterialAs, &strength)
        && strength == UsdShadeTokens->strongerThanDescendants)
        return strength;
    return UsdShadeTokens->weakerThanDescendants;
}

bool UsdShadeMaterialBindingAPI::SetMaterialBindingStrength(const UsdRelationship& bindingRel,
                                                            const TfToken& bindingStrength)
{
    if (bindingStrength == UsdShadeTokens->fallbackStrength) {
        // The fallback strength authors nothing, unless a stronger one is
        // authored: that one is made weaker.
        TfToken existing;
        // With "strongerThanDescendants" authored, the fallback rewrites it to
        // "weakerThanDescendants"; with nothing or the weaker value authored, no edit is made and
        // the call still succeeds.
        if (bindingRel.GetMetadata(UsdShadeTokens->bindMaterialAs, &existing)
            && existing != UsdShadeTokens->weakerThanDescendants)
            return bindingRel.SetMetadata(UsdShadeTokens->bindMaterialAs, UsdShadeTokens->weakerThanDescendants);
        return true;
    }
    return bindingRel.SetMetadata(UsdShadeTokens->bindMaterialAs, bindingStrength);
}

// Climbs the ancestors once per purpose and stops at the first purpose that yields a winner. The
// collection cache and the legacy flag are unnamed because they have no effect on the result. A
// null bindings cache gives an invalid material, and bindingRel is left untouched when nothing is
// bound.
UsdShadeMaterial UsdShadeMaterialBindingAPI::ComputeBoundMaterial(BindingsCache* bindingsCache,
                                                                  CollectionQueryCache*,
                                                                  const TfToken& materialPurpose,
                                                                  UsdRelationship* bindingRel, bool) const
{
    if (!m_prim.IsValid() || !bindingsCache)
        return UsdShadeMaterial();
    // Order matters: the specific purpose is searched over the whole ancestor chain before the
    // all-purpose one. A "preview" binding on a distant ancestor therefore beats an all-purpose
    // binding on the prim itself.
    std::vector<TfToken> purposes{materialPurpose};
    if (!materialPurpose.IsEmpty())
        purposes.push_back(UsdShadeTokens->allPurpose);
    for (const TfToken& purpose : purposes) {
        const DirectBinding* winner = nullptr;
        for (UsdPrim prim = m_prim; prim.IsValid() && !prim.IsPseudoRoot(); prim = prim.GetParent()) {
            const DirectBinding& binding = directBindingOf(prim, purpose, *bindingsCache);
            if (binding.materialPath.IsEmpty())
                continue;
            // The nearest binding is taken first, and a higher one replaces it only if it is
            // stronger than descendants. Say /A binds M1 as stronger and /A/B binds M2 as weaker:
            // from /A/B/C the climb picks M2 at /A/B, then replaces it with M1 at /A. Were /A
            // weaker, M2 would stay.
            if (!winner || binding.strength == UsdShadeTokens->strongerThanDescendants)
                winner = &binding;
        }
        if (winner) {
            if (bindingRel)
                *bindingRel = m_prim.GetStage()->GetRelationshipAtPath(winner->relationshipPath);
            return UsdShadeMaterial(m_prim.GetStage()->GetPrimAtPath(winner->materialPath));
        }
    }
    return UsdShadeMaterial();
}

// The caches live for this call only. To resolve many prims, pass one BindingsCache to the other
// overload so that shared ancestors are read once.
UsdShadeMaterial UsdShadeMaterialBindingAPI::ComputeBoundMaterial(const TfToken& materialPurpose,
                                                                  UsdRelationship* bindingRel,
                                                                  bool supportLegacyBindings) const
{
    BindingsCache bindings;
    CollectionQueryCache collections;
    return ComputeBoundMaterial(&bindings, &collections, materialPurpose, bindingRel, supportLegacyBindings);
}

std::vector<UsdGeomSubset> UsdShadeMaterialBindingAPI::GetMaterialBindSubsets() const
{
    return UsdGeomSubset::GetGeomSubsets(UsdGeomImageable(m_prim), TfToken(), UsdShadeTokens->materialBind);
}

UsdGeomSubset UsdShadeMaterialBindingAPI::CreateMaterialBindSubset(const TfToken& subsetName,
                                                                   const VtArray<int>& indices,
                                                                   const TfToken& elementType) const
{
    const UsdGeomImageable geom(m_prim);
    SdfChangeBlock block;
    const UsdGeomSubset subset =
        UsdGeomSubset::CreateGeomSubset(geom, subsetName, elementType, indices, UsdShadeTokens->materialBind);
    // The family type is authored only if the attribute does not exist yet, so a type chosen
    // earlier through SetMaterialBindSubsetsFamilyType survives adding more subsets. The literal
    // name must stay in step with the materialBind token.
    if (subset && !m_prim.HasAttribute(TfToken("subsetFamily:materialBind:familyType")))
        UsdGeomSubset::SetFamilyType(geom, UsdShadeTokens->materialBind, UsdGeomTokens->nonOverlapping);
    return subset;
}

bool UsdShadeMaterialBindingAPI::SetMaterialBindSubsetsFamilyType(const TfToken& familyType) const
{
    return UsdGeomSubset::SetFamilyType(UsdGeomImageable(m_prim), UsdShadeTokens->materialBind, familyType);
}

TfToken UsdShadeMaterialBindingAPI::GetMaterialBindSubsetsFamilyType() const
{
    return UsdGeomSubset::GetFamilyType(UsdGeomImageable(m_prim), UsdShadeTokens->materialBind);
}

} // namespace Ptv::Usd
