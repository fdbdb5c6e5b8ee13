// Format update speed and memory: a generated package of the oldest
// supported format (1.1.0.7049, about 20 MB: graphs of filter nodes whose
// values still sit in "value" children, misspelled connections with split
// points, function graphs, numeric resource types with flat and binary
// options, host-form internal URLs) is brought to the current format by the
// program's format updaters, as the package reader runs them, and compared
// with a bare XML stream copy of the same file (QXmlStreamReader into
// QXmlStreamWriter, token by token). Peak memory is measured in a fresh
// process (peak resident size while the file is read and updated, less the
// resident size before) and given as a multiple of the file size, together
// with what a QDomDocument of the same file alone takes.
//
// Run: bench_format_update                 (Google Benchmark runs, then a summary)
//      bench_format_update --summary-only  (the summary alone)
//      KESTRUNE_BENCH_UPDATE_MB=<n>        (size of the generated package)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QDomDocument>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QVariantMap>

#include "core/Msg.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageReaderImpl.h"

#include "bench/support/BenchSupport.h"

using Ptv::Bench::PairedTimes;
using Ptv::Bench::secondsOf;
using Ptv::Core::Extensions::DataVersion;
using Ptv::MVXDataControl::PackageReader;

namespace {

// ---------------------------------------------------------------------------
// The generated package

QByteArray sceneOptionValue(int resource)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(19);
    QVariantMap map;
    map.insert(QStringLiteral("database/scene/entities/0/components/camera/fov"), 45.0 + resource % 10);
    map.insert(QStringLiteral("database/scene/entities/0/components/location/position"), QStringLiteral("0;1;2"));
    map.insert(QStringLiteral("view/material/parameters/0/name"), QStringLiteral("roughness"));
    map.insert(QStringLiteral("view/material/parameters/0/value"), QVariantList {0.5});
    out << map;
    return bytes.toBase64();
}

void appendOldNode(QByteArray& text, quint32 uid, quint32 previous, int index)
{
    static const char* const filters[] = {"blend", "uniform", "levels", "blur", "transformation", "hsl", "warp"};
    text += "<compNode>\n<uid v=\"" + QByteArray::number(uid) + "\"/>\n";
    if (previous != 0) {
        text += "<connexions>\n<connexion>\n<identifier v=\"source\"/>\n<connRef>\n<value v=\""
            + QByteArray::number(previous) + "\"/>\n</connRef>\n<connRefOutput>\n<value v=\""
            + QByteArray::number(previous + 1) + "\"/>\n</connRefOutput>\n";
        if (index % 4 == 0) {
            text += "<splitpoints>\n<splitpoint>\n<scenepos v=\"" + QByteArray::number(index * 100 + 50)
                + " 20 0\"/>\n</splitpoint>\n</splitpoints>\n";
        }
        text += "</connexion>\n</connexions>\n";
    }
    text += "<GUILayout>\n<gpos v=\"" + QByteArray::number(index * 160) + " " + QByteArray::number((index % 7) * 96)
        + " 0\"/>\n</GUILayout>\n<compOutputs>\n<compOutput>\n<uid v=\"" + QByteArray::number(uid + 1)
        + "\"/>\n<comptype>\n<value v=\"1\"/>\n</comptype>\n</compOutput>\n</compOutputs>\n"
          "<compImplementation>\n<compFilter>\n<filter v=\""
        + filters[index % 7]
        + "\"/>\n<parameters>\n<parameter>\n<name v=\"opacitymult\"/>\n<paramValue>\n<constantValueFloat1>\n"
          "<value v=\"0."
        + QByteArray::number(index % 10)
        + "\"/>\n</constantValueFloat1>\n</paramValue>\n</parameter>\n<parameter>\n<name v=\"outputcolor\"/>\n"
          "<relativeTo v=\"0\"/>\n<paramValue>\n<constantValueFloat4>\n<value v=\"1 0.5 0.25 1\"/>\n"
          "</constantValueFloat4>\n</paramValue>\n</parameter>\n";
    if (index % 10 == 3) {
        // A function-driven parameter: a small function graph.
        text += "<parameter>\n<name v=\"rotation\"/>\n<paramValue>\n<dynamicValue>\n<paramNodes>\n"
                "<paramNode>\n<uid v=\"1\"/>\n<function v=\"get_float1\"/>\n<type>\n<value v=\"256\"/>\n</type>\n"
                "</paramNode>\n<paramNode>\n<uid v=\"2\"/>\n<function v=\"mul\"/>\n<type>\n<value "
                "v=\"256\"/>\n</type>\n<connexions>\n<connexion>\n"
                "<identifier v=\"a\"/>\n<connRef>\n<value v=\"1\"/>\n</connRef>\n<splitpoints>\n<splitpoint>\n"
                "<scenepos v=\"1 2 0\"/>\n</splitpoint>\n</splitpoints>\n</connexion>\n</connexions>\n</paramNode>\n"
                "</paramNodes>\n<rootnode>\n<value v=\"2\"/>\n</rootnode>\n</dynamicValue>\n</paramValue>\n"
                "</parameter>\n";
    }
    text += "</parameters>\n</compFilter>\n</compImplementation>\n</compNode>\n";
}

void appendOldGraph(QByteArray& text, int graph, int nodes, quint32& uid)
{
    const QByteArray g = QByteArray::number(graph);
    const quint32 graphUid = uid++;
    const quint32 inputUid = uid++;
    const quint32 outputUid = uid++;
    text += "<graph>\n<identifier v=\"graph_" + g + "\"/>\n<uid v=\"" + QByteArray::number(graphUid)
        + "\"/>\n<content/>\n<options>\n<option>\n<name v=\"export/path\"/>\n<value v=\"pkg://host/graph_" + g
        + "\"/>\n</option>\n</options>\n<paraminputs>\n<paraminput>\n<identifier v=\"image\"/>\n<uid v=\""
        + QByteArray::number(inputUid)
        + "\"/>\n<type v=\"1\"/>\n<defaultValue>\n<constantValueFloat4>\n<value v=\"1 1 1 1\"/>\n"
          "</constantValueFloat4>\n</defaultValue>\n<defaultWidget>\n<name "
          "v=\"\"/>\n<options/>\n</defaultWidget>\n</paraminput>\n</"
          "paraminputs>\n<graphOutputs>\n<graphoutput>\n<identifier v=\"output\"/>\n<uid v=\""
        + QByteArray::number(outputUid) + "\"/>\n</graphoutput>\n</graphOutputs>\n<compNodes>\n";
    quint32 previous = 0;
    for (int i = 0; i < nodes; ++i) {
        const quint32 node = uid;
        uid += 2;
        appendOldNode(text, node, previous, i);
        previous = node;
    }
    text += "</compNodes>\n<baseParameters>\n<parameter>\n<name v=\"outputsize\"/>\n<paramValue>\n"
            "<constantValueInt2>\n<value v=\"10 10\"/>\n</constantValueInt2>\n</paramValue>\n</parameter>\n"
            "</baseParameters>\n<root/>\n</graph>\n";
    text += "<resource>\n<identifier v=\"texture_" + g + "\"/>\n<uid v=\"" + QByteArray::number(uid++)
        + "\"/>\n<type v=\"3\"/>\n<format v=\"png\"/>\n<filepath v=\"textures/texture_" + g
        + ".png\"/>\n<options>\n<option>\n<name v=\"colorspace\"/>\n<value v=\"sRGB\"/>\n</option>\n</options>\n"
          "</resource>\n";
    if (graph % 5 == 0) {
        text += "<resource>\n<identifier v=\"mesh_" + g + "\"/>\n<uid v=\"" + QByteArray::number(uid++)
            + "\"/>\n<type v=\"4\"/>\n<format v=\"fbx\"/>\n<filepath v=\"meshes/mesh_" + g
            + ".fbx\"/>\n<options>\n<option>\n<name v=\"scene\"/>\n<value v=\"" + sceneOptionValue(graph)
            + "\"/>\n</option>\n<option>\n<name v=\"bakingresource_size\"/>\n<value v=\"1024\"/>\n</option>\n"
              "</options>\n</resource>\n";
    }
}

/// An oldest-format package text of about the given size.
QByteArray generateOldPackage(qint64 bytes)
{
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n<identifier v=\"bench\"/>\n"
                      "<formatVersion v=\"1.1.0.7049\"/>\n<updaterVersion v=\"1.1.0.7049\"/>\n"
                      "<fileUID v=\"{6a1f0c2e-0000-4000-8000-00000000beef}\"/>\n<versionUID v=\"1\"/>\n"
                      "<packageType v=\"0\"/>\n<author v=\"bench\"/>\n<dependencies/>\n<content>\n";
    quint32 uid = 10;
    int graph = 0;
    while (text.size() < bytes)
        appendOldGraph(text, graph++, 60, uid);
    text += "</content>\n</package>\n";
    return text;
}

// ---------------------------------------------------------------------------
// The passes

/// Reads the file into memory and brings it to the current format with the
/// updaters the package reader selects for it, as the reader runs them.
/// Answers the size of the updated text.
qint64 updateFile(const QString& path)
{
    const PackageReader reader; // makes sure the registry exists
    PackageReader::Impl impl;
    const QUrl url = QUrl::fromLocalFile(path);
    const auto importer = impl.findImporter(url);
    const auto updaters = impl.getFormatUpdaters(importer, DataVersion(1, 1, 0, 7049));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    QBuffer buffer;
    buffer.setData(file.readAll());
    file.close();
    buffer.open(QIODevice::ReadWrite);
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    if (!PackageReader::Impl::applyFormatUpdaters(updaters, &buffer, report, nullptr)) {
        std::fprintf(stderr, "%s\n", qPrintable(report->toString(2)));
        std::abort();
    }
    return buffer.size();
}

// ---------------------------------------------------------------------------
// Memory, in a fresh process

/// Peak resident bytes the work adds.
qint64 peakBytesOf(const std::function<void()>& work)
{
    malloc_trim(0);
    const qint64 before = Ptv::Bench::statusKiB("VmRSS:");
    if (!Ptv::Bench::resetPeak())
        return -1;
    work();
    return (Ptv::Bench::statusKiB("VmHWM:") - before) * 1024;
}

/// Runs this program again for one measurement; answers the number it
/// prints.
qint64 measureInChild(const char* what, const QString& path)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(what), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toLongLong();
}

int runChildMeasurement(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[2]);
    qint64 bytes = -1;
    if (std::strcmp(argv[1], "--memory-update") == 0) {
        // The registry is made first: it is not part of an update.
        const PackageReader reader;
        bytes = peakBytesOf([&path] { benchmark::DoNotOptimize(updateFile(path)); });
    } else if (std::strcmp(argv[1], "--memory-dom") == 0) {
        bytes = peakBytesOf([&path] {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                std::abort();
            QDomDocument document;
            if (!document.setContent(&file))
                std::abort();
        });
    } else {
        return 2;
    }
    std::printf("%lld\n", static_cast<long long>(bytes));
    return 0;
}

// ---------------------------------------------------------------------------
// Fixture shared by the runs

struct Data
{
    Data()
    {
        const char* size = std::getenv("KESTRUNE_BENCH_UPDATE_MB");
        const qint64 megabytes = size ? std::atoll(size) : 20;
        path = folder.filePath(QStringLiteral("old.mvx"));
        text = generateOldPackage(megabytes * 1000 * 1000);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            std::abort();
    }

    QString out(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    QTemporaryDir folder;
    QString path;
    QByteArray text;
};

Data& data()
{
    static Data instance;
    return instance;
}

void BM_FormatUpdate(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(updateFile(d.path));
    state.SetBytesProcessed(state.iterations() * d.text.size());
}

void BM_BareStreamCopy(benchmark::State& state)
{
    Data& d = data();
    const QString target = d.out("copy.xml");
    for (auto _ : state)
        Ptv::Bench::bareXmlCopy(d.path, target);
    state.SetBytesProcessed(state.iterations() * d.text.size());
}

BENCHMARK(BM_FormatUpdate)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareStreamCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void printSummary()
{
    Data& d = data();
    const qint64 size = d.text.size();
    const PackageReader reader;
    // Paired and interleaved, so that both passes see the same machine load.
    std::vector<PairedTimes> pairs;
    qint64 updated = 0;
    for (int round = 0; round < 7; ++round) {
        PairedTimes pair;
        pair.ours = secondsOf([&] { updated = updateFile(d.path); });
        pair.reference = secondsOf([&] { Ptv::Bench::bareXmlCopy(d.path, d.out("c.xml")); });
        pairs.push_back(pair);
    }
    // The whole reading (update, then import) of the same file.
    std::unique_ptr<Ptv::MVXData::Content::Package> package;
    auto report = QSharedPointer<Ptv::Core::Msg>::create();
    const double whole = secondsOf([&] {
        package.reset(
            reader.read(QUrl::fromLocalFile(d.path), report, nullptr, {}, nullptr, nullptr, PackageReader::NoBackup));
    });
    if (!package) {
        std::fprintf(stderr, "%s\n", qPrintable(report->toString(2)));
        std::abort();
    }
    package.reset();
    const qint64 updatePeak = measureInChild("--memory-update", d.path);
    const qint64 domPeak = measureInChild("--memory-dom", d.path);

    std::printf("\npackage: %.1f MB of format 1.1.0.7049, %lld elements; updated text %.1f MB\n", double(size) / 1e6,
                static_cast<long long>(d.text.count("<") - d.text.count("</")), double(updated) / 1e6);
    std::printf("update: %.0f ms (best), bare stream copy %.0f ms (best), median ratio %.2f (target <= 8)\n",
                Ptv::Bench::best(pairs, &PairedTimes::ours) * 1e3,
                Ptv::Bench::best(pairs, &PairedTimes::reference) * 1e3, Ptv::Bench::medianRatio(pairs));
    std::printf("whole reading (update and import into the content model): %.0f ms\n", whole * 1e3);
    std::printf("peak memory of an update: %.1f MB, %.2f times the file (target <= 12)\n", double(updatePeak) / 1e6,
                double(updatePeak) / double(size));
    std::printf("for comparison, a QDomDocument of the file alone: %.1f MB, %.2f times the file\n",
                double(domPeak) / 1e6, double(domPeak) / double(size));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc > 1 && std::strncmp(argv[1], "--memory-", 9) == 0)
        return runChildMeasurement(argc, argv);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    printSummary();
    return 0;
}
