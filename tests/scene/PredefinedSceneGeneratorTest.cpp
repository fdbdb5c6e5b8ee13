/*
 * Checks the built-in primitive generators from their argument limits to the USD stages they
 * produce. The first tests read the generator list and the fields left after construction; the
 * later ones call getRawScene and inspect the resulting stage through small mesh helpers. Expected
 * point counts follow from the clamped segment counts, because the meshes are triangles with three
 * points of their own per face.
 */
#include <gtest/gtest.h>

#include <limits>

#include "scene/SceneGraph/CylinderGenerator.h"
#include "scene/SceneGraph/Options.h"
#include "scene/SceneGraph/PlaneGenerator.h"
#include "scene/SceneGraph/PredefinedSceneGenerator.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SphereGenerator.h"

#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

using namespace Ptv::SceneGraph;

TEST(PredefinedSceneGeneratorTest, FiveBuiltInPrimitivesInOrder)
{
    const std::vector<PredefinedSceneGenerator> list = getPredefinedSceneGenerators();
    // Stops the test on a different size, since the loop indexes both five-element tables by the
    // list's size.
    ASSERT_EQ(list.size(), 5u);
    const char* ids[] = {"cube", "cylinder", "plane", "plane_hires", "sphere"};
    const char* labels[] = {"Cube", "Cylinder", "Plane", "Plane (hi-res)", "Sphere"};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].id, ids[i]);
        EXPECT_EQ(list[i].label, QString::fromLatin1(labels[i]));
        ASSERT_NE(list[i].generator, nullptr);
        // This is the float 0.01f widened to double; comparing with the double literal 0.01 would
        // fail, as the check is exact.
        EXPECT_EQ(list[i].generator->metersPerUnit, 0.009999999776482582);
    }
    // Each call makes new generators, each scene is new.
    EXPECT_NE(getPredefinedSceneGenerators()[0].generator, list[0].generator);
    // Both returned scenes live until the comparison ends, so different addresses do prove two
    // separate objects.
    EXPECT_NE(list[4].generator->getRawScene(Options()), list[4].generator->getRawScene(Options()));
    const auto* plane = dynamic_cast<const PlaneGenerator*>(list[2].generator.get());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->segmentsX, 1u);
    EXPECT_EQ(dynamic_cast<const PlaneGenerator*>(list[3].generator.get())->segmentsZ, 256u);
}

TEST(PredefinedSceneGeneratorTest, ArgumentsAreClamped)
{
    // A negative width and a NaN depth both become 0, and 0 segments become 1, while the valid 3
    // passes through. A NaN left in place would fail the check, since it equals nothing.
    const PlaneGenerator plane(-5.0f, std::numeric_limits<float>::quiet_NaN(), 0, 3, {}, {});
    EXPECT_EQ(plane.width, 0.0f);
    EXPECT_EQ(plane.depth, 0.0f);
    EXPECT_EQ(plane.segmentsX, 1u);
    EXPECT_EQ(plane.segmentsZ, 3u);
    // The lower limits differ per direction: 2 for latitude and 3 for longitude.
    const SphereGenerator sphere(1.0f, 1, 1, {});
    EXPECT_EQ(sphere.latitudeCount, 2u);
    EXPECT_EQ(sphere.longitudeCount, 3u);
    // The last three arguments are height segments, radial segments and cap rings, so 0, 2, 0 is
    // raised to 1, 3, 1.
    const CylinderGenerator cylinder(1.0f, 2.0f, {}, 0, 2, 0);
    EXPECT_EQ(cylinder.heightSegments, 1u);
    EXPECT_EQ(cylinder.radialSegments, 3u);
    EXPECT_EQ(cylinder.capRings, 1u);
    // A cylinder constructed directly has a scale of 1, unlike the generators in the predefined
    // list.
    EXPECT_EQ(cylinder.metersPerUnit, 1.0);
}

TEST(PredefinedSceneGeneratorTest, ScenesCarryTheirUdimFlag)
{
    Scene scene;
    EXPECT_FALSE(scene.isUdim());
    scene.setUdim(true);
    EXPECT_TRUE(scene.isUdim());
}

namespace {

// Walks the whole stage and returns the last mesh met, or an invalid UsdGeomMesh when there is
// none.
UsdGeomMesh onlyMesh(const Scene& scene)
{
    UsdGeomMesh found;
    for (const UsdPrim& prim : scene.getUSDStage()->Traverse()) {
        if (prim.IsA<UsdGeomMesh>())
            found = UsdGeomMesh(prim);
    }
    return found;
}

size_t pointCount(const UsdGeomMesh& mesh)
{
    VtArray<GfVec3f> points;
    mesh.GetPointsAttr().Get(&points);
    return points.size();
}

// Counts faces by the length of the per-face vertex count array, not by summing its values.
size_t faceCount(const UsdGeomMesh& mesh)
{
    VtArray<int> counts;
    mesh.GetFaceVertexCountsAttr().Get(&counts);
    return counts.size();
}

} // namespace

TEST(PredefinedSceneGeneratorTest, TheCubeStage)
{
    const std::shared_ptr<Scene> scene = getPredefinedSceneGenerators()[0].generator->getRawScene(Options());
    const UsdStageRefPtr& stage = scene->getUSDStage();
    ASSERT_TRUE(stage);
    EXPECT_EQ(UsdGeomGetStageMetersPerUnit(stage), 0.009999999776482582);
    const UsdPrim box = stage->GetPrimAtPath(SdfPath("/root/box"));
    ASSERT_TRUE(box.IsA<UsdGeomMesh>());
    EXPECT_EQ(box.GetDisplayName(), "Box");
    // Six sides of two triangles with three points each give 36; shared corners would give fewer.
    EXPECT_EQ(pointCount(UsdGeomMesh(box)), 36u);
    // Resolves the binding that takes effect on the box, which may also come from an ancestor
    // prim.
    const UsdShadeMaterial material = UsdShadeMaterialBindingAPI(box).ComputeBoundMaterial();
    EXPECT_EQ(material.GetPath(), SdfPath("/root/default"));
    EXPECT_EQ(getDefaultMaterialName(), "default");
    TfToken scheme;
    UsdGeomMesh(box).GetSubdivisionSchemeAttr().Get(&scheme);
    // With the scheme "none" the mesh is drawn as the polygons given, not as a subdivision
    // surface.
    EXPECT_EQ(scheme, UsdGeomTokens->none);
}

TEST(PredefinedSceneGeneratorTest, GeneratedMeshesFollowTheClampedArguments)
{
    struct Case
    {
        const char* what;
        std::shared_ptr<ISceneGenerator> generator;
        const char* path;
        size_t points;
    };
    // Each count is quads times 6. The plane has 1 quad; the sphere 2 x 3 = 6, so 36 points, with
    // the quads at the poles counted in full; the cylinder 3 on its side and 3 on each cap, so 9 x
    // 6 = 54; the hi-res plane 256 x 256 x 6 = 393216.
    const std::vector<Case> cases = {
        {"plane 0 x 0 segments", std::make_shared<PlaneGenerator>(100.0f, 100.0f, 0, 0, GeneratorVector{},
                                                                   GeneratorVector{}),
         "/root/plane", 6},
        {"sphere 1, 1 builds as 2, 3", std::make_shared<SphereGenerator>(1.0f, 1, 1, GeneratorVector{}),
         "/root/sphere", 36},
        {"cylinder 1, 3, 1", std::make_shared<CylinderGenerator>(1.0f, 2.0f, GeneratorVector{}, 1, 3, 1),
         "/root/cylinder", 54},
        {"hi-res plane", getPredefinedSceneGenerators()[3].generator, "/root/plane", 393216},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<Scene> scene = c.generator->getRawScene(Options());
        const UsdGeomMesh mesh = onlyMesh(*scene);
        EXPECT_EQ(mesh.GetPath(), SdfPath(c.path));
        EXPECT_EQ(pointCount(mesh), c.points);
        // Three points per face hold only while no triangle shares its points with another.
        EXPECT_EQ(faceCount(mesh), c.points / 3);
    }
    // Every call builds a stage of its own, with the options given.
    Options options;
    options.forceMeshPreparation = true;
    const auto& sphere = cases[1].generator;
    // Keeping the first scene alive means the second stage cannot reuse its address and pass for
    // the same one.
    const std::shared_ptr<Scene> first = sphere->getRawScene(options);
    EXPECT_NE(first->getUSDStage(), sphere->getRawScene(options)->getUSDStage());
    EXPECT_TRUE(first->getOptions().forceMeshPreparation);
}
