// Watching a UDIM set: N tiles of one resource in one folder, each with its
// resolver holding its bytes and watching its file. Measured for N = 100 and
// N = 1,000: the platform watches in use (inotify watches of the process),
// and the time from rewriting one tile file to its resolver's `changed`
// (the notify interval set to 0, so the time is the reporting path itself).
// The time at 1,000 tiles should stay within 12 times the time at 100, and
// the watches should not grow with the tiles: the resolvers watch through
// one watch per folder. For comparison, the same set watched the way a
// status watcher per tile file and per folder does it.
//
// Run: bench_resource_watch                 (Google Benchmark runs, then a summary)
//      bench_resource_watch --summary-only  (the summary alone)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/FileStatusWatcher.h"
#include "core/UVTileCoordinate.h"
#include "data/DataModifierAsync.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/graph/ResourceFileWatch.h"
#include "mvxdatacontrol/graph/ResourceResolver.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

#include "bench/support/BenchSupport.h"
#include "bench/support/PackagesListServices.h"

namespace {

using Ptv::Core::UVTileCoordinate;
using Ptv::MVXDataControl::ResourceFileWatch;
using Ptv::MVXDataControl::ResourceListener;
using Ptv::MVXDataControl::ResourceResolver;

/// Inotify watches held by the process (Linux), -1 elsewhere.
int inotifyWatches()
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    if (!fds.exists())
        return -1;
    int watches = 0;
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!QFile::symLinkTarget(fds.filePath(fd)).contains(QLatin1String("inotify")))
            continue;
        QFile info(QStringLiteral("/proc/self/fdinfo/") + fd);
        if (!info.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& line : info.readAll().split('\n')) {
            if (line.startsWith("inotify wd:"))
                ++watches;
        }
    }
    return watches;
}

/// Runs the event loop until the condition holds (10 s at most).
bool pumpUntil(const std::function<bool()>& condition)
{
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (Ptv::Bench::secondsSince(start) > 10)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

UVTileCoordinate tileOf(int index)
{
    return UVTileCoordinate(index % 10, index / 10);
}

QString tileFile(const QTemporaryDir& folder, int index)
{
    return folder.filePath(QStringLiteral("tex_%1.png").arg(1001 + index));
}

/// Rewrites one tile in place with bytes of a new size.
void rewriteTile(const QString& path, int round)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QByteArray(100 + round, 'x'));
}

struct WatchFigures
{
    int watchedFolders = 0;
    int fileWatches = 0;
    int inotify = 0;
    double notificationSeconds = 0; // median of the rounds
};

/// Rewrites one tile after the other, `rounds` times, and answers the
/// median of the seconds until its report counted in `changed`.
double medianReportSeconds(const QTemporaryDir& folder, int n, int rounds, const std::vector<int>& changed)
{
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const int index = (round * 37 + n / 2) % n;
        const int before = changed[std::size_t(index)];
        const auto start = std::chrono::steady_clock::now();
        rewriteTile(tileFile(folder, index), round);
        if (!pumpUntil([&] { return changed[std::size_t(index)] > before; }))
            std::fprintf(stderr, "tile %d: no report\n", index);
        times.push_back(Ptv::Bench::secondsSince(start));
        // Late reports of this rewrite are let through before the next.
        pumpUntil([start] { return Ptv::Bench::secondsSince(start) > 0.02; });
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

/// The resolvers of n tiles; answers the figures of `rounds` rewrites.
WatchFigures measureResolvers(int n, int rounds)
{
    QTemporaryDir folder;
    Ptv::Bench::PackagesListServices services;
    for (int i = 0; i < n; ++i)
        Ptv::Bench::writeFile(tileFile(folder, i), QByteArray(64, 't'));
    auto* package = new Ptv::MVXData::Content::Package();
    auto* resource = new Ptv::MVXData::Content::Resource();
    resource->filepath.setValueNoHistory(folder.filePath(QStringLiteral("tex_$(udim).png")).toStdString());
    package->content.pushBackNoHistory(resource);
    services.registerPackage(package, folder.filePath(QStringLiteral("udim.mvx")));

    ResourceListener* listener = ResourceListener::getOrCreate(ResourceListener::ResourceBox(resource));
    std::vector<ResourceListener::ResolverHandle> handles;
    std::vector<int> changed(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        handles.push_back(listener->getResolver(tileOf(i)));
        auto* resolver = static_cast<ResourceResolver*>(handles.back()->get());
        resolver->getContent();
        resolver->changed.connect([&changed, i] { ++changed[std::size_t(i)]; });
    }
    pumpUntil([&] {
        return std::all_of(handles.begin(), handles.end(), [](const auto& handle) {
            return !static_cast<ResourceResolver*>(handle->get())->getWatchedFolder().isEmpty();
        });
    });

    WatchFigures figures;
    figures.watchedFolders = ResourceFileWatch::watchedFolderCount();
    figures.fileWatches = ResourceFileWatch::watchCount();
    figures.inotify = inotifyWatches();
    figures.notificationSeconds = medianReportSeconds(folder, n, rounds, changed);
    return figures;
}

/// The same set watched by one status watcher per tile file and one per
/// folder of each tile, as a per-path watching does it.
WatchFigures measureStatusWatchers(int n, int rounds)
{
    QTemporaryDir folder;
    for (int i = 0; i < n; ++i)
        Ptv::Bench::writeFile(tileFile(folder, i), QByteArray(64, 't'));
    std::vector<std::unique_ptr<Ptv::Core::FileStatusWatcher>> watchers;
    std::vector<int> changed(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const QStringList paths = Ptv::Core::FileStatusWatcher::getWatchedPaths(tileFile(folder, i));
        for (const QString& path : paths) {
            auto watcher = std::make_unique<Ptv::Core::FileStatusWatcher>();
            watcher->setInterval(0);
            if (path == paths.front())
                QObject::connect(watcher.get(), &Ptv::Core::FileStatusWatcher::fileContentChanged,
                                 [&changed, i] { ++changed[std::size_t(i)]; });
            watcher->setFilePath(path);
            watchers.push_back(std::move(watcher));
        }
    }
    WatchFigures figures;
    figures.fileWatches = int(watchers.size());
    figures.inotify = inotifyWatches();
    figures.notificationSeconds = medianReportSeconds(folder, n, rounds, changed);
    return figures;
}

void BM_TileChangeReport(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(measureResolvers(int(state.range(0)), 5).notificationSeconds);
}
BENCHMARK(BM_TileChangeReport)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void printFigures(const char* name, int n, const WatchFigures& figures)
{
    std::printf("%-26s N=%4d: %4d watched folders, %5d file watches, %5d inotify watches, report %7.2f ms\n", name,
                n, figures.watchedFolders, figures.fileWatches, figures.inotify, figures.notificationSeconds * 1000);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    ResourceFileWatch::setNotifyInterval(0);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);

    const WatchFigures small = measureResolvers(100, 21);
    const WatchFigures large = measureResolvers(1000, 21);
    printFigures("resolvers", 100, small);
    printFigures("resolvers", 1000, large);
    std::printf("resolvers: report at 1000 / at 100 = %.2f (limit 12)\n",
                large.notificationSeconds / small.notificationSeconds);
    const WatchFigures smallReference = measureStatusWatchers(100, 21);
    const WatchFigures largeReference = measureStatusWatchers(1000, 21);
    printFigures("status watcher per path", 100, smallReference);
    printFigures("status watcher per path", 1000, largeReference);
    std::printf("status watcher per path: report at 1000 / at 100 = %.2f\n",
                largeReference.notificationSeconds / smallReference.notificationSeconds);
    return 0;
}
