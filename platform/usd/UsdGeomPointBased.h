/*
 * Adds points, velocities and normals to a gprim, and keeps the normals' interpolation as metadata
 * on the normals attribute itself.
 */
#pragma once

#include "platform/usd/UsdGeomGprim.h"

namespace Ptv::Usd {

/// Geometry made of points ("PointBased"): points, velocities and normals.
class UsdGeomPointBased : public UsdGeomGprim
{
public:
    using UsdGeomGprim::UsdGeomGprim;
    explicit UsdGeomPointBased(const UsdSchemaBase& schema)
        : UsdGeomGprim(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("PointBased");
        return name;
    }
    static UsdGeomPointBased Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomPointBased>(stage, path);
    }

    UsdAttribute GetPointsAttr() const { return schemaAttribute(UsdGeomTokens->points); }
    // Authoring points leaves the inherited extent attribute as it is, so a caller that moves
    // points must also update an authored extent, or bounds taken from it go stale.
    UsdAttribute CreatePointsAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->points, SdfValueTypeNames->Point3fArray, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    UsdAttribute GetVelocitiesAttr() const { return schemaAttribute(UsdGeomTokens->velocities); }
    UsdAttribute GetNormalsAttr() const { return schemaAttribute(UsdGeomTokens->normals); }
    // How many normals are needed depends on the interpolation: a quad mesh of 4 points and 1 face
    // takes 4 for "vertex" but 1 for "uniform".
    UsdAttribute CreateNormalsAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->normals, SdfValueTypeNames->Normal3fArray, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    /// The normals' interpolation metadata; "vertex" when not authored.
    TfToken GetNormalsInterpolation() const
    {
        // The fallback differs from UsdGeomPrimvar::GetInterpolation, which gives constant, so
        // normals must be asked through this method.
        TfToken interpolation;
        if (GetNormalsAttr().GetMetadata(UsdGeomTokens->interpolation, &interpolation))
            return interpolation;
        return UsdGeomTokens->vertex;
    }
    // Changes the metadata only; the normals array has to be resized by the caller to fit.
    bool SetNormalsInterpolation(const TfToken& interpolation) const
    {
        return GetNormalsAttr().SetMetadata(UsdGeomTokens->interpolation, interpolation);
    }

protected:
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
