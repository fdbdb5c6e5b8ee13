// The kestrune program's `edit` against `kestrune update` of the same file:
// - `edit --set-default-value` with 100 arguments on a generated package of
//   1,000 graphs (each with 100 value inputs and a chain of 40 nodes)
//   (target: within 3x);
// - `edit` with no option of a package whose bitmap node reads one linked
//   8192 x 8192 PNG: time and peak resident memory (targets: each within
//   1.5x; an edit that changes nothing decodes no image).
// - `edit` of 20,000 one-graph packages in one run: peak resident memory
//   (target: within 1.5x of `update`'s over the same inputs; a run holds
//   one input's controllers at a time).
// Prints the ratios after the benchmarks. The program is the one built
// beside this benchmark (KESTRUNE_BINARY_DIR/app/kestrune).
#include "bench/support/BenchSupport.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace Ptv::Bench;

namespace {

// Points at the QTemporaryDir that main keeps on its stack. main sets it before the benchmarks
// run, and the environment helper and the benchmark functions dereference it without a check, so
// they must only run while main is active.
QTemporaryDir* g_editDir = nullptr;
QString g_editPackage;
qint64 g_editPackageBytes = 0;
// Timing pairs that the first benchmark collects through runPaired and main reads afterwards.
// While a vector like this is empty, main prints no result for its benchmark.
std::vector<PairedTimes> g_edit;
QString g_imagePackage;
std::vector<PairedTimes> g_imageEdit;
// Largest peaks seen so far, in bytes, with edit and update kept apart. Zero means nothing has
// been measured, which is why main checks the update value before dividing by it.
qint64 g_imageEditPeak = 0;
qint64 g_imageUpdatePeak = 0;
// Paths of the generated one-graph packages, filled by main before the benchmarks start and handed
// whole to both commands.
QStringList g_manyPackages;
std::vector<PairedTimes> g_manyEdit;
qint64 g_manyEditPeak = 0;
qint64 g_manyUpdatePeak = 0;

constexpr int manyPackages = 20000;

// These sizes multiply: 1,000 graphs give 100,000 value inputs, 40,000 filter nodes and 1,000
// output nodes. The input count also sets how many names the benchmark passes to edit, so changing
// it alters the file and the command line together.
constexpr int editBenchGraphs = 1000;
constexpr int editBenchInputs = 100;
constexpr int editBenchNodes = 40;

// Builds the large package in memory as one string. Identifiers come from a single running
// counter, so no two elements in the file share one, and the connections can refer back to nodes
// already written.
QByteArray editBenchPackage()
{
    static const char* const filters[] = {"blend", "levels", "blur", "uniform", "hsl"};
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"edit\"/>"
                     "<formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
                     "<fileUID v=\"{00000000-0000-4000-8000-000000000022}\"/><versionUID v=\"0\"/>"
                     "<dependencies/><content>";
    // Incremented before each use, so the first identifier is 1001. A graph takes 183 of them:
    // itself, 100 inputs, its output, two for each of 40 nodes, and the output node. Graph 0 thus
    // uses 1001 to 1183 and graph 1 starts at 1184.
    std::uint32_t uid = 1000;
    for (int graph = 0; graph < editBenchGraphs; ++graph) {
        xml += "\n<graph><identifier v=\"graph" + QByteArray::number(graph) + "\"/><uid v=\""
               + QByteArray::number(++uid) + "\"/><paraminputs>";
        // Input names repeat from graph to graph, so "value7" occurs 1,000 times in the file. The
        // defaults cycle from 0.0 to 0.9, inside the slider's 0 to 1 range: input 37 gets 0.7.
        // None equals the 0.75 that the benchmark sets, so no assignment matches a value already
        // there.
        for (int i = 0; i < editBenchInputs; ++i)
            xml += "<paraminput><identifier v=\"value" + QByteArray::number(i) + "\"/><uid v=\""
                   + QByteArray::number(++uid) + "\"/><type v=\"256\"/><defaultValue><constantValueFloat1 v=\"0."
                   + QByteArray::number(i % 10) + "\"/></defaultValue><defaultWidget><name v=\"slider\"/><options>"
                   + "<option><name v=\"min\"/><value v=\"0\"/></option><option><name v=\"max\"/><value v=\"1\"/>"
                   + "</option></options></defaultWidget></paraminput>";
        xml += "</paraminputs><graphOutputs>";
        // Kept in a variable because three places must agree on it: the graph's declared output,
        // the bridge node that feeds it, and the root output at the end of the graph.
        const std::uint32_t output = ++uid;
        xml += "<graphoutput><identifier v=\"output\"/><uid v=\"" + QByteArray::number(output)
               + "\"/></graphoutput></graphOutputs><compNodes>";
        // Zero stands for "no node yet". It cannot clash with a real identifier, since those start
        // at 1001. Both variables are reset for each graph, so a chain never reaches into the
        // previous graph.
        std::uint32_t previousNode = 0;
        std::uint32_t previousOutput = 0;
        for (int node = 0; node < editBenchNodes; ++node) {
            const std::uint32_t nodeUid = ++uid;
            const std::uint32_t nodeOutput = ++uid;
            xml += "<compNode><uid v=\"" + QByteArray::number(nodeUid) + "\"/>";
            // The first node of a chain has no predecessor and gets no connection. Later ones read
            // the node before: in graph 0, node 1 connects to node 1103 and its output 1104.
            if (previousNode)
                xml += "<connections><connection><identifier v=\"input1\"/><connRef v=\""
                       + QByteArray::number(previousNode) + "\"/><connRefOutput v=\""
                       + QByteArray::number(previousOutput) + "\"/></connection></connections>";
            // The modulus must equal the number of entries in the filter table. Node 7, for
            // example, becomes "blur", since 7 % 5 is 2.
            xml += "<compOutputs><compOutput><uid v=\"" + QByteArray::number(nodeOutput)
                   + "\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation><compFilter><filter v=\""
                   + filters[node % 5] + "\"/><parameters/></compFilter></compImplementation></compNode>";
            previousNode = nodeUid;
            previousOutput = nodeOutput;
        }
        // Closes the chain: after the loop the two variables still name the last filter node, and
        // the bridge node joins it to the graph's output.
        xml += "<compNode><uid v=\"" + QByteArray::number(++uid) + "\"/><connections><connection><identifier "
               "v=\"inputNodeOutput\"/><connRef v=\"" + QByteArray::number(previousNode) + "\"/><connRefOutput v=\""
               + QByteArray::number(previousOutput) + "\"/></connection></connections><compImplementation>"
               "<compOutputBridge><output v=\"" + QByteArray::number(output)
               + "\"/></compOutputBridge></compImplementation></compNode>";
        xml += "</compNodes><baseParameters/><root><rootOutputs><rootOutput><output v=\"" + QByteArray::number(output)
               + "\"/><format v=\"0\"/><usertag v=\"\"/></rootOutput></rootOutputs></root></graph>";
    }
    xml += "</content></package>\n";
    return xml;
}

// The side is large so that decoding shows up in the memory figure: 8192 x 8192 is 67,108,864
// pixels, or 256 MiB at four bytes per pixel.
constexpr int imageBenchSide = 8192;

// One graph whose bitmap node reads the package's resource "wood", linked
// to "wood.png" beside the package (its own package named as dependency 5).
QByteArray imageBenchPackage()
{
    // The references have to match by hand. The 5 in the pkg path is the dependency's uid, "wood"
    // is the resource's identifier, node 202 reads output 201 of node 200, and 101 is the graph
    // output. The file path is relative, so main must write wood.png into the package's own
    // folder.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"linked\"/>"
           "<formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
           "<fileUID v=\"{00000000-0000-4000-8000-000000000023}\"/><versionUID v=\"0\"/><dependencies>"
           "<dependency><filename v=\"?himself\"/><uid v=\"5\"/><type v=\"package\"/><fileUID v=\"0\"/>"
           "<versionUID v=\"0\"/></dependency></dependencies><content>"
           "<graph><identifier v=\"g\"/><uid v=\"100\"/><graphOutputs><graphoutput><identifier v=\"out\"/>"
           "<uid v=\"101\"/></graphoutput></graphOutputs><compNodes>"
           "<compNode><uid v=\"200\"/><compOutputs><compOutput><uid v=\"201\"/><comptype v=\"1\"/></compOutput>"
           "</compOutputs><compImplementation><compFilter><filter v=\"bitmap\"/><parameters><parameter>"
           "<name v=\"bitmapresourcepath\"/><paramValue><constantValueString v=\"pkg:///wood?dependency=5\"/>"
           "</paramValue></parameter></parameters></compFilter></compImplementation></compNode>"
           "<compNode><uid v=\"202\"/><connections><connection><identifier v=\"inputNodeOutput\"/>"
           "<connRef v=\"200\"/><connRefOutput v=\"201\"/></connection></connections><compImplementation>"
           "<compOutputBridge><output v=\"101\"/></compOutputBridge></compImplementation></compNode>"
           "</compNodes><baseParameters/><root><rootOutputs><rootOutput><output v=\"101\"/><format v=\"0\"/>"
           "<usertag v=\"\"/></rootOutput></rootOutputs></root></graph>"
           "<resource><identifier v=\"wood\"/><uid v=\"300\"/><type v=\"bitmap\"/><format v=\"PNG\"/>"
           "<filepath v=\"wood.png\"/></resource></content></package>\n";
}

QProcessEnvironment editBenchEnvironment()
{
    // Starts from the inherited environment and replaces only HOME, so whatever the program looks
    // up through that variable resolves inside the temporary directory and not in the user's own
    // home. filePath only composes the name; it does not create the folder.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), g_editDir->filePath(QStringLiteral("home")));
    return environment;
}

bool runEditBenchCommand(const QStringList& arguments)
{
    // KESTRUNE_BINARY_DIR has to be a string literal, because it is joined to the rest of the path
    // at compile time.
    return runProgram(QStringLiteral(KESTRUNE_BINARY_DIR "/app/kestrune"), arguments, editBenchEnvironment());
}

// Runs the command, keeping the largest peak resident memory in `peak`.
bool runMeasuredEditBenchCommand(const QStringList& arguments, qint64& peak)
{
    // Starts at zero so that a run which reports no figure leaves the maximum as it was.
    qint64 measured = 0;
    const bool ran = runProgramMeasured(QStringLiteral(KESTRUNE_BINARY_DIR "/app/kestrune"), arguments,
                                        editBenchEnvironment(), &measured);
    // The peak only grows and is updated before the result is returned, so a failed run can raise
    // it too. After runs of 300 MB and 280 MB it stays at 300 MB.
    peak = std::max(peak, measured);
    return ran;
}

void BM_EditDefaultValuesAgainstUpdate(benchmark::State& state)
{
    // Both commands write to this same folder, so they differ only in the subcommand and the
    // options.
    const QString output = g_editDir->filePath(QStringLiteral("out"));
    QStringList edit{QStringLiteral("edit"), g_editPackage, QStringLiteral("--output-path"), output};
    for (int i = 0; i < editBenchInputs; ++i)
        edit << QStringLiteral("--set-default-value") << QStringLiteral("value%1@0.75").arg(i);
    const QStringList update{QStringLiteral("update"), g_editPackage, QStringLiteral("--output-path"), output};
    if (!runPaired(state, {"kestrune edit failed", [&] { return runEditBenchCommand(edit); }},
                   {"kestrune update failed", [&] { return runEditBenchCommand(update); }}, g_edit))
        return;
    // Reached only when the paired runs succeeded. The count covers the input package once per
    // iteration, not the output.
    state.SetBytesProcessed(state.iterations() * g_editPackageBytes);
}

// Manual time means the library reports the times handed to it instead of clocking the loop
// itself. The fixed count keeps it from choosing its own number of iterations, each of which
// launches whole processes.
BENCHMARK(BM_EditDefaultValuesAgainstUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_NoOpEditOfALinkedImageAgainstUpdate(benchmark::State& state)
{
    // With no option besides the output path, edit has nothing to change, so both commands get
    // equivalent arguments.
    const QString output = g_editDir->filePath(QStringLiteral("image-out"));
    const QStringList edit{QStringLiteral("edit"), g_imagePackage, QStringLiteral("--output-path"), output};
    const QStringList update{QStringLiteral("update"), g_imagePackage, QStringLiteral("--output-path"), output};
    runPaired(state, {"kestrune edit failed", [&] { return runMeasuredEditBenchCommand(edit, g_imageEditPeak); }},
              {"kestrune update failed", [&] { return runMeasuredEditBenchCommand(update, g_imageUpdatePeak); }},
              g_imageEdit);
}

BENCHMARK(BM_NoOpEditOfALinkedImageAgainstUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

void BM_EditOfManyPackagesAgainstUpdate(benchmark::State& state)
{
    const QString output = g_editDir->filePath(QStringLiteral("many-out"));
    // The 20,000 paths travel on one command line, so the length of the data folder counts 20,000
    // times towards the system's limit on argument size.
    const QStringList edit =
        QStringList{QStringLiteral("edit"), QStringLiteral("--output-path"), output} + g_manyPackages;
    const QStringList update =
        QStringList{QStringLiteral("update"), QStringLiteral("--output-path"), output} + g_manyPackages;
    runPaired(state, {"kestrune edit failed", [&] { return runMeasuredEditBenchCommand(edit, g_manyEditPeak); }},
              {"kestrune update failed", [&] { return runMeasuredEditBenchCommand(update, g_manyUpdatePeak); }},
              g_manyEdit);
}

// With a single iteration, the peaks are not a maximum over repeated iterations as in the image
// benchmark.
BENCHMARK(BM_EditOfManyPackagesAgainstUpdate)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Deletes its contents when main returns, so results that must outlive the run have to be
    // printed or kept elsewhere.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Must come before runBenchmarks, since the commands take their HOME and output paths from it.
    g_editDir = &dir;
    g_editPackage = keptDataFolder(argc, argv, dir.filePath(QStringLiteral("data"))) + QStringLiteral("/edit.mvx");
    g_editPackageBytes = writeFile(g_editPackage, editBenchPackage());
    std::printf("edit input: %d graphs, %lld bytes\n", editBenchGraphs, static_cast<long long>(g_editPackageBytes));
    const QString imageFolder = keptDataFolder(argc, argv, dir.filePath(QStringLiteral("data"))) + QStringLiteral("/image");
    g_imagePackage = imageFolder + QStringLiteral("/linked.mvx");
    writeFile(g_imagePackage, imageBenchPackage());
    const qint64 imageBytes =
        writeFile(imageFolder + QStringLiteral("/wood.png"), pngImage(imageBenchSide, imageBenchSide));
    std::printf("linked image: %d x %d PNG, %lld bytes\n", imageBenchSide, imageBenchSide,
                static_cast<long long>(imageBytes));

    const QString manyFolder = keptDataFolder(argc, argv, dir.filePath(QStringLiteral("data"))) + QStringLiteral("/many");
    // The packages differ only in the name, p0 to p19999, used for the file, the package and the
    // graph. Their uids repeat, which leaves them unique only within a file.
    for (int i = 0; i < manyPackages; ++i) {
        const QByteArray name = "p" + QByteArray::number(i);
        const QString path = manyFolder + QStringLiteral("/%1.mvx").arg(QString::fromLatin1(name));
        writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"" + name
                            + "\"/><formatVersion v=\"1.1.0.202501\"/><updaterVersion v=\"1.1.0.202501\"/>"
                              "<fileUID v=\"{00000000-0000-4000-8000-000000000024}\"/><versionUID v=\"0\"/>"
                              "<dependencies/><content><graph><identifier v=\"" + name
                            + "\"/><uid v=\"100\"/><paraminputs>"
                              "<paraminput><identifier v=\"value\"/><uid v=\"102\"/><type v=\"256\"/>"
                              "<defaultValue><constantValueFloat1 v=\"0.5\"/></defaultValue><defaultWidget>"
                              "<name v=\"\"/><options/></defaultWidget></paraminput></paraminputs><graphOutputs>"
                              "<graphoutput><identifier v=\"out\"/><uid v=\"101\"/></graphoutput></graphOutputs>"
                              "<compNodes><compNode><uid v=\"200\"/><compOutputs><compOutput><uid v=\"201\"/>"
                              "<comptype v=\"1\"/></compOutput></compOutputs><compImplementation><compFilter>"
                              "<filter v=\"uniform\"/><parameters/></compFilter></compImplementation></compNode>"
                              "<compNode><uid v=\"202\"/><connections><connection><identifier "
                              "v=\"inputNodeOutput\"/><connRef v=\"200\"/><connRefOutput v=\"201\"/></connection>"
                              "</connections><compImplementation><compOutputBridge><output v=\"101\"/>"
                              "</compOutputBridge></compImplementation></compNode></compNodes><baseParameters/>"
                              "<root><rootOutputs><rootOutput><output v=\"101\"/><format v=\"0\"/>"
                              "<usertag v=\"\"/></rootOutput></rootOutputs></root></graph></content></package>\n");
        g_manyPackages.append(path);
    }
    std::printf("many packages: %d one-graph packages\n", manyPackages);

    // The inputs must be on disk and their globals set by now; the reports below read what the
    // benchmarks leave behind.
    runBenchmarks(argc, argv);

    // The printed ratio is the median over pairs, so it need not equal the quotient of the two
    // best times. Pairs of 2.0/1.0, 2.4/0.8 and 2.2/1.0 seconds give ratios 2, 3 and 2.2: the
    // median is 2.2, while the bests give 2.0/0.8 = 2.5.
    if (!g_edit.empty()) {
        const double ratio = medianRatio(g_edit);
        std::printf("edit --set-default-value x%d: best %.3f s, update best %.3f s; ratio (median of paired runs) "
                    "%.2f (target <= 3): %s\n",
                    editBenchInputs, best(g_edit, &PairedTimes::ours), best(g_edit, &PairedTimes::reference), ratio,
                    ratio <= 3 ? "met" : "MISSED");
    }
    // The second condition keeps the memory division from a zero divisor. Both ratios must hold
    // for "met", and the limit itself passes: peaks of 900 MB and 600 MB give exactly 1.5.
    if (!g_imageEdit.empty() && g_imageUpdatePeak > 0) {
        const double ratio = medianRatio(g_imageEdit);
        const double memory = static_cast<double>(g_imageEditPeak) / static_cast<double>(g_imageUpdatePeak);
        std::printf("no-op edit of a linked %d x %d PNG: best %.3f s, peak %lld bytes; update best %.3f s, peak "
                    "%lld bytes; time ratio (median of paired runs) %.2f, memory ratio %.2f (targets <= 1.5): %s\n",
                    imageBenchSide, imageBenchSide, best(g_imageEdit, &PairedTimes::ours),
                    static_cast<long long>(g_imageEditPeak), best(g_imageEdit, &PairedTimes::reference),
                    static_cast<long long>(g_imageUpdatePeak), ratio, memory,
                    ratio <= 1.5 && memory <= 1.5 ? "met" : "MISSED");
    }
    // Only memory is judged here; the best times are printed for information.
    if (!g_manyEdit.empty() && g_manyUpdatePeak > 0) {
        const double memory = static_cast<double>(g_manyEditPeak) / static_cast<double>(g_manyUpdatePeak);
        std::printf("edit of %d one-graph packages: best %.3f s, peak %lld bytes; update best %.3f s, peak %lld "
                    "bytes; memory ratio %.2f (target <= 1.5): %s\n",
                    manyPackages, best(g_manyEdit, &PairedTimes::ours), static_cast<long long>(g_manyEditPeak),
                    best(g_manyEdit, &PairedTimes::reference), static_cast<long long>(g_manyUpdatePeak), memory,
                    memory <= 1.5 ? "met" : "MISSED");
    }
    // A missed target appears only in the printed text. The exit status stays 0, so a script has
    // to look for "MISSED" in the output.
    return 0;
}
