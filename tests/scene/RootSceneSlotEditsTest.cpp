// A root scene's steps under slots that act (the table of SceneSlotEdits.h):
// children added and removed, mesh entities taken out of "geo", material
// instances added and removed, each with a slot on the root's own
// announcements or on a notice of the layer stage the step edits. When the
// root lives afterwards, "geo" holds one mesh entity per mesh of each
// listing of a plain child, each with its prim, and nothing else. A slot
// announcing again makes the step again from inside the announcement; the
// root belongs to one thread, so the thread a slot waits for leaves it
// alone; a slot's exception reaches the caller of the step through a
// scene's signal, and stops at a stage watch's callback.

#include "scene/SceneGraph/RootSceneData.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/sync/USDMaterialInstance.h"
#include "scene/sync/USDPrimSyncManager.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/USDStageModificationHandler.h"

#include "scene/SceneSlotEdits.h"
#include "scene/UsdFixtureBuilder.h"

#include <QMetaObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;
using SceneTest::SlotWorld;

namespace {

/// A plain child whose default prim holds one mesh per name.
std::shared_ptr<Scene> childOf(const std::vector<std::string>& meshes)
{
    UsdStageRefPtr stage = createDefaultUSDStage();
    for (const std::string& mesh : meshes)
        UsdFixture::quadRow(stage, "/root/" + mesh, 1);
    return std::make_shared<Scene>(stage, Options());
}

/// Where a step's slot listens.
enum class RootSignal
{
    Added,
    AboutToBeRemoved,
    Removed,
    GeoAboutToBeRemoved,
    AssemblyNotice,
    MaterialNotice
};

/// The world of a root step: the root (held only here) listing the child
/// (M0, M1, M2) and a sibling (S), and a new child (N) for the additions.
class RootWorld : public SlotWorld
{
public:
    RootWorld()
        : root(Scene::createRootScene())
        , child(childOf({"M0", "M1", "M2"}))
        , sibling(childOf({"S"}))
        , fresh(childOf({"N"}))
    {
        emitter = root.get();
        emitter->addScene(child);
        emitter->addScene(sibling);
        geo = emitter->getLayerScene(Scene::GeoLayer).get();
    }
    ~RootWorld() override { revokeSelf(); }

    void dropEmitter() override { root.reset(); }
    void closeOwner() override { emitter->removeScene(child); }
    void removeSibling() override { emitter->removeScene(sibling); }
    void addSibling() override { emitter->addScene(childOf({"late"})); }
    void revokeSelf() override
    {
        QObject::disconnect(slot);
        if (watch)
            watch->setStageModifiedCallback({});
    }

    /// Watches the layer's stage with the slot's action.
    void watchLayer(Scene::LayerID id, const std::function<void()>& action)
    {
        watch = std::make_unique<Ptv::USDTools::USDStageModificationHandler>(
            TfWeakPtr<UsdStage>(emitter->getLayerScene(id)->getUSDStage()));
        watch->setStageModifiedCallback(action);
    }

    /// "geo" holds the mesh entities of the plain children listed, each with
    /// its prim; the synchronisers are as many.
    void expectGeoInStep(bool byChildren) const
    {
        std::vector<std::string> held;
        for (const Entity::SPtr& entity : geo->getEntities()) {
            held.push_back(entity->getName().toStdString());
            EXPECT_FALSE(emitter->getUSDPrimPathForEntity(entity).IsEmpty()) << held.back();
        }
        EXPECT_EQ(emitter->getImpl().getRootData()->getPrimSyncManager()->getSyncCount(), held.size());
        if (!byChildren)
            return;
        std::vector<std::string> expected;
        for (const std::shared_ptr<Scene>& listed : emitter->getScenes()) {
            if (emitter->getImpl().getRootData()->isLayerScene(listed))
                continue;
            listed->forAllUSDGeomPrims([&expected](const UsdPrim& prim) {
                expected.push_back(prim.GetName().GetString());
                return true;
            });
        }
        std::sort(held.begin(), held.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(held, expected) << "the mesh entities of the children listed";
    }

    std::shared_ptr<Scene> root;
    std::shared_ptr<Scene> child;
    std::shared_ptr<Scene> sibling;
    std::shared_ptr<Scene> fresh;
    Scene* emitter = nullptr;
    Scene* geo = nullptr;
    QMetaObject::Connection slot;
    std::unique_ptr<Ptv::USDTools::USDStageModificationHandler> watch;
};

USDMaterialInstance plainInstance()
{
    USDMaterialInstance instance;
    instance.shaderId = "UsdPreviewSurface";
    return instance;
}

struct RootStep
{
    const char* name;
    RootSignal signal;
    /// Whether "geo" is to hold exactly the children's mesh entities after
    /// the step (false for a step that takes mesh entities out itself).
    bool byChildren;
    void (*run)(RootWorld& world);
    /// Whether the root holds the material instance "A" before the step.
    bool withInstance = false;
};

const std::vector<RootStep>& rootSteps()
{
    static const std::vector<RootStep> steps = {
        {"addScene", RootSignal::Added, true, [](RootWorld& w) { w.emitter->addScene(w.fresh); }},
        {"addScene of a stage notice", RootSignal::AssemblyNotice, true,
         [](RootWorld& w) { w.emitter->addScene(w.fresh); }},
        {"addScene listed again", RootSignal::Added, true, [](RootWorld& w) { w.emitter->addScene(w.child); }},
        {"removeScene", RootSignal::AboutToBeRemoved, true, [](RootWorld& w) { w.emitter->removeScene(w.child); }},
        {"removeScene announced", RootSignal::Removed, true, [](RootWorld& w) { w.emitter->removeScene(w.child); }},
        {"removeScene of a stage notice", RootSignal::AssemblyNotice, true,
         [](RootWorld& w) { w.emitter->removeScene(w.child); }},
        {"geo removeEntityAt", RootSignal::GeoAboutToBeRemoved, false, [](RootWorld& w) { w.geo->removeEntityAt(1); }},
        {"geo clear", RootSignal::GeoAboutToBeRemoved, false, [](RootWorld& w) { w.geo->clear(); }},
        {"addUSDMaterialInstance", RootSignal::MaterialNotice, true,
         [](RootWorld& w) { w.emitter->addUSDMaterialInstance("A", plainInstance(), {}); }},
        {"removeUSDMaterialInstance", RootSignal::MaterialNotice, true,
         [](RootWorld& w) { w.emitter->removeUSDMaterialInstance("A"); }, true},
    };
    return steps;
}

class RootSceneSlotEditsTest : public testing::TestWithParam<std::size_t>
{
};

TEST_P(RootSceneSlotEditsTest, TheRootKeepsGeoInStepWithItsChildren)
{
    const RootStep& step = SceneTest::sceneSlotStep(rootSteps(), GetParam());
    RootWorld world;
    if (step.withInstance)
        world.emitter->addUSDMaterialInstance("A", plainInstance(), {});
    bool fired = false;
    const std::function<void()> once = SceneTest::sceneSlotOnce(GetParam(), world, fired);
    const auto onEntity = [once](const Entity::SPtr&) { once(); };
    switch (step.signal) {
    case RootSignal::Added:
        world.slot = QObject::connect(world.emitter, &Scene::entityAdded, onEntity);
        break;
    case RootSignal::AboutToBeRemoved:
        world.slot = QObject::connect(world.emitter, &Scene::entityAboutToBeRemoved, onEntity);
        break;
    case RootSignal::Removed:
        world.slot = QObject::connect(world.emitter, &Scene::entityRemoved, onEntity);
        break;
    case RootSignal::GeoAboutToBeRemoved:
        world.slot = QObject::connect(world.geo, &Scene::entityAboutToBeRemoved, onEntity);
        break;
    case RootSignal::AssemblyNotice:
        world.watchLayer(Scene::AssemblyLayer, once);
        break;
    case RootSignal::MaterialNotice:
        world.watchLayer(Scene::MaterialLayer, once);
        break;
    }
    const QPointer<Scene> alive(world.emitter);
    world.stepAgain = [&] { step.run(world); };
    // A stage watch's callback's exception stops at its call and is logged;
    // a scene's signal carries it to the caller of the step.
    const bool watched = step.signal == RootSignal::AssemblyNotice || step.signal == RootSignal::MaterialNotice;
    SceneTest::runSceneSlotStep(GetParam(), !watched, [&] { step.run(world); });
    world.revokeSelf();
    EXPECT_TRUE(fired);
    if (alive) {
        world.expectGeoInStep(step.byChildren);
    }
}

INSTANTIATE_TEST_SUITE_P(Roots, RootSceneSlotEditsTest,
                         testing::Range<std::size_t>(0, rootSteps().size() * SceneTest::sceneListenerActions().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return SceneTest::sceneSlotCaseName(rootSteps(), info.param);
                         });

} // namespace
