/*
 * Runs each kind of prim synchroniser on its own, without the manager, and reads back what it
 * authors for point lights, ambient lights, cameras, environments and meshes. A test builds an
 * entity, creates a synchroniser for it, then changes a component through its setters or emits its
 * signal; the write must have reached the stage when that call returns, since the checks follow
 * directly. Where a setting must author nothing, the layer is exported to text before and after
 * and the two strings are compared. Several tests also end the synchroniser with reset() to see
 * which prims its destruction takes along and which it leaves.
 */
#include "scene/sync/SyncFixture.h"

#include "scene/entities/CameraComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/sync/USDPrimSyncAmbientLight.h"
#include "scene/sync/USDPrimSyncCamera.h"
#include "scene/sync/USDPrimSyncEnvironment.h"
#include "scene/sync/USDPrimSyncGeomMesh.h"
#include "scene/sync/USDPrimSyncPointLight.h"
#include "scene/usdtools/TransformUtils.h"

#include "platform/usd/GfRotation.h"
#include "platform/usd/SdfAssetPath.h"
#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxSphereLight.h"
#include "platform/usd/UsdLuxTokens.h"

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace Ptv::SceneGraph;
using namespace SyncFixture;

namespace {

// One row of the aperture table: a stage unit and camera parameters going in, and the apertures
// expected to come out, in stage units.
struct CameraCase
{
    const char* name;
    // Aperture values are scaled by 0.01 / metersPerUnit: a width of 36 stays 36 at 0.01 and
    // becomes 0.36 at 1.0.
    double metersPerUnit;
    CameraComponent::Parameters parameters;
    // This and the vertical value below are what the prim holds after a width notification, when
    // the height is derived from the width and not taken as it stands.
    float horizontal;
    float vertical;
    /// After a full push, which ends with the height written on its own.
    float pushedVertical;
};

// Starts from default parameters, so rows built with it differ only in the four values that decide
// the apertures.
CameraComponent::Parameters cameraParameters(float width, float height, int projection = CameraComponent::Perspective,
                                             float zoom = 1.0f)
{
    CameraComponent::Parameters parameters;
    parameters.apertureWidth = width;
    parameters.apertureHeight = height;
    parameters.projectionType = projection;
    parameters.orthographicZoomFactor = zoom;
    return parameters;
}

// Hands the component back through a plain pointer so that a test can go on changing it after the
// entity has been built. The pointer is used only while the entity is held.
Entity::SPtr cameraEntity(CameraComponent** camera)
{
    *camera = new CameraComponent();
    return std::make_shared<Entity>("Cam", new LocationComponent(), nullptr, nullptr, *camera);
}

// Tells a stored value from a schema fallback. Reading the attribute would not do, because USD
// also returns the fallback when nothing is authored.
bool isAuthored(const UsdAttribute& attribute)
{
    return attribute.IsAuthored();
}

} // namespace

TEST(USDPrimSyncPointLightTest, WritesColourAndExposureOnASphereLight)
{
    LayeredStages stages;
    LightingComponent* lighting = nullptr;
    const Entity::SPtr entity = pointLight("Lamp", &lighting);
    // The alpha of 0.1 has nowhere to go: the light's colour has three components, and the check
    // below expects just the first three values.
    lighting->setColor(Ptv::Module::ColorRGBA(1.0f, 0.5f, 0.25f, 0.1f));
    const auto sync = stages.make<USDPrimSyncPointLight>(stages.light, entity);
    // The prim name is the entity name plus a number. The test stops here on a mismatch, because
    // the lookups below use the literal path.
    ASSERT_EQ(sync->getPrimPath(), sdf("/root/Lamp_0"));
    const UsdLuxSphereLight light(stages.light->GetPrimAtPath(sdf("/root/Lamp_0")));
    ASSERT_TRUE(light);
    EXPECT_EQ(valueOf<GfVec3f>(light.GetColorAttr()), GfVec3f(1.0f, 0.5f, 0.25f));
    lighting->setIntensity(3.0f);
    EXPECT_EQ(valueOf<float>(light.GetExposureAttr()), 3.0f);
    // The component's intensity travels through the exposure attribute unchanged, so the intensity
    // attribute must stay at its schema fallback. Writing both would count the value twice in the
    // light's output.
    EXPECT_FALSE(light.GetIntensityAttr().IsAuthored());

    // A changed type keeps the synchroniser and its sphere light.
    lighting->setLightType(1);
    // Type 1 is the ambient type, yet this change still lands on the sphere light: the kind is
    // settled when the synchroniser is made, not on each change.
    lighting->setIntensity(4.0f);
    EXPECT_EQ(valueOf<float>(light.GetExposureAttr()), 4.0f);
}

TEST(USDPrimSyncAmbientLightTest, AuthorsNothing)
{
    LayeredStages stages;
    LightingComponent* lighting = nullptr;
    const Entity::SPtr entity = pointLight("Ambient", &lighting);
    lighting->setLightType(1);
    // The synchroniser still has a path, which the checks below use, but there is no prim behind
    // it.
    const auto sync = stages.make<USDPrimSyncAmbientLight>(stages.light, entity);
    EXPECT_FALSE(sync->getPrim().IsValid());
    EXPECT_FALSE(stages.light->GetPrimAtPath(sync->getPrimPath()).IsValid());
    // Intensity, visibility and transform come from three different components, so each of these
    // has to be accepted without a prim to write to.
    lighting->setIntensity(2.0f);
    entity->getDisplayComponent()->setVisible(false);
    entity->getLocationComponent()->setLocalTransform(Eigen::Matrix4f::Identity() * 2.0f);
    // Looks at the whole stage and not just the expected path, so a prim authored under another
    // name would show up too.
    EXPECT_EQ(stages.light->GetPseudoRoot().GetAllChildrenNames(), TfTokenVector{TfToken("root")});
    EXPECT_TRUE(stages.light->GetPrimAtPath(sdf("/root")).GetAllChildrenNames().empty());
}

TEST(USDPrimSyncCameraTest, ClippingRangeKeepsFarBeyondNear)
{
    LayeredStages stages;
    CameraComponent* camera = nullptr;
    const Entity::SPtr entity = cameraEntity(&camera);
    const auto sync = stages.make<USDPrimSyncCamera>(stages.camera, entity);
    const UsdGeomCamera prim(stages.camera->GetPrimAtPath(sync->getPrimPath()));
    ASSERT_TRUE(prim);
    // The camera is authored on the camera stage and must show through at the same path on the
    // root stage.
    EXPECT_TRUE(stages.root->GetPrimAtPath(sync->getPrimPath()).IsA<UsdGeomCamera>());
    // A far plane below the near one (5) and one equal to it (10) both come out as 10 + 1 = 11, so
    // neither case leaves an empty or reversed range on the prim.
    for (const float farValue : {5.0f, 10.0f}) {
        CameraComponent::Parameters parameters = camera->getParameters();
        parameters.nearClipPlane = 10.0f;
        parameters.farClipPlane = farValue; // refused by the checked setter; the record takes it
        camera->setParameters(parameters);
        EXPECT_EQ(valueOf<GfVec2f>(prim.GetClippingRangeAttr()), GfVec2f(10.0f, 11.0f)) << farValue;
    }
}

// Each row is checked twice, because the vertical aperture depends on what was written last. A
// full push ends with the plain height, while a width notification derives the vertical value from
// the horizontal one and the aspect ratio.
TEST(USDPrimSyncCameraTest, AperturesFollowUnitZoomAndWholeMillimetreRatio)
{
    // The ratio uses sides cut to whole millimetres: 36.9 by 24.9 gives 36 / 24 = 1.5, so the
    // vertical value is 36.9 / 1.5 = 24.6 and not 24.9. A height of 0.5 is cut to 0 and gives no
    // ratio; the vertical value then equals the horizontal one, 36. Orthographic zoom multiplies
    // the width first: 36 x 2 = 72, then 72 / 1.5 = 48.
    const CameraCase cases[] = {
        {"centimetre stage", 0.01, cameraParameters(36, 24), 36.0f, 24.0f, 24.0f},
        {"orthographic zoom 2", 0.01, cameraParameters(36, 24, CameraComponent::Orthographic, 2.0f), 72.0f, 48.0f,
         24.0f},
        {"ratio of whole millimetres", 0.01, cameraParameters(36.9f, 24.9f), 36.9f, 36.9f / 1.5f, 24.9f},
        {"height below a millimetre", 0.01, cameraParameters(36, 0.5f), 36.0f, 36.0f, 0.5f},
        {"metre stage", 1.0, cameraParameters(36, 24), 0.36f, 0.24f, 0.24f},
        // Sides without a whole number of millimetres give no ratio.
        {"width of 2^32 mm or more", 0.01, cameraParameters(5e9f, 24), 5e9f, 5e9f, 24.0f},
        {"height of 2^32 mm or more", 0.01, cameraParameters(36, 5e9f), 36.0f, 36.0f, 5e9f},
        {"infinite height", 0.01, cameraParameters(36, std::numeric_limits<float>::infinity()), 36.0f, 36.0f,
         std::numeric_limits<float>::infinity()},
    };
    for (const CameraCase& testCase : cases) {
        // The unit is fixed when the stages are built, so each row gets stages, a camera and a
        // synchroniser of its own.
        LayeredStages stages(testCase.metersPerUnit);
        CameraComponent* camera = nullptr;
        const Entity::SPtr entity = cameraEntity(&camera);
        const auto sync = stages.make<USDPrimSyncCamera>(stages.camera, entity);
        const UsdGeomCamera prim(stages.camera->GetPrimAtPath(sync->getPrimPath()));
        camera->setParameters(testCase.parameters);
        // The last write of the push is the height alone, converted to stage units but without
        // zoom or ratio. That is why the zoom 2 row expects 24 here and 48 after the next signal.
        EXPECT_FLOAT_EQ(valueOf<float>(prim.GetVerticalApertureAttr()), testCase.pushedVertical) << testCase.name;
        // The parameters are already in place, so the signal by itself makes the synchroniser work
        // out both apertures again.
        Q_EMIT camera->parameterChanged(CameraComponent::ApertureWidth); // as a width change does
        EXPECT_FLOAT_EQ(valueOf<float>(prim.GetHorizontalApertureAttr()), testCase.horizontal) << testCase.name;
        EXPECT_FLOAT_EQ(valueOf<float>(prim.GetVerticalApertureAttr()), testCase.vertical) << testCase.name;
    }
    // A NaN height (the component stores it) leaves the horizontal aperture
    // whole as well.
    LayeredStages stages(0.01);
    CameraComponent* camera = nullptr;
    const Entity::SPtr entity = cameraEntity(&camera);
    const auto sync = stages.make<USDPrimSyncCamera>(stages.camera, entity);
    const UsdGeomCamera prim(stages.camera->GetPrimAtPath(sync->getPrimPath()));
    // The table could not hold this case: its check after the push compares with EXPECT_FLOAT_EQ,
    // and NaN equals nothing, itself included. So only the value after the width signal is
    // checked: with no usable ratio it is the full width, 36.
    camera->setParameters(cameraParameters(36, std::numeric_limits<float>::quiet_NaN()));
    Q_EMIT camera->parameterChanged(CameraComponent::ApertureWidth);
    EXPECT_FLOAT_EQ(valueOf<float>(prim.GetVerticalApertureAttr()), 36.0f);
}

TEST(USDPrimSyncCameraTest, WritesLensValuesAndRewritesLengthsInANewUnit)
{
    LayeredStages stages(0.01);
    CameraComponent* camera = nullptr;
    const Entity::SPtr entity = cameraEntity(&camera);
    camera->setFocalDistance(24.0f);
    camera->setProjectionType(CameraComponent::Orthographic);
    camera->setLensFocusDist(250.0f);
    camera->setFStop(2.8f);
    camera->setExposure(1.5f);
    // The lens values were set before the synchroniser existed, so finding them on the prim shows
    // that creating it pushes the current state and does not wait for a change.
    const auto sync = stages.make<USDPrimSyncCamera>(stages.camera, entity);
    const UsdGeomCamera prim(stages.camera->GetPrimAtPath(sync->getPrimPath()));
    EXPECT_EQ(valueOf<float>(prim.GetFocalLengthAttr()), 24.0f);
    EXPECT_EQ(valueOf<TfToken>(prim.GetProjectionAttr()), TfToken("orthographic"));
    EXPECT_EQ(valueOf<float>(prim.GetFocusDistanceAttr()), 250.0f);
    EXPECT_EQ(valueOf<float>(prim.GetFStopAttr()), 2.8f);
    EXPECT_EQ(valueOf<float>(prim.GetExposureAttr()), 1.5f);

    // Lengths are converted at the moment they are pushed, and a new stage unit triggers no push
    // here. Only updateAll brings 24 to 24 x 0.01 / 1.0 = 0.24, so whoever changes the unit must
    // call it.
    UsdGeomSetStageMetersPerUnit(stages.root, 1.0);
    EXPECT_EQ(valueOf<float>(prim.GetFocalLengthAttr()), 24.0f) << "nothing before the full push";
    sync->updateAll();
    EXPECT_FLOAT_EQ(valueOf<float>(prim.GetFocalLengthAttr()), 0.24f);

    // Values the camera prim has no place for author nothing.
    const std::string before = [&] {
        std::string text;
        // The text covers the whole root layer, so an attribute that was merely created, without a
        // value, would also make the later comparison fail.
        stages.camera->GetRootLayer()->ExportToString(&text);
        return text;
    }();
    camera->setLensRadius(3.0f);
    camera->setDistToTarget(7.0f);
    camera->setBackplateType(1);
    camera->setAutomaticClipPlanes(false);
    camera->setResolution({640, 480});
    camera->setOverrideRenderResolution(true);
    camera->setUseWindowResolution(false);
    camera->setResolutionScalePercent(50);
    std::string after;
    stages.camera->GetRootLayer()->ExportToString(&after);
    EXPECT_EQ(after, before);
}

TEST(USDPrimSyncCameraTest, ReusesACameraAndLeavesAnotherPrimAlone)
{
    LayeredStages stages;
    // This is the very path the synchroniser will choose for an entity named Cam. As the prim
    // there is already a camera, it is taken over and no second one is made.
    const UsdGeomCamera existing = UsdGeomCamera::Define(stages.camera, sdf("/root/Cam_0"));
    CameraComponent* camera = nullptr;
    Entity::SPtr entity = cameraEntity(&camera);
    auto sync = stages.make<USDPrimSyncCamera>(stages.camera, entity);
    EXPECT_EQ(sync->getPrim(), existing.GetPrim());
    // Ends the synchroniser before the next part. Its destruction removes the prim although the
    // prim was there before it, which also frees the path for the Xform below.
    sync.reset();
    EXPECT_FALSE(stages.camera->GetPrimAtPath(sdf("/root/Cam_0")).IsValid()) << "removed like a defined one";

    // A prim of another kind at the path is not replaced: no prim.
    stages.camera->DefinePrim(sdf("/root/Cam_0"), TfToken("Xform"));
    entity = cameraEntity(&camera);
    sync = stages.make<USDPrimSyncCamera>(stages.camera, entity);
    EXPECT_FALSE(sync->getPrim().IsValid());
    // The component still announces its change while the synchroniser has no prim. The write must
    // be dropped, not put on the foreign Xform.
    camera->setFocalDistance(70.0f);
    EXPECT_FALSE(stages.camera->GetPrimAtPath(sdf("/root/Cam_0")).GetAttribute(TfToken("focalLength")).IsValid());
    sync.reset();
    EXPECT_TRUE(stages.camera->GetPrimAtPath(sdf("/root/Cam_0")).IsValid()) << "not ours to remove";
}

TEST(USDPrimSyncCameraTest, APlacedParentTakesTheTransform)
{
    LayeredStages stages;
    const UsdGeomXform parent = UsdGeomXform::Define(stages.camera, sdf("/root/Rig"));
    // Gives the parent a transform beforehand, with 3 on y. That makes it a placed parent and lets
    // the end of the test tell replacing from adding.
    Ptv::USDTools::setLocalTransform(parent, GfMatrix4d(1.0).SetTranslate(GfVec3d(0, 3, 0)), UsdTimeCode::Default());
    UsdGeomCamera::Define(stages.camera, sdf("/root/Rig/Cam"));
    CameraComponent* camera = nullptr;
    const Entity::SPtr entity = cameraEntity(&camera);
    // Built directly because the parent path is /root/Rig; initialize then has to be called by
    // hand before changes are expected to reach the stage.
    const auto sync = std::make_unique<USDPrimSyncCamera>(stages.root, stages.camera, nullptr, stages.materialMgr,
                                                          entity, sdf("/root/Rig"), false);
    sync->initialize();
    Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
    // Eigen keeps the translation in the last column, whereas Gf matrices keep it in the last row,
    // so the matrix must be transposed on its way to the stage. The result on the parent is 9, not
    // 3 + 9 = 12: the entity's transform replaces the old one.
    moved(1, 3) = 9.0f;
    entity->getLocationComponent()->setLocalTransform(moved);
    EXPECT_EQ(Ptv::USDTools::getLocalTransform(parent, UsdTimeCode::Default())->ExtractTranslation(),
              GfVec3d(0, 9, 0));
}

TEST(USDPrimSyncEnvironmentTest, WritesADomeLightWithTexturesFromTheMaterialManager)
{
    LayeredStages stages;
    auto* environment = new EnvironmentDisplayComponent();
    environment->setIntensity(1.5f);
    environment->setPanoramaTextureName("pano");
    environment->setEnvironmentTextureName("env");
    const Entity::SPtr entity = std::make_shared<Entity>("Env", new LocationComponent(), environment, nullptr, nullptr);
    // Only "env" can be resolved when the synchroniser is created. The panorama name is still
    // unknown at that point, so the first file on the dome is the environment texture.
    stages.materialMgr->setAssetPath("env", SdfAssetPath("env.exr"));
    const auto sync = stages.make<USDPrimSyncEnvironment>(stages.light, entity);
    const UsdLuxDomeLight dome(stages.light->GetPrimAtPath(sync->getPrimPath()));
    ASSERT_TRUE(dome);
    EXPECT_EQ(valueOf<TfToken>(dome.GetTextureFormatAttr()), UsdLuxTokens->latlong);
    EXPECT_EQ(valueOf<float>(dome.GetExposureAttr()), 1.5f);
    EXPECT_FALSE(dome.GetIntensityAttr().IsAuthored());
    EXPECT_EQ(valueOf<SdfAssetPath>(dome.GetTextureFileAttr()).GetAssetPath(), "env.exr");

    // The unknown panorama name is written once the manager reports it.
    stages.materialMgr->setAssetPath("pano", SdfAssetPath("pano.hdr"));
    EXPECT_EQ(valueOf<SdfAssetPath>(dome.GetTextureFileAttr()).GetAssetPath(), "pano.hdr");
    // With both known, the full push ends on the environment texture.
    sync->updateAll();
    EXPECT_EQ(valueOf<SdfAssetPath>(dome.GetTextureFileAttr()).GetAssetPath(), "env.exr");
    // The manager has no path for this name yet, so the file can reach the dome only through the
    // report on the next line.
    environment->setPanoramaTextureName("pano2");
    stages.materialMgr->setAssetPath("pano2", SdfAssetPath("pano2.hdr"));
    EXPECT_EQ(valueOf<SdfAssetPath>(dome.GetTextureFileAttr()).GetAssetPath(), "pano2.hdr");
    // Neither texture of the component uses this name, so the report must be ignored and the file
    // left as it is.
    stages.materialMgr->setAssetPath("other", SdfAssetPath("other.hdr"));
    EXPECT_EQ(valueOf<SdfAssetPath>(dome.GetTextureFileAttr()).GetAssetPath(), "pano2.hdr");
    // A removed asset path resolves to nothing: the last file stays.
    stages.materialMgr->removeAssetPath("pano2");
    EXPECT_EQ(valueOf<SdfAssetPath>(dome.GetTextureFileAttr()).GetAssetPath(), "pano2.hdr");
    // Settings the dome light has no place for author nothing.
    std::string before;
    stages.light->GetRootLayer()->ExportToString(&before);
    environment->setDomeRadius(12.0f);
    environment->setDomeMode(1);
    environment->setEnvironmentColorspace("raw");
    std::string after;
    stages.light->GetRootLayer()->ExportToString(&after);
    EXPECT_EQ(after, before);
}

TEST(USDPrimSyncEnvironmentTest, RotationNormalisesTheAxisAndClearsTheTranslation)
{
    LayeredStages stages;
    auto* environment = new EnvironmentDisplayComponent();
    auto* location = new LocationComponent();
    Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
    // The location component carries an offset of 4 on x, which the dome must not keep: its
    // written transform is a rotation only.
    moved(0, 3) = 4.0f;
    location->setLocalTransform(moved);
    const Entity::SPtr entity = std::make_shared<Entity>("Env", location, environment, nullptr, nullptr);
    const auto sync = stages.make<USDPrimSyncEnvironment>(stages.light, entity);
    const UsdGeomXformable dome(stages.light->GetPrimAtPath(sync->getPrimPath()));
    // An axis of length 2, so the expected rotation about the unit z axis comes out only if the
    // axis is normalised.
    environment->setDomeRotationAxis({0.0f, 0.0f, 2.0f});
    // The angle is not in degrees: 0.5 is expected to come out as a rotation of 0.5 x 180 = 90
    // degrees.
    environment->setDomeRotationAngle(0.5f);
    const GfMatrix4d written = *Ptv::USDTools::getLocalTransform(dome, UsdTimeCode::Default());
    EXPECT_EQ(written.ExtractTranslation(), GfVec3d(0, 0, 0));
    const GfMatrix4d expected = GfMatrix4d(1.0).SetRotate(GfRotation(GfVec3d(0, 0, 1), 90.0));
    // Entries are compared with a tolerance, since the sines and cosines of a converted angle need
    // not match to the last bit.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(written[row][column], expected[row][column], 1e-9) << row << column;
}

TEST(USDPrimSyncGeomMeshTest, WritesSubdivisionIntoTheExistingMesh)
{
    LayeredStages stages;
    // The mesh has to exist first, as the synchroniser does not define one. It finds this mesh
    // from the parent path /root/group and the entity name Body.
    const UsdGeomMesh mesh = UsdGeomMesh::Define(stages.assembly, sdf("/root/group/Body"));
    auto* display = new MeshDisplayComponent();
    const Entity::SPtr entity = std::make_shared<Entity>("Body", new LocationComponent(), display, nullptr, nullptr);
    auto sync = std::make_unique<USDPrimSyncGeomMesh>(stages.root, stages.assembly, stages.assembly,
                                                      stages.materialMgr, entity, sdf("/root/group"), false);
    sync->initialize();
    // getPrim stays invalid even though the mesh is found and written to. Code that needs the mesh
    // must look it up by path.
    EXPECT_FALSE(sync->getPrim().IsValid());
    EXPECT_FALSE(isAuthored(mesh.GetSubdivisionSchemeAttr())) << "nothing written at creation";

    display->setUSDSubdivisionScheme(SubdivisionScheme::Loop);
    EXPECT_EQ(valueOf<TfToken>(mesh.GetSubdivisionSchemeAttr()), UsdGeomTokens->loop);
    std::string before;
    stages.assembly->GetRootLayer()->ExportToString(&before);
    // The subdivision length has no attribute on the mesh, so the exported layer must stay the
    // same to the letter.
    display->setSubdivisionLength(3.0f);
    std::string after;
    stages.assembly->GetRootLayer()->ExportToString(&after);
    EXPECT_EQ(after, before);

    // Visibility reaches the mesh by path.
    display->setVisible(false);
    EXPECT_EQ(authoredVisibility(stages.assembly, sdf("/root/group/Body")), UsdGeomTokens->invisible);
    display->setVisible(true);
    EXPECT_EQ(authoredVisibility(stages.assembly, sdf("/root/group/Body")), UsdGeomTokens->inherited);

    // Disabling leaves the mesh; destruction removes it and the emptied group.
    entity->setEnabled(false);
    // A disabled entity still has its synchroniser, so the mesh must survive until the
    // synchroniser itself goes.
    EXPECT_TRUE(stages.assembly->GetPrimAtPath(sdf("/root/group/Body")).IsValid());
    sync.reset();
    EXPECT_FALSE(stages.assembly->GetPrimAtPath(sdf("/root/group")).IsValid());
    EXPECT_TRUE(stages.assembly->GetPrimAtPath(sdf("/root")).IsValid());
}

TEST(USDPrimSyncGeomMeshTest, AMissingOrOtherPrimIsNotTaken)
{
    LayeredStages stages;
    stages.assembly->DefinePrim(sdf("/root/Other"), TfToken("Xform"));
    // The first name has nothing at its path, the second has an Xform there. In both rounds the
    // setter runs against a synchroniser that found no mesh.
    for (const char* name : {"Missing", "Other"}) {
        auto* display = new MeshDisplayComponent();
        const Entity::SPtr entity = std::make_shared<Entity>(name, nullptr, display, nullptr, nullptr);
        auto sync = std::make_unique<USDPrimSyncGeomMesh>(stages.root, stages.assembly, stages.assembly,
                                                          stages.materialMgr, entity, sdf("/root"), false);
        sync->initialize();
        display->setUSDSubdivisionScheme(SubdivisionScheme::Bilinear);
        EXPECT_FALSE(stages.assembly->GetPrimAtPath(sdf("/root/Other")).GetAttribute(UsdGeomTokens->subdivisionScheme))
            << name;
        // Destroys the synchroniser inside the loop, so the final checks also show that it does
        // not remove a prim it did not take.
        sync.reset();
    }
    EXPECT_TRUE(stages.assembly->GetPrimAtPath(sdf("/root/Other")).IsValid());
    EXPECT_FALSE(stages.assembly->GetPrimAtPath(sdf("/root/Missing")).IsValid());
}
