/*
 * Checks what can be asked of a mesh, such as its UV sets, element counts and the subset holding a
 * face, and the setters that fill a generated triangle mesh. Most meshes come from quadRow, where
 * n quads in a row give n faces, 4n face vertex indices and 2(n + 1) points. Attributes without a
 * value matter throughout: the counting functions take them as zero, while getUSDAttributeValue
 * throws when it cannot read one.
 */
#include "scene/usd/MeshQueries.h"

#include "scene/usdtools/NoAttributeValueException.h"

#include "scene/UsdFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;
using UsdFixture::path;

namespace {

TEST(MeshQueriesTest, UVCountsCountTextureCoordinatePrimvarsWithValues)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Mesh", 1);
    const UsdGeomPrimvarsAPI primvars(mesh);
    // Has the right type but no value, so it must not count.
    primvars.CreatePrimvar(TfToken("declared"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex);
    // The opposite case: it has values, but three floats are not a texture coordinate.
    primvars.CreatePrimvar(TfToken("vectors"), SdfValueTypeNames->Float3Array, UsdGeomTokens->vertex)
        .Set(VtArray<GfVec3f>(4));
    EXPECT_FALSE(hasUVs(mesh));
    EXPECT_EQ(getUVCount(mesh), 0u);
    primvars.CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex)
        .Set(VtArray<GfVec2f>(4));
    // A plain Float2Array counts like TexCoord2fArray, and faceVarying like vertex. With st that
    // makes two, while declared and vectors still stay out.
    primvars.CreatePrimvar(TfToken("st1"), SdfValueTypeNames->Float2Array, UsdGeomTokens->faceVarying)
        .Set(VtArray<GfVec2f>(4));
    EXPECT_TRUE(hasUVs(primvars));
    EXPECT_EQ(getUVCount(primvars), 2u);
}

TEST(MeshQueriesTest, TimeSampledPrimvars)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Mesh", 1);
    const UsdGeomPrimvarsAPI primvars(mesh);
    primvars.CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex)
        .Set(VtArray<GfVec2f>(4));
    EXPECT_FALSE(hasTimeSampledPrimvars(mesh));
    // Writing at time 1 instead of the default time makes this a time sample. One such primvar is
    // enough, even though st has a default value alone.
    primvars.CreatePrimvar(TfToken("weight"), SdfValueTypeNames->FloatArray, UsdGeomTokens->vertex)
        .Set(VtArray<float>(4), UsdTimeCode(1));
    EXPECT_TRUE(hasTimeSampledPrimvars(mesh));
    EXPECT_FALSE(hasTimeSampledPrimvars(UsdGeomMesh()));
}

TEST(MeshQueriesTest, CountsAreZeroWithoutValues)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Mesh", 3);
    const UsdGeomSubset subset = UsdFixture::subset(mesh, "Part", {0, 2});
    EXPECT_EQ(getFaceCount(mesh, UsdTimeCode::Default()), 3u);
    EXPECT_EQ(getFaceVertexIndexCount(mesh, UsdTimeCode::Default()), 12u);
    // Neighbouring quads share an edge, so three of them have 3 * 4 = 12 indices but just 2 * 4 =
    // 8 points.
    EXPECT_EQ(getPointCount(mesh, UsdTimeCode::Default()), 8u);
    EXPECT_EQ(getSubsetIndexCount(subset, UsdTimeCode::Default()), 2u);
    // Defining the mesh authors its type but no points or face counts, so both attributes can be
    // asked for and have nothing to give.
    const UsdGeomMesh empty = UsdGeomMesh::Define(stage, path("/Empty"));
    EXPECT_EQ(getFaceCount(empty, UsdTimeCode::Default()), 0u);
    EXPECT_EQ(getPointCount(empty, UsdTimeCode::Default()), 0u);
}

TEST(MeshQueriesTest, TheFirstSubsetHoldingTheFaceWins)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Mesh", 4);
    // Deactivated, yet face 3 is still found in it below: the search does not pass over inactive
    // subsets.
    UsdFixture::subset(mesh, "Inactive", {3}).GetPrim().SetActive(false);
    UsdFixture::subset(mesh, "First", {0, 1});
    // Shares face 1 with First, which was defined earlier and therefore wins. Face 2 belongs to
    // this one alone.
    UsdFixture::subset(mesh, "Second", {1, 2}, "materialBind");
    const auto found = [&mesh](int face) {
        const std::optional<UsdPrim> subset = findUSDGeomSubsetForFace(mesh.GetPrim(), face, UsdTimeCode::Default());
        return subset ? subset->GetName().GetString() : std::string("none");
    };
    EXPECT_EQ(found(1), "First");
    EXPECT_EQ(found(2), "Second");
    EXPECT_EQ(found(3), "Inactive");
    EXPECT_EQ(found(9), "none");
    EXPECT_EQ(found(-1), "none");
}

TEST(MeshQueriesTest, ASubsetWithoutIndicesIsPassedOver)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdFixture::quadRow(stage, "/Mesh", 2);
    // A subset whose indices hold no int array (a file may author another
    // type): reading them as ints fails.
    const UsdPrim broken = stage->DefinePrim(path("/Mesh/Broken"), TfToken("GeomSubset"));
    // The value 1 names the same face as Good does. Broken is defined first, so if its floats were
    // taken as indices, the search for face 1 would return it.
    broken.CreateAttribute(TfToken("indices"), SdfValueTypeNames->FloatArray, false).Set(VtArray<float>{1});
    UsdFixture::subset(mesh, "Good", {1});
    // Written out because EXPECT_THROW gives no access to the exception, whose name is checked
    // here.
    try {
        getUSDAttributeValue(broken.GetAttribute(TfToken("indices")), UsdTimeCode::Default());
        ADD_FAILURE() << "no exception";
    } catch (const Ptv::SceneGraph::NoAttributeValueException& exception) {
        EXPECT_EQ(exception.name, TfToken("indices"));
    }
    // The struct is this layer's own: a catch of the USD tools' struct of
    // the same name does not take it.
    bool takenByTheToolsCatch = false;
    bool takenByOwnCatch = false;
    try {
        // The inner handler is tried first. If one struct were an alias of the other, or derived
        // from it, the exception would stop there and takenByOwnCatch would stay false.
        try {
            getUSDAttributeValue(broken.GetAttribute(TfToken("indices")), UsdTimeCode::Default());
        } catch (const Ptv::USDTools::NoAttributeValueException&) {
            takenByTheToolsCatch = true;
        }
    } catch (const Ptv::SceneGraph::NoAttributeValueException&) {
        takenByOwnCatch = true;
    }
    EXPECT_FALSE(takenByTheToolsCatch);
    EXPECT_TRUE(takenByOwnCatch);
    std::optional<UsdPrim> subset;
    // The search has to deal with the exception raised by Broken itself and go on to the next
    // subset. The result is declared outside because the macro puts its statement in a block of
    // its own.
    EXPECT_NO_THROW(subset = findUSDGeomSubsetForFace(mesh.GetPrim(), 1, UsdTimeCode::Default()));
    ASSERT_TRUE(subset);
    EXPECT_EQ(subset->GetName(), TfToken("Good"));
}

TEST(MeshQueriesTest, GeneratedTriangleMeshes)
{
    UsdStageRefPtr stage = UsdFixture::stage();
    const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, path("/Box"));
    // Takes the number of indices and numbers them 0 to 5 in order, so the triangles share no
    // vertices.
    setUSDGeomMeshFaceVertexIndices(mesh, 6);
    // Takes the number of faces, not of indices: two triangles of three corners use the six
    // indices above. The two attributes are written separately, so the caller has to keep the
    // numbers in step.
    setUSDGeomMeshFaceVertexCounts(mesh, 2);
    setUSDGeomMeshUVs(mesh, VtArray<GfVec2f>(6, GfVec2f(0.5f, 0.5f)));
    VtArray<int> indices;
    VtArray<int> counts;
    EXPECT_TRUE(mesh.GetFaceVertexIndicesAttr().Get(&indices));
    EXPECT_TRUE(mesh.GetFaceVertexCountsAttr().Get(&counts));
    EXPECT_EQ(indices, (VtArray<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(counts, (VtArray<int>{3, 3}));
    const UsdGeomPrimvar st = UsdGeomPrimvarsAPI(mesh).GetPrimvar(TfToken("st"));
    EXPECT_EQ(st.GetTypeName(), SdfValueTypeNames->TexCoord2fArray);
    EXPECT_EQ(st.GetInterpolation(), UsdGeomTokens->vertex);
    EXPECT_FALSE(st.HasAuthoredElementSize());
    EXPECT_TRUE(hasUVs(mesh));

    // counts still holds {3, 3} from the read above. A successful Get that leaves it empty shows
    // that an empty array was authored over the old value.
    setUSDGeomMeshFaceVertexCounts(mesh, 0);
    EXPECT_TRUE(mesh.GetFaceVertexCountsAttr().Get(&counts));
    EXPECT_TRUE(counts.empty());
    EXPECT_EQ(getUSDPathNameString(path("/root/Mesh_01")), "Mesh_01");
}

} // namespace
