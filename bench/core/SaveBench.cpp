// Saves through the file door into a full folder: a folder of N files, each
// of them then saved again, one save after the other; N = 1,000 against
// N = 10,000. Every save first takes away the temporary files of killed
// saves in its folder: this measures that it does so without listing the
// folder at every save (which would make each save cost in proportion to
// the folder, and the N saves the square of N). The folder lies in memory
// (/dev/shm) where there is one, so that the time is the door's own and not
// the disk's. "named" saves through named temporary files, as where the
// file system makes no file without a name.
//
// Saves on disk: 200 saves of small files one after the other in a folder
// of the disk (the system's temporary folder), each flushing its file and
// then its folder: what a save costs where flushing is not free.
//
// Run: bench_core_saves                (Google Benchmark runs, then a summary)
//      bench_core_saves --summary-only (the summary alone)
//      bench_core_saves --once=save-into-full-folder:N (one run, for instruction counts)

#include <algorithm>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include "core/FileDoor.h"
#include "core/OutputFile.h"

#include "bench/support/BenchSupport.h"

namespace {

using namespace Ptv::Core;

/// Fills a folder with n files, then times saving each of them again;
/// answers its seconds.
double saveIntoFullFolder(int n, bool named)
{
    QTemporaryDir memory(QStringLiteral("/dev/shm/kestrune-bench-XXXXXX"));
    QTemporaryDir disk;
    const QTemporaryDir& dir = memory.isValid() ? memory : disk;
    const std::string folder = QDir(dir.path()).absolutePath().toStdString() + "/";
    OutputFile::setUnnamedFiles(!named);
    std::string reason;
    for (int i = 0; i < n; ++i) {
        if (!FileDoor::writeFile(folder + "file" + std::to_string(i) + ".mvx", "first", reason))
            Ptv::Bench::failAt("filling the folder", n);
    }
    Ptv::Bench::TimedRegion saves;
    for (int i = 0; i < n; ++i) {
        if (!FileDoor::writeFile(folder + "file" + std::to_string(i) + ".mvx", "second", reason))
            Ptv::Bench::failAt("saving into the folder", n);
    }
    const double seconds = saves.seconds();
    OutputFile::setUnnamedFiles(true);
    if (QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() != n)
        Ptv::Bench::failAt("what the folder holds", n);
    return seconds;
}

/// Times n saves of a small file on the disk (each a file of its own, saved
/// again); answers the milliseconds of one save.
double saveOnDisk(int n)
{
    QTemporaryDir dir;
    const std::string folder = QDir(dir.path()).absolutePath().toStdString() + "/";
    std::string reason;
    for (int i = 0; i < n; ++i) {
        if (!FileDoor::writeFile(folder + "file" + std::to_string(i % 10) + ".mvx", "first", reason))
            Ptv::Bench::failAt("saving on disk", n);
    }
    Ptv::Bench::TimedRegion saves;
    for (int i = 0; i < n; ++i) {
        if (!FileDoor::writeFile(folder + "file" + std::to_string(i % 10) + ".mvx", "second", reason))
            Ptv::Bench::failAt("saving on disk", n);
    }
    return saves.seconds() * 1000 / n;
}

void BM_SaveIntoFullFolder(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(saveIntoFullFolder(int(state.range(0)), false));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveIntoFullFolder)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void summary()
{
    for (const bool named : {false, true}) {
        double small = 1e9;
        double large = 1e9;
        for (int i = 0; i < 3; ++i) {
            small = std::min(small, saveIntoFullFolder(1000, named));
            large = std::min(large, saveIntoFullFolder(10000, named));
        }
        std::printf("%-30s N=1000: %8.2f ms   N=10000: %8.2f ms   ratio %.1f (limit 12)\n",
                    named ? "saves into a full folder (named)" : "saves into a full folder", small * 1000,
                    large * 1000, large / small);
    }
    double onDisk = 1e9;
    for (int i = 0; i < 3; ++i)
        onDisk = std::min(onDisk, saveOnDisk(200));
    std::printf("%-30s %8.3f ms a save\n", "saves on disk", onDisk);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (Ptv::Bench::runOnceIfAsked(argc, argv,
                                   {{"save-into-full-folder", [](int n) { saveIntoFullFolder(n, false); }},
                                    {"save-into-full-folder-named", [](int n) { saveIntoFullFolder(n, true); }}}))
        return 0;
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    summary();
    return 0;
}
