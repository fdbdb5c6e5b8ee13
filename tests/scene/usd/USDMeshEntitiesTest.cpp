// Mesh entities made for the USD meshes of a scene's stage and removed
// again.

#include "scene/usd/USDMeshEntities.h"

#include "scene/SceneGraph/Scene.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/EntityPrimPath.h"
#include "scene/UsdFixtureBuilder.h"

#include "core/MetadataDict.h"

#include "platform/usd/UsdGeomXform.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Ptv::SceneGraph;

namespace {

/// A stage with an Xform at each root and the meshes; the first root is
/// the default prim when asked.
UsdStageRefPtr meshStage(const std::vector<std::string>& roots, const std::vector<std::string>& meshes,
                         bool defaultPrim = true)
{
    auto stage = UsdFixture::stage();
    for (const std::string& root : roots)
        UsdGeomXform::Define(stage, SdfPath(root));
    // The default prim is set after the roots are defined, since it is looked up by path. Leaving
    // it out lets a test see what happens without a root to map from or to.
    if (defaultPrim && !roots.empty())
        stage->SetDefaultPrim(stage->GetPrimAtPath(SdfPath(roots.front())));
    for (const std::string& mesh : meshes)
        UsdFixture::quadRow(stage, mesh, 1);
    return stage;
}

// Lists paths in the order the scene visits its entities. The tests compare whole lists, so order
// and duplicates count as well.
std::vector<std::string> pathsOf(const Scene& scene)
{
    std::vector<std::string> paths;
    scene.forAllEntities(
        [&](const Entity::SPtr& entity) {
            paths.push_back(getUSDPrimPath(*entity));
            return true;
        },
        true);
    return paths;
}

Entity::SPtr meshEntity(const std::string& path, const QVariant& flag)
{
    auto entity = std::make_shared<Entity>(QStringLiteral("m"), new LocationComponent, new MeshDisplayComponent,
                                           nullptr, nullptr);
    setUSDPrimPath(*entity, path);
    // An invalid QVariant leaves the entity without the mark, while QVariant(false) is valid and
    // stores a mark that is false. The removal test needs to tell these two apart.
    if (flag.isValid())
        entity->getMetadataDict()->setMetaData(QStringLiteral("control_usd_geom_mesh"), flag);
    return entity;
}

using Paths = std::vector<std::string>;

// The default prim of the source is exchanged for that of the destination: /Asset/Geo/Body becomes
// /Scene/Geo/Body. Each new entity carries the mark by which removal later finds it.
TEST(USDMeshEntitiesTest, MappedPathsAndMarks)
{
    Scene source(meshStage({"/Asset"}, {"/Asset/Geo/Body", "/Asset/Geo/Head"}), Options());
    Scene destination(meshStage({"/Scene"}, {}), Options());
    int added = 0;
    // Counts the signal, so that the entities are known to be announced and not just stored.
    QObject::connect(&destination, &Scene::entityAdded, [&](Entity::SPtr) { ++added; });
    createMeshEntitiesForUSDGeomMesh(source, destination);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(pathsOf(destination), (Paths{"/Scene/Geo/Body", "/Scene/Geo/Head"}));
    const Entity& body = *destination.getEntities().front();
    EXPECT_EQ(body.getName(), QStringLiteral("Body"));
    EXPECT_TRUE(body.getMetadataDict()->metaData(QStringLiteral("control_usd_geom_mesh")).toBool());
    EXPECT_NE(dynamic_cast<MeshDisplayComponent*>(body.getDisplayComponent()), nullptr);
    EXPECT_NE(body.getLocationComponent(), nullptr);
    EXPECT_EQ(body.getLightingComponent(), nullptr);
    EXPECT_EQ(body.getCameraComponent(), nullptr);
}

TEST(USDMeshEntitiesTest, WhichMeshesAndWhere)
{
    struct Case
    {
        const char* what;
        UsdStageRefPtr source;
        UsdStageRefPtr destination;
        Paths paths;
    };
    // Of these prims only /Asset/On should yield an entity: Off is inactive itself, Below lies
    // under an inactive group, and Over has no definition.
    auto skipped = meshStage({"/Asset"}, {"/Asset/On", "/Asset/Off", "/Asset/Group/Below"});
    skipped->GetPrimAtPath(SdfPath("/Asset/Off")).SetActive(false);
    skipped->GetPrimAtPath(SdfPath("/Asset/Group")).SetActive(false);
    skipped->OverridePrim(SdfPath("/Asset/Over"));
    // Mapping needs a default prim at both ends to swap one for the other. Without one in the
    // source the path stays as it is; without one in the destination the source prefix is dropped,
    // so /Asset/Geo/Body becomes /Geo/Body. A mesh outside the default prim keeps its path.
    const std::vector<Case> cases = {
        {"no default prim in the source", meshStage({"/Asset"}, {"/Asset/Geo/Body"}, false),
         meshStage({"/Scene"}, {}), {"/Asset/Geo/Body"}},
        {"no default prim in the destination", meshStage({"/Asset"}, {"/Asset/Geo/Body"}),
         meshStage({"/Scene"}, {}, false), {"/Geo/Body"}},
        {"outside the default prim", meshStage({"/Asset", "/Elsewhere"}, {"/Elsewhere/M"}),
         meshStage({"/Scene"}, {}), {"/Elsewhere/M"}},
        {"inactive meshes and overs", skipped, meshStage({"/Scene"}, {}), {"/Scene/On"}},
        {"no mesh", meshStage({"/Asset"}, {}), meshStage({"/Scene"}, {}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene source(c.source, Options());
        Scene destination(c.destination, Options());
        createMeshEntitiesForUSDGeomMesh(source, destination);
        EXPECT_EQ(pathsOf(destination), c.paths);
    }
}

TEST(USDMeshEntitiesTest, MeshesInsideInstances)
{
    auto prototype = meshStage({"/Proto"}, {"/Proto/Mesh"});
    auto stage = meshStage({"/Asset"}, {});
    const UsdPrim instance = UsdGeomXform::Define(stage, SdfPath("/Asset/Instance")).GetPrim();
    UsdFixture::reference(instance, prototype);
    // USD's default traversal does not enter instances, so the mesh below is reached only if the
    // search includes instance proxies. It must be reported under the instance's path and not
    // under the prototype's.
    instance.SetInstanceable(true);
    Scene source(stage, Options());
    Scene destination(meshStage({"/Scene"}, {}), Options());
    createMeshEntitiesForUSDGeomMesh(source, destination);
    EXPECT_EQ(pathsOf(destination), (Paths{"/Scene/Instance/Mesh"}));
}

// The source has meshes A, B and C. For A no entity has a true mark, for B there are two and for C
// one, so a single call should remove two entities.
TEST(USDMeshEntitiesTest, RemovalTakesTheFirstMarkedEntityOfEachPath)
{
    Scene source(meshStage({"/Asset"}, {"/Asset/A", "/Asset/B", "/Asset/C"}), Options());
    auto destination = std::make_shared<Scene>(meshStage({"/Scene"}, {}), Options());
    auto child = std::make_shared<Scene>();
    destination->addScene(child);
    // Entities of a mesh's path without the mark, or with it false, stay.
    const Entity::SPtr unmarked = meshEntity("/Scene/A", QVariant());
    const Entity::SPtr falseMark = meshEntity("/Scene/A", QVariant(false));
    // The same path twice: one call removes the first found.
    const Entity::SPtr first = meshEntity("/Scene/B", QVariant(true));
    const Entity::SPtr second = meshEntity("/Scene/B", QVariant(true));
    // Found in a child scene: removed from there.
    const Entity::SPtr inChild = meshEntity("/Scene/C", QVariant(true));
    destination->addEntities({unmarked, falseMark, first});
    // The second entity for B sits in the child scene, so this also shows that the entities of the
    // scene itself are found before those of its children.
    child->addEntities({second, inChild});

    int removed = 0;
    QObject::connect(destination.get(), &Scene::entityRemoved, [&](Entity::SPtr) { ++removed; });
    removeMeshEntitiesForUSDGeomMesh(source, *destination);
    // The counter is connected to the parent scene alone, yet it also counts the entity taken from
    // the child: one for B and one for C.
    EXPECT_EQ(removed, 2);
    EXPECT_EQ(destination->getEntities(), (std::vector<Entity::SPtr>{unmarked, falseMark}));
    EXPECT_EQ(child->getEntities(), (std::vector<Entity::SPtr>{second}));
}

TEST(USDMeshEntitiesTest, RemovalAfterCreation)
{
    // The stage is held separately so that it can be changed after the scene has been made from
    // it.
    auto sourceStage = meshStage({"/Asset"}, {"/Asset/A", "/Asset/B"});
    Scene source(sourceStage, Options());
    Scene destination(meshStage({"/Scene"}, {}), Options());
    const Entity::SPtr unmarked = meshEntity("/Scene/A", QVariant());
    destination.addEntity(unmarked);
    createMeshEntitiesForUSDGeomMesh(source, destination);
    createMeshEntitiesForUSDGeomMesh(source, destination);
    // Every call makes entities of its own.
    EXPECT_EQ(pathsOf(destination), (Paths{"/Scene/A", "/Scene/A", "/Scene/B", "/Scene/A", "/Scene/B"}));
    removeMeshEntitiesForUSDGeomMesh(source, destination);
    // One marked entity per mesh has gone, the first A and the first B with a mark. The unmarked A
    // at the front was passed over.
    EXPECT_EQ(pathsOf(destination), (Paths{"/Scene/A", "/Scene/A", "/Scene/B"}));

    // A mesh the source no longer holds keeps its entity.
    sourceStage->RemovePrim(SdfPath("/Asset/A"));
    removeMeshEntitiesForUSDGeomMesh(source, destination);
    // Removal goes by the meshes now in the source. With /Asset/A gone just B is looked up, so a
    // marked entity for A stays behind next to the unmarked one.
    EXPECT_EQ(pathsOf(destination), (Paths{"/Scene/A", "/Scene/A"}));
    EXPECT_EQ(destination.getEntities().front(), unmarked);
}

} // namespace
