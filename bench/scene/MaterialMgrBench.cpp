// Materials of a scene at scale:
//  - scan: the USD material manager over a stage of N meshes bound to N/10
//    materials: the manager's stage scan (one pair of binding caches for
//    all meshes) and the tag colour of every mesh;
//  - prims-by-id: the prims of each of the N/10 materials of the same
//    stage walked through the manager, id by id;
//  - instances: M material instances of the standard material added to a
//    stage, each with 10 textured inputs reading 3 files;
//  - same-name-ids: M material instances whose ids, four Cyrillic letters
//    each, all make one prim name of underscores.
// Limits: scan and prims-by-id at N = 20,000 within 12 times N = 2,000
// (the prims of an id are kept by id, not found among all prims);
// instances at
// M = 1,000 within 12 times M = 100; same-name-ids at M = 1,000 within 15
// times M = 100.
//
// Run: bench_material_mgr                 (Google Benchmark runs, then a summary)
//      bench_material_mgr --summary-only  (the summary alone)
//      bench_material_mgr --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "scene/sync/USDMaterialInstanceMgr.h"
#include "scene/sync/USDMaterialMgr.h"

#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdShadeMaterial.h"
#include "platform/usd/UsdShadeMaterialBindingAPI.h"

#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unordered_set>

namespace {

using namespace Ptv::Usd;

/// Meshes /root/Mesh<i> bound to /root/Looks/M<i % (n / 10)>, made once per n.
const UsdStageRefPtr& boundMeshes(int n)
{
    static std::map<int, UsdStageRefPtr> stages;
    auto found = stages.find(n);
    if (found != stages.end())
        return found->second;
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const int materials = std::max(1, n / 10);
    std::vector<UsdShadeMaterial> looks;
    looks.reserve(std::size_t(materials));
    for (int i = 0; i < materials; ++i)
        looks.push_back(UsdShadeMaterial::Define(stage, SdfPath("/root/Looks/M" + std::to_string(i))));
    for (int i = 0; i < n; ++i) {
        const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, SdfPath("/root/Mesh" + std::to_string(i)));
        UsdShadeMaterialBindingAPI(mesh.GetPrim()).Bind(looks[std::size_t(i % materials)]);
    }
    return stages.emplace(n, std::move(stage)).first->second;
}

double scanMaterials(int n)
{
    const UsdStageRefPtr& stage = boundMeshes(n);
    std::vector<SdfPath> meshes;
    meshes.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i)
        meshes.emplace_back("/root/Mesh" + std::to_string(i));
    Ptv::Bench::TimedRegion region;
    Ptv::SceneGraph::USDMaterialMgr manager(stage);
    int coloured = 0;
    for (const SdfPath& mesh : meshes)
        coloured += manager.getMaterialTagColor(mesh) ? 1 : 0;
    const double seconds = region.seconds();
    std::unordered_set<std::string> ids;
    manager.collectMaterialIDs(ids);
    if (coloured != n || ids.size() != std::size_t(std::max(1, n / 10))) {
        std::fprintf(stderr, "%d meshes coloured, %zu materials\n", coloured, ids.size());
        std::exit(1);
    }
    return seconds;
}

double walkPrimsByID(int n)
{
    const Ptv::SceneGraph::USDMaterialMgr manager(boundMeshes(n));
    std::unordered_set<std::string> ids;
    manager.collectMaterialIDs(ids);
    size_t walked = 0;
    Ptv::Bench::TimedRegion region;
    for (const std::string& id : ids) {
        manager.forAllUSDPrimsUsingMaterial(id, [&walked](const SdfPath&) {
            ++walked;
            return true;
        });
    }
    const double seconds = region.seconds();
    if (walked != std::size_t(n)) {
        std::fprintf(stderr, "%zu of %d meshes walked\n", walked, n);
        std::exit(1);
    }
    return seconds;
}

/// A standard material with 10 textured inputs reading 3 files.
Ptv::SceneGraph::USDMaterialInstance texturedInstance()
{
    static const char* const inputs[] = {"baseColor",       "roughness", "metallic",        "normal",  "opacity",
                                         "ambientOcclusion", "height",    "emissive",        "coatColor", "sheenColor"};
    Ptv::SceneGraph::USDMaterialInstance instance;
    int file = 0;
    for (const char* input : inputs) {
        Ptv::SceneGraph::ShaderInputValue value;
        value.texturePath = SdfAssetPath("textures/file" + std::to_string(file++ % 3) + ".png");
        instance.inputs.addShaderInputValue(input, std::move(value));
    }
    return instance;
}

double addInstances(int m)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->SetDefaultPrim(stage->DefinePrim(SdfPath("/root")));
    const Ptv::SceneGraph::USDMaterialInstance instance = texturedInstance();
    Ptv::SceneGraph::USDMaterialInstanceMgr manager(stage);
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < m; ++i)
        manager.addUSDMaterialInstance("material" + std::to_string(i), instance);
    const double seconds = region.seconds();
    const auto last = manager.findUSDShadeMaterial("material" + std::to_string(m - 1));
    if (!last || last->GetInputs(true).size() != 3) {
        std::fprintf(stderr, "the last material is missing or has the wrong file inputs\n");
        std::exit(1);
    }
    return seconds;
}

/// The id of four Cyrillic letters numbering i (in base 32).
std::string cyrillicId(int i)
{
    std::string id;
    for (int digit = 0; digit < 4; ++digit, i /= 32) {
        const int letter = 0x430 + i % 32; // а .. я
        id += char(0xC0 | (letter >> 6));
        id += char(0x80 | (letter & 0x3F));
    }
    return id;
}

double addSameNameInstances(int m)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->SetDefaultPrim(stage->DefinePrim(SdfPath("/root")));
    Ptv::SceneGraph::USDMaterialInstanceMgr manager(stage);
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < m; ++i)
        manager.addUSDMaterialInstance(cyrillicId(i), Ptv::SceneGraph::USDMaterialInstance());
    const double seconds = region.seconds();
    // Numbered in the order they came.
    const std::string last = manager.getUSDShadeMaterialPath(cyrillicId(m - 1)).GetString();
    const std::string number = "_" + std::to_string(m - 1);
    if (last.size() < number.size() || last.compare(last.size() - number.size(), number.size(), number) != 0) {
        std::fprintf(stderr, "the last id has the path %s\n", last.c_str());
        std::exit(1);
    }
    return seconds;
}

void BM_ScanMaterials(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, scanMaterials);
}
BENCHMARK(BM_ScanMaterials)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkPrimsByID(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, walkPrimsByID);
}
BENCHMARK(BM_WalkPrimsByID)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AddInstances(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, addInstances);
}
BENCHMARK(BM_AddInstances)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"scan", scanMaterials},
                                    {"prims-by-id", walkPrimsByID},
                                    {"instances", addInstances},
                                    {"same-name-ids", addSameNameInstances}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    Ptv::Bench::printScaling({.name = "scan", .nameWidth = 12}, 2000, scanMaterials);
    Ptv::Bench::printScaling({.name = "prims-by-id", .nameWidth = 12}, 2000, walkPrimsByID);
    Ptv::Bench::printScaling({.name = "instances", .nameWidth = 12}, 100, addInstances);
    Ptv::Bench::printScaling({.name = "same-name-ids", .nameWidth = 14, .limit = 15}, 100, addSameNameInstances);
    return 0;
}
