// The scene renderer called again and again with unchanged parameters while
// an asynchronous update is in flight, as a caller that renders every frame
// does. The render thread delivers the update meanwhile; under the thread
// sanitizer this shows whether the two threads share the current
// parameters safely. Kept apart from the other renderer tests so that it
// can be run on its own.
#include "RendererTestSupport.h"

#include "iray/Camera.h"
#include "iray/Instance.h"
#include "iray/Scene.h"
#include "iray/SceneRenderer.h"
#include "iray/TransactionGuard.h"

#include <QCoreApplication>

using namespace Ptv::IRay;

namespace {

class SceneRendererRaceTest : public RendererTest::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererTest::RendererFixture::SetUp();
        m_scene = std::make_shared<Scene>(&context(), "race_scene", nullptr, "race_root");
        TransactionGuard guard(context());
        m_cameraInstance = std::make_shared<Instance>(guard, &context(), "race_camera_instance", "", nullptr);
        guard.end();
        ASSERT_TRUE(m_cameraInstance->setCamera(std::make_shared<Camera>(&context(), "race_camera")));
    }
    void TearDown() override
    {
        m_cameraInstance.reset();
        m_scene.reset();
        RendererTest::RendererFixture::TearDown();
    }

    std::shared_ptr<Scene> m_scene;
    std::shared_ptr<Instance> m_cameraInstance;
};

TEST_F(SceneRendererRaceTest, RenderAgainAndAgainDuringAnAsynchronousUpdate)
{
    SceneRenderer renderer(&context(), m_scene);
    std::vector<RenderResult::SPtr> emitted;
    QObject receiver;
    QObject::connect(&renderer, &SceneRenderer::signalImageRendered, &receiver,
                     [&](const RenderResult::SPtr& r) { emitted.push_back(r); });
    // A canvas large enough that the render thread is busy for a while.
    const RenderParameters parameters({0, 14}, {256, 256}, m_cameraInstance, 1);
    // Updates of one progressive run, until its image is final.
    int updates = 0;
    for (; updates < 8; ++updates) {
        ASSERT_TRUE(renderer.render(parameters, nullptr));
        // Until the update is delivered, every call finds it in flight.
        for (int call = 0; call < 1000000 && renderer.isRendering(); ++call)
            ASSERT_TRUE(renderer.render(parameters, nullptr));
        control()->wait_for_threads();
        QCoreApplication::sendPostedEvents();
        if (!renderer.isFrameReady())
            break;
    }
    // A call that comes just after a delivery starts the next update: at
    // least one frame per round.
    ASSERT_GE(emitted.size(), std::size_t(updates));
    for (const RenderResult::SPtr& result : emitted) {
        ASSERT_TRUE(result->parameters);
        EXPECT_EQ(result->parameters->width, 256u);
        EXPECT_EQ(result->canvases.size(), 2u);
    }
}

} // namespace
