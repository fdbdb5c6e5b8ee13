// 7z reading: every entry of archives of 1,000 package files, read in
// order through the program's reader, against `7z t` unpacking the same
// archive; the first 100 entries against all 1,000 (linear time); and the
// peak memory of reading all entries against the largest folder.
#include "archive/SevenZipReader.h"
#include "archive/WriteArchiveFromFiles.h"
#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace Ptv::Bench;

namespace {

// Runs in one of two modes. Normally it generates the input files, packs them in three ways, lists
// each archive to learn its folder sizes, runs the registered benchmarks and prints two tables.
// For the second table it starts itself again once per archive with --measure-peak, and that child
// only reads the archive and prints one number. Both modes and all timings of the reader go
// through readEntries. g_archives ties the steps together: it must be filled and measured before
// the benchmarks, which address it by index, and the tables use it.
constexpr int kEntries = 1000;

// Name and path are given when the list is made; the other fields start at 0 and are filled by
// measureFolders. That function adds to unpacked, so it must run once per archive.
struct Archive
{
    const char* name;
    QString path;
    qint64 unpacked = 0;      // bytes of all entries
    qint64 largestFolder = 0; // bytes of the largest folder
    int folders = 0;
};

std::vector<Archive> g_archives;
QStringList g_inputs;
QString g_sevenZip;

// Package-like XML of about the given size, different for each variant.
QByteArray packageXml(qsizetype size, int variant)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"package"
                     + QByteArray::number(variant) + "\"/><content><graph><compNodes>\n";
    // Seeded from the variant alone, so the same variant gives the same text in every run while
    // different variants start from different states. The unsigned arithmetic wraps by definition.
    std::uint32_t state = 2166136261u ^ static_cast<std::uint32_t>(variant);
    int node = 0;
    while (xml.size() < size) {
        state = state * 1664525u + 1013904223u;
        // Each number is cut from different bits of the state: the uid keeps 31 bits, the first
        // position stays below 4000 and the opacity lies from 0 up to but not including 1. This
        // keeps the files from compressing as plain repeats of one node.
        xml += "<compNode><uid v=\"" + QByteArray::number(state >> 1) + "\"/><GUILayout><gpos v=\""
               + QByteArray::number((state >> 3) % 4000) + " " + QByteArray::number(node * 96 % 3000)
               + " 0\"/></GUILayout><compImplementation><compFilter><filter v=\"blend\"/><parameters><parameter>"
               + "<name v=\"opacitymult\"/><paramValue><constantValueFloat1 v=\""
               + QByteArray::number(((state >> 14) % 100000) / 100000.0, 'g', 6)
               + "\"/></paramValue></parameter></parameters></compFilter></compImplementation></compNode>\n";
        ++node;
    }
    return xml + "</compNodes></graph></content></package>\n";
}

// Folder sizes from `7z l -slt` (entries of one "Block" share a folder;
// entries without one are their own).
bool measureFolders(Archive& archive)
{
    QProcess process;
    process.start(g_sevenZip, {QStringLiteral("l"), QStringLiteral("-slt"), archive.path});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) {
        return false;
    }
    QMap<QString, qint64> blocks;
    qint64 size = 0;
    // The listing describes the archive itself before the dashed line; those properties must not
    // be counted as entries.
    bool inEntries = false;
    for (const QByteArray& raw : process.readAllStandardOutput().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line == QLatin1String("----------")) {
            // Matching at the start of the line keeps "Packed Size = " from being taken for the
            // size of an entry.
            inEntries = true;
        } else if (inEntries && line.startsWith(QLatin1String("Size = "))) {
            size = line.mid(7).toLongLong();
            archive.unpacked += size;
        } else if (inEntries && line.startsWith(QLatin1String("Block = "))) {
            // Relies on an entry's Size line coming before its Block line, so size still belongs
            // to the same entry. Two entries of 300 and 500 bytes that both name block 0 make one
            // folder of 800.
            blocks[line.mid(8)] += size;
        }
    }
    archive.folders = static_cast<int>(blocks.size());
    for (const qint64 bytes : blocks) {
        archive.largestFolder = std::max(archive.largestFolder, bytes);
    }
    return true;
}

// Reads the first `count` entries in order; false on any failure.
bool readEntries(const QString& path, quint32 count, qint64* bytes = nullptr)
{
    // A new reader for each call, so every timing includes opening the archive and nothing decoded
    // by an earlier call is reused.
    Ptv::Archive::SevenZipReader reader(path);
    quint32 total = 0;
    if (!reader.open() || !reader.getEntryCount(total)) {
        return false;
    }
    qint64 read = 0;
    // The count is capped at what the archive holds, so asking for more than that is no failure.
    for (quint32 i = 0; i < std::min(count, total); ++i) {
        QByteArray entry;
        if (!reader.readEntry(i, entry)) {
            return false;
        }
        read += entry.size();
    }
    // Written only after every read succeeded; on failure the caller's value is left as it was.
    if (bytes != nullptr) {
        *bytes = read;
    }
    return true;
}

void BM_ReadEntriesInOrder(benchmark::State& state)
{
    // The first argument is an index into g_archives and the second the number of entries: {1,
    // 100} reads the first 100 entries of the archive with 4 MiB blocks.
    const Archive& archive = g_archives[static_cast<std::size_t>(state.range(0))];
    const auto count = static_cast<quint32>(state.range(1));
    state.SetLabel(archive.name);
    qint64 bytes = 0;
    for (auto _ : state) {
        if (!readEntries(archive.path, count, &bytes)) {
            state.SkipWithError("reading failed");
            return;
        }
    }
    // Counts unpacked bytes, so archives that compress differently can be compared.
    state.SetBytesProcessed(state.iterations() * bytes);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // --measure-peak=ARCHIVE: print the rise of the peak resident memory
    // (kB) while every entry of the archive is read.
    const QString measure = QStringLiteral("--measure-peak=");
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(measure)) {
            // Taken before the peak is reset, as the level the rise is measured from. With 20000
            // kB resident here and a later peak of 29000 kB, the child prints 9000.
            const long before = Ptv::Bench::statusKiB("VmRSS:");
            if (!Ptv::Bench::resetPeak() || !readEntries(argument.mid(measure.size()), kEntries)) {
                return 1;
            }
            // The parent parses the whole standard output as one number, so nothing else may be
            // printed in this mode.
            std::printf("%ld\n", Ptv::Bench::statusKiB("VmHWM:") - before);
            return 0;
        }
    }
    QTemporaryDir dir;
    if (!dir.isValid()) {
        return 1;
    }
    g_sevenZip = sevenZipProgram();
    if (g_sevenZip.isEmpty()) {
        std::printf("no 7-Zip command on this machine: the archives are made with it\n");
        return 1;
    }
    const QString root = keptDataFolder(argc, argv, dir.filePath(QStringLiteral("data")));
    const QString folder = root + QStringLiteral("/pkg");
    for (int i = 0; i < kEntries; ++i) {
        // Four digits with leading zeros make name order equal to number order. The sizes spread
        // from 10000 to 89999 bytes before the last node and closing tags: file 1 aims at 17919
        // and file 11 at 17109.
        writeFile(folder + QStringLiteral("/f%1.mvx").arg(i, 4, 10, QLatin1Char('0')),
                  packageXml(10000 + (i * 7919) % 80000, i));
    }
    // The order matters: the commands below write to elements 0, 1 and 2 by position.
    g_archives = {{"7z, one solid folder", root + QStringLiteral("/solid.7z")},
                  {"7z, 4 MiB solid blocks", root + QStringLiteral("/blocks.7z")},
                  {"program's writer, a folder per entry", root + QStringLiteral("/ours.7z")}};
    const QStringList solid{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx5"),
                            QStringLiteral("-ms=on"), QStringLiteral("-bso0"), g_archives[0].path, folder};
    QStringList blocks = solid;
    // Positions 3 and 5 are the solid setting and the archive path in the list above; an argument
    // inserted before them would shift both.
    blocks[3] = QStringLiteral("-ms=4m");
    blocks[5] = g_archives[1].path;
    if (!runProgram(g_sevenZip, solid) || !runProgram(g_sevenZip, blocks)
        || !Ptv::Archive::writeArchiveFromFiles({folder}, g_archives[2].path, nullptr)) {
        std::printf("making the archives failed\n");
        return 1;
    }
    for (Archive& archive : g_archives) {
        if (!measureFolders(archive)) {
            std::printf("listing %s failed\n", archive.name);
            return 1;
        }
        std::printf("%-38s %lld bytes, %lld unpacked, %d folders, largest %lld\n", archive.name,
                    static_cast<long long>(QFileInfo(archive.path).size()), static_cast<long long>(archive.unpacked),
                    archive.folders, static_cast<long long>(archive.largestFolder));
    }

    // Registered at run time, since the index is only useful once the archives exist. All share
    // one name and are told apart by their arguments and label.
    for (int a = 0; a < static_cast<int>(g_archives.size()); ++a) {
        benchmark::RegisterBenchmark("BM_ReadEntriesInOrder", BM_ReadEntriesInOrder)
            ->Args({a, 100})
            ->Args({a, kEntries})
            ->Unit(benchmark::kMillisecond);
    }
    runBenchmarksUnlessSummaryOnly(argc, argv);

    // Paired with `7z t` (which unpacks and checks every entry) and linear
    // scaling: the first 100 entries against all of them.
    std::printf("\n%-38s %10s %10s %10s %8s %14s\n", "archive", "100 (s)", "1000 (s)", "7z t (s)", "ratio",
                "1000/100 time");
    for (const Archive& archive : g_archives) {
        const double hundred = bestOf(5, [&] { readEntries(archive.path, 100); });
        // Each pair times both programs one after the other, so a slow spell of the machine tends
        // to hit both and distorts the ratio less than two separate series would.
        std::vector<PairedTimes> pairs;
        for (int run = 0; run < 5; ++run) {
            PairedTimes pair;
            pair.ours = secondsOf([&] { readEntries(archive.path, kEntries); });
            pair.reference = secondsOf([&] { runProgram(g_sevenZip, {QStringLiteral("t"), QStringLiteral("-bso0"), archive.path}); });
            pairs.push_back(pair);
        }
        // Divided by the time for 100 entries below: with ten times the entries and sizes spread
        // evenly, linear reading gives about 10.
        const double all = best(pairs, &PairedTimes::ours);
        std::printf("%-38s %10.4f %10.4f %10.4f %8.2f %14.2f\n", archive.name, hundred, all,
                    best(pairs, &PairedTimes::reference), medianRatio(pairs), all / hundred);
    }

    // Peak memory of reading every entry, against the largest folder: each
    // archive read in a fresh process of this program, so that memory the
    // allocator keeps from earlier work does not hide the rise.
    std::printf("\n%-38s %14s %14s %14s\n", "archive", "peak rise (kB)", "largest (kB)", "unpacked (kB)");
    for (const Archive& archive : g_archives) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure-peak=") + archive.path});
        if (!child.waitForFinished(120000) || child.exitCode() != 0) {
            std::printf("%-38s measuring failed\n", archive.name);
            // One failed child costs only its own row; the other archives are still measured.
            continue;
        }
        const qint64 rise = child.readAllStandardOutput().trimmed().toLongLong();
        // Passes if the rise is at most the largest folder plus 8192 kB, an allowance for
        // everything besides the folder. A largest folder of 4 MiB gives a limit of 4096 + 8192 =
        // 12288 kB, however much the whole archive unpacks to.
        std::printf("%-38s %14lld %14lld %14lld %s\n", archive.name, static_cast<long long>(rise),
                    static_cast<long long>(archive.largestFolder / 1024), static_cast<long long>(archive.unpacked / 1024),
                    rise <= archive.largestFolder / 1024 + 8192 ? "bounded by the largest folder (+8 MiB)" : "MISSED");
    }
    return 0;
}
