// Commands of the kestrune program on bulk inputs, run inside this process
// through the program's own application object, so that the instructions
// of the timed run can be counted:
//  - instantiate: `instantiate` of a graph with N outputs (each with a root
//    output) and N value inputs, which become N output nodes and N exposed
//    parameters of the new graph;
//  - load-instances: `update` of a package whose graph holds N instances of
//    one graph of a dependency (every instance follows that graph);
//  - export-udim: `export` of a package with N tiled resources whose tiles
//    (two each) lie side by side in one folder;
//  - instantiate-value-inputs: `instantiate` of a graph with N value inputs
//    and no output, which become N exposed parameters of the new graph;
//  - export-chain: `export` of a package at the head of a chain of N
//    packages, each depending on the next (every dependency is new when
//    found, N levels deep);
//  - insert-presets: `edit --insert-mvxprs` of a presets file of N presets
//    (four inputs each) into a graph with four value inputs;
//  - insert-preset-inputs: the same with one preset of N inputs into a graph
//    with N value inputs;
//  - the options that name items of a graph, one option per item, each
//    with the names front first (-front), back first (-back) and from the
//    middle outwards (-middle), so that neither a walk from one end nor a
//    list shifted at each removal goes unseen:
//    - set-default-values: `edit --set-default-value` of each of the N
//      value inputs of a graph;
//    - remove-outputs: `edit --remove-output` of each of the N outputs of
//      a graph (each with its output node); remove-outputs-shuffled in an
//      order shuffled with a fixed seed; remove-outputs-instanced the same
//      with `instantiate`, each output left out of the new graph;
//    - switch-to-constants: `edit --switch-to-constant` of each of the N
//      value inputs of a graph (each read by a function of a parameter of a
//      node of its own, which becomes a constant);
//    - connect-inputs: `instantiate --connect-input` of each of the N image
//      inputs of a graph;
//    - hide-parameters: `instantiate --hide-parameter` of each of the N
//      value inputs of a graph;
//    - remove-presets: `edit --remove-preset` of each of the N presets of a
//      graph; remove-presets-instanced the same with `instantiate`, each
//      preset left out of the new graph;
//    - connect-images: `edit --connect-image` of each of the N image inputs
//      of a graph (each with its input node read by a node of its own),
//      each input node replaced by a bitmap and a transformation node;
//      connect-images-instanced the same with `instantiate`, each image
//      linked to the instance;
//    - insert-preset-files: `edit --insert-mvxprs` of N presets files, each
//      holding one preset of one of the N value inputs of a graph;
//    - update-inputs, edit-inputs, export-inputs, info-inputs: `update`,
//      `edit`, `export` and `info` of N packages named as inputs;
//    - aliases: `update` of a package of N bitmap resources, each in a
//      folder of its own named by an `--alias` of its own;
//    - preserve-aliases: `export` of a package of N bitmap files, each in a
//      folder of its own named by an `--alias` of its own, every alias
//      kept by a `--preserve-alias` of its own;
//  - merge-instances: `instantiate --output-merge` of N packages into one
//    new output, every input's graph of one name (each merged graph takes a
//    name of its own among the N before it);
//  - merge-edits: `edit --output-merge` of N packages into one existing
//    output, each graph of one name reading a resource of one name and
//    instancing a sibling graph of its package (each merge copies a
//    resource, names both anew and adds a dependency to the output).
// Each must stay linear: the time for 10N within 12 times the time for N.
// The timed region is the command's run (loading, the command's work and
// saving); writing the inputs and building the application are outside.
// A command runs once per process, so each time comes from a run of this
// program with `--once=CASE:N`, which prints the seconds of its run.
//
// Run: bench_bulk_commands                 (the summary: best of three runs at N and 10N)
//      bench_bulk_commands --once=CASE:N   (one run, for bench/instruction-ratios.sh)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "app/Exporter.h"
#include "app/Informer.h"
#include "app/KestruneApplication.h"
#include "app/Updater.h"
#include "app/edit/Editor.h"
#include "app/edit/GraphParametersEditor.h"
#include "app/edit/Instantiator.h"
#include "app/edit/Specializator.h"

#include "bench/support/BenchSupport.h"

namespace {

int g_argc = 0;
char** g_argv = nullptr;

const QByteArray currentVersion = "1.1.0.202501";

QByteArray number(qint64 value)
{
    return QByteArray::number(value);
}

/// The order the options name the items 0..n-1 in.
enum class Naming { Front, Back, Middle, Shuffled };

std::vector<int> namingOrder(int n, Naming naming)
{
    std::vector<int> order;
    order.reserve(std::size_t(n));
    if (naming == Naming::Middle) {
        // The middle one, then its neighbours on either side in turn.
        const int middle = n / 2;
        order.push_back(middle);
        for (int step = 1; int(order.size()) < n; ++step) {
            if (middle - step >= 0)
                order.push_back(middle - step);
            if (middle + step < n)
                order.push_back(middle + step);
        }
        return order;
    }
    for (int i = 0; i < n; ++i)
        order.push_back(naming == Naming::Back ? n - 1 - i : i);
    if (naming == Naming::Shuffled)
        std::shuffle(order.begin(), order.end(), std::mt19937(1));
    return order;
}

/// One option per item, in the order of the naming, its value made from the
/// item's index.
void appendNamed(QStringList& arguments, const QString& option, int n, Naming naming,
                 const std::function<QString(int)>& value)
{
    for (const int i : namingOrder(n, naming))
        arguments << option << value(i);
}

QByteArray packageXml(const QByteArray& identifier, const QByteArray& dependencies, const QByteArray& content)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"" + identifier +
           "\"/><formatVersion v=\"" + currentVersion + "\"/><updaterVersion v=\"" + currentVersion +
           "\"/><fileUID v=\"{00000000-0000-4000-8000-000000000033}\"/><versionUID v=\"0\"/><dependencies>" +
           dependencies + "</dependencies><content>" + content + "</content></package>\n";
}

QByteArray valueInputXml(const QByteArray& identifier, std::uint32_t uid)
{
    return "<paraminput><identifier v=\"" + identifier + "\"/><uid v=\"" + number(uid) +
           "\"/><type v=\"256\"/><defaultValue><constantValueFloat1 v=\"0.5\"/></defaultValue>"
           "<defaultWidget><name v=\"\"/><options/></defaultWidget></paraminput>";
}

/// Runs the program's command line (without the program name) in this
/// process; false when it did not exit with 0. Prints the seconds of the
/// run.
bool runCommand(const QString& folder, const QStringList& arguments)
{
    // The program's settings and temporary files stay in the folder.
    qputenv("HOME", QDir(folder).filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(folder).filePath(QStringLiteral("home/.config")).toLocal8Bit());
    qputenv("TMPDIR", QDir(folder).filePath(QStringLiteral("tmp")).toLocal8Bit());
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("tmp")));
    QDir::setCurrent(folder);

    int code = 1;
    double seconds = 0;
    {
        KestruneApplication application(g_argc, g_argv);
        application.addCommand<ProgramCommand::Editor>();
        application.addCommand<ProgramCommand::Exporter>();
        application.addCommand<ProgramCommand::GraphParametersEditor>();
        application.addCommand<ProgramCommand::Informer>();
        application.addCommand<ProgramCommand::Instantiator>();
        application.addCommand<ProgramCommand::Specializator>();
        application.addCommand<ProgramCommand::Updater>();
        const QStringList line = QStringList{QStringLiteral("kestrune"), QStringLiteral("--quiet")} + arguments;
        Ptv::Bench::TimedRegion run;
        code = application.programOptions().run(line);
        seconds = run.seconds();
    }
    std::printf("%.6f\n", seconds);
    std::fflush(stdout);
    if (code != 0)
        std::fprintf(stderr, "kestrune %s exited with %d\n", qPrintable(arguments.join(QLatin1Char(' '))), code);
    return code == 0;
}

/// A graph of n outputs (with root outputs) and n value inputs, instantiated.
void instantiate(int n)
{
    QTemporaryDir folder;
    QByteArray inputs;
    QByteArray outputs;
    QByteArray roots;
    for (int i = 0; i < n; ++i) {
        inputs += valueInputXml("value" + number(i), std::uint32_t(1000 + i));
        const QByteArray uid = number(1000 + n + i);
        outputs += "<graphoutput><identifier v=\"output" + number(i) + "\"/><uid v=\"" + uid + "\"/></graphoutput>";
        roots += "<rootOutput><output v=\"" + uid + "\"/><format v=\"" + number(i % 3) +
                 "\"/><usertag v=\"\"/></rootOutput>";
    }
    const QByteArray graph = "<graph><identifier v=\"big\"/><uid v=\"100\"/><paraminputs>" + inputs +
                             "</paraminputs><graphOutputs>" + outputs +
                             "</graphOutputs><compNodes/><baseParameters/><root><rootOutputs>" + roots +
                             "</rootOutputs></root></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("big.mvx")), packageXml("big", {}, graph));
    if (!runCommand(folder.path(), {QStringLiteral("instantiate"), QStringLiteral("big.mvx")}))
        std::exit(1);
}

/// A graph of n value inputs and no output, instantiated.
void instantiateValueInputs(int n)
{
    QTemporaryDir folder;
    QByteArray inputs;
    for (int i = 0; i < n; ++i)
        inputs += valueInputXml("value" + number(i), std::uint32_t(1000 + i));
    const QByteArray graph = "<graph><identifier v=\"wide\"/><uid v=\"100\"/><paraminputs>" + inputs +
                             "</paraminputs><graphOutputs/><compNodes/><baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("wide.mvx")), packageXml("wide", {}, graph));
    if (!runCommand(folder.path(), {QStringLiteral("instantiate"), QStringLiteral("wide.mvx")}))
        std::exit(1);
}

/// A chain of n packages, each depending on the next, exported from its
/// head.
void exportChain(int n)
{
    QTemporaryDir folder;
    const QByteArray graph = "<graph><identifier v=\"g\"/><uid v=\"100\"/><graphOutputs/><compNodes/>"
                             "<baseParameters/><root/></graph>";
    for (int i = 0; i < n; ++i) {
        const QByteArray dependency = i + 1 < n ? "<dependency><filename v=\"p" + number(i + 1) +
                                                      ".mvx\"/><uid v=\"7\"/><type v=\"package\"/><fileUID v=\"0\"/>"
                                                      "<versionUID v=\"0\"/></dependency>"
                                                : QByteArray();
        Ptv::Bench::writeFile(folder.filePath(QStringLiteral("chain/p%1.mvx").arg(i)),
                              packageXml("p" + number(i), dependency, graph));
    }
    if (!runCommand(folder.path(), {QStringLiteral("export"), QStringLiteral("chain/p0.mvx"),
                                    QStringLiteral("--output-path"), QStringLiteral("out")}))
        std::exit(1);
}

/// A graph holding n instances of one graph of a dependency, updated.
void loadInstances(int n)
{
    QTemporaryDir folder;
    const QByteArray library =
        "<graph><identifier v=\"g\"/><uid v=\"100\"/><paraminputs>" + valueInputXml("amount", 101) +
        "<paraminput><identifier v=\"img\"/><uid v=\"102\"/><isConnectable v=\"1\"/><type v=\"1\"/>"
        "<defaultWidget><name v=\"\"/><options/></defaultWidget></paraminput></paraminputs><graphOutputs>"
        "<graphoutput><identifier v=\"out\"/><uid v=\"103\"/></graphoutput></graphOutputs><compNodes/>"
        "<baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("lib.mvx")), packageXml("lib", {}, library));

    QByteArray nodes;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t uid = std::uint32_t(1000 + 2 * i);
        nodes += "<compNode><uid v=\"" + number(uid) + "\"/><GUILayout><gpos v=\"" + number(i % 100 * 150) + " " +
                 number(i / 100 * 150) + " 0\"/></GUILayout><compOutputs><compOutput><uid v=\"" + number(uid + 1) +
                 "\"/></compOutput></compOutputs><compImplementation><compInstance><path v=\"pkg:///g?dependency=7"
                 "\"/><parameters/><outputBridgings><outputBridging><uid v=\"" +
                 number(uid + 1) + "\"/><identifier v=\"out\"/></outputBridging></outputBridgings></compInstance>"
                 "</compImplementation></compNode>";
    }
    const QByteArray user = "<graph><identifier v=\"user\"/><uid v=\"200\"/><graphOutputs/><compNodes>" + nodes +
                            "</compNodes><baseParameters/><root/></graph>";
    const QByteArray dependency = "<dependency><filename v=\"lib.mvx\"/><uid v=\"7\"/><type v=\"package\"/>"
                                  "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("user.mvx")), packageXml("user", dependency, user));
    if (!runCommand(folder.path(), {QStringLiteral("update"), QStringLiteral("user.mvx"),
                                    QStringLiteral("--output-path"), QStringLiteral("out")}))
        std::exit(1);
}

/// n tiled resources, two tiles each, in one folder, exported.
void exportUdim(int n)
{
    QTemporaryDir folder;
    QByteArray resources;
    for (int i = 0; i < n; ++i) {
        const QByteArray name = "tile" + number(i);
        for (int tile : {1001, 1002})
            Ptv::Bench::writeFile(folder.filePath(QStringLiteral("textures/%1_%2.png").arg(QString::fromLatin1(name)).arg(tile)),
                                  name + "_" + number(tile));
        resources += "<resource><identifier v=\"" + name + "\"/><uid v=\"" + number(1000 + i) +
                     "\"/><type v=\"bitmap\"/><format v=\"png\"/><filepath v=\"textures/" + name +
                     "_$(udim).png\"/></resource>";
    }
    const QByteArray graph = "<graph><identifier v=\"material\"/><uid v=\"100\"/><graphOutputs/><compNodes/>"
                             "<baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("material.mvx")), packageXml("material", {}, graph + resources));
    if (!runCommand(folder.path(), {QStringLiteral("export"), QStringLiteral("material.mvx"),
                                    QStringLiteral("--output-path"), QStringLiteral("out")}))
        std::exit(1);
}

/// A presets file of `presets` presets of `inputs` inputs each inserted into
/// a graph of `inputs` value inputs.
void insertPresets(int presets, int inputs)
{
    QTemporaryDir folder;
    QByteArray graphInputs;
    for (int i = 0; i < inputs; ++i)
        graphInputs += valueInputXml("value" + number(i), std::uint32_t(1000 + i));
    const QByteArray graph = "<graph><identifier v=\"noise\"/><uid v=\"100\"/><paraminputs>" + graphInputs +
                             "</paraminputs><graphOutputs/><compNodes/><baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("noise.mvx")), packageXml("noise", {}, graph));

    QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvxpresets formatversion=\"1\" count=\"" +
                      number(presets) + "\">\n";
    for (int p = 0; p < presets; ++p) {
        file += " <mvxpreset pkgurl=\"pkg:///noise\" label=\"preset" + number(p) + "\" usertags=\"\">\n";
        for (int i = 0; i < inputs; ++i)
            file += "  <presetinput identifier=\"value" + number(i) + "\" uid=\"" + number(1000 + i) +
                    "\" type=\"0\" value=\"0." + number((p + i) % 10) + "\"/>\n";
        file += " </mvxpreset>\n";
    }
    file += "</mvxpresets>\n";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("noise.mvxprs")), file);
    if (!runCommand(folder.path(), {QStringLiteral("edit"), QStringLiteral("noise.mvx"),
                                    QStringLiteral("--insert-mvxprs"), QStringLiteral("noise.mvxprs")}))
        std::exit(1);
}

/// A graph of n value inputs, each given a default value by an option of
/// its own.
void setDefaultValues(int n, Naming naming)
{
    QTemporaryDir folder;
    QByteArray graphInputs;
    for (int i = 0; i < n; ++i)
        graphInputs += valueInputXml("value" + number(i), std::uint32_t(1000 + i));
    const QByteArray graph = "<graph><identifier v=\"noise\"/><uid v=\"100\"/><paraminputs>" + graphInputs +
                             "</paraminputs><graphOutputs/><compNodes/><baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("noise.mvx")), packageXml("noise", {}, graph));
    QStringList arguments{QStringLiteral("edit"), QStringLiteral("noise.mvx")};
    appendNamed(arguments, QStringLiteral("--set-default-value"), n, naming,
                [](int i) { return QStringLiteral("value%1@0.25").arg(i); });
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// A graph of n outputs, each with its output node and root output, whose
/// outputs are all removed by an option each.
void removeOutputs(int n, Naming naming, bool instanced = false)
{
    QTemporaryDir folder;
    QByteArray outputs;
    QByteArray nodes;
    QByteArray roots;
    for (int i = 0; i < n; ++i) {
        const QByteArray uid = number(1000 + i);
        outputs += "<graphoutput><identifier v=\"output" + number(i) + "\"/><uid v=\"" + uid + "\"/></graphoutput>";
        nodes += "<compNode><uid v=\"" + number(100000 + i) + "\"/><GUILayout><gpos v=\"" + number(i % 100 * 150) +
                 " " + number(i / 100 * 150) + " 0\"/></GUILayout><compImplementation><compOutputBridge><output v=\"" +
                 uid + "\"/></compOutputBridge></compImplementation></compNode>";
        roots += "<rootOutput><output v=\"" + uid + "\"/><format v=\"0\"/><usertag v=\"\"/></rootOutput>";
    }
    const QByteArray graph = "<graph><identifier v=\"wide\"/><uid v=\"100\"/><graphOutputs>" + outputs +
                             "</graphOutputs><compNodes>" + nodes + "</compNodes><baseParameters/><root><rootOutputs>" +
                             roots + "</rootOutputs></root></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("wide.mvx")), packageXml("wide", {}, graph));
    QStringList arguments{instanced ? QStringLiteral("instantiate") : QStringLiteral("edit"),
                          QStringLiteral("wide.mvx")};
    appendNamed(arguments, QStringLiteral("--remove-output"), n, naming,
                [](int i) { return QStringLiteral("output%1").arg(i); });
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// A graph of n value inputs, each read by the function of a parameter of
/// a node of its own, each switched to a constant by an option of its own.
void switchToConstants(int n, Naming naming)
{
    QTemporaryDir folder;
    QByteArray graphInputs;
    QByteArray nodes;
    for (int i = 0; i < n; ++i) {
        graphInputs += valueInputXml("value" + number(i), std::uint32_t(1000 + i));
        const QByteArray uid = number(100000 + 2 * i);
        nodes += "<compNode><uid v=\"" + uid + "\"/><GUILayout><gpos v=\"" + number(i % 100 * 150) + " " +
                 number(i / 100 * 150) + " 0\"/></GUILayout><compOutputs><compOutput><uid v=\"" +
                 number(100001 + 2 * i) + "\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation>"
                 "<compFilter><filter v=\"blend\"/><parameters><parameter><name v=\"opacitymult\"/><paramValue>"
                 "<dynamicValue><rootnode v=\"1\"/><paramNodes><paramNode><uid v=\"1\"/><GUILayout><gpos v=\"0 0 "
                 "0\"/></GUILayout><function v=\"get_float1\"/><type v=\"256\"/><funcDatas><funcData><name "
                 "v=\"get_float1\"/><constantValue><constantValueString v=\"value" +
                 number(i) +
                 "\"/></constantValue></funcData></funcDatas></paramNode></paramNodes></dynamicValue></paramValue>"
                 "</parameter></parameters></compFilter></compImplementation></compNode>";
    }
    const QByteArray graph = "<graph><identifier v=\"noise\"/><uid v=\"100\"/><paraminputs>" + graphInputs +
                             "</paraminputs><graphOutputs/><compNodes>" + nodes +
                             "</compNodes><baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("noise.mvx")), packageXml("noise", {}, graph));
    QStringList arguments{QStringLiteral("edit"), QStringLiteral("noise.mvx")};
    appendNamed(arguments, QStringLiteral("--switch-to-constant"), n, naming,
                [](int i) { return QStringLiteral("value%1@0.25").arg(i); });
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// A graph of n image inputs instantiated, each input connected to an
/// input node of the new graph by an option of its own.
void connectInputs(int n, Naming naming)
{
    QTemporaryDir folder;
    QByteArray graphInputs;
    for (int i = 0; i < n; ++i)
        graphInputs += "<paraminput><identifier v=\"image" + number(i) + "\"/><uid v=\"" + number(1000 + i) +
                       "\"/><isConnectable v=\"1\"/><type v=\"1\"/><defaultWidget><name v=\"\"/><options/>"
                       "</defaultWidget></paraminput>";
    const QByteArray graph = "<graph><identifier v=\"wide\"/><uid v=\"100\"/><paraminputs>" + graphInputs +
                             "</paraminputs><graphOutputs/><compNodes/><baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("wide.mvx")), packageXml("wide", {}, graph));
    QStringList arguments{QStringLiteral("instantiate"), QStringLiteral("wide.mvx")};
    appendNamed(arguments, QStringLiteral("--connect-input"), n, naming,
                [](int i) { return QStringLiteral("image%1").arg(i); });
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// A graph of n presets, each removed by an option of its own (a search
/// from the end, where the last preset stands, finds the first last).
void removePresets(int n, Naming naming, bool instanced = false)
{
    QTemporaryDir folder;
    QByteArray presets;
    for (int i = 0; i < n; ++i)
        presets += "<mvxpreset><label v=\"preset" + number(i) + "\"/><presetinputs><presetinput><uid v=\"1000\"/>"
                   "<identifier v=\"value\"/><paramValue><constantValueFloat1 v=\"0.25\"/></paramValue>"
                   "<type v=\"256\"/></presetinput></presetinputs></mvxpreset>";
    const QByteArray graph = "<graph><identifier v=\"noise\"/><uid v=\"100\"/><paraminputs>" +
                             valueInputXml("value", 1000) +
                             "</paraminputs><graphOutputs/><compNodes/><baseParameters/><root/><mvxpresets>" + presets +
                             "</mvxpresets></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("noise.mvx")), packageXml("noise", {}, graph));
    QStringList arguments{instanced ? QStringLiteral("instantiate") : QStringLiteral("edit"),
                          QStringLiteral("noise.mvx")};
    appendNamed(arguments, QStringLiteral("--remove-preset"), n, naming,
                [](int i) { return QStringLiteral("preset%1").arg(i); });
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// A graph of n value inputs instantiated, each input hidden by an option
/// of its own.
void hideParameters(int n, Naming naming)
{
    QTemporaryDir folder;
    QByteArray graphInputs;
    for (int i = 0; i < n; ++i)
        graphInputs += valueInputXml("value" + number(i), std::uint32_t(1000 + i));
    const QByteArray graph = "<graph><identifier v=\"noise\"/><uid v=\"100\"/><paraminputs>" + graphInputs +
                             "</paraminputs><graphOutputs/><compNodes/><baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("noise.mvx")), packageXml("noise", {}, graph));
    QStringList arguments{QStringLiteral("instantiate"), QStringLiteral("noise.mvx")};
    appendNamed(arguments, QStringLiteral("--hide-parameter"), n, naming,
                [](int i) { return QStringLiteral("value%1").arg(i); });
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// The bytes of a small PNG image.
QByteArray smallPng()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(0xff336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A graph of n image inputs, each with its input node read by a node of
/// its own, each input given an image file of its own by an option of its
/// own: in place, each input node makes way for the image's nodes; with
/// `instantiate`, each image is linked to the instance's input.
void connectImages(int n, Naming naming, bool instanced)
{
    QTemporaryDir folder;
    QByteArray graphInputs;
    QByteArray nodes;
    const QByteArray png = smallPng();
    for (int i = 0; i < n; ++i) {
        graphInputs += "<paraminput><identifier v=\"image" + number(i) + "\"/><uid v=\"" + number(1000 + i) +
                       "\"/><isConnectable v=\"1\"/><type v=\"1\"/><defaultWidget><name v=\"\"/><options/>"
                       "</defaultWidget></paraminput>";
        const QByteArray inputNode = number(100000 + 4 * i);
        const QByteArray inputNodeOutput = number(100001 + 4 * i);
        const QByteArray position = "<GUILayout><gpos v=\"" + number(i % 100 * 300) + " " + number(i / 100 * 150) +
                                    " 0\"/></GUILayout>";
        nodes += "<compNode><uid v=\"" + inputNode + "\"/>" + position + "<compOutputs><compOutput><uid v=\"" +
                 inputNodeOutput + "\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation>"
                 "<compInputBridge><entry v=\"" + number(1000 + i) + "\"/><parameters/></compInputBridge>"
                 "</compImplementation></compNode>";
        nodes += "<compNode><uid v=\"" + number(100002 + 4 * i) + "\"/><connections><connection><identifier "
                 "v=\"input1\"/><connRef v=\"" + inputNode + "\"/><connRefOutput v=\"" + inputNodeOutput +
                 "\"/></connection></connections>" + position + "<compOutputs><compOutput><uid v=\"" +
                 number(100003 + 4 * i) + "\"/><comptype v=\"1\"/></compOutput></compOutputs><compImplementation>"
                 "<compFilter><filter v=\"levels\"/><parameters/></compFilter></compImplementation></compNode>";
        Ptv::Bench::writeFile(folder.filePath(QStringLiteral("images/image%1.png").arg(i)), png);
    }
    const QByteArray graph = "<graph><identifier v=\"wide\"/><uid v=\"100\"/><paraminputs>" + graphInputs +
                             "</paraminputs><graphOutputs/><compNodes>" + nodes +
                             "</compNodes><baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("wide.mvx")), packageXml("wide", {}, graph));
    QStringList arguments{instanced ? QStringLiteral("instantiate") : QStringLiteral("edit"),
                          QStringLiteral("wide.mvx")};
    appendNamed(arguments, QStringLiteral("--connect-image"), n, naming,
                [](int i) { return QStringLiteral("image%1@path@images/image%1.png").arg(i); });
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// A graph of n value inputs and n presets files, each holding one preset
/// of one of the inputs, all inserted by an option each.
void insertPresetFiles(int n, Naming naming)
{
    QTemporaryDir folder;
    QByteArray graphInputs;
    for (int i = 0; i < n; ++i) {
        graphInputs += valueInputXml("value" + number(i), std::uint32_t(1000 + i));
        Ptv::Bench::writeFile(folder.filePath(QStringLiteral("presets/p%1.mvxprs").arg(i)),
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<mvxpresets formatversion=\"1\" "
                              "count=\"1\">\n <mvxpreset pkgurl=\"pkg:///noise\" label=\"preset" +
                                  number(i) + "\" usertags=\"\">\n  <presetinput identifier=\"value" + number(i) +
                                  "\" uid=\"" + number(1000 + i) +
                                  "\" type=\"0\" value=\"0.25\"/>\n </mvxpreset>\n</mvxpresets>\n");
    }
    const QByteArray graph = "<graph><identifier v=\"noise\"/><uid v=\"100\"/><paraminputs>" + graphInputs +
                             "</paraminputs><graphOutputs/><compNodes/><baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("noise.mvx")), packageXml("noise", {}, graph));
    QStringList arguments{QStringLiteral("edit"), QStringLiteral("noise.mvx")};
    appendNamed(arguments, QStringLiteral("--insert-mvxprs"), n, naming,
                [](int i) { return QStringLiteral("presets/p%1.mvxprs").arg(i); });
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// n packages given to one command (`update`, `edit`, `export` or `info`),
/// each named as an input.
void commandInputs(int n, Naming naming, const QString& command)
{
    QTemporaryDir folder;
    for (int i = 0; i < n; ++i) {
        const QByteArray graph = "<graph><identifier v=\"g" + number(i) +
                                 "\"/><uid v=\"100\"/><graphOutputs/><compNodes/><baseParameters/><root/></graph>";
        Ptv::Bench::writeFile(folder.filePath(QStringLiteral("in/p%1.mvx").arg(i)),
                              packageXml("p" + number(i), {}, graph));
    }
    QStringList arguments{command};
    for (const int i : namingOrder(n, naming))
        arguments << QStringLiteral("in/p%1.mvx").arg(i);
    // `info` writes nothing; the others write into one output folder.
    if (command != QLatin1String("info"))
        arguments << QStringLiteral("--output-path") << QStringLiteral("out");
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// A package of n bitmap resources, each in a folder of its own that an
/// alias of its own names (the aliases given in the naming's order), updated
/// (each path read and written is looked for among the n aliases) or
/// exported with every alias preserved by an option of its own (each file
/// is looked for among the n preserved folders).
void aliases(int n, Naming naming, bool exported)
{
    QTemporaryDir folder;
    QByteArray resources;
    for (int i = 0; i < n; ++i) {
        resources += "<resource><identifier v=\"image" + number(i) + "\"/><uid v=\"" + number(1000 + i) +
                     "\"/><type v=\"bitmap\"/><format v=\"png\"/><filepath v=\"library" + number(i) +
                     "/image.png\"/></resource>";
        if (exported)
            Ptv::Bench::writeFile(folder.filePath(QStringLiteral("library%1/image.png").arg(i)), number(i));
    }
    QStringList arguments{exported ? QStringLiteral("export") : QStringLiteral("update"),
                          QStringLiteral("material.mvx")};
    appendNamed(arguments, QStringLiteral("--alias"), n, naming, [&folder](int i) {
        return QStringLiteral("library%1://%2").arg(i).arg(folder.filePath(QStringLiteral("library%1").arg(i)));
    });
    if (exported)
        appendNamed(arguments, QStringLiteral("--preserve-alias"), n, naming,
                    [](int i) { return QStringLiteral("library%1").arg(i); });
    const QByteArray graph = "<graph><identifier v=\"material\"/><uid v=\"100\"/><graphOutputs/><compNodes/>"
                             "<baseParameters/><root/></graph>";
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("material.mvx")), packageXml("material", {}, graph + resources));
    arguments << QStringLiteral("--output-path") << QStringLiteral("out");
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// n packages whose graphs share one name, all instantiated into one new
/// output.
void mergeInstances(int n)
{
    QTemporaryDir folder;
    const QByteArray graph = "<graph><identifier v=\"wood\"/><uid v=\"100\"/><paraminputs>" +
                             valueInputXml("amount", 101) +
                             "</paraminputs><graphOutputs><graphoutput><identifier v=\"out\"/><uid v=\"103\"/>"
                             "</graphoutput></graphOutputs><compNodes/><baseParameters/><root/></graph>";
    QStringList arguments{QStringLiteral("instantiate")};
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("in/w%1.mvx").arg(i);
        Ptv::Bench::writeFile(folder.filePath(name), packageXml("w" + number(i), {}, graph));
        arguments << name;
    }
    arguments << QStringLiteral("--output-path") << QStringLiteral("out") << QStringLiteral("--output-name")
              << QStringLiteral("lib") << QStringLiteral("--output-merge");
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// n packages, each with a graph of one name that reads its package's
/// resource and instances its sibling graph (both named without the
/// package), all merged into one existing output.
void mergeEdits(int n)
{
    QTemporaryDir folder;
    const QByteArray nodes =
        "<compNode><uid v=\"200\"/><compOutputs><compOutput><uid v=\"201\"/></compOutput></compOutputs>"
        "<compImplementation><compInstance><path v=\"pkg:///grain\"/><parameters/></compInstance>"
        "</compImplementation></compNode><compNode><uid v=\"210\"/><compOutputs><compOutput><uid v=\"211\"/>"
        "</compOutput></compOutputs><compImplementation><compFilter><filter v=\"bitmap\"/><parameters><parameter>"
        "<name v=\"bitmapresourcepath\"/><paramValue><constantValueString v=\"pkg:///planks\"/></paramValue>"
        "</parameter></parameters></compFilter></compImplementation></compNode>";
    const QByteArray content = "<graph><identifier v=\"wood\"/><uid v=\"100\"/><graphOutputs/><compNodes>" + nodes +
                               "</compNodes><baseParameters/><root/></graph><graph><identifier v=\"grain\"/>"
                               "<uid v=\"110\"/><graphOutputs/><compNodes/><baseParameters/><root/></graph>"
                               "<resource><identifier v=\"planks\"/><uid v=\"400\"/><type v=\"bitmap\"/>"
                               "<format v=\"png\"/><filepath v=\"planks.png\"/></resource>";
    QStringList arguments{QStringLiteral("edit")};
    for (int i = 0; i < n; ++i) {
        const QString name = QStringLiteral("in/w%1.mvx").arg(i);
        Ptv::Bench::writeFile(folder.filePath(name), packageXml("w" + number(i), {}, content));
        arguments << name;
    }
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("in/planks.png")), "not read");
    Ptv::Bench::writeFile(folder.filePath(QStringLiteral("out/lib.mvx")),
                          packageXml("lib", {},
                                     "<graph><identifier v=\"lib\"/><uid v=\"100\"/><graphOutputs/><compNodes/>"
                                     "<baseParameters/><root/></graph>"));
    arguments << QStringLiteral("--input-graph") << QStringLiteral("pkg:///wood") << QStringLiteral("--output-path")
              << QStringLiteral("out") << QStringLiteral("--output-name") << QStringLiteral("lib")
              << QStringLiteral("--output-merge");
    if (!runCommand(folder.path(), arguments))
        std::exit(1);
}

/// The cases of an option naming items, one per naming order.
void addNamingCases(std::vector<std::pair<std::string, std::function<void(int)>>>& cases, const std::string& name,
                    const std::function<void(int, Naming)>& run)
{
    for (const auto& [suffix, naming] :
         {std::pair{"-front", Naming::Front}, std::pair{"-back", Naming::Back}, std::pair{"-middle", Naming::Middle}})
        cases.emplace_back(name + suffix, [run, naming](int n) { run(n, naming); });
}

std::vector<std::pair<std::string, std::function<void(int)>>> makeBulkCases()
{
    std::vector<std::pair<std::string, std::function<void(int)>>> cases{
        {"instantiate", instantiate},
        {"instantiate-value-inputs", instantiateValueInputs},
        {"export-chain", exportChain},
        {"load-instances", loadInstances},
        {"export-udim", exportUdim},
        {"insert-presets", [](int n) { insertPresets(n, 4); }},
        {"insert-preset-inputs", [](int n) { insertPresets(1, n); }},
        {"merge-instances", mergeInstances},
        {"merge-edits", mergeEdits},
        {"remove-outputs-shuffled", [](int n) { removeOutputs(n, Naming::Shuffled); }},
    };
    addNamingCases(cases, "set-default-values", setDefaultValues);
    addNamingCases(cases, "remove-outputs", [](int n, Naming naming) { removeOutputs(n, naming); });
    addNamingCases(cases, "remove-outputs-instanced", [](int n, Naming naming) { removeOutputs(n, naming, true); });
    addNamingCases(cases, "switch-to-constants", switchToConstants);
    addNamingCases(cases, "connect-inputs", connectInputs);
    addNamingCases(cases, "hide-parameters", hideParameters);
    addNamingCases(cases, "remove-presets", [](int n, Naming naming) { removePresets(n, naming); });
    addNamingCases(cases, "remove-presets-instanced", [](int n, Naming naming) { removePresets(n, naming, true); });
    addNamingCases(cases, "connect-images", [](int n, Naming naming) { connectImages(n, naming, false); });
    addNamingCases(cases, "connect-images-instanced", [](int n, Naming naming) { connectImages(n, naming, true); });
    addNamingCases(cases, "insert-preset-files", insertPresetFiles);
    for (const char* command : {"update", "edit", "export", "info"})
        addNamingCases(cases, std::string(command) + "-inputs", [command](int n, Naming naming) {
            commandInputs(n, naming, QString::fromLatin1(command));
        });
    addNamingCases(cases, "aliases", [](int n, Naming naming) { aliases(n, naming, false); });
    addNamingCases(cases, "preserve-aliases", [](int n, Naming naming) { aliases(n, naming, true); });
    return cases;
}

const std::vector<std::pair<std::string, std::function<void(int)>>> bulkCases = makeBulkCases();

/// Seconds of one run of the case in a process of its own (negative when
/// it failed).
double runOnceInChild(const std::string& name, int n)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--once=%1:%2").arg(QString::fromStdString(name)).arg(n)});
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    bool ok = false;
    const double seconds = lines.isEmpty() ? 0 : lines.last().toDouble(&ok);
    return ok ? seconds : -1;
}

/// Best of three runs at both sizes, and their ratio.
void bulkSummary(const std::string& name, int n)
{
    double small = -1;
    double large = -1;
    for (int run = 0; run < 3; ++run) {
        const double s = runOnceInChild(name, n);
        const double l = runOnceInChild(name, 10 * n);
        if (s < 0 || l < 0) {
            std::printf("%-22s FAILED\n", name.c_str());
            return;
        }
        small = small < 0 ? s : std::min(small, s);
        large = large < 0 ? l : std::min(large, l);
    }
    std::printf("%-22s N=%-6d %9.3f s   N=%-6d %9.3f s   ratio %5.1f (limit 12): %s\n", name.c_str(), n, small,
                10 * n, large, large / small, large / small <= 12 ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    g_argc = argc;
    g_argv = argv;
    // A run of one case builds the program's own application object.
    if (Ptv::Bench::runOnceIfAsked(argc, argv, bulkCases))
        return 0;

    QCoreApplication application(argc, argv);
    bulkSummary("instantiate", 400);
    bulkSummary("instantiate-value-inputs", 4000);
    bulkSummary("export-chain", 1500);
    bulkSummary("load-instances", 4000);
    bulkSummary("export-udim", 100);
    bulkSummary("insert-presets", 4000);
    bulkSummary("insert-preset-inputs", 4000);
    bulkSummary("merge-instances", 100);
    bulkSummary("merge-edits", 100);
    bulkSummary("remove-outputs-shuffled", 1000);
    for (const auto& [name, n] : {std::pair{"set-default-values", 4000}, std::pair{"remove-outputs", 1000},
                                  std::pair{"switch-to-constants", 1000}, std::pair{"connect-inputs", 1000},
                                  std::pair{"hide-parameters", 1000}, std::pair{"remove-presets", 1000},
                                  std::pair{"remove-outputs-instanced", 1000},
                                  std::pair{"remove-presets-instanced", 1000},
                                  std::pair{"connect-images", 300}, std::pair{"connect-images-instanced", 300},
                                  std::pair{"insert-preset-files", 300}, std::pair{"update-inputs", 300},
                                  std::pair{"edit-inputs", 300}, std::pair{"export-inputs", 300},
                                  std::pair{"info-inputs", 300}, std::pair{"aliases", 300},
                                  std::pair{"preserve-aliases", 300}}) {
        for (const char* suffix : {"-front", "-back", "-middle"})
            bulkSummary(std::string(name) + suffix, n);
    }
    return 0;
}
