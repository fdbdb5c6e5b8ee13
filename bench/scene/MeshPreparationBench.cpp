// Mesh preparation for USD at scale: `prepareMeshForUSD` of a generated
// grid of N quads with vertex UVs "st" and two material-bind subsets (the
// lower and the upper half of the rows) into a target mesh of another stage.
// Limit: N = 1,000,000 within 12 times N = 100,000. The summary also tells
// the peak resident memory of the process after the largest run, beside the
// bytes of the source mesh's arrays.
// One face: `prepareMeshForUSD` of a mesh of one face of N vertices with
// vertex UVs "st", a jagged circle: every other vertex is pulled in by half
// the spacing of the vertices (half of them reflex). Limit: N = 100,000
// within 15 times N = 10,000: the ear clipping looks at the reflex vertices
// near each ear only, and the normals of the many corners of one vertex in
// a flat region are summed once.
//
// Run: bench_mesh_preparation                 (Google Benchmark runs, then a summary)
//      bench_mesh_preparation --summary-only  (the summary alone)
//      bench_mesh_preparation --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "scene/meshprocessing/USDMeshPreparation.h"

#include "platform/usd/SdfValueTypeName.h"
#include "platform/usd/UsdGeomPrimvarsAPI.h"
#include "platform/usd/UsdGeomTokens.h"
#include "platform/usd/UsdShadeTokens.h"
#include "platform/usd/UsdStage.h"

#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

using namespace Ptv::Usd;

constexpr int gridWidth = 1000;

/// A source grid of n quads (rows of up to 1,000) and its target.
struct GridMeshes
{
    UsdStageRefPtr sourceStage = UsdStage::CreateInMemory();
    UsdStageRefPtr targetStage = UsdStage::CreateInMemory();
    UsdGeomMesh source;
    UsdGeomMesh target;
    Ptv::MeshProcessing::SubsetPairs pairs;
    size_t sourceBytes = 0;

    explicit GridMeshes(int n)
    {
        const int width = std::min(n, gridWidth);
        const int height = std::max(1, n / width);
        const int columns = width + 1;
        VtArray<GfVec3f> points;
        VtArray<GfVec2f> uvs;
        points.reserve(size_t(columns) * size_t(height + 1));
        uvs.reserve(points.capacity());
        for (int y = 0; y <= height; ++y)
            for (int x = 0; x < columns; ++x) {
                points.push_back(GfVec3f(float(x), float(y), 0.0f));
                uvs.push_back(GfVec2f(float(x) / float(width), float(y) / float(height)));
            }
        VtArray<int> counts(size_t(width) * size_t(height), 4);
        VtArray<int> indices;
        indices.reserve(counts.size() * 4);
        VtArray<int> lower;
        VtArray<int> upper;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int v = y * columns + x;
                indices.push_back(v);
                indices.push_back(v + 1);
                indices.push_back(v + 1 + columns);
                indices.push_back(v + columns);
                (2 * y < height ? lower : upper).push_back(y * width + x);
            }
        source = UsdGeomMesh::Define(sourceStage, SdfPath("/Grid"));
        source.CreatePointsAttr().Set(points);
        source.CreateFaceVertexCountsAttr().Set(counts);
        source.CreateFaceVertexIndicesAttr().Set(indices);
        UsdGeomPrimvarsAPI(source.GetPrim())
            .CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex)
            .Set(uvs);
        target = UsdGeomMesh::Define(targetStage, SdfPath("/Grid"));
        for (const auto& [name, faces] : {std::pair{"lower", lower}, std::pair{"upper", upper}})
            pairs.emplace_back(UsdGeomSubset::CreateGeomSubset(source, TfToken(name), UsdGeomTokens->face, faces,
                                                               UsdShadeTokens->materialBind),
                               UsdGeomSubset::CreateGeomSubset(target, TfToken(name), UsdGeomTokens->face, VtArray<int>(),
                                                               UsdShadeTokens->materialBind));
        sourceBytes = points.size() * sizeof(GfVec3f) + uvs.size() * sizeof(GfVec2f)
                      + (counts.size() + indices.size() + lower.size() + upper.size()) * sizeof(int);
    }
};

/// Seconds `prepareMeshForUSD` of a grid of n quads takes.
double prepareGrid(int n)
{
    GridMeshes meshes(n);
    Ptv::Bench::TimedRegion region;
    Ptv::MeshProcessing::prepareMeshForUSD(meshes.source, meshes.target, meshes.pairs, false, UsdTimeCode::Default(),
                                           {});
    const double seconds = region.seconds();
    VtArray<int> counts;
    VtArray<int> lower;
    meshes.target.GetFaceVertexCountsAttr().Get(&counts);
    meshes.pairs[0].second.GetIndicesAttr().Get(&lower);
    if (counts.size() != 2 * size_t(n) || lower.size() != size_t(n)) {
        std::fprintf(stderr, "the target has %zu triangles, %zu in the lower subset\n", counts.size(), lower.size());
        std::exit(1);
    }
    return seconds;
}

/// Seconds `prepareMeshForUSD` of one face of n vertices (a jagged circle)
/// takes.
double prepareOneFace(int n)
{
    const UsdStageRefPtr sourceStage = UsdStage::CreateInMemory();
    const UsdStageRefPtr targetStage = UsdStage::CreateInMemory();
    VtArray<GfVec3f> points;
    VtArray<GfVec2f> uvs;
    VtArray<int> indices;
    points.reserve(size_t(n));
    uvs.reserve(size_t(n));
    indices.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        const double angle = 2.0 * 3.14159265358979323846 * double(i) / double(n);
        const double radius = i % 2 == 0 ? 1.0 : 1.0 - 3.14159265358979323846 / double(n);
        const float x = float(radius * std::cos(angle));
        const float y = float(radius * std::sin(angle));
        points.push_back(GfVec3f(x, y, 0.0f));
        uvs.push_back(GfVec2f(0.5f * x + 0.5f, 0.5f * y + 0.5f));
        indices.push_back(i);
    }
    const UsdGeomMesh source = UsdGeomMesh::Define(sourceStage, SdfPath("/Face"));
    source.CreatePointsAttr().Set(points);
    source.CreateFaceVertexCountsAttr().Set(VtArray<int>{n});
    source.CreateFaceVertexIndicesAttr().Set(indices);
    UsdGeomPrimvarsAPI(source.GetPrim())
        .CreatePrimvar(TfToken("st"), SdfValueTypeNames->TexCoord2fArray, UsdGeomTokens->vertex)
        .Set(uvs);
    UsdGeomMesh target = UsdGeomMesh::Define(targetStage, SdfPath("/Face"));
    Ptv::Bench::TimedRegion region;
    Ptv::MeshProcessing::prepareMeshForUSD(source, target, {}, false, UsdTimeCode::Default(), {});
    const double seconds = region.seconds();
    VtArray<int> counts;
    target.GetFaceVertexCountsAttr().Get(&counts);
    if (counts.size() != size_t(n - 2)) {
        std::fprintf(stderr, "the target has %zu triangles, not %d\n", counts.size(), n - 2);
        std::exit(1);
    }
    return seconds;
}

void BM_PrepareOneFace(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, prepareOneFace);
}
BENCHMARK(BM_PrepareOneFace)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrepareMeshForUSD(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, prepareGrid);
}
BENCHMARK(BM_PrepareMeshForUSD)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

long peakResidentKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    if (Ptv::Bench::runOnceIfAsked(argc, argv, {{"prepare-for-usd", prepareGrid}, {"one-face", prepareOneFace}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    constexpr int n = 100000;
    const double small = Ptv::Bench::leastOf(3, [] { return prepareGrid(n); });
    const double large = Ptv::Bench::leastOf(2, [] { return prepareGrid(10 * n); });
    std::printf("%-18s N=%-7d %10.1f ms   N=%-7d %10.1f ms   ratio %.1f (limit 12)\n", "prepare-for-usd", n,
                small * 1000, 10 * n, large * 1000, large / small);
    std::printf("peak resident memory after N=%d: %.1f MB (source arrays %.1f MB)\n", 10 * n,
                double(peakResidentKilobytes()) / 1024.0, double(GridMeshes(10 * n).sourceBytes) / 1048576.0);
    Ptv::Bench::printScaling({.name = "one-face", .largeRuns = 2, .limit = 15}, 10000, prepareOneFace);
    return 0;
}
