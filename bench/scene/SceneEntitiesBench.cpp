// Entity locations and scene file fingerprints at scale:
//  - chain: a chain of N locations, their local transforms set top-down and
//    every global transform read, twice (the second time over caches the
//    first filled). Limit: N = 10,000 within 12 times N = 1,000; setting a
//    location's transform must not walk descendants whose caches are
//    already invalid.
//  - memory: the peak memory growth of 10,000 parented locations (a chain,
//    transforms read) within 2 times that of 10,000 unparented ones; each
//    cache holds room for what it holds.
//  - hash: fingerprinting a 256 MB scene file streams it: the peak memory
//    grows by under 1/16 of the file's size.
//  - mesh-entities: the mesh entities of a stage of N meshes made in a
//    scene, then removed again. Limit: N = 10,000 within 12 times
//    N = 1,000; removal finds the entities through one table of paths, and
//    the scene finds each one's slot in a table kept with its list, which
//    it closes up once the emptied slots outnumber the others.
//  - subtree-reads: the entity count and the light list of a scene holding
//    N child scenes of one light each, read N times. Limit: N = 10,000
//    within 12 times N = 1,000; the largest revision of the subtree and
//    the counts are kept, and made again only below a change.
//
// Run: bench_scene_entities                 (Google Benchmark runs, then a summary)
//      bench_scene_entities --summary-only  (the summary alone)
//      bench_scene_entities --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include "scene/SceneGraph/Scene.h"
#include "scene/SceneLoad/UrlSceneHandler.h"
#include "scene/entities/LightingComponent.h"
#include "scene/entities/LocationComponent.h"
#include "scene/sync/USDStageSettings.h"
#include "scene/usd/USDMeshEntities.h"

#include "platform/usd/UsdGeomMesh.h"
#include "platform/usd/UsdGeomXform.h"

#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Ptv::SceneGraph::LocationComponent;

Eigen::Matrix4f benchTranslation(float x)
{
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m(0, 3) = x;
    return m;
}

/// N locations, each the parent of the next.
std::vector<std::unique_ptr<LocationComponent>> makeChain(int n)
{
    std::vector<std::unique_ptr<LocationComponent>> chain;
    chain.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        chain.push_back(std::make_unique<LocationComponent>());
        if (i > 0)
            chain.back()->setParent(chain[std::size_t(i - 1)].get());
    }
    return chain;
}

/// Sets every local transform top-down to a translation by `step`, then
/// reads every global transform; answers the last one's x.
float setAndRead(const std::vector<std::unique_ptr<LocationComponent>>& chain, float step)
{
    for (const auto& location : chain)
        location->setLocalTransform(benchTranslation(step));
    float x = 0;
    for (const auto& location : chain)
        x = location->getGlobalTransform(true)(0, 3);
    return x;
}

/// Seconds the two passes over a chain of n take.
double chainPasses(int n)
{
    const auto chain = makeChain(n);
    Ptv::Bench::TimedRegion region;
    const float first = setAndRead(chain, 1.0f);
    const float second = setAndRead(chain, 2.0f);
    const double seconds = region.seconds();
    if (first != float(n) || second != 2.0f * float(n)) {
        std::fprintf(stderr, "the chain ends at %g and %g\n", first, second);
        std::exit(1);
    }
    return seconds;
}

void BM_ChainPasses(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, chainPasses);
}
BENCHMARK(BM_ChainPasses)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

/// A scene over a stage of n one-quad meshes in groups of 100.
std::shared_ptr<Ptv::SceneGraph::Scene> makeMeshScene(int n)
{
    using namespace Ptv::Usd;
    UsdStageRefPtr stage = Ptv::SceneGraph::createDefaultUSDStage();
    const VtArray<GfVec3f> points{GfVec3f(0, 0, 0), GfVec3f(1, 0, 0), GfVec3f(1, 1, 0), GfVec3f(0, 1, 0)};
    const VtArray<int> counts{4};
    const VtArray<int> indices{0, 1, 2, 3};
    for (int i = 0; i < n; ++i) {
        const SdfPath group("/root/Group" + std::to_string(i / 100));
        if (i % 100 == 0)
            UsdGeomXform::Define(stage, group);
        const UsdGeomMesh mesh = UsdGeomMesh::Define(stage, group.AppendChild(TfToken("Mesh" + std::to_string(i))));
        mesh.CreatePointsAttr().Set(points);
        mesh.CreateFaceVertexCountsAttr().Set(counts);
        mesh.CreateFaceVertexIndicesAttr().Set(indices);
    }
    return std::make_shared<Ptv::SceneGraph::Scene>(stage, Ptv::SceneGraph::Options());
}

/// Seconds making then removing the mesh entities of n meshes take.
double meshEntities(int n)
{
    const std::shared_ptr<Ptv::SceneGraph::Scene> source = makeMeshScene(n);
    Ptv::SceneGraph::Scene destination;
    size_t made = 0;
    Ptv::Bench::TimedRegion region;
    Ptv::SceneGraph::createMeshEntitiesForUSDGeomMesh(*source, destination);
    made = destination.getEntities().size();
    Ptv::SceneGraph::removeMeshEntitiesForUSDGeomMesh(*source, destination);
    const double seconds = region.seconds();
    if (made != size_t(n) || !destination.getEntities().empty()) {
        std::fprintf(stderr, "made %zu entities, %zu left\n", made, destination.getEntities().size());
        std::exit(1);
    }
    return seconds;
}

/// Seconds reading n times the entity count and the light list of a scene
/// holding n child scenes of one light each take.
double subtreeReads(int n)
{
    const auto top = std::make_shared<Ptv::SceneGraph::Scene>();
    for (int i = 0; i < n; ++i) {
        auto light = std::make_shared<Ptv::SceneGraph::Entity>(QString::number(i), new LocationComponent(), nullptr,
                                                               new Ptv::SceneGraph::LightingComponent(), nullptr);
        top->addScene(std::make_shared<Ptv::SceneGraph::Scene>(light));
    }
    size_t counted = 0;
    size_t listed = 0;
    Ptv::Bench::TimedRegion region;
    for (int i = 0; i < n; ++i) {
        counted += top->getEntityCount();
        listed += top->getLightEntities().size();
    }
    const double seconds = region.seconds();
    if (counted != size_t(n) * size_t(n) || listed != counted) {
        std::fprintf(stderr, "counted %zu entities, listed %zu lights\n", counted, listed);
        std::exit(1);
    }
    return seconds;
}

void BM_SubtreeReads(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, subtreeReads);
}
BENCHMARK(BM_SubtreeReads)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MeshEntities(benchmark::State& state)
{
    Ptv::Bench::runTimedItems(state, meshEntities);
}
BENCHMARK(BM_MeshEntities)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

/// Starts a fresh peak at the current resident size; answers that size.
long resetPeakMemory()
{
    if (!Ptv::Bench::resetPeak()) {
        std::fprintf(stderr, "cannot reset the peak memory\n");
        std::exit(1);
    }
    return Ptv::Bench::statusKiB("VmRSS:");
}

/// Prints the peak growth (kB) while n locations are made and read.
void measureLocations(bool parented, int n)
{
    const long before = resetPeakMemory();
    std::vector<std::unique_ptr<LocationComponent>> locations;
    if (parented) {
        locations = makeChain(n);
    } else {
        for (int i = 0; i < n; ++i)
            locations.push_back(std::make_unique<LocationComponent>());
    }
    setAndRead(locations, 1.0f);
    std::printf("%ld\n", Ptv::Bench::statusKiB("VmHWM:") - before);
}

/// Prints the peak growth (kB) while the file is fingerprinted.
void measureHash(const QString& path)
{
    const Ptv::SceneLoad::UrlSceneHandler handler(QUrl::fromLocalFile(path));
    const long before = resetPeakMemory();
    const std::uint64_t hash = handler.computeContentHash();
    std::printf("%ld %llu\n", Ptv::Bench::statusKiB("VmHWM:") - before, static_cast<unsigned long long>(hash));
}

/// Runs this program with the argument and answers its first output field.
long childMeasure(const QString& argument)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {argument});
    if (!child.waitForFinished(600000) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(argument));
        std::exit(1);
    }
    return QString::fromLatin1(child.readAllStandardOutput()).split(' ').first().trimmed().toLong();
}

void memorySummary()
{
    const long parented = childMeasure(QStringLiteral("--measure-locations=parented"));
    const long unparented = childMeasure(QStringLiteral("--measure-locations=unparented"));
    std::printf("%-18s 10,000 parented %ld kB, unparented %ld kB: ratio %.2f (limit 2)\n", "memory", parented,
                unparented, double(parented) / double(unparented));
}

void hashSummary()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("scene.usd"));
    const qint64 size = qint64(256) << 20;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        const QByteArray piece = Ptv::Bench::noise(qsizetype(1) << 20, 7);
        for (qint64 written = 0; written < size; written += piece.size()) {
            if (file.write(piece) != piece.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                std::exit(1);
            }
        }
    }
    const long growth = childMeasure(QStringLiteral("--measure-hash=") + path);
    std::printf("%-18s 256 MB file: peak memory grew by %ld kB (limit %lld kB, 1/16 of the file)\n", "hash", growth,
                static_cast<long long>(size / 16 / 1024));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QStringLiteral("--measure-locations="))) {
            measureLocations(argument.endsWith(QStringLiteral("=parented")), 10000);
            return 0;
        }
        if (argument.startsWith(QStringLiteral("--measure-hash="))) {
            measureHash(argument.mid(int(std::strlen("--measure-hash="))));
            return 0;
        }
    }
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"chain", chainPasses},
                                    {"mesh-entities", meshEntities},
                                    {"subtree-reads", subtreeReads}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    Ptv::Bench::printScaling({.name = "chain"}, 1000, chainPasses);
    Ptv::Bench::printScaling({.name = "mesh-entities"}, 1000, meshEntities);
    Ptv::Bench::printScaling({.name = "subtree-reads"}, 1000, subtreeReads);
    memorySummary();
    hashSummary();
    return 0;
}
