// Objects holding SDK objects kept beyond the renderer manager's release,
// as a program that keeps its last frame on screen and shuts the renderer
// down first does. Nothing here holds a second handle on the SDK library:
// the manager's is the only one, so the library is unloaded as soon as the
// last of its holders lets go, and a holder dropped after that would call
// into unmapped code.
#include "../RendererTestSupport.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/scene/Camera.h"
#include "iray/scene/Canvas.h"
#include "iray/scene/Instance.h"
#include "iray/scene/RenderParameters.h"
#include "iray/scene/RenderResult.h"
#include "iray/scene/Scene.h"
#include "iray/scene/SceneRenderer.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <functional>
#include <memory>

using namespace Ptv::IRay;

namespace {

const std::string sdkLibraryPath = RendererTest::sdkDirectory() + "/libneuray.so";

/// Whether the SDK library is loaded in the process now.
bool sdkLibraryLoaded()
{
    void* handle = dlopen(sdkLibraryPath.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

/// What a case makes on the started renderer and keeps beyond it.
struct KeptCase
{
    const char* name;
    std::function<std::shared_ptr<void>(Context&)> make;
};

/// A scene with a camera instance and its camera, and the parameters of a
/// small frame through it.
struct RenderSetUp
{
    explicit RenderSetUp(Context& context)
        : scene(std::make_shared<Scene>(&context, "kept_scene", nullptr, "kept_root"))
    {
        TransactionGuard guard(context);
        cameraInstance = std::make_shared<Instance>(guard, &context, "kept_camera_instance", "", nullptr);
        guard.end();
        EXPECT_TRUE(cameraInstance->setCamera(std::make_shared<Camera>(&context, "kept_camera")));
    }
    RenderParameters parameters() const { return RenderParameters({0, 14}, {8, 4}, cameraInstance, 1); }

    std::shared_ptr<Scene> scene;
    std::shared_ptr<Instance> cameraInstance;
};

const KeptCase keptCases[] = {
    {"LastFrame",
     [](Context& context) -> std::shared_ptr<void> {
         RenderSetUp setUp(context);
         SceneRenderer renderer(&context, setUp.scene);
         renderer.setBlockingRender(1);
         RenderResult::SPtr result;
         EXPECT_TRUE(renderer.render(setUp.parameters(), &result));
         EXPECT_TRUE(result && result->parameters && result->parameters->cameraInstance);
         return result; // its parameters hold the camera instance and its camera
     }},
    {"CanvasOfTheImageApi",
     [](Context& context) -> std::shared_ptr<void> {
         Canvas::SPtr canvas = Canvas::create(&context, PixelColor, 4, 4);
         EXPECT_TRUE(canvas);
         return canvas;
     }},
    {"CameraElement",
     [](Context& context) -> std::shared_ptr<void> {
         auto camera = std::make_shared<Camera>(&context, "kept_lone_camera");
         EXPECT_TRUE(camera->exists());
         return camera;
     }},
    {"RendererThatRendered",
     [](Context& context) -> std::shared_ptr<void> {
         auto setUp = std::make_shared<RenderSetUp>(context);
         auto renderer = std::make_shared<SceneRenderer>(&context, setUp->scene);
         EXPECT_TRUE(renderer->render(setUp->parameters(), nullptr)); // asynchronous
         QCoreApplication::sendPostedEvents();
         struct Kept
         {
             std::shared_ptr<RenderSetUp> setUp;
             std::shared_ptr<SceneRenderer> renderer;
         };
         return std::make_shared<Kept>(Kept{setUp, renderer});
     }},
};

class SdkLibraryLifetimeTest : public ::testing::TestWithParam<KeptCase>
{
};

TEST_P(SdkLibraryLifetimeTest, HolderDroppedAfterTheReleaseFindsTheLibraryLoaded)
{
    ASSERT_FALSE(sdkLibraryLoaded()) << "no earlier holder left the library loaded";
    auto sink = std::make_shared<RendererTest::RecordingSink>();
    auto manager = std::make_unique<IRayMgr>();
    ASSERT_EQ(manager->initialize({RendererTest::sdkDirectory(), {sink}}), 0);
    ASSERT_TRUE(manager->start());
    std::shared_ptr<void> kept = GetParam().make(*manager->getContext());
    ASSERT_TRUE(kept);

    ASSERT_TRUE(manager->stop());
    ASSERT_TRUE(manager->release());
    manager.reset();
    EXPECT_TRUE(sdkLibraryLoaded()) << "the holder keeps the library";

    kept.reset();
    EXPECT_FALSE(sdkLibraryLoaded()) << "the last holder took the library with it";
    EXPECT_FALSE(sink->containsPrefix("Failed to unload library"));
}

TEST(SdkLibraryLifetime, ReleaseWithoutHoldersUnloadsTheLibrary)
{
    ASSERT_FALSE(sdkLibraryLoaded());
    IRayMgr manager;
    ASSERT_EQ(manager.initialize({RendererTest::sdkDirectory(), {}}), 0);
    ASSERT_TRUE(manager.start());
    EXPECT_TRUE(sdkLibraryLoaded());
    ASSERT_TRUE(manager.stop());
    ASSERT_TRUE(manager.release());
    EXPECT_FALSE(sdkLibraryLoaded());
}

INSTANTIATE_TEST_SUITE_P(Holders, SdkLibraryLifetimeTest, ::testing::ValuesIn(keptCases),
                         [](const ::testing::TestParamInfo<KeptCase>& info) { return std::string(info.param.name); });

} // namespace
