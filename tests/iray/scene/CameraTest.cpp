/*
 * Checks the camera wrapper and its tone mapper, backplate and depth of field controllers against
 * the scene of a running renderer. Each test works on a camera name of its own, changes it through
 * the wrapper and reads it back, in places through a separate scene element, so that the stored
 * value is checked and not a remembered one. A counter of transaction time stamps shows which
 * calls wrote anything: most setters skip a value that is already stored.
 */
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/BackplateController.h"
#include "iray/scene/Camera.h"
#include "iray/scene/DepthOfFieldController.h"
#include "iray/scene/SceneElement.h"
#include "iray/scene/ToneMapperController.h"
#include "platform/rsdk/SceneElements.h"

using namespace Ptv::IRay;

namespace {

class CameraTest : public RendererTest::RendererFixture
{
protected:
    /// Counts the counted transactions while it lives.
    class StampCounter
    {
    public:
        explicit StampCounter(Context& context)
        {
            // The receiver is the connection's context object, so the connection ends with the
            // counter and the lambda is not called on a counter that is gone.
            QObject::connect(&context, &Context::signalTransactionTimeStampChanged, &m_receiver, [this] { ++count; });
        }
        int count = 0;

    private:
        QObject m_receiver;
    };

    std::string text(const std::string& camera, const char* attribute)
    {
        SceneElement<rsdk::ICamera> element(&context(), camera, "Camera");
        // The marker tells an attribute that was not read from one that holds empty text.
        std::string value = "<none>";
        element.readAttribute(attribute, value);
        return value;
    }
    std::array<float, 4> backplate(const std::string& camera)
    {
        SceneElement<rsdk::ICamera> element(&context(), camera, "Camera");
        std::array<float, 4> rgba{};
        element.readElement([&](const rsdk::ICamera* c) {
            c->get_backplate_color(rgba.data());
            return true;
        });
        return rgba;
    }
};

TEST_F(CameraTest, NewCameraHasDefaultOptics)
{
    auto camera = std::make_unique<Camera>(&context(), "camera_a");
    float focal = 0, aperture = 0, aspect = 0;
    // The window starts at nines because its expected origin is zero: a getter that wrote nothing
    // would otherwise pass.
    std::uint64_t x = 0, y = 0, w[4] = {9, 9, 9, 9};
    double nearClip = 0, farClip = 0;
    ASSERT_TRUE(camera->getFocalLength(focal));
    ASSERT_TRUE(camera->getAperture(aperture));
    ASSERT_TRUE(camera->getAspectRatio(aspect));
    ASSERT_TRUE(camera->getResolution(x, y));
    ASSERT_TRUE(camera->getWindow(w[0], w[1], w[2], w[3]));
    ASSERT_TRUE(camera->getClipRange(nearClip, farClip));
    EXPECT_EQ((std::vector<float>{focal, aperture, aspect}), (std::vector<float>{50, 44, 1}));
    EXPECT_EQ((std::vector<std::uint64_t>{x, y, w[0], w[1], w[2], w[3]}),
              (std::vector<std::uint64_t>{512, 512, 0, 0, 512, 512}));
    EXPECT_DOUBLE_EQ(nearClip, 0.1);
    EXPECT_DOUBLE_EQ(farClip, 1000.0);
    EXPECT_EQ(text("camera_a", "tm_tonemapper"), "");
    float gamma = 0;
    SceneElement<rsdk::ICamera> element(&context(), "camera_a", "Camera");
    EXPECT_TRUE(element.readAttribute("mip_gamma", gamma));
    EXPECT_EQ(gamma, 1.0f);

    // A second wrapper over the existing camera writes nothing.
    {
        StampCounter stamps(context());
        Camera second(&context(), "camera_a");
        EXPECT_EQ(stamps.count, 0);
    }
    EXPECT_TRUE(camera->exists());
    camera.reset();
    // This wrapper creates the camera that is then removed behind its back, so it outlives its
    // element.
    Camera probe(&context(), "camera_b");
    {
        // The scope ends the guard before the probe is asked again, so the checks below see the
        // removal.
        TransactionGuard guard(context());
        ASSERT_EQ(guard->remove("camera_b"), 0);
    }
    // A vanished element: getters and setters answer false.
    EXPECT_FALSE(probe.exists());
    EXPECT_FALSE(probe.getFocalLength(focal));
    EXPECT_FALSE(probe.setFocalLength(35.0f));
}

TEST_F(CameraTest, SettersWriteOnlyChanges)
{
    Camera camera(&context(), "camera_c");
    StampCounter stamps(context());
    // These are the values a new camera already has, so both setters answer true without a counted
    // transaction.
    EXPECT_TRUE(camera.setResolution(512, 512));
    EXPECT_TRUE(camera.setAspectRatio(1.0f));
    EXPECT_EQ(stamps.count, 0);
    EXPECT_TRUE(camera.setResolution(640, 480));
    EXPECT_EQ(stamps.count, 1);
    std::uint64_t x = 0, y = 0;
    ASSERT_TRUE(camera.getResolution(x, y));
    EXPECT_EQ(x, 640u);
    EXPECT_EQ(y, 480u);
    EXPECT_TRUE(camera.setAspectRatio(4.0f / 3.0f));
    // The repeated ratio is recognised as unchanged: the count goes from 1 to 2, not to 3.
    EXPECT_TRUE(camera.setAspectRatio(4.0f / 3.0f));
    EXPECT_EQ(stamps.count, 2);
    EXPECT_TRUE(camera.setOrthographic(true));
    bool orthographic = false;
    EXPECT_TRUE(camera.isOrthographic(orthographic));
    EXPECT_TRUE(orthographic);
}

TEST_F(CameraTest, ToneMapper)
{
    Camera camera(&context(), "camera_d");
    const auto toneMapper = camera.getToneMapperController();
    EXPECT_TRUE(toneMapper->setToneMapper(1));
    EXPECT_EQ(text("camera_d", "tm_tonemapper"), "mia_exposure_photographic");
    // Counting begins after the first tone mapper is set. Of the two calls with 5 that follow, the
    // first clears the attribute and is counted, and the second finds nothing to change.
    StampCounter stamps(context());
    EXPECT_TRUE(toneMapper->setToneMapper(5));
    EXPECT_EQ(text("camera_d", "tm_tonemapper"), "");
    EXPECT_TRUE(toneMapper->setToneMapper(5));
    EXPECT_EQ(stamps.count, 1);
    EXPECT_EQ(toneMapper->getToneMapper(), 5);
    EXPECT_TRUE(toneMapper->setWhitepoint(1.04287f, 0.983863f, 1.03358f, 1.0f));
    EXPECT_EQ(stamps.count, 1);
}

TEST_F(CameraTest, BackplateColours)
{
    Camera camera(&context(), "camera_e");
    const auto backplateController = camera.getBackplateController();
    struct Case
    {
        std::int32_t mode;
        float gamma;
        float red;
    };
    // The colour mode decides how 0.5 is stored. Mode 1 decodes it from sRGB to linear, ((0.5 +
    // 0.055) / 1.055)^2.4 = 0.214, and mode 2 encodes it the other way, 1.055 * 0.5^(1/2.4) -
    // 0.055 = 0.735. Modes 3 and 0 keep it, the latter even with a gamma of 2. Alpha is stored as
    // given in every mode.
    const std::vector<Case> cases = {{1, 1.0f, 0.21404114f}, {2, 1.0f, 0.7353569f}, {3, 1.0f, 0.5f}, {0, 2.0f, 0.5f}};
    ASSERT_TRUE(backplateController->setEnabled(true));
    for (const Case& c : cases) {
        backplateController->setGamma(c.gamma);
        backplateController->setColorMode(c.mode);
        EXPECT_TRUE(backplateController->setColor(0.5f, 0.0f, 0.0f, 0.75f));
        EXPECT_TRUE(backplateController->apply());
        const auto rgba = backplate("camera_e");
        EXPECT_FLOAT_EQ(rgba[0], c.red) << c.mode;
        EXPECT_EQ(rgba[3], 0.75f);
    }
    StampCounter stamps(context());
    // Unlike the camera's own setters, this one does not compare with the stored state, so the
    // same call twice makes two transactions.
    backplateController->setEnabled(false);
    backplateController->setEnabled(false);
    EXPECT_EQ(stamps.count, 2) << "every call applies";
    // A disabled backplate is stored as -1 in all four components.
    EXPECT_EQ(backplate("camera_e"), (std::array<float, 4>{-1, -1, -1, -1}));
}

TEST_F(CameraTest, DepthOfField)
{
    Camera camera(&context(), "camera_f");
    const auto lens = camera.getDepthOfFieldController();
    float radius = 3.0f;
    // Before a radius has been set the getter answers false and leaves the caller's variable as it
    // was.
    EXPECT_FALSE(lens->getLensRadius(radius));
    EXPECT_EQ(radius, 3.0f);
    EXPECT_TRUE(lens->setLensRadius(0.5f));
    EXPECT_TRUE(lens->getLensRadius(radius));
    EXPECT_EQ(radius, 0.5f);
    StampCounter stamps(context());
    EXPECT_TRUE(lens->setLensRadius(0.5f));
    EXPECT_EQ(stamps.count, 0);
}

} // namespace
