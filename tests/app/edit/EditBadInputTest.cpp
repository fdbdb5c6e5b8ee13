// End-to-end runs of the edit family on input it must refuse or keep
// apart: inputs whose edits would leak into the next input, values that
// are not finite or do not fit, presets files that do not fit their graph,
// empty names, files that are not regular files, renames that must reach
// the package's own references, and inputs connected twice.
#include "EditTestSupport.h"

#include <QFileInfo>
#include <QImage>

#include <sys/stat.h>

using namespace EditTest;

namespace {

// Builds one whole error line, prefix and newline included. Since the newline is part of the text,
// joining two results and searching for them with contains() demands that the lines follow each
// other directly, and that nothing trails the message on its line.
QString badInputError(const QString& text)
{
    return QStringLiteral("[ERROR][Kestrune]") + text + QLatin1Char('\n');
}

// Warning counterpart of badInputError, with the same trailing newline, so warnings can be joined
// and matched as adjacent lines too.
QString badInputWarning(const QString& text)
{
    return QStringLiteral("[WARNING][Kestrune]") + text + QLatin1Char('\n');
}

// The connection of a node's input: (source node uid, source output uid),
// empty texts when the input is not connected.
QPair<QString, QString> linkOf(const QDomElement& node, const QString& input)
{
    // The first connection whose identifier matches wins. A node without a connections element or
    // without a match falls through to the pair of empty texts, which compares unequal to any real
    // link and so fails the caller's EXPECT_EQ.
    for (const QDomElement& connection : children(node.firstChildElement(QStringLiteral("connections")),
                                                  QStringLiteral("connection"))) {
        if (valueAt(connection, QStringLiteral("identifier")) == input)
            return {valueAt(connection, QStringLiteral("connRef")), valueAt(connection, QStringLiteral("connRefOutput"))};
    }
    return {};
}

// Finds a node of the graph by its uid, compared as text. Uids identify the nodes in the fixtures,
// so tests look up "300" or "303" rather than rely on the order of the nodes in the saved file.
QDomElement nodeWithUid(const QDomElement& graph, const QString& uid)
{
    for (const QDomElement& node : children(graph.firstChildElement(QStringLiteral("compNodes")),
                                            QStringLiteral("compNode"))) {
        if (valueAt(node, QStringLiteral("uid")) == uid)
            return node;
    }
    // A null element marks a uid that is not in the graph.
    return QDomElement();
}

// The output identifiers an instance node bridges, in order.
QStringList bridgedOutputs(const QDomElement& instance)
{
    // Document order is kept because callers compare the result with an ordered list: a swapped
    // pair of bridgings fails just as a missing one does.
    QStringList identifiers;
    for (const QDomElement& bridging :
         children(elementAt(instance, QStringLiteral("compImplementation/compInstance/outputBridgings")),
                  QStringLiteral("outputBridging")))
        identifiers.append(valueAt(bridging, QStringLiteral("identifier")));
    return identifiers;
}

// lib.mvx: graph "lib" with the image input img feeding a levels node
// that feeds the outputs main and extra. user.mvx depends on it: an
// instance of lib whose input img is fed by user's own input src and
// whose outputs feed user's outputs other (main) and final (extra).
QString libPackageXml()
{
    // The uids tie the pieces together. Input 10 is shown by node 200, whose output 210 feeds
    // input1 of node 202. Output 212 of that node feeds both 203 and 204, which stand for the
    // graph outputs 30 (main) and 31 (extra). Changing one number means changing each place that
    // refers to it.
    Graph lib;
    lib.identifier = QStringLiteral("lib");
    lib.uid = 100;
    lib.inputs = inputXml(QStringLiteral("img"), 10, 1, true);
    lib.outputs = outputXml(QStringLiteral("main"), 30) + outputXml(QStringLiteral("extra"), 31);
    lib.nodes = inputNodeXml(200, 210, 10, QPointF(-200, 0)) +
                filterNodeXml(202, 212, QStringLiteral("levels"), {{QStringLiteral("input1"), 200, 210}}, QPointF()) +
                outputNodeXml(203, 30, {{QStringLiteral("inputNodeOutput"), 202, 212}}, QPointF(200, 0)) +
                outputNodeXml(204, 31, {{QStringLiteral("inputNodeOutput"), 202, 212}}, QPointF(200, 100));
    return packageXml(QStringLiteral("lib"), graphXml(lib));
}

QString userPackageXml()
{
    // The instance is node 300. Its compOutputs 310 and 312 carry the same uids as its bridgings
    // main and extra, and those uids are what nodes 304 and 303 connect to. The final output thus
    // follows 40, 303, 300/312, extra, which is the chain that breaks if lib's removed output
    // leaks into this package.
    Graph user;
    user.identifier = QStringLiteral("user");
    user.uid = 101;
    user.inputs = inputXml(QStringLiteral("src"), 11, 1, true);
    user.outputs = outputXml(QStringLiteral("other"), 41) + outputXml(QStringLiteral("final"), 40);
    user.nodes =
        inputNodeXml(301, 311, 11, QPointF(-200, 0)) +
        QStringLiteral("<compNode><uid v=\"300\"/><connections><connection><identifier v=\"img\"/><connRef v=\"301\"/>"
                       "<connRefOutput v=\"311\"/></connection></connections><compOutputs><compOutput><uid v=\"310\"/>"
                       "<comptype v=\"1\"/></compOutput><compOutput><uid v=\"312\"/><comptype v=\"1\"/></compOutput>"
                       "</compOutputs><compImplementation><compInstance><path v=\"pkg:///lib?dependency=7\"/>"
                       "<parameters/><outputBridgings><outputBridging><uid v=\"310\"/><identifier v=\"main\"/>"
                       "</outputBridging><outputBridging><uid v=\"312\"/><identifier v=\"extra\"/></outputBridging>"
                       "</outputBridgings></compInstance></compImplementation></compNode>") +
        outputNodeXml(304, 41, {{QStringLiteral("inputNodeOutput"), 300, 310}}, QPointF(200, 0)) +
        outputNodeXml(303, 40, {{QStringLiteral("inputNodeOutput"), 300, 312}}, QPointF(200, 100));
    return packageXml(QStringLiteral("user"), graphXml(user),
                      QStringLiteral("<dependency><filename v=\"lib.mvx\"/><uid v=\"7\"/><type v=\"package\"/>"
                                     "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>"));
}

// Shared fixture. GoogleTest builds a new one for each test, so each test starts from its own
// folder object and a newly written noise.mvx, and results in run do not carry over.
class EditBadInput : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.write(QStringLiteral("noise.mvx"), noisePackageXml())); }

    // Runs `edit noise.mvx` with the arguments and expects the command to
    // stop with the message, saving nothing.
    void expectStop(const QStringList& arguments, const QString& message)
    {
        // An output file left by an earlier run would make the last check below fail for the wrong
        // reason, so it goes first.
        QFile::remove(folder.path(QStringLiteral("noise_edited.mvx")));
        run = folder.run(QStringList{QStringLiteral("edit"), QStringLiteral("noise.mvx")} + arguments);
        // These checks are EXPECT, not ASSERT: a failure is recorded and the caller's loop goes on
        // to its remaining values.
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        // Both lines are searched for as one text, so "Terminating..." has to come right after the
        // message with no other output between them.
        EXPECT_TRUE(run.err.contains(badInputError(message) + badInputError(QStringLiteral("Terminating..."))))
            << ::testing::PrintToString(run);
        EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    }

    EditFolder folder;
    // Result of the latest program run. Each new run overwrites it, so its checks must come before
    // the next one starts.
    AppTest::ProgramRun run;
};

} // namespace

TEST_F(EditBadInput, NoInputSeesTheEditsOfAnother)
{
    // The dependency in user.mvx names its file as plain "lib.mvx", so both packages are written
    // into the same folder.
    ASSERT_TRUE(folder.write(QStringLiteral("lib.mvx"), libPackageXml()));
    ASSERT_TRUE(folder.write(QStringLiteral("user.mvx"), userPackageXml()));
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.path(QStringLiteral("red.png"))));

    // Removing lib's output extra, or replacing lib's input img by an
    // image, changes lib alone: user still depends on the unchanged lib.mvx.
    const QList<QStringList> edits{
        {QStringLiteral("--remove-output"), QStringLiteral("extra")},
        {QStringLiteral("--connect-image"), QStringLiteral("img@path@red.png")},
    };
    // Two edits times two input orders give four runs. Both orders matter because lib is reached
    // in two ways, as an input of its own and as the dependency of user, and a leak could show
    // only when one of them comes first.
    for (const QStringList& edit : edits) {
        for (const QStringList& inputs : {QStringList{QStringLiteral("lib.mvx"), QStringLiteral("user.mvx")},
                                          QStringList{QStringLiteral("user.mvx"), QStringLiteral("lib.mvx")}}) {
            SCOPED_TRACE((inputs + edit).join(QLatin1Char(' ')).toStdString());
            // The same two output names are used by all four runs. Without the removal, files from
            // the previous run could satisfy the checks even if this run saved nothing.
            QFile::remove(folder.path(QStringLiteral("lib_edited.mvx")));
            QFile::remove(folder.path(QStringLiteral("user_edited.mvx")));
            run = folder.run(QStringList{QStringLiteral("edit")} + inputs + edit);
            // Fatal on purpose: the documents read below exist only if the run succeeded.
            ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);

            const QDomElement lib =
                graphElement(readDocument(folder.path(QStringLiteral("lib_edited.mvx"))), QStringLiteral("lib"));
            ASSERT_FALSE(lib.isNull());
            // First make sure the edit took effect on lib. If it had done nothing, the checks on
            // user below would pass without proving that the two inputs are kept apart.
            if (edit.first() == QLatin1String("--remove-output")) {
                EXPECT_TRUE(graphOutput(lib, QStringLiteral("extra")).isNull());
            } else {
                EXPECT_TRUE(graphInput(lib, QStringLiteral("img")).isNull());
            }

            const QDomElement user =
                graphElement(readDocument(folder.path(QStringLiteral("user_edited.mvx"))), QStringLiteral("user"));
            ASSERT_FALSE(user.isNull());
            const QDomElement instance = nodeWithUid(user, QStringLiteral("300"));
            // Removing extra from lib must not drop its bridging here: the instance still has to
            // list main and then extra.
            EXPECT_EQ(bridgedOutputs(instance), (QStringList{QStringLiteral("main"), QStringLiteral("extra")}));
            // Node 303 is user's output final. It must still read output 312 of the instance, the
            // one bridged to extra.
            EXPECT_EQ(linkOf(nodeWithUid(user, QStringLiteral("303")), QStringLiteral("inputNodeOutput")),
                      qMakePair(QStringLiteral("300"), QStringLiteral("312")));
            // This is the link at stake in the --connect-image runs: lib loses its input img, yet
            // the instance must stay connected to output 311 of user's input node 301.
            EXPECT_EQ(linkOf(instance, QStringLiteral("img")), qMakePair(QStringLiteral("301"), QStringLiteral("311")));
        }
    }
}

TEST_F(EditBadInput, NumbersThatAreNotFiniteAreRefused)
{
    for (const char* text : {"nan", "inf", "-inf"}) {
        SCOPED_TRACE(text);
        const QString value = QString::fromLatin1(text);
        expectStop({QStringLiteral("--set-default-value"), QStringLiteral("roughness@") + value},
                   QStringLiteral("Option --set-default-value was given argument \"roughness@%1\" but its value \"%1\" "
                                  "is not a finite number.")
                       .arg(value));
        // Here the bad number is the middle one of three, so testing the first component alone
        // would miss it. One arg() call replaces each %1 in the text: for "nan" the message names
        // both "tint@1,nan,0" and the bare value "1,nan,0".
        expectStop({QStringLiteral("--set-default-value"), QStringLiteral("tint@1,%1,0").arg(value)},
                   QStringLiteral("Option --set-default-value was given argument \"tint@1,%1,0\" but its value "
                                  "\"1,%1,0\" is not a finite number.")
                       .arg(value));
        expectStop({QStringLiteral("--switch-to-constant"), QStringLiteral("roughness@") + value},
                   QStringLiteral("Option --switch-to-constant was given argument \"roughness@%1\" but its value \"%1\" "
                                  "is not a finite number.")
                       .arg(value));
        // This option has a single message for a malformed size, so "1,nan,2" is reported as not
        // being three numbers even though it has three fields.
        expectStop({QStringLiteral("--output-graph-physical-size"), QStringLiteral("1,%1,2").arg(value)},
                   QStringLiteral("Option --output-graph-physical-size received invalid value \"1,%1,2\": three "
                                  "numbers separated by commas are expected.")
                       .arg(value));
    }
}

TEST_F(EditBadInput, PresetsFileValuesThatDoNotFitTheirInputAreRefused)
{
    struct Case
    {
        // Attributes of the one presetinput element, pasted as they stand into the presets file
        // below.
        const char* presetInput;
        // Expected error text without prefix or newline; badInputError adds both.
        const char* message;
    };
    // Each entry breaks one step of fitting a value to its input: converting the text, finiteness
    // of a single number and of a component, knowing the type, and agreement with the graph. "3"
    // declared as type 0 is refused although it would read as an integer, because FLOAT1 is not
    // INTEGER1. "8,8" declared as type 9 has only two numbers, but the expected message is the
    // mismatch of INTEGER3 with INTEGER2, so the types are what gets reported.
    const Case cases[] = {
        {"identifier=\"roughness\" uid=\"20\" type=\"0\" value=\"soft\"",
         "Value \"soft\" of input \"roughness\" of preset \"P\" of presets file \"p.mvxprs\" cannot be converted to a "
         "value of type FLOAT1."},
        {"identifier=\"roughness\" uid=\"20\" type=\"0\" value=\"nan\"",
         "Value \"nan\" of input \"roughness\" of preset \"P\" of presets file \"p.mvxprs\" is not a finite number: "
         "--insert-mvxprs refuses nan and inf."},
        {"identifier=\"tint\" uid=\"22\" type=\"2\" value=\"1,inf,0\"",
         "Value \"1,inf,0\" of input \"tint\" of preset \"P\" of presets file \"p.mvxprs\" is not a finite number: "
         "--insert-mvxprs refuses nan and inf."},
        {"identifier=\"count\" uid=\"21\" type=\"7\" value=\"3\"",
         "Value \"3\" of input \"count\" of preset \"P\" of presets file \"p.mvxprs\" has the unknown type 7."},
        {"identifier=\"count\" uid=\"21\" type=\"0\" value=\"3\"",
         "Value \"3\" of input \"count\" of preset \"P\" of presets file \"p.mvxprs\" is of type FLOAT1, but graph "
         "input or parameter \"count\" is of type INTEGER1."},
        {"identifier=\"$outputsize\" uid=\"7\" type=\"9\" value=\"8,8\"",
         "Value \"8,8\" of input \"$outputsize\" of preset \"P\" of presets file \"p.mvxprs\" is of type INTEGER3, but "
         "graph input or parameter \"$outputsize\" is of type INTEGER2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.presetInput);
        // p.mvxprs is rewritten for each case, with one preset "P" for the graph noise, so no case
        // sees the values of another.
        ASSERT_TRUE(folder.write(QStringLiteral("p.mvxprs"),
                                 presetsFileXml(QStringLiteral("<mvxpreset pkgurl=\"pkg:///noise\" label=\"P\">"
                                                               "<presetinput ") +
                                                QString::fromLatin1(c.presetInput) +
                                                QStringLiteral("/></mvxpreset>"))));
        run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--insert-mvxprs"),
                          QStringLiteral("p.mvxprs")});
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        // Unlike the option errors, which end in "Terminating...", a bad presets value makes the
        // program skip the input it was meant for. The exit code is 1 all the same.
        EXPECT_TRUE(run.err.contains(badInputError(QString::fromUtf8(c.message)) +
                                     badInputError(QStringLiteral("Skipping noise.mvx..."))))
            << ::testing::PrintToString(run);
        // Nothing removes this file between cases, so one saved wrongly by an early case makes the
        // later ones fail as well; look at the first failure.
        EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    }
}

TEST_F(EditBadInput, AnEmptyGraphNameIsRefused)
{
    // Both commands take --output-graph-name, and both must refuse the empty name with the same
    // two lines.
    for (const char* command : {"edit", "instantiate"}) {
        SCOPED_TRACE(command);
        run = folder.run({QString::fromLatin1(command), QStringLiteral("noise.mvx"),
                          QStringLiteral("--output-graph-name"), QString()});
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        EXPECT_TRUE(run.err.contains(
            badInputError(QStringLiteral("Option --output-graph-name was given an empty name: a graph needs an identifier.")) +
            badInputError(QStringLiteral("Terminating..."))))
            << ::testing::PrintToString(run);
        EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    }
}

TEST_F(EditBadInput, FilesThatAreNotRegularFilesAreNeverOpened)
{
    // Opening a FIFO for reading blocks until some process opens it for writing. None does here,
    // so a program that opened one of these would hang instead of failing.
    ASSERT_EQ(::mkfifo(folder.path(QStringLiteral("pipe.png")).toLocal8Bit().constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(folder.path(QStringLiteral("pipe.mvxprs")).toLocal8Bit().constData(), 0600), 0);
    // Upper limit handed to runKestruneWithin for each run, so that a blocked open ends as a test
    // failure and does not stall the whole suite.
    const int seconds = 60;

    run = AppTest::runKestruneWithin({QStringLiteral("edit"), QStringLiteral("noise.mvx"),
                                      QStringLiteral("--connect-image"), QStringLiteral("img@path@pipe.png")},
                                     folder.path(QString()), seconds);
    // A refused image is only a warning: the request is dropped, the exit code is 0 and the
    // package is still saved, which is why noise_edited.mvx can be read below.
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_TRUE(run.err.contains(
        badInputWarning(QStringLiteral("--connect-image cannot connect to image input \"img\" because \"pipe.png\" is not a "
                                   "regular file")) +
        badInputWarning(QStringLiteral("Ignoring connection request on \"img\"..."))))
        << ::testing::PrintToString(run);
    // The input is still there, no image node was added.
    const QDomElement graph = graphElement(readDocument(folder.path(QStringLiteral("noise_edited.mvx"))),
                                           QStringLiteral("noise"));
    EXPECT_FALSE(graphInput(graph, QStringLiteral("img")).isNull());
    EXPECT_EQ(nodesOfKind(graph, QStringLiteral("compFilter")).size(), 1);

    run = AppTest::runKestruneWithin({QStringLiteral("edit"), QStringLiteral("noise.mvx"),
                                      QStringLiteral("--output-graph-icon"), QStringLiteral("pipe.png")},
                                     folder.path(QString()), seconds);
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_TRUE(run.err.contains(
        badInputWarning(QStringLiteral("Output icon \"pipe.png\" is not a regular file; the icon is left unchanged."))))
        << ::testing::PrintToString(run);
    // The warning only says that the icon was kept; the icon data stored in the saved package is
    // what shows it.
    EXPECT_EQ(valueAt(graphElement(readDocument(folder.path(QStringLiteral("noise_edited.mvx"))), QStringLiteral("noise")),
                      QStringLiteral("attributes/icon/strdata")),
              QStringLiteral("QUJD"));

    // The two runs above saved this file, so it must go before the check that the presets run
    // saves nothing.
    QFile::remove(folder.path(QStringLiteral("noise_edited.mvx")));
    run = AppTest::runKestruneWithin({QStringLiteral("edit"), QStringLiteral("noise.mvx"),
                                      QStringLiteral("--insert-mvxprs"), QStringLiteral("pipe.mvxprs")},
                                     folder.path(QString()), seconds);
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
    // The newline added by badInputError directly after the file name means that no system reason
    // follows here, unlike the message for a failed look in the next test.
    EXPECT_TRUE(run.err.contains(badInputError(QStringLiteral("Could not load presets file \"pipe.mvxprs\""))))
        << ::testing::PrintToString(run);
    EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
}

// Every look at a file the options name failing (a failing disk): the
// option fails as for a file that cannot be read, saying the system's
// reason, and the icon is never read unlooked at (it could be a FIFO).
TEST_F(EditBadInput, FilesThatCannotBeLookedAtNameTheReason)
{
    // The three files exist and are regular, and the presets file is well-formed, so the only
    // thing that can go wrong is the forced failure. They sit in their own folder to keep
    // noise.mvx, one level up, out of its reach.
    ASSERT_TRUE(folder.write(QStringLiteral("sub/p.mvxprs"), QStringLiteral("<mvxpresets/>")));
    ASSERT_TRUE(folder.write(QStringLiteral("sub/icon.png"), QStringLiteral("not read")));
    ASSERT_TRUE(folder.write(QStringLiteral("sub/img.png"), QStringLiteral("not read")));
    struct Case
    {
        QStringList options;
        // 0 for the options that warn and carry on, 1 for the presets file, whose failure is an
        // error.
        int exitCode;
        // Complete expected line, already carrying its prefix and newline, since the cases mix
        // warnings and errors.
        QString line;
    };
    const Case cases[] = {
        {{QStringLiteral("--connect-image"), QStringLiteral("img@path@sub/img.png")}, 0,
         badInputWarning(QStringLiteral("--connect-image cannot connect to image input \"img\" because loading "
                                        "\"sub/img.png\" failed: Input/output error"))},
        {{QStringLiteral("--output-graph-icon"), QStringLiteral("sub/icon.png")}, 0,
         badInputWarning(QStringLiteral(
             "Output icon \"sub/icon.png\" cannot be looked at: Input/output error; the icon is left unchanged."))},
        {{QStringLiteral("--insert-mvxprs"), QStringLiteral("sub/p.mvxprs")}, 1,
         badInputError(QStringLiteral("Could not load presets file \"sub/p.mvxprs\": Input/output error"))},
    };
    // Taken after the files are written, because canonicalFilePath() returns an empty string for a
    // path that does not exist. It also resolves symbolic links, so the folder is named by its
    // real path.
    const QString failing = QFileInfo(folder.path(QStringLiteral("sub"))).canonicalFilePath();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // LD_PRELOAD puts the test library ahead of the program's other libraries.
        // AddressSanitizer normally refuses to start when its runtime does not come first, hence
        // verify_asan_link_order=0 for sanitizer builds. EIO is the error whose system text is the
        // "Input/output error" expected in each line above.
        run = AppTest::runKestruneWithEnvironment(QStringList{QStringLiteral("edit"), QStringLiteral("noise.mvx")} + c.options,
                                                  folder.path(QString()),
                                                  {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                                   {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                   {"KESTRUNE_FAIL_FOLDER", failing},
                                                   {"KESTRUNE_FAIL_LOOK", "1"},
                                                   {"KESTRUNE_FAIL_LOOKS", "0"},
                                                   {"KESTRUNE_FAIL_ERRNO", "EIO"}});
        EXPECT_EQ(run.exitCode, c.exitCode) << ::testing::PrintToString(run);
        EXPECT_TRUE(run.err.contains(c.line)) << ::testing::PrintToString(run);
    }
}

TEST_F(EditBadInput, ARenamedGraphKeepsTheReferencesOfItsOwnPackage)
{
    // "pair" holds the graph "noise" and a graph "user" with an instance of
    // it, named through the package's dependency on itself.
    Graph user;
    // The path of the instance ends in "dependency=5", which must match the uid 5 of the
    // dependency "?himself" given to packageXml below; that pair makes it a reference into the
    // same package.
    user.identifier = QStringLiteral("user");
    user.uid = 150;
    user.nodes = QStringLiteral("<compNode><uid v=\"151\"/><compOutputs><compOutput><uid v=\"152\"/><comptype v=\"1\"/>"
                                "</compOutput></compOutputs><compImplementation><compInstance>"
                                "<path v=\"pkg:///noise?dependency=5\"/><parameters/></compInstance>"
                                "</compImplementation></compNode>");
    ASSERT_TRUE(folder.write(
        QStringLiteral("pair.mvx"),
        packageXml(QStringLiteral("pair"), graphXml(noiseGraph()) + graphXml(user),
                   QStringLiteral("<dependency><filename v=\"?himself\"/><uid v=\"5\"/><type v=\"package\"/>"
                                  "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>"))));
    run = folder.run({QStringLiteral("edit"), QStringLiteral("pair.mvx"), QStringLiteral("--output-graph-name"),
                      QStringLiteral("{inputGraph}_v2")});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    QDomDocument written = readDocument(folder.path(QStringLiteral("pair_edited.mvx")));
    // {inputGraph} stands for the old name, so noise becomes noise_v2. The graph user keeps its
    // name, and only the reference inside it has to change.
    EXPECT_EQ(graphIdentifiers(written), (QStringList{QStringLiteral("noise_v2"), QStringLiteral("user")}));
    // value(0) gives a null element when there is no instance node, so a lost instance shows up as
    // a failed comparison and not as an out-of-range access.
    const QString path = valueAt(nodesOfKind(graphElement(written, QStringLiteral("user")), QStringLiteral("compInstance"))
                                     .value(0),
                                 QStringLiteral("compImplementation/compInstance/path"));
    EXPECT_EQ(path.section(QLatin1Char('?'), 0, 0), QStringLiteral("pkg:///noise_v2")) << path.toStdString();

    // Read back by a fresh process, the reference still names the graph of
    // its own package: it follows the next rename too.
    run = folder.run({QStringLiteral("edit"), QStringLiteral("pair_edited.mvx"), QStringLiteral("--output-name"),
                      QStringLiteral("again"), QStringLiteral("--output-graph-name"), QStringLiteral("v3")});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    // --output-name replaces the default name with its _edited ending, so the result is again.mvx.
    written = readDocument(folder.path(QStringLiteral("again.mvx")));
    // A name without a placeholder is taken literally: noise_v2 becomes v3.
    EXPECT_EQ(graphIdentifiers(written), (QStringList{QStringLiteral("v3"), QStringLiteral("user")}));
    EXPECT_EQ(valueAt(nodesOfKind(graphElement(written, QStringLiteral("user")), QStringLiteral("compInstance")).value(0),
                      QStringLiteral("compImplementation/compInstance/path"))
                  .section(QLatin1Char('?'), 0, 0),
              QStringLiteral("pkg:///v3"));
}

TEST_F(EditBadInput, AnInstanceInputIsConnectedOnce)
{
    // A real image that can be loaded, so that naming mask twice is the only thing wrong with the
    // second case.
    QImage image(2, 2, QImage::Format_RGBA8888);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(folder.path(QStringLiteral("green.png"))));
    struct Case
    {
        QStringList arguments;
        const char* message;
    };
    // In the first case mask stands between the two uses of img, so comparing each name only with
    // the one before it would not find the repeat. In the second, each option names mask once and
    // the clash shows only when the two options are checked against each other.
    const Case cases[] = {
        {{QStringLiteral("--connect-input"), QStringLiteral("img"), QStringLiteral("--connect-input"),
          QStringLiteral("mask"), QStringLiteral("--connect-input"), QStringLiteral("img")},
         "Option --connect-input names input \"img\" more than once: an input is connected once."},
        {{QStringLiteral("--connect-input"), QStringLiteral("mask"), QStringLiteral("--connect-image"),
          QStringLiteral("mask@path@green.png")},
         "Input \"mask\" is named by both --connect-input and --connect-image: an input is connected once."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        run = folder.run(QStringList{QStringLiteral("instantiate"), QStringLiteral("noise.mvx")} + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        // The conflict stops the whole command, as the option errors do, instead of skipping the
        // input.
        EXPECT_TRUE(run.err.contains(badInputError(QString::fromUtf8(c.message)) +
                                     badInputError(QStringLiteral("Terminating..."))))
            << ::testing::PrintToString(run);
        EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    }
    // In place `connect-input` is ignored: no conflict there.
    run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--connect-input"),
                      QStringLiteral("img"), QStringLiteral("--connect-input"), QStringLiteral("img")});
    // The repeated img is the kind of duplicate that instantiate refused above. This run comes
    // last because a successful edit may save noise_edited.mvx, which the loop expects to be
    // absent.
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
}
