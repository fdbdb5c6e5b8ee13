// 7z writing of an export-like folder (package XML files and images) by the
// program's own writer, against 7-Zip with the same coder and settings
// (`7z a -mx5 -m0=LZMA:d=16m:lc=3:lp=0:pb=2:fb=32 -mmt=2`) on the same
// files, in one run. Prints the time and size ratios after the benchmarks
// (targets: time within 1.1x, size within 1.005x; the size against 7-Zip's
// archive in the writer's layout, one folder per file (-ms=off), with the
// solid archive's beside). For a fair comparison run
// it on as many processors as 7-Zip uses threads (taskset -c 0,1): the
// writer encodes on one thread per processor it may use.
// Then twelve 12 MB package texts, the case where the encoders running at
// once take the most memory, written as on this machine and as on machines
// of 2 GiB and 1 GiB of physical memory (the writer runs encoders within a
// quarter of it): time, peak resident memory and the most encoders at once,
// against 7-Zip on the same files.
#include "archive/SevenZipWriter.h"
#include "archive/WriteArchiveFromFiles.h"
#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace Ptv::Bench;

namespace {

QTemporaryDir* g_dir = nullptr;
QStringList g_folders;
qint64 g_inputBytes = 0;
qint64 g_archiveBytes = 0;
qint64 g_sevenZipBytes = 0;
qint64 g_sevenZipFolderPerFileBytes = 0;

// Package-like XML: nodes with uids, positions, parameters and connections.
QByteArray packageXml(qsizetype size, int variant)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"package"
                     + QByteArray::number(variant) + "\"/><formatVersion v=\"1.1.0.202501\"/>"
                     + "<updaterVersion v=\"1.1.0.202501\"/><content><graph><identifier v=\"graph"
                     + QByteArray::number(variant) + "\"/><compNodes>\n";
    static const char* const filters[] = {"blend", "levels", "blur", "transformation", "uniform",
                                          "gradient", "warp", "hsl", "sharpen", "normal"};
    static const char* const params[] = {"opacitymult", "blendingmode", "intensity", "outputsize",
                                         "colorswitch", "rotation", "offset", "tiling"};
    std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(variant);
    int node = 0;
    while (xml.size() < size) {
        state = state * 1664525u + 1013904223u;
        const std::uint32_t uid = state >> 1;
        xml += "<compNode><uid v=\"" + QByteArray::number(uid) + "\"/><GUILayout><gpos v=\""
               + QByteArray::number(static_cast<int>((state >> 3) % 4000) - 2000) + " "
               + QByteArray::number(node * 96 % 3000) + " 0\"/></GUILayout><compOutputs><compOutput><uid v=\""
               + QByteArray::number(uid + 1) + "\"/><comptype v=\"" + QByteArray::number(1 + (state >> 7) % 2)
               + "\"/></compOutput></compOutputs><compImplementation><compFilter><filter v=\""
               + filters[(state >> 9) % 10] + "\"/><parameters>";
        const int count = 1 + static_cast<int>((state >> 13) % 4);
        for (int p = 0; p < count; ++p) {
            state = state * 1664525u + 1013904223u;
            xml += QByteArray("<parameter><name v=\"") + params[(state >> 5) % 8]
                   + "\"/><relativeTo v=\"" + QByteArray::number((state >> 11) % 3)
                   + "\"/><paramValue><constantValueFloat1 v=\""
                   + QByteArray::number(((state >> 14) % 100000) / 100000.0, 'g', 6)
                   + "\"/></paramValue></parameter>";
        }
        xml += "</parameters></compFilter></compImplementation><connections><connection><identifier v=\"source\"/>"
               "<connRef v=\"" + QByteArray::number(state >> 2) + "\"/><connRefOutput v=\""
               + QByteArray::number((state >> 3) + 1) + "\"/></connection></connections></compNode>\n";
        ++node;
    }
    xml += "</compNodes></graph></content></package>\n";
    return xml;
}

void put(const QString& path, const QByteArray& bytes)
{
    g_inputBytes += writeFile(path, bytes);
}

// The export of a package with its dependencies: the package folder with its
// resources, and the dependencies folder.
void makeExport(const QString& root)
{
    const QString package = root + QStringLiteral("/material");
    const QString dependencies = root + QStringLiteral("/dependencies");
    put(package + QStringLiteral("/material.mvx"), packageXml(3 << 20, 0));
    for (int i = 0; i < 4; ++i) {
        // Encoded images (PNG/JPEG): incompressible.
        put(package + QStringLiteral("/material.resources/photo%1.png").arg(i), noise(1 << 20, 100 + i));
    }
    for (int i = 0; i < 2; ++i) {
        put(package + QStringLiteral("/material.resources/mask%1.tga").arg(i), tgaImage(1024, 1024, 200 + i));
    }
    for (int i = 0; i < 24; ++i) {
        put(package + QStringLiteral("/material.resources/thumbs/t%1.png").arg(i), noise(12000, 300 + i));
    }
    const qsizetype sizes[] = {40000, 90000, 150000, 250000, 400000, 600000, 900000, 1300000};
    for (int i = 0; i < 8; ++i) {
        put(dependencies + QStringLiteral("/lib%1.mvx").arg(i), packageXml(sizes[i], i + 1));
    }
    g_folders = {package, dependencies};
}

// Each iteration writes the archive with the program's writer, then with
// 7-Zip, so that both see the same load of the machine; the reported time is
// the writer's. The processor time of both (all threads) is kept beside:
// on a busy machine it says more than the wall time.
std::vector<PairedTimes> g_pairs;
std::vector<PairedTimes> g_processorTimes;

double processorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

void BM_WriteArchiveAgainstSevenZip(benchmark::State& state)
{
    const QString program = sevenZipProgram();
    if (program.isEmpty()) {
        state.SkipWithError("no 7-Zip command on this machine");
        return;
    }
    const QString ours = g_dir->filePath(QStringLiteral("ours.7z"));
    const QString theirs = g_dir->filePath(QStringLiteral("7z.7z"));
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const double oursProcessor = processorSeconds(RUSAGE_SELF);
        if (!Ptv::Archive::writeArchiveFromFiles(g_folders, ours, nullptr)) {
            state.SkipWithError("writing the archive failed");
            return;
        }
        const double oursSeconds = secondsSince(start);
        const double oursProcessorSeconds = processorSeconds(RUSAGE_SELF) - oursProcessor;
        state.SetIterationTime(oursSeconds);
        QFile::remove(theirs);
        start = std::chrono::steady_clock::now();
        const double theirsProcessor = processorSeconds(RUSAGE_CHILDREN);
        if (!runSevenZip(program, theirs, g_folders)) {
            state.SkipWithError("7-Zip failed");
            return;
        }
        g_pairs.push_back({oursSeconds, secondsSince(start)});
        g_processorTimes.push_back({oursProcessorSeconds, processorSeconds(RUSAGE_CHILDREN) - theirsProcessor});
    }
    g_archiveBytes = QFileInfo(ours).size();
    g_sevenZipBytes = QFileInfo(theirs).size();
    const QString folderPerFile = g_dir->filePath(QStringLiteral("7z-folder-per-file.7z"));
    if (runSevenZip(program, folderPerFile, g_folders, SevenZipLayout::FolderPerFile))
        g_sevenZipFolderPerFileBytes = QFileInfo(folderPerFile).size();
    state.counters["archive_bytes"] = static_cast<double>(g_archiveBytes);
    state.counters["7z_archive_bytes"] = static_cast<double>(g_sevenZipBytes);
    state.SetBytesProcessed(state.iterations() * g_inputBytes);
}

BENCHMARK(BM_WriteArchiveAgainstSevenZip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// The twelve texts, on disk for 7-Zip and in memory for the writer.
QStringList g_textFiles;
std::vector<QByteArray> g_texts;

// One run of the writer on the texts, as on a machine of some memory.
struct TextsRun
{
    std::uint64_t physicalMebibytes = 0; // 0: this machine
    double seconds = 0;
    qint64 peakBytes = 0;
    Ptv::Archive::SevenZipWriter::EncodingPeaks encoders;
    std::size_t archiveBytes = 0;
};
std::vector<TextsRun> g_textsRuns;
double g_textsSevenZipSeconds = 0;
qint64 g_textsSevenZipPeakBytes = 0;

void makeTexts(const QString& root)
{
    for (int i = 0; i < 12; ++i) {
        const QString path = root + QStringLiteral("/texts/text%1.mvx").arg(i);
        g_texts.push_back(packageXml(12 << 20, 20 + i));
        writeFile(path, g_texts.back());
        g_textFiles.append(path);
    }
}

void BM_TwelveTextsWithinTheMemory(benchmark::State& state)
{
    if (g_texts.empty())
        makeTexts(g_dir->filePath(QStringLiteral("texts")));
    std::vector<Ptv::Archive::SevenZipWriter::Entry> entries;
    for (int i = 0; i < 12; ++i) {
        const std::u16string name = u"texts/text" + QString::number(i).toStdU16String() + u".mvx";
        entries.push_back({name, g_texts[i].constData(), static_cast<std::uint64_t>(g_texts[i].size())});
    }
    TextsRun run;
    run.physicalMebibytes = static_cast<std::uint64_t>(state.range(0));
    Ptv::Archive::SevenZipWriter::Options options;
    options.compressionThreshold = 80;
    options.writeModificationTimes = true;
    options.physicalMemory = run.physicalMebibytes << 20;
    options.peaks = &run.encoders;
    for (auto _ : state) {
        std::string archive;
        resetPeak();
        const auto start = std::chrono::steady_clock::now();
        Ptv::Archive::SevenZipWriter::buildArchive(options, archive, entries);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        run.seconds = run.seconds == 0 ? seconds : std::min(run.seconds, seconds);
        run.peakBytes = std::max(run.peakBytes, qint64(statusKiB("VmHWM:")) * 1024);
        run.archiveBytes = archive.size();
    }
    g_textsRuns.push_back(run);
    if (g_textsSevenZipSeconds == 0) {
        const QString program = sevenZipProgram();
        const QString theirs = g_dir->filePath(QStringLiteral("texts.7z"));
        const auto start = std::chrono::steady_clock::now();
        if (!program.isEmpty() && runSevenZip(program, theirs, g_textFiles, SevenZipLayout::Solid, &g_textsSevenZipPeakBytes))
            g_textsSevenZipSeconds = secondsSince(start);
    }
}

BENCHMARK(BM_TwelveTextsWithinTheMemory)->Arg(0)->Arg(2048)->Arg(1024)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    g_dir = &dir;
    // --keep-data=FOLDER: write the export folder there and keep it, for
    // comparisons by hand.
    makeExport(keptDataFolder(argc, argv, dir.filePath(QStringLiteral("export"))));
    std::printf("input: %lld bytes in 2 folders; the writer encodes on %d threads (one per processor\n"
                "available, at most 8, within a quarter of the physical memory), 7-Zip on 2\n",
                static_cast<long long>(g_inputBytes), std::min(QThread::idealThreadCount(), 8));

    runBenchmarks(argc, argv);

    if (g_archiveBytes > 0 && g_sevenZipBytes > 0 && g_sevenZipFolderPerFileBytes > 0 && !g_pairs.empty()) {
        const double ratio = medianRatio(g_pairs);
        const double oursBest = best(g_pairs, &PairedTimes::ours);
        const double sevenZipBest = best(g_pairs, &PairedTimes::reference);
        const double sizeRatio =
            static_cast<double>(g_archiveBytes) / static_cast<double>(g_sevenZipFolderPerFileBytes);
        std::printf("writer:    best %.3f s, %lld bytes\n7z (same coder): best %.3f s, %lld bytes solid, %lld bytes "
                    "in one folder per file\n",
                    oursBest, static_cast<long long>(g_archiveBytes), sevenZipBest,
                    static_cast<long long>(g_sevenZipBytes), static_cast<long long>(g_sevenZipFolderPerFileBytes));
        std::printf("time ratio: median of paired runs %.3f, best against best %.3f (target <= 1.1): %s\n",
                    ratio, oursBest / sevenZipBest, ratio <= 1.1 ? "met" : "MISSED");
        std::printf("size ratio to one folder per file %.4f (target <= 1.005): %s; to the solid archive %.4f\n",
                    sizeRatio, sizeRatio <= 1.005 ? "met" : "MISSED",
                    static_cast<double>(g_archiveBytes) / static_cast<double>(g_sevenZipBytes));
        std::printf("processor time (all threads): writer best %.3f s, 7z best %.3f s, median ratio %.3f\n",
                    best(g_processorTimes, &PairedTimes::ours), best(g_processorTimes, &PairedTimes::reference),
                    medianRatio(g_processorTimes));
    }
    for (const TextsRun& run : g_textsRuns) {
        std::printf("twelve 12 MB texts, as on %s: best %.3f s, peak memory %.0f MB, at most %zu encoders at once "
                    "(reckoned %.0f MB), %zu bytes\n",
                    run.physicalMebibytes == 0
                        ? "this machine"
                        : QStringLiteral("%1 MiB").arg(run.physicalMebibytes).toLocal8Bit().constData(),
                    run.seconds, run.peakBytes / 1e6, run.encoders.encoders, run.encoders.memory / 1e6,
                    run.archiveBytes);
    }
    if (g_textsSevenZipSeconds > 0)
        std::printf("twelve 12 MB texts, 7z (same coder, same files, solid): %.3f s, peak memory %.0f MB\n",
                    g_textsSevenZipSeconds, g_textsSevenZipPeakBytes / 1e6);
    return 0;
}
