/*
 * Checks that the UVs and normals of a mesh are expanded to one value per face vertex, whatever
 * interpolation they are stored with, and that unsuitable primvars are left out. Most tests start
 * from the same single quad, author primvars on it and pass the face-vertex indices by hand, so
 * that they can be reversed or made invalid without touching the mesh. Values per point are looked
 * up through those indices, while values per face vertex are already in the right order.
 */
#include "scene/usdtools/MeshUVs.h"

#include "scene/UsdFixtureBuilder.h"

#include <gtest/gtest.h>

using namespace Ptv::USDTools;
using UsdFixture::path;

namespace {

// All four values differ, so a wrong order or a repeated element shows in the comparison.
const VtArray<GfVec2f> fourUVs{GfVec2f(0, 0), GfVec2f(1, 0), GfVec2f(1, 1), GfVec2f(0, 1)};

/// A quad mesh with face-vertex indices 0, 1, 2, 3.
struct QuadMesh
{
    // The order of the members matters: the mesh is defined on the stage and the primvars are
    // taken from the mesh. Prims don't keep their stage alive, so the reference is held here.
    UsdStageRefPtr stage = UsdFixture::stage();
    UsdGeomMesh mesh = UsdFixture::mesh(stage, "/Quad",
                                        {GfVec3f(0, 0, 0), GfVec3f(1, 0, 0), GfVec3f(1, 1, 0), GfVec3f(0, 1, 0)}, {4},
                                        {0, 1, 2, 3});
    UsdGeomPrimvarsAPI primvars{mesh};

    UsdGeomPrimvar primvar(const char* name, const SdfValueTypeName& type, const TfToken& interpolation)
    {
        return primvars.CreatePrimvar(TfToken(name), type, interpolation);
    }
};

TEST(MeshUVsTest, TheFourUVTypesPassAndOthersDoNot)
{
    QuadMesh quad;
    const auto& types = *SdfValueTypeNames.operator->();
    struct Case
    {
        SdfValueTypeName type;
        bool uv;
    };
    // What passes is an array of float or double pairs, with or without the texture coordinate
    // role. Int pairs, triples and single pairs that are not arrays fail.
    const std::vector<Case> cases = {{types.TexCoord2fArray, true}, {types.TexCoord2dArray, true},
                                     {types.Float2Array, true},     {types.Double2Array, true},
                                     {types.Int2Array, false},      {types.Float3Array, false},
                                     {types.TexCoord2f, false},     {types.Float2, false}};
    for (size_t i = 0; i < cases.size(); ++i) {
        // Created as a plain attribute so that any type can be given. The index keeps the names
        // apart, because each attribute needs its own type.
        const UsdAttribute attribute =
            quad.mesh.GetPrim().CreateAttribute(TfToken("primvars:uv" + std::to_string(i)), cases[i].type);
        EXPECT_EQ(isUVPrimvarType(attribute), cases[i].uv) << cases[i].type.GetAsToken();
    }
}

TEST(MeshUVsTest, VertexValuesFollowTheFaceVertexIndices)
{
    QuadMesh quad;
    quad.primvar("st", SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex).Set(fourUVs);
    const UsdGeomPrimvar st = quad.primvars.GetPrimvar(TfToken("st"));
    EXPECT_EQ(getUnindexedPrimvarUVs(st, VtArray<int>{0, 1, 2, 3}, UsdTimeCode::Default()), fourUVs);
    // Reversed indices reverse the result, which shows that the lookup goes through them and not
    // straight through the stored values.
    EXPECT_EQ(getUnindexedPrimvarUVs(st, VtArray<int>{3, 2, 1, 0}, UsdTimeCode::Default()),
              (VtArray<GfVec2f>{GfVec2f(0, 1), GfVec2f(1, 1), GfVec2f(1, 0), GfVec2f(0, 0)}));
    // Indices past the values or negative are skipped: the result is shorter.
    EXPECT_EQ(getUnindexedPrimvarUVs(st, VtArray<int>{0, 9, -1, 2}, UsdTimeCode::Default()),
              (VtArray<GfVec2f>{GfVec2f(0, 0), GfVec2f(1, 1)}));
}

TEST(MeshUVsTest, OwnIndicesComeFirstThenTheFaceVertices)
{
    QuadMesh quad;
    const UsdGeomPrimvar faceVarying = quad.primvar("uvA", SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->faceVarying);
    faceVarying.Set(VtArray<GfVec2f>{GfVec2f(5, 5), GfVec2f(6, 6)});
    // One index per face vertex, so the vertex indices passed in play no part: 1, 1, 0, 1 gives 6,
    // 6, 5, 6 even though they are reversed.
    faceVarying.SetIndices(VtArray<int>{1, 1, 0, 1});
    EXPECT_EQ(getUnindexedPrimvarUVs(faceVarying, VtArray<int>{3, 2, 1, 0}, UsdTimeCode::Default()),
              (VtArray<GfVec2f>{GfVec2f(6, 6), GfVec2f(6, 6), GfVec2f(5, 5), GfVec2f(6, 6)}));

    const UsdGeomPrimvar vertex = quad.primvar("uvB", SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex);
    vertex.Set(VtArray<GfVec2f>{GfVec2f(5, 5), GfVec2f(6, 6)});
    // Two steps are needed here. The first face vertex is point 3, whose own index is 1, giving
    // (6, 6); the last is point 0 with index 0, giving (5, 5).
    vertex.SetIndices(VtArray<int>{0, 0, 1, 1}); // one per point
    EXPECT_EQ(getUnindexedPrimvarUVs(vertex, VtArray<int>{3, 2, 1, 0}, UsdTimeCode::Default()),
              (VtArray<GfVec2f>{GfVec2f(6, 6), GfVec2f(6, 6), GfVec2f(5, 5), GfVec2f(5, 5)}));

    const UsdGeomPrimvar sampledIndices =
        quad.primvar("uvC", SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->faceVarying);
    sampledIndices.Set(fourUVs);
    // The indices have a sample at time 1 but no default value, and they are not applied even when
    // asked at that time. If they were, the result would be (0, 0) four times.
    sampledIndices.CreateIndicesAttr().Set(VtArray<int>{0, 0, 0, 0}, UsdTimeCode(1));
    EXPECT_EQ(getUnindexedPrimvarUVs(sampledIndices, VtArray<int>{0, 1, 2, 3}, UsdTimeCode(1)), fourUVs);
}

TEST(MeshUVsTest, OnlyPerFaceVertexFloatPairsAreListed)
{
    QuadMesh quad;
    quad.primvar("constantUV", SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->constant).Set(fourUVs);
    quad.primvar("uniformUV", SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->uniform).Set(fourUVs);
    // Without an authored interpolation USD falls back to constant, so this one is left out like
    // the first.
    quad.primvars.CreatePrimvar(TfToken("noInterpolation"), SdfValueTypeNames->TexCoord2fArray).Set(fourUVs);
    // Has the right type and interpolation but no value, so there is nothing to expand.
    quad.primvar("declared", SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex);
    // Double pairs pass isUVPrimvarType but are not listed here, where the result holds float
    // pairs.
    quad.primvar("doubles", SdfValueTypeNames->TexCoord2dArray, UsdGeomTokens->vertex)
        .Set(VtArray<GfVec2d>{GfVec2d(0, 0)});
    quad.primvar("color", SdfValueTypeNames->Color3fArray, UsdGeomTokens->vertex).Set(VtArray<GfVec3f>(4));
    EXPECT_TRUE(getAllUnindexedMeshUVs(quad.mesh, VtArray<int>{0, 1, 2, 3}, UsdTimeCode::Default()).empty());

    // The only primvar that meets all conditions, so the list holds exactly this one beside the
    // six rejected above.
    quad.primvar("st", SdfValueTypeNames->Float2Array, UsdGeomTokens->faceVarying).Set(fourUVs);
    const std::vector<VtArray<GfVec2f>> all =
        getAllUnindexedMeshUVs(quad.mesh, VtArray<int>{0, 1, 2, 3}, UsdTimeCode::Default());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all.front(), fourUVs);
    EXPECT_EQ(getUnindexedMeshUVs(quad.primvars, VtArray<int>{0, 1, 2, 3}, TfToken("st"), UsdTimeCode::Default()),
              fourUVs);
}

TEST(MeshUVsTest, TheWalkOfUVPrimvarsStops)
{
    QuadMesh quad;
    // True means that the walk was not stopped. The callback would stop it at once, so this also
    // shows that it is not called without UV primvars.
    EXPECT_TRUE(forAllUVPrimvars(quad.primvars, [](const UsdGeomPrimvar&, const TfToken&) { return false; }));
    for (const char* name : {"a", "b", "c"})
        quad.primvar(name, SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex).Set(fourUVs);
    std::vector<std::string> seen;
    EXPECT_FALSE(forAllUVPrimvars(quad.primvars, [&seen](const UsdGeomPrimvar& primvar, const TfToken& token) {
        EXPECT_TRUE(token.IsEmpty());
        seen.push_back(primvar.GetPrimvarName().GetString());
        // Goes on after a, when one name is recorded, and stops at b, when there are two; c is
        // never reached and the walk returns false.
        return seen.size() < 2;
    }));
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

TEST(MeshUVsTest, NormalsPerFaceVertex)
{
    QuadMesh quad;
    const VtArray<GfVec3f> normals{GfVec3f(0, 0, 1), GfVec3f(0, 1, 0), GfVec3f(1, 0, 0), GfVec3f(0, 0, -1)};
    // No interpolation is set yet, and for normals USD then assumes one value per point, unlike
    // the constant of other primvars.
    quad.mesh.CreateNormalsAttr().Set(normals);
    EXPECT_EQ(getUnindexedMeshNormals(quad.mesh, VtArray<int>{3, 2, 1, 0}, UsdTimeCode::Default()),
              (VtArray<GfVec3f>{normals[3], normals[2], normals[1], normals[0]}));
    // Index 7 is past the four normals and is skipped, as with UVs, so the result has one element
    // for two indices.
    EXPECT_EQ(getUnindexedMeshNormals(quad.mesh, VtArray<int>{0, 7}, UsdTimeCode::Default()),
              (VtArray<GfVec3f>{normals[0]}));
    quad.mesh.SetNormalsInterpolation(UsdGeomTokens->faceVarying);
    // Now the stored order is already that of the face vertices, so the reversed indices change
    // nothing.
    EXPECT_EQ(getUnindexedMeshNormals(quad.mesh, VtArray<int>{3, 2, 1, 0}, UsdTimeCode::Default()), normals);
    quad.mesh.SetNormalsInterpolation(UsdGeomTokens->uniform);
    // One normal per face is not expanded to the face vertices; the result is empty.
    EXPECT_TRUE(getUnindexedMeshNormals(quad.mesh, VtArray<int>{0, 1, 2, 3}, UsdTimeCode::Default()).empty());
}

} // namespace
