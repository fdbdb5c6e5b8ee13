// Progress listeners that act on the renderer from inside their calls: a
// one-shot listener that removes itself, a listener that adds another, one
// that removes a listener later in the same round, and a cancel button
// that stops the run from a progress report. Each runs on the blocking road
// (the calls come on the caller's thread, inside `render`) and on the
// asynchronous one (they come on the SDK's render thread).
#include "SceneRendererFixture.h"

#include "iray/scene/RenderProgressListener.h"

#include <atomic>
#include <functional>
#include <memory>

using namespace Ptv::IRay;

namespace {

/// Counts its calls and runs what a case gives it on each.
class ActingListener final : public RenderProgressListener
{
public:
    void renderingStarted() override
    {
        ++started;
        if (onStarted)
            onStarted(*this);
    }
    void renderingFinished() override
    {
        ++finished;
        if (onFinished)
            onFinished(*this);
    }
    void progress(double, const char*, const char*) override
    {
        ++reports;
        if (onProgress)
            onProgress(*this);
    }

    std::atomic<int> started{0};
    std::atomic<int> finished{0};
    std::atomic<int> reports{0};
    std::function<void(ActingListener&)> onStarted;
    std::function<void(ActingListener&)> onFinished;
    std::function<void(ActingListener&)> onProgress;
};

/// The blocking flag of the renderer under test.
class SceneRendererListenersTest : public RendererTest::SceneRendererFixture,
                                   public ::testing::WithParamInterface<int>
{
protected:
    /// A renderer on the road of the case whose waits count their pauses
    /// and never sleep; its runs end with their first frame unless they
    /// are to take several updates.
    std::unique_ptr<SceneRenderer> makeRenderer(bool severalUpdates = false)
    {
        auto renderer = std::make_unique<SceneRenderer>(&context(), m_scene);
        renderer->setBlockingRender(GetParam());
        if (!severalUpdates)
            renderer->setMinSamplesPerUpdate(1 << 20);
        renderer->setPollingPause([this](std::chrono::milliseconds) { ++m_pauses; });
        return renderer;
    }
    /// One update: the blocking render, or the asynchronous one until it
    /// is delivered.
    bool update(SceneRenderer& renderer, const RenderParameters& parameters)
    {
        const bool rendered = renderer.render(parameters, nullptr);
        settle();
        return rendered;
    }
    /// Updates until the run's image is final (a few at most).
    void renderToTheEnd(SceneRenderer& renderer, const RenderParameters& parameters)
    {
        for (int i = 0; i < 16; ++i) {
            ASSERT_TRUE(update(renderer, parameters));
            if (renderer.isIdle())
                return;
        }
        FAIL() << "the run did not end";
    }

    std::atomic<int> m_pauses{0};
};

TEST_P(SceneRendererListenersTest, OneShotListenerRemovesItselfWhenTheRunEnds)
{
    const auto renderer = makeRenderer();
    const auto oneShot = std::make_shared<ActingListener>();
    const auto staying = std::make_shared<ActingListener>();
    oneShot->onFinished = [&renderer](ActingListener& self) { renderer->removeProgressListener(&self); };
    renderer->addProgressListener(oneShot);
    renderer->addProgressListener(staying);
    renderToTheEnd(*renderer, parameters({0}));
    EXPECT_EQ(oneShot->finished, 1);
    EXPECT_EQ(staying->finished, 1) << "the listener after the removed one is still told";

    // A second run reaches only the listener that stayed.
    renderToTheEnd(*renderer, parameters({0}, 16, 8));
    EXPECT_EQ(oneShot->started, 1);
    EXPECT_EQ(oneShot->finished, 1);
    EXPECT_EQ(staying->started, 2);
    EXPECT_EQ(staying->finished, 2);
    renderer->removeProgressListener(staying.get());
}

TEST_P(SceneRendererListenersTest, ListenerAddsAnotherWhenTheRunStarts)
{
    const auto renderer = makeRenderer();
    const auto adding = std::make_shared<ActingListener>();
    const auto added = std::make_shared<ActingListener>();
    adding->onStarted = [&renderer, &added](ActingListener&) { renderer->addProgressListener(added); };
    renderer->addProgressListener(adding);
    renderToTheEnd(*renderer, parameters({0}));
    EXPECT_EQ(added->started, 0) << "a listener added during a round joins from the next one";
    EXPECT_GE(added->reports, 1);
    EXPECT_EQ(added->finished, 1);
    renderer->removeProgressListener(adding.get());
    renderer->removeProgressListener(added.get());
}

TEST_P(SceneRendererListenersTest, ListenerRemovedDuringARoundIsNotCalledAfterwards)
{
    const auto renderer = makeRenderer();
    const auto first = std::make_shared<ActingListener>();
    const auto second = std::make_shared<ActingListener>();
    first->onProgress = [&renderer, &second](ActingListener&) { renderer->removeProgressListener(second.get()); };
    renderer->addProgressListener(first);
    renderer->addProgressListener(second);
    renderToTheEnd(*renderer, parameters({0}));
    EXPECT_GE(first->reports, 1);
    EXPECT_EQ(second->started, 1);
    EXPECT_EQ(second->reports, 0) << "removed before its turn in the round";
    EXPECT_EQ(second->finished, 0);
    renderer->removeProgressListener(first.get());
}

TEST_P(SceneRendererListenersTest, StopFromAProgressReportEndsTheRunWithoutWaiting)
{
    // A run of several updates, which the stop ends after the first.
    const auto renderer = makeRenderer(true);
    RendererTest::EmittedFrames frames(*renderer);
    const auto cancelButton = std::make_shared<ActingListener>();
    cancelButton->onProgress = [&renderer](ActingListener&) { EXPECT_TRUE(renderer->stopRendering()); };
    renderer->addProgressListener(cancelButton);
    const std::size_t committed = control()->transactions_committed();
    ASSERT_TRUE(update(*renderer, parameters({0})));
    EXPECT_EQ(m_pauses, 0) << "the stop did not wait for the update it was called from";
    EXPECT_TRUE(renderer->isIdle());
    EXPECT_EQ(cancelButton->started, 1);
    EXPECT_EQ(cancelButton->finished, 1);
    ASSERT_FALSE(frames.frames.empty());
    EXPECT_TRUE(frames.frames.back()->isFinal) << "no further update follows in the stopped run";

    // The run is over: the same parameters start a new one.
    cancelButton->onProgress = nullptr;
    const std::size_t calls = control()->render_calls();
    ASSERT_TRUE(update(*renderer, parameters({0})));
    EXPECT_EQ(control()->render_calls(), calls + 1);
    EXPECT_GE(control()->transactions_committed(), committed + 1) << "the stopped run's transaction was committed";
    EXPECT_EQ(cancelButton->started, 2);
    EXPECT_EQ(m_pauses, 0);
    renderer->removeProgressListener(cancelButton.get());
}

TEST_P(SceneRendererListenersTest, StopWhenTheRunStartsRendersNothing)
{
    const auto renderer = makeRenderer();
    const auto listener = std::make_shared<ActingListener>();
    listener->onStarted = [&renderer](ActingListener&) { renderer->stop(); };
    renderer->addProgressListener(listener);
    const std::size_t calls = control()->render_calls();
    EXPECT_FALSE(update(*renderer, parameters({0})));
    EXPECT_EQ(control()->render_calls(), calls) << "the stopped run made no render call";
    EXPECT_TRUE(renderer->isIdle());
    EXPECT_EQ(listener->started, 1);
    EXPECT_EQ(listener->finished, 1);
    EXPECT_EQ(m_pauses, 0);
    renderer->removeProgressListener(listener.get());
}

INSTANTIATE_TEST_SUITE_P(Roads, SceneRendererListenersTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Blocking" : "Asynchronous");
                         });

} // namespace
