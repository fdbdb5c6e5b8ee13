// The file-system watcher manager on one folder event: N files of one
// folder watched (each through a client of its own), then one notification
// of the folder, which checks every watched path below it; N = 1,000
// against N = 10,000. The platform watcher is a stand-in that keeps its
// paths in sets, so that the time is the manager's own.
//
// Run: bench_core_watcher                (Google Benchmark runs, then a summary)
//      bench_core_watcher --summary-only (the summary alone)
//      bench_core_watcher --once=folder-event:N (one run, for instruction counts)

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "core/AbstractFileSystemWatcher.h"
#include "core/ComponentsTable.h"
#include "core/FileSystemWatcher.h"
#include "core/FileSystemWatcherMgr.h"

#include "bench/support/BenchSupport.h"

namespace {

using namespace Ptv::Core;

/// A platform watcher that arms every path it is given.
class SetWatcher : public AbstractFileSystemWatcher
{
public:
    void addPath(const QString& path) override { armed.insert(path); }
    void removePath(const QString& path) override { armed.remove(path); }
    QStringList files() const override
    {
        QStringList result;
        for (const QString& path : armed) {
            if (path != folder)
                result.append(path);
        }
        return result;
    }
    QStringList directories() const override
    {
        return armed.contains(folder) ? QStringList{folder} : QStringList{};
    }
    void notifyFolder() { Q_EMIT directoryChanged(folder); }

    QSet<QString> armed;
    QString folder;
};

/// Watches n files of one folder and the folder, then times one
/// notification of the folder; answers its seconds.
double folderEvent(int n)
{
    QTemporaryDir dir;
    auto platform = QSharedPointer<SetWatcher>::create();
    platform->folder = dir.path();
    ComponentsTable::Instance* record = ComponentsTable::instance();
    const QSharedPointer<FileSystemWatcherMgr> manager =
        ComponentsTable::addComponent(new FileSystemWatcherMgr(platform));
    std::vector<std::unique_ptr<FileSystemWatcher>> clients;
    clients.reserve(std::size_t(n) + 1);
    int heard = 0;
    auto folderClient = std::make_unique<FileSystemWatcher>();
    folderClient->addPath(dir.path());
    QObject::connect(folderClient.get(), &FileSystemWatcher::directoryChanged, [&heard] { ++heard; });
    for (int i = 0; i < n; ++i) {
        const QString path = dir.filePath(QStringLiteral("file%1.png").arg(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write("x", 1) != 1)
            Ptv::Bench::failAt("writing a watched file", n);
        file.close();
        clients.push_back(std::make_unique<FileSystemWatcher>());
        clients.back()->addPath(path);
    }
    Ptv::Bench::TimedRegion event;
    platform->notifyFolder();
    const double seconds = event.seconds();
    if (heard != 1 || platform->armed.size() != qsizetype(n) + 1)
        Ptv::Bench::failAt("the folder event", n);
    clients.clear();
    folderClient.reset();
    ComponentsTable::removeComponent(record, manager.staticCast<QObject>());
    return seconds;
}

void BM_FolderEvent(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(folderEvent(int(state.range(0))));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FolderEvent)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void summary()
{
    double smallEvent = 1e9;
    double largeEvent = 1e9;
    for (int i = 0; i < 3; ++i) {
        smallEvent = std::min(smallEvent, folderEvent(1000));
        largeEvent = std::min(largeEvent, folderEvent(10000));
    }
    std::printf("%-26s N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 15)\n", "one folder event",
                smallEvent * 1000, largeEvent * 1000, largeEvent / smallEvent);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (Ptv::Bench::runOnceIfAsked(argc, argv, {{"folder-event", [](int n) { folderEvent(n); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    return 0;
}
