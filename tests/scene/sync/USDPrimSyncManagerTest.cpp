/*
 * Checks how the manager turns entities entering and leaving the layer scenes into synchronisers
 * and prims. Most tests build a root scene, add entities to a layer and then ask the root for the
 * path, the prim or the entity, with getSyncCount telling how many synchronisers are alive. Names
 * matter throughout: lights of one name get numbered prims of their own, while mesh entities of
 * one name share a single prim. The remaining tests cover parent paths, unit changes, entities
 * that die unannounced, a repeated initialisation and layers that outlive their scene.
 */
#include "scene/sync/SyncFixture.h"

#include "scene/SceneGraph/RootSceneData.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/EntityPrimPath.h"
#include "scene/sync/USDPrimSyncManager.h"

#include "platform/usd/UsdGeomCamera.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdLuxDomeLight.h"
#include "platform/usd/UsdLuxSphereLight.h"

#include <gtest/gtest.h>

using namespace Ptv::SceneGraph;
using SyncFixture::sdf;

namespace {

// A set of components for one entity, with the layer and prim type of the kind that should win
// when several could apply.
struct KindCase
{
    const char* name;
    bool environment;
    int lightType; // -1: no lighting component
    bool camera;
    bool mesh;
    // For a row with a synchroniser this is also the layer scene the entity is added to and the
    // stage its prim is looked up on.
    Scene::LayerID layer; // UndefinedLayer: no synchroniser
    const char* schema;
};

Entity::SPtr makeEntity(const KindCase& kind)
{
    // An entity has one display slot, so environment takes precedence over mesh here. The cast
    // gives the conditional a common type: the two component pointers do not convert to each
    // other, but both convert to the base.
    DisplayComponent* display = kind.environment ? static_cast<DisplayComponent*>(new EnvironmentDisplayComponent())
                                : kind.mesh      ? new MeshDisplayComponent()
                                                 : nullptr;
    LightingComponent* lighting = nullptr;
    // The type is set before the entity is built, so the manager already sees the final type when
    // the entity is added.
    if (kind.lightType >= 0) {
        lighting = new LightingComponent();
        lighting->setLightType(kind.lightType);
    }
    return std::make_shared<Entity>(kind.name, new LocationComponent(), display, lighting,
                                    kind.camera ? new CameraComponent() : nullptr);
}

} // namespace

TEST(USDPrimSyncManagerTest, TheFirstMatchingKindWinsOnItsLayer)
{
    // Rows with more than one candidate fix the precedence: Env also has a type 0 light and ends
    // as a dome light, while Point and Cam also have a mesh and end as a sphere light and a
    // camera. Odd has a light of type 2, which matches no kind, so it gets no synchroniser.
    const KindCase cases[] = {
        {"Env", true, 0, false, false, Scene::LightLayer, "DomeLight"},
        {"Point", false, 0, false, true, Scene::LightLayer, "SphereLight"},
        {"Ambient", false, 1, false, false, Scene::LightLayer, ""},
        {"Cam", false, -1, true, true, Scene::CameraLayer, "Camera"},
        {"Body", false, -1, false, true, Scene::AssemblyLayer, ""},
        {"Place", false, -1, false, false, Scene::UndefinedLayer, ""},
        {"Odd", false, 2, false, false, Scene::UndefinedLayer, ""},
    };
    const auto root = Scene::createRootScene();
    USDPrimSyncManager& manager = *root->getImpl().getRootData()->getPrimSyncManager();
    for (const KindCase& kind : cases) {
        const size_t before = manager.getSyncCount();
        const Entity::SPtr entity = makeEntity(kind);
        // Added to a watched layer: heard from the layer and from the root.
        const Scene::LayerID target = kind.layer == Scene::UndefinedLayer ? Scene::GeoLayer : kind.layer;
        root->getLayerScene(target)->addEntity(entity);
        // The addition is heard twice but may count only once. The comparison converts to 1 for a
        // row with a synchroniser and to 0 for one without.
        EXPECT_EQ(manager.getSyncCount(), before + (kind.layer != Scene::UndefinedLayer)) << kind.name;
        const SdfPath path = root->getUSDPrimPathForEntity(entity);
        if (kind.layer == Scene::UndefinedLayer) {
            EXPECT_TRUE(path.IsEmpty()) << kind.name;
            EXPECT_FALSE(root->getUSDPrimForEntity(entity).IsValid()) << kind.name;
            continue;
        }
        // The lookup has to work both ways: entity to path above, path back to the same entity
        // here. It holds for the ambient light as well, which has a path but no prim.
        EXPECT_EQ(root->getEntityForUSDPrimPath(path), entity) << kind.name;
        const UsdPrim prim = root->getLayerScene(kind.layer)->getUSDStage()->GetPrimAtPath(path);
        if (*kind.schema) {
            EXPECT_EQ(prim.GetTypeName(), TfToken(kind.schema)) << kind.name;
        } else if (kind.layer == Scene::LightLayer) {
            EXPECT_FALSE(prim.IsValid()) << kind.name;
        }
        root->getLayerScene(target)->removeEntity(entity);
        EXPECT_EQ(manager.getSyncCount(), before) << kind.name;
        // The schema test limits this check to rows with a typed prim; for the others the
        // expression is false whatever the stage holds.
        EXPECT_FALSE(root->getLayerScene(kind.layer)->getUSDStage()->GetPrimAtPath(path).IsValid() && *kind.schema)
            << kind.name;
    }
}

TEST(USDPrimSyncManagerTest, ParentPathsComeFromTheSourcePrim)
{
    const auto stage = UsdStage::CreateInMemory();
    // The default prim is what the parent path falls back to when the entity has no usable source
    // path. An override is enough for that; the prim need not be defined.
    stage->SetDefaultPrim(stage->OverridePrim(sdf("/root")));
    Entity entity("e", nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(computeUSDPrimParentPath(entity, stage), sdf("/root"));
    setUSDPrimPath(entity, "/root/group/Mesh");
    EXPECT_EQ(computeUSDPrimParentPath(entity, stage), sdf("/root/group"));
    // A prim directly under the root has the absolute root as its parent, which is a valid answer
    // and differs from the empty path in the last check.
    setUSDPrimPath(entity, "/Top");
    EXPECT_EQ(computeUSDPrimParentPath(entity, stage), SdfPath::AbsoluteRootPath());
    setUSDPrimPath(entity, "not a path");
    EXPECT_EQ(computeUSDPrimParentPath(entity, stage), sdf("/root"));
    // The entity still carries the malformed path, so the fallback is needed, and this new stage
    // has no default prim to offer. The result is then an empty path.
    EXPECT_TRUE(computeUSDPrimParentPath(entity, UsdStage::CreateInMemory()).IsEmpty());
}

TEST(USDPrimSyncManagerTest, MetersPerUnitPushesEverySynchroniser)
{
    const auto root = Scene::createRootScene();
    // Set before the camera is added, so the first push writes the focal length as 24 without
    // scaling.
    root->setMetersPerUnit(0.01);
    auto* camera = new CameraComponent();
    camera->setFocalDistance(24.0f);
    const auto entity = std::make_shared<Entity>("Cam", new LocationComponent(), nullptr, nullptr, camera);
    root->getLayerScene(Scene::CameraLayer)->addEntity(entity);
    const UsdGeomCamera prim(root->getUSDPrimForEntity(entity));
    float focal = 0;
    ASSERT_TRUE(prim.GetFocalLengthAttr().Get(&focal));
    EXPECT_EQ(focal, 24.0f);
    Q_EMIT root->parameterChanged(Scene::ParameterID(1)); // another parameter: nothing
    prim.GetFocalLengthAttr().Get(&focal);
    EXPECT_EQ(focal, 24.0f);
    // No updateAll is called here: the manager hears the unit change and pushes by itself, giving
    // 24 x 0.01 / 1.0 = 0.24.
    root->setMetersPerUnit(1.0);
    prim.GetFocalLengthAttr().Get(&focal);
    EXPECT_FLOAT_EQ(focal, 0.24f);
}

TEST(USDPrimSyncManagerTest, AMeshLeavingRemovesItsEmptiedGroup)
{
    const auto root = Scene::createRootScene();
    const auto& assembly = root->getLayerScene(Scene::AssemblyLayer)->getUSDStage();
    UsdGeomMesh::Define(assembly, sdf("/root/group/Body"));
    const auto entity = std::make_shared<Entity>("Body", nullptr, new MeshDisplayComponent(), nullptr, nullptr);
    // The source path must be set before the entity is added, because the parent /root/group is
    // worked out from it when the synchroniser is made.
    setUSDPrimPath(*entity, "/root/group/Body");
    // The entity lives in the geometry layer, but its mesh is on the assembly stage, so adding and
    // removing here acts on the prim over there.
    root->getLayerScene(Scene::GeoLayer)->addEntity(entity);
    entity->getDisplayComponent()->setVisible(false);
    EXPECT_TRUE(root->getUSDStage()->GetPrimAtPath(sdf("/root/group/Body")).IsValid());
    root->getLayerScene(Scene::GeoLayer)->removeEntity(entity);
    EXPECT_FALSE(assembly->GetPrimAtPath(sdf("/root/group")).IsValid());
    EXPECT_TRUE(assembly->GetPrimAtPath(sdf("/root")).IsValid());
}

TEST(USDPrimSyncManagerTest, MeshEntitiesOfOneNameShareTheirPrimUntilTheLastGoes)
{
    const auto root = Scene::createRootScene();
    const auto& assembly = root->getLayerScene(Scene::AssemblyLayer)->getUSDStage();
    const UsdGeomMesh mesh = UsdGeomMesh::Define(assembly, sdf("/root/group/Body"));
    std::vector<Entity::SPtr> entities;
    for (int i = 0; i < 2; ++i) {
        entities.push_back(std::make_shared<Entity>("Body", nullptr, new MeshDisplayComponent(), nullptr, nullptr));
        setUSDPrimPath(*entities.back(), "/root/group/Body");
        root->getLayerScene(Scene::GeoLayer)->addEntity(entities.back());
    }
    // Unlike lights, mesh entities stand for a prim that already exists, so both get the same path
    // and no number is added.
    EXPECT_EQ(root->getUSDPrimPathForEntity(entities[0]), root->getUSDPrimPathForEntity(entities[1]));
    entities[1]->getDisplayComponent()->setVisible(false);

    // The first to go leaves the prim to the second, which goes on writing it.
    root->getLayerScene(Scene::GeoLayer)->removeEntity(entities[0]);
    ASSERT_TRUE(assembly->GetPrimAtPath(sdf("/root/group/Body")).IsValid());
    TfToken visibility;
    // The value was written for the second entity before the first one left. It must still be
    // there, as the first one's removal may not touch the shared prim.
    EXPECT_TRUE(mesh.GetVisibilityAttr().Get(&visibility));
    EXPECT_EQ(visibility, UsdGeomTokens->invisible);
    entities[1]->getDisplayComponent()->setVisible(true);
    EXPECT_TRUE(mesh.GetVisibilityAttr().Get(&visibility));
    EXPECT_EQ(visibility, UsdGeomTokens->inherited);

    root->getLayerScene(Scene::GeoLayer)->removeEntity(entities[1]);
    // With the last user gone the mesh is removed, and so is the group, which has no other child.
    EXPECT_FALSE(assembly->GetPrimAtPath(sdf("/root/group")).IsValid());
}

TEST(USDPrimSyncManagerTest, LightEntitiesOfOneNameTakePrimsOfTheirOwn)
{
    const auto root = Scene::createRootScene();
    const std::shared_ptr<Scene> layer = root->getLayerScene(Scene::LightLayer);
    const auto& light = layer->getUSDStage();
    const auto lamp = [] { return std::make_shared<Entity>("Lamp", nullptr, nullptr, new LightingComponent(), nullptr); };
    const std::vector<Entity::SPtr> lamps{lamp(), lamp(), lamp()};
    // Added as one batch, and numbered in the order of the vector: Lamp_0, Lamp_1, Lamp_2.
    layer->addEntities(lamps);
    for (size_t i = 0; i < lamps.size(); ++i) {
        const SdfPath path = root->getUSDPrimPathForEntity(lamps[i]);
        EXPECT_EQ(path, sdf(("/root/Lamp_" + std::to_string(i)).c_str()));
        EXPECT_TRUE(light->GetPrimAtPath(path).IsA<UsdLuxSphereLight>());
    }
    // A prim of the name on the naming stage is passed over as well.
    root->getLayerScene(Scene::AssemblyLayer)->getUSDStage()->DefinePrim(sdf("/root/Lamp_4"));

    // A light that goes takes its prim only; its name is free again.
    layer->removeEntity(lamps[0]);
    EXPECT_FALSE(light->GetPrimAtPath(sdf("/root/Lamp_0")).IsValid());
    EXPECT_TRUE(light->GetPrimAtPath(sdf("/root/Lamp_1")).IsValid());
    const std::vector<Entity::SPtr> more{lamp(), lamp(), lamp()};
    layer->addEntities(more);
    // The lowest free number is taken each time. 0 was freed by the removal, 1 and 2 are still in
    // use, so the second lamp gets 3; 4 is held by the prim on the assembly stage, so the third
    // gets 5.
    EXPECT_EQ(root->getUSDPrimPathForEntity(more[0]), sdf("/root/Lamp_0"));
    EXPECT_EQ(root->getUSDPrimPathForEntity(more[1]), sdf("/root/Lamp_3"));
    EXPECT_EQ(root->getUSDPrimPathForEntity(more[2]), sdf("/root/Lamp_5"));
}

TEST(USDPrimSyncManagerTest, ADeadEntitysSynchroniserGoesWhenMet)
{
    const auto root = Scene::createRootScene();
    USDPrimSyncManager& manager = *root->getImpl().getRootData()->getPrimSyncManager();
    const auto& light = root->getLayerScene(Scene::LightLayer)->getUSDStage();
    SdfPath path;
    {
        auto* lighting = new LightingComponent();
        const auto entity = std::make_shared<Entity>("Lamp", nullptr, nullptr, lighting, nullptr);
        // Added, then lost without a removal (the layer lets go of it by
        // being cleared of signals the manager does not hear).
        QObject::disconnect(root->getLayerScene(Scene::LightLayer).get(), &Scene::entityRemoved, nullptr, nullptr);
        root->getLayerScene(Scene::LightLayer)->addEntity(entity);
        // Fetched while the entity is alive, because the checks after the block need the path and
        // no longer have an entity to ask with.
        path = manager.findUSDPrimPath(entity);
        // The layer gives up its reference here and the local one ends with the block. The entity
        // then dies, provided the manager does not keep it alive itself.
        root->getLayerScene(Scene::LightLayer)->removeEntity(entity);
    }
    EXPECT_EQ(manager.getSyncCount(), 1u);
    EXPECT_TRUE(light->GetPrimAtPath(path).IsValid());
    // This lookup also cleans up: meeting an entry whose entity is gone, it returns null and drops
    // the synchroniser together with its prim. Until then both stay in place, as the two checks
    // above show.
    EXPECT_EQ(manager.findEntity(path), nullptr);
    EXPECT_EQ(manager.getSyncCount(), 0u) << "dropped when met";
    EXPECT_FALSE(light->GetPrimAtPath(path).IsValid()) << "with its prim";
}

TEST(USDPrimSyncManagerTest, ASecondInitializeKeepsThePrimsOfItsSynchronisers)
{
    const auto root = Scene::createRootScene();
    auto* lighting = new LightingComponent();
    const auto entity = std::make_shared<Entity>("Lamp", nullptr, nullptr, lighting, nullptr);
    root->getLayerScene(Scene::LightLayer)->addEntity(entity);
    const SdfPath path = root->getUSDPrimPathForEntity(entity);
    RootSceneData& data = *root->getImpl().getRootData();
    // The entity is still in its layer, so the second run makes a new synchroniser for it. The
    // former one must be destroyed before that: while its prim stands, Lamp_0 is taken, and a
    // later removal could delete the prim the new one relies on.
    data.initialize(*root, root->getImpl().getMaterialMgr());
    EXPECT_EQ(root->getUSDPrimPathForEntity(entity), path);
    EXPECT_TRUE(root->getLayerScene(Scene::LightLayer)->getUSDStage()->GetPrimAtPath(path).IsA<UsdLuxSphereLight>())
        << "the former synchroniser went first";
}

TEST(USDPrimSyncManagerTest, LayersOutlivingTheRootAreNoLongerSynchronised)
{
    // A manager over a plain scene and layers of its own; the scene ends
    // first, and a layer still announces entities.
    auto scene = std::make_unique<Scene>();
    const auto light = std::make_shared<Scene>();
    const auto assembly = std::make_shared<Scene>();
    // The manager receives the scene by reference and is declared after it, yet it goes on living
    // once the scene has been reset below. The layers are shared pointers held by the test, so
    // they stay alive and keep emitting signals.
    USDPrimSyncManager manager(*scene, nullptr, light, nullptr, assembly, nullptr);
    auto* lighting = new LightingComponent();
    light->addEntity(std::make_shared<Entity>("Lamp", new LocationComponent(), nullptr, lighting, nullptr));
    // Shows that the layer is heard while the scene exists, so the unchanged count at the end is
    // due to the scene's end.
    EXPECT_EQ(manager.getSyncCount(), 1u);
    scene.reset();
    auto* later = new LightingComponent();
    light->addEntity(std::make_shared<Entity>("Later", new LocationComponent(), nullptr, later, nullptr));
    // The later lamp gets no synchroniser, because handling it would mean using the destroyed
    // scene. The first lamp's synchroniser is still counted.
    EXPECT_EQ(manager.getSyncCount(), 1u);
}
