// The listener registries of the scene layer that two threads use at once:
// a watch of a stage's object changes removed on one thread while the
// stage, edited on another, calls it, and a scene handler provider removed
// while another thread's request is in it. A removal returns once no other
// thread runs what it removed. Bounded rounds, no sleeps.

#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneHandlerProvider.h"
#include "scene/SceneLoad/SceneHandlerProviderMgr.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/USDObjectModificationHandler.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdGeomImageable.h"
#include "platform/usd/UsdGeomTokens.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>
#include <string>
#include <thread>

using namespace Ptv::SceneGraph;

namespace {

/// What a watch's callback works on: it ends right after the watch.
struct Watcher
{
    std::atomic<int> calls{0};
    std::atomic<bool> ended{false};
    std::unique_ptr<Ptv::USDTools::USDObjectModificationHandler> watch;
};

TEST(SceneListenerThreadsTest, AWatchRemovedOnOneThreadIsNoLongerCalledOnTheOther)
{
    const UsdStageRefPtr stage = createDefaultUSDStage();
    const UsdPrim prim = stage->DefinePrim(SdfPath("/root/Box"), TfToken("Cube"));
    const SdfPath visibility = Ptv::USDTools::makePropertyPath(prim.GetPath(), UsdGeomTokens->visibility);
    // Keeps the stage's dispatcher of object changes for the whole test.
    Ptv::USDTools::USDObjectModificationHandler keeper(TfWeakPtr<UsdStage>(stage), visibility, [] {});
    std::atomic<bool> done{false};
    std::atomic<int> calledAfterEnd{0};
    std::binary_semaphore editing(0);
    std::thread editor([&] {
        const UsdGeomImageable imageable(prim);
        bool visible = false;
        editing.release();
        while (!done) {
            if (visible)
                imageable.MakeVisible(UsdTimeCode::Default());
            else
                imageable.MakeInvisible(UsdTimeCode::Default());
            visible = !visible;
        }
    });
    editing.acquire();
    int heard = 0;
    for (int round = 0; round < 300; ++round) {
        auto watcher = std::make_unique<Watcher>();
        Watcher* seen = watcher.get();
        watcher->watch = std::make_unique<Ptv::USDTools::USDObjectModificationHandler>(
            TfWeakPtr<UsdStage>(stage), visibility, [seen, &calledAfterEnd] {
                ++seen->calls;
                for (int spin = 0; spin < 2000; ++spin)
                    seen->calls.fetch_add(0);
                // A call still running once the watch was removed counts
                // here (and reads freed memory).
                if (seen->ended)
                    ++calledAfterEnd;
            });
        // The watch goes once it was called: most often while a call runs.
        for (int wait = 0; wait < 100000 && seen->calls == 0; ++wait)
            std::this_thread::yield();
        watcher->watch.reset();
        watcher->ended = true;
        heard += watcher->calls;
        watcher.reset();
    }
    done = true;
    editor.join();
    EXPECT_EQ(calledAfterEnd, 0);
    EXPECT_GT(heard, 0) << "the watches heard the other thread's edits";
}

/// A provider whose request waits until it is told to go on.
class WaitingProvider : public Ptv::SceneLoad::SceneHandlerProvider
{
public:
    std::shared_ptr<Ptv::SceneLoad::SceneHandler> createSceneHandler(const std::string&) override
    {
        entered.release();
        // The removal on the other thread may not end while this runs: it
        // is let try for a while.
        removalMayGo.acquire();
        removalEndedDuringCall = removalEnded.load();
        return nullptr;
    }

    std::binary_semaphore entered{0};
    std::binary_semaphore removalMayGo{0};
    std::atomic<bool> removalEnded{false};
    bool removalEndedDuringCall = false;
};

TEST(SceneListenerThreadsTest, AProviderRemovedWhileARequestRunsInItGoesAfterTheRequest)
{
    Ptv::SceneLoad::SceneHandlerProviderMgr providers({});
    auto provider = std::make_shared<WaitingProvider>();
    providers.addProvider(provider);
    std::thread requester([&] { providers.createSceneHandler("file:/nowhere.usda"); });
    provider->entered.acquire();
    std::thread remover([&] {
        providers.removeProvider(provider);
        provider->removalEnded = true;
    });
    // The remover has had time to start; the request then ends.
    for (int spin = 0; spin < 1000 && !provider->removalEnded; ++spin)
        std::this_thread::yield();
    provider->removalMayGo.release();
    requester.join();
    remover.join();
    EXPECT_FALSE(provider->removalEndedDuringCall);
    EXPECT_TRUE(provider->removalEnded);
    bool listed = false;
    providers.forEachProvider([&](const std::shared_ptr<Ptv::SceneLoad::SceneHandlerProvider>& each) {
        listed = listed || each == provider;
        return true;
    });
    EXPECT_FALSE(listed);
}

} // namespace
