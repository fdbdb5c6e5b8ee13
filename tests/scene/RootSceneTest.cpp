/*
 * Builds root scenes in memory and checks what they compose, which mesh entities they hold and
 * what is left once children or material instances go again. A root carries seven layer scenes; a
 * plain child added to it is referenced through the assembly layer, gets mesh entities in the geo
 * layer and may receive material overrides in the layers layer. Most tests follow that path
 * forwards with addScene and addUSDMaterialInstance, then backwards with the matching removals,
 * looking at the authored layer specs as well as the composed stage. Several tests do this while a
 * listener or callback changes the scene in mid-operation, or while a child is listed twice. The
 * helpers in the unnamed namespaces build children, read layers and give an independent answer to
 * compare with.
 */
#include "scene/SceneGraph/RootSceneData.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/SceneGraph/SceneVisitor.h"
#include "scene/entities/CameraComponent.h"
#include "scene/entities/EnvironmentDisplayComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/EntityPrimPath.h"
#include "scene/sync/USDMaterialInstance.h"
#include "scene/sync/USDPrimSyncManager.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/PathUtils.h"
#include "scene/usdtools/USDObjectModificationHandler.h"
#include "scene/usdtools/USDStageModificationHandler.h"

#include "scene/UsdFixtureBuilder.h"
#include "scene/meshprocessing/RecordingProgress.h"

#include "platform/usd/SdfPayload.h"
#include "platform/usd/SdfSpecData.h"
#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdLuxSphereLight.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

SdfPath sdf(const std::string& text)
{
    return SdfPath(text);
}

/// A plain child: its default prim "/root" holds the meshes, each bound to
/// the material "/root/Looks/<material>" (the material id).
std::shared_ptr<Scene> childWithMeshes(const std::vector<std::string>& meshes, const std::string& material = "A")
{
    UsdStageRefPtr stage = createDefaultUSDStage();
    // The material comes first so that each mesh in the loop can be bound to it. With the default
    // argument its id is "A", which is the id the override tests pass to addUSDMaterialInstance.
    const UsdShadeMaterial bound = UsdFixture::material(stage, "/root/Looks/" + material);
    for (const std::string& mesh : meshes)
        UsdFixture::bind(UsdFixture::quadRow(stage, "/root/" + mesh, 1).GetPrim(), bound);
    return std::make_shared<Scene>(stage, Options());
}

// Names come in listing order, so a comparison with a literal vector checks the order of the
// children as well as their names.
std::vector<std::string> layerNames(const Scene& scene)
{
    std::vector<std::string> names;
    for (const std::shared_ptr<Scene>& child : scene.getScenes())
        names.push_back(getSceneLayerName(child));
    return names;
}

// Returns the stage of one layer scene, or a null handle if the id has no scene. The tests pass
// ids of the seven layers and use the result unchecked.
const TfRefPtr<UsdStage>& layerStage(const Scene& root, Scene::LayerID id)
{
    // The function returns a reference, so the null case needs an object that outlives the call; a
    // local handle would be destroyed on return.
    static TfRefPtr<UsdStage> none;
    const std::shared_ptr<Scene> layer = root.getLayerScene(id);
    return layer ? layer->getUSDStage() : none;
}

/// The events of the outermost progress step, those of nested steps left
/// out.
QStringList outerSteps(const QStringList& events)
{
    QStringList outer;
    // Example: "begin A", "0.5 ", "begin B", "1 ", "end", "1 ", "end" gives "begin A", "0.5 ", "1
    // ", "end". The three events of B are met at depth 2 and dropped.
    int depth = 0;
    for (const QString& event : events) {
        // Counting up before the depth test keeps the outer "begin" itself.
        if (event.startsWith("begin"))
            ++depth;
        if (depth == 1)
            outer.append(event);
        // Counting down after the depth test keeps the outer "end" and still drops a nested one,
        // which is tested at depth 2.
        if (event == "end")
            --depth;
    }
    return outer;
}

/// The payloads the root stage's default prim authors.
std::vector<SdfPayload> rootPayloads(const Scene& root)
{
    // Reads the spec in the root layer and not the composed prim, so that just what the root
    // itself authors is counted. The spec is null if nothing is authored at "/root", which gives
    // an empty vector.
    const auto* spec = root.getUSDStage()->GetRootLayer()->GetPrimData(sdf("/root"));
    // Takes the prepended items alone; a payload authored in another part of the list edit would
    // not show up here.
    return spec ? std::vector<SdfPayload>(spec->payloads.GetPrependedItems().begin(),
                                          spec->payloads.GetPrependedItems().end())
                : std::vector<SdfPayload>();
}

} // namespace

TEST(RootSceneTest, SetUpComposesTheSevenLayers)
{
    const auto root = Scene::createRootScene();
    EXPECT_TRUE(root->isRootScene());
    // The root starts without entities of its own; mesh entities of children are put into the geo
    // layer scene, as later tests check.
    EXPECT_TRUE(root->getEntities().empty());
    EXPECT_EQ(layerNames(*root),
              (std::vector<std::string>{"layers", "geo", "material", "light", "camera", "render", "assembly"}));
    // A layer's id is also its index among the children, so this order is a rule that other code
    // may index by.
    for (int id = 0; id < 7; ++id)
        EXPECT_EQ(root->getScenes()[size_t(id)], root->getLayerScene(Scene::LayerID(id)));
    EXPECT_EQ(root->getLayerScene(Scene::UndefinedLayer), nullptr);

    const std::vector<SdfPayload> payloads = rootPayloads(*root);
    ASSERT_EQ(payloads.size(), 1u);
    EXPECT_EQ(payloads[0].GetAssetPath(), layerStage(*root, Scene::LayersLayer)->GetRootLayer()->GetIdentifier());
    // An empty prim path makes the payload target the default prim of the layers layer, so that
    // layer has to keep its default prim for anything to compose.
    EXPECT_TRUE(payloads[0].GetPrimPath().IsEmpty());
    EXPECT_EQ(payloads[0].GetLayerOffset().GetOffset(), 0.0);
    EXPECT_EQ(payloads[0].GetLayerOffset().GetScale(), 1.0);

    // Six and not seven: the layers layer is the one that holds the list. Sublayer order is
    // strength order in USD, so geo at 0 is the strongest of them and assembly at 5 the weakest.
    const auto subLayers = layerStage(*root, Scene::LayersLayer)->GetRootLayer()->GetSubLayerPaths();
    ASSERT_EQ(subLayers.size(), 6u);
    EXPECT_EQ(subLayers[0], layerStage(*root, Scene::GeoLayer)->GetRootLayer()->GetIdentifier());
    EXPECT_EQ(subLayers[5], layerStage(*root, Scene::AssemblyLayer)->GetRootLayer()->GetIdentifier());

    for (int id = 0; id < 7; ++id) {
        const TfRefPtr<UsdStage>& stage = layerStage(*root, Scene::LayerID(id));
        const UsdPrim defaultPrim = stage->GetDefaultPrim();
        EXPECT_EQ(defaultPrim.GetPath(), sdf("/root")) << id;
        // An untyped over adds no definition or type to "/root", so a layer without content leaves
        // the composed prim as the other layers make it.
        EXPECT_EQ(defaultPrim.GetSpecifier(), SdfSpecifierOver) << id;
        EXPECT_TRUE(defaultPrim.GetTypeName().IsEmpty()) << id;
        // With "/root" as the sole root prim, everything a layer holds is below its default prim
        // and so within reach of the payload.
        EXPECT_EQ(stage->GetPseudoRoot().GetAllChildrenNames(), TfTokenVector{TfToken("root")}) << id;
    }

    EXPECT_EQ(Scene::getLayerID(""), Scene::UndefinedLayer);
    // The lookup is case-sensitive. Unknown names, the empty one included, map to UndefinedLayer.
    EXPECT_EQ(Scene::getLayerID("Geo"), Scene::UndefinedLayer);
    EXPECT_EQ(Scene::getLayerID("undefined"), Scene::UndefinedLayer);
    EXPECT_EQ(Scene::getLayerID("assembly"), Scene::AssemblyLayer);
}

TEST(RootSceneTest, ALayerPrimIsSeenAndHeardOnTheRootStage)
{
    const auto root = Scene::createRootScene();
    // Authored on the light layer's own stage, the mesh reaches the root stage in two hops: light
    // is a sublayer of layers, and layers is the root's payload.
    UsdGeomMesh::Define(layerStage(*root, Scene::LightLayer), sdf("/root/X"));
    EXPECT_TRUE(root->getUSDStage()->GetPrimAtPath(sdf("/root/X")).IsA<UsdGeomMesh>());
    // The attribute is created before the handler below starts to listen, so that its creation
    // isn't among the counted notices.
    const UsdAttribute visibility =
        UsdGeomMesh(layerStage(*root, Scene::LightLayer)->GetPrimAtPath(sdf("/root/X"))).CreateVisibilityAttr();
    int notices = 0;
    Ptv::USDTools::USDObjectModificationHandler handler(root->getUSDStage(), sdf("/root/X.visibility"),
                                                        [&notices] { ++notices; });
    // The edit is made on the light stage while the handler listens on the root stage. One Set
    // must give exactly one call, neither none nor one per layer it passes through.
    visibility.Set(UsdGeomTokens->invisible);
    EXPECT_EQ(notices, 1);
}

TEST(RootSceneTest, ChildrenAreNamedReferencedAndGiveMeshEntities)
{
    const auto root = Scene::createRootScene();
    std::vector<std::string> added;
    // Connected on the root although the entities end up in the geo layer scene or in the child,
    // so this also checks that the root passes on additions made below it.
    QObject::connect(root.get(), &Scene::entityAdded,
                     [&added](const Entity::SPtr& entity) { added.push_back(entity->getName().toStdString()); });
    const auto first = childWithMeshes({"M1", "M2"});
    // The child brings one entity of its own besides its two meshes, which makes three
    // announcements but two entities in the geo layer.
    first->addEntity(std::make_shared<Entity>("own", nullptr, nullptr, nullptr, nullptr));
    root->addScene(first);
    EXPECT_EQ(getSceneLayerName(first), "scene1");
    const std::shared_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
    ASSERT_EQ(geo->getEntities().size(), 2u);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added.back(), "own") << "the mesh entities come first";
    EXPECT_TRUE(root->getUSDStage()->GetPrimAtPath(sdf("/root/M1")).IsA<UsdGeomMesh>()) << "through assembly";

    // Re-adding a layer makes no mesh entities.
    const auto light = root->getLayerScene(Scene::LightLayer);
    // The light layer is listed by the root already, so this makes a second listing of it. The
    // removal below takes one listing away again and leaves the layer in place.
    root->addScene(light);
    EXPECT_EQ(geo->getEntities().size(), 2u);
    root->removeScene(light);

    const auto second = childWithMeshes({"S"});
    const auto third = childWithMeshes({"T"});
    root->addScene(second);
    root->addScene(third);
    EXPECT_EQ(getSceneLayerName(second), "scene2");
    EXPECT_EQ(getSceneLayerName(third), "scene3");
    // Removing "scene2" before adding another child shows that names aren't handed out again: the
    // next child becomes "scene4" although three are listed.
    root->removeScene(second);
    const auto fourth = childWithMeshes({"U"});
    root->addScene(fourth);
    EXPECT_EQ(getSceneLayerName(fourth), "scene4");

    // Removal: the entities, the reference; sublayers and payload stay.
    EXPECT_TRUE(layerStage(*root, Scene::AssemblyLayer)->GetPrimAtPath(sdf("/root/M1")).IsValid());
    // Root-stage opinions at the child's paths: an untyped over, a def and
    // a typed over.
    const SdfLayerHandle rootLayer = root->getUSDStage()->GetRootLayer();
    // Four opinions on the root layer tell apart what the removal may clean up. The untyped over
    // at a path of the child goes; the def, the typed over and the over at a foreign path stay, as
    // they carry content of their own or belong to nobody's child.
    root->getUSDStage()->OverridePrim(sdf("/root/Looks"));
    root->getUSDStage()->DefinePrim(sdf("/root/M2"), TfToken("Scope"));
    root->getUSDStage()->OverridePrim(sdf("/root/M1")).SetTypeName(TfToken("Xform"));
    root->getUSDStage()->OverridePrim(sdf("/root/Elsewhere")); // no path of the child
    root->removeScene(first);
    // The layer held M1, M2, S, T and U in turn; S went with the second child, M1 and M2 with the
    // first.
    EXPECT_EQ(geo->getEntities().size(), 2u) << "T and U";
    EXPECT_FALSE(layerStage(*root, Scene::AssemblyLayer)->GetPrimAtPath(sdf("/root/M1")).IsValid())
        << "the reference is gone";
    EXPECT_TRUE(layerStage(*root, Scene::AssemblyLayer)->GetPrimAtPath(sdf("/root/T")).IsValid());
    // Removing a child touches its reference in the assembly layer. The sublayer list and the
    // payload belong to the root's own set-up, and without them the remaining children would no
    // longer compose.
    EXPECT_EQ(layerStage(*root, Scene::LayersLayer)->GetRootLayer()->GetSubLayerPaths().size(), 6u);
    EXPECT_EQ(rootLayer->GetPrimData(sdf("/root/Looks")), nullptr);
    EXPECT_NE(rootLayer->GetPrimData(sdf("/root/M1")), nullptr);
    EXPECT_NE(rootLayer->GetPrimData(sdf("/root/M2")), nullptr);
    EXPECT_NE(rootLayer->GetPrimData(sdf("/root/Elsewhere")), nullptr);
    EXPECT_EQ(rootPayloads(*root).size(), 1u);
}

TEST(RootSceneTest, RemovingAChildTakesTheMeshEntitiesMadeForIt)
{
    // A first child, then a second one, edited while it is attached, then
    // removed: what stays in "geo" is what the first child brought.
    struct Case
    {
        const char* what;
        std::vector<std::string> first;
        std::vector<std::string> second;
        // A plain function pointer is enough since the edits capture nothing; null means that the
        // child isn't edited.
        void (*edit)(const TfRefPtr<UsdStage>& second);
    };
    // In each case the set of mesh paths in the second child at removal is a wrong guide to its
    // entities. In the first, path "/root/M" matches entities of both children; in the second, N
    // has no prim left to be found by; in the third, M is now in the second child but its entity
    // came from the first.
    const std::vector<Case> cases = {
        {"a mesh path both hold", {"M"}, {"M", "N"}, nullptr},
        {"a mesh the second lost", {"X"}, {"M", "N"},
         [](const TfRefPtr<UsdStage>& stage) { stage->RemovePrim(sdf("/root/N")); }},
        {"a mesh the second gained at a path of the first", {"M"}, {"N"},
         [](const TfRefPtr<UsdStage>& stage) { UsdFixture::quadRow(stage, "/root/M", 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto root = Scene::createRootScene();
        const std::shared_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
        const auto first = childWithMeshes(c.first);
        root->addScene(first);
        // A copy and not a reference, so that it keeps the state from before the second child was
        // added.
        const std::vector<Entity::SPtr> brought = geo->getEntities();
        const auto second = childWithMeshes(c.second);
        root->addScene(second);
        // Equal paths aren't merged: {"M"} and {"M", "N"} give three entities, two of them for M.
        ASSERT_EQ(geo->getEntities().size(), c.first.size() + c.second.size());
        if (c.edit)
            c.edit(second->getUSDStage());
        root->removeScene(second);
        // Compares pointers in order, so an entity of the same name made for the other child
        // wouldn't pass.
        EXPECT_EQ(geo->getEntities(), brought);
    }

    // Listed twice: one listing's entities go with each removal, also when
    // some of them were taken out of "geo" by hand before.
    const auto root = Scene::createRootScene();
    const std::shared_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
    const auto child = childWithMeshes({"M", "N"});
    root->addScene(child);
    const std::vector<Entity::SPtr> firstListing = geo->getEntities();
    root->addScene(child);
    // Each listing adds two entities at the end, so the first two belong to the first listing and
    // the rest to the second.
    const std::vector<Entity::SPtr> secondListing(geo->getEntities().begin() + 2, geo->getEntities().end());
    // Leaves three entities: one of the first listing and two of the second. The next removal must
    // take just that one; a removal that took two by count would eat into the second listing.
    geo->removeEntity(firstListing.front());
    root->removeScene(child);
    EXPECT_EQ(geo->getEntities(), secondListing);
    root->removeScene(child);
    EXPECT_TRUE(geo->getEntities().empty());
}

namespace {

/// The layer export of the scene with the anonymous layers' numbers left
/// out, to be compared with that of another scene.
std::string exportWithoutLayerNumbers(const Scene& scene)
{
    // An identifier of an anonymous layer holds a number that differs between layers, so two equal
    // scenes would export different text. For instance "@anon:1f:geo" becomes "@anon:geo".
    return QString::fromStdString(scene.exportWithLayersToString())
        .replace(QRegularExpression(QStringLiteral("@anon:[0-9a-f]+:")), QStringLiteral("@anon:"))
        .toStdString();
}

/// Whether every entity of "geo" has its prim and every other one has none,
/// and the synchronisers are as many as the entities of "geo".
void expectGeoInStepWithItsPrims(const Scene& root, const std::vector<Entity::SPtr>& everyEntity)
{
    const std::shared_ptr<Scene> geo = root.getLayerScene(Scene::GeoLayer);
    const std::vector<Entity::SPtr>& held = geo->getEntities();
    // The entity list has to come from before the removals, as an entity that is gone from the
    // layer can't be checked for a leftover prim path otherwise.
    for (const Entity::SPtr& entity : everyEntity) {
        const bool inGeo = std::find(held.begin(), held.end(), entity) != held.end();
        EXPECT_EQ(!root.getUSDPrimPathForEntity(entity).IsEmpty(), inGeo) << entity->getName().toStdString();
    }
    // The count catches a synchroniser left behind for an entity that isn't in the passed list,
    // which the loop can't see.
    EXPECT_EQ(root.getImpl().getRootData()->getPrimSyncManager()->getSyncCount(), held.size());
}

} // namespace

TEST(RootSceneTest, RemovingByIndexTakesOutTheEntityItAnnounced)
{
    // On [M0, M1, M2], removing at 1 while a listener of the announcement
    // removes M0: M1 goes, M2 stays, each entity with its prim.
    const auto root = Scene::createRootScene();
    const std::shared_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
    root->addScene(childWithMeshes({"M0", "M1", "M2"}));
    // The copy keeps all three entities alive and at known indices while the layer's own list
    // shrinks.
    const std::vector<Entity::SPtr> entities = geo->getEntities();
    ASSERT_EQ(entities.size(), 3u);
    std::vector<std::string> announced;
    QObject::connect(geo.get(), &Scene::entityRemoved,
                     [&announced](const Entity::SPtr& entity) { announced.push_back(entity->getName().toStdString()); });
    bool fired = false;
    const QMetaObject::Connection slot =
        QObject::connect(geo.get(), &Scene::entityAboutToBeRemoved, [&](const Entity::SPtr&) {
            // The exchange sets the flag before the nested removal starts. That removal announces
            // itself to this same listener, which would otherwise call removeEntity again from
            // within.
            if (!std::exchange(fired, true))
                geo->removeEntity(entities[0]);
        });
    // Index 1 means M1 at the time of the call. Once the listener has removed M0 the list is [M1,
    // M2], and index 1 would hit M2, so the entity has to be looked up again after the
    // announcement.
    geo->removeEntityAt(1);
    QObject::disconnect(slot);
    EXPECT_EQ(geo->getEntities(), std::vector<Entity::SPtr>{entities[2]});
    // M0 comes first because its removal runs to its end inside the announcement for M1.
    EXPECT_EQ(announced, (std::vector<std::string>{"M0", "M1"}));
    expectGeoInStepWithItsPrims(*root, entities);

    // The same as a root built afresh that removed both plainly.
    const auto fresh = Scene::createRootScene();
    fresh->addScene(childWithMeshes({"M0", "M1", "M2"}));
    const std::shared_ptr<Scene> freshGeo = fresh->getLayerScene(Scene::GeoLayer);
    const std::vector<Entity::SPtr> freshEntities = freshGeo->getEntities();
    freshGeo->removeEntity(freshEntities[0]);
    freshGeo->removeEntity(freshEntities[1]);
    // Comparing the exports finds leftovers in any layer, such as a stray spec, that the entity
    // and path checks above would miss.
    EXPECT_EQ(exportWithoutLayerNumbers(*root), exportWithoutLayerNumbers(*fresh));
}

TEST(RootSceneTest, AChildTakenOutByAListenerOfItsOwnAdditionLeavesNothingBehind)
{
    // The listener runs on the assembly stage's notice of the child's
    // reference, or on the announcement of the first of its mesh entities.
    struct Case
    {
        const char* what;
        bool onStageNotice;
    };
    for (const Case& c : {Case{"the assembly stage's notice", true}, Case{"a mesh entity's announcement", false}}) {
        SCOPED_TRACE(c.what);
        const auto root = Scene::createRootScene();
        const std::shared_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
        const auto child = childWithMeshes({"M0", "M1"});
        bool fired = false;
        // Acts once. Removing the child changes the assembly stage again, so without the flag the
        // stage callback could start a second removal.
        const auto refuse = [&] {
            if (!std::exchange(fired, true))
                root->removeScene(child);
        };
        // Made in both cases but inert until a callback is set, so the mesh entity case runs
        // without it.
        Ptv::USDTools::USDStageModificationHandler watch(
            TfWeakPtr<UsdStage>(layerStage(*root, Scene::AssemblyLayer)));
        QMetaObject::Connection slot;
        if (c.onStageNotice)
            watch.setStageModifiedCallback(refuse);
        else
            slot = QObject::connect(root.get(), &Scene::entityAdded, [&](const Entity::SPtr&) { refuse(); });
        std::vector<Entity::SPtr> announced;
        // Collects the entities that got as far as being announced. They are out of the layer by
        // the time of the check, which then verifies that none of them kept a prim path.
        QObject::connect(geo.get(), &Scene::entityAdded,
                         [&announced](const Entity::SPtr& entity) { announced.push_back(entity); });
        root->addScene(child);
        // Both hooks are taken off before the checks, so that nothing done later in this pass can
        // call into the removal.
        watch.setStageModifiedCallback({});
        QObject::disconnect(slot);
        EXPECT_TRUE(fired);
        // Seven is the number of layer scenes: the child must not be listed after addScene
        // returns, even though the removal ran before the addition had finished.
        EXPECT_EQ(root->getScenes().size(), 7u);
        EXPECT_TRUE(geo->getEntities().empty()) << "no mesh entity of the child stays";
        expectGeoInStepWithItsPrims(*root, announced);

        // The same as a root built afresh that added and removed the child.
        const auto fresh = Scene::createRootScene();
        const auto again = childWithMeshes({"M0", "M1"});
        fresh->addScene(again);
        fresh->removeScene(again);
        EXPECT_EQ(exportWithoutLayerNumbers(*root), exportWithoutLayerNumbers(*fresh));
    }
}

TEST(RootSceneTest, AChildListedTwiceStaysComposedUntilItsLastListingGoes)
{
    // A layer scene and a plain child, each added once more than the root
    // made it and removed one listing at a time.
    for (const bool layer : {true, false}) {
        const auto root = Scene::createRootScene();
        std::shared_ptr<Scene> child = layer ? root->getLayerScene(Scene::LightLayer) : childWithMeshes({"M"});
        // The layer is listed once from the root's set-up, so it just needs a mesh. The plain
        // child needs a first addScene to reach the same state; the addScene after this branch
        // then makes the second listing for both.
        if (layer)
            UsdGeomMesh::Define(child->getUSDStage(), sdf("/root/M"));
        else
            root->addScene(child);
        root->addScene(child);
        // Asks the root stage afresh on each call, since a prim handle kept from before a removal
        // would not tell whether the mesh still composes.
        const auto composed = [&root] { return root->getUSDStage()->GetPrimAtPath(sdf("/root/M")).IsA<UsdGeomMesh>(); };
        ASSERT_TRUE(composed()) << "layer: " << layer;
        root->removeScene(child);
        EXPECT_EQ(std::count(root->getScenes().begin(), root->getScenes().end(), child), 1) << "layer: " << layer;
        EXPECT_TRUE(composed()) << "layer: " << layer;
        // The mesh entities made per listing go per listing.
        EXPECT_EQ(root->getLayerScene(Scene::GeoLayer)->getEntities().size(), layer ? 0u : 1u) << "layer: " << layer;
        root->removeScene(child);
        // Holds for the layer scene too: with its last listing gone, the light layer no longer
        // contributes to the root stage.
        EXPECT_FALSE(composed()) << "layer: " << layer;
        EXPECT_TRUE(root->getLayerScene(Scene::GeoLayer)->getEntities().empty()) << "layer: " << layer;
    }
}

TEST(RootSceneTest, ExportFramesEveryChildLayer)
{
    // A scene without children has nothing to frame, so the export is empty and has no header
    // either.
    EXPECT_EQ(Scene().exportWithLayersToString(), "");
    const auto root = Scene::createRootScene();
    root->addScene(childWithMeshes({"M"}));
    const std::string text = root->exportWithLayersToString();
    const std::string separator = std::string(69, '=') + "\n";
    size_t at = 0;
    // The number is the child's index and the name its layer name; a plain child has no layer id
    // and so appears as "undefined".
    const char* headers[] = {"[0] layers", "[1] geo",      "[2] material", "[3] light",
                             "[4] camera", "[5] render",   "[6] assembly", "[7] undefined"};
    for (const char* header : headers) {
        const size_t found = text.find(separator + header + "\n", at);
        ASSERT_NE(found, std::string::npos) << header;
        // Each search starts behind the previous header, so the loop also proves that the headers
        // come in this order.
        at = found + 1;
    }
    std::string childText;
    root->getScenes().back()->getUSDStage()->GetRootLayer()->ExportToString(&childText);
    // The last child's text, followed by one newline, must close the export; nothing may come
    // after it.
    EXPECT_EQ(text.substr(text.size() - childText.size() - 1), childText + "\n");
}

TEST(RootSceneTest, AWalkOfMaterialInstancesMayRemoveAndAddThem)
{
    // An owner that drops each instance it is told of, and adds others.
    const auto root = Scene::createRootScene();
    const std::set<std::string> ids = {"a", "b", "c", "d"};
    for (const std::string& id : ids)
        root->addUSDMaterialInstance(id, USDMaterialInstance(), nullptr);
    std::set<std::string> visited;
    int added = 0;
    // The callback removes the entry being visited and adds a new one, so the walk can't rely on
    // iterators or references into the container across a call.
    root->forAllUSDMaterialInstances([&](const std::string& id, USDMaterialInstance&) {
        // The id may refer to the key inside the entry. Without the copy, the uses after the
        // removal would read a destroyed string.
        const std::string held = id; // the entry goes with the removal
        visited.insert(held);
        // Doubles as a check that no id is visited twice: the second visit would find the instance
        // gone and the removal would return false.
        EXPECT_TRUE(root->removeUSDMaterialInstance(held)) << held;
        root->addUSDMaterialInstance("added" + std::to_string(added++), USDMaterialInstance(), nullptr);
        return true;
    });
    // Equality shows both that the removals made the walk skip none of the four and that it didn't
    // visit the instances added on the way, whose ids would be in the set.
    EXPECT_EQ(visited, ids);
    for (int i = 0; i < added; ++i)
        EXPECT_TRUE(root->hasUSDMaterialInstance("added" + std::to_string(i)));
}

TEST(RootSceneTest, MaterialOverridesBindEveryPrimOfTheIdAndGoAgain)
{
    const auto root = Scene::createRootScene();
    root->addScene(childWithMeshes({"M1", "M2"}));
    const TfRefPtr<UsdStage>& layers = layerStage(*root, Scene::LayersLayer);
    auto progress = QSharedPointer<RecordingProgress>::create();

    // Registering an instance doesn't depend on its use: it is kept and can be queried although no
    // prim is bound to a material of that id.
    root->addUSDMaterialInstance("unused", USDMaterialInstance(), progress);
    EXPECT_TRUE(progress->events.isEmpty()) << "no prim uses it: no progress step";
    EXPECT_TRUE(root->hasUSDMaterialInstance("unused"));
    EXPECT_TRUE(root->removeUSDMaterialInstance("unused"));
    EXPECT_FALSE(root->removeUSDMaterialInstance("unused"));
    EXPECT_FALSE(root->hasUSDMaterialInstance("unused"));

    root->addUSDMaterialInstance("A", USDMaterialInstance(), progress);
    // Two meshes are bound to "A", so the step advances by halves, 0.5 after the first and 1 after
    // the second.
    EXPECT_EQ(outerSteps(progress->events), (QStringList{"begin Overriding material", "0.5 ", "1 ", "value 1", "end"}))
        << "the mesh preparation reports steps of its own inside";
    const std::optional<UsdShadeMaterial> instance = root->findUSDMaterialInstanceMaterial("A");
    ASSERT_TRUE(instance);
    for (const char* mesh : {"/root/M1", "/root/M2"}) {
        // The override is authored on the layers layer as an untyped over that carries the
        // binding. The child's own stage isn't the place looked at, as it must stay as it was.
        const auto* spec = layers->GetRootLayer()->GetPrimData(sdf(mesh));
        ASSERT_NE(spec, nullptr) << mesh;
        EXPECT_EQ(spec->specifier, SdfSpecifierOver);
        EXPECT_TRUE(spec->typeName.IsEmpty());
        EXPECT_EQ(UsdShadeMaterialBindingAPI(layers->GetPrimAtPath(sdf(mesh))).ComputeBoundMaterial().GetPath(),
                  instance->GetPath());
    }
    // While an instance exists for the id, the lookup by material id gives the instance's material
    // and not the one the child brought.
    const std::optional<UsdShadeMaterial> found = root->findUSDShadeMaterialForMaterialID("A");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetPath(), instance->GetPath());
    EXPECT_EQ(root->getUSDMaterialInstanceID(instance->GetPath()), std::optional<std::string>("A"));

    EXPECT_TRUE(root->removeUSDMaterialInstance("A"));
    // The specs themselves must go, not just the binding in them, or empty overs would pile up in
    // the layer. "/root" has to stay as the layer's default prim.
    EXPECT_EQ(layers->GetRootLayer()->GetPrimData(sdf("/root/M1")), nullptr);
    EXPECT_EQ(layers->GetRootLayer()->GetPrimData(sdf("/root/M2")), nullptr);
    EXPECT_NE(layers->GetRootLayer()->GetPrimData(sdf("/root")), nullptr);

    // A plain scene keeps none.
    Scene plain;
    plain.addUSDMaterialInstance("A", USDMaterialInstance(), progress);
    EXPECT_FALSE(plain.hasUSDMaterialInstance("A"));
    EXPECT_FALSE(plain.overrideMaterialWithUSDMaterialInstance("B", "A", progress));
}

TEST(RootSceneTest, RemovingAChildKeepsTheOverridesOfASiblingAtTheSamePaths)
{
    const auto root = Scene::createRootScene();
    // Both children bind their meshes to "A" and both have a "/root/Shared", so a single over at
    // that path serves the two of them.
    const auto first = childWithMeshes({"Shared", "Own"});
    const auto second = childWithMeshes({"Shared"});
    root->addScene(first);
    root->addScene(second);
    root->addUSDMaterialInstance("A", USDMaterialInstance(), nullptr);
    const TfRefPtr<UsdStage>& layers = layerStage(*root, Scene::LayersLayer);
    const auto hasOver = [&layers](const char* path) {
        return layers->GetRootLayer()->GetPrimData(sdf(path)) != nullptr;
    };
    ASSERT_TRUE(hasOver("/root/Shared"));
    ASSERT_TRUE(hasOver("/root/Own"));
    root->removeScene(first);
    // Own is held by the first child alone, so its override has no prim left to act on and goes.
    EXPECT_FALSE(hasOver("/root/Own"));
    EXPECT_TRUE(hasOver("/root/Shared")) << "the sibling's override stays";
    EXPECT_TRUE(root->getUSDStage()->GetPrimAtPath(sdf("/root/Shared")).IsA<UsdGeomMesh>())
        << "and so does its reference";
    root->removeScene(second);
    // With the second child gone nobody has a prim at the path, so the override that was kept goes
    // as well.
    EXPECT_FALSE(hasOver("/root/Shared"));
}

TEST(RootSceneTest, OverridesOfAChildWithoutDefaultPrimGoFromWhereTheyWereMade)
{
    // The child's absolute root stands at "/root": its mesh "/A/M" is
    // overridden at "/root/A/M", beside a sibling's "/root/M" of the same
    // material. Each removal takes the child's override, not the sibling's.
    for (const bool removeChild : {false, true}) {
        // Two passes, since an override can go by removing the instance or by removing the child,
        // and both have to find it at the mapped path "/root/A/M" rather than at the child's own
        // "/A/M".
        const auto root = Scene::createRootScene();
        const UsdStageRefPtr bareStage = UsdFixture::stage();
        UsdFixture::bind(UsdFixture::quadRow(bareStage, "/A/M", 1).GetPrim(),
                         UsdFixture::material(bareStage, "/A/Looks/X"));
        const auto bare = std::make_shared<Scene>(bareStage, Options());
        root->addScene(bare);
        root->addScene(childWithMeshes({"M"}, "X"));
        root->addUSDMaterialInstance("X", USDMaterialInstance(), nullptr);
        const SdfLayerHandle layers = layerStage(*root, Scene::LayersLayer)->GetRootLayer();
        ASSERT_NE(layers->GetPrimData(sdf("/root/A/M")), nullptr);
        ASSERT_NE(layers->GetPrimData(sdf("/root/M")), nullptr);
        if (removeChild) {
            root->removeScene(bare);
            EXPECT_NE(layers->GetPrimData(sdf("/root/M")), nullptr) << "the sibling's override stays";
        } else {
            EXPECT_TRUE(root->removeUSDMaterialInstance("X"));
            // Removing the instance takes the overrides of every child using it, unlike the
            // removal of one child in the other branch.
            EXPECT_EQ(layers->GetPrimData(sdf("/root/M")), nullptr);
        }
        EXPECT_EQ(layers->GetPrimData(sdf("/root/A/M")), nullptr) << "child removed: " << removeChild;
    }
}

namespace {

/// Whether a plain child of the root, as listed now, other than `removed`
/// has a prim at the root path: a walk over the children, each asked at the
/// path the root maps to its own (below its default prim, or its absolute
/// root without, under the names its root prims were given).
bool sharedByPlainWalk(const Scene& root, const Scene* removed, const SdfPath& rootPath)
{
    RootSceneData& data = *root.getImpl().getRootData();
    for (const std::shared_ptr<Scene>& child : root.getScenes()) {
        // Layer scenes are skipped because they belong to the root and don't count as children
        // that share a path. With a null `removed`, no plain child is left out.
        if (child.get() == removed || data.isLayerScene(child))
            continue;
        // The path is empty where the root path has no counterpart in the child, and asking the
        // stage for it would be pointless.
        const SdfPath childPath = data.toChildPath(*child, rootPath);
        if (!childPath.IsEmpty() && child->getUSDStage()->GetPrimAtPath(childPath))
            return true;
    }
    return false;
}

} // namespace

TEST(RootSceneTest, SharingFollowsChildrenRemovedReAddedAndEdited)
{
    const auto root = Scene::createRootScene();
    RootSceneData& data = *root->getImpl().getRootData();
    const auto first = childWithMeshes({"Shared", "First"});
    const auto second = childWithMeshes({"Shared", "Second"}, "B");
    // Without a default prim: its absolute root stands at "/root".
    const UsdStageRefPtr bareStage = UsdFixture::stage();
    UsdGeomMesh::Define(bareStage, sdf("/Shared"));
    UsdGeomMesh::Define(bareStage, sdf("/Bare/Deep"));
    const auto bare = std::make_shared<Scene>(bareStage, Options());
    const std::vector<std::shared_ptr<Scene>> children{first, second, bare};

    // The probes include paths that come into being later, such as "/root/Added" and
    // "/root/root/Added", one that no child gets while it is listed, and "/Shared", which lies
    // outside "/root".
    const std::vector<SdfPath> probes{
        sdf("/root"),           sdf("/root/Shared"),   sdf("/root/First"),          sdf("/root/Second"),
        sdf("/root/Looks"),     sdf("/root/Looks/A"),  sdf("/root/Looks/B"),        sdf("/root/Bare"),
        sdf("/root/Bare/Deep"), sdf("/root/Added"),    sdf("/root/Bare/Added"),     sdf("/root/Nobody"),
        sdf("/root/root"),      sdf("/root/root/Added"), sdf("/root/root/Nobody"), sdf("/Shared")};
    const std::vector<std::pair<const Scene*, std::string>> removals{
        {nullptr, "none"}, {first.get(), "first"}, {second.get(), "second"}, {bare.get(), "bare"}};
    // Every probe without each child, as the index and the walk tell it;
    // the number of shared answers.
    const auto expectLikePlainWalk = [&](const std::string& step) {
        // The count guards against an empty success: if every answer were false on both sides,
        // they would agree without testing anything.
        size_t shared = 0;
        for (const SdfPath& probe : probes) {
            for (const auto& [removed, name] : removals) {
                const bool expected = sharedByPlainWalk(*root, removed, probe);
                shared += expected;
                // The walk reads the stages anew at each probe, so an index that missed an edit,
                // an addition or a removal disagrees with it at this point.
                EXPECT_EQ(data.isSharedWithOtherChild(removed, probe), expected)
                    << step << ": " << probe.GetString() << " without " << name;
            }
        }
        return shared;
    };

    EXPECT_EQ(expectLikePlainWalk("no child"), 0u);
    for (const std::shared_ptr<Scene>& child : children)
        root->addScene(child);
    EXPECT_GT(expectLikePlainWalk("three children"), 0u);

    // Listed twice, it stays until its last listing goes.
    root->addScene(first);
    expectLikePlainWalk("first listed twice");
    root->removeScene(first);
    ASSERT_EQ(std::count(root->getScenes().begin(), root->getScenes().end(), first), 1);
    // The second child is the one left out here, so the answer can come from the first child
    // alone, which has one listing left.
    EXPECT_TRUE(data.isSharedWithOtherChild(second.get(), sdf("/root/First")));
    expectLikePlainWalk("first listed once more");
    root->removeScene(first);
    EXPECT_FALSE(data.isSharedWithOtherChild(second.get(), sdf("/root/First")));
    expectLikePlainWalk("first removed");

    // Edits of listed children, of one without default prim too.
    UsdGeomMesh::Define(second->getUSDStage(), sdf("/root/Added"));
    second->getUSDStage()->RemovePrim(sdf("/root/Shared"));
    UsdGeomMesh::Define(bareStage, sdf("/Bare/Added"));
    EXPECT_TRUE(data.isSharedWithOtherChild(nullptr, sdf("/root/Added")));
    EXPECT_TRUE(data.isSharedWithOtherChild(nullptr, sdf("/root/Bare/Added")));
    expectLikePlainWalk("second and bare edited");

    // Re-added, and edited while it was out.
    first->getUSDStage()->RemovePrim(sdf("/root/First"));
    root->addScene(first);
    EXPECT_FALSE(data.isSharedWithOtherChild(nullptr, sdf("/root/First")));
    expectLikePlainWalk("first re-added");

    // A default prim that goes moves the child's namespace.
    second->getUSDStage()->ClearDefaultPrim();
    EXPECT_TRUE(data.isSharedWithOtherChild(nullptr, sdf("/root/root/Added")));
    expectLikePlainWalk("second without default prim");

    // Edits of a removed child count no longer.
    root->removeScene(second);
    // Had the child still been listed, this mesh would show up at "/root/root/Nobody", as it has
    // no default prim any more.
    UsdGeomMesh::Define(second->getUSDStage(), sdf("/root/Nobody"));
    EXPECT_FALSE(data.isSharedWithOtherChild(nullptr, sdf("/root/root/Nobody")));
    expectLikePlainWalk("second removed and edited");

    root->removeScene(first);
    root->removeScene(bare);
    EXPECT_EQ(expectLikePlainWalk("all removed"), 0u);
}

TEST(RootSceneTest, ARootEndsBeforeTheChildrenItWatched)
{
    // The root watches its children's stages; the children live on and are
    // edited after it ended.
    const auto child = childWithMeshes({"M"});
    {
        const auto root = Scene::createRootScene();
        root->addScene(child);
        // Listed twice, so that the end of the root also has to release a child it holds more than
        // one listing of.
        root->addScene(child);
        // False because the child asked about is the only plain one and is itself left out. The
        // query also makes the root look at the child's stage before it ends.
        ASSERT_FALSE(root->getImpl().getRootData()->isSharedWithOtherChild(child.get(), sdf("/root/M")));
    }
    // If a listener of the root were still registered on this stage, the edits would call into an
    // object that no longer exists.
    UsdGeomMesh::Define(child->getUSDStage(), sdf("/root/After"));
    child->getUSDStage()->RemovePrim(sdf("/root/M"));
    EXPECT_FALSE(child->getUSDStage()->GetPrimAtPath(sdf("/root/M")));
}

/// Records the walk.
class RecordingVisitor : public SceneVisitor
{
public:
    bool enterScene(Scene& scene) override
    {
        // The name function takes a shared pointer while the visitor gets a reference. The empty
        // deleter makes a pointer that doesn't own the scene, so that dropping it won't delete the
        // scene.
        events.push_back("scene " + getSceneLayerName(std::shared_ptr<Scene>(&scene, [](Scene*) {})));
        // The scene is recorded before the answer, so a refused scene still appears in the events.
        // False keeps the walk from its entities and children.
        return refused != &scene;
    }
    bool enterEntity(Entity& entity) override
    {
        events.push_back("entity " + entity.getName().toStdString());
        return true;
    }
    void visitMeshDisplayComponent(MeshDisplayComponent&) override { events.push_back("mesh"); }
    bool leaveScene(Scene&) override
    {
        events.push_back("leave");
        return true;
    }
    std::vector<std::string> events;
    // Compared by address and not owned; null refuses no scene.
    const Scene* refused = nullptr;
};

TEST(RootSceneTest, EntitiesByFlatIndexAndCounts)
{
    const auto entity = [](const char* name) {
        return std::make_shared<Entity>(name, nullptr, new MeshDisplayComponent(), nullptr, nullptr);
    };
    const auto a = entity("a");
    const auto b = entity("b");
    const auto c = entity("c");
    const auto d = entity("d");
    auto scene = std::make_shared<Scene>(std::vector<Entity::SPtr>{a, b});
    auto child = std::make_shared<Scene>(c);
    auto grandchild = std::make_shared<Scene>(d);
    child->addScene(grandchild);
    scene->addScene(child);
    // The flat index runs through the scene's own entities first, then the child's, then the
    // grandchild's: index 2 is c and index 3 is d.
    const Entity::SPtr expected[] = {a, b, c, d};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(scene->getEntityAt(i), expected[i]) << i;
    // An index equal to the count is past the end and gives null rather than an error.
    EXPECT_EQ(scene->getEntityAt(4), nullptr);
    EXPECT_EQ(scene->getEntityCount(), 4u);
    // A grandchild's change is counted although the scene's own revision
    // did not move.
    grandchild->addEntity(entity("e"));
    EXPECT_EQ(scene->getEntityCount(), 5u);
    // Moving the revision without changing an entity must leave the count at 5.
    scene->advanceRevision();
    EXPECT_EQ(scene->getEntityCount(), 5u);

    RecordingVisitor visitor;
    visitor.refused = child.get();
    EXPECT_TRUE(scene->accept(visitor));
    // The refused child shows as "scene scene1" with neither c nor d behind it, and there is one
    // "leave" for two scenes. The outer scene isn't a child of another one, so its name is empty.
    EXPECT_EQ(visitor.events, (std::vector<std::string>{"scene ", "entity a", "mesh", "entity b", "mesh",
                                                        "scene scene1", "leave"}));
}

TEST(RootSceneTest, QueriesOfARootScene)
{
    const auto root = Scene::createRootScene();
    root->addScene(childWithMeshes({"M1", "M2"}));
    EXPECT_EQ(root->getMeshEntities(), root->getLayerScene(Scene::GeoLayer)->getEntities());
    // An empty path is a valid question and finds no entity.
    EXPECT_EQ(root->getEntityForUSDPrimPath(SdfPath()), nullptr);
    const Entity::SPtr mesh = root->getMeshEntities().front();
    // The mesh entities follow the order in which the child's meshes were made, so the front one
    // stands for M1.
    EXPECT_EQ(root->getUSDPrimPathForEntity(mesh), sdf("/root/M1"));
    EXPECT_EQ(root->getEntityForUSDPrimPath(sdf("/root/M1")), mesh);
    EXPECT_FALSE(root->getUSDPrimForEntity(mesh).IsValid()) << "a mesh synchroniser authors no prim of its own";

    Scene plain;
    // A scene that isn't a root answers with null or an empty path, even for an entity and a path
    // that another scene knows.
    EXPECT_EQ(plain.getEntityForUSDPrimPath(sdf("/root/M1")), nullptr);
    EXPECT_TRUE(plain.getUSDPrimPathForEntity(mesh).IsEmpty());
    EXPECT_EQ(plain.getLengthUnit(), LengthUnit::Meter);
    EXPECT_FALSE(plain.copyUSDStageMetadataFrom(nullptr));
    EXPECT_TRUE(plain.computePrimsBounds(UsdTimeCode::Default(), {}).isEmpty());

    // Time settings: the scene's own, else the first child having some.
    auto parent = std::make_shared<Scene>();
    // This child has no time settings and comes first, so the search has to go on past it to the
    // second child, which gives 3 to 9.
    parent->addScene(std::make_shared<Scene>());
    auto timed = std::make_shared<Scene>();
    timed->getUSDStage()->SetStartTimeCode(3);
    timed->getUSDStage()->SetEndTimeCode(9);
    parent->addScene(timed);
    const std::optional<TimeInfo> info = getTimeInfo(*parent);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->startTimeCode, 3.0);
    EXPECT_EQ(info->endTimeCode, 9.0);
}
