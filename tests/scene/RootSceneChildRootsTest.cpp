// Children of a root scene composed root prim by root prim (Z up, or
// without default prim) whose root prims have one name: each keeps its own
// transform and geometry, while it is listed and after a sibling goes.

#include "scene/SceneGraph/Scene.h"
#include "scene/sync/EntityPrimPath.h"
#include "scene/sync/USDMaterialInstance.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/USDStageModificationHandler.h"

#include "scene/UsdFixtureBuilder.h"

#include "platform/usd/UsdGeomMetrics.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdPrimRange.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <string>
#include <vector>

using namespace Ptv::SceneGraph;

namespace {

/// How a child composed root prim by root prim is made.
struct ChildKind
{
    std::string name;
    bool zUp;
    bool defaultPrim;
};

const std::vector<ChildKind>& childKinds()
{
    static const std::vector<ChildKind> kinds{
        {"Z up with default prim", true, true},
        {"Z up without default prim", true, false},
        {"Y up without default prim", false, false},
    };
    return kinds;
}

/// A child whose one root prim, the Xform "/World" moved to x, holds the
/// unit quad "/World/Mesh" bound to the material "/World/Looks/X".
std::shared_ptr<Scene> worldChild(const ChildKind& kind, double x)
{
    const UsdStageRefPtr stage = UsdFixture::stage();
    UsdGeomSetStageUpAxis(stage, kind.zUp ? UsdGeomTokens->z : UsdGeomTokens->y);
    const UsdGeomXform world = UsdGeomXform::Define(stage, SdfPath("/World"));
    world.AddTranslateOp().Set(GfVec3d(x, 0.0, 0.0));
    UsdFixture::bind(UsdFixture::quadRow(stage, "/World/Mesh", 1).GetPrim(),
                     UsdFixture::material(stage, "/World/Looks/X"));
    if (kind.defaultPrim)
        stage->SetDefaultPrim(world.GetPrim());
    return std::make_shared<Scene>(stage, Options());
}

/// The world-space x of the mesh of the root stage at the entity's path.
double meshX(const Scene& root, const Entity::SPtr& entity)
{
    const UsdPrim prim = root.getUSDStage()->GetPrimAtPath(root.getUSDPrimPathForEntity(entity));
    EXPECT_TRUE(prim.IsA<UsdGeomMesh>()) << getUSDPrimPath(*entity);
    if (!prim.IsA<UsdGeomMesh>())
        return -1.0;
    return UsdGeomXformable(prim).ComputeLocalToWorldTransform(UsdTimeCode::Default()).ExtractTranslation()[0];
}

/// The mesh entities "geo" holds.
std::vector<Entity::SPtr> geoMeshes(const Scene& root)
{
    std::vector<Entity::SPtr> meshes;
    for (const Entity::SPtr& entity : root.getLayerScene(Scene::GeoLayer)->getEntities()) {
        if (entity->isMesh())
            meshes.push_back(entity);
    }
    return meshes;
}

/// Every mesh of the root stage, by name, with its world transform, in
/// traversal order: two roots holding one child under different prim names
/// compare equal.
std::vector<std::pair<std::string, GfMatrix4d>> composedMeshes(const Scene& root)
{
    std::vector<std::pair<std::string, GfMatrix4d>> meshes;
    for (const UsdPrim& prim : root.getUSDStage()->Traverse()) {
        if (!prim.IsA<UsdGeomMesh>())
            continue;
        meshes.emplace_back(prim.GetName().GetString(),
                            UsdGeomXformable(prim).ComputeLocalToWorldTransform(UsdTimeCode::Default()));
    }
    return meshes;
}

} // namespace

TEST(RootSceneChildRootsTest, ChildrenWithOneRootPrimNameKeepTheirOwnTransforms)
{
    for (const ChildKind& kind : childKinds()) {
        SCOPED_TRACE(kind.name);
        const auto root = Scene::createRootScene();
        const auto first = worldChild(kind, 1.0);
        const auto second = worldChild(kind, 5.0);
        root->addScene(first);
        root->addScene(second);
        const std::vector<Entity::SPtr> meshes = geoMeshes(*root);
        ASSERT_EQ(meshes.size(), 2u);
        EXPECT_NE(root->getUSDPrimPathForEntity(meshes[0]), root->getUSDPrimPathForEntity(meshes[1]));
        EXPECT_DOUBLE_EQ(meshX(*root, meshes[0]), 1.0) << "the first child's mesh stays";
        EXPECT_DOUBLE_EQ(meshX(*root, meshes[1]), 5.0);
        EXPECT_EQ(composedMeshes(*root).size(), 2u);
    }
}

TEST(RootSceneChildRootsTest, RemovingOneOfThemLeavesTheOtherComposed)
{
    for (const ChildKind& kind : childKinds()) {
        SCOPED_TRACE(kind.name);
        const auto alone = Scene::createRootScene();
        alone->addScene(worldChild(kind, 5.0));
        const auto expected = composedMeshes(*alone);
        ASSERT_EQ(expected.size(), 1u);

        const auto root = Scene::createRootScene();
        const auto first = worldChild(kind, 1.0);
        const auto second = worldChild(kind, 5.0);
        root->addScene(first);
        root->addScene(second);
        root->removeScene(first);
        EXPECT_EQ(composedMeshes(*root), expected) << "as a root holding the second alone";
        const std::vector<Entity::SPtr> meshes = geoMeshes(*root);
        ASSERT_EQ(meshes.size(), 1u);
        EXPECT_DOUBLE_EQ(meshX(*root, meshes[0]), 5.0) << "its mesh entity still finds its prim";

        // Back while the second holds its root prim's name, then the
        // second goes: the first stays.
        root->addScene(first);
        root->removeScene(second);
        const std::vector<Entity::SPtr> left = geoMeshes(*root);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_DOUBLE_EQ(meshX(*root, left[0]), 1.0);
    }
}

TEST(RootSceneChildRootsTest, MaterialOverridesOfEachGoWithIt)
{
    for (const ChildKind& kind : childKinds()) {
        SCOPED_TRACE(kind.name);
        const auto root = Scene::createRootScene();
        const auto first = worldChild(kind, 1.0);
        const auto second = worldChild(kind, 5.0);
        root->addScene(first);
        root->addScene(second);
        const std::vector<Entity::SPtr> meshes = geoMeshes(*root);
        ASSERT_EQ(meshes.size(), 2u);
        const SdfPath firstPath = root->getUSDPrimPathForEntity(meshes[0]);
        const SdfPath secondPath = root->getUSDPrimPathForEntity(meshes[1]);
        root->addUSDMaterialInstance("X", USDMaterialInstance(), nullptr);
        const SdfLayerHandle layers = root->getLayerScene(Scene::LayersLayer)->getUSDStage()->GetRootLayer();
        ASSERT_NE(layers->GetPrimData(firstPath), nullptr) << firstPath.GetString();
        ASSERT_NE(layers->GetPrimData(secondPath), nullptr) << secondPath.GetString();

        root->removeScene(first);
        EXPECT_EQ(layers->GetPrimData(firstPath), nullptr);
        EXPECT_NE(layers->GetPrimData(secondPath), nullptr) << "the second's override stays";
        EXPECT_DOUBLE_EQ(meshX(*root, meshes[1]), 5.0);
        root->removeScene(second);
        EXPECT_EQ(layers->GetPrimData(secondPath), nullptr);
        EXPECT_TRUE(geoMeshes(*root).empty());
    }
}

TEST(RootSceneChildRootsTest, OneTakenOutByAListenerOfItsOwnAdditionLeavesTheOtherAsItWas)
{
    // The listener runs on the assembly stage's first notice of the second
    // child's composition, or on the announcement of its mesh entity.
    for (const bool onStageNotice : {true, false}) {
        for (const ChildKind& kind : childKinds()) {
            SCOPED_TRACE(kind.name + (onStageNotice ? ", stage notice" : ", entity announcement"));
            const auto alone = Scene::createRootScene();
            alone->addScene(worldChild(kind, 1.0));
            const auto root = Scene::createRootScene();
            const auto first = worldChild(kind, 1.0);
            const auto second = worldChild(kind, 5.0);
            root->addScene(first);
            bool fired = false;
            const auto refuse = [&] {
                if (!std::exchange(fired, true))
                    root->removeScene(second);
            };
            const TfRefPtr<UsdStage> assembly = root->getLayerScene(Scene::AssemblyLayer)->getUSDStage();
            Ptv::USDTools::USDStageModificationHandler watch{TfWeakPtr<UsdStage>(assembly)};
            QMetaObject::Connection slot;
            if (onStageNotice)
                watch.setStageModifiedCallback(refuse);
            else
                slot = QObject::connect(root.get(), &Scene::entityAdded, [&](const Entity::SPtr&) { refuse(); });
            root->addScene(second);
            watch.setStageModifiedCallback({});
            QObject::disconnect(slot);
            EXPECT_TRUE(fired);
            EXPECT_EQ(composedMeshes(*root), composedMeshes(*alone));
            const std::vector<Entity::SPtr> meshes = geoMeshes(*root);
            ASSERT_EQ(meshes.size(), 1u);
            EXPECT_DOUBLE_EQ(meshX(*root, meshes[0]), 1.0);

            // Added again, it is composed beside the first.
            root->addScene(second);
            const std::vector<Entity::SPtr> both = geoMeshes(*root);
            ASSERT_EQ(both.size(), 2u);
            EXPECT_DOUBLE_EQ(meshX(*root, both[0]), 1.0);
            EXPECT_DOUBLE_EQ(meshX(*root, both[1]), 5.0);
        }
    }
}

namespace {

/// A Y-up child composed whole: its default prim "/root" holds the Xform
/// "World" at x = 7, onto which another child's root prim "/World" would be
/// composed.
std::shared_ptr<Scene> wholeChild()
{
    const UsdStageRefPtr stage = UsdFixture::stage();
    UsdGeomSetStageUpAxis(stage, UsdGeomTokens->y);
    stage->SetDefaultPrim(UsdGeomXform::Define(stage, SdfPath("/root")).GetPrim());
    UsdGeomXform::Define(stage, SdfPath("/root/World")).AddTranslateOp().Set(GfVec3d(7.0, 0.0, 0.0));
    UsdFixture::quadRow(stage, "/root/World/Mesh", 1);
    return std::make_shared<Scene>(stage, Options());
}

/// The meshes of roots each holding one of the children, together, in one
/// order.
std::vector<std::pair<std::string, GfMatrix4d>>
composedApart(const std::vector<std::shared_ptr<Scene>>& children)
{
    std::vector<std::pair<std::string, GfMatrix4d>> meshes;
    for (const std::shared_ptr<Scene>& child : children) {
        const auto alone = Scene::createRootScene();
        alone->addScene(child);
        const auto composed = composedMeshes(*alone);
        meshes.insert(meshes.end(), composed.begin(), composed.end());
        alone->removeScene(child);
    }
    return meshes;
}

/// The world-space x of every mesh entity of "geo", in order.
std::vector<double> meshXs(const Scene& root)
{
    std::vector<double> xs;
    for (const Entity::SPtr& entity : geoMeshes(root))
        xs.push_back(meshX(root, entity));
    std::sort(xs.begin(), xs.end());
    return xs;
}

} // namespace

TEST(RootSceneChildRootsTest, AChildComposedWholeKeepsTheNamesBelowItsDefaultPrimFromTheOthers)
{
    for (const ChildKind& kind : childKinds()) {
        SCOPED_TRACE(kind.name);
        const auto root = Scene::createRootScene();
        const auto whole = wholeChild();
        const auto other = worldChild(kind, 3.0);
        root->addScene(whole);
        root->addScene(other);
        const std::vector<Entity::SPtr> meshes = geoMeshes(*root);
        ASSERT_EQ(meshes.size(), 2u);
        EXPECT_NE(root->getUSDPrimPathForEntity(meshes[0]), root->getUSDPrimPathForEntity(meshes[1]));
        EXPECT_DOUBLE_EQ(meshX(*root, meshes[0]), 7.0) << "the whole child's mesh stays";
        EXPECT_DOUBLE_EQ(meshX(*root, meshes[1]), 3.0);
        EXPECT_EQ(composedMeshes(*root).size(), 2u);

        // The whole child goes, then comes back: the other keeps its place.
        root->removeScene(whole);
        const std::vector<Entity::SPtr> left = geoMeshes(*root);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_DOUBLE_EQ(meshX(*root, left[0]), 3.0);
        root->addScene(whole);
        const std::vector<Entity::SPtr> again = geoMeshes(*root);
        ASSERT_EQ(again.size(), 2u);
        EXPECT_DOUBLE_EQ(meshX(*root, again[0]), 3.0);
        EXPECT_DOUBLE_EQ(meshX(*root, again[1]), 7.0);
    }
}

TEST(RootSceneChildRootsTest, AChildComposedRootPrimByRootPrimGivesWayToAChildComposedWhole)
{
    // The other child, added first, holds "World"; the whole child cannot
    // be given another name, so the other moves.
    const auto sorted = [](std::vector<std::pair<std::string, GfMatrix4d>> meshes) {
        std::sort(meshes.begin(), meshes.end(), [](const auto& a, const auto& b) {
            return std::make_pair(a.first, a.second.ExtractTranslation()[0])
                   < std::make_pair(b.first, b.second.ExtractTranslation()[0]);
        });
        return meshes;
    };
    for (const ChildKind& kind : childKinds()) {
        SCOPED_TRACE(kind.name);
        const auto root = Scene::createRootScene();
        const auto whole = wholeChild();
        const auto other = worldChild(kind, 3.0);
        const auto expected = sorted(composedApart({other, whole}));
        ASSERT_EQ(expected.size(), 2u);
        root->addScene(other);
        root->addUSDMaterialInstance("X", USDMaterialInstance(), nullptr);
        root->addScene(whole);
        EXPECT_EQ(sorted(composedMeshes(*root)), expected);
        EXPECT_EQ(meshXs(*root), (std::vector<double>{3.0, 7.0})) << "each mesh entity finds its own prim";
        // The other's material override moved with its mesh; the whole
        // child's mesh has none.
        const TfRefPtr<UsdStage> layers = root->getLayerScene(Scene::LayersLayer)->getUSDStage();
        const std::optional<UsdShadeMaterial> instance = root->findUSDMaterialInstanceMaterial("X");
        ASSERT_TRUE(instance);
        const auto overridden = [&](const SdfPath& path) {
            const UsdPrim prim = layers->GetPrimAtPath(path);
            SdfPathVector targets;
            return prim && UsdShadeMaterialBindingAPI(prim).GetDirectBindingRel().GetTargets(&targets)
                   && targets == SdfPathVector{instance->GetPath()};
        };
        std::vector<std::pair<double, bool>> overrides;
        for (const Entity::SPtr& mesh : geoMeshes(*root))
            overrides.emplace_back(meshX(*root, mesh), overridden(root->getUSDPrimPathForEntity(mesh)));
        std::sort(overrides.begin(), overrides.end());
        EXPECT_EQ(overrides, (std::vector<std::pair<double, bool>>{{3.0, true}, {7.0, false}}));

        // The whole child goes and comes back: the other keeps a place of
        // its own.
        root->removeScene(whole);
        EXPECT_EQ(sorted(composedMeshes(*root)), sorted(composedApart({other})));
        EXPECT_EQ(meshXs(*root), (std::vector<double>{3.0}));
        root->addScene(whole);
        EXPECT_EQ(sorted(composedMeshes(*root)), expected);
        EXPECT_EQ(meshXs(*root), (std::vector<double>{3.0, 7.0}));

        // The other goes: the whole child stays as it is alone.
        root->removeScene(other);
        EXPECT_EQ(sorted(composedMeshes(*root)), sorted(composedApart({whole})));
        EXPECT_EQ(meshXs(*root), (std::vector<double>{7.0}));
    }
}

TEST(RootSceneChildRootsTest, OneTakenOutByAListenerWhileItGivesWayLeavesTheWholeChildAsAlone)
{
    for (const ChildKind& kind : childKinds()) {
        SCOPED_TRACE(kind.name);
        const auto root = Scene::createRootScene();
        const auto whole = wholeChild();
        const auto other = worldChild(kind, 3.0);
        root->addScene(other);
        bool fired = false;
        const QMetaObject::Connection slot =
            QObject::connect(root.get(), &Scene::entityRemoved, [&](const Entity::SPtr&) {
                if (!std::exchange(fired, true))
                    root->removeScene(other);
            });
        root->addScene(whole);
        QObject::disconnect(slot);
        EXPECT_TRUE(fired);
        EXPECT_EQ(composedMeshes(*root), composedApart({whole}));
        EXPECT_EQ(meshXs(*root), (std::vector<double>{7.0}));

        // Added again, it is composed beside the whole child.
        root->addScene(other);
        EXPECT_EQ(meshXs(*root), (std::vector<double>{3.0, 7.0}));
        EXPECT_EQ(composedMeshes(*root).size(), 2u);
    }
}
