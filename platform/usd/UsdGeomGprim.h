/*
 * Adds display colour, opacity and sidedness access to the extent and transform interface of its
 * bases, with the colour also offered as a UsdGeomPrimvar so that its interpolation and indices
 * can be reached.
 */
#pragma once

#include "platform/usd/UsdGeomBoundable.h"
#include "platform/usd/UsdGeomPrimvar.h"

namespace Ptv::Usd {

/// Renderable geometry ("Gprim"): display colour and opacity, sidedness.
class UsdGeomGprim : public UsdGeomBoundable
{
public:
    using UsdGeomBoundable::UsdGeomBoundable;
    explicit UsdGeomGprim(const UsdSchemaBase& schema)
        : UsdGeomBoundable(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("Gprim");
        return name;
    }
    static UsdGeomGprim Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomGprim>(stage, path);
    }

    UsdAttribute GetDisplayColorAttr() const { return schemaAttribute(UsdGeomTokens->primvarsDisplayColor); }
    // An array even for a single colour: one entry with constant interpolation, the fallback of
    // UsdGeomPrimvar::GetInterpolation, colours the whole prim.
    UsdAttribute CreateDisplayColorAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->primvarsDisplayColor, SdfValueTypeNames->Color3fArray, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    UsdAttribute GetDisplayOpacityAttr() const { return schemaAttribute(UsdGeomTokens->primvarsDisplayOpacity); }
    UsdAttribute CreateDisplayOpacityAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->primvarsDisplayOpacity, SdfValueTypeNames->FloatArray, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    // Wraps the same attribute that GetDisplayColorAttr returns, so edits through either one reach
    // the same property.
    UsdGeomPrimvar GetDisplayColorPrimvar() const { return UsdGeomPrimvar(GetDisplayColorAttr()); }
    UsdAttribute GetDoubleSidedAttr() const { return schemaAttribute(UsdGeomTokens->doubleSided); }
    // Tells which winding order faces front; for a prim that is not double-sided, a wrong value
    // makes renderers cull the side meant to be seen.
    UsdAttribute GetOrientationAttr() const { return schemaAttribute(UsdGeomTokens->orientation); }

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
