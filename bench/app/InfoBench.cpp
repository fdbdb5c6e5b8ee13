// `kestrune info` on a generated package of about 50 MB with many graphs,
// each with image inputs, value inputs (widget settings and defaults of
// every printed type), outputs, presets and a chain of nodes, against a bare
// XML stream read of the same file (target: within 2x). Prints the ratio
// after the benchmark. The program is the one built beside this benchmark
// (KESTRUNE_BINARY_DIR/app/kestrune); its report goes to a file.
#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <chrono>
#include <cstdio>
#include <vector>

using namespace Ptv::Bench;

namespace {

// Times two ways of getting through one generated package: a child process that runs the info
// command, and an in-process XML read that ignores what it meets. main writes the package and
// fills the globals first, because the benchmark body and both timed functions read them without
// checks. The paired times gathered while the benchmark runs stay in g_info, from which main works
// out the closing summary. The generator hands out every uid from one counter, so later parts of a
// graph can refer to earlier ones by arithmetic.
QTemporaryDir* g_infoDir = nullptr;
QString g_infoPackage;
qint64 g_infoPackageBytes = 0;
std::vector<PairedTimes> g_info;

// Identifier, value and options go into the markup unescaped, so callers pass text that is already
// valid XML. An empty value leaves out the defaultValue element altogether, while empty options
// still give an empty options element.
QByteArray infoBenchInput(const QByteArray& identifier, std::uint32_t uid, unsigned type, const QByteArray& value,
                          const QByteArray& options, bool connectable)
{
    return "<paraminput><identifier v=\"" + identifier + "\"/><uid v=\"" + QByteArray::number(uid) + "\"/>"
           + (connectable ? QByteArray("<isConnectable v=\"1\"/>") : QByteArray()) + "<type v=\""
           + QByteArray::number(type) + "\"/>"
           + (value.isEmpty() ? QByteArray() : "<defaultValue>" + value + "</defaultValue>")
           + "<defaultWidget><name v=\"slider\"/><options>" + options + "</options></defaultWidget></paraminput>";
}

QByteArray infoBenchOption(const char* name, const QByteArray& value)
{
    return QByteArray("<option><name v=\"") + name + "\"/><value v=\"" + value + "\"/></option>";
}

// Graphs of 8 image inputs, 40 value inputs, 4 outputs, 10 presets of 20
// inputs each and 20 filter nodes, until the text reaches the size.
QByteArray infoBenchPackage(qsizetype size)
{
    static const char* const filters[] = {"blend", "levels", "blur", "uniform", "hsl"};
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"info\"/>"
                     "<formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
                     "<fileUID v=\"{00000000-0000-4000-8000-000000000003}\"/><versionUID v=\"0\"/>"
                     "<dependencies/><content>";
    std::uint32_t uid = 1000;
    // The size is tested only between graphs, so the text ends past the target by up to one graph
    // plus the closing tags. The second condition gives one complete graph even for a size of 0.
    for (int graph = 0; xml.size() < size || graph == 0; ++graph) {
        // One graph uses 93 uids: itself, 48 inputs, 4 outputs and two for each of 20 nodes. The
        // first graph is 1001, its inputs 1002 to 1049, its outputs 1050 to 1053 and its nodes
        // 1054 to 1093, so the second graph is 1094.
        const std::uint32_t graphUid = ++uid;
        xml += "\n<graph><identifier v=\"graph" + QByteArray::number(graph) + "\"/><uid v=\""
               + QByteArray::number(graphUid) + "\"/><attributes><label v=\"Graph " + QByteArray::number(graph)
               + "\"/><description v=\"A generated graph.\"/><author v=\"bench\"/></attributes><paraminputs>";
        // Taken before any input is written; the presets below count from it. Adding an input or
        // changing the order here means changing their offset too.
        const std::uint32_t firstInput = uid + 1;
        for (int i = 0; i < 8; ++i)
            xml += infoBenchInput("image" + QByteArray::number(i), ++uid, (i % 2) ? 2 : 1, {}, {}, true);
        for (int i = 0; i < 40; ++i) {
            const QByteArray name = "value" + QByteArray::number(i);
            switch (i % 4) {
            case 0:
                // The digits of i are put after "0.", so the default stays inside the min and max
                // options: input 4 gets 0.4 and input 12 gets 0.12.
                xml += infoBenchInput(name, ++uid, 256, "<constantValueFloat1 v=\"0." + QByteArray::number(i) + "\"/>",
                                      infoBenchOption("min", "0") + infoBenchOption("max", "1")
                                          + infoBenchOption("step", "0.01") + infoBenchOption("clamp", "on"),
                                      false);
                break;
            case 1:
                xml += infoBenchInput(name, ++uid, 16, "<constantValueInt1 v=\"" + QByteArray::number(i) + "\"/>",
                                      infoBenchOption("parameters", "2;0;Linear;1;Smooth"), false);
                break;
            case 2:
                xml += infoBenchInput(name, ++uid, 2048, "<constantValueFloat4 v=\"1 0.5 0.25 1\"/>",
                                      infoBenchOption("label0", "R") + infoBenchOption("label1", "G")
                                          + infoBenchOption("label2", "B") + infoBenchOption("label3", "A"),
                                      false);
                break;
            default:
                xml += infoBenchInput(name, ++uid, 4, "<constantValueBool v=\"1\"/>", {}, false);
                break;
            }
        }
        xml += "</paraminputs><graphOutputs>";
        const std::uint32_t firstOutput = uid + 1;
        for (int i = 0; i < 4; ++i)
            xml += "<graphoutput><identifier v=\"output" + QByteArray::number(i) + "\"/><uid v=\""
                   + QByteArray::number(++uid) + "\"/></graphoutput>";
        xml += "</graphOutputs><compNodes>";
        // 0 stands for no previous node, which cannot clash with a real uid because the counter
        // starts at 1000.
        std::uint32_t previousNode = 0;
        for (int node = 0; node < 20; ++node) {
            const std::uint32_t nodeUid = ++uid;
            const std::uint32_t nodeOutput = ++uid;
            xml += "<compNode><uid v=\"" + QByteArray::number(nodeUid) + "\"/>";
            // The first node of a graph has no connection. Every later one refers to the uid of
            // the node before it, not to that node's output uid, which gives one chain of 20.
            if (previousNode)
                xml += "<connections><connection><identifier v=\"source\"/><connRef v=\""
                       + QByteArray::number(previousNode) + "\"/></connection></connections>";
            xml += "<compOutputs><compOutput><uid v=\"" + QByteArray::number(nodeOutput)
                   + "\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation><compFilter><filter v=\""
                   + filters[node % 5] + "\"/><parameters/></compFilter></compImplementation></compNode>";
            previousNode = nodeUid;
        }
        xml += "</compNodes><baseParameters/><root><rootOutputs>";
        for (int i = 0; i < 4; ++i)
            xml += "<rootOutput><output v=\"" + QByteArray::number(firstOutput + std::uint32_t(i))
                   + "\"/><format v=\"0\"/><usertag v=\"\"/></rootOutput>";
        xml += "</rootOutputs></root><mvxpresets>";
        for (int preset = 0; preset < 10; ++preset) {
            xml += "<mvxpreset><label v=\"Preset " + QByteArray::number(preset) + "\"/><usertags v=\"tag\"/><presetinputs>";
            for (int i = 0; i < 20; ++i) {
                // Skips the 8 image inputs and takes every second value input. For i = 3 this is
                // value6 at firstInput + 14; 6 % 4 is 2, so it was declared with type 2048, and
                // the odd i below writes a Float4 of that type. Even i lands on the type 256
                // inputs in the same way.
                const std::uint32_t inputUid = firstInput + 8 + std::uint32_t(i * 2);
                xml += "<presetinput><uid v=\"" + QByteArray::number(inputUid) + "\"/><identifier v=\"value"
                       + QByteArray::number(i * 2) + "\"/><paramValue>"
                       + ((i % 2) ? QByteArray("<constantValueFloat4 v=\"0 0 1 1\"/>")
                                  : "<constantValueFloat1 v=\"0." + QByteArray::number(preset) + "\"/>")
                       + "</paramValue><type v=\"" + ((i % 2) ? "2048" : "256") + "\"/></presetinput>";
            }
            xml += "</presetinputs></mvxpreset>";
        }
        xml += "</mvxpresets></graph>";
    }
    xml += "</content></package>\n";
    return xml;
}

// Tokens are read and dropped, so the time is that of parsing alone. atEnd() also turns true on a
// parse error, which is why hasError() has to tell a complete read from a broken one.
bool bareStreamRead(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&in);
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

bool runInfo(const QString& report)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The child gets a home folder inside the temporary one, so settings or caches it looks up
    // through HOME are not the user's own.
    environment.insert(QStringLiteral("HOME"), g_infoDir->filePath(QStringLiteral("home")));
    QProcess process;
    process.setProcessEnvironment(environment);
    // QProcess truncates the file at each start, so it holds the report of the latest run only.
    // Writing straight to a file also keeps this process from having to drain a pipe while the
    // time is taken.
    process.setStandardOutputFile(report);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(QStringLiteral(KESTRUNE_BINARY_DIR "/app/kestrune"), {QStringLiteral("info"), g_infoPackage});
    // Waits up to ten minutes. The order matters: the exit status means something only once the
    // process has finished, and the exit code only if it did not crash. A program that cannot be
    // started also ends up as false here.
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_InfoAgainstBareStreamRead(benchmark::State& state)
{
    const QString report = g_infoDir->filePath(QStringLiteral("report.txt"));
    if (!runPaired(state, {"kestrune info failed", [&] { return runInfo(report); }},
                   {"stream read failed", [] { return bareStreamRead(g_infoPackage); }}, g_info))
        return;
    // Counts the package once per iteration, although both sides of a pair read it.
    state.SetBytesProcessed(state.iterations() * g_infoPackageBytes);
    state.counters["report_bytes"] = static_cast<double>(QFile(report).size());
}

// Registered during static initialization, before main has made the package, so nothing here may
// depend on the globals yet. The fixed count keeps the library from choosing its own number of
// these slow iterations.
BENCHMARK(BM_InfoAgainstBareStreamRead)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Lives until main returns and then removes its contents. g_infoDir points at this local, so
    // benchmarks may run only inside main.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    g_infoDir = &dir;
    g_infoPackage = keptDataFolder(argc, argv, dir.filePath(QStringLiteral("data"))) + QStringLiteral("/info.mvx");
    g_infoPackageBytes = writeFile(g_infoPackage, infoBenchPackage(50 << 20));
    std::printf("info input: %lld bytes\n", static_cast<long long>(g_infoPackageBytes));

    runBenchmarks(argc, argv);

    // Empty when no pair was timed, for example when a filter on the command line left the
    // benchmark out; there is then no median to take.
    if (!g_info.empty()) {
        // The median over the pairs, not the quotient of the two best times printed beside it, so
        // the three figures need not agree exactly. A missed target changes the printed word, not
        // the exit code.
        const double ratio = medianRatio(g_info);
        std::printf("info: best %.3f s, bare stream read best %.3f s; ratio (median of paired runs) %.2f "
                    "(target <= 2): %s\n",
                    best(g_info, &PairedTimes::ours), best(g_info, &PairedTimes::reference), ratio,
                    ratio <= 2 ? "met" : "MISSED");
    }
    return 0;
}
