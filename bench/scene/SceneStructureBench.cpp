// Deep and wide structure of the scene layer, at N and 10N:
//  - prim-descendants: the descendants of the top of a chain of N prims
//    listed, and whether it has valid children. Limit 15.
//  - remove-empty-parents: the deepest of a chain of N overs removed with
//    every ancestor it leaves empty. Limit 15.
//  - shader-upstream: the shaders upstream of the first of a chain of N
//    shaders (each fed by the next) walked, and its UV textures found.
//    Limit 15.
//  - shader-copy: the input of the first shader of such a chain copied onto
//    another shader, with the whole chain. Limit 15.
//  - shader-delete: the shaders upstream of the first one deleted. Limit 15.
//  - child-removals: the N child scenes of a scene removed one by one, the
//    first listed first. Limit 15; a removal finds the listing's slot
//    through the listing itself.
//  - entity-removals: the N sibling entities of one scene removed one by
//    one, the first added first. Limit 15; a removal finds the entity's
//    slot in a table kept with the list.
//  - entity-removals-listed-twice: N entities of one scene each listed
//    twice, the whole run of N again after the first, the first listings
//    removed one by one. Limit 15; a removal finds the entity's next
//    listing without reading the list between.
//  - entities-by-index: every entity of a scene of N child scenes of one
//    entity each read by its flat index. Limit 15; each scene finds the
//    child holding an index among kept counts, by halves.
//  - scene-info: the information of a scene of N meshes, each bound to a
//    material of its own. Limit 15; each material's entry is found by its
//    id in a table.
//  - new-versions: each of the N handlers of a scene registry announces a
//    new version of its source. Limit 15; the registry finds a handler's
//    id among the handler's own ids.
//
// Run: bench_scene_structure                 (Google Benchmark runs, then a summary)
//      bench_scene_structure --summary-only  (the summary alone)
//      bench_scene_structure --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneGraph/SceneInfoComputation.h"
#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneMgr.h"
#include "scene/entities/LocationComponent.h"
#include "scene/sync/USDPrimNaming.h"
#include "scene/sync/USDShaderGraph.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usdtools/PrimTests.h"

#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"
#include "platform/usd/UsdShadeShader.h"
#include "platform/usd/UsdStage.h"

#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Ptv::Usd;
using Ptv::SceneGraph::Entity;
using Ptv::SceneGraph::Scene;

/// The path of a chain of n prims below "/root".
SdfPath chainPath(int n)
{
    SdfPath at("/root");
    for (int level = 0; level < n; ++level)
        at = at.AppendChild(TfToken("n" + std::to_string(level)));
    return at;
}

double primDescendants(int n)
{
    const UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
    stage->DefinePrim(chainPath(n), TfToken("Scope"));
    const UsdPrim top = stage->GetPrimAtPath(SdfPath("/root/n0"));
    Ptv::Bench::TimedRegion region;
    const std::vector<SdfPath> below = Ptv::USDTools::getAllChildrenPaths(top);
    const bool valid = Ptv::USDTools::hasValidChildren(top);
    const double seconds = region.seconds();
    if (below.size() != size_t(n - 1) || !valid)
        Ptv::Bench::failAt("prim-descendants", n);
    return seconds;
}

double removeEmptyParents(int n)
{
    const UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
    const SdfPath leaf = chainPath(n);
    stage->OverridePrim(leaf);
    Ptv::Bench::TimedRegion region;
    const bool removed = Ptv::SceneGraph::removeUSDPrimAndEmptyParents(*stage, leaf);
    const double seconds = region.seconds();
    if (!removed || stage->GetPrimAtPath(SdfPath("/root/n0")).IsValid())
        Ptv::Bench::failAt("remove-empty-parents", n);
    return seconds;
}

/// A material holding n shaders, each one's input "in" fed by the next
/// one's output "out"; the last one is a UV texture.
std::vector<UsdShadeShader> shaderChain(const UsdStageRefPtr& stage, int n)
{
    UsdShadeMaterial::Define(stage, SdfPath("/Mat"));
    std::vector<UsdShadeShader> shaders;
    for (int k = 0; k < n; ++k) {
        const UsdShadeShader shader = UsdShadeShader::Define(stage, SdfPath("/Mat/S" + std::to_string(k)));
        shader.CreateIdAttr(VtValue(TfToken(k + 1 == n ? "UsdUVTexture" : "Mix")));
        shader.CreateOutput(TfToken("out"), SdfValueTypeNames->Float);
        shaders.push_back(shader);
    }
    for (int k = 0; k + 1 < n; ++k)
        shaders[size_t(k)]
            .CreateInput(TfToken("in"), SdfValueTypeNames->Float)
            .ConnectToSource(shaders[size_t(k + 1)].ConnectableAPI(), TfToken("out"), UsdShadeAttributeType::Output);
    return shaders;
}

double shaderUpstream(int n)
{
    const UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
    const std::vector<UsdShadeShader> shaders = shaderChain(stage, n);
    size_t visited = 0;
    Ptv::Bench::TimedRegion region;
    Ptv::SceneGraph::forAllUpstreamUSDShadeShaders(shaders.front(), TfToken("in"),
                                                   [&visited](const UsdShadeShader&, const UsdShadeConnectionSourceInfo&) {
                                                       ++visited;
                                                       return true;
                                                   });
    const size_t textures =
        Ptv::SceneGraph::findUVTextureUSDShadeShaders(shaders.front().GetInput(TfToken("in"))).size();
    const double seconds = region.seconds();
    if (visited != size_t(n - 1) || textures != 1)
        Ptv::Bench::failAt("shader-upstream", n);
    return seconds;
}

double shaderCopy(int n)
{
    const UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
    const std::vector<UsdShadeShader> shaders = shaderChain(stage, n);
    const UsdShadeShader target = UsdShadeShader::Define(stage, SdfPath("/Other/Target"));
    Ptv::Bench::TimedRegion region;
    const bool copied =
        Ptv::SceneGraph::copyUSDShadeShaderInput(shaders.front(), TfToken("in"), target, TfToken("in"));
    const double seconds = region.seconds();
    if (!copied || !target.GetInput(TfToken("in")).HasConnectedSource())
        Ptv::Bench::failAt("shader-copy", n);
    return seconds;
}

double shaderDelete(int n)
{
    const UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
    const std::vector<UsdShadeShader> shaders = shaderChain(stage, n);
    Ptv::Bench::TimedRegion region;
    const bool deleted = Ptv::SceneGraph::deleteUSDShadeShaderInputGraph(shaders.front(), TfToken("in"));
    const double seconds = region.seconds();
    if (!deleted || stage->GetPrimAtPath(SdfPath("/Mat/S1")).IsValid())
        Ptv::Bench::failAt("shader-delete", n);
    return seconds;
}

/// A scene of n child scenes of one entity each.
std::shared_ptr<Scene> sceneOfChildren(int n, std::vector<std::shared_ptr<Scene>>& children)
{
    auto top = std::make_shared<Scene>();
    for (int i = 0; i < n; ++i) {
        auto entity = std::make_shared<Entity>(QString::number(i), new Ptv::SceneGraph::LocationComponent(), nullptr,
                                               nullptr, nullptr);
        children.push_back(std::make_shared<Scene>(entity));
        top->addScene(children.back());
    }
    return top;
}

double childRemovals(int n)
{
    std::vector<std::shared_ptr<Scene>> children;
    const std::shared_ptr<Scene> top = sceneOfChildren(n, children);
    Ptv::Bench::TimedRegion region;
    for (const std::shared_ptr<Scene>& child : children)
        top->removeScene(child);
    const double seconds = region.seconds();
    if (!top->getScenes().empty() || top->getEntityCount() != 0)
        Ptv::Bench::failAt("child-removals", n);
    return seconds;
}

double entityRemovals(int n)
{
    std::vector<Entity::SPtr> entities;
    entities.reserve(size_t(n));
    const auto scene = std::make_shared<Scene>();
    for (int i = 0; i < n; ++i) {
        entities.push_back(std::make_shared<Entity>(QString::number(i), new Ptv::SceneGraph::LocationComponent(),
                                                    nullptr, nullptr, nullptr));
        scene->addEntity(entities.back());
    }
    bool removed = true;
    Ptv::Bench::TimedRegion region;
    for (const Entity::SPtr& entity : entities)
        removed = scene->removeEntity(entity) && removed;
    const double seconds = region.seconds();
    if (!removed || !scene->getEntities().empty())
        Ptv::Bench::failAt("entity-removals", n);
    return seconds;
}

double entityRemovalsListedTwice(int n)
{
    std::vector<Entity::SPtr> entities;
    entities.reserve(size_t(n));
    const auto scene = std::make_shared<Scene>();
    for (int i = 0; i < n; ++i) {
        entities.push_back(std::make_shared<Entity>(QString::number(i), new Ptv::SceneGraph::LocationComponent(),
                                                    nullptr, nullptr, nullptr));
        scene->addEntity(entities.back());
    }
    for (const Entity::SPtr& entity : entities)
        scene->addEntity(entity);
    bool removed = true;
    Ptv::Bench::TimedRegion region;
    for (const Entity::SPtr& entity : entities)
        removed = scene->removeEntity(entity) && removed;
    const double seconds = region.seconds();
    if (!removed || scene->getEntities() != entities)
        Ptv::Bench::failAt("entity-removals-listed-twice", n);
    return seconds;
}

double entitiesByIndex(int n)
{
    std::vector<std::shared_ptr<Scene>> children;
    const std::shared_ptr<Scene> top = sceneOfChildren(n, children);
    size_t found = 0;
    Ptv::Bench::TimedRegion region;
    const size_t count = top->getEntityCount();
    for (size_t i = 0; i < count; ++i)
        found += top->getEntityAt(i) == children[i]->getEntities().front() ? 1 : 0;
    const double seconds = region.seconds();
    if (found != size_t(n))
        Ptv::Bench::failAt("entities-by-index", n);
    return seconds;
}

double sceneInfo(int n)
{
    const UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
    const VtArray<GfVec3f> points{GfVec3f(0, 0, 0), GfVec3f(1, 0, 0), GfVec3f(1, 1, 0), GfVec3f(0, 1, 0)};
    for (int i = 0; i < n; ++i) {
        const std::string group = "/root/G" + std::to_string(i / 100);
        const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, SdfPath(group + "/Mesh" + std::to_string(i)));
        mesh.CreatePointsAttr().Set(points);
        mesh.CreateFaceVertexCountsAttr().Set(VtArray<int>{4});
        mesh.CreateFaceVertexIndicesAttr().Set(VtArray<int>{0, 1, 2, 3});
        const UsdShadeMaterial material =
            UsdShadeMaterial::Define(stage, SdfPath(group + "/Looks/M" + std::to_string(i)));
        UsdShadeMaterialBindingAPI::Apply(mesh.GetPrim()).Bind(material);
    }
    const Scene scene(stage, Ptv::SceneGraph::Options());
    Ptv::Bench::TimedRegion region;
    const Ptv::SceneGraph::SceneInfo info = Ptv::SceneGraph::computeSceneInfo(scene, UsdTimeCode::Default());
    const double seconds = region.seconds();
    if (info.materials.size() != size_t(n) || info.usdGeomMeshCount != size_t(n))
        Ptv::Bench::failAt("scene-info", n);
    return seconds;
}

/// A source that never loads and tells of new versions on request.
class AnnouncingSceneHandler : public Ptv::SceneLoad::SceneHandler
{
public:
    std::uint64_t computeContentHash() const override { return 0; }
    bool isValid() override { return true; }
    std::shared_ptr<Scene> loadScene(const Ptv::SceneGraph::Options&,
                                     const QSharedPointer<Ptv::SceneLoad::SceneLoaderMgr>&,
                                     const QSharedPointer<Ptv::Core::AbstractProgressManager>&) override
    {
        return nullptr;
    }
    void announceNewVersion() { Q_EMIT newVersionAvailable(); }
};

double newVersions(int n)
{
    Ptv::SceneLoad::SceneMgr registry;
    std::vector<std::shared_ptr<AnnouncingSceneHandler>> handlers;
    std::vector<std::shared_ptr<Ptv::SceneLoad::SceneRegistrationToken>> tokens;
    for (int i = 0; i < n; ++i) {
        handlers.push_back(std::make_shared<AnnouncingSceneHandler>());
        tokens.push_back(registry.registerScene("scene" + std::to_string(i), handlers.back()));
    }
    int invalidated = 0;
    QObject::connect(&registry, &Ptv::SceneLoad::SceneMgr::sceneInvalidated,
                     [&invalidated](const Ptv::SceneLoad::SceneId&) { ++invalidated; });
    Ptv::Bench::TimedRegion region;
    for (const std::shared_ptr<AnnouncingSceneHandler>& handler : handlers)
        handler->announceNewVersion();
    const double seconds = region.seconds();
    if (invalidated != n)
        Ptv::Bench::failAt("new-versions", n);
    return seconds;
}

void BM_PrimDescendants(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, primDescendants);
}
BENCHMARK(BM_PrimDescendants)->Arg(200)->Arg(2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ShaderUpstream(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, shaderUpstream);
}
BENCHMARK(BM_ShaderUpstream)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ChildRemovals(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, childRemovals);
}
BENCHMARK(BM_ChildRemovals)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"prim-descendants", primDescendants},
                                    {"remove-empty-parents", removeEmptyParents},
                                    {"shader-upstream", shaderUpstream},
                                    {"shader-copy", shaderCopy},
                                    {"shader-delete", shaderDelete},
                                    {"child-removals", childRemovals},
                                    {"entity-removals", entityRemovals},
                                    {"entity-removals-listed-twice", entityRemovalsListedTwice},
                                    {"entities-by-index", entitiesByIndex},
                                    {"scene-info", sceneInfo},
                                    {"new-versions", newVersions}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    Ptv::Bench::printScaling({.name = "prim-descendants", .limit = 15}, 200, primDescendants);
    Ptv::Bench::printScaling({.name = "remove-empty-parents", .nameWidth = 22, .limit = 15}, 200, removeEmptyParents);
    Ptv::Bench::printScaling({.name = "shader-upstream", .limit = 15}, 1000, shaderUpstream);
    Ptv::Bench::printScaling({.name = "shader-copy", .limit = 15}, 200, shaderCopy);
    Ptv::Bench::printScaling({.name = "shader-delete", .limit = 15}, 1000, shaderDelete);
    Ptv::Bench::printScaling({.name = "child-removals", .limit = 15}, 1000, childRemovals);
    Ptv::Bench::printScaling({.name = "entity-removals", .limit = 15}, 5000, entityRemovals);
    Ptv::Bench::printScaling({.name = "entity-removals-listed-twice", .limit = 15}, 5000,
                             entityRemovalsListedTwice);
    Ptv::Bench::printScaling({.name = "entities-by-index", .limit = 15}, 1000, entitiesByIndex);
    Ptv::Bench::printScaling({.name = "scene-info", .limit = 15}, 1000, sceneInfo);
    Ptv::Bench::printScaling({.name = "new-versions", .limit = 15}, 1000, newVersions);
    return 0;
}
