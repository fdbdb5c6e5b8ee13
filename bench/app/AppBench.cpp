// The kestrune program on generated data, in one run each:
// - `kestrune update` of a large package (about 50 MB) against a bare XML
//   stream copy of the same file (target: within 5x);
// - `kestrune export --build-archive` of a package with its dependencies and
//   images against `7z a -mx5` on the same files (targets: time within 1.5x,
//   size within 1.05x).
// Prints the ratios after the benchmarks. The program is the one built
// beside this benchmark (KESTRUNE_BINARY_DIR/app/kestrune).
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace {

QTemporaryDir* g_dir = nullptr;

struct Pair
{
    double ours = 0;
    double reference = 0;
};
std::vector<Pair> g_update;
std::vector<Pair> g_export;
qint64 g_archiveBytes = 0;
qint64 g_sevenZipBytes = 0;
qint64 g_bigPackageBytes = 0;
qint64 g_exportInputBytes = 0;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
                     + "\"/><formatVersion v=\"1.1.0.3\"/><updaterVersion v=\"1.1.0.3\"/>"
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
               "</compImplementation></compNode></compNodes><baseParameters/><root/><mvxpresets><mvxpreset>"
               "<label v=\"Half\"/><presetinputs><presetinput><uid v=\"" + QByteArray::number(inputUid)
               + "\"/><identifier v=\"amount\"/><paramValue><constantValueFloat1 v=\"0.25\"/></paramValue>"
               "<type v=\"256\"/></presetinput></presetinputs></mvxpreset></mvxpresets></graph>";
        ++graph;
    }
    xml += resources + "</content></package>\n";
    return xml;
}

// An uncompressed 8-bit RGB TGA of a noisy gradient.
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
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int g = static_cast<unsigned char>(grain[y * width + x]) & 7;
            bytes += static_cast<char>((x / 4 + g) & 0xFF);
            bytes += static_cast<char>((y / 4 + g) & 0xFF);
            bytes += static_cast<char>(((x + y) / 8) & 0xFF);
        }
    }
    return bytes;
}

qint64 put(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
    return bytes.size();
}

QByteArray resource(const QByteArray& identifier, int uid, const QByteArray& path)
{
    return "<resource><identifier v=\"" + identifier + "\"/><uid v=\"" + QByteArray::number(uid)
           + "\"/><type v=\"bitmap\"/><format v=\"png\"/><filepath v=\"" + path + "\"/></resource>";
}

QString g_bigPackage;
QString g_material;
QStringList g_exportSources;

void makeData(const QString& root)
{
    g_bigPackage = root + QStringLiteral("/big/big.mvx");
    g_bigPackageBytes = put(g_bigPackage, packageXml("big", 50 << 20));

    // A material package with four library packages, encoded images,
    // uncompressed masks and thumbnails.
    const QString source = root + QStringLiteral("/source");
    QByteArray dependencies;
    QByteArray resources;
    int uid = 900000;
    const qsizetype librarySizes[] = {200000, 500000, 900000, 1400000};
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "lib" + QByteArray::number(i);
        g_exportInputBytes += put(source + "/library/" + name + ".mvx",
                                  packageXml(name, librarySizes[i], {},
                                             resource("thumb", 800 + i, "thumbs/" + name + ".png")));
        g_exportInputBytes += put(source + "/library/thumbs/" + name + ".png", noise(15000, 50 + i));
        dependencies += "<dependency><filename v=\"library/" + name + ".mvx\"/><uid v=\"" + QByteArray::number(70 + i)
                        + "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
    }
    for (int i = 0; i < 4; ++i) {
        const QByteArray name = "photo" + QByteArray::number(i) + ".png";
        g_exportInputBytes += put(source + "/textures/" + name, noise(1 << 20, 100 + i));
        resources += resource("photo" + QByteArray::number(i), ++uid, "textures/" + name);
    }
    for (int i = 0; i < 2; ++i) {
        const QByteArray name = "mask" + QByteArray::number(i) + ".tga";
        g_exportInputBytes += put(source + "/textures/" + name, tgaImage(1024, 1024, 200 + i));
        resources += resource("mask" + QByteArray::number(i), ++uid, "textures/" + name);
    }
    g_material = source + QStringLiteral("/material.mvx");
    g_exportInputBytes += put(g_material, packageXml("material", 3 << 20, dependencies, resources));

    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        g_exportSources.append(it.next());
}

QString kestrune()
{
    return QStringLiteral(KESTRUNE_BINARY_DIR "/app/kestrune");
}

bool runProgram(const QString& program, const QStringList& arguments, const QString& workingFolder = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), g_dir->filePath(QStringLiteral("home")));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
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

QString sevenZipProgram()
{
    for (const char* name : {"7zz", "7z", "7za"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty())
            return path;
    }
    return {};
}

void BM_UpdateAgainstBareStreamCopy(benchmark::State& state)
{
    const QString out = g_dir->filePath(QStringLiteral("updated"));
    const QString copy = g_dir->filePath(QStringLiteral("copy.mvx"));
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        if (!runProgram(kestrune(), {QStringLiteral("update"), g_bigPackage, QStringLiteral("--output-path"), out})) {
            state.SkipWithError("kestrune update failed");
            return;
        }
        const double ours = secondsSince(start);
        state.SetIterationTime(ours);
        start = std::chrono::steady_clock::now();
        if (!bareStreamCopy(g_bigPackage, copy)) {
            state.SkipWithError("stream copy failed");
            return;
        }
        g_update.push_back({ours, secondsSince(start)});
    }
    state.SetBytesProcessed(state.iterations() * g_bigPackageBytes);
}

void BM_ExportArchiveAgainstSevenZip(benchmark::State& state)
{
    const QString program = sevenZipProgram();
    if (program.isEmpty()) {
        state.SkipWithError("no 7-Zip command on this machine");
        return;
    }
    const QString out = g_dir->filePath(QStringLiteral("exported"));
    const QString theirs = g_dir->filePath(QStringLiteral("7z.7z"));
    for (auto _ : state) {
        QDir(out).removeRecursively();
        auto start = std::chrono::steady_clock::now();
        if (!runProgram(kestrune(), {QStringLiteral("export"), g_material, QStringLiteral("--output-path"), out,
                                     QStringLiteral("--build-archive")})) {
            state.SkipWithError("kestrune export failed");
            return;
        }
        const double ours = secondsSince(start);
        state.SetIterationTime(ours);
        QFile::remove(theirs);
        start = std::chrono::steady_clock::now();
        if (!runProgram(program, QStringList{QStringLiteral("a"), QStringLiteral("-mx5"), theirs} + g_exportSources)) {
            state.SkipWithError("7-Zip failed");
            return;
        }
        g_export.push_back({ours, secondsSince(start)});
    }
    const QFileInfoList archives = QDir(out).entryInfoList({QStringLiteral("*.7z")}, QDir::Files);
    g_archiveBytes = archives.isEmpty() ? 0 : archives.first().size();
    g_sevenZipBytes = QFileInfo(theirs).size();
    state.counters["archive_bytes"] = static_cast<double>(g_archiveBytes);
    state.counters["7z_archive_bytes"] = static_cast<double>(g_sevenZipBytes);
}

BENCHMARK(BM_UpdateAgainstBareStreamCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ExportArchiveAgainstSevenZip)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

double medianRatio(const std::vector<Pair>& pairs)
{
    std::vector<double> ratios;
    for (const Pair& pair : pairs)
        ratios.push_back(pair.ours / pair.reference);
    std::sort(ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

double best(const std::vector<Pair>& pairs, double Pair::*member)
{
    double result = std::numeric_limits<double>::max();
    for (const Pair& pair : pairs)
        result = std::min(result, pair.*member);
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_dir = &dir;
    // --keep-data=FOLDER: write the generated packages there and keep them,
    // for runs by hand.
    QString data = dir.filePath(QStringLiteral("data"));
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument.startsWith(QLatin1String("--keep-data=")))
            data = argument.mid(12);
    }
    makeData(data);
    std::printf("update input: %lld bytes; export input: %lld bytes in %lld files\n",
                static_cast<long long>(g_bigPackageBytes), static_cast<long long>(g_exportInputBytes),
                static_cast<long long>(g_exportSources.size()));

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (!g_update.empty()) {
        const double ratio = medianRatio(g_update);
        std::printf("update: best %.3f s, bare stream copy best %.3f s; ratio (median of paired runs) %.2f "
                    "(target <= 5): %s\n",
                    best(g_update, &Pair::ours), best(g_update, &Pair::reference), ratio,
                    ratio <= 5 ? "met" : "MISSED");
    }
    if (!g_export.empty() && g_archiveBytes > 0 && g_sevenZipBytes > 0) {
        const double ratio = medianRatio(g_export);
        const double size = static_cast<double>(g_archiveBytes) / static_cast<double>(g_sevenZipBytes);
        std::printf("export --build-archive: best %.3f s, %lld bytes; 7z a -mx5: best %.3f s, %lld bytes\n",
                    best(g_export, &Pair::ours), static_cast<long long>(g_archiveBytes),
                    best(g_export, &Pair::reference), static_cast<long long>(g_sevenZipBytes));
        std::printf("time ratio (median of paired runs) %.2f (target <= 1.5): %s\n", ratio,
                    ratio <= 1.5 ? "met" : "MISSED");
        std::printf("size ratio %.3f (target <= 1.05): %s\n", size, size <= 1.05 ? "met" : "MISSED");
    }
    return 0;
}
