/*
 * Builds small in-memory USD scenes for tests from free functions that keep no state of their own.
 * A stage comes first, geometry is defined on it by path, and UVs, subsets, bindings and
 * references are then added to the prims made earlier. stageWithBoundMesh chains several of these
 * steps in one call.
 */
#include "UsdFixtureBuilder.h"

#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

namespace UsdFixture {

UsdStageRefPtr stage()
{
    return UsdStage::CreateInMemory();
}

// An empty `material` skips the mesh as well as the binding, so the stage then holds just the root
// Xform.
UsdStageRefPtr stageWithBoundMesh(const std::string& root, const std::string& material, const std::string& mesh)
{
    UsdStageRefPtr created = stage();
    UsdGeomXform::Define(created, SdfPath("/" + root));
    // The root must be defined by now: GetPrimAtPath gives an invalid prim for a path that holds
    // none.
    created->SetDefaultPrim(created->GetPrimAtPath(SdfPath("/" + root)));
    if (!material.empty()) {
        const UsdGeomMesh bound = quadRow(created, "/" + root + "/" + mesh, 1);
        // The qualifier is needed because the parameter `material` hides the function of that
        // name.
        bind(bound.GetPrim(), UsdFixture::material(created, "/" + root + "/Looks/" + material));
    }
    return created;
}

SdfPath path(const std::string& text)
{
    return SdfPath(text);
}

UsdGeomMesh mesh(const UsdStageRefPtr& stage, const std::string& path, const std::vector<GfVec3f>& points,
                 const std::vector<int>& counts, const std::vector<int>& indices)
{
    UsdGeomMesh mesh = UsdGeomMesh::Define(stage, SdfPath(path));
    mesh.CreatePointsAttr().Set(VtArray<GfVec3f>(points.begin(), points.end()));
    mesh.CreateFaceVertexCountsAttr().Set(VtArray<int>(counts.begin(), counts.end()));
    mesh.CreateFaceVertexIndicesAttr().Set(VtArray<int>(indices.begin(), indices.end()));
    return mesh;
}

UsdGeomMesh quadRow(const UsdStageRefPtr& stage, const std::string& path, int quads)
{
    std::vector<GfVec3f> points;
    std::vector<int> counts;
    std::vector<int> indices;
    // Column i holds point 2i at y = 0 and point 2i + 1 at y = 1, so n quads need n + 1 columns.
    // Zero quads leave one column and no face.
    for (int i = 0; i <= quads; ++i) {
        points.emplace_back(static_cast<float>(i), 0.0f, 0.0f);
        points.emplace_back(static_cast<float>(i), 1.0f, 0.0f);
    }
    for (int i = 0; i < quads; ++i) {
        counts.push_back(4);
        // Counter-clockwise seen from +z: quad 1 gets 2, 4, 5, 3, which are (1,0), (2,0), (2,1),
        // (1,1).
        indices.insert(indices.end(), {2 * i, 2 * i + 2, 2 * i + 3, 2 * i + 1});
    }
    return mesh(stage, path, points, counts, indices);
}

void vertexUVs(const UsdGeomMesh& mesh, const std::string& name, float scale, const GfVec2f& offset)
{
    VtArray<GfVec3f> points;
    // Read back from the mesh, so the points must be authored before the UVs; vertex interpolation
    // needs one UV per point.
    mesh.GetPointsAttr().Get(&points);
    VtArray<GfVec2f> uvs;
    for (const GfVec3f& p : std::as_const(points))
        uvs.push_back(GfVec2f(p[0] * scale + offset[0], p[1] * scale + offset[1]));
    UsdGeomPrimvarsAPI(mesh.GetPrim())
        .CreatePrimvar(TfToken(name), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex)
        .Set(uvs);
}

UsdGeomSubset subset(const UsdGeomMesh& mesh, const std::string& name, const std::vector<int>& faces,
                     const std::string& family)
{
    return UsdGeomSubset::CreateGeomSubset(mesh, TfToken(name), UsdGeomTokens->face,
                                           VtArray<int>(faces.begin(), faces.end()), TfToken(family));
}

UsdShadeMaterial material(const UsdStageRefPtr& stage, const std::string& path)
{
    return UsdShadeMaterial::Define(stage, SdfPath(path));
}

void bind(const UsdPrim& prim, const UsdShadeMaterial& material, const std::string& strength)
{
    UsdShadeMaterialBindingAPI(prim).Bind(material,
                                          strength.empty() ? UsdShadeTokens->fallbackStrength : TfToken(strength));
}

void reference(const UsdPrim& prim, const UsdStageRefPtr& source, const std::string& primPath)
{
    // The root layer of an in-memory stage is anonymous and is found by its identifier only while
    // something holds it, so `source` must still be alive here.
    prim.GetReferences().AddReference(source->GetRootLayer()->GetIdentifier(),
                                      primPath.empty() ? SdfPath() : SdfPath(primPath));
}

std::vector<std::string> pathsOf(const std::vector<UsdPrim>& prims)
{
    std::vector<std::string> paths;
    for (const UsdPrim& prim : prims)
        paths.push_back(prim.GetPath().GetString());
    return paths;
}

} // namespace UsdFixture
