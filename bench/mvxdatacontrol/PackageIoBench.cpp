// Package reading and writing speed: a generated current-format package of
// about 50 MB (many folders, graphs, nodes with parameters and connections,
// resources with file references) is read through the whole package reader
// pipeline and written back with the package writer, each measured in the
// same run against a bare XML stream copy of the same file (QXmlStreamReader
// into QXmlStreamWriter, token by token). Also reported: the bare read and
// write passes alone, and how many bytes the process read while the reader
// ran, against the file size (the file is read once when no updater
// applies).
//
// Run: bench_package_io                 (Google Benchmark runs, then a summary)
//      bench_package_io --summary-only  (the summary alone)
//      KESTRUNE_BENCH_PACKAGE_MB=<n>    (size of the generated package)

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/Msg.h"
#include "core/UrlAliases.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/IUpdater.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"

#include "bench/support/BenchSupport.h"

using Ptv::Bench::secondsOf;
using Ptv::MVXData::Content::Package;
using Ptv::MVXDataControl::PackageReader;

namespace {

// ---------------------------------------------------------------------------
// The generated package

const char* const filters[] = {"blend", "uniform", "levels", "blur", "transformation", "hsl", "sharpen", "warp"};

// The node takes two uids, uid for itself and uid + 1 for its single output, so the caller has to
// advance its counter by two. The index varies the content from node to node: index 9 gives the
// position "1440 192 0", the filter "uniform" (9 % 8 = 1), opacitymult 0.9 and blendingmode 4.
void appendNode(QByteArray& text, quint32 uid, quint32 previousUid, quint32 previousOutput, int index)
{
    const QByteArray u = QByteArray::number(uid);
    text += "<compNode><uid v=\"" + u + "\"/>";
    // Zero stands for "no previous node" and leaves the node unconnected. It cannot clash with a
    // real node, since generate() starts its uids at 10. Otherwise both inputs, source and
    // destination, take the same output of the previous node, which makes the graph one long
    // chain.
    if (previousUid != 0) {
        text += "<connections><connection><identifier v=\"source\"/><connRef v=\"" + QByteArray::number(previousUid)
            + "\"/><connRefOutput v=\"" + QByteArray::number(previousOutput) + "\"/></connection>"
            + "<connection><identifier v=\"destination\"/><connRef v=\"" + QByteArray::number(previousUid)
            + "\"/><connRefOutput v=\"" + QByteArray::number(previousOutput) + "\"/></connection></connections>";
    }
    text += "<GUILayout><gpos v=\"" + QByteArray::number(index * 160) + " " + QByteArray::number((index % 7) * 96)
        + " 0\"/></GUILayout>";
    // The output's uid must match what appendGraph() passes as previousOutput for the following
    // node, which is previous + 1.
    text += "<compOutputs><compOutput><uid v=\"" + QByteArray::number(uid + 1) + "\"/><comptype v=\"1\"/></compOutput>"
            "</compOutputs>";
    text += "<compImplementation><compFilter><filter v=\"" + QByteArray(filters[index % 8]) + "\"/><parameters>"
            "<parameter><name v=\"opacitymult\"/><paramValue><constantValueFloat1 v=\"0."
        + QByteArray::number(index % 10)
        + "\"/></paramValue></parameter>"
          "<parameter><name v=\"blendingmode\"/><paramValue><constantValueInt32 v=\""
        + QByteArray::number(index % 5)
        + "\"/></paramValue></parameter>"
          "<parameter><name v=\"outputcolor\"/><relativeTo v=\"0\"/><paramValue><constantValueFloat4 "
          "v=\"1 0.5 0.25 1\"/></paramValue></parameter>"
          "</parameters></compFilter></compImplementation></compNode>";
}

// The counter is passed by reference because uids run on through the whole package. A graph uses 5
// + 2 * nodes of them: the input, the output, the graph itself, two per filter node, the bridge
// node and the resource. With 60 nodes that is 125, so if the first graph starts at 11, the second
// starts at 136.
void appendGraph(QByteArray& text, int graph, int nodes, quint32& uid)
{
    const QByteArray g = QByteArray::number(graph);
    // Both uids are taken before any text is written because outputUid is needed in three places:
    // the declared graph output, the bridge node and the root output. They have to agree for the
    // graph's result to be tied to its node chain.
    const quint32 inputUid = uid++;
    const quint32 outputUid = uid++;
    text += "<graph><identifier v=\"graph_" + g + "\"/><uid v=\"" + QByteArray::number(uid++)
        + "\"/><graphtype v=\"material\"/><attributes><category v=\"Bench\"/><label v=\"Graph " + g
        + "\"/></attributes>";
    text += "<paraminputs><paraminput><identifier v=\"amount\"/><uid v=\"" + QByteArray::number(inputUid)
        + "\"/><attributes><label v=\"Amount\"/></attributes><type v=\"256\"/><defaultValue><constantValueFloat1 "
          "v=\"0.5\"/></defaultValue><defaultWidget><name v=\"slider\"/><options><option><name v=\"min\"/><value "
          "v=\"0\"/></option><option><name v=\"max\"/><value v=\"1\"/></option></options></defaultWidget>"
          "</paraminput></paraminputs>";
    text += "<graphOutputs><graphoutput><identifier v=\"basecolor\"/><uid v=\"" + QByteArray::number(outputUid)
        + "\"/><usages><usage><components v=\"RGBA\"/><name v=\"baseColor\"/></usage></usages></graphoutput>"
          "</graphOutputs><compNodes>";
    quint32 previous = 0;
    for (int i = 0; i < nodes; ++i) {
        const quint32 node = uid;
        // One uid for the node and one for its output, which appendNode() derives as node + 1.
        uid += 2;
        appendNode(text, node, previous, previous + 1, i);
        previous = node;
    }
    // The closing node joins the chain to the graph's declared output: its input is the output of
    // the last filter node (previous + 1), and its bridge names outputUid.
    text += "<compNode><uid v=\"" + QByteArray::number(uid++)
        + "\"/><connections><connection><identifier v=\"inputNodeOutput\"/><connRef v=\""
        + QByteArray::number(previous) + "\"/><connRefOutput v=\"" + QByteArray::number(previous + 1)
        + "\"/></connection></connections><compImplementation><compOutputBridge><output v=\""
        + QByteArray::number(outputUid) + "\"/></compOutputBridge></compImplementation></compNode>";
    text += "</compNodes><baseParameters><parameter><name v=\"outputsize\"/><paramValue><constantValueInt2 "
            "v=\"10 10\"/></paramValue></parameter></baseParameters><root><rootOutputs><rootOutput><output v=\""
        + QByteArray::number(outputUid) + "\"/><format v=\"0\"/><usertag v=\"\"/></rootOutput></rootOutputs></root>"
        + "</graph>";
    // The resource follows the graph inside the same folder. Its file path is text alone; the
    // fixture creates no picture there.
    text += "<resource><identifier v=\"texture_" + g + "\"/><uid v=\"" + QByteArray::number(uid++)
        + "\"/><type v=\"bitmap\"/><format v=\"png\"/><filepath v=\"textures/texture_" + g + ".png\"/></resource>";
}

/// A package text of about the given size.
QByteArray generate(qint64 bytes)
{
    // The current version: the file needs no update.
    const PackageReader reader;
    const auto latest = reader.getLatestUpdater(QUrl::fromLocalFile(QStringLiteral("/bench/a.mvx")));
    // The same version goes into both formatVersion and updaterVersion below. Without any updater
    // the text falls back to 0.0.0.0.
    const QByteArray version = latest ? latest->version().toString().toUtf8() : QByteArray("0.0.0.0");
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><package><identifier v=\"bench\"/>"
                      "<formatVersion v=\"" + version + "\"/><updaterVersion v=\"" + version + "\"/>"
                      "<fileUID v=\"{6a1f0c2e-0000-4000-8000-00000000beef}\"/><versionUID v=\"1\"/><dependencies>";
    for (int i = 0; i < 8; ++i) {
        text += "<dependency><filename v=\"deps/library_" + QByteArray::number(i) + ".mvx\"/><uid v=\""
            + QByteArray::number(1000 + i) + "\"/><type v=\"package\"/><fileUID v=\"0\"/><versionUID v=\"0\"/>"
                                             "</dependency>";
    }
    text += "</dependencies><content>";
    quint32 uid = 10;
    int graph = 0;
    // The size is checked between folders, so the text passes the requested size by up to one
    // folder of ten graphs plus the closing tags. A size of zero or less gives a package with
    // empty content.
    while (text.size() < bytes) {
        // A folder is named after the number of its first graph: folder_0, folder_10, folder_20.
        // The graph number is not reset between folders, which keeps graph and texture identifiers
        // distinct.
        text += "<group><identifier v=\"folder_" + QByteArray::number(graph) + "\"/><uid v=\""
            + QByteArray::number(uid++) + "\"/><content>";
        for (int i = 0; i < 10; ++i)
            appendGraph(text, graph++, 60, uid);
        text += "</content></group>";
    }
    text += "</content></package>";
    return text;
}

// ---------------------------------------------------------------------------
// The bare passes

/// Reads every token of the file and every attribute value.
qint64 bareRead(const QString& from)
{
    QFile input(from);
    if (!input.open(QIODevice::ReadOnly))
        std::abort();
    QXmlStreamReader reader(&input);
    // The total gives the pass a result that depends on the attribute values, which callers hand
    // to DoNotOptimize so that the work is not dropped.
    qint64 characters = 0;
    // atEnd() also turns true on a parse error, so the loop ends on malformed input too.
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = reader.attributes();
            for (const QXmlStreamAttribute& attribute : attributes)
                characters += attribute.value().size();
        }
    }
    return characters;
}

/// One token of the document, for the bare write pass.
struct Token
{
    QXmlStreamReader::TokenType type;
    QString name;
    QXmlStreamAttributes attributes;
};

// Keeps start and end elements and drops all other tokens, such as text and comments. bareWrite()
// relies on there being just these two kinds, and printSummary() on their coming in pairs.
std::vector<Token> tokens(const QString& from)
{
    QFile input(from);
    if (!input.open(QIODevice::ReadOnly))
        std::abort();
    QXmlStreamReader reader(&input);
    std::vector<Token> result;
    while (!reader.atEnd()) {
        const auto type = reader.readNext();
        // The name is copied into a QString because the reader returns a view that does not
        // outlive the next readNext().
        if (type == QXmlStreamReader::StartElement)
            result.push_back({type, reader.name().toString(), reader.attributes()});
        else if (type == QXmlStreamReader::EndElement)
            result.push_back({type, {}, {}});
    }
    return result;
}

/// Writes the tokens to a file through QXmlStreamWriter alone.
void bareWrite(const std::vector<Token>& document, const QString& to)
{
    QFile output(to);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    QXmlStreamWriter writer(&output);
    writer.writeStartDocument();
    for (const Token& token : document) {
        if (token.type == QXmlStreamReader::StartElement) {
            writer.writeStartElement(token.name);
            // Attributes have to be written directly after their start element, before anything
            // else closes the tag.
            writer.writeAttributes(token.attributes);
        } else {
            writer.writeEndElement();
        }
    }
    writer.writeEndDocument();
}

// ---------------------------------------------------------------------------
// Fixture shared by the runs

struct Data
{
    // The order matters: the generated text is read and written back, and that second file
    // supplies the url, the tokens and the loaded package, so all passes work on the same content.
    // A failed step aborts the run.
    Data()
    {
        const char* size = std::getenv("KESTRUNE_BENCH_PACKAGE_MB");
        // Megabytes are decimal, so the default 50 asks for 50,000,000 bytes. Text that is not a
        // number gives 0 and thus a package without folders.
        const qint64 megabytes = size ? std::atoll(size) : 50;
        const QString generated = folder.filePath(QStringLiteral("generated.mvx"));
        QFile file(generated);
        if (!file.open(QIODevice::WriteOnly) || file.write(generate(megabytes * 1000 * 1000)) < 0)
            std::abort();
        // Closing flushes the buffered text; the reader opens the file again by name and could
        // otherwise see it cut short.
        file.close();
        // The file measured is the package as the writer writes it.
        std::unique_ptr<Package> package(read(generated));
        path = folder.filePath(QStringLiteral("package.mvx"));
        if (!package || !Ptv::MVXDataControl::writePackage(*package, path, aliases))
            std::abort();
        url = QUrl::fromLocalFile(path);
        document = tokens(path);
        loaded.reset(read(path));
    }

    // The caller owns the returned package. It is never null, since a failed read prints its
    // report and aborts.
    Package* read(const QString& file)
    {
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        Package* package = reader.read(QUrl::fromLocalFile(file), report);
        if (!package) {
            std::fprintf(stderr, "%s\n", qPrintable(report->toString(2)));
            std::abort();
        }
        return package;
    }

    QString out(const char* name) const { return folder.filePath(QString::fromUtf8(name)); }

    // Declared first, so destroyed last: the directory and the files in it are removed after the
    // other members are gone.
    QTemporaryDir folder;
    PackageReader reader;
    Ptv::Core::UrlAliases aliases;
    QString path;
    QUrl url;
    std::vector<Token> document;
    std::unique_ptr<Package> loaded;
};

Data& data()
{
    // Built on the first call, which comes after main() has created the application, and then
    // shared. Google Benchmark may call a benchmark function several times, and the costly setup
    // is still paid once, outside the timed loops.
    static Data instance;
    return instance;
}

void BM_PackageRead(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state) {
        std::unique_ptr<Package> package(d.reader.read(d.url));
        // Freeing the package tree is kept out of the read time. The clock must run again before
        // the iteration ends.
        state.PauseTiming();
        package.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * QFileInfo(d.path).size());
}

void BM_PackageWrite(benchmark::State& state)
{
    Data& d = data();
    // A separate target leaves the file at d.path intact, which the other passes still read.
    const QString target = d.out("written.mvx");
    for (auto _ : state)
        benchmark::DoNotOptimize(Ptv::MVXDataControl::writePackage(*d.loaded, target, d.aliases));
    state.SetBytesProcessed(state.iterations() * QFileInfo(d.path).size());
}

void BM_BareStreamCopy(benchmark::State& state)
{
    Data& d = data();
    const QString target = d.out("copy.xml");
    for (auto _ : state)
        Ptv::Bench::bareXmlCopy(d.path, target);
    state.SetBytesProcessed(state.iterations() * QFileInfo(d.path).size());
}

void BM_BareStreamRead(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(d.path));
}

void BM_BareStreamWrite(benchmark::State& state)
{
    Data& d = data();
    const QString target = d.out("bare.xml");
    for (auto _ : state)
        bareWrite(d.document, target);
}

BENCHMARK(BM_PackageRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PackageWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareStreamCopy)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareStreamRead)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareStreamWrite)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---------------------------------------------------------------------------
// Summary

/// Bytes the process has read from files so far (rchar of /proc/self/io).
qint64 bytesRead()
{
    // Gives -1 where the file cannot be opened, as on systems without /proc. The counter covers
    // bytes returned by read calls, including those served from the page cache.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = io.readAll();
    const qsizetype at = text.indexOf("rchar: ");
    // The label is 7 characters long, and the number runs to the end of the line. For "rchar:
    // 5120" at position 0 the newline is at 11, so 11 - 0 - 7 = 4 digits are taken.
    return at < 0 ? -1 : text.mid(at + 7, text.indexOf('\n', at) - at - 7).toLongLong();
}

void printSummary()
{
    Data& d = data();
    const qint64 size = QFileInfo(d.path).size();
    // Interleaved, so that all passes see the same machine load.
    double read = 1e100;
    // The starting values are larger than any real time, so the first round replaces them.
    double write = 1e100;
    double copy = 1e100;
    double bareR = 1e100;
    double bareW = 1e100;
    for (int round = 0; round < 5; ++round) {
        std::unique_ptr<Package> package;
        read = std::min(read, secondsOf([&] { package.reset(d.reader.read(d.url)); }));
        // Writes the package read just before in this round, so the read has to come first. The
        // package is freed at the end of the round, outside the timed calls.
        write = std::min(write, secondsOf([&] { Ptv::MVXDataControl::writePackage(*package, d.out("w.mvx"), d.aliases); }));
        copy = std::min(copy, secondsOf([&] { Ptv::Bench::bareXmlCopy(d.path, d.out("c.xml")); }));
        bareR = std::min(bareR, secondsOf([&] { benchmark::DoNotOptimize(bareRead(d.path)); }));
        bareW = std::min(bareW, secondsOf([&] { bareWrite(d.document, d.out("b.xml")); }));
    }
    // Exactly one package read lies between the two counter readings. The difference also holds
    // the few bytes of reading the counter itself, and is 0 if the counter is unavailable.
    const qint64 before = bytesRead();
    std::unique_ptr<Package> once(d.reader.read(d.url));
    const qint64 readBytes = bytesRead() - before;

    // An element gives a start and an end token, even when written as an empty tag, so the token
    // count is halved.
    std::printf("\npackage: %.1f MB, %zu elements\n", double(size) / 1e6, d.document.size() / 2);
    // The copy both reads and writes, so it is the larger yardstick beside the bare read. A read
    // of 1.2 s against a copy of 0.4 s prints ratio 3.00. The targets are printed for comparison
    // and not enforced.
    std::printf("read:  package reader %.0f ms, bare stream copy %.0f ms, ratio %.2f (target <= 4); "
                "bare read alone %.0f ms (ratio %.2f)\n",
                read * 1e3, copy * 1e3, read / copy, bareR * 1e3, read / bareR);
    std::printf("write: package writer %.0f ms, bare stream copy %.0f ms, ratio %.2f (target <= 2.5); "
                "bare write alone %.0f ms (ratio %.2f)\n",
                write * 1e3, copy * 1e3, write / copy, bareW * 1e3, write / bareW);
    std::printf("bytes read by one package read: %lld, %.2f times the file\n", static_cast<long long>(readBytes),
                double(readBytes) / double(size));
}

} // namespace

// The summary runs in both modes and reuses the fixture if the benchmarks have already built it.
// The exit code is 0 whatever the ratios are.
int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    Ptv::Bench::runBenchmarksUnlessSummaryOnly(argc, argv);
    printSummary();
    return 0;
}
