/*
 * Exercises a registry that ties scene ids to handlers and loads their scenes on request, alone
 * and under several threads. A registration lasts as long as its token, while a loaded scene lasts
 * only as long as a caller holds it. Changes are announced through two signals, which the fixture
 * writes to a list of strings in order of arrival. Fake handlers count their loads and run a hook
 * in the middle of one, so a test can unregister, throw, nest a load or block at that very point.
 * Threaded tests pair the hook with semaphores or counters to fix the order of steps.
 */
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneMgr.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QPointer>
#include <QTemporaryDir>
#include <QThread>

#include "scene/SceneLoad/SceneHandlerProvider.h"
#include "scene/SceneLoad/UrlSceneHandler.h"
#include "scene/UsdFixtureBuilder.h"
#include "scene/sync/USDStageSettings.h"
#include "support/AnnouncementSlotEdits.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <semaphore>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using Ptv::SceneGraph::Scene;
using Ptv::SceneLoad::SceneHandler;
using Ptv::SceneLoad::SceneId;
using Ptv::SceneLoad::SceneMgr;
using Ptv::Usd::UsdGeomMesh;
using Ptv::Usd::UsdStageRefPtr;

namespace {

/// Makes a new scene per load and counts the loads; `duringLoad` runs
/// inside each load.
class CountingSceneHandler : public SceneHandler
{
public:
    // Differs from 0, the registry's answer for an id it does not know.
    std::uint64_t computeContentHash() const override { return 42; }
    bool isValid() override { return valid; }
    std::shared_ptr<Scene> loadScene(const Ptv::SceneGraph::Options&, const QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>&,
                                     const QSharedPointer<Ptv::Core::AbstractProgressManager>&) override
    {
        // Counted before the hook, so a load that throws counts as well.
        ++loads;
        // Runs on the loading thread, before the scene exists; an exception thrown here leaves
        // loadScene.
        if (duringLoad)
            duringLoad();
        return std::make_shared<Scene>();
    }
    // Emits on the calling thread, as if the source of the scene had changed.
    void announceNewVersion() { Q_EMIT newVersionAvailable(); }

    // Not atomic: tests that load on other threads read it after joining them.
    int loads = 0;
    // When false, invalidating the scene has no effect and announces nothing.
    bool valid = true;
    std::function<void()> duringLoad;
};

/// A registry with its announcements recorded.
class SceneMgrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Connected without a receiver object, so the lambda runs on whichever thread emits. The
        // list has no lock: a test must not let two threads announce at once.
        QObject::connect(&registry, &SceneMgr::sceneIsLoadedChanged,
                         [this](const SceneId& id, bool loaded) { events.push_back((loaded ? "loaded " : "gone ") + id); });
        QObject::connect(&registry, &SceneMgr::sceneInvalidated,
                         [this](const SceneId& id) { events.push_back("invalidated " + id); });
    }

    SceneMgr registry;
    std::vector<std::string> events;
};

} // namespace

/// A handler whose questions run `duringQuestion`.
class AskedSceneHandler : public CountingSceneHandler
{
public:
    std::uint64_t computeContentHash() const override
    {
        duringQuestion();
        return 7;
    }
    bool isValid() override
    {
        duringQuestion();
        return true;
    }

    // Must be set before the registry asks anything, since calling an empty std::function throws.
    std::function<void()> duringQuestion;
};

// A handler asked for its hash or its validity may wait for another thread
// that uses the registry: the registry's lock is not held across the
// question (a lock held fails the wait after a while instead of hanging).
TEST_F(SceneMgrTest, AHandlerAskedMayWaitForAnotherThreadThatUsesTheRegistry)
{
    auto handler = std::make_shared<AskedSceneHandler>();
    auto token = registry.registerScene("a", handler);
    int otherFound = 0;
    // One wait object serves both questions and is joined after each.
    auto wait = std::make_shared<TestSupport::OtherThreadWait>();
    handler->duringQuestion = [&] {
        // The helper returns a callable, which is called at once. Each question adds 1 to
        // otherFound if the other thread's lookup finds the handler, so two questions give 2.
        TestSupport::waitForOtherThread(wait, [&] { otherFound += registry.getSceneHandler("a") == handler; })();
    };
    EXPECT_EQ(registry.getSceneContentHash("a"), 7u);
    // Joined before the next question, so the two lookups cannot touch otherFound at the same
    // time.
    wait->join();
    EXPECT_TRUE(registry.isSceneHandlerValid("a"));
    wait->join();
    EXPECT_EQ(otherFound, 2) << "the other thread found the handler while the question waited for it";
}

TEST_F(SceneMgrTest, RegistrationLastsAsLongAsItsToken)
{
    auto first = std::make_shared<CountingSceneHandler>();
    auto second = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", first);
    ASSERT_NE(token, nullptr);
    // For an id already registered the second handler is ignored and the existing token comes
    // back, without another announcement.
    EXPECT_EQ(registry.registerScene("a", second), token) << "the live registration stays";
    EXPECT_EQ(registry.getSceneHandler("a"), first);
    // True from registration on, although nothing was loaded yet: getScene on the next line is
    // still null.
    EXPECT_TRUE(registry.isSceneLoaded("a"));
    EXPECT_EQ(registry.getScene("a"), nullptr);
    EXPECT_EQ(registry.getSceneContentHash("a"), 42u);
    EXPECT_EQ(registry.getSceneContentHash("b"), 0u);
    EXPECT_EQ(events, std::vector<std::string>{"loaded a"});

    // This was the last reference; the token returned by the repeated registration ended with its
    // statement.
    token.reset();
    EXPECT_EQ(registry.getSceneHandler("a"), nullptr);
    EXPECT_FALSE(registry.isSceneLoaded("a"));
    EXPECT_EQ(events, (std::vector<std::string>{"loaded a", "gone a"}));
    token = registry.registerScene("a", second);
    EXPECT_EQ(registry.getSceneHandler("a"), second);

    EXPECT_EQ(registry.registerScene("", first), nullptr);
}

TEST_F(SceneMgrTest, TokensOutlivingTheRegistryDoNothing)
{
    // On the heap, so that it can end before the token does.
    auto registryOnHeap = std::make_unique<SceneMgr>();
    auto handler = std::make_shared<CountingSceneHandler>();
    const std::weak_ptr<CountingSceneHandler> watched = handler;
    // Moving the handler in leaves the test with only the weak pointer, so expiry shows when the
    // registration lets go.
    auto token = registryOnHeap->registerScene("a", std::move(handler));
    ASSERT_NE(token, nullptr);
    registryOnHeap.reset();
    // The token alone keeps the handler; ending it early does nothing
    // further (under the sanitizers, a reach into the destroyed registry
    // fails here).
    EXPECT_FALSE(watched.expired());
    token->unregister();
    EXPECT_EQ(token->getHandler(), watched.lock());
    // A new registry at what may be the same address is not the token's.
    SceneMgr other;
    // The same id as before, on purpose: an old token that went by id or address alone would
    // remove this registration.
    auto otherToken = other.registerScene("a", std::make_shared<CountingSceneHandler>());
    token.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(other.isSceneLoaded("a"));
    EXPECT_NE(other.getSceneHandler("a"), nullptr);
}

TEST_F(SceneMgrTest, ScenesAreLoadedOnceWhileHeld)
{
    auto handler = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", handler);
    std::shared_ptr<Scene> scene = registry.getOrLoadScene("a");
    ASSERT_NE(scene, nullptr);
    // Served from the scene still held above, without a load.
    EXPECT_EQ(registry.getOrLoadScene("a"), scene);
    EXPECT_EQ(registry.getScene("a"), scene);
    EXPECT_EQ(handler->loads, 1);

    // The only strong reference, so the scene ends here.
    scene.reset();
    EXPECT_EQ(registry.getScene("a"), nullptr) << "the registry holds no scene";
    scene = registry.getOrLoadScene("a");
    EXPECT_EQ(handler->loads, 2);
    EXPECT_EQ(registry.getOrLoadScene("unknown"), nullptr);

    // Released: the handler stays, the next request loads again.
    EXPECT_TRUE(registry.releaseScene("a"));
    // The second release finds nothing left to release and says so.
    EXPECT_FALSE(registry.releaseScene("a"));
    EXPECT_NE(registry.getSceneHandler("a"), nullptr);
    // The second scene is still held in the variable, so a different pointer proves a new load and
    // not a reused address.
    EXPECT_NE(registry.getOrLoadScene("a"), scene);
    EXPECT_EQ(handler->loads, 3);
}

TEST_F(SceneMgrTest, AHandlerOfTwoIdsIsHeardWhileOneOfThemIsRegistered)
{
    // New versions invalidate the handler's first id that has an entry; an
    // id unregistered leaves the handler heard for the other one, and the
    // last one leaves it unheard.
    auto handler = std::make_shared<CountingSceneHandler>();
    auto a = registry.registerScene("a", handler);
    auto b = registry.registerScene("b", handler);
    // The handler now has one id left, and "b" becomes the first one with an entry.
    registry.unregisterScene("a");
    events.clear();
    handler->announceNewVersion();
    // An invalidation is told by both signals, the loaded one first.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded b", "invalidated b"}));
    registry.unregisterScene("b");
    events.clear();
    handler->announceNewVersion();
    EXPECT_TRUE(events.empty());
}

TEST_F(SceneMgrTest, NewVersionsInvalidateTheScene)
{
    auto handler = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", handler);
    // Kept alive through the invalidation, so the null from getScene below cannot come from the
    // scene having expired.
    const std::shared_ptr<Scene> scene = registry.getOrLoadScene("a");
    events.clear();
    handler->announceNewVersion();
    EXPECT_EQ(registry.getScene("a"), nullptr);
    // The entry remains, hence "loaded" with true, even though its scene was dropped.
    EXPECT_EQ(events, (std::vector<std::string>{"loaded a", "invalidated a"}));
    EXPECT_NE(registry.getOrLoadScene("a"), scene);
    EXPECT_EQ(handler->loads, 2);

    // An invalidation while a load runs leaves the new scene stale.
    handler->duringLoad = [this] { registry.invalidateScene("a"); };
    handler->announceNewVersion();
    const std::shared_ptr<Scene> stale = registry.getOrLoadScene("a");
    ASSERT_NE(stale, nullptr);
    // The caller still holds the new scene, so null means that the registry did not take it as
    // current.
    EXPECT_EQ(registry.getScene("a"), nullptr);
    // Without this the next load would be invalidated in the same way.
    handler->duringLoad = nullptr;
    EXPECT_NE(registry.getOrLoadScene("a"), stale);

    // An invalid handler invalidates nothing; a released entry only tells.
    events.clear();
    handler->valid = false;
    registry.invalidateScene("a");
    EXPECT_TRUE(events.empty());
    handler->valid = true;
    registry.releaseScene("a");
    // Drops what the release itself announced.
    events.clear();
    registry.invalidateScene("a");
    // With the entry released there is no "loaded a" before the invalidation, unlike above.
    EXPECT_EQ(events, std::vector<std::string>{"invalidated a"});
}

TEST_F(SceneMgrTest, ALoadInsideALoadOnTheSameThreadIsRefused)
{
    auto outer = std::make_shared<CountingSceneHandler>();
    auto inner = std::make_shared<CountingSceneHandler>();
    auto outerToken = registry.registerScene("outer", outer);
    auto innerToken = registry.registerScene("inner", inner);
    // Starts as a real scene, so that the null seen later must have come from the refused call.
    std::shared_ptr<Scene> nested = std::make_shared<Scene>();
    // Runs while the outer load is under way on this thread, which is what gets the inner one
    // refused.
    outer->duringLoad = [&] { nested = registry.getOrLoadScene("inner"); };
    EXPECT_NE(registry.getOrLoadScene("outer"), nullptr);
    EXPECT_EQ(nested, nullptr);
    EXPECT_EQ(inner->loads, 0);
    EXPECT_NE(registry.getOrLoadScene("inner"), nullptr) << "after the load, loads run again";
}

namespace {

// A global, because Qt's message handler is a plain function pointer and cannot capture anything.
QStringList g_sceneMgrDebugLines;

void recordSceneMgrDebugLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Other message types are swallowed while this handler is installed.
    if (type == QtDebugMsg)
        g_sceneMgrDebugLines.append(text);
}

} // namespace

TEST_F(SceneMgrTest, AnEmptyIdIsRefusedOnQtsDebugStream)
{
    g_sceneMgrDebugLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordSceneMgrDebugLine);
    const auto token = registry.registerScene("", std::make_shared<CountingSceneHandler>());
    // Put back before the checks, so that only the one registration is recorded.
    qInstallMessageHandler(previous);
    EXPECT_EQ(token, nullptr);
    EXPECT_EQ(g_sceneMgrDebugLines, QStringList{"Can't register a scene with an id null or empty !"});
    EXPECT_TRUE(events.empty());
}

TEST_F(SceneMgrTest, SceneIdsTravelThroughQueuedConnections)
{
    // A queued connection copies its arguments by their meta type, so the alias has to resolve to
    // std::string.
    EXPECT_EQ(QMetaType::fromName("Ptv::SceneLoad::SceneId"), QMetaType::fromType<std::string>());
    QObject receiver;
    std::vector<std::string> queued;
    QObject::connect(
        &registry, &SceneMgr::sceneInvalidated, &receiver, [&queued](const SceneId& id) { queued.push_back(id); },
        Qt::QueuedConnection);
    auto token = registry.registerScene("a", std::make_shared<CountingSceneHandler>());
    // The scene was never loaded; the invalidation is announced all the same.
    registry.invalidateScene("a");
    EXPECT_TRUE(queued.empty());
    // Delivers the queued call; until then the list has to be empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(queued, std::vector<std::string>{"a"});
}

// Unregistering an id ends its registration: the id can be registered anew
// and loads again, and the old token's end leaves the new registration alone.
TEST_F(SceneMgrTest, AnUnregisteredIdCanBeRegisteredAgain)
{
    auto first = std::make_shared<CountingSceneHandler>();
    auto second = std::make_shared<CountingSceneHandler>();
    // Kept alive past the unregistering, so that its end can be tried against the new
    // registration.
    auto oldToken = registry.registerScene("a", first);
    registry.unregisterScene("a");
    auto newToken = registry.registerScene("a", second);
    ASSERT_NE(newToken, nullptr);
    EXPECT_NE(newToken, oldToken);
    EXPECT_EQ(registry.getSceneHandler("a"), second);
    EXPECT_NE(registry.getOrLoadScene("a"), nullptr);
    EXPECT_EQ(second->loads, 1);

    events.clear();
    // This token's registration is already over. If its end went by the id alone, the second
    // handler would be lost here.
    oldToken.reset();
    EXPECT_EQ(registry.getSceneHandler("a"), second);
    EXPECT_TRUE(registry.isSceneLoaded("a"));
    EXPECT_TRUE(events.empty());

    // Unregistered through its token, then registered again.
    newToken->unregister();
    EXPECT_EQ(registry.getSceneHandler("a"), nullptr);
    auto third = registry.registerScene("a", first);
    EXPECT_EQ(registry.getSceneHandler("a"), first);
    newToken.reset();
    EXPECT_EQ(registry.getSceneHandler("a"), first);
}

TEST_F(SceneMgrTest, ALoadEndingAfterItsIdWasUnregisteredLeavesNoEntry)
{
    auto handler = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", handler);
    // Takes the entry away in the middle of its own load.
    handler->duringLoad = [this] { registry.unregisterScene("a"); };
    events.clear();
    const std::shared_ptr<Scene> scene = registry.getOrLoadScene("a");
    EXPECT_NE(scene, nullptr) << "the caller still gets what was loaded";
    EXPECT_FALSE(registry.isSceneLoaded("a"));
    EXPECT_EQ(registry.getScene("a"), nullptr);
    // The end of the load announces nothing, because there is no entry left to store the scene in.
    EXPECT_EQ(events, std::vector<std::string>{"gone a"});

    // Replaced while loading: the new handler's entry is not overwritten.
    auto replacement = std::make_shared<CountingSceneHandler>();
    // The new registration is made before the assignment drops the old token, whose end must not
    // touch it.
    token = registry.registerScene("a", handler);
    handler->duringLoad = [&] {
        // Needed first: with "a" still registered, registerScene would return the live token and
        // ignore the replacement.
        registry.unregisterScene("a");
        token = registry.registerScene("a", replacement);
    };
    EXPECT_NE(registry.getOrLoadScene("a"), nullptr);
    // The scene came from the old handler, so it is not stored under the replacement's entry.
    EXPECT_EQ(registry.getScene("a"), nullptr);
    EXPECT_NE(registry.getOrLoadScene("a"), nullptr);
    EXPECT_EQ(replacement->loads, 1);
}

TEST_F(SceneMgrTest, ScopedOptionsRestoreTheRegistrysOptions)
{
    QSharedPointer<SceneMgr> shared(new SceneMgr());
    Ptv::SceneGraph::Options forced;
    forced.forceMeshPreparation = true;
    {
        // Remembers the options in force now and puts them back at the end of the block.
        SceneMgr::ScopedOptions scope(shared);
        shared->setOptions(forced);
        EXPECT_TRUE(shared->getOptions().forceMeshPreparation);
    }
    EXPECT_FALSE(shared->getOptions().forceMeshPreparation);
}

TEST_F(SceneMgrTest, FileUrlsGetHandlersAndProvidersCanBeAdded)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("scene.usd");
    ASSERT_TRUE(TestSupport::writeFile(file, "#usda"));
    const std::shared_ptr<SceneHandler> handler = registry.createSceneHandler("file:" + file.toStdString());
    ASSERT_NE(std::dynamic_pointer_cast<Ptv::SceneLoad::UrlSceneHandler>(handler), nullptr);
    EXPECT_EQ(registry.createSceneHandler("mem:1"), nullptr);

    struct MemoryProvider : Ptv::SceneLoad::SceneHandlerProvider
    {
        std::shared_ptr<SceneHandler> createSceneHandler(const std::string& url) override
        {
            // rfind with position 0 can match only at the start, so this is a prefix test: "mem:1"
            // gets a handler, "file:/x" gets null.
            return url.rfind("mem:", 0) == 0 ? std::make_shared<CountingSceneHandler>() : nullptr;
        }
    };
    auto memory = std::make_shared<MemoryProvider>();
    registry.addSceneHandlerProvider(memory);
    EXPECT_NE(registry.createSceneHandler("mem:1"), nullptr);
    int providers = 0;
    registry.forEachSceneHandlerProvider([&providers](const auto&) {
        ++providers;
        // Returning true lets the walk go on to the next provider.
        return true;
    });
    // The provider for file URLs that the registry starts with, and the one added here.
    EXPECT_EQ(providers, 2);
    registry.removeSceneHandlerProvider(memory);
    EXPECT_EQ(registry.createSceneHandler("mem:1"), nullptr);
}

TEST_F(SceneMgrTest, UnregisterAllScenesKeepsReleasedOnes)
{
    auto a = registry.registerScene("a", std::make_shared<CountingSceneHandler>());
    auto b = registry.registerScene("b", std::make_shared<CountingSceneHandler>());
    // Neither scene was loaded, so the release is the only difference between "a" and "b".
    registry.releaseScene("b");
    registry.unregisterAllScenes();
    EXPECT_EQ(registry.getSceneHandler("a"), nullptr);
    EXPECT_NE(registry.getSceneHandler("b"), nullptr);
}

namespace {

/// Tells which thread destroyed it.
class ThreadRecordingSceneHandler : public CountingSceneHandler
{
public:
    explicit ThreadRecordingSceneHandler(std::atomic<QThread*>& destroyedOn)
        : m_destroyedOn(destroyedOn)
    {
    }
    // Records the thread the destructor runs on, which need not be the one that dropped the last
    // reference.
    ~ThreadRecordingSceneHandler() override { m_destroyedOn = QThread::currentThread(); }

private:
    // Refers to the test's variable, as the handler is gone by the time the answer is read.
    std::atomic<QThread*>& m_destroyedOn;
};

} // namespace

TEST_F(SceneMgrTest, AHandlerUnregisteredWhileItLoadsOnAnotherThreadGoesOnItsOwnThread)
{
    // Null until the handler ends, so the last check also fails if it is never destroyed.
    std::atomic<QThread*> destroyedOn = nullptr;
    auto handler = std::make_shared<ThreadRecordingSceneHandler>(destroyedOn);
    // Tells the test that the loader is inside the load; the second semaphore keeps it there until
    // the token is gone.
    std::binary_semaphore entered(0);
    std::binary_semaphore proceed(0);
    handler->duringLoad = [&] {
        entered.release();
        proceed.acquire();
    };
    auto token = registry.registerScene("a", handler);
    // Leaves the registration as the only owner besides a running load.
    handler.reset();
    std::shared_ptr<Scene> loaded;
    std::thread loader([&] { loaded = registry.getOrLoadScene("a"); });
    entered.acquire();
    token.reset(); // the load now holds the last reference
    proceed.release();
    loader.join();
    EXPECT_NE(loaded, nullptr);
    EXPECT_FALSE(registry.isSceneLoaded("a"));
    QCoreApplication::sendPostedEvents();
    // Outside a running event loop, Qt sends deferred deletes only when they are asked for by
    // type.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(destroyedOn.load(), QThread::currentThread()) << "destroyed on the loading thread";
}

TEST(SceneMgrThreadsTest, ARegistryDroppedWhileItLoadsOnAnotherThreadEndsAfterTheLoad)
{
    // The load's thread holds the registry until the load is stored and
    // announced; the registry then ends on that thread.
    QSharedPointer<SceneMgr> registry(new SceneMgr());
    // Becomes null when the registry is destroyed, without keeping it alive.
    const QPointer<SceneMgr> watched(registry.data());
    auto handler = std::make_shared<CountingSceneHandler>();
    std::binary_semaphore entered(0);
    std::binary_semaphore proceed(0);
    handler->duringLoad = [&] {
        entered.release();
        proceed.acquire();
    };
    const auto token = registry->registerScene("a", handler);
    std::shared_ptr<Scene> loaded;
    // The thread gets a bare pointer, so it adds no reference of its own: the registry itself has
    // to last through the call.
    SceneMgr* raw = registry.data();
    std::thread loader([&] { loaded = raw->getOrLoadScene("a"); });
    entered.acquire();
    // Drops the test's last reference while the load is known to be running, as entered was
    // acquired just before.
    registry.reset();
    proceed.release();
    loader.join();
    EXPECT_NE(loaded, nullptr);
    EXPECT_TRUE(watched.isNull()) << "the registry ended with the load";
    QCoreApplication::sendPostedEvents();
}

// Four threads asking a fresh registry for one scene at once share one
// load: each loaded a scene of its own, the registry kept the last, and
// the others held scenes it no longer knew (and each load announced it).
TEST(SceneMgrThreadsTest, FirstRequestsOnSeveralThreadsShareOneLoad)
{
    constexpr int threadCount = 4;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        // A fresh registry each round, because only the first request for a scene can race.
        QSharedPointer<SceneMgr> registry(new SceneMgr());
        std::atomic<int> announced{0};
        // Direct, so the count rises on the announcing thread and is complete once the threads are
        // joined.
        QObject::connect(registry.data(), &SceneMgr::sceneIsLoadedChanged, registry.data(),
                         [&announced](const SceneId&, bool) { ++announced; }, Qt::DirectConnection);
        auto handler = std::make_shared<CountingSceneHandler>();
        // The load goes on once every thread is on its way to ask.
        std::atomic<int> asking{0};
        // Holds the load open until all four threads are about to ask, so that they meet one load
        // in progress.
        handler->duringLoad = [&asking] {
            while (asking.load() < threadCount)
                std::this_thread::yield();
        };
        const auto token = registry->registerScene("a", handler);
        // Sized up front: each thread writes its own slot and no element moves.
        std::vector<std::shared_ptr<Scene>> got(threadCount);
        std::vector<std::thread> threads;
        for (int i = 0; i < threadCount; ++i) {
            // The index is captured by value, as the loop changes it while the threads run.
            threads.emplace_back([&, i] {
                // Raised before the request. Raised after it, the count would never reach four,
                // since the requests wait for the load that waits for the count.
                ++asking;
                got[i] = registry->getOrLoadScene("a");
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        const std::shared_ptr<Scene> kept = registry->getScene("a");
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(std::count(got.begin(), got.end(), kept), threadCount) << "threads got scenes the registry does not keep";
        EXPECT_EQ(handler->loads, 1);
        // One load for each thread would give 5: the registration and four loads.
        EXPECT_EQ(announced.load(), 2) << "the registration and the one load";
        QCoreApplication::sendPostedEvents();
    }
}

TEST_F(SceneMgrTest, ALoadThatThrowsLeavesItsThreadFreeToLoad)
{
    auto handler = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", handler);
    handler->duringLoad = [] { throw std::runtime_error("unreadable"); };
    // A new thread each time, so that a mark left by a failed load would be tied to that thread.
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::thread other([&] {
            EXPECT_THROW(registry.getOrLoadScene("a"), std::runtime_error);
            handler->duringLoad = nullptr;
            EXPECT_NE(registry.getOrLoadScene("a"), nullptr) << "the thread is not left loading";
            // Put back for the next attempt and for the check on the test's own thread. The scene
            // just loaded was not kept, so the next request loads again.
            handler->duringLoad = [] { throw std::runtime_error("unreadable"); };
        });
        // Joined before the hook is used elsewhere, as it has no lock.
        other.join();
    }
    EXPECT_THROW(registry.getOrLoadScene("a"), std::runtime_error);
    handler->duringLoad = nullptr;
    EXPECT_NE(registry.getOrLoadScene("a"), nullptr);
}

TEST_F(SceneMgrTest, AFinishedLoadIsToldWithTheRegistryFree)
{
    auto handler = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", handler);
    // A listener that waits for another thread using the registry: with
    // the mutex held by the loading thread, that thread would wait until
    // the listener gave up. The bound only ends a wait that never ends.
    std::vector<bool> otherThreadGotThrough;
    std::vector<std::shared_ptr<Scene>> nestedLoads;
    std::vector<std::thread> probes;
    const QMetaObject::Connection listener = QObject::connect(
        &registry, &SceneMgr::sceneIsLoadedChanged, &registry,
        [&](const SceneId& id, bool) {
            // Shared with the probe thread, which may still set it after the listener has given up
            // waiting.
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> finished = done->get_future();
            // Captures the id by value, because the thread can outlive the announcement.
            probes.emplace_back([this, id, done] {
                registry.isSceneLoaded(id);
                done->set_value();
            });
            otherThreadGotThrough.push_back(finished.wait_for(std::chrono::seconds(60)) == std::future_status::ready);
            // Asked on the loading thread from inside the announcement: the load must already
            // count as over there, or this would be refused as nested.
            nestedLoads.push_back(registry.getOrLoadScene("a"));
        },
        Qt::DirectConnection);
    std::shared_ptr<Scene> loaded;
    std::thread loader([&] { loaded = registry.getOrLoadScene("a"); });
    loader.join();
    // The token ends after the locals that the listener refers to, and its end announces; the
    // listener has to be gone by then.
    QObject::disconnect(listener);
    for (std::thread& probe : probes)
        probe.join();
    ASSERT_NE(loaded, nullptr);
    // A single entry: the registration was announced before the listener was connected, and the
    // load announces once.
    EXPECT_EQ(otherThreadGotThrough, std::vector<bool>{true});
    // The listener is handed the stored scene, not a second load.
    EXPECT_EQ(nestedLoads, std::vector<std::shared_ptr<Scene>>{loaded});
    EXPECT_EQ(handler->loads, 1);
}

namespace {

/// A step of the registry that announces, from a registry holding "a"
/// with its scene loaded (and the token of "a").
const struct
{
    // Also gives the test case its name.
    const char* name;
    // Takes the token by reference, so that a step can end the registration by dropping it.
    std::function<void(SceneMgr& registry, std::shared_ptr<Ptv::SceneLoad::SceneRegistrationToken>& token)> step;
} announcingSteps[] = {
    {"registering an id",
     [](SceneMgr& registry, auto&) { (void)registry.registerScene("b", std::make_shared<CountingSceneHandler>()); }},
    {"releasing a scene", [](SceneMgr& registry, auto&) { EXPECT_TRUE(registry.releaseScene("a")); }},
    {"unregistering an id", [](SceneMgr& registry, auto&) { registry.unregisterScene("a"); }},
    {"dropping the token", [](SceneMgr&, auto& token) { token.reset(); }},
    {"unregistering every id", [](SceneMgr& registry, auto&) { registry.unregisterAllScenes(); }},
    {"invalidating a scene", [](SceneMgr& registry, auto&) { registry.invalidateScene("a"); }},
};

// The parameter is an index into the table of steps.
class SceneMgrAnnouncementsTest : public SceneMgrTest, public testing::WithParamInterface<std::size_t>
{
};

} // namespace

// A listener of each announcing step waits for another thread asking the
// registry: announced under the registry's mutex (registering, releasing,
// unregistering, dropping the token, invalidating), the other thread
// waited for the mutex until the listener gave up. The bound only ends a
// wait that never ends.
TEST_P(SceneMgrAnnouncementsTest, AListenerMayWaitForAThreadAskingTheRegistry)
{
    auto token = registry.registerScene("a", std::make_shared<CountingSceneHandler>());
    // Held through the step, so that releasing or invalidating finds a live scene.
    const std::shared_ptr<Scene> scene = registry.getOrLoadScene("a");
    ASSERT_NE(scene, nullptr);
    std::vector<bool> otherThreadGotThrough;
    std::vector<std::thread> probes;
    const auto listen = [&](const SceneId& id) {
        // Only the first announcement is probed. Invalidating sends two, and the check at the end
        // expects one entry for each step.
        if (!probes.empty())
            return;
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> finished = done->get_future();
        // The probe asks from its own thread while the announcing thread is still inside the
        // listener.
        probes.emplace_back([this, id, done] {
            (void)registry.isSceneLoaded(id);
            done->set_value();
        });
        otherThreadGotThrough.push_back(finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready);
    };
    const QMetaObject::Connection loadedListener = QObject::connect(
        &registry, &SceneMgr::sceneIsLoadedChanged, &registry, [&](const SceneId& id, bool) { listen(id); },
        Qt::DirectConnection);
    const QMetaObject::Connection invalidatedListener =
        QObject::connect(&registry, &SceneMgr::sceneInvalidated, &registry, listen, Qt::DirectConnection);
    announcingSteps[GetParam()].step(registry, token);
    // As the token can announce once more when it ends, after the probes are destroyed, both
    // listeners go first.
    QObject::disconnect(loadedListener);
    QObject::disconnect(invalidatedListener);
    for (std::thread& probe : probes)
        probe.join();
    EXPECT_EQ(otherThreadGotThrough, std::vector<bool>{true});
}

// The end of the range is exclusive: six steps give the indices 0 to 5, and a new row in the table
// is picked up by itself.
INSTANTIATE_TEST_SUITE_P(Steps, SceneMgrAnnouncementsTest, testing::Range<std::size_t>(0, std::size(announcingSteps)),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return TestSupport::tableCaseName(announcingSteps[info.param].name);
                         });

namespace {

/// Loads a scene over a stage of its own that references a second stage of
/// its own, as a file with a sublayer or a reference would load.
class ReferencingSceneHandler : public CountingSceneHandler
{
public:
    // Replaces the counting load entirely, so duringLoad is not run here.
    std::shared_ptr<Scene> loadScene(const Ptv::SceneGraph::Options& options,
                                     const QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>&,
                                     const QSharedPointer<Ptv::Core::AbstractProgressManager>&) override
    {
        ++loads;
        UsdStageRefPtr part = Ptv::SceneGraph::createDefaultUSDStage();
        UsdFixture::quadRow(part, "/root/Part", 2);
        UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
        UsdFixture::quadRow(stage, "/root/Mesh", 1);
        // Brings the second stage's content in under the holder: /root/Part there appears as
        // /root/Holder/Part here.
        UsdFixture::reference(stage->DefinePrim(UsdFixture::path("/root/Holder")), part);
        // The local handle to the second stage ends here, so the scene has to keep the referenced
        // content reachable by itself.
        return std::make_shared<Scene>(stage, options);
    }
};

} // namespace

TEST_F(SceneMgrTest, ScenesLoadedAndEditedOnASecondThreadLeaveTheFirstThreadsSceneAlone)
{
    constexpr int rounds = 60;
    auto token = registry.registerScene("a", std::make_shared<ReferencingSceneHandler>());
    // Both threads count their failures here, and the total is checked once after the join.
    std::atomic<int> wrong{0};
    std::thread loader([&] {
        for (int round = 0; round < rounds; ++round) {
            // The registry holds the scene weakly: each round loads anew.
            const std::shared_ptr<Scene> scene = registry.getOrLoadScene("a");
            // A failed load counts as wrong and ends the round, so the edits below have a stage to
            // work on.
            const UsdStageRefPtr stage = scene ? scene->getUSDStage() : UsdStageRefPtr();
            if (!stage) {
                ++wrong;
                continue;
            }
            UsdFixture::quadRow(stage, "/root/Added", 1);
            stage->RemovePrim(UsdFixture::path("/root/Mesh"));
            // The referenced part must survive the edits, and the removed mesh must be gone.
            if (!stage->GetPrimAtPath(UsdFixture::path("/root/Holder/Part"))
                || stage->GetPrimAtPath(UsdFixture::path("/root/Mesh")))
                ++wrong;
        }
    });
    // Stays on this thread for the whole test, while the other thread edits stages of its own.
    const std::shared_ptr<Scene> root = Scene::createRootScene();
    for (int round = 0; round < rounds; ++round) {
        UsdStageRefPtr childStage = Ptv::SceneGraph::createDefaultUSDStage();
        UsdFixture::quadRow(childStage, "/root/Child", 1);
        const auto child = std::make_shared<Scene>(childStage, Ptv::SceneGraph::Options());
        root->addScene(child);
        // Writes an opinion about the child's prim into the root's stage: active in even rounds,
        // inactive in odd ones.
        root->getUSDStage()->OverridePrim(UsdFixture::path("/root/Child")).SetActive(round % 2 == 0);
        // Removes only what the root's stage says about the prim. The child still provides it, so
        // it has to be a mesh again even after an odd round.
        root->getUSDStage()->RemovePrim(UsdFixture::path("/root/Child"));
        if (!root->getUSDStage()->GetPrimAtPath(UsdFixture::path("/root/Child")).IsA<UsdGeomMesh>())
            ++wrong;
        root->removeScene(child);
        // With the child gone nothing may be left at the path, which the next round uses again.
        if (root->getUSDStage()->GetPrimAtPath(UsdFixture::path("/root/Child")))
            ++wrong;
    }
    loader.join();
    EXPECT_EQ(wrong.load(), 0);
}
