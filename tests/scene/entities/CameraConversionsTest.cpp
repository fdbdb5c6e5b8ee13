/*
 * Checks the conversions between millimetres, scene units and the tenths of a scene unit that USD
 * uses for focal length and aperture, and the cameras built with such values. The tests climb from
 * single numbers through the projection attribute to whole GfCameras, made once from an entity and
 * once from a prim, and end with view and projection matrices. Input that has no sensible result
 * is expected to give nullopt or false rather than a default camera.
 */
#include "scene/SceneGraph/Entity.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/CameraConversions.h"
#include "scene/entities/LocationComponent.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace Ptv::SceneGraph;
using namespace Ptv::Usd;

// Worked rows: 50 mm are 5 cm, so 50 tenths of a centimetre, but 0.5 tenths of a metre. An
// undefined unit applies no length scale, just the factor 10, which gives 500. The zoom multiplies
// the aperture only when the flag is true. A zero width or height gives the aspect ratio 1, which
// avoids a zero or infinite ratio.
TEST(CameraConversions, UnitsAndValues)
{
    const struct
    {
        float actual;
        float expected;
    } cases[] = {
        {mmToUSDCameraUnit(50, LengthUnit::Centimeter), 50},
        {mmToUSDCameraUnit(50, LengthUnit::Meter), 0.5f},
        {mmToUSDCameraUnit(50, LengthUnit::Undefined), 500},
        {usdCameraUnitToMm(500, LengthUnit::Meter), 50000},
        {usdCameraUnitToMm(50, LengthUnit::Centimeter), 50},
        {mmToSceneUnit(25.4f, LengthUnit::Inch), 1},
        {sceneUnitToMm(2, LengthUnit::Centimeter), 20},
        {toUSDCameraAperture(36, 2, true, LengthUnit::Centimeter), 72},
        {toUSDCameraAperture(36, 2, false, LengthUnit::Centimeter), 36},
        {applyOrthographicZoom(3, 2, true), 6},
        {computeAspectRatio(0, 1080), 1},
        {computeAspectRatio(1920, 0), 1},
        {computeFocalLength(90, 36), 18},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(cases[i].actual, cases[i].expected) << "case " << i;
    EXPECT_NEAR(computeAspectRatio(1920, 1080), 1.7778f, 1e-4f);
    // The aperture comes first and the focal length second; swapped, the result would be 36.87
    // degrees.
    EXPECT_NEAR(computeFieldOfView(36, 24), 73.74f, 0.01f);
    EXPECT_EQ(toTenths(1.5), 15.0);
    EXPECT_EQ(fromTenths(15.0), 1.5);
}

// The fraction is cut off, not rounded: 36.9 gives 36. Converting a float outside the range of the
// integer type is undefined behaviour in C++, so such values must be turned away before the cast.
// Negative zero compares equal to zero and is accepted. Floats just below 2^32 are 256 apart,
// hence the odd-looking largest value.
TEST(CameraConversions, WholeMillimetresOfEveryFloat)
{
    const struct
    {
        float value;
        std::optional<std::uint32_t> whole;
    } cases[] = {
        {36.9f, 36u},
        {0.5f, 0u},
        {0.0f, 0u},
        {-0.0f, 0u},
        {4294967040.0f, 4294967040u}, // the largest float below 2^32
        {4294967296.0f, std::nullopt},
        {5e9f, std::nullopt},
        {-1.0f, std::nullopt},
        {std::numeric_limits<float>::infinity(), std::nullopt},
        {-std::numeric_limits<float>::infinity(), std::nullopt},
        {std::numeric_limits<float>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(toWholeMillimetres(c.value), c.whole) << c.value;
}

TEST(CameraConversions, ProjectionAttribute)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdGeomCamera camera = UsdGeomCamera::Define(stage, SdfPath("/Cam"));
    // Nothing is authored yet, so this reads the schema's fallback, which is perspective.
    EXPECT_EQ(getUSDCameraProjection(camera, UsdTimeCode::Default()), CameraComponent::Perspective);
    setUSDCameraProjection(camera, CameraComponent::Orthographic, UsdTimeCode::Default());
    EXPECT_EQ(getUSDCameraProjection(camera, UsdTimeCode::Default()), CameraComponent::Orthographic);
    // A token outside the two known projections is reported as nullopt, not mapped to perspective.
    // It also serves as a marker: the invalid write below must leave it in place.
    camera.GetProjectionAttr().Set(TfToken("fisheye"));
    EXPECT_EQ(getUSDCameraProjection(camera, UsdTimeCode::Default()), std::nullopt);
    setUSDCameraProjection(camera, CameraComponent::ProjectionTypeCount, UsdTimeCode::Default());
    TfToken token;
    camera.GetProjectionAttr().Get(&token);
    EXPECT_EQ(token, TfToken("fisheye")) << "an invalid projection writes nothing";
    EXPECT_EQ(getUSDCameraProjection(UsdGeomCamera(), UsdTimeCode::Default()), std::nullopt);
}

TEST(CameraConversions, CamerasOfEntities)
{
    // An entity without a camera component yields no camera.
    Entity plain("plain", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(getGfCamera(plain, std::nullopt, LengthUnit::Centimeter), std::nullopt);

    auto* location = new LocationComponent;
    Eigen::Matrix4f moved = Eigen::Matrix4f::Identity();
    // Eigen keeps the translation in the last column, Gf in the last row, so the check of (7, 0,
    // 0) below also proves that the matrix is transposed on the way.
    moved(0, 3) = 7.0f;
    location->setLocalTransform(moved);
    auto* component = new CameraComponent;
    CameraComponent::Parameters record;
    // Equal planes get in because setParameters does not check them, unlike the single setters.
    // The GfCamera needs a range with some depth, so the far plane comes out as 11.
    record.nearClipPlane = 10.0f;
    record.farClipPlane = 10.0f;
    record.fStop = 4.0f;
    record.lensFocusDist = 30.0f;
    component->setParameters(record);
    Entity entity("cam", location, nullptr, nullptr, component);

    // Without an aspect ratio the vertical aperture follows the width, 36, and the record's own
    // height of 24 is not used.
    const std::optional<GfCamera> camera = getGfCamera(entity, std::nullopt, LengthUnit::Centimeter);
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->GetClippingRange().GetMin(), 10.0f);
    EXPECT_EQ(camera->GetClippingRange().GetMax(), 11.0f);
    EXPECT_EQ(camera->GetTransform().ExtractTranslation(), GfVec3d(7, 0, 0));
    EXPECT_EQ(camera->GetProjection(), GfCamera::Perspective);
    EXPECT_FLOAT_EQ(camera->GetHorizontalAperture(), 36.0f);
    EXPECT_FLOAT_EQ(camera->GetVerticalAperture(), 36.0f) << "aspect ratio 1 without one given";
    EXPECT_FLOAT_EQ(camera->GetFocalLength(), 24.0f);
    EXPECT_EQ(camera->GetFStop(), 4.0f);
    EXPECT_EQ(camera->GetFocusDistance(), 30.0f);

    component->setProjectionType(CameraComponent::Orthographic);
    // 36 mm are 0.36 tenths of a metre. Taken as a size in whole units, that becomes ten times as
    // much in tenths, 3.6, and the aspect ratio 2 makes the height 1.8.
    const std::optional<GfCamera> ortho = getGfCamera(entity, 2.0f, LengthUnit::Meter);
    ASSERT_TRUE(ortho);
    EXPECT_EQ(ortho->GetProjection(), GfCamera::Orthographic);
    EXPECT_FLOAT_EQ(ortho->GetHorizontalAperture(), 3.6f) << "0.36 tenths of a metre as orthographic size";
    EXPECT_FLOAT_EQ(ortho->GetVerticalAperture(), ortho->GetHorizontalAperture() / 2.0f);
}

TEST(CameraConversions, CamerasOfPrims)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdGeomCamera camera = UsdGeomCamera::Define(stage, SdfPath("/Cam"));
    camera.CreateHorizontalApertureAttr().Set(40.0f);
    camera.AddTranslateOp().Set(GfVec3d(0, 0, 10));
    UsdGeomXform::Define(stage, SdfPath("/Other"));

    EXPECT_EQ(getGfCamera(stage->GetPrimAtPath(SdfPath("/Other")), std::nullopt, UsdTimeCode::Default()), std::nullopt);
    // The fit keeps the horizontal aperture and derives the other: 40 / 2 = 20.
    const std::optional<GfCamera> fitted = getGfCamera(camera.GetPrim(), 2.0f, UsdTimeCode::Default());
    ASSERT_TRUE(fitted);
    EXPECT_FLOAT_EQ(fitted->GetVerticalAperture(), 20.0f);

    // A diagonal of 5 is a value no camera here produces, so a write by a failing call would show.
    GfMatrix4d view(5.0);
    GfMatrix4d projection(5.0);
    EXPECT_FALSE(computeUSDCameraMatrices(*stage, SdfPath("/Other"), 1.0f, UsdTimeCode::Default(), view, projection));
    EXPECT_FALSE(computeUSDCameraMatrices(*stage, SdfPath(), 1.0f, UsdTimeCode::Default(), view, projection));
    EXPECT_EQ(view, GfMatrix4d(5.0)) << "outputs untouched";
    ASSERT_TRUE(computeUSDCameraMatrices(*stage, SdfPath("/Cam"), 2.0f, UsdTimeCode::Default(), view, projection));
    // Uses the camera fitted to the same aspect ratio, 2, as the call above; with another ratio
    // the projections would differ.
    const GfFrustum frustum = fitted->GetFrustum();
    EXPECT_EQ(view, frustum.ComputeViewMatrix());
    EXPECT_EQ(projection, frustum.ComputeProjectionMatrix());
    // The view matrix is the inverse of the camera's placement, so a camera at z = 10 shifts the
    // world by -10.
    EXPECT_EQ(view.ExtractTranslation(), GfVec3d(0, 0, -10));
}
