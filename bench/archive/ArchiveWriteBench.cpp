// 7z writing of an export-like folder (package XML files and images) by the
// program's own writer, against `7z a -mx5` on the same files, in one run.
// Prints the time and size ratios after the benchmarks.
#include "archive/WriteArchiveFromFiles.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace {

QTemporaryDir* g_dir = nullptr;
QStringList g_folders;
qint64 g_inputBytes = 0;

struct Result
{
    double bestSeconds = std::numeric_limits<double>::max();
    qint64 archiveBytes = 0;
};
Result g_ours;
Result g_sevenZip;

QByteArray noise(qsizetype size, std::uint64_t seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (seed + 1);
    for (qsizetype i = 0; i < size; ++i) {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        bytes[i] = static_cast<char>((state * 0x2545F4914F6CDD1Dull) >> 56);
    }
    return bytes;
}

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

// An uncompressed 8-bit RGB image (TGA) of a noisy gradient: compresses, but
// not as well as text.
QByteArray tgaImage(int width, int height, std::uint64_t seed)
{
    QByteArray bytes(18, '\0');
    bytes[2] = 2;
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 24;
    const QByteArray grain = noise(static_cast<qsizetype>(width) * height, seed);
    bytes.reserve(18 + 3 * width * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int g = (static_cast<unsigned char>(grain[y * width + x]) & 7);
            bytes += static_cast<char>((x / 4 + g) & 0xFF);
            bytes += static_cast<char>((y / 4 + g) & 0xFF);
            bytes += static_cast<char>(((x + y) / 8) & 0xFF);
        }
    }
    return bytes;
}

void put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    g_inputBytes += bytes.size();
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

QString sevenZipProgram()
{
    for (const char* name : {"7zz", "7z", "7za"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool runSevenZip(const QString& program, const QString& archive)
{
    QFile::remove(archive);
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, QStringList{QStringLiteral("a"), QStringLiteral("-mx5"), archive} + g_folders);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
           && process.exitCode() == 0;
}

// Each iteration writes the archive with the program's writer, then with
// `7z a -mx5`, so that both see the same load of the machine; the reported
// time is the writer's.
std::vector<std::pair<double, double>> g_pairs;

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
        if (!Ptv::Archive::writeArchiveFromFiles(g_folders, ours, nullptr)) {
            state.SkipWithError("writing the archive failed");
            return;
        }
        const double oursSeconds = secondsSince(start);
        state.SetIterationTime(oursSeconds);
        start = std::chrono::steady_clock::now();
        if (!runSevenZip(program, theirs)) {
            state.SkipWithError("7-Zip failed");
            return;
        }
        const double theirSeconds = secondsSince(start);
        g_pairs.emplace_back(oursSeconds, theirSeconds);
        g_ours.bestSeconds = std::min(g_ours.bestSeconds, oursSeconds);
        g_sevenZip.bestSeconds = std::min(g_sevenZip.bestSeconds, theirSeconds);
    }
    g_ours.archiveBytes = QFileInfo(ours).size();
    g_sevenZip.archiveBytes = QFileInfo(theirs).size();
    state.counters["archive_bytes"] = static_cast<double>(g_ours.archiveBytes);
    state.counters["7z_archive_bytes"] = static_cast<double>(g_sevenZip.archiveBytes);
    state.SetBytesProcessed(state.iterations() * g_inputBytes);
}

BENCHMARK(BM_WriteArchiveAgainstSevenZip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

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
    QString data = dir.filePath(QStringLiteral("export"));
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--keep-data="))) {
            data = argument.mid(12);
        }
    }
    makeExport(data);
    std::printf("input: %lld bytes in 2 folders\n", static_cast<long long>(g_inputBytes));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (g_ours.archiveBytes > 0 && g_sevenZip.archiveBytes > 0 && !g_pairs.empty()) {
        std::vector<double> ratios;
        for (const auto& [ours, theirs] : g_pairs) {
            ratios.push_back(ours / theirs);
        }
        std::sort(ratios.begin(), ratios.end());
        const double medianRatio = ratios[ratios.size() / 2];
        const double bestRatio = g_ours.bestSeconds / g_sevenZip.bestSeconds;
        const double sizeRatio = static_cast<double>(g_ours.archiveBytes) / static_cast<double>(g_sevenZip.archiveBytes);
        std::printf("writer:    best %.3f s, %lld bytes\n7z a -mx5: best %.3f s, %lld bytes\n", g_ours.bestSeconds,
                    static_cast<long long>(g_ours.archiveBytes), g_sevenZip.bestSeconds,
                    static_cast<long long>(g_sevenZip.archiveBytes));
        std::printf("time ratio: median of paired runs %.2f, best against best %.2f (target <= 1.5): %s\n",
                    medianRatio, bestRatio, medianRatio <= 1.5 ? "met" : "MISSED");
        std::printf("size ratio %.3f (target <= 1.05): %s\n", sizeRatio, sizeRatio <= 1.05 ? "met" : "MISSED");
    }
    return 0;
}
