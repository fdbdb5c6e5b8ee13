// The scene entity cache: four filtered lists of a scene's subtree, built
// lazily when the subtree changed.

#include "scene/sync/SceneCache.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/DisplayComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ptv::SceneGraph;

namespace {

// Filled by position in the tests: display component, light, camera. {nullptr, true, true} is an
// entity that is both a light and a camera.
struct Components
{
    DisplayComponent* display = nullptr;
    bool lighting = false;
    bool camera = false;
};

// The components go to the entity as raw pointers and nothing here deletes them. A display
// component is created anew for each call and must not be used for two entities.
Entity::SPtr makeEntity(const char* name, Components components)
{
    return std::make_shared<Entity>(QString::fromLatin1(name), new LocationComponent, components.display,
                                    components.lighting ? new LightingComponent : nullptr,
                                    components.camera ? new CameraComponent : nullptr);
}

using Entities = std::vector<Entity::SPtr>;

/// A display component that is neither a mesh nor an environment.
class PlainDisplayComponent : public DisplayComponent
{
public:
    void accept(SceneVisitor&) override {}
};

/// Counts its initialisations.
class CountingCache : public SceneCache
{
public:
    // The counter lives outside the cache, so a test can still read it after the cache has been
    // handed to a scene.
    explicit CountingCache(int& initialized)
        : initialized(initialized)
    {
    }

protected:
    // Only counts and doesn't call the base class. The lists must work regardless, as the light
    // count in ReplacingTheCache shows.
    void onInitialize(Scene&) override { ++initialized; }

private:
    int& initialized;
};

TEST(SceneCacheTest, ListsByComponent)
{
    Scene scene;
    // Asking for the lists while the scene is empty builds them once, so the entities added below
    // must make them out of date.
    EXPECT_TRUE(scene.getLightEntities().empty());
    EXPECT_TRUE(scene.getCameraEntities().empty());
    EXPECT_TRUE(scene.getEnvironmentEntities().empty());
    EXPECT_TRUE(scene.getMeshEntities().empty());

    const Entity::SPtr light = makeEntity("light", {nullptr, true, false});
    const Entity::SPtr both = makeEntity("both", {nullptr, true, true});
    const Entity::SPtr plain = makeEntity("plain", {new PlainDisplayComponent, false, false});
    const Entity::SPtr environment = makeEntity("environment", {new EnvironmentDisplayComponent, false, false});
    const Entity::SPtr mesh = makeEntity("mesh", {new MeshDisplayComponent, false, false});
    scene.addEntities({light, both, plain, environment, mesh});
    // An entity appears in each list it qualifies for, so "both" is a light and a camera, while
    // "plain" is in none. Within a list, the order is that of adding.
    EXPECT_EQ(scene.getLightEntities(), (Entities{light, both}));
    EXPECT_EQ(scene.getCameraEntities(), (Entities{both}));
    EXPECT_EQ(scene.getEnvironmentEntities(), (Entities{environment}));
    EXPECT_EQ(scene.getMeshEntities(), (Entities{mesh}));

    // Unchanged: the very same list.
    const Entities* lights = &scene.getLightEntities();
    EXPECT_EQ(&scene.getLightEntities(), lights);
    scene.removeEntity(light);
    EXPECT_EQ(scene.getLightEntities(), (Entities{both}));
}

TEST(SceneCacheTest, ChildScenesCountAlsoAfterTheyWereAdded)
{
    auto parent = std::make_shared<Scene>(makeEntity("own", {nullptr, true, false}));
    auto child = std::make_shared<Scene>(makeEntity("child", {nullptr, true, false}));
    auto grandchild = std::make_shared<Scene>();
    child->addScene(grandchild);
    parent->addScene(child);
    // One light is the parent's own and one is the child's; the grandchild is still empty.
    EXPECT_EQ(parent->getLightEntities().size(), 2u);

    // Entities that reach a child or a grandchild later show in the
    // parent's lists too, and leave them again.
    const Entity::SPtr late = makeEntity("late", {nullptr, true, false});
    // The parent's list has already been built, so this change has to reach it from two levels
    // below. The new light comes last, after the parent's and the child's.
    grandchild->addEntity(late);
    ASSERT_EQ(parent->getLightEntities().size(), 3u);
    EXPECT_EQ(parent->getLightEntities().back(), late);
    grandchild->removeEntity(late);
    EXPECT_EQ(parent->getLightEntities().size(), 2u);
}

TEST(SceneCacheTest, ReplacingTheCache)
{
    // Declared before the scene and therefore destroyed after it, so the reference inside the
    // cache stays valid for the scene's whole life.
    int initialized = 0;
    Scene scene(makeEntity("light", {nullptr, true, false}), Options(), new CountingCache(initialized));
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(scene.getLightEntities().size(), 1u);
    scene.setSceneCache(new CountingCache(initialized));
    EXPECT_EQ(initialized, 2);
    // A null cache initialises no CountingCache, so the count stays at 2, yet the scene still
    // lists its light and is not left without a cache.
    scene.setSceneCache(nullptr);
    EXPECT_EQ(initialized, 2);
    EXPECT_EQ(scene.getLightEntities().size(), 1u);
}

TEST(SceneCacheTest, ACacheOverASceneThatEndedListsNothing)
{
    // Made over a scene it does not belong to, which ends first.
    SceneCache cache;
    {
        // The inner block ends the scene while the cache lives on.
        Scene scene(makeEntity("light", {nullptr, true, false}));
        cache.initialize(scene);
        EXPECT_EQ(cache.getLightEntities().size(), 1u);
    }
    // This list was built with one light while the scene existed, and that old content must not
    // come back. The mesh list is asked for the first time here, with no scene left to read.
    EXPECT_TRUE(cache.getLightEntities().empty());
    EXPECT_TRUE(cache.getMeshEntities().empty());
}

} // namespace
