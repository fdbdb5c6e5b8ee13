// Mesh preparation for USD at scale: `prepareMeshForUSD` of a generated
// grid of N quads with vertex UVs "st" and two material-bind subsets (the
// lower and the upper half of the rows) into a target mesh of another stage.
// Limit: N = 1,000,000 within 12 times N = 100,000. The summary also tells
// the peak resident memory of the process after the largest run, beside the
// bytes of the source mesh's arrays.
// One face: `prepareMeshForUSD` of a mesh of one face of N vertices with
// vertex UVs "st", of five shapes:
//  - one-face: a jagged circle, every other vertex pulled in by half the
//    spacing of the vertices (half of them reflex);
//  - one-face-convex: a regular polygon;
//  - one-face-comb: a comb of N / 4 teeth, each one unit wide and a hundred
//    units long, on a common back;
//  - one-face-crossing: random points (a polygon that crosses itself
//    everywhere);
//  - one-face-collinear, one-face-coincident: points on one line, points at
//    one place (faces without ears, triangulated by a fan).
// Limit: N = 100,000 within 15 times N = 10,000: the ear clipping looks at
// the reflex vertices near each ear only, a face that runs out of ears is
// finished as a fan, and the normals of the many corners of one vertex in a
// flat region are summed once.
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
#include <cstdint>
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

constexpr double pi = 3.14159265358979323846;

/// The point i of n on a circle whose odd points lie `inset` further in.
GfVec3f circlePoint(int i, int n, double inset)
{
    const double angle = 2.0 * pi * double(i) / double(n);
    const double radius = i % 2 == 0 ? 1.0 : 1.0 - inset;
    return GfVec3f(float(radius * std::cos(angle)), float(radius * std::sin(angle)), 0.0f);
}

VtArray<GfVec3f> jaggedCircle(int n)
{
    VtArray<GfVec3f> points;
    for (int i = 0; i < n; ++i)
        points.push_back(circlePoint(i, n, pi / double(n)));
    return points;
}

VtArray<GfVec3f> convexPolygon(int n)
{
    VtArray<GfVec3f> points;
    for (int i = 0; i < n; ++i)
        points.push_back(circlePoint(i, n, 0.0));
    return points;
}

/// Counter-clockwise: along the back, then each tooth up and down from the
/// far end back to the start; the points left over lie on the start's edge.
VtArray<GfVec3f> comb(int n)
{
    const int teeth = std::max(1, (n - 2) / 4);
    VtArray<GfVec3f> points;
    points.push_back(GfVec3f(0.0f, 0.0f, 0.0f));
    points.push_back(GfVec3f(float(2 * teeth), 0.0f, 0.0f));
    for (int tooth = teeth - 1; tooth >= 0; --tooth) {
        const auto x = float(2 * tooth);
        points.push_back(GfVec3f(x + 2.0f, 100.0f, 0.0f));
        points.push_back(GfVec3f(x + 1.0f, 100.0f, 0.0f));
        points.push_back(GfVec3f(x + 1.0f, 1.0f, 0.0f));
        points.push_back(GfVec3f(x, 1.0f, 0.0f));
    }
    const int left = n - int(points.size());
    for (int i = 0; i < left; ++i)
        points.push_back(GfVec3f(0.0f, 1.0f - float(i + 1) / float(left + 1), 0.0f));
    return points;
}

VtArray<GfVec3f> randomPoints(int n)
{
    // A fixed sequence (a linear congruential generator), the same on every machine.
    uint64_t state = 12345;
    const auto next = [&state] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return float(double(state >> 11) / double(1ull << 53));
    };
    VtArray<GfVec3f> points;
    for (int i = 0; i < n; ++i) {
        const float x = next();
        points.push_back(GfVec3f(x, next(), 0.0f));
    }
    return points;
}

VtArray<GfVec3f> collinearPoints(int n)
{
    VtArray<GfVec3f> points;
    for (int i = 0; i < n; ++i)
        points.push_back(GfVec3f(float(i), 0.5f * float(i), 0.0f));
    return points;
}

VtArray<GfVec3f> coincidentPoints(int n)
{
    return VtArray<GfVec3f>(size_t(n), GfVec3f(1.0f, 2.0f, 3.0f));
}

/// Seconds `prepareMeshForUSD` of one face of the points takes.
double prepareFace(const VtArray<GfVec3f>& points)
{
    const int n = int(points.size());
    const UsdStageRefPtr sourceStage = UsdStage::CreateInMemory();
    const UsdStageRefPtr targetStage = UsdStage::CreateInMemory();
    VtArray<GfVec2f> uvs;
    VtArray<int> indices;
    uvs.reserve(size_t(n));
    indices.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        uvs.push_back(GfVec2f(0.5f * points[size_t(i)][0] + 0.5f, 0.5f * points[size_t(i)][1] + 0.5f));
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

double prepareOneFace(int n)
{
    return prepareFace(jaggedCircle(n));
}

double prepareConvexFace(int n)
{
    return prepareFace(convexPolygon(n));
}

double prepareCombFace(int n)
{
    return prepareFace(comb(n));
}

double prepareCrossingFace(int n)
{
    return prepareFace(randomPoints(n));
}

double prepareCollinearFace(int n)
{
    return prepareFace(collinearPoints(n));
}

double prepareCoincidentFace(int n)
{
    return prepareFace(coincidentPoints(n));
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
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"prepare-for-usd", prepareGrid},
                                    {"one-face", prepareOneFace},
                                    {"one-face-convex", prepareConvexFace},
                                    {"one-face-comb", prepareCombFace},
                                    {"one-face-crossing", prepareCrossingFace},
                                    {"one-face-collinear", prepareCollinearFace},
                                    {"one-face-coincident", prepareCoincidentFace}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    constexpr int n = 100000;
    const double small = Ptv::Bench::leastOf(3, [] { return prepareGrid(n); });
    const double large = Ptv::Bench::leastOf(2, [] { return prepareGrid(10 * n); });
    std::printf("%-18s N=%-7d %10.1f ms   N=%-7d %10.1f ms   ratio %.1f (limit 12)\n", "prepare-for-usd", n,
                small * 1000, 10 * n, large * 1000, large / small);
    std::printf("peak resident memory after N=%d: %.1f MB (source arrays %.1f MB)\n", 10 * n,
                double(peakResidentKilobytes()) / 1024.0, double(GridMeshes(10 * n).sourceBytes) / 1048576.0);
    const struct
    {
        const char* name;
        double (*run)(int);
    } faces[] = {{"one-face", prepareOneFace},           {"one-face-convex", prepareConvexFace},
                 {"one-face-comb", prepareCombFace},       {"one-face-crossing", prepareCrossingFace},
                 {"one-face-collinear", prepareCollinearFace}, {"one-face-coincident", prepareCoincidentFace}};
    for (const auto& face : faces)
        Ptv::Bench::printScaling({.name = face.name, .nameWidth = 20, .largeRuns = 2, .limit = 15}, 10000, face.run);
    return 0;
}
