// The USD stand-in and the stage utilities at scale:
//  - define: N meshes (one quad each) defined under /root of a stage whose
//    root layer is referenced into a second stage, so that every authoring
//    call is followed by the referencing stage too;
//  - walk-bounds: on the referencing stage, the instance-proxy walk of its
//    meshes and `computeUSDStageBBox`;
//  - subset-for-face: one `findUSDGeomSubsetForFace` call for a face of the
//    last of 100 subsets of a mesh of F faces;
//  - edit-among-stages: with S stages alive, each referencing a stage of its
//    own, one attribute set, one prim defined and one removed on each: an
//    edit costs what its own stage needs, however many stages live;
//  - remove-siblings: N sibling prims removed one by one, the first defined
//    first;
//  - define-in-one-block: N sibling prims defined inside one change block,
//    whose one notice names them all;
//  - add-references: N prims each given a reference to one of ten source
//    stages, one by one: an edit of arcs works over only its own arc site
//    of the stage's layer dependencies;
//  - compose-references: one prim with N references, each to a prim of its
//    own in one source stage, composed once.
// Limits: define and walk-bounds at N = 20,000 within 12 times N = 2,000;
// subset-for-face at F = 100,000 within 12 times F = 10,000; edit-among-stages
// at S = 3,000 within 15 times S = 300; remove-siblings and
// define-in-one-block at N = 50,000 within 15 times N = 5,000; add-references
// and compose-references at N = 20,000 within 15 times N = 2,000.
//
// Run: bench_usd_stage                 (Google Benchmark runs, then a summary)
//      bench_usd_stage --summary-only  (the summary alone)
//      bench_usd_stage --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "scene/sync/USDStageTraversal.h"
#include "scene/usd/MeshQueries.h"

#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomSubset.h"
#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdReferences.h"
#include "platform/usd/SdfChangeBlock.h"
#include "platform/usd/SdfReference.h"
#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdStage.h"

#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace Ptv::Usd;

/// A source stage with /root as default prim, referenced at /scene of a
/// second stage.
struct ReferencedStages
{
    UsdStageRefPtr source = UsdStage::CreateInMemory();
    UsdStageRefPtr referencing = UsdStage::CreateInMemory();

    ReferencedStages()
    {
        source->SetDefaultPrim(UsdGeomXform::Define(source, SdfPath("/root")).GetPrim());
        referencing->DefinePrim(SdfPath("/scene"))
            .GetReferences()
            .AddReference(source->GetRootLayer()->GetIdentifier());
    }

    /// Defines n one-quad meshes in a row along x under /root.
    void defineMeshes(int n) const
    {
        const SdfPath root("/root");
        for (int i = 0; i < n; ++i) {
            const UsdGeomMesh mesh = UsdGeomMesh::Define(source, root.AppendChild(TfToken("Mesh_" + std::to_string(i))));
            const auto x = static_cast<float>(i);
            mesh.CreatePointsAttr().Set(VtArray<GfVec3f>{GfVec3f(x, 0, 0), GfVec3f(x + 1, 0, 0), GfVec3f(x + 1, 1, 0),
                                                         GfVec3f(x, 1, 0)});
            mesh.CreateFaceVertexCountsAttr().Set(VtArray<int>{4});
            mesh.CreateFaceVertexIndicesAttr().Set(VtArray<int>{0, 1, 2, 3});
        }
    }
};

/// Seconds the definitions of n meshes take.
double defineReferenced(int n)
{
    ReferencedStages stages;
    Ptv::Bench::TimedRegion region;
    stages.defineMeshes(n);
    const double seconds = region.seconds();
    if (!stages.referencing->GetPrimAtPath(SdfPath("/scene/Mesh_" + std::to_string(n - 1)))) {
        std::fprintf(stderr, "the referencing stage misses the last mesh\n");
        std::exit(1);
    }
    return seconds;
}

/// Seconds the mesh walk and the stage box of the referencing stage take.
double walkAndBounds(int n)
{
    ReferencedStages stages;
    stages.defineMeshes(n);
    int meshes = 0;
    Ptv::Bench::TimedRegion region;
    Ptv::SceneGraph::forAllUSDGeomMeshPrims(*stages.referencing, [&meshes](const UsdPrim&) {
        ++meshes;
        return true;
    });
    const auto cache = Ptv::SceneGraph::createUSDGeomBBoxCache(*stages.referencing, UsdTimeCode::Default());
    const Ptv::Maths::BBox box = Ptv::SceneGraph::computeUSDStageBBox(*stages.referencing, *cache);
    const double seconds = region.seconds();
    if (meshes != n || box.max[0] != static_cast<float>(n)) {
        std::fprintf(stderr, "walked %d meshes, box to x = %g\n", meshes, box.max[0]);
        std::exit(1);
    }
    return seconds;
}

/// Seconds one subset lookup of a face of the last of 100 subsets takes.
double subsetForFace(int faces)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, SdfPath("/Mesh"));
    mesh.CreateFaceVertexCountsAttr().Set(VtArray<int>(static_cast<size_t>(faces), 3));
    const int perSubset = faces / 100;
    for (int s = 0; s < 100; ++s) {
        VtArray<int> indices(static_cast<size_t>(perSubset));
        for (int i = 0; i < perSubset; ++i)
            indices[static_cast<size_t>(i)] = s * perSubset + i;
        UsdGeomSubset::CreateGeomSubset(mesh, TfToken("Subset_" + std::to_string(s)), UsdGeomTokens->face, indices,
                                        TfToken("materialBind"));
    }
    const int face = faces - 1;
    Ptv::Bench::TimedRegion region;
    const std::optional<UsdPrim> found =
        Ptv::SceneGraph::findUSDGeomSubsetForFace(mesh.GetPrim(), face, UsdTimeCode::Default());
    const double seconds = region.seconds();
    if (!found || found->GetName() != TfToken("Subset_99")) {
        std::fprintf(stderr, "face %d found in no subset or the wrong one\n", face);
        std::exit(1);
    }
    return seconds;
}

/// Seconds a round of edits on each of s live stages takes.
double editAmongStages(int s)
{
    std::vector<UsdStageRefPtr> sources;
    std::vector<UsdStageRefPtr> stages;
    sources.reserve(size_t(s));
    stages.reserve(size_t(s));
    for (int i = 0; i < s; ++i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory();
        source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model")));
        UsdStageRefPtr stage = UsdStage::CreateInMemory();
        stage->DefinePrim(SdfPath("/World/Holder"))
            .GetReferences()
            .AddReference(source->GetRootLayer()->GetIdentifier());
        sources.push_back(std::move(source));
        stages.push_back(std::move(stage));
    }
    const SdfPath holder("/World/Holder");
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < s; ++i) {
        const UsdStageRefPtr& stage = stages[size_t(i)];
        stage->GetPrimAtPath(holder).CreateAttribute(TfToken("size"), SdfValueTypeNames->Float).Set(float(i));
        sources[size_t(i)]->DefinePrim(SdfPath("/Model/Part"));
        stage->RemovePrim(SdfPath("/World/Holder/Part"));
    }
    const double seconds = region.seconds();
    if (!stages.back()->GetPrimAtPath(SdfPath("/World/Holder/Part"))) {
        std::fprintf(stderr, "the last stage misses the part its source defined\n");
        std::exit(1);
    }
    return seconds;
}

/// Seconds removing n sibling prims one by one takes.
double removeSiblings(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    std::vector<SdfPath> paths;
    paths.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        paths.emplace_back("/root/Prim_" + std::to_string(i));
        stage->DefinePrim(paths.back());
    }
    // The children listed once, as a walk of the stage would.
    if (stage->GetPrimAtPath(SdfPath("/root")).GetChildrenNames().size() != size_t(n)) {
        std::fprintf(stderr, "the siblings are not all listed\n");
        std::exit(1);
    }
    Ptv::Bench::TimedRegion region;
    for (const SdfPath& path : paths)
        stage->RemovePrim(path);
    const double seconds = region.seconds();
    if (!stage->GetPrimAtPath(SdfPath("/root")).GetChildrenNames().empty()) {
        std::fprintf(stderr, "siblings are left\n");
        std::exit(1);
    }
    return seconds;
}

/// Seconds defining n sibling prims in one change block takes.
double defineInOneBlock(int n)
{
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    std::vector<SdfPath> paths;
    paths.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        paths.emplace_back("/root/Prim_" + std::to_string(i));
    Ptv::Bench::TimedRegion region;
    {
        SdfChangeBlock block;
        for (const SdfPath& path : paths)
            stage->DefinePrim(path);
    }
    const double seconds = region.seconds();
    if (stage->GetPrimAtPath(SdfPath("/root")).GetChildrenNames().size() != size_t(n)) {
        std::fprintf(stderr, "the prims are not all defined\n");
        std::exit(1);
    }
    return seconds;
}

/// Seconds giving n prims a reference each, to one of ten sources, takes.
double addReferences(int n)
{
    std::vector<UsdStageRefPtr> sources;
    for (int i = 0; i < 10; ++i) {
        UsdStageRefPtr source = UsdStage::CreateInMemory();
        source->SetDefaultPrim(source->DefinePrim(SdfPath("/Model")));
        source->DefinePrim(SdfPath("/Model/Part"));
        sources.push_back(std::move(source));
    }
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    std::vector<UsdPrim> prims;
    prims.reserve(size_t(n));
    for (int i = 0; i < n; ++i)
        prims.push_back(stage->DefinePrim(SdfPath("/root/Holder_" + std::to_string(i))));
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i)
        prims[size_t(i)].GetReferences().AddReference(sources[size_t(i % 10)]->GetRootLayer()->GetIdentifier());
    const double seconds = region.seconds();
    if (!stage->GetPrimAtPath(SdfPath("/root/Holder_" + std::to_string(n - 1) + "/Part"))) {
        std::fprintf(stderr, "the last holder misses the referenced part\n");
        std::exit(1);
    }
    return seconds;
}

/// Seconds composing a prim with n references, each to a prim of its own,
/// takes.
double composeReferences(int n)
{
    UsdStageRefPtr source = UsdStage::CreateInMemory();
    std::vector<SdfReference> references;
    references.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const SdfPath path("/Model/Part_" + std::to_string(i));
        source->DefinePrim(path);
        references.emplace_back(source->GetRootLayer()->GetIdentifier(), path);
    }
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    stage->DefinePrim(SdfPath("/Holder")).GetReferences().SetReferences(references);
    // A stage opened afresh on the same layer composes the prim anew.
    UsdStageRefPtr fresh = UsdStage::Open(stage->GetRootLayer());
    Ptv::Bench::TimedRegion region;
    const UsdPrim holder = fresh->GetPrimAtPath(SdfPath("/Holder"));
    const double seconds = region.seconds();
    if (!holder || !holder.HasAuthoredReferences()) {
        std::fprintf(stderr, "the holder is not composed\n");
        std::exit(1);
    }
    return seconds;
}

void BM_DefineReferenced(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, defineReferenced);
}
BENCHMARK(BM_DefineReferenced)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WalkAndBounds(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, walkAndBounds);
}
BENCHMARK(BM_WalkAndBounds)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SubsetForFace(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, subsetForFace);
}
BENCHMARK(BM_SubsetForFace)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"define", defineReferenced},
                                    {"walk-bounds", walkAndBounds},
                                    {"subset-for-face", subsetForFace},
                                    {"edit-among-stages", editAmongStages},
                                    {"remove-siblings", removeSiblings},
                                    {"define-in-one-block", defineInOneBlock},
                                    {"add-references", addReferences},
                                    {"compose-references", composeReferences}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    // Best of five runs at both sizes (the machine may be shared).
    Ptv::Bench::printScaling({.name = "define"}, 2000, defineReferenced);
    Ptv::Bench::printScaling({.name = "walk-bounds"}, 2000, walkAndBounds);
    Ptv::Bench::printScaling({.name = "subset-for-face"}, 10000, subsetForFace);
    Ptv::Bench::printScaling({.name = "edit-among-stages", .limit = 15}, 300, editAmongStages);
    Ptv::Bench::printScaling({.name = "remove-siblings", .limit = 15}, 5000, removeSiblings);
    Ptv::Bench::printScaling({.name = "define-in-one-block", .nameWidth = 20, .limit = 15}, 5000, defineInOneBlock);
    Ptv::Bench::printScaling({.name = "add-references", .limit = 15}, 2000, addReferences);
    Ptv::Bench::printScaling({.name = "compose-references", .nameWidth = 20, .limit = 15}, 2000, composeReferences);
    return 0;
}
