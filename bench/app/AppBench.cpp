// The kestrune program on generated data, in one run each:
// - `kestrune update` of a large package (about 50 MB) against a bare XML
//   stream copy of the same file (target: within 1.3x), with the program's
//   peak resident memory against the file size (target: within 4x);
// - `kestrune export --build-archive` of a package with its dependencies and
//   images against 7-Zip with the same coder and settings
//   (`7z a -mx5 -m0=LZMA:d=16m:lc=3:lp=0:pb=2:fb=32 -mmt=2`) on the same
//   files, those the export puts in its archive (the rewritten packages
//   and the resources; made once by a folder export before the runs).
//   Targets: time within 1.1x of that command; size within 1.005x of 7-Zip's
//   archive in the writer's layout, one folder per file (the same command
//   with -ms=off): a solid block also shares the text that packages repeat
//   from each other, which one folder per entry cannot, so its size is
//   printed beside for information. Run it on two processors, taskset -c
//   0,1, for the same means as 7-Zip's two threads. The same with a
//   package of twelve 12 MB text resources, the case where the encoders
//   running at once take the most memory. Both print the peak resident
//   memory of the program and of 7-Zip beside the times;
// - loading densely linked packages: `kestrune update` of one of them with
//   all the others as its direct and indirect dependencies. Each depending
//   on the next 20: 300 packages against 30 (target: within 15x; the
//   dependency records grow 10x). Each depending on all the others: 300
//   against 150 (the dependency records grow 4x; the time should follow
//   them, not their square or cube).
// Prints the figures after the benchmarks. The program is the one built
// beside this benchmark (KESTRUNE_BINARY_DIR/app/kestrune).
#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

using namespace Ptv::Bench;

namespace {

QTemporaryDir* g_dir = nullptr;

std::vector<PairedTimes> g_update;
qint64 g_bigPackageBytes = 0;

// One package exported with its archive, against 7-Zip on the same files.
struct ExportCase
{
    const char* title = "";
    QString package;
    qint64 inputBytes = 0;
    // The files a folder export writes, which the archive of the export holds.
    QStringList exportedFiles;
    std::vector<PairedTimes> runs;
    qint64 archiveBytes = 0;
    qint64 sevenZipBytes = 0;
    qint64 sevenZipFolderPerFileBytes = 0;
    // Peak resident memory, the most of any run.
    qint64 oursPeakBytes = 0;
    qint64 sevenZipPeakBytes = 0;
};
ExportCase g_exports[2];

// A package the reader accepts: graphs of filter nodes with parameters and
// connections, outputs and presets, until the text reaches the size.
QByteArray packageXml(const QByteArray& identifier, qsizetype size, const QByteArray& dependencies = {},
                      const QByteArray& resources = {})
{
    static const char* const filters[] = {"blend", "levels", "blur", "transformation", "uniform",
                                          "gradient", "warp", "hsl", "sharpen", "normal"};
    static const char* const params[] = {"opacitymult", "blendingmode", "intensity", "colorswitch",
                                         "rotation", "offset", "tiling", "contrast"};
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"" + identifier
                     + "\"/><formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
                       "<fileUID v=\"{00000000-0000-4000-8000-000000000001}\"/><versionUID v=\"0\"/>";
    xml += dependencies.isEmpty() ? QByteArray("<dependencies/>")
                                  : "<dependencies>" + dependencies + "</dependencies>";
    xml += "<content>";
    std::uint32_t state = 2166136261u;
    std::uint32_t uid = 1000;
    int graph = 0;
    while (xml.size() < size || graph == 0) {
        const std::uint32_t graphUid = ++uid;
        const std::uint32_t outputUid = ++uid;
        const std::uint32_t inputUid = ++uid;
        xml += "\n<graph><identifier v=\"graph" + QByteArray::number(graph) + "\"/><uid v=\""
               + QByteArray::number(graphUid) + "\"/><attributes><label v=\"Graph " + QByteArray::number(graph)
               + "\"/></attributes><paraminputs><paraminput><identifier v=\"amount\"/><uid v=\""
               + QByteArray::number(inputUid) + "\"/><type v=\"256\"/><defaultValue><constantValueFloat1 v=\"0.5\"/>"
               "</defaultValue><defaultWidget><name v=\"\"/><options/></defaultWidget></paraminput></paraminputs><graphOutputs><graphoutput><identifier v=\"output\"/>"
               "<uid v=\"" + QByteArray::number(outputUid) + "\"/></graphoutput></graphOutputs><compNodes>";
        std::uint32_t previousNode = 0;
        std::uint32_t previousOutput = 0;
        for (int node = 0; node < 60; ++node) {
            state = state * 1664525u + 1013904223u;
            const std::uint32_t nodeUid = ++uid;
            const std::uint32_t nodeOutput = ++uid;
            xml += "<compNode><uid v=\"" + QByteArray::number(nodeUid) + "\"/>";
            if (previousNode) {
                xml += "<connections><connection><identifier v=\"source\"/><connRef v=\""
                       + QByteArray::number(previousNode) + "\"/><connRefOutput v=\""
                       + QByteArray::number(previousOutput) + "\"/></connection></connections>";
            }
            xml += "<GUILayout><gpos v=\"" + QByteArray::number(node * 96) + " "
                   + QByteArray::number(static_cast<int>(state % 800) - 400) + " 0\"/></GUILayout>"
                   "<compOutputs><compOutput><uid v=\"" + QByteArray::number(nodeOutput)
                   + "\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation><compFilter><filter v=\""
                   + filters[(state >> 9) % 10] + "\"/><parameters>";
            for (int p = 0; p < 3; ++p) {
                state = state * 1664525u + 1013904223u;
                xml += QByteArray("<parameter><name v=\"") + params[(state >> 5) % 8] + "\"/><paramValue>"
                       "<constantValueFloat1 v=\"" + QByteArray::number(((state >> 14) % 100000) / 100000.0, 'g', 6)
                       + "\"/></paramValue></parameter>";
            }
            xml += "</parameters></compFilter></compImplementation></compNode>";
            previousNode = nodeUid;
            previousOutput = nodeOutput;
        }
        xml += "<compNode><uid v=\"" + QByteArray::number(++uid) + "\"/><connections><connection><identifier "
               "v=\"inputNodeOutput\"/><connRef v=\"" + QByteArray::number(previousNode) + "\"/><connRefOutput v=\""
               + QByteArray::number(previousOutput) + "\"/></connection></connections><compImplementation>"
               "<compOutputBridge><output v=\"" + QByteArray::number(outputUid) + "\"/></compOutputBridge>"
               "</compImplementation></compNode></compNodes><baseParameters/><root><rootOutputs><rootOutput><output v=\""
               + QByteArray::number(outputUid) + "\"/><format v=\"0\"/><usertag v=\"\"/></rootOutput></rootOutputs>"
               "</root><mvxpresets><mvxpreset>"
               "<label v=\"Half\"/><presetinputs><presetinput><uid v=\"" + QByteArray::number(inputUid)
               + "\"/><identifier v=\"amount\"/><paramValue><constantValueFloat1 v=\"0.25\"/></paramValue>"
               "<type v=\"256\"/></presetinput></presetinputs></mvxpreset></mvxpresets></graph>";
        ++graph;
    }
    xml += resources + "</content></package>\n";
    return xml;
}

QByteArray resource(const QByteArray& identifier, int uid, const QByteArray& path)
{
    return "<resource><identifier v=\"" + identifier + "\"/><uid v=\"" + QByteArray::number(uid)
           + "\"/><type v=\"bitmap\"/><format v=\"png\"/><filepath v=\"" + path + "\"/></resource>";
}

// One of `count` packages that each depend on the next `links` ones (by
// file and uid), with an instance node per dependency that names it by uid.
QByteArray linkedPackageXml(int index, int count, int links)
{
    const auto uidOf = [](int i) { return QByteArray::number(500000 + i); };
    QByteArray dependencies;
    QByteArray nodes;
    for (int step = 1; step <= links && step < count; ++step) {
        const int other = (index + step) % count;
        const QByteArray name = "linked" + QByteArray::number(other);
        dependencies += "<dependency><filename v=\"" + name + ".mvx\"/><uid v=\"" + uidOf(other)
                        + "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
        nodes += "<compNode><uid v=\"" + QByteArray::number(2000 + 2 * step) + "\"/><compOutputs><compOutput><uid v=\""
                 + QByteArray::number(2001 + 2 * step) + "\"/></compOutput></compOutputs><compImplementation>"
                 "<compInstance><path v=\"pkg:///graph0?dependency=" + uidOf(other) + "\"/><parameters/>"
                 "</compInstance></compImplementation></compNode>";
    }
    QByteArray xml = packageXml("linked" + QByteArray::number(index), 20000, dependencies);
    // The instance nodes join the first graph's nodes.
    const qsizetype at = xml.indexOf("<compNodes>");
    xml.insert(at + qsizetype(sizeof("<compNodes>") - 1), nodes);
    return xml;
}

QString linkedPackages(const QString& root, int count, int links)
{
    const QString folder = root + QStringLiteral("/linked%1_%2").arg(count).arg(links);
    for (int i = 0; i < count; ++i)
        writeFile(folder + QStringLiteral("/linked%1.mvx").arg(i), linkedPackageXml(i, count, links));
    return folder + QStringLiteral("/linked0.mvx");
}

// The sets of linked packages: count and links of each package (0: all
// the others).
struct LinkedSet
{
    int count = 0;
    int links = 0;
    QString input;
    std::vector<double> seconds;
};
LinkedSet g_linked[] = {{30, 20, {}, {}}, {300, 20, {}, {}}, {150, 0, {}, {}}, {300, 0, {}, {}}};

QString g_bigPackage;
QStringList g_exportSources;
std::vector<double> g_loadingAlone;
qint64 g_updatePeakBytes = 0;

void makeData(const QString& root)
{
    g_bigPackage = root + QStringLiteral("/big/big.mvx");
    g_bigPackageBytes = writeFile(g_bigPackage, packageXml("big", 50 << 20));

    // A material package with four library packages, encoded images,
    // uncompressed masks and thumbnails.
    const QString source = root + QStringLiteral("/source");
    QByteArray dependencies;
    QByteArray resources;
    int uid = 900000;
    const qsizetype librarySizes[] = {200000, 500000, 900000, 1400000};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "lib" + QByteArray::number(i);
        g_exports[0].inputBytes += writeFile(source + "/library/" + name + ".mvx",
                                        packageXml(name, librarySizes[i], {},
                                                   resource("thumb", 800 + i, "thumbs/" + name + ".png")));
        g_exports[0].inputBytes += writeFile(source + "/library/thumbs/" + name + ".png", noise(15000, 50 + i));
        dependencies += "<dependency><filename v=\"library/" + name + ".mvx\"/><uid v=\"" + QByteArray::number(70 + i)
                        + "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
    }
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "photo" + QByteArray::number(i) + ".png";
        g_exports[0].inputBytes += writeFile(source + "/textures/" + name, noise(1 << 20, 100 + i));
        resources += resource("photo" + QByteArray::number(i), ++uid, "textures/" + name);
    }
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "mask" + QByteArray::number(i) + ".tga";
        g_exports[0].inputBytes += writeFile(source + "/textures/" + name, tgaImage(1024, 1024, 200 + i));
        resources += resource("mask" + QByteArray::number(i), ++uid, "textures/" + name);
    }
    for (LinkedSet& set : g_linked)
        set.input = linkedPackages(root, set.count, set.links > 0 ? set.links : set.count - 1);

    g_exports[0].package = source + QStringLiteral("/material.mvx");
    g_exports[0].inputBytes += writeFile(g_exports[0].package, packageXml("material", 3 << 20, dependencies, resources));

    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        g_exportSources.append(it.next());

    // A small package linking twelve large text files (the export copies
    // linked files as they are): twelve LZMA encodings of 12 MB each.
    const QString texts = root + QStringLiteral("/texts");
    QByteArray textResources;
    for (int i = 0; i < 12; ++i) {
        const QByteArray name = "text" + QByteArray::number(i) + ".png";
        g_exports[1].inputBytes += writeFile(texts + "/data/" + name, packageXml("text" + QByteArray::number(i), 12 << 20));
        textResources += resource("text" + QByteArray::number(i), 950000 + i, "data/" + name);
    }
    g_exports[1].package = texts + QStringLiteral("/texts.mvx");
    g_exports[1].inputBytes += writeFile(g_exports[1].package, packageXml("texts", 20000, {}, textResources));
}

QString kestrune()
{
    return QStringLiteral(KESTRUNE_BINARY_DIR "/app/kestrune");
}

// The program runs with a home folder of its own.
bool runKestrune(const QStringList& arguments, qint64* peakResidentBytes = nullptr)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), g_dir->filePath(QStringLiteral("home")));
    return runProgramMeasured(kestrune(), arguments, environment, peakResidentBytes);
}

// Reads the XML with Qt's stream reader and writes every token again with
// the stream writer: the least any rewriting of the file costs.
bool bareStreamCopy(const QString& from, const QString& to)
{
    QFile in(from);
    QFile out(to);
    if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QXmlStreamReader reader(&in);
    QXmlStreamWriter writer(&out);
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.hasError())
            writer.writeCurrentToken(reader);
    }
    return !reader.hasError();
}

void BM_UpdateAgainstBareStreamCopy(benchmark::State& state)
{
    const QString out = g_dir->filePath(QStringLiteral("updated"));
    const QString copy = g_dir->filePath(QStringLiteral("copy.mvx"));
    const auto update = [&] {
        qint64 peak = 0;
        const bool done =
            runKestrune({QStringLiteral("update"), g_bigPackage, QStringLiteral("--output-path"), out}, &peak);
        g_updatePeakBytes = std::max(g_updatePeakBytes, peak);
        return done;
    };
    if (!runPaired(state, {"kestrune update failed", update},
                   {"stream copy failed", [&] { return bareStreamCopy(g_bigPackage, copy); }}, g_update))
        return;
    state.SetBytesProcessed(state.iterations() * g_bigPackageBytes);
}

void BM_ExportArchiveAgainstSevenZip(benchmark::State& state)
{
    ExportCase& export_ = g_exports[state.range(0)];
    state.SetLabel(export_.title);
    const QString program = sevenZipProgram();
    if (program.isEmpty()) {
        state.SkipWithError("no 7-Zip command on this machine");
        return;
    }
    const QString out = g_dir->filePath(QStringLiteral("exported"));
    const QString theirs = g_dir->filePath(QStringLiteral("7z.7z"));
    if (export_.exportedFiles.isEmpty()) {
        const QString folder = g_dir->filePath(QStringLiteral("exported-folder%1").arg(state.range(0)));
        if (!runKestrune({QStringLiteral("export"), export_.package, QStringLiteral("--output-path"), folder})) {
            state.SkipWithError("kestrune export to a folder failed");
            return;
        }
        // Everything but the export's own marker files.
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            if (!it.fileName().startsWith(QLatin1String(".kestrune-export")))
                export_.exportedFiles.append(file);
        }
    }
    const PairedStep ours{"kestrune export failed",
                          [&] {
                              qint64 peak = 0;
                              const bool done = runKestrune({QStringLiteral("export"), export_.package,
                                                             QStringLiteral("--output-path"), out,
                                                             QStringLiteral("--build-archive")},
                                                            &peak);
                              export_.oursPeakBytes = std::max(export_.oursPeakBytes, peak);
                              return done;
                          },
                          [&] { QDir(out).removeRecursively(); }};
    const PairedStep sevenZip{"7-Zip failed",
                              [&] {
                                  qint64 peak = 0;
                                  const bool done = runSevenZip(program, theirs, export_.exportedFiles,
                                                                SevenZipLayout::Solid, &peak);
                                  export_.sevenZipPeakBytes = std::max(export_.sevenZipPeakBytes, peak);
                                  return done;
                              },
                              [&] { QFile::remove(theirs); }};
    if (!runPaired(state, ours, sevenZip, export_.runs))
        return;
    const QFileInfoList archives = QDir(out).entryInfoList({QStringLiteral("*.7z")}, QDir::Files);
    export_.archiveBytes = archives.isEmpty() ? 0 : archives.first().size();
    export_.sevenZipBytes = QFileInfo(theirs).size();
    const QString folderPerFile = g_dir->filePath(QStringLiteral("7z-folder-per-file.7z"));
    QFile::remove(folderPerFile);
    if (runSevenZip(program, folderPerFile, export_.exportedFiles, SevenZipLayout::FolderPerFile))
        export_.sevenZipFolderPerFileBytes = QFileInfo(folderPerFile).size();
    state.counters["archive_bytes"] = static_cast<double>(export_.archiveBytes);
    state.counters["7z_archive_bytes"] = static_cast<double>(export_.sevenZipBytes);
    state.counters["peak_bytes"] = static_cast<double>(export_.oursPeakBytes);
    state.counters["7z_peak_bytes"] = static_cast<double>(export_.sevenZipPeakBytes);
}

void BM_LoadingLinkedPackages(benchmark::State& state)
{
    LinkedSet& set = g_linked[state.range(0)];
    state.SetLabel(QStringLiteral("%1 packages, %2 links each")
                       .arg(set.count)
                       .arg(set.links > 0 ? set.links : set.count - 1)
                       .toStdString());
    const QString out = g_dir->filePath(QStringLiteral("linked"));
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!runKestrune({QStringLiteral("update"), set.input, QStringLiteral("--output-path"), out})) {
            state.SkipWithError("kestrune update failed");
            return;
        }
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        set.seconds.push_back(seconds);
        if (state.range(0) == 0) {
            // The same run without the dependencies: what the program costs
            // whatever it loads.
            const auto alone = std::chrono::steady_clock::now();
            if (runKestrune({QStringLiteral("update"), set.input, QStringLiteral("--output-path"), out,
                             QStringLiteral("--no-dependency")}))
                g_loadingAlone.push_back(secondsSince(alone));
        }
    }
}

BENCHMARK(BM_LoadingLinkedPackages)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_UpdateAgainstBareStreamCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ExportArchiveAgainstSevenZip)->Arg(0)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_ExportArchiveAgainstSevenZip)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_dir = &dir;
    g_exports[0].title = "export --build-archive";
    g_exports[1].title = "export --build-archive, twelve 12 MB texts";
    // --keep-data=FOLDER: write the generated packages there and keep them,
    // for runs by hand.
    makeData(keptDataFolder(argc, argv, dir.filePath(QStringLiteral("data"))));
    std::printf("update input: %lld bytes; export input: %lld bytes in %lld files; %lld bytes in 13 files\n",
                static_cast<long long>(g_bigPackageBytes), static_cast<long long>(g_exports[0].inputBytes),
                static_cast<long long>(g_exportSources.size()), static_cast<long long>(g_exports[1].inputBytes));

    runBenchmarks(argc, argv);

    if (!g_update.empty()) {
        const double ratio = medianRatio(g_update);
        std::printf("update: best %.3f s, bare stream copy best %.3f s; ratio (median of paired runs) %.2f "
                    "(target <= 1.3): %s\n",
                    best(g_update, &PairedTimes::ours), best(g_update, &PairedTimes::reference), ratio,
                    ratio <= 1.3 ? "met" : "MISSED");
        const double memory = static_cast<double>(g_updatePeakBytes) / static_cast<double>(g_bigPackageBytes);
        std::printf("update: peak resident memory %lld bytes, %.2f times the file (target <= 4): %s\n",
                    static_cast<long long>(g_updatePeakBytes), memory, memory <= 4 ? "met" : "MISSED");
    }
    const auto least = [](const std::vector<double>& values) {
        return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
    };
    const auto linkedRatio = [&](const LinkedSet& few, const LinkedSet& many, double target) {
        if (few.seconds.empty() || many.seconds.empty())
            return;
        const double ratio = least(many.seconds) / least(few.seconds);
        std::printf("loading %d packages with %s: %.3f s; %d: %.3f s; ratio %.2f (target <= %.0f): %s\n", few.count,
                    few.links > 0 ? "20 links each" : "all linked", least(few.seconds), many.count,
                    least(many.seconds), ratio, target, ratio <= target ? "met" : "MISSED");
    };
    linkedRatio(g_linked[0], g_linked[1], 15);
    // Dependency records: 150 * 149 against 300 * 299, four times as many.
    linkedRatio(g_linked[2], g_linked[3], 6);
    if (!g_loadingAlone.empty())
        std::printf("  30 packages without their dependencies: %.3f s\n", least(g_loadingAlone));
    for (const ExportCase& export_ : g_exports) {
        if (export_.runs.empty() || export_.archiveBytes == 0 || export_.sevenZipBytes == 0
            || export_.sevenZipFolderPerFileBytes == 0)
            continue;
        const double ratio = medianRatio(export_.runs);
        const double size =
            static_cast<double>(export_.archiveBytes) / static_cast<double>(export_.sevenZipFolderPerFileBytes);
        std::printf("%s: best %.3f s, %lld bytes, peak memory %.0f MB; 7z (same coder, same files): best %.3f s, "
                    "%lld bytes solid, %lld bytes in one folder per file, peak memory %.0f MB\n",
                    export_.title, best(export_.runs, &PairedTimes::ours),
                    static_cast<long long>(export_.archiveBytes), export_.oursPeakBytes / 1e6,
                    best(export_.runs, &PairedTimes::reference), static_cast<long long>(export_.sevenZipBytes),
                    static_cast<long long>(export_.sevenZipFolderPerFileBytes), export_.sevenZipPeakBytes / 1e6);
        std::printf("  time ratio (median of paired runs) %.3f (target <= 1.1): %s\n", ratio,
                    ratio <= 1.1 ? "met" : "MISSED");
        std::printf("  size ratio to one folder per file %.4f (target <= 1.005): %s; to the solid archive %.4f\n",
                    size, size <= 1.005 ? "met" : "MISSED",
                    static_cast<double>(export_.archiveBytes) / static_cast<double>(export_.sevenZipBytes));
        if (export_.sevenZipPeakBytes > 0)
            std::printf("  peak memory ratio %.2f\n", static_cast<double>(export_.oursPeakBytes)
                                                         / static_cast<double>(export_.sevenZipPeakBytes));
    }
    return 0;
}
