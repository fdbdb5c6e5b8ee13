// Entity synchronisation and child removal of a root scene at scale:
//  - layer-entities: N point-light entities added to the "light" layer and
//    N mesh entities (over N meshes of the "assembly" layer) to "geo", each
//    entity's visibility toggled once, then all removed again. Limit:
//    N = 5,000 within 12 times N = 500. Every entity is announced twice
//    (by its layer and by the root), so synchronisers are found through
//    tables by entity and by path, and a visibility notice reaches only the
//    watch of its own path.
//  - same-named-lights: N point-light entities of one name added to the
//    "light" layer, then removed. Limit: N = 10,000 within 15 times
//    N = 1,000. Each takes a prim of its own (Lamp_0, Lamp_1, ...): the
//    next free number of a parent and name is remembered, not searched
//    from 0.
//  - remove-sharing-child: N children of one root, each holding one mesh,
//    and a child holding a mesh at each of their paths and N meshes of its
//    own, each bound to one of N materials that material instances
//    override; the sharing child removed. Limit: N = 1,000 within 12 times
//    N = 100. Whether another child holds a prim at a path is looked up in
//    an index of the children's prims, and the overrides a child leaves
//    are found among its own prims alone.
//  - shared-path-teardown: N children of one root, each holding one mesh
//    at the same path, so that N mesh entities of "geo" share one prim of
//    "assembly"; the root destroyed. Limit: N = 1,000 within 12 times
//    N = 100. Whether another synchroniser still authors the prim a
//    synchroniser leaves is read from a count per path and stage, and the
//    N visibility watches of one property path go one at a time.
//  - child-mesh-entities: N children of one root, each holding one mesh;
//    the mesh entities of each child taken out of "geo", as removing the
//    child does. Limit: N = 1,000 within 12 times N = 100. The root keeps
//    the entities it made for each child, and "geo" finds an entity's slot
//    in a table kept with its list, which it closes up once the removed
//    slots outnumber the others.
//  - instance-lookups: whether a root has each of N material instances,
//    and as many it lacks, asked 100 times over. Limit: N = 1,000 within 12 times N = 100; the
//    question is one lookup in the store of instances, not a walk over it.
//  - add-remove-children: N children of one root, each holding a mesh of
//    its own, added one by one, then removed one by one. Limit: N = 500
//    within 15 times N = 50. Each child is one more reference of the
//    assembly's one prim, which the stage brings up to date in place
//    rather than composing its arcs again, while the root's naming looks
//    the prim up at every notice.
//  - remove-children-middle-out: the same, the children removed from the
//    middle out, each then in the middle of those left (the hostile order
//    for the lists of arcs). Limit: N = 500 within 15 times N = 50.
//  - add-remove-children-shared-asset: add-remove-children with each
//    child's default prim referencing one library stage, so that every
//    reference of the assembly's prim reaches the library's prim, which
//    the first of them holds and the next takes over as it goes. Limit:
//    N = 500 within 15 times N = 50.
//
// Run: bench_root_scene_sync                 (Google Benchmark runs, then a summary)
//      bench_root_scene_sync --summary-only  (the summary alone)
//      bench_root_scene_sync --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "scene/SceneGraph/RootSceneData.h"
#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneImpl.h"
#include "scene/sync/USDMaterialInstance.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/entities/MeshDisplayComponent.h"
#include "scene/sync/EntityPrimPath.h"

#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/VtArray.h"

#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Ptv::SceneGraph::Entity;
using Ptv::SceneGraph::Scene;

/// Seconds adding, toggling and removing n light and n mesh entities take.
double layerEntities(int n)
{
    const std::shared_ptr<Scene> root = Scene::createRootScene();
    const std::shared_ptr<Scene> light = root->getLayerScene(Scene::LightLayer);
    const std::shared_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
    const auto& assembly = root->getLayerScene(Scene::AssemblyLayer)->getUSDStage();
    std::vector<Entity::SPtr> lights;
    std::vector<Entity::SPtr> meshes;
    for (int i = 0; i < n; ++i) {
        const std::string name = "Mesh" + std::to_string(i);
        Ptv::Usd::UsdGeomMesh::Define(assembly, Ptv::Usd::SdfPath("/root/" + name));
        auto* lighting = new Ptv::SceneGraph::LightingComponent();
        lights.push_back(std::make_shared<Entity>(QString::fromStdString("Lamp" + std::to_string(i)),
                                                  new Ptv::SceneGraph::LocationComponent(),
                                                  new Ptv::SceneGraph::MeshDisplayComponent(), lighting, nullptr));
        meshes.push_back(std::make_shared<Entity>(QString::fromStdString(name), nullptr,
                                                  new Ptv::SceneGraph::MeshDisplayComponent(), nullptr, nullptr));
        Ptv::SceneGraph::setUSDPrimPath(*meshes.back(), "/root/" + name);
    }
    size_t synchronised = 0;
    Ptv::Bench::TimedRegion region;
    light->addEntities(lights);
    geo->addEntities(meshes);
    for (const std::vector<Entity::SPtr>* entities : {&lights, &meshes}) {
        for (const Entity::SPtr& entity : *entities) {
            entity->getDisplayComponent()->setVisible(false);
            synchronised += !root->getUSDPrimPathForEntity(entity).IsEmpty();
        }
    }
    light->removeEntities(lights);
    geo->removeEntities(meshes);
    const double seconds = region.seconds();
    if (synchronised != size_t(2 * n) || !light->getEntities().empty() || !geo->getEntities().empty()
        || assembly->GetPrimAtPath(Ptv::Usd::SdfPath("/root/Mesh0")).IsValid()) {
        std::fprintf(stderr, "%zu of %d entities synchronised, or entities or meshes left\n", synchronised, 2 * n);
        std::exit(1);
    }
    return seconds;
}

/// Seconds adding and removing n point lights named "Lamp" take.
double sameNamedLights(int n)
{
    const std::shared_ptr<Scene> root = Scene::createRootScene();
    const std::shared_ptr<Scene> light = root->getLayerScene(Scene::LightLayer);
    std::vector<Entity::SPtr> lights;
    for (int i = 0; i < n; ++i)
        lights.push_back(std::make_shared<Entity>(QStringLiteral("Lamp"), new Ptv::SceneGraph::LocationComponent(),
                                                  nullptr, new Ptv::SceneGraph::LightingComponent(), nullptr));
    Ptv::Bench::TimedRegion region;
    light->addEntities(lights);
    const Ptv::Usd::SdfPath last = root->getUSDPrimPathForEntity(lights.back());
    light->removeEntities(lights);
    const double seconds = region.seconds();
    if (last != Ptv::Usd::SdfPath("/root/Lamp_" + std::to_string(n - 1)) || !light->getEntities().empty()) {
        std::fprintf(stderr, "the last light is at %s, or lights are left\n", last.GetString().c_str());
        std::exit(1);
    }
    return seconds;
}

/// A one-quad mesh at the path, bound to the material.
void boundQuad(const Ptv::Usd::UsdStageRefPtr& stage, const std::string& path,
               const Ptv::Usd::UsdShadeMaterial& material)
{
    const Ptv::Usd::UsdGeomMesh mesh = Ptv::Usd::UsdGeomMesh::Define(stage, Ptv::Usd::SdfPath(path));
    mesh.CreatePointsAttr().Set(Ptv::Usd::VtArray<Ptv::Usd::GfVec3f>{
        {0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}});
    mesh.CreateFaceVertexCountsAttr().Set(Ptv::Usd::VtArray<int>{4});
    mesh.CreateFaceVertexIndicesAttr().Set(Ptv::Usd::VtArray<int>{0, 1, 2, 3});
    Ptv::Usd::UsdShadeMaterialBindingAPI(mesh.GetPrim()).Bind(material);
}

/// A child holding the meshes "/root/Mesh<i>" for i from `first` to
/// `last` - 1, and "/root/Own<i>" too when asked, each bound to the material
/// "M<i>".
std::shared_ptr<Scene> childOfMeshes(int first, int last, bool own)
{
    const Ptv::Usd::UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
    for (int i = first; i < last; ++i) {
        const std::string number = std::to_string(i);
        const auto material = Ptv::Usd::UsdShadeMaterial::Define(stage, Ptv::Usd::SdfPath("/root/Looks/M" + number));
        boundQuad(stage, "/root/Mesh" + number, material);
        if (own)
            boundQuad(stage, "/root/Own" + number, material);
    }
    return std::make_shared<Scene>(stage, Ptv::SceneGraph::Options());
}

/// Seconds removing a child that shares the n meshes of n other children
/// and holds n of its own take, the materials of all of them overridden:
/// the overrides of the shared meshes stay, those of its own go.
double removeSharingChild(int n)
{
    const std::shared_ptr<Scene> root = Scene::createRootScene();
    for (int i = 0; i < n; ++i)
        root->addScene(childOfMeshes(i, i + 1, false));
    const std::shared_ptr<Scene> sharing = childOfMeshes(0, n, true);
    root->addScene(sharing);
    for (int i = 0; i < n; ++i)
        root->addUSDMaterialInstance("M" + std::to_string(i), Ptv::SceneGraph::USDMaterialInstance(), nullptr);
    const auto& layers = root->getLayerScene(Scene::LayersLayer)->getUSDStage()->GetRootLayer();
    const Ptv::Usd::SdfPath lastShared("/root/Mesh" + std::to_string(n - 1));
    const Ptv::Usd::SdfPath lastOwn("/root/Own" + std::to_string(n - 1));
    const bool overridden = layers->GetPrimData(lastShared) && layers->GetPrimData(lastOwn);
    Ptv::Bench::TimedRegion region;
    root->removeScene(sharing);
    const double seconds = region.seconds();
    if (!overridden || !layers->GetPrimData(lastShared) || layers->GetPrimData(lastOwn)
        || root->getScenes().size() != size_t(7 + n)) {
        std::fprintf(stderr, "the overrides were not made, or those of the shared meshes went, or those of its "
                             "own stayed\n");
        std::exit(1);
    }
    return seconds;
}

/// Seconds the end of a root scene takes whose n children each hold a mesh
/// at "/root/Mesh".
double sharedPathTeardown(int n)
{
    std::shared_ptr<Scene> root = Scene::createRootScene();
    std::vector<std::shared_ptr<Scene>> children;
    for (int i = 0; i < n; ++i) {
        const Ptv::Usd::UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
        Ptv::Usd::UsdGeomMesh::Define(stage, Ptv::Usd::SdfPath("/root/Mesh"));
        children.push_back(std::make_shared<Scene>(stage, Ptv::SceneGraph::Options()));
        root->addScene(children.back());
    }
    const std::weak_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
    const std::vector<Entity::SPtr>& meshes = root->getLayerScene(Scene::GeoLayer)->getEntities();
    const bool built = meshes.size() == size_t(n)
                       && root->getUSDPrimPathForEntity(meshes.front()) == Ptv::Usd::SdfPath("/root/Mesh")
                       && root->getUSDPrimPathForEntity(meshes.back()) == Ptv::Usd::SdfPath("/root/Mesh");
    Ptv::Bench::TimedRegion region;
    root.reset();
    const double seconds = region.seconds();
    if (!built || !geo.expired()) {
        std::fprintf(stderr, "the mesh entities were not synchronised at one path, or the geo layer is left\n");
        std::exit(1);
    }
    return seconds;
}

/// N scenes, the i-th holding the mesh "/root/Mesh<i>", their default
/// prims referencing the library's when one is given.
std::vector<std::shared_ptr<Scene>> oneMeshChildren(int n, const Ptv::Usd::UsdStageRefPtr& library = nullptr)
{
    std::vector<std::shared_ptr<Scene>> children;
    for (int i = 0; i < n; ++i) {
        const Ptv::Usd::UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
        Ptv::Usd::UsdGeomMesh::Define(stage, Ptv::Usd::SdfPath("/root/Mesh" + std::to_string(i)));
        if (library)
            stage->GetDefaultPrim().GetReferences().AddReference(library->GetRootLayer()->GetIdentifier());
        children.push_back(std::make_shared<Scene>(stage, Ptv::SceneGraph::Options()));
    }
    return children;
}

/// Seconds taking the mesh entities of each of n children, one mesh each,
/// out of "geo" take.
double childMeshEntities(int n)
{
    const std::shared_ptr<Scene> root = Scene::createRootScene();
    const std::vector<std::shared_ptr<Scene>> children = oneMeshChildren(n);
    for (const std::shared_ptr<Scene>& child : children)
        root->addScene(child);
    const std::shared_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
    const bool built = geo->getEntities().size() == size_t(n);
    Ptv::SceneGraph::RootSceneData& data = *root->getImpl().getRootData();
    Ptv::Bench::TimedRegion region;
    for (const std::shared_ptr<Scene>& child : children)
        data.removeEntities(child);
    const double seconds = region.seconds();
    if (!built || !geo->getEntities().empty()) {
        std::fprintf(stderr, "the mesh entities were not made, or some are left\n");
        std::exit(1);
    }
    return seconds;
}

/// Seconds adding n children of one mesh each to a root, one by one, and
/// removing them one by one take: in the order they came, or from the
/// middle out (each then in the middle of the children left).
double addRemoveChildrenIn(int n, bool middleOut, const Ptv::Usd::UsdStageRefPtr& library = nullptr)
{
    const std::shared_ptr<Scene> root = Scene::createRootScene();
    const std::vector<std::shared_ptr<Scene>> children = oneMeshChildren(n, library);
    std::vector<std::shared_ptr<Scene>> removals = children;
    if (middleOut) {
        removals.clear();
        for (int step = 0; step < n; ++step) {
            const int offset = (step + 1) / 2;
            removals.push_back(children[size_t(n / 2 + (step % 2 ? -offset : offset))]);
        }
    }
    const std::shared_ptr<Scene> geo = root->getLayerScene(Scene::GeoLayer);
    const auto& assembly = root->getLayerScene(Scene::AssemblyLayer)->getUSDStage();
    const Ptv::Usd::SdfPath last("/root/Mesh" + std::to_string(n - 1));
    Ptv::Bench::TimedRegion region;
    for (const std::shared_ptr<Scene>& child : children)
        root->addScene(child);
    const bool built = geo->getEntities().size() == size_t(n) && assembly->GetPrimAtPath(last).IsValid();
    for (const std::shared_ptr<Scene>& child : removals)
        root->removeScene(child);
    const double seconds = region.seconds();
    if (!built || !geo->getEntities().empty() || assembly->GetPrimAtPath(last).IsValid()) {
        std::fprintf(stderr, "the children's meshes were not composed, or some are left\n");
        std::exit(1);
    }
    return seconds;
}

double addRemoveChildren(int n)
{
    return addRemoveChildrenIn(n, false);
}

double removeChildrenMiddleOut(int n)
{
    return addRemoveChildrenIn(n, true);
}

double addRemoveChildrenSharedAsset(int n)
{
    const Ptv::Usd::UsdStageRefPtr library = Ptv::SceneGraph::createDefaultUSDStage();
    library->DefinePrim(Ptv::Usd::SdfPath("/root/Asset"));
    return addRemoveChildrenIn(n, false, library);
}

/// Seconds asking a root of n material instances for each of them, and for
/// n it lacks, take.
double instanceLookups(int n)
{
    const std::shared_ptr<Scene> root = Scene::createRootScene();
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) {
        ids.push_back("M" + std::to_string(i));
        root->addUSDMaterialInstance(ids.back(), Ptv::SceneGraph::USDMaterialInstance(), nullptr);
    }
    std::vector<std::string> missing;
    for (const std::string& id : ids)
        missing.push_back(id + "-none");
    constexpr int rounds = 100;
    size_t held = 0;
    size_t lacked = 0;
    Ptv::Bench::TimedRegion region;
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < n; ++i) {
            held += root->hasUSDMaterialInstance(ids[size_t(i)]);
            lacked += !root->hasUSDMaterialInstance(missing[size_t(i)]);
        }
    }
    const double seconds = region.seconds();
    if (held != size_t(rounds * n) || lacked != size_t(rounds * n)) {
        std::fprintf(stderr, "%zu of %d instances found, %zu missing ones not found\n", held, n, lacked);
        std::exit(1);
    }
    return seconds;
}

void BM_AddRemoveChildren(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, addRemoveChildren);
}
BENCHMARK(BM_AddRemoveChildren)->Arg(50)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RemoveChildrenMiddleOut(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, removeChildrenMiddleOut);
}
BENCHMARK(BM_RemoveChildrenMiddleOut)->Arg(50)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_InstanceLookups(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, instanceLookups);
}
BENCHMARK(BM_InstanceLookups)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChildMeshEntities(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, childMeshEntities);
}
BENCHMARK(BM_ChildMeshEntities)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SharedPathTeardown(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, sharedPathTeardown);
}
BENCHMARK(BM_SharedPathTeardown)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_RemoveSharingChild(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, removeSharingChild);
}
BENCHMARK(BM_RemoveSharingChild)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SameNamedLights(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, sameNamedLights);
}
BENCHMARK(BM_SameNamedLights)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LayerEntities(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, layerEntities);
}
BENCHMARK(BM_LayerEntities)->Arg(500)->Arg(5000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"layer-entities", layerEntities},
                                    {"same-named-lights", sameNamedLights},
                                    {"remove-sharing-child", removeSharingChild},
                                    {"remove-children-middle-out", removeChildrenMiddleOut},
                                    {"shared-path-teardown", sharedPathTeardown},
                                    {"child-mesh-entities", childMeshEntities},
                                    {"instance-lookups", instanceLookups},
                                    {"add-remove-children", addRemoveChildren},
                                    {"add-remove-children-shared-asset", addRemoveChildrenSharedAsset}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    Ptv::Bench::printScaling({.name = "layer-entities", .nameWidth = 21}, 500, layerEntities);
    Ptv::Bench::printScaling({.name = "same-named-lights", .nameWidth = 21, .limit = 15}, 1000, sameNamedLights);
    Ptv::Bench::printScaling({.name = "remove-sharing-child", .nameWidth = 21}, 100, removeSharingChild);
    Ptv::Bench::printScaling({.name = "shared-path-teardown", .nameWidth = 21}, 100, sharedPathTeardown);
    Ptv::Bench::printScaling({.name = "child-mesh-entities", .nameWidth = 21}, 100, childMeshEntities);
    Ptv::Bench::printScaling({.name = "instance-lookups", .nameWidth = 21}, 100, instanceLookups);
    Ptv::Bench::printScaling({.name = "add-remove-children", .nameWidth = 21, .limit = 15}, 50, addRemoveChildren);
    Ptv::Bench::printScaling({.name = "remove-children-middle-out", .nameWidth = 21, .limit = 15}, 50,
                             removeChildrenMiddleOut);
    Ptv::Bench::printScaling({.name = "add-remove-children-shared-asset", .nameWidth = 21, .limit = 15}, 50,
                             addRemoveChildrenSharedAsset);
    return 0;
}
