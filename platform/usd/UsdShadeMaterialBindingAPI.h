#pragma once

#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeTokens.h"

#include <unordered_map>
#include <vector>

namespace Ptv::Usd {

/// Material bindings of a prim: the relationship "material:binding" (or
/// "material:binding:<purpose>") aimed at a material, with its strength in
/// the metadata "bindMaterialAs", and the geometry subsets of the family
/// "materialBind". Collection-based bindings are not supported.
class UsdShadeMaterialBindingAPI : public UsdAPISchemaBase
{
public:
    /// A prim's direct bindings, one per purpose asked so far.
    struct DirectBinding
    {
        SdfPath materialPath;
        TfToken strength;
        SdfPath relationshipPath;
    };
    /// Direct bindings by prim path, filled as prims are asked.
    using BindingsCache = std::unordered_map<SdfPath, std::unordered_map<TfToken, DirectBinding, TfToken::HashFunctor>,
                                             SdfPath::Hash>;
    /// Results of collection queries (unused: no collection bindings).
    using CollectionQueryCache = std::unordered_map<SdfPath, bool, SdfPath::Hash>;

    using UsdAPISchemaBase::UsdAPISchemaBase;
    explicit UsdShadeMaterialBindingAPI(const UsdSchemaBase& schema)
        : UsdAPISchemaBase(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("MaterialBindingAPI");
        return name;
    }
    static UsdShadeMaterialBindingAPI Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdShadeMaterialBindingAPI>(stage, path);
    }
    /// Records the API schema on the prim.
    static UsdShadeMaterialBindingAPI Apply(const UsdPrim& prim);

    /// The name of the binding relationship of a purpose.
    static TfToken GetDirectBindingRelName(const TfToken& materialPurpose = UsdShadeTokens->allPurpose);
    UsdRelationship GetDirectBindingRel(const TfToken& materialPurpose = UsdShadeTokens->allPurpose) const;
    /// Binds the material; a strength other than "fallbackStrength" is
    /// recorded on the relationship (the fallback weakens a stronger one).
    bool Bind(const UsdShadeMaterial& material, const TfToken& bindingStrength = UsdShadeTokens->fallbackStrength,
              const TfToken& materialPurpose = UsdShadeTokens->allPurpose) const;
    bool UnbindDirectBinding(const TfToken& materialPurpose = UsdShadeTokens->allPurpose) const;
    bool UnbindAllBindings() const;
    /// "strongerThanDescendants" or "weakerThanDescendants" (the default).
    static TfToken GetMaterialBindingStrength(const UsdRelationship& bindingRel);
    static bool SetMaterialBindingStrength(const UsdRelationship& bindingRel, const TfToken& bindingStrength);

    /// The material bound to the prim for the purpose: the nearest binding
    /// of the prim and its ancestors, unless an ancestor's binding is
    /// stronger than descendants (the highest such one wins); a purpose
    /// binding before an all-purpose one. Targets that are not materials
    /// are passed over.
    UsdShadeMaterial ComputeBoundMaterial(BindingsCache* bindingsCache, CollectionQueryCache* collectionQueryCache,
                                          const TfToken& materialPurpose = UsdShadeTokens->allPurpose,
                                          UsdRelationship* bindingRel = nullptr,
                                          bool supportLegacyBindings = true) const;
    UsdShadeMaterial ComputeBoundMaterial(const TfToken& materialPurpose = UsdShadeTokens->allPurpose,
                                          UsdRelationship* bindingRel = nullptr,
                                          bool supportLegacyBindings = true) const;

    std::vector<UsdGeomSubset> GetMaterialBindSubsets() const;
    UsdGeomSubset CreateMaterialBindSubset(const TfToken& subsetName, const VtArray<int>& indices,
                                           const TfToken& elementType = UsdGeomTokens->face) const;
    bool SetMaterialBindSubsetsFamilyType(const TfToken& familyType) const;
    TfToken GetMaterialBindSubsetsFamilyType() const;
};

} // namespace Ptv::Usd
