// `kestrune update` on packages of older formats, written here in the
// oldest supported format and brought to each later version by the program's
// own format updaters.
#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVariantMap>

#include <algorithm>

#include <gtest/gtest.h>

#include "core/ComponentsTable.h"
#include "mvxdatacontrol/io/IDataFormatUpdater.h"
#include "mvxdatacontrol/io/PackageReader.h"

using namespace AppTest;
using Ptv::Core::Extensions::DataVersion;
using Ptv::Core::Extensions::IDataFormatUpdater;

namespace {

// Base64 text of a serialized map, as the "scene" option of the oldest package holds it. It must
// return the same text on each call, because a later test finds the option by searching for this
// value; QVariantMap is ordered by key, so it does.
QByteArray sceneOptions()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The pinned stream version keeps the encoding independent of the default of the Qt the test
    // is built with.
    out.setVersion(19);
    QVariantMap map;
    map.insert(QStringLiteral("database/scene/entities/0/components/camera/fov"), 45.0);
    map.insert(QStringLiteral("database/scene/entities/0/components/location/position"), QStringLiteral("0;1;2"));
    out << map;
    return bytes.toBase64();
}

/// A package of the oldest supported format: values below "value" children,
/// misspelled connections with split points, numeric resource types,
/// host-form internal URLs, flat options, members since removed.
QByteArray oldestPackage(const QByteArray& identifier)
{
    // The tests edit this text by plain byte replacement, which does nothing when the pattern is
    // absent, so spellings such as `<root/>`, `</graph>` and `<format v="png"/>` must stay as they
    // are. The connection refers to its source by uid: node 200, output 201. The uids have three
    // digits so that masking leaves them visible.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<package>\n  <identifier v=\"" + identifier
        + "\"/>\n  <desc v=\"pkg://" + identifier
        + "/graph\"/>\n  <formatVersion v=\"1.1.0.7049\"/>\n"
          "  <updaterVersion v=\"1.1.0.7049\"/>\n  <fileUID v=\"{00000000-0000-4000-8000-000000000001}\"/>\n"
          "  <versionUID v=\"0\"/>\n  <packageType v=\"0\"/>\n  <author v=\"someone\"/>\n  <dependencies/>\n"
          "  <content>\n    <graph>\n      <identifier v=\"main\"/>\n      <uid v=\"100\"/>\n      <content/>\n"
          "      <paraminputs><paraminput><identifier v=\"image\"/><uid v=\"102\"/><type v=\"1\"/><defaultValue>"
          "<constantValueFloat4><value v=\"1 1 1 1\"/></constantValueFloat4></defaultValue><defaultWidget>"
          "<name v=\"\"/><options/></defaultWidget></paraminput></paraminputs>\n"
          "      <graphOutputs><graphoutput><identifier v=\"output\"/><uid v=\"101\"/></graphoutput></graphOutputs>\n"
          "      <compNodes>\n"
          "        <compNode><uid v=\"200\"/><GUILayout><gpos v=\"5 5 0\"/></GUILayout><compOutputs><compOutput>"
          "<uid v=\"201\"/><comptype><value v=\"1\"/></comptype></compOutput></compOutputs><compImplementation>"
          "<compFilter><filter v=\"uniform\"/><parameters><parameter><name v=\"outputcolor\"/><paramValue>"
          "<constantValueFloat4><value v=\"1 0 0 1\"/></constantValueFloat4></paramValue></parameter></parameters>"
          "</compFilter></compImplementation></compNode>\n"
          "        <compNode><uid v=\"202\"/><connexions><connexion><identifier v=\"input1\"/><connRef>"
          "<value v=\"200\"/></connRef><connRefOutput><value v=\"201\"/></connRefOutput><splitpoints><splitpoint>"
          "<scenepos v=\"10 20 0\"/></splitpoint><splitpoint><scenepos v=\"30 20 0\"/></splitpoint></splitpoints>"
          "</connexion></connexions><compOutputs><compOutput><uid v=\"203\"/><comptype><value v=\"1\"/></comptype>"
          "</compOutput></compOutputs><compImplementation><compFilter><filter v=\"blur\"/><parameters/></compFilter>"
          "</compImplementation></compNode>\n"
          "      </compNodes>\n      <baseParameters/>\n      <root/>\n    </graph>\n"
          "    <resource><identifier v=\"wood\"/><uid v=\"300\"/><type v=\"3\"/><format v=\"png\"/>"
          "<filepath v=\"textures/wood.png\"/><options><option><name v=\"colorspace\"/><value v=\"sRGB\"/></option>"
          "</options></resource>\n"
          "    <resource><identifier v=\"mesh\"/><uid v=\"301\"/><type v=\"4\"/><format v=\"fbx\"/>"
          "<filepath v=\"mesh.fbx\"/><options><option><name v=\"scene\"/><value v=\""
        + sceneOptions()
        + "\"/></option><option><name v=\"bakingresource_size\"/><value v=\"1024\"/></option></options>"
          "</resource>\n  </content>\n</package>\n";
}

/// The program's format updaters, in version order.
QList<QSharedPointer<IDataFormatUpdater>> formatUpdaters()
{
    const Ptv::MVXDataControl::PackageReader reader; // makes sure the registry exists
    auto updaters = Ptv::Core::ComponentsTable::getComponents<IDataFormatUpdater>();
    // Ascending order is a precondition for the early exit in packageAt and for the step order
    // expected of the verbose log.
    std::sort(updaters.begin(), updaters.end(),
              [](const auto& a, const auto& b) { return a->version() < b->version(); });
    return updaters;
}

/// The oldest package brought to the version by the updaters up to it,
/// with that version in its header.
QByteArray packageAt(const QByteArray& identifier, const DataVersion& version)
{
    QByteArray text = oldestPackage(identifier);
    for (const auto& updater : formatUpdaters()) {
        // The bound is inclusive: an updater of exactly the requested version still runs. Asking
        // for 1.1.0.7049 stops at the first updater of a later version.
        if (updater->version() > version)
            break;
        // Each step gets a new buffer over the same bytes, so it starts reading at position 0 and
        // its result is the input of the next step.
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadWrite);
        // EXPECT and not ASSERT, since a fatal assertion can only be used in a function returning
        // void.
        EXPECT_TRUE(updater->update(&buffer, {}, nullptr)) << updater->title().toStdString();
    }
    // The header is stamped after the steps have run, and the search relies on both elements still
    // carrying 1.1.0.7049 then. Without the stamp the program would start again from the oldest
    // step on text that is already converted.
    const QByteArray stamp = "v=\"" + version.toString().toUtf8() + "\"";
    text.replace("<formatVersion v=\"1.1.0.7049\"", "<formatVersion " + stamp);
    text.replace("<updaterVersion v=\"1.1.0.7049\"", "<updaterVersion " + stamp);
    return text;
}

/// The text with the uids drawn while updating (ten digits) masked.
QString masked(const QString& text)
{
    // Nine digits are matched as well as ten. The word boundaries keep longer runs whole, such as
    // the twelve digits that end the fileUID, so these still take part in comparisons.
    static const QRegularExpression drawn(QStringLiteral("\\b\\d{9,10}\\b"));
    return QString(text).replace(drawn, QStringLiteral("#"));
}

// Gives each test its own temporary directory, which is also the working directory of the program
// it runs. A relative name in the arguments and the same name passed to path() therefore mean the
// same file.
class FormatUpdateCommand : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    void write(const QString& relative, const QByteArray& text) const
    {
        // A failure here ends only this helper: the test is marked as failed but continues with
        // its next statement.
        ASSERT_TRUE(TestSupport::writeFile(path(relative), text));
    }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(FormatUpdateCommand, APackageOfEverySupportedVersionIsBroughtToTheCurrentFormat)
{
    // The list holds the oldest version and then the version of each registered updater, so a
    // newly registered updater is covered without a change here.
    QList<DataVersion> versions {DataVersion(1, 1, 0, 7049)};
    for (const auto& updater : formatUpdaters())
        versions.append(updater->version());
    QStringList inputs;
    for (const DataVersion& version : std::as_const(versions)) {
        // Only the build number enters the name, for example v7049.mvx, so the versions must
        // differ in their build for the files to stay apart.
        const QString name = QStringLiteral("v%1.mvx").arg(version.build);
        // The identifier is the same for each version, which leaves the uids drawn while updating
        // as the expected difference between the outputs.
        write(name, packageAt("p", version));
        inputs.append(name);
    }
    const ProgramRun result = run(QStringList {"update"} + inputs + QStringList {"--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);

    // The oldest input serves as reference because the program itself runs all the steps on it.
    // For the other inputs some steps have already run inside this test, so equal results show
    // that a package may enter the chain at any of these versions.
    const QString reference = masked(readText(path("out/v7049_updated.mvx")));
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(firstValue(reference, "formatVersion"), currentVersion());
    EXPECT_EQ(firstValue(reference, "updaterVersion"), currentVersion());
    // What the steps did, as the package reader read it back.
    EXPECT_EQ(firstValue(reference, "desc"), QStringLiteral("pkg:///p/graph"));
    // The two passthrough nodes come from the two split points of the blur node's connection and
    // follow the nodes that were there before.
    EXPECT_EQ(values(reference, "filter"), (QStringList {"uniform", "blur", "passthrough", "passthrough"}));
    // The first position is that of the uniform node; the other two are the former scenepos values
    // of the split points. The blur node has no layout and adds none.
    EXPECT_EQ(values(reference, "gpos"), (QStringList {"5 5 0", "10 20 0", "30 20 0"}));
    // Only the resource types turn into names, 3 into bitmap and 4 into scene. The leading 1
    // belongs to the graph's input parameter and stays numeric.
    EXPECT_EQ(values(reference, "type"), (QStringList {"1", "bitmap", "scene"}));
    EXPECT_EQ(firstValue(reference, "isConnectable"), QStringLiteral("1"));
    EXPECT_TRUE(values(reference, "name").contains(QStringLiteral("pixelratio")));
    EXPECT_TRUE(values(reference, "name").contains(QStringLiteral("bakingresource_size")));
    // This value started as the string "0;1;2" inside the base64 option, so finding it shows that
    // the map was decoded and its entry converted.
    EXPECT_TRUE(values(reference, "value").contains(QStringLiteral("float3(0,1,2)")));
    EXPECT_TRUE(reference.contains(QStringLiteral("<resourceScene>")));
    EXPECT_FALSE(reference.contains(QStringLiteral("connexion")));
    EXPECT_FALSE(reference.contains(QStringLiteral("author")));
    for (const DataVersion& version : std::as_const(versions)) {
        const QString output = path(QStringLiteral("out/v%1_updated.mvx").arg(version.build));
        EXPECT_EQ(masked(readText(output)), reference) << version.toString().toStdString();
    }
}

// The reading's report is logged when the reading fails: here the import,
// after every step has run.
TEST_F(FormatUpdateCommand, AFailedReadingListsEveryVisibleStepWhenVerbose)
{
    QByteArray text = oldestPackage("old");
    // Without its format the wood resource still passes through the update steps, and the failure
    // comes at the import.
    text.replace("<format v=\"png\"/>", "");
    write("old.mvx", text);
    const ProgramRun result = run({"--verbose", "update", "old.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    QStringList steps;
    // MultilineOption lets ^ and $ match at each line of the log. The capture keeps only the
    // version, so [INFO] lines without one, such as the closing success message, are passed over.
    static const QRegularExpression step(QStringLiteral("^\\[INFO\\]\\[Kestrune\\](1\\.1\\.0\\.\\d+) : .*$"),
                                         QRegularExpression::MultilineOption);
    for (auto match = step.globalMatch(result.err); match.hasNext();)
        steps.append(match.next().captured(1));
    // Silent steps (1.1.0.14547, 15284, 17091, 17134 and 201801) say nothing.
    QStringList expected;
    for (const auto& updater : formatUpdaters()) {
        // The expected list is built from the updaters' own flags, so a step that gains or loses
        // NoTrace changes it without an edit here.
        if (!(updater->flags() & Ptv::Core::Extensions::IUpdater::NoTrace))
            expected.append(updater->version().toString());
    }
    // Comparing lists checks the order and the number of the steps too: a step logged twice or out
    // of turn fails.
    EXPECT_EQ(steps, expected) << result.err.toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("\n[INFO][Kestrune]1.1.0.11000 : Texture Exporter\n")));
    EXPECT_TRUE(
        result.err.contains(QStringLiteral("\n[INFO][Kestrune]1.1.0.201903 : Replace SplitPoints by Dot Nodes.\n"
                                           "[INFO][Kestrune]The document has been successfully updated.\n")));
    EXPECT_TRUE(result.err.contains(QStringLiteral("[WARNING][Kestrune]Failed to create package\n")));

    // Without it only the warnings and errors show.
    const ProgramRun quiet = run({"update", "old.mvx", "--output-path", "out"});
    EXPECT_EQ(quiet.exitCode, 1);
    EXPECT_FALSE(quiet.err.contains(QStringLiteral("Texture Exporter")));
    EXPECT_TRUE(quiet.err.contains(QStringLiteral("[WARNING][Kestrune]Failed to create package\n")));
}

TEST_F(FormatUpdateCommand, FontDataSeparatorsAreReplacedBeforeTheTextIsParsed)
{
    QByteArray text = packageAt("font", DataVersion(1, 1, 0, 19817));
    // The literal is split because a hex escape takes all the hex digits that follow: written in
    // one piece, \x1f12 would be read as a single character code. The character 0x1f is not
    // allowed in XML 1.0, so a parser that met it before the replacement would reject the
    // document.
    text.replace("v=\"pkg:///font/graph\"",
                 "v=\"Arial\x1f"
                 "12\"");
    write("font.mvx", text);
    const ProgramRun result = run({"update", "font.mvx", "--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(firstValue(readText(path("out/font_updated.mvx")), "desc"), QStringLiteral("Arial|12"));
}

TEST_F(FormatUpdateCommand, APackageOlderThanTheOldestSupportedFormatIsRefused)
{
    QByteArray text = oldestPackage("ancient");
    // Changes the format and the updater version together, to one build below the oldest supported
    // one.
    text.replace("1.1.0.7049", "1.1.0.7048");
    write("ancient.mvx", text);
    const ProgramRun result = run({"update", "ancient.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Cannot open package: the format is too old, and is not supported "
                                                   "anymore")))
        << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Cannot load: ") + path("ancient.mvx")));
    EXPECT_FALSE(QFileInfo::exists(path("out/ancient_updated.mvx")));
}

TEST_F(FormatUpdateCommand, MalformedXmlNamesTheFailedStep)
{
    QByteArray text = oldestPackage("broken");
    // The text has a single closing graph tag, so this leaves the document with exactly one
    // mismatched pair. The first updater fails on it, and the message names that step.
    text.replace("</graph>", "</grap>");
    write("broken.mvx", text);
    const ProgramRun result = run({"update", "broken.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    // Checked in two pieces because the position between them is not pinned by this test.
    EXPECT_TRUE(result.err.contains(QStringLiteral("Xml error (line="))
                && result.err.contains(QStringLiteral(") :\nOpening and ending tag mismatch.")))
        << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Failed to apply format updater \"Texture Exporter\"")));
    EXPECT_TRUE(result.err.contains(QStringLiteral("Cannot load: ") + path("broken.mvx")));

    // From a later version the first step is another one.
    QByteArray later = packageAt("later", DataVersion(1, 1, 0, 201804));
    // The tag is broken only after packageAt has returned, since the updaters run in there need
    // well-formed text.
    later.replace("</graph>", "</grap>");
    write("later.mvx", later);
    const ProgramRun second = run({"update", "later.mvx", "--output-path", "out"});
    EXPECT_EQ(second.exitCode, 1);
    // The punctuation differs from the first case: here the colon follows the parenthesis
    // directly, there a space comes between. The two failing steps word their error differently,
    // and both wordings are pinned.
    EXPECT_TRUE(second.err.contains(QStringLiteral("):\nOpening and ending tag mismatch.")))
        << ::testing::PrintToString(second);
    EXPECT_TRUE(second.err.contains(QStringLiteral(
        "Failed to apply format updater \"Migrate `df::fresnel_layer` from MDL 1.3 to MDL 1.4 equivalent.\"")));
}

TEST_F(FormatUpdateCommand, APackageNewerThanTheProgramIsRefused)
{
    QByteArray text = oldestPackage("future");
    // Both header versions are raised here; the next test raises them one at a time.
    text.replace("1.1.0.7049", "1.1.0.999999");
    write("future.mvx", text);
    const ProgramRun result = run({"update", "future.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Application is too old to open URL")))
        << ::testing::PrintToString(result);
}

TEST_F(FormatUpdateCommand, ANewerFormatIsRefusedWithoutWritingAndANewerUpdaterVersionIsStampedCurrent)
{
    QByteArray text = packageAt("next", DataVersion(1, 1, 0, 202501));
    // Only the format version moves, by one build past the current 1.1.0.202501, while the updater
    // version stays current. That alone is enough for a refusal.
    text.replace("<formatVersion v=\"1.1.0.202501\"", "<formatVersion v=\"1.1.0.202502\"");
    write("next.mvx", text);
    const ProgramRun refused = run({"update", "next.mvx", "--output-path", "out"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Application is too old to open URL")))
        << ::testing::PrintToString(refused);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("Current application manages format version \"1.1.0.202501\" "
                                                    "instead of \"1.1.0.202502\"")));
    EXPECT_FALSE(QFileInfo::exists(path("out/next_updated.mvx")));

    QByteArray updater = packageAt("ahead", DataVersion(1, 1, 0, 202501));
    // The opposite case: the format is current and only the updater version is ahead. The package
    // is read, and writing it replaces the higher number with the current one.
    updater.replace("<updaterVersion v=\"1.1.0.202501\"", "<updaterVersion v=\"1.1.0.999999\"");
    write("ahead.mvx", updater);
    const ProgramRun stamped = run({"update", "ahead.mvx", "--output-path", "out"});
    ASSERT_EQ(stamped.exitCode, 0) << ::testing::PrintToString(stamped);
    const QString written = readText(path("out/ahead_updated.mvx"));
    EXPECT_EQ(firstValue(written, "formatVersion"), QStringLiteral("1.1.0.202501"));
    EXPECT_EQ(firstValue(written, "updaterVersion"), QStringLiteral("1.1.0.202501"));
}

TEST_F(FormatUpdateCommand, ModelGraphsGoAndTheUpdatedPackageUpdatesToTheSameBytes)
{
    // A package of 1.1.0.202104 with a model graph, whose feature the
    // package already lists twice, and a comment.
    QByteArray text = packageAt("model", DataVersion(1, 1, 0, 202104));
    // The features go in before the content element and the graph becomes its first child. The
    // replacement puts `<content>` back, so the rest of the document keeps its parent.
    text.replace("<content>",
                 "<featureVersions><option><name v=\"structure\"/><value v=\"0\"/></option><option><name "
                 "v=\"structure\"/><value v=\"0\"/></option></featureVersions>\n <content>\n"
                 "<mdl_graph><identifier v=\"scatter\"/><uid v=\"900\"/><mdl_graph_implementation>"
                 "<structure_graph_implementation/></mdl_graph_implementation><root_node_uid v=\"901\"/><nodes>"
                 "<mdl_node><uid v=\"901\"/><mdl_node_implementation><mdl_node_implementation_mdl_instance><mdl_path "
                 "v=\"structure::Structure::NodeTransform\"/><mdl_operands/></mdl_node_implementation_mdl_instance>"
                 "</mdl_node_implementation></mdl_node></nodes></mdl_graph>");
    text.replace("<root/>", "<GUIObjects><GUIObject><type v=\"COMMENT\"/><GUIName v=\"note\"/><uid v=\"950\"/>"
                            "<GUILayout><gpos v=\"10.125 -3.5 0\"/></GUILayout></GUIObject></GUIObjects><root/>");
    write("model.mvx", text);
    const ProgramRun first = run({"update", "model.mvx", "--output-path", "out"});
    ASSERT_EQ(first.exitCode, 0) << ::testing::PrintToString(first);
    const QString updated = readText(path("out/model_updated.mvx"));
    EXPECT_FALSE(updated.contains(QStringLiteral("mdl_graph")));
    // The word occurs in both feature entries as well as in the graph, so this also shows that the
    // duplicate entry is gone.
    EXPECT_FALSE(updated.contains(QStringLiteral("structure")));
    // The comment written at "10.125 -3.5 0" is moved by 2 and 20: 10.125 + 2 = 12.125 and -3.5 +
    // 20 = 16.5.
    EXPECT_TRUE(values(updated, "gpos").contains(QStringLiteral("12.125 16.5 0")));

    const ProgramRun second = run({"update", "out/model_updated.mvx", "--output-path", "again"});
    ASSERT_EQ(second.exitCode, 0) << ::testing::PrintToString(second);
    // The input name already ends in _updated, hence the doubled suffix. The texts are compared
    // without masking: a uid drawn anew or a comment moved a second time would make them differ.
    EXPECT_EQ(readText(path("again/model_updated_updated.mvx")), updated);
}

// A read that works may still drop content (model graphs) or leave it
// unconverted (an option holding a value of a type no updater converts):
// the user hears of it on standard error, without --verbose, with the file
// and the step, one line per graph removed; the other steps stay silent.
TEST_F(FormatUpdateCommand, ContentRemovedOrLeftUnconvertedIsNamedOnStandardError)
{
    QByteArray model = packageAt("model", DataVersion(1, 1, 0, 202104));
    const QByteArray graph = "<mdl_graph><identifier v=\"%1\"/><uid v=\"%2\"/><mdl_graph_implementation>"
                             "<structure_graph_implementation/></mdl_graph_implementation><nodes/></mdl_graph>";
    // replace() works in place, so each graph is filled in on its own copy of the template. The %1
    // and %2 are ordinary bytes here, not QString::arg markers.
    model.replace("<content>", "<content>\n" + QByteArray(graph).replace("%1", "scatter").replace("%2", "900")
                                   + QByteArray(graph).replace("%1", "spread").replace("%2", "910"));
    write("model.mvx", model);
    const ProgramRun removed = run({"update", "model.mvx", "--output-path", "out"});
    ASSERT_EQ(removed.exitCode, 0) << ::testing::PrintToString(removed);
    EXPECT_FALSE(readText(path("out/model_updated.mvx")).contains(QStringLiteral("mdl_graph")));
    const QStringList lines = removed.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const qsizetype header =
        lines.indexOf(QStringLiteral("[WARNING][Kestrune]WARNING: The following Vessium model graphs have been removed:"));
    // The two lines above the header are read next, so its index must be at least 2. This also
    // stops the test when the header is not found, where indexOf returns -1.
    ASSERT_GE(header, 2) << ::testing::PrintToString(removed);
    EXPECT_EQ(lines.at(header - 2), QStringLiteral("[WARNING][Kestrune]model.mvx"));
    EXPECT_TRUE(lines.at(header - 1).startsWith(QStringLiteral("[WARNING][Kestrune]1.1.0.202302 : ")))
        << lines.at(header - 1).toStdString();
    // Sorted before comparing, so the test does not depend on the order in which the removed
    // graphs are named.
    QStringList named = lines.mid(header + 1, 2);
    named.sort();
    EXPECT_EQ(named, (QStringList{QStringLiteral("[WARNING][Kestrune]   'scatter'"),
                                  QStringLiteral("[WARNING][Kestrune]   'spread'")}));

    // An export reads its dependencies itself: the warnings of a package
    // the loading read already come once; with --no-dependency the export's
    // own reading shows them.
    write("textures/wood.png", "wood");
    write("mesh.fbx", "mesh");
    write("user.mvx", QByteArray(AppTest::packageXml(QStringLiteral("user"), {{QStringLiteral("model.mvx"), 77}})
                                     .toUtf8()));
    for (const bool withDependencies : {true, false}) {
        // Adds the flag to a failure message, which tells the two passes of the loop apart.
        SCOPED_TRACE(withDependencies);
        QStringList arguments{"export", "user.mvx", "--output-path", withDependencies ? "with" : "without"};
        if (!withDependencies)
            arguments.append("--no-dependency");
        const ProgramRun exported = run(arguments);
        ASSERT_EQ(exported.exitCode, 0) << ::testing::PrintToString(exported);
        EXPECT_EQ(exported.err.count(QStringLiteral("WARNING: The following Vessium model graphs have been removed:")), 1)
            << ::testing::PrintToString(exported);
        EXPECT_EQ(exported.err.count(QStringLiteral("   'scatter'")), 1) << ::testing::PrintToString(exported);
    }

    // A 'scene' option of a value type no updater converts is kept as it
    // stands, and said so.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(19);
        // Spells out the stream layout of a map with one entry: the entry count, the key, then the
        // value as a type id and a null flag. No payload follows the id 9999, so the value cannot
        // be decoded as a known type.
        out << quint32(1) << QStringLiteral("database/scene/matrix") << quint32(9999) << qint8(0);
    }
    QByteArray old = oldestPackage("scene");
    // Finds the option by its exact base64 text, so it depends on sceneOptions() giving the same
    // bytes as when the package was built.
    old.replace(sceneOptions(), bytes.toBase64());
    write("scene.mvx", old);
    const ProgramRun kept = run({"update", "scene.mvx", "--output-path", "out"});
    ASSERT_EQ(kept.exitCode, 0) << ::testing::PrintToString(kept);
    EXPECT_TRUE(kept.err.contains(QStringLiteral("[WARNING][Kestrune]The 'scene' option was kept: it holds a value "
                                                 "of type 9999, which is not converted")))
        << ::testing::PrintToString(kept);
    // Only what tells of that: no step of the reading is listed.
    EXPECT_FALSE(kept.err.contains(QStringLiteral("[INFO]"))) << ::testing::PrintToString(kept);
}
