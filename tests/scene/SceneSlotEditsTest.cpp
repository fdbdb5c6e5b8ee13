// The scene layer's emitters under slots that act (the table of
// SceneSlotEdits.h): a scene's entity and child lists, entities and their
// components, the material manager's asset paths and the scene registry.
// Each step runs with a slot that makes one edit from the first
// announcement of the step; afterwards the emitter, when it lives, has
// announced exactly what it did (a listener that mirrors the announcements
// agrees with the emitter's state). A slot announcing again makes the step
// again from inside the announcement; the thread a slot waits for asks the
// registry (which its header allows; the scenes and entities belong to one
// thread, and it leaves them alone); a slot's exception reaches the caller
// of the step through the signal.

#include "scene/SceneGraph/Entity.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneMgr.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/DisplayComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/USDMaterialMgr.h"
#include "scene/sync/USDStageSettings.h"

#include "scene/SceneSlotEdits.h"

#include <QMetaObject>
#include <QPointer>

#include <boost/signals2/connection.hpp>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;
using SceneTest::SlotWorld;

namespace {

// Builds the small entity used by the scene steps: a location and a mesh display, with null in
// place of lighting and camera. `onEveryAnnouncement` below connects to those two components, so
// entities for it come from `fullEntity` instead.
Entity::SPtr entityNamed(const std::string& name)
{
    return std::make_shared<Entity>(QString::fromStdString(name), new LocationComponent, new MeshDisplayComponent,
                                    nullptr, nullptr);
}

// ---- A scene's entity and child lists --------------------------------------------

/// The signal a step's slot listens to.
enum class SceneSignal
{
    // Also the signal of the `addScene` step: the test expects a scene to announce the entities
    // that come in with a child.
    Added,
    AboutToBeRemoved,
    Removed,
    // Stands for `parameterChanged`, the one signal here that carries no entity.
    Parameter
};

/// The world of a scene step: the emitter (held only here), a parent that
/// forwards its signals, its own entities a, b, c, a child holding x, and a
/// new child holding n for the additions.
class SceneWorld : public SlotWorld
{
public:
    SceneWorld()
    {
        // The step table relies on this order: index 1 of the list is b, so `removeEntityAt(1)`
        // and `removeEntity(getEntities()[1])` both aim at the entity that `removeEntity(w.b)`
        // names.
        a = entityNamed("a");
        b = entityNamed("b");
        c = entityNamed("c");
        emitter = std::make_shared<Scene>(std::vector<Entity::SPtr>{a, b, c});
        // The child and the new child hold one entity each because the slots listen to entity
        // signals: adding or removing a scene is seen through x or n, and the test fails when the
        // slot never runs.
        child = std::make_shared<Scene>(entityNamed("x"));
        emitter->addScene(child);
        fresh = std::make_shared<Scene>(entityNamed("n"));
        parent = std::make_shared<Scene>();
        parent->addScene(emitter);
        scene = emitter.get();
        // The mirror listens first: it hears every announcement.
        mirrorSlots.push_back(QObject::connect(scene, &Scene::entityAdded, [this](Entity::SPtr e) { ++mirror[e.get()]; }));
        // Counts down on `entityRemoved` and not on `entityAboutToBeRemoved`, so one removal is
        // counted once although it has two signals.
        mirrorSlots.push_back(QObject::connect(scene, &Scene::entityRemoved, [this](Entity::SPtr e) { --mirror[e.get()]; }));
        // Starts the counts from what is already held, since a, b, c and x came in before the
        // mirror was connected. Each begins at 1; removing b then takes it to 0, and adding n
        // takes a new entry from 0 to 1. Without this start, b would end at -1 and disagree with
        // the scene.
        scene->forAllEntities(
            [this](const Entity::SPtr& e) {
                ++mirror[e.get()];
                return true;
            },
            true);
    }

    ~SceneWorld() override
    {
        // Disconnecting comes before the members end: `mirror` is declared after the scenes and so
        // is destroyed before them, and a late announcement would write into a map that is gone.
        for (const QMetaObject::Connection& connection : mirrorSlots)
            QObject::disconnect(connection);
        // The test's slot refers to locals of the test body that are declared after the world and
        // have already ended when this destructor runs, so it must hear nothing from here on.
        // Disconnecting a connection whose scene has ended, or one already revoked, does nothing.
        QObject::disconnect(slot);
    }

    void dropEmitter() override
    {
        // The parent holds the emitter too, so resetting the member alone would not end it. The
        // parent is still there because a case makes a single edit, and `closeOwner` belongs to
        // another case. Afterwards `scene` keeps the old address and must not be followed.
        parent->removeScene(emitter);
        emitter.reset();
    }
    // Ends the parent alone. The `emitter` member still holds the scene, so the mirror is compared
    // after this edit.
    void closeOwner() override { parent.reset(); }
    void removeSibling() override
    {
        // Takes the first entity other than the one being announced. With a, b, c held and b about
        // to be removed, a goes; with a announced, b goes.
        for (const Entity::SPtr& entity : scene->getEntities()) {
            if (entity != announced) {
                scene->removeEntity(entity);
                // Leaves at once, because the loop must not go on over a list that the removal has
                // just changed.
                return;
            }
        }
        // Reached when no other entity is held directly, as when the last one is being announced;
        // a child scene is taken out instead. With no child left either, the edit does nothing.
        if (!scene->getScenes().empty())
            scene->removeScene(scene->getScenes().front());
    }
    void addSibling() override { scene->addEntity(entityNamed("late")); }
    void revokeSelf() override { QObject::disconnect(slot); }

    /// Whether the mirror holds what the subtree holds, entity by entity.
    void expectMirrorAgrees() const
    {
        // Counts instead of a set of entities: an entity listed twice has to be announced twice,
        // which matters for the step that adds the scene's own list to itself.
        std::map<const Entity*, int> held;
        scene->forAllEntities(
            [&held](const Entity::SPtr& e) {
                ++held[e.get()];
                return true;
            },
            true);
        // Maps compare key by key, so an entity that came and went, left in the mirror with 0,
        // would differ from a scene that has no entry for it. Zeros are dropped for that reason. A
        // negative count stays in and fails the comparison, since it means more removals than
        // additions were announced.
        std::map<const Entity*, int> announced;
        for (const auto& [entity, count] : mirror) {
            if (count != 0)
                announced[entity] = count;
        }
        EXPECT_EQ(announced, held) << "the listings announced against those held";
    }

    // Holding a, b and c here keeps them alive after the scene lets go of them, so a step made
    // again can still pass `w.b`, and their addresses are not reused as keys of the mirror.
    Entity::SPtr a, b, c;
    std::shared_ptr<Scene> emitter, child, fresh, parent;
    Scene* scene = nullptr;
    // The entity of the first announcement, set by the test just before the edit runs; null for a
    // parameter change. `removeSibling` reads it to leave that entity alone.
    Entity::SPtr announced;
    // Keyed by address for comparison only: the pointers are not followed, so an entry may outlive
    // its entity.
    std::map<const Entity*, int> mirror;
    std::vector<QMetaObject::Connection> mirrorSlots;
    QMetaObject::Connection slot;
};

struct SceneStep
{
    const char* name;
    SceneSignal signal;
    // A plain function pointer, so a step cannot capture anything and takes what it works on from
    // the world. That lets the same entry run on a fresh world in each case, and a second time
    // through `stepAgain`.
    void (*run)(SceneWorld& world);
};

// The position of an entry is part of the test parameter, and its name is part of the test name,
// so names must stay distinct: gtest rejects duplicate names within a suite. Some operations
// appear twice, once per signal, because a slot acting before the removal meets a different state
// from one acting after it.
const std::vector<SceneStep>& sceneSteps()
{
    static const std::vector<SceneStep> steps = {
        {"addEntity", SceneSignal::Added, [](SceneWorld& w) { w.scene->addEntity(entityNamed("n")); }},
        {"addEntities", SceneSignal::Added,
         [](SceneWorld& w) { w.scene->addEntities({entityNamed("n"), entityNamed("m")}); }},
        {"addEntities of its own list", SceneSignal::Added,
         [](SceneWorld& w) { w.scene->addEntities(w.scene->getEntities()); }},
        {"removeEntity", SceneSignal::AboutToBeRemoved, [](SceneWorld& w) { w.scene->removeEntity(w.b); }},
        {"removeEntity announced", SceneSignal::Removed, [](SceneWorld& w) { w.scene->removeEntity(w.b); }},
        {"removeEntity of a slot of its list", SceneSignal::Removed,
         [](SceneWorld& w) { w.scene->removeEntity(w.scene->getEntities()[1]); }},
        {"removeEntity held below", SceneSignal::AboutToBeRemoved,
         [](SceneWorld& w) { w.scene->removeEntity(w.child->getEntities().front()); }},
        {"removeEntities", SceneSignal::AboutToBeRemoved, [](SceneWorld& w) { w.scene->removeEntities({w.a, w.b}); }},
        {"removeEntities of its own list", SceneSignal::AboutToBeRemoved,
         [](SceneWorld& w) { w.scene->removeEntities(w.scene->getEntities()); }},
        {"removeEntityAt", SceneSignal::AboutToBeRemoved, [](SceneWorld& w) { w.scene->removeEntityAt(1); }},
        {"removeEntityAt announced", SceneSignal::Removed, [](SceneWorld& w) { w.scene->removeEntityAt(1); }},
        {"clear", SceneSignal::AboutToBeRemoved, [](SceneWorld& w) { w.scene->clear(); }},
        {"clear announced", SceneSignal::Removed, [](SceneWorld& w) { w.scene->clear(); }},
        {"addScene", SceneSignal::Added, [](SceneWorld& w) { w.scene->addScene(w.fresh); }},
        {"removeScene", SceneSignal::AboutToBeRemoved, [](SceneWorld& w) { w.scene->removeScene(w.child); }},
        {"removeScene announced", SceneSignal::Removed, [](SceneWorld& w) { w.scene->removeScene(w.child); }},
        {"setMetersPerUnit", SceneSignal::Parameter, [](SceneWorld& w) { w.scene->setMetersPerUnit(2.0); }},
    };
    return steps;
}

class SceneSlotEditsTest : public testing::TestWithParam<std::size_t>
{
};

TEST_P(SceneSlotEditsTest, TheSceneAnnouncesWhatItDid)
{
    const SceneStep& step = SceneTest::sceneSlotStep(sceneSteps(), GetParam());
    SceneWorld world;
    // Shared by reference between the slot and the checks. It turns true before the edit is made,
    // so announcements caused by the edit do not start another one; this is what ends the
    // recursion when a slot makes the step again.
    bool fired = false;
    const std::function<void()> once = SceneTest::sceneSlotOnce(GetParam(), world, fired);
    const auto act = [&](const Entity::SPtr& entity) {
        // Recorded before `once`, because the edit reads it, and for the first announcement alone:
        // those nested inside the edit must not replace the entity the edit is steering around.
        if (!fired)
            world.announced = entity;
        once();
    };
    switch (step.signal) {
    case SceneSignal::Added:
        world.slot = QObject::connect(world.scene, &Scene::entityAdded, act);
        break;
    case SceneSignal::AboutToBeRemoved:
        world.slot = QObject::connect(world.scene, &Scene::entityAboutToBeRemoved, act);
        break;
    case SceneSignal::Removed:
        world.slot = QObject::connect(world.scene, &Scene::entityRemoved, act);
        break;
    case SceneSignal::Parameter:
        // There is no entity to spare here, so null is passed and `removeSibling` takes the first
        // one in the list, a.
        world.slot = QObject::connect(world.scene, &Scene::parameterChanged,
                                      [&](Scene::ParameterID) { act(nullptr); });
        break;
    }
    // Turns null when the scene is destroyed, without keeping it alive as a shared pointer would.
    // The raw `world.scene` cannot tell the two states apart.
    const QPointer<Scene> alive(world.scene);
    world.stepAgain = [&] { step.run(world); };
    SceneTest::runSceneSlotStep(GetParam(), true, [&] { step.run(world); });
    // Guards against an empty pass: a step that no longer announces the chosen signal would make
    // no edit, and the mirror would agree trivially.
    EXPECT_TRUE(fired);
    if (alive) {
        world.expectMirrorAgrees();
    }
}

// One test per pair of step and action. With A actions, parameter A + 2 gives step (A + 2) / A =
// 1, `addEntities`, and action (A + 2) % A = 2, "removes a sibling".
INSTANTIATE_TEST_SUITE_P(Scenes, SceneSlotEditsTest,
                         testing::Range<std::size_t>(0, sceneSteps().size() * SceneTest::sceneListenerActions().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return SceneTest::sceneSlotCaseName(sceneSteps(), info.param);
                         });

// ---- Entities and their components ---------------------------------------------

/// An entity of every component, the display an environment or a mesh one.
Entity::SPtr fullEntity(const std::string& name, bool environment, float value)
{
    // The settings derive from `value` so that two entities differ in many of them and a copy has
    // several changes to announce. For 1 and 5, the local offset is 1 and 5, the dome radius 2 and
    // 6, the light intensity 3 and 15, and the focal distance 10 and 50. The geometric transform
    // is the same for both.
    auto* location = new LocationComponent;
    Eigen::Matrix4f local = Eigen::Matrix4f::Identity();
    local(0, 3) = value;
    location->setLocalTransform(local);
    location->setGeometricTransform(2.0f * Eigen::Matrix4f::Identity());
    DisplayComponent* display = nullptr;
    if (environment) {
        auto* dome = new EnvironmentDisplayComponent;
        dome->setIntensity(value);
        dome->setPanoramaTextureName(QString::number(value));
        dome->setDomeRadius(value + 1.0f);
        display = dome;
    } else {
        auto* mesh = new MeshDisplayComponent;
        mesh->setSubdivisionMethod(std::int32_t(value));
        mesh->setSubdivisionLength(value + 2.0f);
        mesh->setSubdivisionNumber(std::int32_t(value) + 3);
        display = mesh;
    }
    // The thresholds here and for `setEnabled` sit at 1, so the target (1) is hidden and disabled
    // while the source (5) is visible and enabled; a copy flips both.
    display->setVisible(value > 1.0f);
    auto* lighting = new LightingComponent;
    lighting->setLightType(std::int32_t(value));
    lighting->setIntensity(value * 3.0f);
    auto* camera = new CameraComponent;
    camera->setFocalDistance(value * 10.0f);
    auto entity = std::make_shared<Entity>(QString::fromStdString(name), location, display, lighting, camera);
    entity->setEnabled(value > 1.0f);
    return entity;
}

/// Calls the function on every announcement of the entity and its
/// components.
std::vector<QMetaObject::Connection> onEveryAnnouncement(Entity& entity, const std::function<void()>& function)
{
    // Needs an entity with all four components, as `fullEntity` builds it. Such an entity gets six
    // connections, and each handler holds its own copy of the function, so the caller's copy need
    // not outlive this call.
    std::vector<QMetaObject::Connection> connections;
    connections.push_back(QObject::connect(&entity, &Entity::parameterChanged, [function](Entity::ParameterId) { function(); }));
    connections.push_back(QObject::connect(entity.getLocationComponent(), &LocationComponent::parameterChanged,
                                           [function](LocationComponent::ParameterId) { function(); }));
    DisplayComponent* display = entity.getDisplayComponent();
    connections.push_back(QObject::connect(display, &DisplayComponent::parameterChanged,
                                           [function](DisplayComponent::ParameterId) { function(); }));
    // The derived displays declare a `parameterChanged` of their own with their own ids, apart
    // from the one of the base. Connecting the base alone would miss changes such as the dome
    // radius or the subdivision length.
    if (auto* dome = qobject_cast<EnvironmentDisplayComponent*>(display))
        connections.push_back(QObject::connect(dome, &EnvironmentDisplayComponent::parameterChanged,
                                               [function](EnvironmentDisplayComponent::ParameterId) { function(); }));
    if (auto* mesh = qobject_cast<MeshDisplayComponent*>(display))
        connections.push_back(QObject::connect(mesh, &MeshDisplayComponent::parameterChanged,
                                               [function](MeshDisplayComponent::ParameterId) { function(); }));
    connections.push_back(QObject::connect(entity.getLightingComponent(), &LightingComponent::parameterChanged,
                                           [function](LightingComponent::ParameterId) { function(); }));
    connections.push_back(QObject::connect(entity.getCameraComponent(), &CameraComponent::parameterChanged,
                                           [function](CameraComponent::ParameterId) { function(); }));
    return connections;
}

/// The world of a component step: the entity whose component announces
/// (held only here) and the entity it copies from.
class EntityWorld : public SlotWorld
{
public:
    explicit EntityWorld(bool environment)
        : target(fullEntity("target", environment, 1.0f))
        , source(fullEntity("source", environment, 5.0f))
    {
        entity = target.get();
        // The mirror listens first: the entity's hash at its last
        // announcement.
        mirrorSlots = onEveryAnnouncement(*entity, [this] { announcedHash = entity->hash(); });
        // The starting value, taken before any step. If a step changed the entity and announced
        // nothing, the hash would still be compared with this one and differ.
        announcedHash = entity->hash();
    }
    ~EntityWorld() override
    {
        // Both sets of slots go before the members do: the mirror's write to `announcedHash` and
        // read `entity`, and the test's refer to its locals.
        for (const QMetaObject::Connection& connection : mirrorSlots)
            QObject::disconnect(connection);
        revokeSelf();
    }

    // Ends the entity together with the component that is announcing. `entity` keeps the old
    // address, so the test asks its `QPointer` before using it.
    void dropEmitter() override { target.reset(); }
    // Ends the source while a copy from it may still be under way, or just after its location
    // became the target's parent. For steps that do not use the source, such as `setEnabled`, it
    // changes nothing on the target.
    void closeOwner() override { source.reset(); }
    // An entity has no list to take from, so this edit and the next change a value of another
    // component. They have to be announced as well, or the final hash would not match the
    // mirror's.
    void removeSibling() override { entity->getLightingComponent()->setColor(Ptv::Module::ColorRGBA(0.5f, 0, 0, 1)); }
    void addSibling() override { entity->getCameraComponent()->setDistToTarget(7.0f); }
    void revokeSelf() override
    {
        for (const QMetaObject::Connection& connection : slots)
            QObject::disconnect(connection);
    }

    Entity::SPtr target;
    Entity::SPtr source;
    Entity* entity = nullptr;
    std::uint64_t announcedHash = 0;
    std::vector<QMetaObject::Connection> mirrorSlots;
    std::vector<QMetaObject::Connection> slots;
};

struct EntityStep
{
    const char* name;
    // Chooses the display for target and source alike. The `reset` step casts the display to the
    // environment kind without checking the result, so it has to say true here.
    bool environment;
    void (*run)(EntityWorld& world);
};

// `setEnabled` passes the opposite of the current state so that each run is a real change: the
// target starts disabled, the step enables it, and a second run from inside the slot disables it
// again.
const std::vector<EntityStep>& entitySteps()
{
    static const std::vector<EntityStep> steps = {
        {"Entity copyFrom", true, [](EntityWorld& w) { w.entity->copyFrom(*w.source); }},
        {"Entity copyFrom of a mesh", false, [](EntityWorld& w) { w.entity->copyFrom(*w.source); }},
        {"Entity setEnabled", true, [](EntityWorld& w) { w.entity->setEnabled(!w.entity->isEnabled()); }},
        {"LocationComponent copyFrom", true,
         [](EntityWorld& w) { w.entity->getLocationComponent()->copyFrom(w.source->getLocationComponent()); }},
        {"LocationComponent setParent", true,
         [](EntityWorld& w) { w.entity->getLocationComponent()->setParent(w.source->getLocationComponent()); }},
        {"EnvironmentDisplayComponent copyFrom", true,
         [](EntityWorld& w) { w.entity->getDisplayComponent()->copyFrom(w.source->getDisplayComponent()); }},
        {"EnvironmentDisplayComponent reset", true,
         [](EntityWorld& w) { qobject_cast<EnvironmentDisplayComponent*>(w.entity->getDisplayComponent())->reset(); }},
        {"MeshDisplayComponent copyFrom", false,
         [](EntityWorld& w) { w.entity->getDisplayComponent()->copyFrom(w.source->getDisplayComponent()); }},
        {"LightingComponent copyFrom", true,
         [](EntityWorld& w) { w.entity->getLightingComponent()->copyFrom(w.source->getLightingComponent()); }},
        {"CameraComponent copyFrom", true,
         [](EntityWorld& w) { w.entity->getCameraComponent()->copyFrom(w.source->getCameraComponent()); }},
        {"CameraComponent setClipPlanes", true,
         [](EntityWorld& w) { w.entity->getCameraComponent()->setClipPlanes(2.0f, 50.0f); }},
    };
    return steps;
}

class EntitySlotEditsTest : public testing::TestWithParam<std::size_t>
{
};

TEST_P(EntitySlotEditsTest, TheEntityAnnouncesWhatItDid)
{
    const EntityStep& step = SceneTest::sceneSlotStep(entitySteps(), GetParam());
    EntityWorld world(step.environment);
    bool fired = false;
    // One function serves all the connections, and its copies share `fired`, so the edit is made
    // once, whichever component announces first. These slots are connected after the mirror's, and
    // Qt calls slots in the order of connection, so the mirror has taken its hash before the edit
    // runs.
    world.slots = onEveryAnnouncement(*world.entity, SceneTest::sceneSlotOnce(GetParam(), world, fired));
    const QPointer<Entity> alive(world.entity);
    world.stepAgain = [&] { step.run(world); };
    SceneTest::runSceneSlotStep(GetParam(), true, [&] { step.run(world); });
    EXPECT_TRUE(fired);
    if (alive) {
        // The hash at the last announcement must equal the hash now, so a value changed after that
        // announcement, or changed silently by a nested edit, shows up here.
        EXPECT_EQ(world.entity->hash(), world.announcedHash) << "a change left unannounced";
    }
}

INSTANTIATE_TEST_SUITE_P(Entities, EntitySlotEditsTest,
                         testing::Range<std::size_t>(0, entitySteps().size() * SceneTest::sceneListenerActions().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return SceneTest::sceneSlotCaseName(entitySteps(), info.param);
                         });

// ---- The material manager's asset paths ----------------------------------------

/// The world of an asset path step: the manager (held only here) and the
/// paths it announced.
class AssetPathWorld : public SlotWorld
{
public:
    // The slot refers to a flag in the test body that has ended by now, so it is cut off before
    // the manager goes. Disconnecting again after `revokeSelf`, or after the manager has ended,
    // does nothing.
    ~AssetPathWorld() override { slot.disconnect(); }

    AssetPathWorld()
        : manager(std::make_shared<USDMaterialMgr>(createDefaultUSDStage()))
    {
        emitter = manager.get();
        // Set before the mirror is connected, so neither id enters it. The mirror holds just the
        // ids announced later, each with the path the manager answered at that moment, also for an
        // id just removed.
        emitter->setAssetPath("t", SdfAssetPath("first.png"));
        emitter->setAssetPath("u", SdfAssetPath("other.png"));
        emitter->assetPathChanged.connect(
            [this](const std::string& id) { mirror[id] = emitter->getAssetPath(id).GetAssetPath(); });
    }

    void dropEmitter() override { manager.reset(); }
    // The manager has no owner besides this world, so closing the owner is the same as dropping
    // the emitter.
    void closeOwner() override { manager.reset(); }
    // The edits use u and v while the steps use t and n, so an edit does not overwrite the path
    // that the step is setting or removing.
    void removeSibling() override { emitter->removeAssetPath("u"); }
    void addSibling() override { emitter->setAssetPath("v", SdfAssetPath("late.png")); }
    void revokeSelf() override { slot.disconnect(); }

    std::shared_ptr<USDMaterialMgr> manager;
    USDMaterialMgr* emitter = nullptr;
    std::map<std::string, std::string> mirror;
    boost::signals2::connection slot;
};

struct AssetPathStep
{
    const char* name;
    void (*run)(AssetPathWorld& world);
};

const std::vector<AssetPathStep>& assetPathSteps()
{
    static const std::vector<AssetPathStep> steps = {
        {"setAssetPath new", [](AssetPathWorld& w) { w.emitter->setAssetPath("n", SdfAssetPath("new.png")); }},
        {"setAssetPath replacing", [](AssetPathWorld& w) { w.emitter->setAssetPath("t", SdfAssetPath("second.png")); }},
        {"removeAssetPath", [](AssetPathWorld& w) { w.emitter->removeAssetPath("t"); }},
    };
    return steps;
}

class AssetPathSlotEditsTest : public testing::TestWithParam<std::size_t>
{
};

TEST_P(AssetPathSlotEditsTest, TheManagerAnnouncesWhatItDid)
{
    const AssetPathStep& step = SceneTest::sceneSlotStep(assetPathSteps(), GetParam());
    AssetPathWorld world;
    bool fired = false;
    const std::function<void()> once = SceneTest::sceneSlotOnce(GetParam(), world, fired);
    world.slot = world.emitter->assetPathChanged.connect([once](const std::string&) { once(); });
    // Weak on purpose: a shared pointer here would keep the manager alive through `dropEmitter`,
    // and that case would no longer test its end.
    const std::weak_ptr<USDMaterialMgr> alive = world.manager;
    world.stepAgain = [&] { step.run(world); };
    SceneTest::runSceneSlotStep(GetParam(), true, [&] { step.run(world); });
    EXPECT_TRUE(fired);
    if (alive.expired())
        return;
    // Compares the path read at the last announcement of each id with the present one, so a path
    // that changed again without being announced fails under its id.
    for (const auto& [id, path] : world.mirror)
        EXPECT_EQ(path, world.emitter->getAssetPath(id).GetAssetPath()) << id;
}

INSTANTIATE_TEST_SUITE_P(AssetPaths, AssetPathSlotEditsTest,
                         testing::Range<std::size_t>(0, assetPathSteps().size() * SceneTest::sceneListenerActions().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return SceneTest::sceneSlotCaseName(assetPathSteps(), info.param);
                         });

// ---- The scene registry ---------------------------------------------------------

using Ptv::SceneLoad::SceneHandler;
using Ptv::SceneLoad::SceneMgr;
using Ptv::SceneLoad::SceneRegistrationToken;

/// Loads a new scene each time; announces a new version on request.
class PlainSceneHandler : public SceneHandler
{
public:
    std::uint64_t computeContentHash() const override { return 1; }
    bool isValid() override { return true; }
    // Ignores its arguments and returns an empty scene, so loading depends on no file, loader or
    // progress manager.
    std::shared_ptr<Scene> loadScene(const Options&, const QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>&,
                                     const QSharedPointer<Ptv::Core::AbstractProgressManager>&) override
    {
        return std::make_shared<Scene>();
    }
    // Lets a step emit the handler's signal from outside, which is how the "a new version" step
    // starts.
    void announceNewVersion() { Q_EMIT newVersionAvailable(); }
};

/// The world of a registry step: the registry (held only here) with the ids
/// a, b and c registered, and what it announced of each id.
class RegistryWorld : public SlotWorld
{
public:
    RegistryWorld()
        : registry(new SceneMgr())
    {
        emitter = registry.data();
        for (const char* id : {"a", "b", "c"}) {
            handlers[id] = std::make_shared<PlainSceneHandler>();
            // The token is kept because its end ends the registration; discarding the result would
            // take the id out again at once.
            tokens[id] = emitter->registerScene(id, handlers[id]);
        }
        QObject::connect(emitter, &SceneMgr::sceneIsLoadedChanged,
                         [this](const Ptv::SceneLoad::SceneId& id, bool loaded) { mirror[id] = loaded; });
        // Reads the present answers after the ids are registered, since those registrations came
        // before the mirror. The ids d and e are not registered yet but are entered too: d comes
        // with `addSibling` and e with the `registerScene` step, and a change of either that is
        // not announced then shows in the comparison.
        for (const char* id : {"a", "b", "c", "d", "e"})
            mirror[id] = emitter->isSceneLoaded(id);
    }

    void dropEmitter() override { registry.reset(); }
    // Most steps work on a, so this ends the registration under the step's feet. In the step "a
    // token's end" the pointer is already empty when the slot runs, because `reset` clears it
    // before destroying the token, and this second reset does nothing.
    void closeOwner() override { tokens["a"].reset(); }
    void removeSibling() override { emitter->unregisterScene("b"); }
    void addSibling() override
    {
        handlers["d"] = std::make_shared<PlainSceneHandler>();
        tokens["d"] = emitter->registerScene("d", handlers["d"]);
    }
    void revokeSelf() override { QObject::disconnect(slot); }

    // The tokens end after this body and may announce as they do. The test's slot must be gone by
    // then, because the flag it sets has already ended; the mirror may go on listening.
    ~RegistryWorld() override { QObject::disconnect(slot); }

    /// First, so that the tokens, ending before it, still tell it.
    std::map<std::string, bool> mirror;
    QSharedPointer<SceneMgr> registry;
    SceneMgr* emitter = nullptr;
    std::map<std::string, std::shared_ptr<PlainSceneHandler>> handlers;
    std::map<std::string, std::shared_ptr<SceneRegistrationToken>> tokens;
    QMetaObject::Connection slot;
};

struct RegistryStep
{
    const char* name;
    /// The step's slot listens to `sceneInvalidated` rather than to
    /// `sceneIsLoadedChanged`.
    bool invalidated;
    void (*run)(RegistryWorld& world);
    /// The step announces from a destructor (a token's end): a slot's
    /// exception stops there and is logged.
    bool containsExceptions = false;
};

const std::vector<RegistryStep>& registrySteps()
{
    static const std::vector<RegistryStep> steps = {
        {"registerScene", false,
         [](RegistryWorld& w) {
             // When the slot makes this step again from inside `registerScene`, the inner call
             // stores its handler and token first, and the outer assignment then replaces the
             // inner token, ending it while e is registered anew.
             w.handlers["e"] = std::make_shared<PlainSceneHandler>();
             w.tokens["e"] = w.emitter->registerScene("e", w.handlers["e"]);
         }},
        {"unregisterScene", false, [](RegistryWorld& w) { w.emitter->unregisterScene("a"); }},
        {"unregisterAllScenes", false, [](RegistryWorld& w) { w.emitter->unregisterAllScenes(); }},
        {"releaseScene", false, [](RegistryWorld& w) { w.emitter->releaseScene("a"); }},
        {"a token's end", false, [](RegistryWorld& w) { w.tokens["a"].reset(); }, true},
        {"invalidateScene", false, [](RegistryWorld& w) { w.emitter->invalidateScene("a"); }},
        {"invalidateScene announced", true, [](RegistryWorld& w) { w.emitter->invalidateScene("a"); }},
        {"a new version", false, [](RegistryWorld& w) { w.handlers["a"]->announceNewVersion(); }},
        {"getOrLoadScene", false, [](RegistryWorld& w) { w.emitter->getOrLoadScene("a"); }},
    };
    return steps;
}

class RegistrySlotEditsTest : public testing::TestWithParam<std::size_t>
{
};

TEST_P(RegistrySlotEditsTest, TheRegistryAnnouncesWhatItDid)
{
    const RegistryStep& step = SceneTest::sceneSlotStep(registrySteps(), GetParam());
    RegistryWorld world;
    bool fired = false;
    const std::function<void()> once = SceneTest::sceneSlotOnce(GetParam(), world, fired);
    // Invalidation is tested through both signals, so a slot can act at either announcement. The
    // mirror follows `sceneIsLoadedChanged` in both cases.
    if (step.invalidated)
        world.slot = QObject::connect(world.emitter, &SceneMgr::sceneInvalidated,
                                      [once](const Ptv::SceneLoad::SceneId&) { once(); });
    else
        world.slot = QObject::connect(world.emitter, &SceneMgr::sceneIsLoadedChanged,
                                      [once](const Ptv::SceneLoad::SceneId&, bool) { once(); });
    const QPointer<SceneMgr> alive(world.emitter);
    world.stepAgain = [&] { step.run(world); };
    // The registry is safe on any thread: the other thread asks it.
    const QSharedPointer<SceneMgr> held = world.registry;
    world.elsewhere = [held] {
        held->isSceneLoaded("b");
        held->isSceneLoaded("c");
    };
    SceneTest::runSceneSlotStep(GetParam(), !step.containsExceptions, [&] { step.run(world); });
    EXPECT_TRUE(fired);
    if (!alive)
        return;
    // Covers all five ids, including those the step did not touch, so an answer that changed
    // without an announcement fails under its id.
    for (const auto& [id, loaded] : world.mirror)
        EXPECT_EQ(loaded, world.emitter->isSceneLoaded(id)) << id;
}

INSTANTIATE_TEST_SUITE_P(Registry, RegistrySlotEditsTest,
                         testing::Range<std::size_t>(0, registrySteps().size() * SceneTest::sceneListenerActions().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return SceneTest::sceneSlotCaseName(registrySteps(), info.param);
                         });

} // namespace
