/*
 * Drives a `SceneRenderer` against a scripted SDK and checks the frames, log lines, SDK calls and
 * transactions that come out of it. A render goes through the renderer to the SDK, and its frame
 * comes back through the renderer's signal into `EmittedFrames`, inside `render` on the blocking
 * road and by the time `settle` returns on the asynchronous one. Cases that look at an update in
 * flight hold it through `control()` and must let it go before they can expect its frame. `m_sink`
 * and the counters of `control()` gather over a case, so the cases clear the sink or take a
 * baseline just before the step they measure.
 */
#include "SceneRendererFixture.h"

#include "iray/materials/TransactionGuard.h"
#include "iray/runtime/RemoteConnection.h"
#include "iray/runtime/RenderMode.h"
#include "iray/scene/Camera.h"
#include "iray/scene/IRayRenderTarget.h"
#include "iray/scene/Instance.h"
#include "iray/scene/RenderContextOptions.h"
#include "iray/scene/RenderProgressListener.h"
#include "iray/scene/Scene.h"
#include "iray/scene/SceneRenderer.h"
#include "iray/scene/SceneRendererData.h"
#include "platform/rsdk/SceneElements.h"
#include "tests/module/NumericLocale.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <limits>

using namespace Ptv::IRay;

namespace {

// The counts are plain integers without any locking, so they may be read only when no report can
// be running: the cases here read them after a blocking render has returned or after the renderer
// is destroyed.
class CountingListener final : public RenderProgressListener
{
public:
    void renderingStarted() override { ++started; }
    void renderingFinished() override { ++finished; }
    void progress(double, const char*, const char*) override { ++reports; }
    int started = 0;
    int finished = 0;
    int reports = 0;
};

class SceneRendererTest : public RendererTest::SceneRendererFixture
{
};

TEST_F(SceneRendererTest, Defaults)
{
    // No setter and no render comes before the getters, so these are the values a renderer is
    // built with. The remote connection is there as well, although none was set.
    SceneRenderer renderer(&context(), m_scene);
    EXPECT_EQ(renderer.getRenderMode(), 2);
    EXPECT_EQ(std::string(getRenderModeName(renderer.getRenderMode())), "iray");
    EXPECT_EQ(renderer.getSchedulerMode(), 1);
    EXPECT_EQ(renderer.getUiResponsiveness(), 0.9f);
    // Compared exactly, without a tolerance: the getter has to return the very float that 1.0f /
    // 60.0f gives.
    EXPECT_EQ(renderer.getInteractiveUpdateInterval(), 1.0f / 60.0f);
    EXPECT_EQ(renderer.getBatchUpdateInterval(), 1e36f);
    EXPECT_EQ(renderer.getMinSamplesPerUpdate(), 1);
    EXPECT_EQ(renderer.isBlockingRender(), 0);
    EXPECT_TRUE(renderer.isIdle());
    ASSERT_TRUE(renderer.getRemoteConnection());
}

TEST_F(SceneRendererTest, NoScene)
{
    SceneRenderer renderer(&context(), nullptr);
    // Drops whatever the construction logged, because the check below compares the whole list of
    // messages and not just one of them.
    m_sink->clear();
    EXPECT_FALSE(renderer.render(parameters({0}), nullptr));
    // Both the number and the order of the messages count: first the cause, then the step that
    // failed because of it.
    EXPECT_EQ(m_sink->texts(), (std::vector<std::string>{"Invalid scene (NULL pointer).",
                                                         "Fail to create IRay render context"}));
    EXPECT_TRUE(renderer.isIdle());
}

TEST_F(SceneRendererTest, CanvasKindsAndTarget)
{
    // Mode 6 loses kinds 1 and 3 and keeps 0 and 14 in the order they were asked for, while mode 2
    // keeps the full list. A caller must therefore not expect one canvas for each requested kind
    // in every mode.
    EXPECT_EQ(SceneRendererData::filterCanvasKinds(6, {0, 1, 14, 3}), (std::vector<std::int32_t>{0, 14}));
    EXPECT_EQ(SceneRendererData::filterCanvasKinds(2, {0, 1, 14, 3}), (std::vector<std::int32_t>{0, 1, 14, 3}));

    rsdk::Handle<IRayRenderTarget> target(new IRayRenderTarget(&context()));
    target->setupCanvases({}, 4, 4);
    EXPECT_EQ(target->getCanvasCount(), 0u);
    target->setupCanvases({0, 14}, 4, 4);
    ASSERT_EQ(target->getCanvasCount(), 2u);
    EXPECT_EQ(target->getCanvasName(0), "result");
    // Gamma goes with the kind of the canvas: the displayable result gets 2.2, irradiance holds
    // linear values and gets 1.
    EXPECT_EQ(target->getCanvas(0)->getGamma(), 2.2f);
    EXPECT_EQ(target->getCanvasName(1), "irradiance");
    EXPECT_EQ(target->getCanvas(1)->getGamma(), 1.0f);
    EXPECT_EQ(target->get_canvas_type(1), 14u);
    // With two canvases the valid indices are 0 and 1; the first index past the end gives null
    // instead of reading out of range.
    EXPECT_EQ(target->get_canvas(2), nullptr);
    const auto kept = target->getCanvas(0);
    // The same kinds at the same size leave the canvases as they are, so a repeated setup
    // allocates nothing new for them.
    target->setupCanvases({0, 14}, 4, 4);
    EXPECT_EQ(target->getCanvas(0), kept);
    target->setupCanvases({0, 8}, 4, 4);
    // Kind 0 and the size are unchanged and only the second kind went from 14 to 8, yet the first
    // canvas is a new one too: a changed list of kinds replaces the canvases as a whole.
    EXPECT_NE(target->getCanvas(0), kept);
}

TEST_F(SceneRendererTest, BlockingRenderDeliversAFinalFrame)
{
    SceneRenderer renderer(&context(), m_scene);
    renderer.setBlockingRender(1);
    RendererTest::EmittedFrames frames(renderer);
    std::vector<RenderResult::SPtr>& emitted = frames.frames;
    const auto listener = std::make_shared<CountingListener>();
    renderer.addProgressListener(listener);
    RenderResult::SPtr result;
    ASSERT_TRUE(renderer.render(parameters({0, 14}), &result));
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->success);
    EXPECT_TRUE(result->isFinal);
    // There is no `settle` before this check: a blocking render emits its frame before it returns,
    // and the result it hands out is that same object, not a second one.
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], result);
    ASSERT_EQ(result->canvases.size(), 2u);
    // The canvases follow the order of the requested kinds {0, 14}, so index 1 is irradiance. Its
    // bytes are floats, and element 2 is the third component of the first pixel.
    const float* pixels = reinterpret_cast<const float*>(result->canvases[1]->getPixels());
    EXPECT_EQ(pixels[2], 1.0f) << "irradiance is rendered (0.25, 0.5, 1.0)";
    EXPECT_EQ(result->canvases[0]->getPixels()[0], 255);
    EXPECT_EQ(listener->started, 1);
    EXPECT_EQ(listener->finished, 1);
    EXPECT_EQ(listener->reports, 1);
    // Rendering also writes to the scene: it makes the instance from the parameters the scene's
    // camera and gives that camera the 8 by 4 resolution of the frame.
    EXPECT_EQ(m_scene->getCameraInstance(), m_cameraInstance);
    std::uint64_t x = 0, y = 0;
    ASSERT_TRUE(m_cameraInstance->getCamera()->getResolution(x, y));
    EXPECT_EQ(x, 8u);
    EXPECT_EQ(y, 4u);

    // The run's image is final: the same parameters do nothing.
    EXPECT_TRUE(renderer.render(parameters({0, 14}), nullptr));
    // The repeated call still returns true, so true means that nothing went wrong and not that a
    // new frame was made.
    EXPECT_EQ(emitted.size(), 1u);
    renderer.removeProgressListener(listener.get());
}

TEST_F(SceneRendererTest, AsynchronousUpdatesAreNotFinal)
{
    SceneRenderer renderer(&context(), m_scene);
    RendererTest::EmittedFrames frames(renderer);
    std::vector<RenderResult::SPtr>& emitted = frames.frames;
    // Blocking is off by default, so this call only starts the update; the frame is there once
    // `settle` returns.
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    settle();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(emitted[0]->success);
    EXPECT_FALSE(emitted[0]->isFinal);
    EXPECT_TRUE(renderer.isFrameReady());
    // The run is still open after a frame that is not final, so the same parameters ask for its
    // next update, unlike after a final frame, where they do nothing.
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    settle();
    EXPECT_EQ(emitted.size(), 2u);

    m_sink->clear();
    // The update itself starts well and `render` returns true; the failure comes with the ready
    // callback. It reaches the receivers as a frame with `success` false and `isFinal` true, and
    // it ends the run.
    control()->script_result("IReady_callback::ready", -2);
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    settle();
    ASSERT_EQ(emitted.size(), 3u);
    EXPECT_FALSE(emitted[2]->success);
    EXPECT_TRUE(emitted[2]->isFinal);
    EXPECT_TRUE(m_sink->contains("Another thread is currently rendering using this render context.", 1));
    EXPECT_TRUE(renderer.isIdle());
}

TEST_F(SceneRendererTest, HeldResultsKeepTheirPixels)
{
    SceneRenderer renderer(&context(), m_scene);
    RendererTest::EmittedFrames frames(renderer);
    std::vector<RenderResult::SPtr>& emitted = frames.frames;
    ASSERT_TRUE(renderer.render(parameters({0, 14}), nullptr));
    settle();
    ASSERT_EQ(emitted.size(), 1u);
    // What the holder of the first frame sees, marked.
    const Canvas::SPtr first = emitted[0]->canvases[0];
    // Rendering gives this byte the value 255, so 7 is a mark that an update writing into the same
    // canvas would wipe out.
    first->getPixels()[0] = 7;
    ASSERT_TRUE(renderer.render(parameters({0, 14}), nullptr));
    settle();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(first->getPixels()[0], 7) << "the next update does not write into a held frame";
    ASSERT_EQ(emitted[1]->canvases.size(), 2u);
    EXPECT_NE(emitted[1]->canvases[0], first);
    EXPECT_EQ(emitted[1]->canvases[0]->getPixels()[0], 255);
    EXPECT_EQ(emitted[1]->canvases[0]->getGamma(), 2.2f);
    EXPECT_EQ(reinterpret_cast<const float*>(emitted[1]->canvases[1]->getPixels())[2], 1.0f);

    // Nobody holds the frames any more: the next update renders in place.
    const Canvas* live = emitted[1]->canvases[0].get();
    // `emitted` is a reference to the collector's own list, so clearing it drops the collector's
    // hold on both frames.
    emitted.clear();
    ASSERT_TRUE(renderer.render(parameters({0, 14}), nullptr));
    settle();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0]->canvases[0].get(), live);
}

TEST_F(SceneRendererTest, ListenersMayAskForTheStateWhenTheRunEnds)
{
    SceneRenderer renderer(&context(), m_scene);
    renderer.setBlockingRender(1);
    /// Asks the renderer for its state when it hears of the end.
    class AskingListener final : public RenderProgressListener
    {
    public:
        explicit AskingListener(SceneRenderer& renderer) : m_renderer(renderer) {}
        void renderingStarted() override {}
        // Asks from inside the callback, where the renderer must already count as idle. A renderer
        // that told its listeners before changing its state would record false here.
        void renderingFinished() override { idleAtTheEnd.push_back(m_renderer.isIdle()); }
        void progress(double, const char*, const char*) override {}
        std::vector<bool> idleAtTheEnd;

    private:
        // Only a reference, so the renderer has to outlive each call made to the listener.
        SceneRenderer& m_renderer;
    };
    const auto listener = std::make_shared<AskingListener>(renderer);
    renderer.addProgressListener(listener);
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    // Comparing the whole vector checks two things at once: the end was announced exactly once,
    // and the renderer was idle at that moment.
    EXPECT_EQ(listener->idleAtTheEnd, std::vector<bool>{true});
    renderer.removeProgressListener(listener.get());
}

TEST_F(SceneRendererTest, OptionsAreWrittenOnlyWhenChanged)
{
    SceneRenderer renderer(&context(), m_scene);
    renderer.setBlockingRender(1);
    // This first run gives the renderer a render context, so that the setters below write their
    // options at once and a refused write shows up in the log.
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    QObject receiver;
    int stamps = 0;
    QObject::connect(&context(), &Context::signalTransactionTimeStampChanged, &receiver, [&] { ++stamps; });
    // 0.9 and 1 are the values already in place, so neither setter opens a transaction and the
    // stamp count stays 0.
    renderer.setUiResponsiveness(0.9f);
    renderer.setSchedulerMode(1);
    EXPECT_EQ(stamps, 0);
    renderer.setUiResponsiveness(0.5f);
    EXPECT_EQ(stamps, 1);
    // NaN compares unequal to every value, so it counts as a change and is written, which brings
    // the second stamp.
    renderer.setUiResponsiveness(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(stamps, 2);

    m_sink->clear();
    control()->script_result("IRender_context::set_option", -7);
    // The option holds NaN by now, so 0.9 is a change again and its write is attempted; with 0.9
    // still in place the setter would skip it and the scripted refusal would wait for some later
    // write.
    renderer.setUiResponsiveness(0.9f);
    EXPECT_TRUE(m_sink->contains("Fail to set option 'ui_responsiveness' to '0.900000'", 1));
    control()->script_result("IRender_context::set_option", -7);
    renderer.setMinSamplesPerUpdate(4);
    EXPECT_TRUE(m_sink->contains("Fail to set option 'min_samples_per_update' to '4'", 1));

    // The security token is never logged.
    renderer.setRenderMode(5);
    auto connection = std::make_shared<RemoteConnection>();
    connection->setSecurityToken("secret-token");
    connection->setBridgeAddress("wss://node7:443/bridge");
    renderer.setRemoteConnection(connection);
    // Puts the options of the first connection in place, so that the next connection is compared
    // with them and its equal bridge address is not written.
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    // Only the token differs: its write is the one refused.
    control()->script_result("IRender_context::set_option", -7);
    auto other = std::make_shared<RemoteConnection>();
    other->setSecurityToken("secret-token-2");
    other->setBridgeAddress("wss://node7:443/bridge");
    m_sink->clear();
    renderer.setRemoteConnection(other);
    // The message for this option names it without a value, unlike those of the other options
    // above. Since the full list is compared, no further message can carry the token either.
    EXPECT_EQ(m_sink->texts(), std::vector<std::string>{"Fail to set option 'bridge_security_token'"});
}

// The value of a refused float option is logged in the classic form also
// under a locale whose decimal point is a comma.
TEST_F(SceneRendererTest, ARefusedFloatOptionIsLoggedTheSameUnderEveryLocale)
{
    SceneRenderer renderer(&context(), m_scene);
    renderer.setBlockingRender(1);
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    const struct
    {
        const char* locale;
        float value;
        // Both values are exact in binary, so six decimals show them without rounding. They also
        // differ from each other and from the default 0.9; an equal value would not be written,
        // and nothing would be refused or logged.
        const char* logged;
    } cases[] = {{numericLocales[0], 0.25f, "0.250000"}, {numericLocales[1], 0.75f, "0.750000"}};
    for (const auto& c : cases) {
        NumericLocale scope(c.locale);
        // Stops the case when the locale is not installed: the point would then be the decimal
        // separator anyway, and the check would pass without proving anything.
        ASSERT_TRUE(scope.isActive()) << c.locale << " (scripts/install-deps.sh makes it)";
        m_sink->clear();
        control()->script_result("IRender_context::set_option", -7);
        renderer.setUiResponsiveness(c.value);
        EXPECT_EQ(m_sink->texts(),
                  std::vector<std::string>{std::string("Fail to set option 'ui_responsiveness' to '") + c.logged + "'"})
            << c.locale;
    }
}

TEST_F(SceneRendererTest, ContextOptionsAccessor)
{
    SceneRenderer renderer(&context(), m_scene);
    renderer.setBlockingRender(1);
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    // A fresh context through the scene for direct access.
    TransactionGuard guard(context());
    const rsdk::Handle<rsdk::IInterface> element(guard->edit("render_scene"));
    const rsdk::Handle<rsdk::IScene> scene(static_cast<rsdk::IScene*>(element->get_interface(rsdk::Iid::Scene)));
    std::int32_t error = 0;
    const rsdk::Handle<rsdk::IRender_context> renderContext(scene->create_render_context(guard.get(), "iray", &error));
    ASSERT_TRUE(renderContext);
    RenderContextOptions options(&context(), renderContext.get());
    // A value that is no mode, so a getter that left its argument alone would be noticed.
    std::int32_t mode = -1;
    EXPECT_TRUE(options.getSchedulerMode(mode));
    EXPECT_EQ(mode, 0) << "a new context schedules in batch";
    // The string setter takes any text for this option, and the names are case-sensitive: "Batch"
    // is stored but matches no mode, so the getter returns false and still sets its argument, to
    // 2.
    EXPECT_TRUE(options.setStringOption("scheduler_mode", "Batch"));
    EXPECT_FALSE(options.getSchedulerMode(mode));
    EXPECT_EQ(mode, 2);
    // A number outside the known modes is not refused: 7 is written as "batch", the same as mode
    // 0, and the call returns true.
    EXPECT_TRUE(options.setSchedulerMode(7));
    std::string text;
    EXPECT_TRUE(options.getStringOption("scheduler_mode", text));
    EXPECT_EQ(text, "batch");
    EXPECT_TRUE(options.setSchedulerMode(1));
    EXPECT_TRUE(options.getSchedulerMode(mode));
    EXPECT_EQ(mode, 1);
    std::uint32_t lag = 0;
    EXPECT_TRUE(options.getUint32Option("video_maxlag", lag));
    EXPECT_EQ(lag, 3u);
    float value = 0;
    // The option was just read as an unsigned integer; asking for it as a float fails instead of
    // converting it.
    EXPECT_FALSE(options.getFloat32Option("video_maxlag", value));
}

// Updates still in flight: the stand-in holds an asynchronous update until
// the test lets it go, so `render`, `stop` and the destructor meet it for
// real.

TEST_F(SceneRendererTest, SameParametersDuringAnUpdateMakeNoSDKCall)
{
    SceneRenderer renderer(&context(), m_scene);
    RendererTest::EmittedFrames frames(renderer);
    std::vector<RenderResult::SPtr>& emitted = frames.frames;
    ASSERT_TRUE(control()->hold_renders(true, false));
    // The baseline is taken before the first render, so calls + 1 is the held update and calls + 2
    // the one after it.
    const std::size_t calls = control()->render_calls();
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    EXPECT_EQ(control()->render_calls(), calls + 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(renderer.render(parameters({0}), nullptr));
        EXPECT_TRUE(renderer.isRendering());
    }
    EXPECT_EQ(control()->render_calls(), calls + 1) << "no SDK call while the update runs";
    ASSERT_TRUE(control()->hold_renders(false, false));
    settle();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_TRUE(emitted[0]->success);
    EXPECT_TRUE(renderer.isFrameReady());

    // The next update of the run: unchanged parameters are the same
    // object, the one the first frame was delivered with.
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    EXPECT_EQ(control()->render_calls(), calls + 2);
    settle();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[1]->parameters, emitted[0]->parameters);
}

TEST_F(SceneRendererTest, ChangedParametersDuringAnUpdateWaitForItThenRestart)
{
    SceneRenderer renderer(&context(), m_scene);
    RendererTest::EmittedFrames frames(renderer);
    std::vector<RenderResult::SPtr>& emitted = frames.frames;
    ASSERT_TRUE(control()->hold_renders(true, false));
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    // Taken after the first update has started, so the one further call expected below belongs to
    // the new run alone.
    const std::size_t calls = control()->render_calls();
    // While the stop waits, the update is let go and delivered.
    int pauses = 0;
    // Called on this thread from within the second `render`, while that waits for the held update.
    // Letting go here proves that the wait really took place, and it also frees the update of the
    // new run, which `settle` then waits for.
    renderer.setPollingPause([&](std::chrono::milliseconds) {
        ++pauses;
        control()->hold_renders(false, false);
        control()->wait_for_threads();
    });
    ASSERT_TRUE(renderer.render(parameters({0}, 16, 8), nullptr));
    EXPECT_GE(pauses, 1) << "the stop waited for the update";
    EXPECT_EQ(control()->render_calls(), calls + 1) << "then a new run began";
    settle();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_TRUE(emitted[0]->success) << "the first update ended by itself, not cancelled";
    // The frames come in the order of their runs, and each keeps the parameters it was rendered
    // with: width 8 for the old run, 16 for the new one.
    EXPECT_EQ(emitted[0]->parameters->width, 8u);
    EXPECT_EQ(emitted[1]->parameters->width, 16u);
    EXPECT_EQ(emitted[1]->canvases[0]->getWidth(), 16u);
}

TEST_F(SceneRendererTest, DestructionDuringAnUpdateWaitsForIt)
{
    // The listener and the count live outside the inner block, because they are read after the
    // renderer's destructor has run.
    const auto listener = std::make_shared<CountingListener>();
    std::size_t committed = 0;
    {
        SceneRenderer renderer(&context(), m_scene);
        renderer.addProgressListener(listener);
        ASSERT_TRUE(control()->hold_renders(true, false));
        ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
        // Read once `render` has returned, so transactions committed while the run was being set
        // up are not counted and the difference of one is the run's own.
        committed = control()->transactions_committed();
        // Set last, so it is the wait in the destructor that calls it. It lets the update go and
        // waits for the SDK's threads, after which the destructor can end the run.
        renderer.setPollingPause([&](std::chrono::milliseconds) {
            control()->hold_renders(false, false);
            control()->wait_for_threads();
        });
    }
    EXPECT_EQ(listener->started, 1);
    EXPECT_EQ(listener->finished, 1);
    EXPECT_EQ(control()->transactions_committed(), committed + 1) << "the run ended after its update";
    // The fixture's tear-down finds every handle of the SDK released.
}

TEST_F(SceneRendererTest, StopAfterItsLimitsKeepsTheRunUntilTheUpdateReturns)
{
    SceneRenderer renderer(&context(), m_scene);
    // The limits pass without waiting, and the update does not end when
    // cancelled.
    renderer.setPollingPause([](std::chrono::milliseconds) {});
    ASSERT_TRUE(control()->hold_renders(true, false));
    ASSERT_TRUE(renderer.render(parameters({0}), nullptr));
    const std::size_t committed = control()->transactions_committed();
    m_sink->clear();
    // True even though the update is still running: the stop gives up waiting and logs that, but
    // leaves the transaction open, since committing it now would take it from under the SDK.
    EXPECT_TRUE(renderer.stop());
    EXPECT_TRUE(m_sink->contains("The renderer did not stop rendering", 1));
    EXPECT_EQ(control()->transactions_committed(), committed) << "the SDK still renders with the run's transaction";

    ASSERT_TRUE(control()->hold_renders(false, false));
    settle();
    EXPECT_FALSE(m_sink->contains("Another thread is currently rendering using this render context.", 1))
        << "the update found its transaction open";
    EXPECT_TRUE(renderer.isIdle());
    EXPECT_TRUE(renderer.stop());
    // Counted after a second stop on the idle renderer, so exactly one more commit also shows that
    // the run's end is not carried out twice.
    EXPECT_EQ(control()->transactions_committed(), committed + 1) << "committed once the update returned";
}

} // namespace
