/*
 * Reads counts, texture coordinates and subsets of meshes at a time given by the caller, and
 * authors generated triangle meshes at the default time. The element counts share one helper that
 * reads the array, and the UV queries share one walk steered by the callback's return value. The
 * three setters do not check each other, so the caller passes matching sizes: 2 faces need 6
 * indices, and 6 points with 6 UVs.
 */
#include "scene/usd/MeshQueries.h"

#include "scene/usdtools/MeshUVs.h"
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/UsdGeomTokens.h"

namespace Ptv::SceneGraph {

namespace {

template <class T>
size_t arraySizeAt(const UsdAttribute& attribute, const UsdTimeCode& time)
{
    // T has to be the attribute's element type, or the read fails. A result of 0 therefore stands
    // for an empty array as well as for no readable value.
    VtArray<T> values;
    return attribute.Get(&values, time) ? values.size() : 0;
}

} // namespace

bool hasUVs(const UsdGeomPrimvarsAPI& primvars)
{
    bool found = false;
    USDTools::forAllUVPrimvars(primvars, [&found](const UsdGeomPrimvar&, const TfToken&) {
        found = true;
        // False ends the walk, as one match settles the answer; the count below returns true to
        // see them all.
        return false;
    });
    return found;
}

bool hasUVs(const UsdGeomMesh& mesh)
{
    return hasUVs(UsdGeomPrimvarsAPI(mesh));
}

size_t getUVCount(const UsdGeomPrimvarsAPI& primvars)
{
    size_t count = 0;
    USDTools::forAllUVPrimvars(primvars, [&count](const UsdGeomPrimvar&, const TfToken&) {
        ++count;
        return true;
    });
    return count;
}

size_t getUVCount(const UsdGeomMesh& mesh)
{
    return getUVCount(UsdGeomPrimvarsAPI(mesh));
}

bool hasTimeSampledPrimvars(const UsdSchemaBase& schema)
{
    if (!schema || !schema.GetPrim().IsValid())
        return false;
    for (const UsdGeomPrimvar& primvar : UsdGeomPrimvarsAPI(schema.GetPrim()).GetPrimvarsWithValues()) {
        std::vector<double> times;
        // A primvar with only a default value has an empty list of times and does not count.
        if (primvar.GetTimeSamples(&times) && !times.empty())
            return true;
    }
    return false;
}

size_t getFaceCount(const UsdGeomMesh& mesh, const UsdTimeCode& time)
{
    return arraySizeAt<int>(mesh.GetFaceVertexCountsAttr(), time);
}

size_t getFaceVertexIndexCount(const UsdGeomMesh& mesh, const UsdTimeCode& time)
{
    return arraySizeAt<int>(mesh.GetFaceVertexIndicesAttr(), time);
}

size_t getSubsetIndexCount(const UsdGeomSubset& subset, const UsdTimeCode& time)
{
    return arraySizeAt<int>(subset.GetIndicesAttr(), time);
}

size_t getPointCount(const UsdGeomPointBased& pointBased, const UsdTimeCode& time)
{
    return arraySizeAt<GfVec3f>(pointBased.GetPointsAttr(), time);
}

std::optional<UsdPrim> findUSDGeomSubsetForFace(const UsdPrim& prim, int faceIndex, const UsdTimeCode& time)
{
    if (faceIndex < 0)
        return std::nullopt;
    for (const UsdPrim& child : prim.GetAllChildren()) {
        if (!child.IsA<UsdGeomSubset>())
            continue;
        VtArray<int> indices;
        if (!UsdGeomSubset(child).GetIndicesAttr().Get(&indices, time))
            continue;
        // The indices are searched one by one, so they need no order. Where two subsets hold the
        // face, the earlier child wins.
        for (int index : indices) {
            if (index == faceIndex)
                return child;
        }
    }
    return std::nullopt;
}

VtArray<int> getUSDAttributeValue(const UsdAttribute& attribute, UsdTimeCode time)
{
    VtArray<int> value;
    // An authored empty array is a value and is returned; only a failed read throws.
    if (attribute.Get(&value, time))
        return value;
    throw NoAttributeValueException{attribute.GetName()};
}

std::string getUSDPathNameString(const SdfPath& path)
{
    return path.GetName();
}

void setUSDGeomMeshFaceVertexCounts(const UsdGeomMesh& mesh, unsigned faceCount)
{
    mesh.CreateFaceVertexCountsAttr(VtValue(), false).Set(VtArray<int>(faceCount, 3), UsdTimeCode::Default());
}

void setUSDGeomMeshFaceVertexIndices(const UsdGeomMesh& mesh, unsigned indexCount)
{
    // Each corner gets a point of its own: 6 indices give 0 to 5, two triangles that share no
    // point.
    VtArray<int> indices(indexCount);
    for (unsigned i = 0; i < indexCount; ++i)
        indices[i] = static_cast<int>(i);
    mesh.CreateFaceVertexIndicesAttr(VtValue(), false).Set(indices, UsdTimeCode::Default());
}

void setUSDGeomMeshUVs(const UsdGeomMesh& mesh, const VtArray<GfVec2f>& uvs)
{
    static const TfToken st("st");
    // Vertex interpolation means one UV for each point of the mesh. The -1 leaves the primvar's
    // element size unauthored.
    const UsdGeomPrimvar primvar = UsdGeomPrimvarsAPI(mesh.GetPrim())
                                       .CreatePrimvar(st, SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex, -1);
    primvar.Set(uvs, UsdTimeCode::Default());
}

} // namespace Ptv::SceneGraph
