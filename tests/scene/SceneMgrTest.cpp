#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneMgr.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Ptv::SceneGraph::Scene;
using Ptv::SceneLoad::SceneHandler;
using Ptv::SceneLoad::SceneId;
using Ptv::SceneLoad::SceneMgr;

namespace {

/// Makes a new scene per load and counts the loads; `duringLoad` runs
/// inside each load.
class CountingSceneHandler : public SceneHandler
{
public:
    std::uint64_t computeContentHash() const override { return 42; }
    bool isValid() override { return valid; }
    std::shared_ptr<Scene> loadScene(const Ptv::SceneGraph::Options&, const QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>&,
                                     const QSharedPointer<Ptv::Core::AbstractProgressManager>&) override
    {
        ++loads;
        if (duringLoad)
            duringLoad();
        return std::make_shared<Scene>();
    }
    void announceNewVersion() { Q_EMIT newVersionAvailable(); }

    int loads = 0;
    bool valid = true;
    std::function<void()> duringLoad;
};

/// A registry with its announcements recorded.
class SceneMgrTest : public testing::Test
{
protected:
    void SetUp() override
    {
        QObject::connect(&registry, &SceneMgr::sceneIsLoadedChanged,
                         [this](const SceneId& id, bool loaded) { events.push_back((loaded ? "loaded " : "gone ") + id); });
        QObject::connect(&registry, &SceneMgr::sceneInvalidated,
                         [this](const SceneId& id) { events.push_back("invalidated " + id); });
    }

    SceneMgr registry;
    std::vector<std::string> events;
};

} // namespace

TEST_F(SceneMgrTest, RegistrationLastsAsLongAsItsToken)
{
    auto first = std::make_shared<CountingSceneHandler>();
    auto second = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", first);
    ASSERT_NE(token, nullptr);
    EXPECT_EQ(registry.registerScene("a", second), token) << "the live registration stays";
    EXPECT_EQ(registry.getSceneHandler("a"), first);
    EXPECT_TRUE(registry.isSceneLoaded("a"));
    EXPECT_EQ(registry.getScene("a"), nullptr);
    EXPECT_EQ(registry.getSceneContentHash("a"), 42u);
    EXPECT_EQ(registry.getSceneContentHash("b"), 0u);
    EXPECT_EQ(events, std::vector<std::string>{"loaded a"});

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
    auto registryOnHeap = std::make_unique<SceneMgr>();
    auto token = registryOnHeap->registerScene("a", std::make_shared<CountingSceneHandler>());
    registryOnHeap.reset();
    token.reset();
    SUCCEED() << "no access to the destroyed registry";
}

TEST_F(SceneMgrTest, ScenesAreLoadedOnceWhileHeld)
{
    auto handler = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", handler);
    std::shared_ptr<Scene> scene = registry.getOrLoadScene("a");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(registry.getOrLoadScene("a"), scene);
    EXPECT_EQ(registry.getScene("a"), scene);
    EXPECT_EQ(handler->loads, 1);

    scene.reset();
    EXPECT_EQ(registry.getScene("a"), nullptr) << "the registry holds no scene";
    scene = registry.getOrLoadScene("a");
    EXPECT_EQ(handler->loads, 2);
    EXPECT_EQ(registry.getOrLoadScene("unknown"), nullptr);

    // Released: the handler stays, the next request loads again.
    EXPECT_TRUE(registry.releaseScene("a"));
    EXPECT_FALSE(registry.releaseScene("a"));
    EXPECT_NE(registry.getSceneHandler("a"), nullptr);
    EXPECT_NE(registry.getOrLoadScene("a"), scene);
    EXPECT_EQ(handler->loads, 3);
}

TEST_F(SceneMgrTest, NewVersionsInvalidateTheScene)
{
    auto handler = std::make_shared<CountingSceneHandler>();
    auto token = registry.registerScene("a", handler);
    const std::shared_ptr<Scene> scene = registry.getOrLoadScene("a");
    events.clear();
    handler->announceNewVersion();
    EXPECT_EQ(registry.getScene("a"), nullptr);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded a", "invalidated a"}));
    EXPECT_NE(registry.getOrLoadScene("a"), scene);
    EXPECT_EQ(handler->loads, 2);

    // An invalidation while a load runs leaves the new scene stale.
    handler->duringLoad = [this] { registry.invalidateScene("a"); };
    handler->announceNewVersion();
    const std::shared_ptr<Scene> stale = registry.getOrLoadScene("a");
    ASSERT_NE(stale, nullptr);
    EXPECT_EQ(registry.getScene("a"), nullptr);
    handler->duringLoad = nullptr;
    EXPECT_NE(registry.getOrLoadScene("a"), stale);

    // An invalid handler invalidates nothing; a released entry only tells.
    events.clear();
    handler->valid = false;
    registry.invalidateScene("a");
    EXPECT_TRUE(events.empty());
    handler->valid = true;
    registry.releaseScene("a");
    events.clear();
    registry.invalidateScene("a");
    EXPECT_EQ(events, std::vector<std::string>{"invalidated a"});
}

TEST_F(SceneMgrTest, ALoadInsideALoadOnTheSameThreadIsRefused)
{
    auto outer = std::make_shared<CountingSceneHandler>();
    auto inner = std::make_shared<CountingSceneHandler>();
    auto outerToken = registry.registerScene("outer", outer);
    auto innerToken = registry.registerScene("inner", inner);
    std::shared_ptr<Scene> nested = std::make_shared<Scene>();
    outer->duringLoad = [&] { nested = registry.getOrLoadScene("inner"); };
    EXPECT_NE(registry.getOrLoadScene("outer"), nullptr);
    EXPECT_EQ(nested, nullptr);
    EXPECT_EQ(inner->loads, 0);
    EXPECT_NE(registry.getOrLoadScene("inner"), nullptr) << "after the load, loads run again";
}

TEST_F(SceneMgrTest, UnregisterAllScenesKeepsReleasedOnes)
{
    auto a = registry.registerScene("a", std::make_shared<CountingSceneHandler>());
    auto b = registry.registerScene("b", std::make_shared<CountingSceneHandler>());
    registry.releaseScene("b");
    registry.unregisterAllScenes();
    EXPECT_EQ(registry.getSceneHandler("a"), nullptr);
    EXPECT_NE(registry.getSceneHandler("b"), nullptr);
}
