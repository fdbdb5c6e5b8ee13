#include "scene/usdtools/MeshUVs.h"

#include "platform/usd/UsdGeomTokens.h"

namespace Ptv::USDTools {

bool isUVPrimvarType(const UsdAttribute& attribute)
{
    const SdfValueTypeName typeName = attribute.GetTypeName();
    for (const SdfValueTypeName& uvType : {SdfValueTypeNames->TexCoord2fArray, SdfValueTypeNames->TexCoord2dArray,
                                           SdfValueTypeNames->Float2Array, SdfValueTypeNames->Double2Array}) {
        if (typeName == uvType)
            return true;
    }
    return false;
}

bool forAllUVPrimvars(const UsdGeomPrimvarsAPI& primvars,
                      const std::function<bool(const UsdGeomPrimvar&, const TfToken&)>& function)
{
    static const TfToken noName;
    for (const UsdGeomPrimvar& primvar : primvars.GetPrimvarsWithValues()) {
        if (isUVPrimvarType(primvar.GetAttr()) && !function(primvar, noName))
            return false;
    }
    return true;
}

VtArray<GfVec2f> getUnindexedPrimvarUVs(const UsdGeomPrimvar& primvar, const VtArray<int>& faceVertexIndices,
                                        UsdTimeCode time)
{
    if (!primvar.GetAttr().HasValue())
        return VtArray<GfVec2f>();
    const TfToken interpolation = primvar.GetInterpolation();
    if (interpolation == UsdGeomTokens->constant || interpolation == UsdGeomTokens->uniform)
        return VtArray<GfVec2f>();
    VtArray<GfVec2f> values;
    if (!primvar.GetAttr().Get(&values, time))
        return VtArray<GfVec2f>();
    VtArray<int> indices;
    if (primvar.GetIndices(&indices, UsdTimeCode::Default()))
        values = flattenByIndices(values, indices);
    if (interpolation == UsdGeomTokens->vertex)
        values = flattenByIndices(values, faceVertexIndices);
    return values;
}

VtArray<GfVec2f> getUnindexedMeshUVs(const UsdGeomPrimvarsAPI& primvars, const VtArray<int>& faceVertexIndices,
                                     TfToken primvarName, UsdTimeCode time)
{
    return getUnindexedPrimvarUVs(primvars.GetPrimvar(primvarName), faceVertexIndices, time);
}

std::vector<VtArray<GfVec2f>> getAllUnindexedMeshUVs(const UsdGeomMesh& mesh, const VtArray<int>& faceVertexIndices,
                                                     UsdTimeCode time)
{
    const UsdGeomPrimvarsAPI primvars(mesh);
    std::vector<VtArray<GfVec2f>> result;
    forAllUVPrimvars(primvars, [&](const UsdGeomPrimvar& primvar, const TfToken&) {
        VtArray<GfVec2f> uvs = getUnindexedPrimvarUVs(primvars.GetPrimvar(primvar.GetName()), faceVertexIndices, time);
        if (!uvs.empty())
            result.push_back(std::move(uvs));
        return true;
    });
    return result;
}

VtArray<GfVec3f> getUnindexedMeshNormals(const UsdGeomPointBased& mesh, const VtArray<int>& faceVertexIndices,
                                         UsdTimeCode time)
{
    VtArray<GfVec3f> normals;
    if (!mesh.GetNormalsAttr().Get(&normals, time))
        return VtArray<GfVec3f>();
    const TfToken interpolation = mesh.GetNormalsInterpolation();
    if (interpolation == UsdGeomTokens->constant || interpolation == UsdGeomTokens->uniform)
        return VtArray<GfVec3f>();
    if (interpolation == UsdGeomTokens->vertex)
        return flattenByIndices(normals, faceVertexIndices);
    return normals;
}

} // namespace Ptv::USDTools
