/*
 * Views a prim as render settings, naming its properties through UsdRenderTokens and leaving
 * lookup and authoring to the schema base classes. The getters only look a property up, while the
 * Create functions author it on the prim. SchemaRegistry declares the same properties with their
 * types and fallbacks, so the two must agree.
 */
#pragma once

#include "platform/usd/UsdRenderTokens.h"
#include "platform/usd/UsdSchemaBase.h"

namespace Ptv::Usd {

/// Render settings ("RenderSettings"): resolution, aspect and camera.
class UsdRenderSettings : public UsdTyped
{
public:
    using UsdTyped::UsdTyped;
    // Takes over the prim of any schema object without checking its type; converting the result to
    // bool does that.
    explicit UsdRenderSettings(const UsdSchemaBase& schema)
        : UsdTyped(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("RenderSettings");
        return name;
    }
    static UsdRenderSettings Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        // A null stage gives an object without a prim, which converts to false.
        return usdSchemaGet<UsdRenderSettings>(stage, path);
    }
    static UsdRenderSettings Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdRenderSettings>(stage, path);
    }

    UsdAttribute GetResolutionAttr() const { return schemaAttribute(UsdRenderTokens->resolution); }
    UsdAttribute CreateResolutionAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        // The type, the non-custom flag and the uniform variability repeat the registry's
        // declaration of resolution. With the default arguments the attribute is authored without
        // a value.
        return createSchemaAttribute(UsdRenderTokens->resolution, SdfValueTypeNames->Int2, false,
                                     SdfVariabilityUniform, defaultValue, writeSparsely);
    }
    UsdAttribute GetPixelAspectRatioAttr() const { return schemaAttribute(UsdRenderTokens->pixelAspectRatio); }
    UsdAttribute GetAspectRatioConformPolicyAttr() const
    {
        return schemaAttribute(UsdRenderTokens->aspectRatioConformPolicy);
    }
    UsdAttribute GetDataWindowNDCAttr() const { return schemaAttribute(UsdRenderTokens->dataWindowNDC); }
    UsdAttribute GetIncludedPurposesAttr() const { return schemaAttribute(UsdRenderTokens->includedPurposes); }
    UsdRelationship GetCameraRel() const { return schemaRelationship(UsdRenderTokens->camera); }
    UsdRelationship CreateCameraRel() const { return createSchemaRelationship(UsdRenderTokens->camera); }
    UsdRelationship GetProductsRel() const { return schemaRelationship(UsdRenderTokens->products); }

protected:
    // Types derived from RenderSettings fit as well, but its own base, RenderSettingsBase, does
    // not.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
