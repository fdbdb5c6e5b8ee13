// The scene renderer called again and again with unchanged parameters while
// an asynchronous update is in flight, as a caller that renders every frame
// does. The render thread delivers the update meanwhile; under the thread
// sanitizer this shows whether the two threads share the current
// parameters safely. Kept apart from the other renderer tests so that it
// can be run on its own.
#include "SceneRendererFixture.h"

using namespace Ptv::IRay;

namespace {

class SceneRendererRaceTest : public RendererTest::SceneRendererFixture
{
};

TEST_F(SceneRendererRaceTest, RenderAgainAndAgainDuringAnAsynchronousUpdate)
{
    SceneRenderer renderer(&context(), m_scene);
    RendererTest::EmittedFrames frames(renderer);
    // A canvas large enough that the render thread is busy for a while.
    const RenderParameters parameters = this->parameters({0, 14}, 256, 256);
    // Updates of one progressive run, until its image is final.
    int updates = 0;
    for (; updates < 8; ++updates) {
        ASSERT_TRUE(renderer.render(parameters, nullptr));
        // Until the update is delivered, every call finds it in flight.
        for (int call = 0; call < 1000000 && renderer.isRendering(); ++call)
            ASSERT_TRUE(renderer.render(parameters, nullptr));
        settle();
        if (!renderer.isFrameReady())
            break;
    }
    // A call that comes just after a delivery starts the next update: at
    // least one frame per round.
    ASSERT_GE(frames.frames.size(), std::size_t(updates));
    for (const RenderResult::SPtr& result : frames.frames) {
        ASSERT_TRUE(result->parameters);
        EXPECT_EQ(result->parameters->width, 256u);
        EXPECT_EQ(result->canvases.size(), 2u);
    }
}

} // namespace
