/*
 * Pins down how a CameraComponent takes, refuses, announces and compares its parameters, and how
 * one is made from a USD camera. The tests on the fixture drive its camera through setters and
 * then check three things: the returned bool, the log lines and the ids of the announced changes.
 * Log and ids pile up during a test, so an expectation covers everything since the last clear.
 * Camera creation is tested on stages whose unit is set beforehand, because the unit decides the
 * millimetre values.
 */
#include "scene/entities/CameraComponent.h"
#include "scene/entities/LightingComponent.h"

#include "../SceneLogRecorder.h"

#include "platform/usd/GfVec.h"
#include "platform/usd/UsdAttribute.h"
#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Ptv::SceneGraph::CameraComponent;
using Ptv::SceneGraph::LengthUnit;

namespace {

// Keeps the announced ids in order of arrival. The lambda holds `this`, so the object has to stay
// where it was built.
struct CameraSignals
{
    explicit CameraSignals(CameraComponent& camera)
    {
        QObject::connect(&camera, &CameraComponent::parameterChanged,
                         &context, [this](CameraComponent::ParameterId id) { ids.push_back(id); });
    }
    /// Ends the connection with the record.
    QObject context;
    std::vector<int> ids;
};

class CameraComponentTest : public ::testing::Test
{
protected:
    // Declaration order matters: the recorder is ready before the camera exists, and `announced`
    // comes last because it connects to the camera. Destruction runs the other way, so the
    // connection ends before the camera goes.
    SceneLogRecorder log{"SceneGraph/Camera"};
    CameraComponent camera;
    CameraSignals announced{camera};
};

/// A camera of a stage with the metres per unit.
Ptv::Usd::UsdGeomCamera cameraOfStage(const Ptv::Usd::UsdStageRefPtr& stage, double metersPerUnit)
{
    using namespace Ptv::Usd;
    // Create calls that are given no explicit unit depend on this stage value.
    UsdGeomSetStageMetersPerUnit(stage, metersPerUnit);
    return UsdGeomCamera::Define(stage, SdfPath("/Cam"));
}

} // namespace

TEST_F(CameraComponentTest, Defaults)
{
    const CameraComponent::Parameters& p = camera.getParameters();
    EXPECT_EQ(p.projectionType, CameraComponent::Perspective);
    EXPECT_TRUE(p.automaticClipPlanes);
    EXPECT_EQ(p.nearClipPlane, 0.01f);
    EXPECT_EQ(p.farClipPlane, 1000.0f);
    EXPECT_EQ(p.backplateType, 0);
    EXPECT_EQ(p.distToTarget, 1.0f);
    EXPECT_EQ(p.orthographicZoomFactor, 1.0f);
    EXPECT_EQ(p.focalDistance, 24.0f);
    EXPECT_EQ(p.apertureWidth, 36.0f);
    EXPECT_EQ(p.apertureHeight, 24.0f);
    EXPECT_FALSE(p.overrideRenderResolution);
    EXPECT_TRUE(p.useWindowResolution);
    EXPECT_EQ(p.resolution, (CameraComponent::ResolutionSize{1920, 1080}));
    EXPECT_EQ(p.resolutionScalePercent, 100);
    EXPECT_EQ(p.lensFocusDist, 100.0f);
    EXPECT_EQ(p.lensRadius, 0.0f);
    EXPECT_EQ(p.fStop, 0.0f);
    EXPECT_EQ(p.exposure, 0.0f);
    EXPECT_STREQ(CameraComponent::getParameterName(CameraComponent::All), "all");
    EXPECT_STREQ(CameraComponent::getParameterName(CameraComponent::FStop), "fstop");
    EXPECT_STREQ(CameraComponent::getParameterName(CameraComponent::ApertureWidth), "aperture_width_in_mm");
    // EXPECT_STREQ tells a null pointer from an empty text, so an id without a name must still
    // yield a string.
    EXPECT_STREQ(CameraComponent::getParameterName(static_cast<CameraComponent::ParameterId>(20)), "");
    EXPECT_STREQ(CameraComponent::getParameterName(static_cast<CameraComponent::ParameterId>(-1)), "");
}

TEST_F(CameraComponentTest, RefusedValuesAreLoggedAndKept)
{
    // Each row pairs a setter call with the single line it must log. Equal clip planes count as
    // refused too: near 1000 against far 1000, or 5 and 5. The text for (5, 5) quotes the near
    // plane still held, 0.01.
    const struct
    {
        std::function<bool()> set;
        QString logged;
    } refusals[] = {
        {[&] { return camera.setNearClipPlane(1000); },
         "1 Can't set a Near Clip distance higher than Far Clip distance (Far=1000)"},
        {[&] { return camera.setFarClipPlane(0.01f); },
         "1 Can't set a Far Clip distance lower than Near Clip distance (Near=0.01)"},
        {[&] { return camera.setClipPlanes(5, 5); },
         "1 Can't set a Far Clip distance lower than Near Clip distance (Near=0.01)"},
        {[&] { return camera.setOrthographicZoomFactor(0); }, "1 Can't set a negative or null zoom factor (0)"},
        {[&] { return camera.setOrthographicZoomFactor(-1); }, "1 Can't set a negative or null zoom factor (-1)"},
        {[&] { return camera.setFocalDistance(-1); }, "1 Can't set a negative focale dist (-1)"},
        {[&] { return camera.setApertureWidth(-2.5f); }, "1 Can't set a negative aperture width (-2.5)"},
        {[&] { return camera.setApertureHeight(-3); }, "1 Can't set a negative aperture height (-3)"},
        {[&] { return camera.setDistToTarget(-4); }, "1 Can't set a negative dist to target (-4)"},
        {[&] { return camera.setProjectionType(2); }, "1 Invalid projection type (2)"},
    };
    for (const auto& refusal : refusals) {
        // Without the clear, the lines of earlier rows would still be in the list compared below.
        log.clear();
        EXPECT_FALSE(refusal.set());
        EXPECT_EQ(log.lines(), QStringList{refusal.logged});
    }
    EXPECT_TRUE(announced.ids.empty());
    EXPECT_EQ(camera.getParameters(), CameraComponent::Parameters());
    // Equality of records does not look at exposure, so it needs a check of its own.
    EXPECT_EQ(camera.getParameters().exposure, 0.0f);
}

TEST_F(CameraComponentTest, AcceptedValuesAreAnnounced)
{
    EXPECT_TRUE(camera.setFocalDistance(0)) << "zero is no negative focal distance";
    // Setting the value already held returns false and adds no id to the list below.
    EXPECT_FALSE(camera.setFocalDistance(0));
    EXPECT_TRUE(camera.setOrthographicZoomFactor(2));
    EXPECT_TRUE(camera.setProjectionType(1));
    EXPECT_TRUE(camera.setClipPlanes(1, 2));
    EXPECT_FALSE(camera.setClipPlanes(1, 2));
    EXPECT_TRUE(camera.setDistToTarget(NAN));
    EXPECT_TRUE(camera.setDistToTarget(NAN)) << "a NaN passes the checks and always differs";
    EXPECT_TRUE(camera.setResolution({640, 480}));
    EXPECT_TRUE(camera.setExposure(1.5f));
    // In call order: 9 focal distance, 8 zoom, 1 projection, 3 and 4 from the one setClipPlanes
    // call, 7 twice for the two NaN distances, 18 resolution, 15 exposure. The two repeated calls
    // that returned false left no id.
    EXPECT_EQ(announced.ids, (std::vector<int>{9, 8, 1, 3, 4, 7, 7, 18, 15}));
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(CameraComponentTest, WholeRecordsAndTheirHash)
{
    CameraComponent::Parameters record = camera.getParameters();
    record.exposure = 3.0f;
    record.fStop = 8.0f;
    // The new record is compared with the held one first, and equality leaves out exposure and
    // fStop. A record that differs in just these counts as unchanged and is dropped whole.
    EXPECT_FALSE(camera.setParameters(record));
    EXPECT_EQ(camera.getParameters().exposure, 0.0f);

    // The aperture height does take part in equality, so the record is now stored, and the
    // exposure of 3 comes in with it.
    record.apertureHeight = 10.0f;
    record.nearClipPlane = 5000.0f; // taken unchecked
    EXPECT_TRUE(camera.setParameters(record));
    EXPECT_EQ(camera.getParameters().exposure, 3.0f);
    EXPECT_EQ(camera.getParameters().nearClipPlane, 5000.0f);
    // A whole record is announced once as All, however many of its fields changed.
    EXPECT_EQ(announced.ids, std::vector<int>{CameraComponent::All});
    EXPECT_TRUE(camera.resetParameters());
    EXPECT_EQ(camera.getParameters(), CameraComponent::Parameters());

    // Equality and hash cover different fields, so neither can stand in for the other:
    // apertureHeight counts for equality alone, resolutionScalePercent for the hash alone.
    CameraComponent::Parameters a;
    CameraComponent::Parameters b;
    b.apertureHeight = 1.0f;
    EXPECT_NE(a, b);
    EXPECT_EQ(a.hash(), b.hash());
    b = a;
    b.resolutionScalePercent = 50;
    EXPECT_EQ(a, b);
    EXPECT_NE(a.hash(), b.hash());
    b = a;
    b.clearColor.a = 0.5f;
    EXPECT_NE(a.hash(), b.hash());

    CameraComponent other;
    other.setLensRadius(2.0f);
    camera.copyFrom(&other);
    EXPECT_EQ(camera.getParameters().lensRadius, 2.0f);
    EXPECT_EQ(camera.hash(), other.hash());
    Ptv::SceneGraph::LightingComponent light;
    // Drops the ids of the calls above, so that the empty list below speaks for the next two
    // copies: a component of another type and a null pointer both change nothing.
    announced.ids.clear();
    camera.copyFrom(&light);
    camera.copyFrom(nullptr);
    EXPECT_TRUE(announced.ids.empty());
}

TEST_F(CameraComponentTest, FieldOfView)
{
    // 2 * atan((36 / 2) / 24) is 73.74 degrees, from the default aperture width and focal
    // distance.
    EXPECT_NEAR(camera.getFieldOfView(), 73.74f, 0.01f);
    // The angle is not stored: it is turned into a focal distance for the current aperture, here
    // 18 / tan(45°) = 18.
    EXPECT_TRUE(camera.setFieldOfView(90));
    EXPECT_FLOAT_EQ(camera.getParameters().focalDistance, 18.0f);
    // The vertical angle is the horizontal one scaled linearly by height over width: 90 * 1080 /
    // 1920 = 50.625.
    EXPECT_NEAR(camera.getParameters().getVerticalFieldOfView(1920, 1080), 90.0f * 1080 / 1920, 1e-4);

    // The record's own setters check and log alike but announce nothing.
    CameraComponent::Parameters record;
    EXPECT_FALSE(record.setNearClipPlane(2000));
    EXPECT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(record.setApertureWidth(18));
    EXPECT_NEAR(record.getFieldOfView(), 2 * std::atan(9.0 / 24.0) * 180 / M_PI, 1e-4);
    // The one id comes from setFieldOfView above, announced as the focal distance it changed.
    EXPECT_EQ(announced.ids, std::vector<int>{CameraComponent::FocalDistance});
}

TEST_F(CameraComponentTest, MadeFromUsdCameras)
{
    using namespace Ptv::Usd;
    UsdStageRefPtr centimetres = UsdStage::CreateInMemory();
    // 0.01 metres per unit makes the scene unit a centimetre. USD gives focal length and aperture
    // in tenths of a unit, so here the authored numbers are already millimetres.
    const UsdGeomCamera far = cameraOfStage(centimetres, 0.01);
    far.CreateClippingRangeAttr().Set(GfVec2f(2000, 100000));
    far.CreateFocalLengthAttr().Set(50.0f);
    far.CreateHorizontalApertureAttr().Set(36.0f);
    far.CreateVerticalApertureAttr().Set(24.0f);
    far.CreateFocusDistanceAttr().Set(7.0f);
    far.CreateFStopAttr().Set(2.8f);
    far.CreateProjectionAttr().Set(TfToken("orthographic"));

    const std::unique_ptr<CameraComponent> made = CameraComponent::create(far, UsdTimeCode::Default());
    // The near plane is applied while the far plane is still the default 1000, so 2000 is refused
    // and 0.01 stays. The far plane of 100000 is set afterwards and passes.
    EXPECT_EQ(log.lines(), QStringList{"1 Can't set a Near Clip distance higher than Far Clip distance (Far=1000)"});
    const CameraComponent::Parameters& p = made->getParameters();
    EXPECT_EQ(p.nearClipPlane, 0.01f);
    EXPECT_EQ(p.farClipPlane, 100000.0f);
    EXPECT_FLOAT_EQ(p.focalDistance, 50.0f);
    EXPECT_FLOAT_EQ(p.apertureWidth, 36.0f);
    EXPECT_FLOAT_EQ(p.apertureHeight, 24.0f);
    EXPECT_EQ(p.lensFocusDist, 7.0f);
    EXPECT_FLOAT_EQ(p.fStop, 2.8f);
    EXPECT_EQ(p.projectionType, CameraComponent::Orthographic);
    // The f-stop of 2.8 is taken over, but no lens radius is worked out from it.
    EXPECT_EQ(p.lensRadius, 0.0f);

    UsdStageRefPtr metres = UsdStage::CreateInMemory();
    const UsdGeomCamera lens = cameraOfStage(metres, 1.0);
    lens.CreateFocalLengthAttr().Set(5.0f);
    // 5 tenths of a metre are 500 mm.
    EXPECT_FLOAT_EQ(CameraComponent::create(lens, UsdTimeCode::Default())->getParameters().focalDistance, 500.0f);
    // A unit passed in wins over the one of the stage: 5 tenths of a centimetre are 5 mm, although
    // the stage is in metres.
    EXPECT_FLOAT_EQ(CameraComponent::create(lens, LengthUnit::Centimeter, UsdTimeCode::Default())
                        ->getParameters()
                        .focalDistance,
                    5.0f);
    EXPECT_FLOAT_EQ(CameraComponent::create(lens, LengthUnit::Undefined, UsdTimeCode::Default())
                        ->getParameters()
                        .focalDistance,
                    0.5f)
        << "an undefined unit only divides by 10";
    EXPECT_EQ(CameraComponent::create()->getParameters(), CameraComponent::Parameters());
}
