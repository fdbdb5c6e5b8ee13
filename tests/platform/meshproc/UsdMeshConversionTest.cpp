// Conversion between USD meshes and surface meshes: attribute names,
// elements and usages from USD, primvars and types back to USD.

#include "platform/meshproc/UsdMeshConversion.h"

#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Ptv::MeshProc;
using namespace Ptv::Usd;

namespace {

// Two unit quads side by side (6 points, 8 corners).
UsdGeomMesh twoQuads(const UsdStageRefPtr& stage, const std::string& path)
{
    UsdGeomMesh mesh = UsdGeomMesh::Define(stage, SdfPath(path));
    // The points run in pairs up each column: 0 and 1 at x = 0, 2 and 3 at x = 1, 4 and 5 at x =
    // 2. The quads share the edge from point 2 to point 3, which is why 8 corners need only 6
    // points.
    mesh.CreatePointsAttr().Set(VtArray<GfVec3f>{{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}});
    mesh.CreateFaceVertexCountsAttr().Set(VtArray<int>{4, 4});
    // Both faces wind counterclockwise seen from +z: 0, 2, 3, 1 visits (0,0), (1,0), (1,1), (0,1).
    // That agrees with the (0, 0, 1) normals set on this mesh below.
    mesh.CreateFaceVertexIndicesAttr().Set(VtArray<int>{0, 2, 3, 1, 2, 4, 5, 3});
    return mesh;
}

TEST(UsdToMeshTest, AttributesAreNamedAndTypedAsInUsd)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    UsdGeomMesh mesh = twoQuads(stage, "/Mesh");
    const UsdGeomPrimvarsAPI api(mesh.GetPrim());
    UsdGeomPrimvar st = api.CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->faceVarying);
    st.Set(VtArray<GfVec2f>{{0, 0}, {1, 1}});
    // One index per corner, 8 in all, into just two values. The indices are what make this primvar
    // arrive as an Indexed attribute and not as a Corner one.
    st.SetIndices(VtArray<int>{0, 1, 1, 0, 0, 1, 1, 0});
    // The same interpolation and width as st, but typed Float2 and without indices: the type
    // decides between UV and Vector usage, and 8 plain values, one per corner, give a Corner
    // attribute.
    api.CreatePrimvar(TfToken("uv2"), SdfValueTypeNames->Float2Array, UsdGeomTokens->faceVarying)
        .Set(VtArray<GfVec2f>(8));
    api.CreatePrimvar(TfToken("displayColor"), SdfValueTypeNames->Color3fArray, UsdGeomTokens->uniform)
        .Set(VtArray<GfVec3f>{{1, 0, 0}, {0, 1, 0}});
    api.CreatePrimvar(TfToken("displayOpacity"), SdfValueTypeNames->FloatArray, UsdGeomTokens->vertex)
        .Set(VtArray<float>(6, 1.0f));
    // The two primvars from here on are expected to be left out without failing the conversion: a
    // constant value belongs to no single vertex, facet or corner, and strings are not numbers.
    api.CreatePrimvar(TfToken("constant"), SdfValueTypeNames->FloatArray, UsdGeomTokens->constant)
        .Set(VtArray<float>{1.0f});
    api.CreatePrimvar(TfToken("label"), SdfValueTypeNames->StringArray, UsdGeomTokens->uniform)
        .Set(VtArray<std::string>{"a", "b"});
    mesh.CreateNormalsAttr().Set(VtArray<GfVec3f>(6, GfVec3f(0, 0, 1)));

    const SurfaceMesh32f converted = usd::usd_to_lagrange(mesh);
    EXPECT_EQ(converted.get_num_vertices(), 6u);
    EXPECT_EQ(converted.get_num_facets(), 2u);
    EXPECT_EQ(converted.get_num_corners(), 8u);

    struct Case
    {
        std::string name;
        AttributeElement element;
        AttributeUsage usage;
        size_t channels;
    };
    // Primvars keep their "primvars:" prefix in the attribute name, while the mesh's own normals
    // attribute arrives as plain "normals". Six normals for six points make it a Vertex attribute.
    const std::vector<Case> cases = {
        {"normals", AttributeElement::Vertex, AttributeUsage::Normal, 3},
        {"primvars:st", AttributeElement::Indexed, AttributeUsage::UV, 2},
        {"primvars:uv2", AttributeElement::Corner, AttributeUsage::Vector, 2},
        {"primvars:displayColor", AttributeElement::Facet, AttributeUsage::Color, 3},
        {"primvars:displayOpacity", AttributeElement::Vertex, AttributeUsage::Scalar, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fatal on purpose: the lookups by name below have nothing to work on if the attribute is
        // missing.
        ASSERT_TRUE(converted.has_attribute(c.name));
        const AttributeBase& base = converted.get_attribute_base(converted.get_attribute_id(c.name));
        EXPECT_EQ(base.get_element_type(), c.element);
        EXPECT_EQ(base.get_usage(), c.usage);
        EXPECT_EQ(base.get_num_channels(), c.channels);
    }
    EXPECT_FALSE(converted.has_attribute("primvars:constant"));
    EXPECT_FALSE(converted.has_attribute("primvars:label"));
    // The indices must come through as authored. Expanding the values to one per corner would keep
    // the same look but lose the sharing of the two values.
    const auto indices = converted.get_indexed_attribute<float>("primvars:st").indices().get_all();
    EXPECT_EQ(std::vector<uint32_t>(indices.begin(), indices.end()), (std::vector<uint32_t>{0, 1, 1, 0, 0, 1, 1, 0}));
}

TEST(UsdToMeshTest, MalformedMeshesAreRefused)
{
    struct Case
    {
        const char* what;
        VtArray<int> counts;
        VtArray<int> indices;
    };
    // With 6 points and 8 indices, each row breaks one rule. The counts 4 and 5 ask for 9 indices,
    // and index 6 is one past the last point, 5. The counts 4 and -4 add up to 0, so checking only
    // that the sum fits the indices would let them through.
    const std::vector<Case> cases = {
        {"negative count", {4, -4}, {0, 2, 3, 1, 2, 4, 5, 3}},
        {"counts beyond the indices", {4, 5}, {0, 2, 3, 1, 2, 4, 5, 3}},
        {"index out of range", {4, 4}, {0, 2, 3, 1, 2, 4, 6, 3}},
        {"negative index", {4, 4}, {0, 2, 3, 1, 2, 4, -1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        UsdGeomMesh mesh = twoQuads(stage, "/Mesh");
        // Only the topology of an otherwise valid mesh is overwritten, so the expected error comes
        // from the row's own counts or indices.
        mesh.GetFaceVertexCountsAttr().Set(c.counts);
        mesh.GetFaceVertexIndicesAttr().Set(c.indices);
        EXPECT_THROW(usd::usd_to_lagrange(mesh), Error);
    }
    // A primvar whose value count does not match its elements.
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    // Valid topology this time: vertex interpolation needs 6 values, one per point, and the
    // primvar gets 5.
    UsdGeomMesh mesh = twoQuads(stage, "/Mesh");
    UsdGeomPrimvarsAPI(mesh.GetPrim())
        .CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex)
        .Set(VtArray<GfVec2f>(5));
    EXPECT_THROW(usd::usd_to_lagrange(mesh), Error);

    // Without face vertex counts the mesh is points only.
    UsdGeomMesh points = UsdGeomMesh::Define(stage, SdfPath("/Points"));
    // Indices are authored but no counts, so there are no faces to form: the three points must
    // convert and the indices must not cause an error.
    points.CreatePointsAttr().Set(VtArray<GfVec3f>(3));
    points.CreateFaceVertexIndicesAttr().Set(VtArray<int>{0, 1, 2});
    const SurfaceMesh32f converted = usd::usd_to_lagrange(points);
    EXPECT_EQ(converted.get_num_vertices(), 3u);
    EXPECT_EQ(converted.get_num_facets(), 0u);
}

TEST(MeshToUsdTest, AttributesBecomePrimvarsOfTheirUsage)
{
    SurfaceMesh32f mesh;
    const std::vector<float> points = {0, 0, 0, 1, 0, 0, 1, 1, 0};
    mesh.add_vertices(3, points);
    mesh.add_triangle(0, 1, 2);
    // A single vector, which the zeros below point all three corners at. This makes the tangents
    // and normals truly indexed, with fewer values than corners.
    const std::vector<float> vec3 = {1, 0, 0};
    const std::vector<float> uv = {0, 0, 1, 0, 1, 1};
    const std::vector<uint32_t> zeros = {0, 0, 0};
    const std::vector<uint32_t> corners = {0, 1, 2};
    mesh.create_attribute<float>("primvars:tangents", AttributeElement::Indexed, AttributeUsage::Tangent, 3, vec3, zeros);
    mesh.create_attribute<float>("normals", AttributeElement::Indexed, AttributeUsage::Normal, 3, vec3, zeros);
    mesh.create_attribute<float>("primvars:st", AttributeElement::Vertex, AttributeUsage::UV, 2, uv);
    // This name has no "primvars:" prefix, yet a primvar called subsetID is expected, with the
    // integer type kept and one value per facet.
    mesh.create_attribute<int32_t>("subsetID", AttributeElement::Facet);
    mesh.create_attribute<float>("@facet_normal", AttributeElement::Facet, AttributeUsage::Normal, 3);
    // Five channels match none of the types expected below. The attribute must be left out while
    // the conversion as a whole still returns true.
    mesh.create_attribute<float>("primvars:five", AttributeElement::Vertex, AttributeUsage::Vector, 5);

    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    UsdGeomMesh target = UsdGeomMesh::Define(stage, SdfPath("/Target"));
    ASSERT_TRUE(usd::lagrange_to_usd(mesh, target));

    const UsdGeomPrimvarsAPI api(target.GetPrim());
    struct Case
    {
        std::string primvar;
        std::string type;
        TfToken interpolation;
        bool indexed;
    };
    // Elements map to interpolations: Indexed to faceVarying with indices, Vertex to vertex, Facet
    // to uniform. The usage picks the type's role, so three floats become normal3f or vector3f and
    // two UV floats texCoord2f.
    const std::vector<Case> cases = {
        {"tangents", "vector3f[]", UsdGeomTokens->faceVarying, true},
        {"normals", "normal3f[]", UsdGeomTokens->faceVarying, true},
        {"st", "texCoord2f[]", UsdGeomTokens->vertex, false},
        {"subsetID", "int[]", UsdGeomTokens->uniform, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.primvar);
        const UsdGeomPrimvar primvar = api.GetPrimvar(TfToken(c.primvar));
        ASSERT_TRUE(primvar);
        EXPECT_EQ(primvar.GetTypeName().GetAsToken().GetString(), c.type);
        EXPECT_EQ(primvar.GetInterpolation(), c.interpolation);
        EXPECT_EQ(primvar.IsIndexed(), c.indexed);
    }
    EXPECT_FALSE(api.HasPrimvar(TfToken("five")));
    EXPECT_FALSE(target.GetNormalsAttr().HasAuthoredValue()); // indexed normals go to primvars:normals
    VtArray<int> counts;
    ASSERT_TRUE(target.GetFaceVertexCountsAttr().Get(&counts));
    // The braces hold one element of value 3, a single triangle, not three elements.
    EXPECT_EQ(counts, VtArray<int>{3});

    // Round trip: the same names, elements and usages come back.
    const SurfaceMesh32f back = usd::usd_to_lagrange(target);
    // The tangents were written as vector3f, which says nothing of tangents, so they come back
    // with Vector usage.
    EXPECT_EQ(back.get_attribute_base(back.get_attribute_id("primvars:tangents")).get_usage(), AttributeUsage::Vector);
    // Written as a primvar, the normals come back under the prefixed name and not as the "normals"
    // they started as.
    EXPECT_EQ(back.get_attribute_base(back.get_attribute_id("primvars:normals")).get_usage(), AttributeUsage::Normal);
    EXPECT_TRUE(back.is_attribute_indexed(back.get_attribute_id("primvars:normals")));
    EXPECT_EQ(back.get_attribute_base(back.get_attribute_id("primvars:st")).get_usage(), AttributeUsage::UV);

    // A mesh of two-dimensional vertices is refused by a false return, not by an exception.
    SurfaceMesh32f flat(2);
    EXPECT_FALSE(usd::lagrange_to_usd(flat, target));
}

} // namespace
