// Material subsets through preparation and the USD entry points: subset
// numbering and regrouping, the target's mesh, subsets, names and mark,
// the early returns, failures and cancellation.

#include "scene/meshprocessing/RecordingProgress.h"
#include "scene/SceneLogRecorder.h"
#include "scene/UsdFixtureBuilder.h"

#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/meshprocessing/MaterialSubsetTransfer.h"
#include "scene/meshprocessing/USDMeshPreparation.h"
#include "scene/usdtools/CustomData.h"
#include "scene/usdtools/NoAttributeValueException.h"

#include "platform/meshproc/MeshOperations.h"
#include "platform/meshproc/UsdMeshConversion.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomTokens.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

using namespace Ptv::MeshProcessing;
using Ptv::MeshProc::AttributeElement;
using Ptv::MeshProc::SurfaceMesh32f;

namespace {

// A standard vector compares directly with the expected lists and is printed readably when a check
// fails.
std::vector<int> toVector(const VtArray<int>& array)
{
    return std::vector<int>(array.begin(), array.end());
}

std::vector<int> subsetIndices(const UsdGeomSubset& subset)
{
    VtArray<int> indices;
    subset.GetIndicesAttr().Get(&indices);
    return toVector(indices);
}

// The subset numbers of a surface mesh made from the USD mesh.
std::vector<int> numbersOf(const SurfaceMesh32f& mesh)
{
    const auto values = mesh.get_attribute<int32_t>("subsetID").get_all();
    return std::vector<int>(values.begin(), values.end());
}

// The new attribute starts at 0 on all facets. Since 0 is also the number of the first subset, the
// assignment has to write -1 on facets that belong to none.
SurfaceMesh32f withSubsetAttribute(const UsdGeomMesh& usdMesh)
{
    SurfaceMesh32f mesh = Ptv::MeshProc::usd::usd_to_lagrange(usdMesh);
    mesh.create_attribute<int32_t>("subsetID", AttributeElement::Facet);
    return mesh;
}

TEST(MaterialSubsetTransferTest, SubsetsSurviveTriangulation)
{
    struct Case
    {
        const char* what;
        // Face numbers for each subset, counted on the quads before triangulation.
        std::vector<std::vector<int>> subsets;
        // The expected subset number of each quad: its subset's position in the list, or -1.
        std::vector<int> numbers;
        // Quad q becomes triangles 2q and 2q + 1, so quad 3 turns into 6 and 7.
        std::vector<std::vector<int>> facets; // after triangulation
        std::vector<int> unassigned;
    };
    // Where subsets overlap, the later one wins: face 2 gets number 1. Face numbers outside 0 to
    // 3, such as 9, -2 and 4, are ignored, and the rest of their subset still counts.
    const std::vector<Case> cases = {
        {"partition", {{0, 1}, {2, 3}}, {0, 0, 1, 1}, {{0, 1, 2, 3}, {4, 5, 6, 7}}, {}},
        {"partial", {{1}, {3}}, {-1, 0, -1, 1}, {{2, 3}, {6, 7}}, {0, 1, 4, 5}},
        {"overlapping", {{0, 1, 2}, {2, 3}}, {0, 0, 1, 1}, {{0, 1, 2, 3}, {4, 5, 6, 7}}, {}},
        {"out of range", {{0, 9, -2}, {3, 4}}, {0, -1, -1, 1}, {{0, 1}, {6, 7}}, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto stage = UsdFixture::stage();
        UsdGeomMesh usdMesh = UsdFixture::quadRow(stage, "/Mesh", 4);
        std::vector<UsdGeomSubset> subsets;
        for (size_t s = 0; s < c.subsets.size(); ++s)
            subsets.push_back(UsdFixture::subset(usdMesh, "s" + std::to_string(s), c.subsets[s], "materialBind"));
        EXPECT_EQ(getMaterialBindSubsets(usdMesh).size(), subsets.size());

        SurfaceMesh32f mesh = withSubsetAttribute(usdMesh);
        assignSubsetIDs(mesh, "subsetID", usdMesh, subsets, UsdTimeCode::Default());
        EXPECT_EQ(numbersOf(mesh), c.numbers);
        // Comes after the numbers are assigned, because the facet attribute is what carries each
        // quad's subset over to its two triangles.
        Ptv::MeshProc::triangulate_polygonal_facets(mesh);
        // Regroups the triangles by their number. In the partial case quad 1 has number 0, so its
        // triangles 2 and 3 go to the first subset and those of quads 0 and 2 to the unassigned
        // list.
        const MaterialSubsetFacets facets = getMaterialSubsetFacets(mesh, "subsetID", subsets);
        // Stops here on a wrong count, since the loop below indexes by the expected number of
        // subsets.
        ASSERT_EQ(facets.facetIndices.size(), c.facets.size());
        for (size_t s = 0; s < c.facets.size(); ++s) {
            EXPECT_EQ(toVector(facets.facetIndices[s]), c.facets[s]);
            EXPECT_EQ(facets.subsetPaths[s], subsets[s].GetPath());
        }
        EXPECT_EQ(toVector(facets.unassignedFacets), c.unassigned);

        // Replaces the quad numbers in the USD subsets with triangle numbers. In the partition
        // case the first changes from {0, 1} to {0, 1, 2, 3}.
        updateSubsetIndices(subsets, mesh, "subsetID", UsdTimeCode::Default());
        EXPECT_EQ(subsetIndices(subsets[0]), c.facets[0]);
    }
}

TEST(MaterialSubsetTransferTest, SubsetOfAnotherElementTypeTakesNoFacets)
{
    auto stage = UsdFixture::stage();
    UsdGeomMesh usdMesh = UsdFixture::quadRow(stage, "/Mesh", 4);
    // These indices name points. Read as faces they would claim faces 0 and 1, which is the mix-up
    // this test looks for.
    const UsdGeomSubset points = UsdGeomSubset::CreateGeomSubset(usdMesh, TfToken("points"), UsdGeomTokens->point,
                                                                 VtArray<int>{0, 1}, UsdShadeTokens->materialBind);
    const UsdGeomSubset faces = UsdFixture::subset(usdMesh, "faces", {2, 3}, "materialBind");
    // The point subset keeps position 0 although it takes no facets, so the face subset is still
    // number 1.
    const std::vector<UsdGeomSubset> subsets = {points, faces};
    SurfaceMesh32f mesh = withSubsetAttribute(usdMesh);
    assignSubsetIDs(mesh, "subsetID", usdMesh, subsets, UsdTimeCode::Default());
    // Faces 0 and 1 are in no face subset: they are not the point subset's,
    // nor the face subset's.
    EXPECT_EQ(numbersOf(mesh), (std::vector<int>{-1, -1, 1, 1}));
    const MaterialSubsetFacets facets = getMaterialSubsetFacets(mesh, "subsetID", subsets);
    // The entry is present but empty, which keeps the result aligned with the list of subsets.
    EXPECT_TRUE(facets.facetIndices[0].empty());
    EXPECT_EQ(toVector(facets.facetIndices[1]), (std::vector<int>{2, 3}));
    EXPECT_EQ(toVector(facets.unassignedFacets), (std::vector<int>{0, 1}));
    // Writing back leaves the point subset's own indices alone.
    updateSubsetIndices(subsets, mesh, "subsetID", UsdTimeCode::Default());
    EXPECT_EQ(subsetIndices(points), (std::vector<int>{0, 1}));
}

TEST(MaterialSubsetTransferTest, MissingFaceCountsThrowBeforeWriting)
{
    auto stage = UsdFixture::stage();
    UsdGeomMesh usdMesh = UsdFixture::quadRow(stage, "/Mesh", 2);
    const std::vector<UsdGeomSubset> subsets = {UsdFixture::subset(usdMesh, "s", {0}, "materialBind")};
    SurfaceMesh32f mesh = withSubsetAttribute(usdMesh);
    // A mark that a partial assignment would overwrite: face 0 is in the subset and would get 0.
    mesh.ref_attribute<int32_t>("subsetID").ref(0) = 5;
    // Cleared only now, so the surface mesh above is still built from complete data and the
    // failure belongs to the assignment.
    usdMesh.GetFaceVertexCountsAttr().Clear();
    try {
        assignSubsetIDs(mesh, "subsetID", usdMesh, subsets, UsdTimeCode::Default());
        ADD_FAILURE() << "no exception";
    } catch (const Ptv::USDTools::NoAttributeValueException& e) {
        EXPECT_EQ(e.name, UsdGeomTokens->faceVertexCounts);
    }
    // Both facets are unchanged, so the counts are read before the first number is written.
    EXPECT_EQ(numbersOf(mesh), (std::vector<int>{5, 0}));
}

/// A source row of four quads with UVs and two material-bind subsets, and a
/// target mesh on another stage with two subsets standing for them.
class USDMeshPreparationTest : public testing::Test
{
protected:
    // Builds both sides anew for each test. Each pair holds the source subset first and its target
    // counterpart second.
    void SetUp() override
    {
        sourceStage = UsdFixture::stage();
        targetStage = UsdFixture::stage();
        source = UsdFixture::quadRow(sourceStage, "/Src", 4);
        // Defined without points, so an authored points attribute later proves that the target was
        // written.
        target = UsdGeomMesh::Define(targetStage, SdfPath("/Dst"));
        pairs.emplace_back(UsdFixture::subset(source, "a", {0, 1}, "materialBind"),
                           UsdFixture::subset(target, "a", {0, 1}, "materialBind"));
        pairs.emplace_back(UsdFixture::subset(source, "b", {2, 3}, "materialBind"),
                           UsdFixture::subset(target, "b", {2, 3}, "materialBind"));
    }

    // Runs the preparation with the fixture's meshes and returns the progress events. By default
    // cancellation is never requested.
    QStringList prepare(bool force, int cancelAfterChecks = -1)
    {
        QSharedPointer<RecordingProgress> progress(new RecordingProgress);
        progress->cancelAfterChecks = cancelAfterChecks;
        prepareMeshForUSD(source, target, pairs, force, UsdTimeCode::Default(), progress);
        return progress->events;
    }

    // Returns an empty string if the primvar has no value.
    std::string stringPrimvar(const char* name) const
    {
        std::string value;
        UsdGeomPrimvarsAPI(target.GetPrim()).GetPrimvar(TfToken(name)).Get(&value);
        return value;
    }

    // Held for the whole test because USD prims do not keep their stage alive; source and target
    // would become invalid without these references.
    UsdStageRefPtr sourceStage;
    UsdStageRefPtr targetStage;
    UsdGeomMesh source;
    UsdGeomMesh target;
    SubsetPairs pairs;
};

TEST_F(USDMeshPreparationTest, TargetReceivesTrianglesSubsetsNamesAndMark)
{
    // Tangents can only be computed from UVs, so the names and the mark below depend on this line.
    UsdFixture::vertexUVs(source);
    SceneLogRecorder log(Ptv::SceneGraph::getMeshProcessingLogCategory());
    const QStringList events = prepare(false);
    EXPECT_EQ(events.first(), "begin Preparing mesh");
    EXPECT_TRUE(events.contains("1 Converting mesh"));
    // The second to last event, just before the closing end: progress reaches 1 before the step is
    // closed.
    EXPECT_EQ(events.at(events.size() - 2), "value 1");

    VtArray<int> counts;
    ASSERT_TRUE(target.GetFaceVertexCountsAttr().Get(&counts));
    // Four quads give eight triangles.
    EXPECT_EQ(toVector(counts), std::vector<int>(8, 3));
    // The subset follows its faces: quads 0 and 1 are now triangles 0 to 3.
    EXPECT_EQ(subsetIndices(pairs[0].second), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(subsetIndices(pairs[1].second), (std::vector<int>{4, 5, 6, 7}));
    const UsdGeomPrimvarsAPI api(target.GetPrim());
    EXPECT_TRUE(api.HasPrimvar(TfToken("tangents")));
    EXPECT_TRUE(api.HasPrimvar(TfToken("bitangents")));
    // The facet numbers are a working attribute and must not reach the USD mesh.
    EXPECT_FALSE(api.HasPrimvar(TfToken("subsetID")));
    // The stored names have no primvars: prefix.
    EXPECT_EQ(stringPrimvar("tangentPrimvarName"), "tangents");
    EXPECT_EQ(stringPrimvar("bitangentPrimvarName"), "bitangents");
    // The mark is stored as the text "1", not as a number or a flag.
    EXPECT_EQ(Ptv::USDTools::getCustomData(target.GetPrim(), 1, TfToken("custom_tangent")), std::optional<std::string>("1"));
    EXPECT_TRUE(hasTangentPrimvars(target));
    EXPECT_TRUE(hasCustomTangents(target));
    // The source is only read.
    EXPECT_EQ(subsetIndices(pairs[0].first), (std::vector<int>{0, 1}));

    // A second call stops at the prepared target, even when forced.
    EXPECT_EQ(prepare(true), (QStringList{"begin Preparing mesh", "end"}));
}

TEST_F(USDMeshPreparationTest, SourceWithTangentsIsLeftAlone)
{
    UsdFixture::vertexUVs(source);
    const UsdGeomPrimvarsAPI api(source.GetPrim());
    // Ten values for vertex interpolation: a row of four joined quads has 5 x 2 points.
    api.CreatePrimvar(TfToken("T"), SdfValueTypeNames->Vector3fArray, UsdGeomTokens->vertex).Set(VtArray<GfVec3f>(10));
    api.CreatePrimvar(TfToken("B"), SdfValueTypeNames->Vector3fArray, UsdGeomTokens->vertex).Set(VtArray<GfVec3f>(10));
    // The primvars alone have arbitrary names; recording those names on the mesh is what lets
    // hasTangentPrimvars find them.
    setTangentPrimvarNames(source, "T", "B");
    ASSERT_TRUE(hasTangentPrimvars(source));
    EXPECT_EQ(prepare(false), (QStringList{"begin Preparing mesh", "end"}));
    // The call returned before writing geometry; the source's own tangents suffice.
    EXPECT_FALSE(target.GetPointsAttr().HasAuthoredValue());
    // An empty name never counts as a present primvar, so a tangent without a bitangent is not
    // enough.
    EXPECT_FALSE(hasPrimvars(source, "T", ""));
    // Names are accepted with or without the prefix, even mixed in one call.
    EXPECT_TRUE(hasPrimvars(source, "primvars:T", "B"));
}

TEST_F(USDMeshPreparationTest, MeshWithoutUVsGetsNormalsButNoNamesOrMark)
{
    // Missing UVs are no failure: the target still receives its triangles and normals, and only
    // the tangent part is left out.
    prepare(false);
    VtArray<int> counts;
    ASSERT_TRUE(target.GetFaceVertexCountsAttr().Get(&counts));
    EXPECT_EQ(counts.size(), 8u);
    EXPECT_TRUE(UsdGeomPrimvarsAPI(target.GetPrim()).HasPrimvar(TfToken("normals")));
    EXPECT_FALSE(UsdGeomPrimvarsAPI(target.GetPrim()).HasPrimvar(TfToken("tangentPrimvarName")));
    // Without the mark, the target does not count as carrying computed tangents.
    EXPECT_FALSE(hasCustomTangents(target));
}

TEST_F(USDMeshPreparationTest, MissingFaceCountsWriteNothing)
{
    source.GetFaceVertexCountsAttr().Clear();
    SceneLogRecorder log(Ptv::SceneGraph::getMeshProcessingLogCategory());
    // The exception from the missing counts does not leave the call. It becomes one error line,
    // and the progress step is still closed.
    const QStringList events = prepare(false);
    EXPECT_EQ(log.lines(), (QStringList{"2 Fail to prepare /Src for USD."}));
    EXPECT_EQ(events.last(), "end");
    EXPECT_FALSE(target.GetPointsAttr().HasAuthoredValue());
    // Still the quad numbers from SetUp, so the target's subsets match its untouched state.
    EXPECT_EQ(subsetIndices(pairs[0].second), (std::vector<int>{0, 1}));
}

TEST_F(USDMeshPreparationTest, CancellationInsidePreparationLeavesTargetSubsetsAsTheyWere)
{
    UsdFixture::vertexUVs(source);
    // Checks: 0.1, 0.8, 0.8, then the pipeline's weld and triangulation.
    for (int checks : {3, 4, 5}) {
        SCOPED_TRACE(checks);
        // With n checks passing, check n + 1 is the first to cancel: 3 stops at the weld, 4 at the
        // triangulation and 5 at the step after it. In the last case the working mesh already has
        // triangles, but their numbers must not reach the target.
        prepare(false, checks);
        EXPECT_FALSE(target.GetPointsAttr().HasAuthoredValue());
        EXPECT_EQ(subsetIndices(pairs[0].second), (std::vector<int>{0, 1}));
        EXPECT_EQ(subsetIndices(pairs[1].second), (std::vector<int>{2, 3}));
    }
}

TEST_F(USDMeshPreparationTest, FailedWriteLeavesTargetSubsetsAsTheyWere)
{
    UsdFixture::vertexUVs(source);
    // A default-constructed mesh has no prim behind it, so preparation can succeed but writing the
    // result cannot.
    UsdGeomMesh invalid;
    SceneLogRecorder log(Ptv::SceneGraph::getMeshProcessingLogCategory());
    // The empty progress pointer is allowed; the pipeline then runs without reporting.
    prepareMeshForUSD(source, invalid, pairs, false, UsdTimeCode::Default(), {});
    // Routine steps such as triangulation log lines too, so only those that start with 2 are kept.
    const QStringList errors = log.lines().filter(QRegularExpression("^2 "));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().startsWith("2 Fail to prepare /Src for USD. ")) << errors.first().toStdString();
    // Subsets rewritten before the mesh would now hold triangle numbers, so the mesh has to be
    // written successfully first.
    EXPECT_EQ(subsetIndices(pairs[0].second), (std::vector<int>{0, 1}));
}

TEST(PrepareMeshForRenderingTest, UnifiedMeshWithSubsetFacets)
{
    auto stage = UsdFixture::stage();
    UsdGeomMesh usdMesh = UsdFixture::quadRow(stage, "/Mesh", 4);
    UsdFixture::vertexUVs(usdMesh);
    // Created first, so it is entry 0 of the result although it holds the last face. Quad 3
    // becomes triangles 6 and 7.
    const UsdGeomSubset a = UsdFixture::subset(usdMesh, "a", {3}, "materialBind");
    const UsdGeomSubset b = UsdFixture::subset(usdMesh, "b", {0, 1}, "materialBind");
    const RenderMesh render = prepareMeshForRendering(usdMesh, false, UsdTimeCode::Default());
    EXPECT_EQ(render.mesh.get_num_facets(), 8u);
    // The working attribute is removed once the facets are grouped; the grouping is returned
    // beside the mesh.
    EXPECT_FALSE(render.mesh.has_attribute("subsetID"));
    EXPECT_EQ(render.mesh.get_attribute<float>("primvars:tangents").get_element_type(), AttributeElement::Vertex);
    ASSERT_EQ(render.subsetFacets.subsetPaths.size(), 2u);
    EXPECT_EQ(render.subsetFacets.subsetPaths[0], a.GetPath());
    EXPECT_EQ(toVector(render.subsetFacets.facetIndices[0]), (std::vector<int>{6, 7}));
    EXPECT_EQ(toVector(render.subsetFacets.facetIndices[1]), (std::vector<int>{0, 1, 2, 3}));
    // Quad 2 is in neither subset, which leaves its triangles 4 and 5.
    EXPECT_EQ(toVector(render.subsetFacets.unassignedFacets), (std::vector<int>{4, 5}));
    // The source is not changed.
    EXPECT_EQ(subsetIndices(a), (std::vector<int>{3}));

    // A malformed mesh gives an empty mesh, not a half-prepared one.
    usdMesh.GetFaceVertexIndicesAttr().Set(VtArray<int>{0, 1, 2});
    SceneLogRecorder log(Ptv::SceneGraph::getMeshProcessingLogCategory());
    // Four quads need sixteen indices, and only three are set now. The failure is logged and an
    // empty result returned instead of an exception.
    const RenderMesh failed = prepareMeshForRendering(usdMesh, false, UsdTimeCode::Default());
    EXPECT_EQ(failed.mesh.get_num_vertices(), 0u);
    // The subset lists are empty as well, so no facet numbers refer to a mesh that has none.
    EXPECT_TRUE(failed.subsetFacets.facetIndices.empty());
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().first().startsWith("2 Fail to prepare mesh for rendering. "));
}

} // namespace
