// Camera entities made for the USD cameras of a stage and removed again.

#include "scene/entities/CameraEntities.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/sync/EntityPrimPath.h"
#include "scene/usdtools/TransformUtils.h"
#include "scene/UsdFixtureBuilder.h"

#include "core/MetadataDict.h"

#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomXform.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ptv::SceneGraph;

namespace {

/// A stage whose default prim is /World, with a camera at each path.
UsdStageRefPtr cameraStage(const std::vector<std::string>& cameras, bool defaultPrim = true)
{
    // With `defaultPrim` false, /World still exists but is not marked as default, which changes
    // the paths the cameras get in the target scene.
    auto stage = UsdFixture::stage();
    UsdGeomXform::Define(stage, SdfPath("/World"));
    if (defaultPrim)
        stage->SetDefaultPrim(stage->GetPrimAtPath(SdfPath("/World")));
    for (const std::string& path : cameras)
        UsdGeomCamera::Define(stage, SdfPath(path));
    return stage;
}

void translate(const UsdStageRefPtr& stage, const std::string& path, const GfVec3d& by)
{
    GfMatrix4d matrix(1.0);
    matrix.SetTranslate(by);
    // The prim has to be defined beforehand, since a path without one gives an invalid prim to
    // write to.
    Ptv::USDTools::setLocalTransform(UsdGeomXformable(stage->GetPrimAtPath(SdfPath(path))), matrix,
                                     UsdTimeCode::Default());
}

// Reads the mark that creation puts on its entities and that removal selects them by.
bool controlsCamera(const Entity& entity)
{
    return entity.getMetadataDict()->metaData(QStringLiteral("control_usd_camera")).toBool();
}

// The source's default prim is replaced by /root in the target: /World/Cam becomes /root/Cam. The
// camera is made twice over, as an entity and as a prim on the target's own stage. The same target
// is used for three creations in a row, so the counts add up: 1, then 2, and still 2 after the
// source without cameras.
TEST(CameraEntitiesTest, OneEntityPerCameraAtItsScenePath)
{
    Scene source(cameraStage({"/World/Cam"}), Options());
    Scene target;
    int added = 0;
    QObject::connect(&target, &Scene::entityAdded, [&](Entity::SPtr) { ++added; });
    createCameraEntitiesForUSDCameras(target, source, target);
    ASSERT_EQ(target.getEntities().size(), 1u);
    EXPECT_EQ(added, 1);
    const Entity& entity = *target.getEntities().front();
    EXPECT_EQ(entity.getName(), QStringLiteral("Cam"));
    EXPECT_EQ(getUSDPrimPath(entity), "/root/Cam");
    EXPECT_TRUE(controlsCamera(entity));
    EXPECT_NE(entity.getLocationComponent(), nullptr);
    EXPECT_NE(entity.getCameraComponent(), nullptr);
    EXPECT_EQ(entity.getDisplayComponent(), nullptr);
    EXPECT_TRUE(target.getUSDStage()->GetPrimAtPath(SdfPath("/root/Cam")).IsA<UsdGeomCamera>());

    // Without a default prim a camera keeps its own path.
    Scene plain(cameraStage({"/World/Other"}, false), Options());
    createCameraEntitiesForUSDCameras(target, plain, target);
    ASSERT_EQ(target.getEntities().size(), 2u);
    // back() relies on new entities being appended after those already there.
    EXPECT_EQ(getUSDPrimPath(*target.getEntities().back()), "/World/Other");

    // A stage without cameras adds nothing.
    Scene none(cameraStage({}), Options());
    createCameraEntitiesForUSDCameras(target, none, target);
    EXPECT_EQ(added, 2);
}

TEST(CameraEntitiesTest, DistanceToTheBoundsCentre)
{
    const Ptv::Maths::BBox box({-1, -1, -1}, {1, 1, 1});
    struct Case
    {
        std::array<float, 3> position;
        std::array<float, 3> direction;
        Ptv::Maths::BBox box;
        float distance;
    };
    // The distance is positive on either side of the box: z = 5 and z = -5 both give 5 for the
    // same direction. Where no useful distance exists, with an empty box or a camera right at the
    // centre, the result falls back to 1.
    const std::vector<Case> cases = {
        {{0, 0, 5}, {0, 0, 1}, box, 5.0f},
        {{0, 0, -5}, {0, 0, 1}, box, 5.0f},
        {{0, 0, 5}, {0, 0, 1}, Ptv::Maths::BBox(), 1.0f},
        {{0, 0, 0}, {0, 0, 1}, box, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(computeDistToTarget(c.position, c.direction, c.box), c.distance);

    // A camera 5 units in front of the centre of the bounds scene's mesh.
    auto stage = cameraStage({"/World/Cam"});
    // The unit quad spans 0 to 1 in x and y at z = 0, so its centre is (0.5, 0.5, 0) and the
    // camera stands exactly 5 away.
    translate(stage, "/World/Cam", GfVec3d(0.5, 0.5, 5.0));
    Scene source(stage, Options());
    auto boundsStage = UsdFixture::stage();
    UsdFixture::quadRow(boundsStage, "/Quad", 1);
    Scene bounds(boundsStage, Options());
    Scene target;
    // The bounds come from the first scene, the cameras from the second, and the entities go to
    // the third. Neither the source nor the target holds a mesh, so the 5 can only stem from
    // `bounds`.
    createCameraEntitiesForUSDCameras(bounds, source, target);
    ASSERT_EQ(target.getEntities().size(), 1u);
    EXPECT_FLOAT_EQ(target.getEntities().front()->getCameraComponent()->getParameters().distToTarget, 5.0f);
}

/// A camera stage holding /World/Rig/Cam, the rig translated by (1, 2, 3).
UsdStageRefPtr rigStage()
{
    auto stage = cameraStage({});
    // Defined before the camera, so that the rig is an Xform; as a mere missing ancestor of the
    // camera it would get no type.
    UsdGeomXform::Define(stage, SdfPath("/World/Rig"));
    UsdGeomCamera::Define(stage, SdfPath("/World/Rig/Cam"));
    translate(stage, "/World/Rig", GfVec3d(1, 2, 3));
    return stage;
}

/// The matrix of the prim's one transform operation; the zero matrix when
/// it is not an Xform of one matrix operation.
GfMatrix4d onlyMatrixOp(const UsdPrim& prim)
{
    GfMatrix4d matrix(0.0);
    const std::vector<UsdGeomXformOp> ops = UsdGeomXformable(prim).GetOrderedXformOps();
    // The count is tested before front(), which is undefined on an empty vector. The zero matrix
    // equals none of the expected ones, so a wrong type, count or value all fail the caller's
    // comparison.
    if (!prim.IsA<UsdGeomXform>() || ops.size() != 1 || !ops.front().Get(&matrix))
        return GfMatrix4d(0.0);
    return matrix;
}

TEST(CameraEntitiesTest, ACameraBelowATransformedRig)
{
    Scene source(rigStage(), Options());
    Scene target;
    createCameraEntitiesForUSDCameras(target, source, target);
    // The rig in the target is no copy of the source's: its one operation has 2 along the whole
    // diagonal and lacks the translation (1, 2, 3).
    EXPECT_EQ(onlyMatrixOp(target.getUSDStage()->GetPrimAtPath(SdfPath("/root/Rig"))), GfMatrix4d(2.0));
    EXPECT_TRUE(target.getUSDStage()->GetPrimAtPath(SdfPath("/root/Rig/Cam")).IsA<UsdGeomCamera>());
}

// With one scene in all three roles, the rig's path already exists in the target. Creation must
// then leave the prim alone, or it would overwrite the placement that the camera depends on.
TEST(CameraEntitiesTest, OneSceneAsBoundsSourceAndTargetKeepsTheRigsPlacement)
{
    const UsdStageRefPtr stage = rigStage();
    Scene scene(stage, Options());
    createCameraEntitiesForUSDCameras(scene, scene, scene);

    // The rig is the camera's own: its transform stays the user's.
    GfMatrix4d local(1.0);
    bool resets = false;
    ASSERT_TRUE(UsdGeomXformable(stage->GetPrimAtPath(SdfPath("/World/Rig"))).GetLocalTransformation(&local, &resets));
    EXPECT_EQ(local.ExtractTranslation(), GfVec3d(1, 2, 3));
    EXPECT_EQ(local.ExtractRotationMatrix(), GfMatrix3d(1.0)) << "no scale of 2";
    ASSERT_EQ(scene.getEntities().size(), 1u);
    // The camera has no transform of its own, so the last column shows the rig's (1, 2, 3)
    // reaching the entity. The 1 at (0, 0) rules out a scale.
    const Eigen::Matrix4f world = scene.getEntities().front()->getLocationComponent()->getGlobalTransform(true);
    EXPECT_EQ(world(0, 3), 1.0f);
    EXPECT_EQ(world(1, 3), 2.0f);
    EXPECT_EQ(world(2, 3), 3.0f);
    EXPECT_EQ(world(0, 0), 1.0f);

    // A rig made by an earlier creation is left as it is too.
    Scene source(stage, Options());
    Scene target;
    createCameraEntitiesForUSDCameras(target, source, target);
    // The second run meets the rig made by the first. Another operation added to it would make
    // onlyMatrixOp return the zero matrix, and a changed one would no longer be 2.
    createCameraEntitiesForUSDCameras(target, source, target);
    EXPECT_EQ(onlyMatrixOp(target.getUSDStage()->GetPrimAtPath(SdfPath("/root/Rig"))), GfMatrix4d(2.0));
}

// The two entities added by hand share name and path with those that creation makes, so neither
// can be what removal goes by. The one marked false shows that the value of the mark counts, not
// its presence.
TEST(CameraEntitiesTest, RemovalTakesTheMarkedEntitiesOnly)
{
    Scene source(cameraStage({"/World/A", "/World/B"}), Options());
    auto target = std::make_shared<Scene>();
    // Entities of the same paths without the mark, or with it false.
    const auto unmarked = std::make_shared<Entity>(QStringLiteral("A"), new LocationComponent, nullptr, nullptr,
                                                   new CameraComponent);
    setUSDPrimPath(*unmarked, "/root/A");
    const auto falseMark = std::make_shared<Entity>(QStringLiteral("B"), new LocationComponent, nullptr, nullptr,
                                                    new CameraComponent);
    setUSDPrimPath(*falseMark, "/root/B");
    falseMark->getMetadataDict()->setMetaData(QStringLiteral("control_usd_camera"), false);
    target->addEntities({unmarked, falseMark});
    createCameraEntitiesForUSDCameras(*target, source, *target);
    // Two by hand and two created: an entity already at a camera's path does not stop the creation
    // of another.
    ASSERT_EQ(target->getEntities().size(), 4u);

    removeCameraEntitiesForUSDCameras(source, *target);
    // Comparing shared pointers proves that the very same two objects remain, in their old order.
    EXPECT_EQ(target->getEntities(), (std::vector<Entity::SPtr>{unmarked, falseMark}));
}

} // namespace
