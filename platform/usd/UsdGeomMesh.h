/*
 * Adds a mesh's topology and subdivision settings to the points, normals and display data of its
 * bases. The topology is split over two arrays that must be authored to match each other and the
 * inherited points. The accessors do not check this, so a caller that changes one array has to
 * keep the others in step.
 */
#pragma once

#include "platform/usd/UsdGeomPointBased.h"

namespace Ptv::Usd {

/// A polygon mesh ("Mesh"): topology and subdivision settings.
class UsdGeomMesh : public UsdGeomPointBased
{
public:
    using UsdGeomPointBased::UsdGeomPointBased;
    explicit UsdGeomMesh(const UsdSchemaBase& schema)
        : UsdGeomPointBased(schema.GetPrim())
    {
    }

    static const TfToken& schemaTypeName()
    {
        static const TfToken name("Mesh");
        return name;
    }
    static UsdGeomMesh Get(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaGet<UsdGeomMesh>(stage, path);
    }
    static UsdGeomMesh Define(const TfWeakPtr<UsdStage>& stage, const SdfPath& path)
    {
        return usdSchemaDefine<UsdGeomMesh>(stage, path);
    }

    UsdAttribute GetFaceVertexIndicesAttr() const { return schemaAttribute(UsdGeomTokens->faceVertexIndices); }
    // Indices into points, with the corners of all faces in one flat list. With counts {4, 3}, the
    // first four entries belong to face 0 and the next three to face 1.
    UsdAttribute CreateFaceVertexIndicesAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->faceVertexIndices, SdfValueTypeNames->IntArray, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    UsdAttribute GetFaceVertexCountsAttr() const { return schemaAttribute(UsdGeomTokens->faceVertexCounts); }
    // The sum of the counts must equal the number of face vertex indices: {4, 3} needs 4 + 3 = 7.
    // An entry's position is the face's number, which hole indices refer to.
    UsdAttribute CreateFaceVertexCountsAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->faceVertexCounts, SdfValueTypeNames->IntArray, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    UsdAttribute GetSubdivisionSchemeAttr() const { return schemaAttribute(UsdGeomTokens->subdivisionScheme); }
    // Uniform, unlike the other attributes created here: the scheme holds for all times and can't
    // be animated. For a plain polygon mesh author "none", since the schema's fallback is
    // Catmull-Clark subdivision.
    UsdAttribute CreateSubdivisionSchemeAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->subdivisionScheme, SdfValueTypeNames->Token, false,
                                     SdfVariabilityUniform, defaultValue, writeSparsely);
    }
    UsdAttribute GetInterpolateBoundaryAttr() const { return schemaAttribute(UsdGeomTokens->interpolateBoundary); }
    // Affects a subdivided mesh only; it decides how the surface meets open edges and corners.
    UsdAttribute CreateInterpolateBoundaryAttr(const VtValue& defaultValue = VtValue(), bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->interpolateBoundary, SdfValueTypeNames->Token, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    UsdAttribute GetFaceVaryingLinearInterpolationAttr() const
    {
        return schemaAttribute(UsdGeomTokens->faceVaryingLinearInterpolation);
    }
    // Concerns face-varying data such as texture coordinates, not the shape of the surface.
    UsdAttribute CreateFaceVaryingLinearInterpolationAttr(const VtValue& defaultValue = VtValue(),
                                                          bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->faceVaryingLinearInterpolation, SdfValueTypeNames->Token, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    UsdAttribute GetTriangleSubdivisionRuleAttr() const
    {
        return schemaAttribute(UsdGeomTokens->triangleSubdivisionRule);
    }
    // Matters for triangles under the Catmull-Clark scheme.
    UsdAttribute CreateTriangleSubdivisionRuleAttr(const VtValue& defaultValue = VtValue(),
                                                   bool writeSparsely = false) const
    {
        return createSchemaAttribute(UsdGeomTokens->triangleSubdivisionRule, SdfValueTypeNames->Token, false,
                                     SdfVariabilityVarying, defaultValue, writeSparsely);
    }
    // Lists face numbers, not vertex indices: {1} makes the second face a hole while its entries
    // stay in both topology arrays.
    UsdAttribute GetHoleIndicesAttr() const { return schemaAttribute(UsdGeomTokens->holeIndices); }

protected:
    // Narrower than the base test, which a PointBased prim that is not a mesh would pass.
    bool isCompatible() const override { return m_prim.isA(schemaTypeName()); }
};

} // namespace Ptv::Usd
