// End-to-end runs of `kestrune info` on packages written here.
#include "AppTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

/// A graph of the info test packages: its identifier, uid, XML of its
/// attributes, inputs, outputs and presets.
struct InfoGraph
{
    // Inserted into the XML unescaped, as are the other text members. A quote or an ampersand must
    // already be written as an entity by the caller.
    QString identifier;
    unsigned uid = 0;
    // Unlike the three members below, this one brings its own enclosing <attributes> element. Left
    // empty, the graph has no such element at all.
    QString attributes;
    // Holds just the child elements. infoGraphXml() writes the containers around inputs, outputs
    // and presets, so an empty string gives an empty container.
    QString inputs;
    QString outputs;
    QString presets;
};

// Builds one <paraminput>. An empty value leaves out <defaultValue> and a false connectable leaves
// out <isConnectable>, while the widget's <options> element is written even when empty. value and
// widget are XML fragments, not plain text, so callers pass a typed element such as
// <constantValueFloat1 v="0.5"/>.
QString infoInput(const QString& identifier, unsigned uid, unsigned type, const QString& value = QString(),
                  const QString& widget = QString(), bool connectable = false)
{
    // Built by concatenation: identifiers of these tests hold "%1".
    return QStringLiteral("<paraminput><identifier v=\"") + identifier + QStringLiteral("\"/><uid v=\"") +
           QString::number(uid) + QStringLiteral("\"/>") +
           (connectable ? QStringLiteral("<isConnectable v=\"1\"/>") : QString()) + QStringLiteral("<type v=\"") +
           QString::number(type) + QStringLiteral("\"/>") +
           (value.isEmpty() ? QString() : QStringLiteral("<defaultValue>") + value + QStringLiteral("</defaultValue>")) +
           QStringLiteral("<defaultWidget><name v=\"\"/><options>") + widget +
           QStringLiteral("</options></defaultWidget></paraminput>");
}

QString infoOption(const QString& name, const QString& value)
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name would not be
    // replaced by the value.
    return QStringLiteral("<option><name v=\"%1\"/><value v=\"%2\"/></option>").arg(name, value);
}

// Joined with + rather than arg(), because the parts contain "%1" and "%2" that must reach the
// package unchanged.
QString infoGraphXml(const InfoGraph& graph)
{
    return QStringLiteral("<graph><identifier v=\"") + graph.identifier + QStringLiteral("\"/><uid v=\"") +
           QString::number(graph.uid) + QStringLiteral("\"/>") + graph.attributes + QStringLiteral("<paraminputs>") +
           graph.inputs + QStringLiteral("</paraminputs><graphOutputs>") + graph.outputs +
           QStringLiteral("</graphOutputs><compNodes/><baseParameters/><root/><mvxpresets>") + graph.presets +
           QStringLiteral("</mvxpresets></graph>");
}

/// A package holding the items (graphs, folders) and depending on a package
/// that does not exist.
QString infoPackageXml(const QString& identifier, const QString& items)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package><identifier v=\"") + identifier +
           QStringLiteral("\"/><formatVersion v=\"") + AppTest::currentVersion() +
           QStringLiteral("\"/><updaterVersion v=\"") + AppTest::currentVersion() +
           QStringLiteral("\"/>"
                          "<fileUID v=\"{00000000-0000-4000-8000-000000000002}\"/><versionUID v=\"0\"/>"
                          "<dependencies><dependency><filename v=\"missing.mvx\"/><uid v=\"5\"/><type v=\"package\"/>"
                          "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency></dependencies><content>") +
           items + QStringLiteral("</content></package>\n");
}

/// The package "a": graph "Main" with every kind of line, a folder holding
/// graph "Nested", then graph "Last".
QString mainInfoPackage()
{
    InfoGraph main;
    main.identifier = QStringLiteral("Main");
    main.uid = 100;
    // The line feed is written as &#10; because an XML parser turns a literal line break inside an
    // attribute value into a space. The report then has to print "two" and "lines" on separate
    // lines.
    main.attributes = QStringLiteral("<attributes><description v=\"two&#10;lines\"/><label v=\"Main %1 graph\"/>"
                                     "<author v=\"me\"/><hideInLibrary v=\"1\"/></attributes>");
    // The list order differs from the report order on purpose of the check: mask stands last here
    // but is printed second, after img, since image inputs come before value inputs. The options
    // of amount are shuffled as well: label2 precedes label0 and label1 is absent, which gives
    // LABELS "X" "Z". An empty step still prints its STEP line. The -1 of count%1 is printed as
    // unsigned 32-bit, 2^32 - 1 = 4294967295, whereas the -1 in pos keeps its sign.
    main.inputs =
        infoInput(QStringLiteral("img"), 30, 1, {}, {}, true) +
        infoInput(QStringLiteral("amount"), 31, 256, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"),
                  infoOption(QStringLiteral("min"), QStringLiteral("0")) + infoOption(QStringLiteral("max"), QStringLiteral("1")) +
                      infoOption(QStringLiteral("step"), QString()) + infoOption(QStringLiteral("label2"), QStringLiteral("Z")) +
                      infoOption(QStringLiteral("label0"), QStringLiteral("X")) +
                      infoOption(QStringLiteral("clamp"), QStringLiteral("on")) +
                      infoOption(QStringLiteral("valueInterpretation"), QStringLiteral("linear"))) +
        infoInput(QStringLiteral("count%1"), 32, 16, QStringLiteral("<constantValueInt1 v=\"-1\"/>"),
                  infoOption(QStringLiteral("parameters"), QStringLiteral("2;0;A;1;B"))) +
        infoInput(QStringLiteral("pos"), 33, 32, QStringLiteral("<constantValueInt2 v=\"-1 2\"/>")) +
        infoInput(QStringLiteral("name"), 34, 16384, QStringLiteral("<constantValueString v=\"50%2 &quot;q&quot;\"/>")) +
        infoInput(QStringLiteral("flag"), 35, 4, QStringLiteral("<constantValueBool v=\"1\"/>")) +
        infoInput(QStringLiteral("tint"), 36, 1024, QStringLiteral("<constantValueFloat3 v=\"1 0.5 0\"/>")) +
        infoInput(QStringLiteral("mask"), 37, 2, {}, {}, true);
    main.outputs = QStringLiteral("<graphoutput><identifier v=\"out\"/><uid v=\"40\"/></graphoutput>"
                                  "<graphoutput><identifier v=\"height\"/><uid v=\"41\"/></graphoutput>");
    // "Soft" sets two inputs, with the uids and identifiers of amount and count%1 above, and has
    // user tags. "Plain" has neither, so its report is the PRESET line alone, without an empty
    // userTags line.
    main.presets = QStringLiteral(
        "<mvxpreset><label v=\"Soft\"/><usertags v=\"t1\"/><presetinputs>"
        "<presetinput><uid v=\"31\"/><identifier v=\"amount\"/><paramValue><constantValueFloat1 v=\"0.25\"/></paramValue><type v=\"256\"/></presetinput>"
        "<presetinput><uid v=\"32\"/><identifier v=\"count%1\"/><paramValue><constantValueInt1 v=\"3\"/></paramValue><type v=\"16\"/></presetinput>"
        "</presetinputs></mvxpreset>"
        "<mvxpreset><label v=\"Plain\"/><presetinputs/></mvxpreset>");

    // No attributes element here or in "Last", which makes the report fall back to hideInLibrary
    // 0. The initializers follow the member order of InfoGraph.
    InfoGraph nested{QStringLiteral("Nested"), 200, QString(), QString(), QString(), QString()};
    InfoGraph last{QStringLiteral("Last"), 300, QString(), QString(), QString(), QString()};
    return infoPackageXml(QStringLiteral("a"),
                          infoGraphXml(main) +
                              QStringLiteral("<group><identifier v=\"Folder\"/><uid v=\"150\"/><content>") +
                              infoGraphXml(nested) + QStringLiteral("</content></group>") + infoGraphXml(last));
}

// Gives each test a fresh package directory and a separate, empty home. Tests add further packages
// through path() and name them relative to dir, which is the working directory of run().
class InfoCommand : public ::testing::Test
{
protected:
    // A failed ASSERT in here keeps the test body from running, so no test starts without a.mvx in
    // place.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(writeText(path("a.mvx"), mainInfoPackage()));
    }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }

    /// Runs the program with a home of this test's own, so that anything it
    /// would write there shows.
    ProgramRun run(const QStringList& arguments) const
    {
        // Starts from the caller's environment, so that whatever else the program needs to start
        // is kept, and replaces just the entries below.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        // The XDG variables are set too because, when present in the caller's environment, they
        // take precedence over the directories derived from HOME.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/cache"));
        // LC_ALL overrides the other locale variables. The output is decoded as UTF-8 below, so
        // the child must not run under the caller's locale.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        QProcess process;
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(dir.path());
        process.start(kestruneProgram(), arguments);
        ProgramRun result;
        // The limit is five minutes. The wait also returns false when the program could not be
        // started, and in both cases the result is returned as constructed, with no output read.
        if (!process.waitForFinished(300000)) {
            process.kill();
            // Waits for the killed process to end, so that the QProcess is not destroyed while its
            // child still runs.
            process.waitForFinished();
            return result;
        }
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        // After a crash exitCode() has no meaning, so -1 stands in. It matches neither the 0 nor
        // the 1 that the tests expect.
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return result;
    }

    QTemporaryDir dir;
    QTemporaryDir home;
};

// Compared character by character: the space after STEP and the blank line at the end belong to
// the report, and an editor that strips trailing spaces would break the test. Quotes inside a
// string value are printed without escaping, hence "50%2 "q"".
const char* const mainGraphReport = R"(GRAPH-URL pkg:///Main
  INPUT img COLOR
  INPUT mask GRAYSCALE
  INPUT amount FLOAT1
    DEFAULT 0.5
    INTERPRETATION linear
    MIN 0
    MAX 1
    CLAMP on
    STEP 
        LABELS "X" "Z"
  INPUT count%1 INTEGER1
    DEFAULT 4294967295
    PARAMS "2;0;A;1;B"
  INPUT pos INTEGER2
    DEFAULT -1,2
  INPUT name STRING
    DEFAULT "50%2 "q""
  INPUT flag BOOLEAN
    DEFAULT 1
  INPUT tint FLOAT3
    DEFAULT 1,0.5,0
  OUTPUT out
  OUTPUT height
  ATTR description "two
  lines"
  ATTR label "Main %1 graph"
  ATTR author "me"
  ATTR hideInLibrary 1
  PRESET "Soft"
    INPUT amount 0.25
    INPUT count%1 3
    ATTR userTags "t1"
  PRESET "Plain"

)";

// Kept apart from the Main report because hiding details does not change it: neither graph has
// inputs or presets.
const char* const otherGraphsReport = R"(GRAPH-URL pkg:///Folder/Nested
  ATTR hideInLibrary 0

GRAPH-URL pkg:///Last
  ATTR hideInLibrary 0

)";

} // namespace

TEST_F(InfoCommand, PrintsEveryGraphInPreOrderWithEverySectionAndWritesNothing)
{
    const ProgramRun result = run({"info", "a.mvx"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, QString::fromUtf8(mainGraphReport) + QString::fromUtf8(otherGraphsReport));
    // Log lines go to standard error only; the missing dependency is never
    // looked for.
    EXPECT_FALSE(result.out.contains(QStringLiteral("[WARNING]")));
    EXPECT_FALSE(result.err.contains(QStringLiteral("missing.mvx")));
    // The package directory still holds just the package, so the command left no file beside its
    // input.
    EXPECT_EQ(filesBelow(dir.path()), QStringList{QStringLiteral("a.mvx")});
    EXPECT_EQ(filesBelow(home.path()), QStringList()) << "no settings written";
}

TEST_F(InfoCommand, HideDetailsKeepsTheSectionsWithoutTheirDetails)
{
    const ProgramRun result = run({"info", "--hide-details", "a.mvx"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    // Dropped are the lines nested under an INPUT (DEFAULT, MIN, LABELS and so on) and under a
    // PRESET (its INPUT and userTags lines). Graph attributes count as a section and stay,
    // including the second line of the description.
    const QString expected = QStringLiteral(R"(GRAPH-URL pkg:///Main
  INPUT img COLOR
  INPUT mask GRAYSCALE
  INPUT amount FLOAT1
  INPUT count%1 INTEGER1
  INPUT pos INTEGER2
  INPUT name STRING
  INPUT flag BOOLEAN
  INPUT tint FLOAT3
  OUTPUT out
  OUTPUT height
  ATTR description "two
  lines"
  ATTR label "Main %1 graph"
  ATTR author "me"
  ATTR hideInLibrary 1
  PRESET "Soft"
  PRESET "Plain"

)") + QString::fromUtf8(otherGraphsReport);
    EXPECT_EQ(result.out, expected);
}

TEST_F(InfoCommand, SectionFlagsChooseSectionsInTheirFixedOrder)
{
    // The flags are given in the opposite order to the expected sections. Of the eight inputs of
    // Main, --print-inputs lists just the image inputs img and mask. Graphs with nothing to show
    // keep their heading and blank line.
    const ProgramRun result = run({"info", "--print-outputs", "--print-inputs", "a.mvx"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(result.out, QStringLiteral("GRAPH-URL pkg:///Main\n  INPUT img COLOR\n  INPUT mask GRAYSCALE\n"
                                         "  OUTPUT out\n  OUTPUT height\n\n"
                                         "GRAPH-URL pkg:///Folder/Nested\n\nGRAPH-URL pkg:///Last\n\n"));

    const ProgramRun presets = run({"info", "--print-presets", "--print-attributes", "a.mvx"});
    ASSERT_EQ(presets.exitCode, 0);
    // Attributes follow the heading directly although their flag came second, which also shows
    // that no INPUT line was printed before them.
    EXPECT_TRUE(presets.out.startsWith(QStringLiteral("GRAPH-URL pkg:///Main\n  ATTR description")));
    EXPECT_TRUE(presets.out.contains(QStringLiteral("  PRESET \"Soft\"\n    INPUT amount 0.25\n")));
    EXPECT_FALSE(presets.out.contains(QStringLiteral("OUTPUT")));
}

TEST_F(InfoCommand, FailuresEndWithExitCodeOneAndNoReport)
{
    ASSERT_TRUE(writeText(path("broken.mvx"), QStringLiteral("<package>")));
    // The good package comes first, yet nothing of it may be printed: one file that fails to load
    // withholds the whole report.
    const ProgramRun broken = run({"info", "a.mvx", "broken.mvx"});
    EXPECT_EQ(broken.exitCode, 1);
    EXPECT_TRUE(broken.out.isEmpty());
    EXPECT_TRUE(broken.err.contains(QStringLiteral("At least one input file cannot be correctly loaded.")));
    EXPECT_TRUE(broken.err.contains(QStringLiteral("Terminating...")));

    // A file named ".mvx" has no output name: the template stops there.
    ASSERT_TRUE(writeText(path(".mvx"), mainInfoPackage()));
    // The content is the same valid package as a.mvx, so the name alone causes the failure.
    const ProgramRun unnamed = run({"info", ".mvx"});
    EXPECT_EQ(unnamed.exitCode, 1);
    EXPECT_TRUE(unnamed.err.contains(QStringLiteral("Output name is empty.")));

    const ProgramRun none = run({"info"});
    EXPECT_EQ(none.exitCode, 1);
}

TEST_F(InfoCommand, IsRegisteredAmongTheSubcommands)
{
    const ProgramRun help = run({"--help"});
    EXPECT_TRUE(help.out.contains(QStringLiteral("info")));
    const ProgramRun infoHelp = run({"info", "--help"});
    EXPECT_TRUE(infoHelp.out.contains(QStringLiteral("print-input-parameters")));
    // The description may appear in either help text, so one match is enough.
    EXPECT_TRUE(infoHelp.out.contains(QStringLiteral("Return description of a Vessium 3D Fablon file.")) ||
                help.out.contains(QStringLiteral("Return description of a Vessium 3D Fablon file.")));
    // The first position of each name stands for its place in the listing. If "info" were absent,
    // indexOf() would give -1 and the first comparison would fail.
    const qsizetype exportAt = help.out.indexOf(QStringLiteral("export"));
    const qsizetype infoAt = help.out.indexOf(QStringLiteral("info"));
    const qsizetype updateAt = help.out.indexOf(QStringLiteral("update"));
    EXPECT_LT(exportAt, infoAt);
    EXPECT_LT(infoAt, updateAt);
}

// Output identifiers, preset labels, preset input identifiers and user tags
// past ASCII, with line feeds and with "%1": each line is the template
// filled with the text as it stands (decoded from UTF-8), a line feed
// starting a new line at the same indentation.
TEST_F(InfoCommand, OutputAndPresetTextsArePrintedAsTheyStand)
{
    InfoGraph graph;
    graph.identifier = QStringLiteral("Wide");
    graph.uid = 100;
    // Has uid 31, like the first preset input below, whose identifier differs by one letter. The
    // INPUT line must show the preset's own text, not this one. Preset uid 32 matches no input of
    // the graph and is printed all the same.
    graph.inputs = infoInput(QStringLiteral("menge"), 31, 256, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"));
    graph.outputs = QStringLiteral("<graphoutput><identifier v=\"h\u00f6he\"/><uid v=\"40\"/></graphoutput>"
                                   "<graphoutput><identifier v=\"two&#10;parts%1\"/><uid v=\"41\"/></graphoutput>");
    graph.presets = QStringLiteral(
        "<mvxpreset><label v=\"Weich \u00e9%1\"/><usertags v=\"t\u00fc&#10;x\"/><presetinputs>"
        "<presetinput><uid v=\"31\"/><identifier v=\"menge\u00e9\"/><paramValue><constantValueFloat1 v=\"0.25\"/>"
        "</paramValue><type v=\"256\"/></presetinput>"
        "<presetinput><uid v=\"32\"/><identifier v=\"text\"/><paramValue><constantValueString v=\"\u00e0 %2\"/>"
        "</paramValue><type v=\"16384\"/></presetinput>"
        "</presetinputs></mvxpreset>"
        "<mvxpreset><label v=\"two&#10;lines\"/><presetinputs/></mvxpreset>");
    ASSERT_TRUE(writeText(path("u.mvx"), infoPackageXml(QStringLiteral("u"), infoGraphXml(graph))));
    const ProgramRun result = run({"info", "--print-outputs", "--print-presets", "u.mvx"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    // A continued line takes the indentation of the line it belongs to: two spaces for OUTPUT and
    // PRESET, four for the userTags inside a preset. The string value is quoted and the float is
    // not.
    EXPECT_EQ(result.out, QStringLiteral("GRAPH-URL pkg:///Wide\n"
                                         "  OUTPUT h\u00f6he\n"
                                         "  OUTPUT two\n  parts%1\n"
                                         "  PRESET \"Weich \u00e9%1\"\n"
                                         "    INPUT menge\u00e9 0.25\n"
                                         "    INPUT text \"\u00e0 %2\"\n"
                                         "    ATTR userTags \"t\u00fc\n    x\"\n"
                                         "  PRESET \"two\n  lines\"\n\n"));
}
