// Binding a material on the override stage and preparing the mesh behind
// the prim, and the faces of material-bind subsets.

#include "scene/usd/USDMeshProcessing.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneGraphNames.h"
#include "scene/SceneGraph/UserMaterialDefinition.h"
#include "scene/sync/USDStageReferences.h"
#include "scene/usdtools/NoAttributeValueException.h"
#include "scene/SceneLogRecorder.h"
#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ptv::SceneGraph;

namespace {

/// A source stage with the mesh /Asset/Geo/Mesh of four quads with UVs and
/// two material-bind subsets, and a destination stage referencing it at
/// /root (as a root scene's assembly does); the override stage is the
/// destination's.
class USDMeshProcessingTest : public testing::Test
{
protected:
    // The default prim is what a reference to a whole layer resolves to, so /Asset itself maps to
    // /root and /Asset/Geo/Mesh appears as /root/Geo/Mesh. It works only on the two stage members
    // and overwrites mesh and material, which lets a test replace the stages and call it again.
    void SetUp() override
    {
        UsdGeomXform::Define(source, SdfPath("/Asset"));
        source->SetDefaultPrim(source->GetPrimAtPath(SdfPath("/Asset")));
        mesh = UsdFixture::quadRow(source, "/Asset/Geo/Mesh", 4);
        UsdFixture::vertexUVs(mesh);
        UsdFixture::subset(mesh, "left", {0, 1}, "materialBind");
        UsdFixture::subset(mesh, "right", {2, 3}, "materialBind");
        UsdFixture::reference(UsdGeomXform::Define(destination, SdfPath("/root")).GetPrim(), source);
        // Lives on the destination stage, not in the referenced source, so the binding and its
        // target are on the same stage.
        material = UsdFixture::material(destination, "/root/Looks/wood");
    }

    // Takes the path as it is in the source stage; the returned prim is the one below /root. The
    // destination is passed twice, as the stage to bind on and as the override stage.
    UsdPrim bind(const std::string& path, const std::optional<TimeInfo>& time = std::nullopt)
    {
        return bindUSDMaterialAndProcessMesh(SdfPath(path), destination, SdfPath("/root"), material, source,
                                             destination, false, time, {});
    }

    // Reads the composed value on the destination, so it shows the source's indices until an
    // override replaces them. If there is no value at the time, the result is empty.
    std::vector<int> indicesOf(const std::string& path, UsdTimeCode time = UsdTimeCode::Default()) const
    {
        VtArray<int> indices;
        UsdGeomSubset(destination->GetPrimAtPath(SdfPath(path))).GetIndicesAttr().Get(&indices, time);
        return std::vector<int>(indices.begin(), indices.end());
    }

    // Counts faces of any size, so it also tells whether the mesh was prepared at all: 4 means the
    // quads are untouched, 8 that each was split into two triangles.
    size_t triangles() const
    {
        VtArray<int> counts;
        UsdGeomMesh(destination->GetPrimAtPath(SdfPath("/root/Geo/Mesh"))).GetFaceVertexCountsAttr().Get(&counts);
        return counts.size();
    }

    // Every test gets a fresh fixture object, so no test sees the overrides of another.
    UsdStageRefPtr source = UsdFixture::stage();
    UsdStageRefPtr destination = UsdFixture::stage();
    UsdGeomMesh mesh;
    UsdShadeMaterial material;
};

// Splitting renumbers the faces, so the subsets have to follow: quad i becomes triangles 2i and 2i
// + 1. The quads 0 and 1 of left turn into 0 to 3, and 2 and 3 of right into 4 to 7. With the old
// indices, left would cover only the first quad.
TEST_F(USDMeshProcessingTest, BindingPreparesTheMeshWithItsSubsets)
{
    const UsdPrim bound = bind("/Asset/Geo/Mesh");
    EXPECT_EQ(bound.GetPath(), SdfPath("/root/Geo/Mesh"));
    EXPECT_EQ(UsdShadeMaterialBindingAPI(bound).ComputeBoundMaterial().GetPath(), material.GetPath());
    EXPECT_EQ(triangles(), 8u);
    EXPECT_EQ(indicesOf("/root/Geo/Mesh/left"), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(indicesOf("/root/Geo/Mesh/right"), (std::vector<int>{4, 5, 6, 7}));
}

// The material goes to the subset, but the geometry belongs to its parent, so the whole mesh is
// triangulated although only a part was bound.
TEST_F(USDMeshProcessingTest, BindingASubsetPreparesItsMesh)
{
    const UsdPrim bound = bind("/Asset/Geo/Mesh/right");
    EXPECT_EQ(bound.GetPath(), SdfPath("/root/Geo/Mesh/right"));
    EXPECT_EQ(triangles(), 8u);
}

TEST_F(USDMeshProcessingTest, PathsBelowTheTargetRoot)
{
    // One element stays, the first of more is dropped.
    EXPECT_EQ(bind("/Mesh").GetPath(), SdfPath("/root/Mesh"));
    // Asset is dropped as the first of two elements, which gives the same target as the path with
    // the single element above.
    EXPECT_EQ(bind("/Asset/Mesh").GetPath(), SdfPath("/root/Mesh"));
    // No source prim there: bound, nothing prepared.
    EXPECT_EQ(triangles(), 4u);
}

TEST_F(USDMeshProcessingTest, TheMeshIsPreparedOnceAtTheStartFrame)
{
    struct Case
    {
        const char* what;
        TimeInfo time;
        // The times at which the indices are expected to be authored; empty means that they are
        // written at the default time.
        std::vector<double> samples;
    };
    // A fractional start is cut to the whole frame, 3.7 to 3. A range that starts below zero or
    // ends before it starts is not used, and the result goes to the default time.
    const std::vector<Case> cases = {
        {"start 3.7", {3.7, 10.0, 24.0, 24.0}, {3.0}},
        {"negative start", {-1.0, 10.0, 24.0, 24.0}, {}},
        {"start after end", {5.0, 2.0, 24.0, 24.0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both stages are replaced before SetUp fills them; otherwise the mesh prepared in the
        // previous case would still be there and its indices would be read again.
        source = UsdFixture::stage();
        destination = UsdFixture::stage();
        SetUp();
        bind("/Asset/Geo/Mesh", c.time);
        std::vector<double> samples;
        UsdGeomSubset(destination->GetPrimAtPath(SdfPath("/root/Geo/Mesh/left")))
            .GetIndicesAttr()
            .GetTimeSamples(&samples);
        EXPECT_EQ(samples, c.samples);
        // A read at the default time doesn't see time samples, so the indices have to be fetched
        // at the very time they were written.
        const UsdTimeCode at = c.samples.empty() ? UsdTimeCode::Default() : UsdTimeCode(c.samples.front());
        EXPECT_EQ(indicesOf("/root/Geo/Mesh/left", at), (std::vector<int>{0, 1, 2, 3}));
    }
}

// One animated primvar is enough to leave the mesh as it is: a warning line is logged and the four
// quads stay.
TEST_F(USDMeshProcessingTest, TimeSampledPrimvarsAreNotPrepared)
{
    // Authored on the source after the reference was made; the destination sees it through
    // composition. The single sample at time 1, with no default value, already makes the primvar
    // count as time-sampled.
    UsdGeomPrimvarsAPI(mesh.GetPrim())
        .CreatePrimvar(TfToken("wave"), SdfValueTypeNames->FloatArray, UsdGeomTokens->vertex)
        .Set(VtArray<float>(10, 1.0f), UsdTimeCode(1.0));
    // Has to exist before the binding call, since the line is logged during it.
    SceneLogRecorder log(getSceneGraphLogCategory());
    bind("/Asset/Geo/Mesh");
    EXPECT_EQ(log.lines(),
              (QStringList{"1 Mesh processing of Mesh that contains primVars with time samples is not yet supported."}));
    EXPECT_EQ(triangles(), 4u);
}

/// Records what `forAllUSDMaterialBindSubsets` hands over.
class RecordingVisitor : public USDMaterialBindSubsetVisitor
{
public:
    // Both callbacks write the same form, path and face count, so the path alone tells which of
    // the two was called.
    void visitMesh(const UsdGeomMesh& mesh, const VtArray<int>& faces) override
    {
        seen.push_back(mesh.GetPath().GetString() + " " + std::to_string(faces.size()));
    }
    void visitSubset(const UsdGeomSubset& subset, const VtArray<int>& faces) override
    {
        seen.push_back(subset.GetPath().GetString() + " " + std::to_string(faces.size()));
    }
    // Kept in call order, so comparing the list also checks the sequence and that nothing was
    // visited twice.
    std::vector<std::string> seen;
};

TEST_F(USDMeshProcessingTest, MaterialBindSubsetsAndTheirFaces)
{
    RecordingVisitor visitor;
    forAllUSDMaterialBindSubsets(mesh, UsdTimeCode::Default(), visitor);
    // With subsets present the mesh itself is not visited.
    EXPECT_EQ(visitor.seen, (std::vector<std::string>{"/Asset/Geo/Mesh/left 2", "/Asset/Geo/Mesh/right 2"}));
    RecordingVisitor whole;
    forAllUSDMaterialBindSubsets(UsdFixture::quadRow(source, "/Asset/Plain", 3), UsdTimeCode::Default(), whole);
    // Without subsets the mesh is visited once with an empty face list. The 0 stands for the whole
    // mesh, not for a mesh of no faces; the plain one here has three.
    EXPECT_EQ(whole.seen, (std::vector<std::string>{"/Asset/Plain 0"}));

    // The faces of the subsets and their user materials, through a scene.
    UsdFixture::bind(source->GetPrimAtPath(SdfPath("/Asset/Geo/Mesh/left")),
                     UsdFixture::material(source, "/Asset/Looks/oak"));
    UsdFixture::bind(source->GetPrimAtPath(SdfPath("/Asset/Geo/Mesh/right")),
                     UsdFixture::material(source, "/Asset/Looks/pine"));
    // Built after both bindings are authored, so oak and pine are already on the stage when the
    // scene takes it over.
    const Scene scene(source, Options());
    const std::vector<USDMaterialFaces> faces = collectUSDMaterialBindSubsetFaces(mesh, scene, UsdTimeCode::Default());
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[0].path, SdfPath("/Asset/Geo/Mesh/left"));
    EXPECT_EQ(faces[0].material->getId(), "oak");
    EXPECT_EQ(std::vector<int>(faces[0].faceIndices.begin(), faces[0].faceIndices.end()), (std::vector<int>{0, 1}));
    // Set apart from the case without subsets, where the faces would have to be read as the entire
    // mesh.
    EXPECT_FALSE(faces[0].wholeMesh);
    EXPECT_EQ(faces[1].material->getId(), "pine");

    // Without face counts the walk can't tell which faces there are and throws instead of
    // reporting an empty mesh. This comes last because the mesh is of no use to the other checks
    // afterwards.
    mesh.GetFaceVertexCountsAttr().Clear();
    RecordingVisitor failing;
    EXPECT_THROW(forAllUSDMaterialBindSubsets(mesh, UsdTimeCode::Default(), failing),
                 Ptv::USDTools::NoAttributeValueException);
}

TEST_F(USDMeshProcessingTest, RemovingAStageReferenceTakesAwayWhatAddingMade)
{
    // Whole-stage form: the source is Y up with a default prim.
    UsdStageRefPtr assembly = UsdFixture::stage();
    // The content of the default prim lands directly at the target, so Asset doesn't appear in the
    // path: /Asset/Geo/Mesh becomes /root/child/Geo/Mesh.
    ASSERT_TRUE(addReferenceUSDStage(assembly, SdfPath("/root/child"), source));
    EXPECT_TRUE(assembly->GetPrimAtPath(SdfPath("/root/child/Geo/Mesh")));
    EXPECT_TRUE(removeUSDStageReference(assembly, SdfPath("/root/child"), source));
    EXPECT_FALSE(assembly->GetPrimAtPath(SdfPath("/root/child/Geo")));

    // Per-root form: a source without a default prim.
    UsdStageRefPtr loose = UsdFixture::stage();
    UsdFixture::quadRow(loose, "/Part", 1);
    // Each root prim gets a child of its own name here, /Part becoming /root/child/Part. The
    // target is the one used before, so a leftover of the first reference would be in the way.
    ASSERT_TRUE(addReferenceUSDStage(assembly, SdfPath("/root/child"), loose));
    EXPECT_TRUE(assembly->GetPrimAtPath(SdfPath("/root/child/Part")));
    EXPECT_TRUE(removeUSDStageReference(assembly, SdfPath("/root/child"), loose));
    EXPECT_FALSE(assembly->GetPrimAtPath(SdfPath("/root/child/Part")));

    // A null stage on either side is answered with false.
    EXPECT_FALSE(removeUSDStageReference(assembly, SdfPath("/root/child"), UsdStageRefPtr()));
    EXPECT_FALSE(removeUSDStageReference(UsdStageRefPtr(), SdfPath("/root/child"), source));
}

} // namespace
