// Progress listeners that act on the renderer from inside their calls: a
// one-shot listener that removes itself, a listener that adds another, one
// that removes a listener later in the same round, and a cancel button
// that stops the run from a progress report. Each runs on the blocking road
// (the calls come on the caller's thread, inside `render`) and on the
// asynchronous one (they come on the SDK's render thread). The renderer's
// RenderProgressRelay makes these calls.
#include "SceneRendererFixture.h"

#include "iray/runtime/Context.h"
#include "iray/scene/RenderProgressListener.h"
#include "support/AnnouncementSlotEdits.h"

#include <atomic>
#include <thread>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <tuple>
#include <utility>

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

// A progress display on the asynchronous road: the report's listener (on
// the SDK's thread) waits for the owner's thread, as a blocking queued call
// to it does, while the owner stops the run. The stop's end of the run does
// not wait for the report's round: the listener hears the end once its
// report returned. Bounded: a listener that waited in vain fails the test.
TEST_P(SceneRendererListenersTest, AStopDoesNotWaitForAReportsListenerWaitingForTheStoppingThread)
{
    if (GetParam())
        GTEST_SKIP() << "a blocking render reports on the owner's thread";
    auto renderer = makeRenderer(true);
    const auto display = std::make_shared<ActingListener>();
    std::atomic<bool> armed{true}, inside{false}, stopped{false}, waitedInVain{false};
    display->onProgress = [&](ActingListener&) {
        if (!armed.exchange(false))
            return;
        inside = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!stopped.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (!stopped.load())
            waitedInVain = true;
    };
    renderer->addProgressListener(display);
    ASSERT_TRUE(renderer->render(parameters({0}), nullptr));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!inside.load() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(inside.load()) << "no report came";
    EXPECT_TRUE(renderer->stop());
    stopped = true;
    settle();
    EXPECT_FALSE(waitedInVain.load()) << "the stop waited for the report's round, whose listener waited for it";
    renderer->removeProgressListener(display.get());
    EXPECT_EQ(display->started.load(), 1);
    EXPECT_EQ(display->finished.load(), 1) << "the listener did not hear the end of the stopped run";
    renderer.reset();
    settle();
    EXPECT_EQ(control()->transactions_created(), control()->transactions_committed() + control()->transactions_aborted())
        << "a transaction was left open";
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

TEST_P(SceneRendererListenersTest, ResetFromAReportEndsTheRunWithoutAFrame)
{
    if (!GetParam())
        GTEST_SKIP() << "an asynchronous render reports on the SDK's thread, where no reset is made";
    const auto renderer = makeRenderer(true);
    RendererTest::EmittedFrames frames(*renderer);
    const auto resetting = std::make_shared<ActingListener>();
    bool once = false;
    resetting->onProgress = [&renderer, &once](ActingListener&) {
        if (!std::exchange(once, true))
            renderer->reset();
    };
    renderer->addProgressListener(resetting);
    RenderResult::SPtr result;
    EXPECT_FALSE(renderer->render(parameters({0}, 8, 4), &result)) << "the run was reset under the render";
    EXPECT_FALSE(result);
    for (const RenderResult::SPtr& frame : frames.frames) {
        ASSERT_TRUE(frame);
        EXPECT_TRUE(frame->parameters) << "a frame was delivered without the parameters it was rendered with";
    }
    EXPECT_TRUE(renderer->isIdle());

    resetting->onProgress = nullptr;
    renderToTheEnd(*renderer, parameters({0}, 8, 4));
    ASSERT_FALSE(frames.frames.empty());
    EXPECT_TRUE(frames.frames.back()->success);
    EXPECT_TRUE(frames.frames.back()->parameters);
    renderer->removeProgressListener(resetting.get());
}

TEST_P(SceneRendererListenersTest, AThrowingSlotOfACountedOpeningFailsTheRun)
{
    // Each counted opening of a first render in turn: the camera's and the
    // render context's writes, the render context's own, the run's.
    for (int failing = 0; failing < 4; ++failing) {
        SCOPED_TRACE(failing);
        auto renderer = makeRenderer();
        int openings = 0;
        QObject receiver;
        QObject::connect(&context(), &Context::signalTransactionTimeStampChanged, &receiver, [&openings, failing] {
            if (openings++ == failing)
                throw std::runtime_error("a slot failed");
        });
        m_sink->clear();
        bool rendered = true;
        EXPECT_NO_THROW(rendered = renderer->render(parameters({0}, 8, 4), nullptr));
        settle();
        EXPECT_FALSE(rendered) << "the run failed";
        EXPECT_GT(openings, failing);
        EXPECT_TRUE(m_sink->contains("A listener of the renderer failed: a slot failed"))
            << "the contained exception was not logged";
        QObject::disconnect(&context(), nullptr, &receiver, nullptr);
        renderToTheEnd(*renderer, parameters({0}, 8, 4));
        renderer.reset();
        settle();
        EXPECT_EQ(control()->transactions_created(),
                  control()->transactions_committed() + control()->transactions_aborted())
            << "a transaction was left open";
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, SceneRendererListenersTest, ::testing::Values(1, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param ? "Blocking" : "Asynchronous");
                         });

/// Where a listener of the renderer is called in a run.
enum class Delivery { Started, Report, Finished, Frame };

const struct
{
    const char* name;
    Delivery delivery;
} deliveries[] = {{"OnStart", Delivery::Started},
                  {"OnReport", Delivery::Report},
                  {"AtTheEnd", Delivery::Finished},
                  {"OnceTheFrameIsIn", Delivery::Frame}};

/// The road, the delivery point and the listener action of a case.
using ActionCase = std::tuple<int, std::size_t, std::size_t>;

class SceneRendererListenerActionsTest : public RendererTest::SceneRendererFixture,
                                         public ::testing::WithParamInterface<ActionCase>
{
protected:
    bool blocking() const { return std::get<0>(GetParam()) != 0; }
    Delivery delivery() const { return deliveries[std::get<1>(GetParam())].delivery; }
    const TestSupport::AnnouncementSlotEdit& action() const
    {
        return TestSupport::listenerActions().at(std::get<2>(GetParam()));
    }
    /// Whether the listener is called on the owner's thread: every call of
    /// a blocking render; of an asynchronous one the start (in `render`)
    /// and the frame (queued to the renderer's thread).
    bool onOwnersThread() const
    {
        return blocking() || delivery() == Delivery::Started || delivery() == Delivery::Frame;
    }
};

} // namespace

// A listener of every delivery point, on both roads, does each listener
// action once: the process lives and reads no freed memory (a listener
// ending the renderer from its start, a report, the end or the frame's
// delivery crashed it; run under valgrind and the sanitizers), every run's
// transaction is committed, the listeners hear each start's end, a
// listener's exception ends the run as a failed one with the exception's
// text logged (it wedged the blocking renderer in `Rendering` with the
// run's transaction open, and ended the process from the SDK's thread),
// and a renderer left is usable: its next run delivers a final frame.
TEST_P(SceneRendererListenerActionsTest, TheRendererSurvivesWhatItsListenersDo)
{
    const TestSupport::AnnouncementSlotEdit& edit = action();
    SCOPED_TRACE("the listeners of the renderer's RenderProgressRelay, and its frame receivers");
    if (!blocking() && delivery() == Delivery::Frame && edit.throwsOut)
        GTEST_SKIP() << "the asynchronous frame reaches its receiver from Qt's queued call, where none of the "
                        "renderer's code is on the stack: the exception goes to whoever runs the event loop";
    const std::size_t abortedBefore = control()->transactions_aborted();
    auto holder = std::make_shared<std::unique_ptr<SceneRenderer>>(std::make_unique<SceneRenderer>(&context(), m_scene));
    SceneRenderer& renderer = **holder;
    renderer.setBlockingRender(blocking() ? 1 : 0);
    renderer.setMinSamplesPerUpdate(1 << 20); // a run of one update
    renderer.setPollingPause([](std::chrono::milliseconds) {});
    RendererTest::EmittedFrames frames(renderer);

    const auto acting = std::make_shared<ActingListener>();
    const auto other = std::make_shared<ActingListener>();
    const auto added = std::make_shared<ActingListener>();
    renderer.addProgressListener(acting);
    renderer.addProgressListener(other);
    const RenderParameters first = parameters({0});

    auto world = std::make_shared<TestSupport::AnnouncementWorld>();
    world->dropEmitter = [holder] { holder->reset(); };
    world->addSibling = [holder, added] {
        if (*holder)
            (*holder)->addProgressListener(added);
    };
    world->removeSibling = [holder, other] {
        if (*holder) {
            EXPECT_TRUE((*holder)->removeProgressListener(other.get()));
        }
    };
    if (onOwnersThread()) {
        world->emitAgain = [holder, first] {
            if (*holder) {
                EXPECT_TRUE((*holder)->render(first, nullptr)) << "a render inside the run does nothing";
            }
        };
    }
    // Another thread uses the renderer while the listener waits for it: it
    // reads the state and adds and removes a listener of its own (what a
    // listener may do from the SDK's threads); none of it waits for the
    // listener's call.
    const auto spare = std::make_shared<ActingListener>();
    world->waitForOther = TestSupport::waitForOtherThread(std::make_shared<TestSupport::OtherThreadWait>(), [holder, spare] {
        SceneRenderer& used = **holder;
        (void)used.isIdle();
        (void)used.isRendering();
        (void)used.isFrameReady();
        used.addProgressListener(spare);
        EXPECT_TRUE(used.removeProgressListener(spare.get()));
    });
    QObject frameReceiver;
    QMetaObject::Connection frameConnection;
    std::atomic<bool> acted{false};
    const auto act = [&, world] {
        if (acted.exchange(true))
            return;
        edit.edit(*world, [&, holder] {
            if (delivery() == Delivery::Frame) {
                QObject::disconnect(frameConnection);
            } else if (*holder) {
                EXPECT_TRUE((*holder)->removeProgressListener(acting.get()));
            }
        });
    };
    switch (delivery()) {
    case Delivery::Started:
        acting->onStarted = [act](ActingListener&) { act(); };
        break;
    case Delivery::Report:
        acting->onProgress = [act](ActingListener&) { act(); };
        break;
    case Delivery::Finished:
        acting->onFinished = [act](ActingListener&) { act(); };
        break;
    case Delivery::Frame:
        frameConnection = QObject::connect(&renderer, &SceneRenderer::signalImageRendered, &frameReceiver,
                                           [act](const RenderResult::SPtr&) { act(); });
        break;
    }

    const bool rendered = renderer.render(first, nullptr);
    settle();
    ASSERT_TRUE(acted.load()) << "the listener was not called there";
    const bool removedActing = std::string(edit.name) == "revokes itself";
    const bool removedOther = std::string(edit.name) == "removes a sibling";
    const auto heardEachEnd = [&] {
        if (!removedActing) {
            EXPECT_EQ(acting->started.load(), acting->finished.load());
        }
        if (!removedOther) {
            EXPECT_EQ(other->started.load(), other->finished.load());
        }
    };
    const auto ranBalanced = [&] {
        EXPECT_EQ(control()->transactions_created(),
                  control()->transactions_committed() + control()->transactions_aborted())
            << "a transaction was left open";
        EXPECT_EQ(control()->transactions_aborted(), abortedBefore) << "the run's transaction was not committed";
    };

    if (!*holder) {
        // Ended by its listener: the update ended the run.
        EXPECT_TRUE(edit.endsEmitter);
        heardEachEnd();
        ranBalanced();
        return;
    }
    if (edit.throwsOut) {
        EXPECT_TRUE(m_sink->containsPrefix(std::string("A listener of the renderer failed: ")
                                           + TestSupport::listenerFailureText()));
        const bool failedFrame = !frames.frames.empty() && !frames.frames.back()->success;
        EXPECT_TRUE(!rendered || failedFrame) << "the run did not end as a failed one";
        if (!frames.frames.empty()) {
            EXPECT_TRUE(frames.frames.back()->isFinal);
        }
    }
    EXPECT_TRUE(renderer.isIdle());
    heardEachEnd();

    // Usable: a new run delivers a final frame.
    const std::size_t delivered = frames.frames.size();
    for (int i = 0; i < 4 && (frames.frames.size() == delivered || !frames.frames.back()->isFinal); ++i) {
        EXPECT_TRUE(renderer.render(parameters({0}, 16, 8), nullptr));
        settle();
    }
    ASSERT_GT(frames.frames.size(), delivered);
    EXPECT_TRUE(frames.frames.back()->success);
    EXPECT_TRUE(frames.frames.back()->isFinal);
    EXPECT_TRUE(renderer.isIdle());
    heardEachEnd();
    holder->reset();
    ranBalanced();
}

INSTANTIATE_TEST_SUITE_P(
    Roads, SceneRendererListenerActionsTest,
    ::testing::Combine(::testing::Values(1, 0), ::testing::Range<std::size_t>(0, std::size(deliveries)),
                       ::testing::Range<std::size_t>(0, TestSupport::listenerActions().size())),
    [](const ::testing::TestParamInfo<ActionCase>& info) {
        return std::string(std::get<0>(info.param) ? "Blocking" : "Asynchronous")
               + deliveries[std::get<1>(info.param)].name + "_"
               + TestSupport::tableCaseName(TestSupport::listenerActions().at(std::get<2>(info.param)).name);
    });
