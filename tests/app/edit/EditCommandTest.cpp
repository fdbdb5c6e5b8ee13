// End-to-end runs of the edit family on packages written here: output
// names, graph selection and naming, graph attributes, outputs, presets,
// default values, bit depth, merging, and what a failed input leaves.
#include "EditTestSupport.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

using namespace EditTest;

namespace {

// The text is appended as it stands, with no space after the tag. Callers that search run.err pass
// the closing line break in the text, while callers that compare with errorLines() leave it out,
// because the lists there hold bare lines.
QString warningLine(const QString& text)
{
    return QStringLiteral("[WARNING][Kestrune]") + text;
}

QString errorLine(const QString& text)
{
    return QStringLiteral("[ERROR][Kestrune]") + text;
}

// GoogleTest builds a new object of this fixture for a test, so files, run and document are not
// shared between tests. Within a test they are: a later run works in the same folder and meets the
// files an earlier one left, which is why several tests remove outputs between runs.
class EditRun : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests may rely on
    // noise.mvx being there without checking it again.
    void SetUp() override { ASSERT_TRUE(folder.write(QStringLiteral("noise.mvx"), noisePackageXml())); }

    // Runs `edit noise.mvx` with the arguments; the edited graph of the
    // output, which must exist.
    QDomElement editNoise(const QStringList& arguments, const QString& graph = QStringLiteral("noise"))
    {
        // An output left by an earlier call in the same test is not removed here. If a run wrote
        // nothing, the old file would be read again, and it is the exit code check below that
        // tells the two cases apart.
        run = folder.run(QStringList{QStringLiteral("edit"), QStringLiteral("noise.mvx")} + arguments);
        // The ASSERT macros need a function that returns void, so this helper can merely record
        // the failure. The caller then goes on with whatever element is returned, possibly a null
        // one.
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        // Kept in the fixture so that a test can look at the rest of the package after the call,
        // as the graph naming test does. The next call replaces it.
        document = readDocument(folder.path(QStringLiteral("noise_edited.mvx")));
        const QDomElement element = graphElement(document, graph);
        // On failure the identifiers that were found are printed, so a graph saved under another
        // name can be told from a missing output.
        EXPECT_FALSE(element.isNull()) << graphIdentifiers(document).join(QLatin1Char(',')).toStdString();
        return element;
    }

    EditFolder folder;
    // Holds the result of the latest run. Checks on run.err therefore have to come before the next
    // call of editNoise(), which overwrites it.
    AppTest::ProgramRun run;
    QDomDocument document;
};

} // namespace

// Seven spellings of the command are run on the same package, and each must give the right file
// name and the right kind of edit: in place, or a new graph that holds an instance of the input
// graph.
TEST_F(EditRun, EachCommandNamesItsOutputAndTheAliasesForceInstantiation)
{
    ASSERT_TRUE(folder.write(QStringLiteral("a.mvx"), AppTest::packageXml(QStringLiteral("a"))));
    struct Case
    {
        QStringList arguments;
        const char* output;
        bool instance;
    };
    // The rows with "instantiate" and "--instantiate" together show that the option is accepted
    // and changes nothing when the command already implies it. "specialization" also instances,
    // but is the one row that writes a_specialized.mvx.
    const Case cases[] = {
        {{QStringLiteral("edit")}, "a_edited.mvx", false},
        {{QStringLiteral("graph-parameters-editor")}, "a_edited.mvx", false},
        {{QStringLiteral("edit"), QStringLiteral("--instantiate")}, "a_edited.mvx", true},
        {{QStringLiteral("graph-parameters-editor"), QStringLiteral("--instantiate")}, "a_edited.mvx", true},
        {{QStringLiteral("instantiate")}, "a_edited.mvx", true},
        {{QStringLiteral("instantiate"), QStringLiteral("--instantiate")}, "a_edited.mvx", true},
        {{QStringLiteral("specialization")}, "a_specialized.mvx", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        // Six of the seven rows write a_edited.mvx, so a file left by the row before would let a
        // run that wrote nothing pass.
        QFile::remove(folder.path(QStringLiteral("a_edited.mvx")));
        QFile::remove(folder.path(QStringLiteral("a_specialized.mvx")));
        // The input file comes after the options here, while editNoise() puts it before them, so
        // both orders are exercised.
        run = folder.run(c.arguments + QStringList{QStringLiteral("a.mvx")});
        ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        const QDomDocument written = readDocument(folder.path(QString::fromLatin1(c.output)));
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(graphIdentifiers(written), QStringList{QStringLiteral("a")});
        const QDomElement graph = graphElement(written, QStringLiteral("a"));
        const QList<QDomElement> instances = nodesOfKind(graph, QStringLiteral("compInstance"));
        if (c.instance) {
            ASSERT_EQ(instances.size(), 1);
            EXPECT_EQ(valueAt(instances.first(), QStringLiteral("compImplementation/compInstance/path"))
                          .section(QLatin1Char('?'), 0, 0),
                      QStringLiteral("pkg:///a"));
            // A new package named after the graph; the input is left alone.
            EXPECT_EQ(valueAt(written.documentElement(), QStringLiteral("identifier")), QStringLiteral("a"));
        } else {
            EXPECT_TRUE(instances.isEmpty());
        }
        // Both names are checked against the expected one, so a run that wrote the right file and
        // the other one as well fails too.
        EXPECT_EQ(folder.exists(QStringLiteral("a_edited.mvx")), QLatin1String(c.output) == "a_edited.mvx");
        EXPECT_EQ(folder.exists(QStringLiteral("a_specialized.mvx")), QLatin1String(c.output) == "a_specialized.mvx");
    }
}

// Selection is observed through renaming: the pattern "{inputGraph}_v2" marks the graph that was
// edited, and the identifiers of the output show which one that was. The later parts cover names
// that lead to no compositing graph and the hints given for them.
TEST_F(EditRun, TheFirstGraphInDocumentOrderIsEditedUnlessOneIsNamed)
{
    // The order is chosen to catch wrong searches. Taking the first item would pick the function
    // "fn", and looking at the top level alone would pick "top"; a walk in document order that
    // enters folders finds "inner" first.
    const QString items =
        QStringLiteral("<function><identifier v=\"fn\"/><uid v=\"50\"/><paraminputs/><type v=\"256\"/><paramValue/>"
                       "</function><group><identifier v=\"folder\"/><uid v=\"60\"/><content>") +
        graphXml(Graph{QStringLiteral("inner"), 61, {}, {}, 0, {}, {}, {}, {}, {}, {}}) +
        QStringLiteral("</content></group>") + graphXml(Graph{QStringLiteral("top"), 62, {}, {}, 0, {}, {}, {}, {}, {}, {}});
    ASSERT_TRUE(folder.write(QStringLiteral("p.mvx"), packageXml(QStringLiteral("p"), items)));

    run = folder.run({QStringLiteral("edit"), QStringLiteral("p.mvx"), QStringLiteral("--output-graph-name"),
                      QStringLiteral("{inputGraph}_v2")});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    // The list is in document order and complete, so it also shows that "top" was neither renamed
    // nor moved.
    EXPECT_EQ(graphIdentifiers(readDocument(folder.path(QStringLiteral("p_edited.mvx")))),
              (QStringList{QStringLiteral("inner_v2"), QStringLiteral("top")}));

    run = folder.run({QStringLiteral("edit"), QStringLiteral("p.mvx"), QStringLiteral("--input-graph"),
                      QStringLiteral("pkg:///top"), QStringLiteral("--output-graph-name"),
                      QStringLiteral("{inputGraph}_v2")});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    // The output of the first run is still there and is replaced. "inner" without its suffix shows
    // that the edit started from p.mvx and not from that earlier output.
    EXPECT_EQ(graphIdentifiers(readDocument(folder.path(QStringLiteral("p_edited.mvx")))),
              (QStringList{QStringLiteral("inner"), QStringLiteral("top_v2")}));

    // A function graph, a folder or a graph that is not there is refused,
    // quoting the URL with the package's uid; the next input goes on.
    // q.mvx has a compositing graph "fn": the same URL names it there.
    ASSERT_TRUE(folder.write(QStringLiteral("q.mvx"), AppTest::packageXml(QStringLiteral("fn"))));
    // The first URL names a function, the second a folder and the third nothing in p.mvx. All
    // three have to end in the same refusal.
    for (const char* url : {"pkg:///fn", "pkg:///folder", "pkg:///missing"}) {
        QFile::remove(folder.path(QStringLiteral("p_edited.mvx")));
        run = folder.run({QStringLiteral("edit"), QStringLiteral("p.mvx"), QStringLiteral("q.mvx"),
                          QStringLiteral("--input-graph"), QString::fromLatin1(url)});
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        // The URL is escaped because it is placed inside a pattern. The uid is matched as a number
        // from 1 upwards since its value is not fixed, and the real line break in the pattern ties
        // the "Skipping" line to the refusal directly before it.
        const QRegularExpression refused(
            QStringLiteral("\\[ERROR\\]\\[Kestrune\\]Input graph \"%1\\?dependency=[1-9][0-9]*\" could not be found "
                           "in the input file\\.\n\\[ERROR\\]\\[Kestrune\\]Skipping p\\.mvx\\.\\.\\.\n")
                .arg(QRegularExpression::escape(QString::fromLatin1(url))));
        EXPECT_TRUE(refused.match(run.err).hasMatch()) << run.err.toStdString();
        EXPECT_FALSE(folder.exists(QStringLiteral("p_edited.mvx")));
        // In the first round the graph "fn" exists in q.mvx, so its output must be there, which
        // proves the run went on after p.mvx. In the other two rounds q.mvx has no such graph
        // either.
        EXPECT_EQ(folder.exists(QStringLiteral("q_edited.mvx")), QLatin1String(url) == "pkg:///fn") << url;
        QFile::remove(folder.path(QStringLiteral("q_edited.mvx")));
    }

    // The graph's bare name, as the help's <name> may suggest, names no
    // graph: the refusal says that graphs are named by their URL, in the
    // form info prints after GRAPH-URL, and gives the form of that name.
    const AppTest::ProgramRun info = folder.run({QStringLiteral("info"), QStringLiteral("p.mvx")});
    ASSERT_EQ(info.exitCode, 0) << ::testing::PrintToString(info);
    // The refusal below sends the user to the text info prints after GRAPH-URL. This check keeps
    // the two commands in step: if info changed that word, the advice would lead nowhere.
    EXPECT_TRUE(info.out.contains(QStringLiteral("GRAPH-URL pkg:///top"))) << info.out.toStdString();
    run = folder.run({QStringLiteral("edit"), QStringLiteral("p.mvx"), QStringLiteral("--input-graph"),
                      QStringLiteral("top")});
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
    EXPECT_TRUE(run.err.contains(errorLine(
        QStringLiteral("Input graph \"top\" could not be found in the input file: graphs are named by their URL, as "
                       "info prints it after GRAPH-URL (pkg:///top).\n"))))
        << run.err.toStdString();
    // The loop above removed the output before its last run, which was refused, so a file found
    // here could come from this run alone.
    EXPECT_FALSE(folder.exists(QStringLiteral("p_edited.mvx")));

    // The URL named is one the package has, whose last part is the name
    // given; a name no graph has gets none.
    const struct
    {
        const char* given;
        const char* hint;
    } hints[] = {
        {"inner", " (pkg:///folder/inner)"},
        {"pkg://top", " (pkg:///top)"},
        {"missing", ""},
    };
    for (const auto& hint : hints) {
        SCOPED_TRACE(hint.given);
        run = folder.run({QStringLiteral("edit"), QStringLiteral("p.mvx"), QStringLiteral("--input-graph"),
                          QString::fromLatin1(hint.given)});
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        EXPECT_TRUE(run.err.contains(errorLine(
            QStringLiteral("Input graph \"%1\" could not be found in the input file: graphs are named by their URL, as "
                           "info prints it after GRAPH-URL%2.\n")
                .arg(QString::fromLatin1(hint.given), QString::fromLatin1(hint.hint)))))
            << run.err.toStdString();
        EXPECT_FALSE(folder.exists(QStringLiteral("p_edited.mvx")));
    }
}

// The input without a usable graph is named first on purpose. The output of noise.mvx can then
// exist only if the command went on after the failure.
TEST_F(EditRun, APackageWithoutCompositingGraphIsSkippedAndTheNextInputProcessed)
{
    ASSERT_TRUE(folder.write(QStringLiteral("f.mvx"),
                             packageXml(QStringLiteral("f"),
                                        QStringLiteral("<function><identifier v=\"fn\"/><uid v=\"50\"/><paraminputs/>"
                                                       "<type v=\"256\"/><paramValue/></function>"))));
    run = folder.run({QStringLiteral("edit"), QStringLiteral("f.mvx"), QStringLiteral("noise.mvx")});
    EXPECT_EQ(run.exitCode, 1);
    // No graph was asked for, so the message quotes no URL, unlike the refusal for a graph named
    // with --input-graph. The "Skipping" line has to follow it directly.
    EXPECT_TRUE(run.err.contains(errorLine(QStringLiteral("No graph found in the input file\n")) +
                                 errorLine(QStringLiteral("Skipping f.mvx...\n"))))
        << run.err.toStdString();
    EXPECT_FALSE(folder.exists(QStringLiteral("f_edited.mvx")));
    EXPECT_TRUE(folder.exists(QStringLiteral("noise_edited.mvx")));
}

TEST_F(EditRun, TheOutputGraphNameReplacesTheInputGraphPattern)
{
    struct Case
    {
        // A null pattern means that the option is left out altogether, which is not the same as
        // passing a name.
        const char* pattern;
        const char* identifier;
    };
    // "{inputGraph}-{inputGraph}" gives "noise-noise", so a second occurrence is replaced too.
    // "{INPUTGRAPH}" comes out unchanged: the pattern is matched with its case, and text that does
    // not match is taken literally as the name.
    const Case cases[] = {
        {nullptr, "noise"},
        {"{inputGraph}_v2", "noise_v2"},
        {"{inputGraph}-{inputGraph}", "noise-noise"},
        {"{INPUTGRAPH}", "{INPUTGRAPH}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        const QStringList arguments =
            c.pattern ? QStringList{QStringLiteral("--output-graph-name"), QString::fromLatin1(c.pattern)}
                      : QStringList();
        // editNoise() looks the graph up under the expected identifier, so a wrong name already
        // fails there. The comparison after it adds that the package has no other graph beside it.
        editNoise(arguments, QString::fromLatin1(c.identifier));
        EXPECT_EQ(graphIdentifiers(document), QStringList{QString::fromLatin1(c.identifier)});
    }
}

// The first run sets the baseline without options and the second passes one option per attribute.
// Both start from noise.mvx, so nothing the first run saved can reach the second.
TEST_F(EditRun, AttributeOptionsSetTheGraphAttributes)
{
    QDomElement graph = editNoise({});
    // Without options the attributes stay as they are.
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/label")), QStringLiteral("Noise"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/physicalSize")), QStringLiteral("1 2 3"));

    graph = editNoise({QStringLiteral("--output-graph-description"), QStringLiteral("New description"),
                       QStringLiteral("--output-graph-category"), QStringLiteral("Cat"),
                       QStringLiteral("--output-graph-label"), QString(), QStringLiteral("--output-graph-author"),
                       QStringLiteral("Someone"), QStringLiteral("--output-graph-author-url"),
                       QStringLiteral("https://example.com/a b"), QStringLiteral("--output-graph-tags"),
                       QStringLiteral("x;y"), QStringLiteral("--output-graph-user-data"), QStringLiteral(" data "),
                       QStringLiteral("--output-graph-physical-size"), QStringLiteral("10.5,10.5,8")});
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/description")), QStringLiteral("New description"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/category")), QStringLiteral("Cat"));
    // An empty text empties the label (an empty attribute is not written).
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/label")), QString());
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/author")), QStringLiteral("Someone"));
    // The space in the URL must come back as typed, neither percent-encoded nor refused.
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/authorURL")), QStringLiteral("https://example.com/a b"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/tags")), QStringLiteral("x;y"));
    // The user data is stored under "usertags", a different attribute from the "tags" checked
    // above. Its leading and trailing spaces belong to the value and must not be trimmed.
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/usertags")), QStringLiteral(" data "));
    // The option takes commas while the package stores spaces, so "10.5,10.5,8" becomes "10.5 10.5
    // 8". Whole numbers are written without decimals.
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/physicalSize")), QStringLiteral("10.5 10.5 8"));
    // None of the options given names this attribute, so it guards against a run that rewrites the
    // attributes and loses the others.
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/hideInLibrary")), QStringLiteral("1"));
}

// The size is part of the command line and wrong for whichever input it meets, so the command ends
// with "Terminating..." instead of skipping to the next file. Two inputs are given to show that
// neither is written.
TEST_F(EditRun, AMalformedPhysicalSizeStopsTheCommandBeforeAnythingIsWritten)
{
    ASSERT_TRUE(folder.write(QStringLiteral("a.mvx"), AppTest::packageXml(QStringLiteral("a"))));
    // "10.5,10.5" has too few numbers and "1,2,3,4" too many, while "1,x,3" has the right count
    // but a part that is no number. The message quotes the text as it was given.
    for (const char* size : {"10.5,10.5", "1,2,3,4", "1,x,3", ""}) {
        SCOPED_TRACE(size);
        // Editing in place and instancing are both tried, since the option has to be refused the
        // same way in either mode.
        for (const char* command : {"edit", "instantiate"}) {
            // The valid label stands before the malformed size, so there is an edit that could
            // have been applied; it must not reach a file.
            run = folder.run({QString::fromLatin1(command), QStringLiteral("noise.mvx"), QStringLiteral("a.mvx"),
                              QStringLiteral("--output-graph-label"), QStringLiteral("L"),
                              QStringLiteral("--output-graph-physical-size"), QString::fromLatin1(size)});
            EXPECT_EQ(run.exitCode, 1) << command;
            EXPECT_TRUE(run.err.contains(
                errorLine(QStringLiteral("Option --output-graph-physical-size received invalid value \"%1\": three "
                                         "numbers separated by commas are expected.\n")
                              .arg(QString::fromLatin1(size))) +
                errorLine(QStringLiteral("Terminating...\n"))))
                << run.err.toStdString();
            // No round may write an output, so nothing needs removing between rounds: a file from
            // one round would make the later ones fail as well.
            EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
            EXPECT_FALSE(folder.exists(QStringLiteral("a_edited.mvx")));
        }
    }
}

// A usable image replaces the icon. A path that gives no image costs a warning alone: the old icon
// stays, the exit code is 0 as editNoise() checks, and the output is still written.
TEST_F(EditRun, TheIconComesFromAnImageFileOrIsLeftWithAWarning)
{
    QImage image(4, 2, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(folder.path(QStringLiteral("icon.png"))));

    QDomElement graph = editNoise({QStringLiteral("--output-graph-icon"), QStringLiteral("icon.png")});
    // The runs below show that "QUJD" with length 3 is the icon the graph already has. A different
    // text together with a greater length therefore means that the icon was replaced.
    EXPECT_NE(valueAt(graph, QStringLiteral("attributes/icon/strdata")), QStringLiteral("QUJD"));
    EXPECT_GT(valueAt(graph, QStringLiteral("attributes/icon/datalength")).toUInt(), 3u);
    EXPECT_TRUE(errorLines(run, QStringLiteral("Output icon")).isEmpty());

    // missing.png does not exist, while noise.mvx exists but is no image. Both end in the same
    // "was not found" warning.
    for (const char* path : {"missing.png", "noise.mvx"}) {
        graph = editNoise({QStringLiteral("--output-graph-icon"), QString::fromLatin1(path)});
        EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/icon/strdata")), QStringLiteral("QUJD"));
        EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/icon/datalength")), QStringLiteral("3"));
        // The whole list is compared, so the warning must appear exactly once and quote the path
        // as given, not a full one.
        EXPECT_EQ(errorLines(run, QStringLiteral("Output icon")),
                  QStringList{warningLine(QStringLiteral("Output icon from file \"%1\" was not found.")
                                              .arg(QString::fromLatin1(path)))});
    }
}

// An output is recorded in three places: the graph's output list, the node that serves it and the
// root outputs. Removing "b" has to clear all three, and naming an unknown output has to pass
// without an error or a message.
TEST_F(EditRun, RemovedOutputsTakeTheirNodeAndRootOutputAlong)
{
    QDomElement graph = editNoise({QStringLiteral("--remove-output"), QStringLiteral("b"),
                                   QStringLiteral("--remove-output"), QStringLiteral("zzz")});
    EXPECT_TRUE(graphOutput(graph, QStringLiteral("b")).isNull());
    EXPECT_FALSE(graphOutput(graph, QStringLiteral("a")).isNull());
    EXPECT_FALSE(graphOutput(graph, QStringLiteral("c")).isNull());
    QStringList served;
    for (const QDomElement& node : nodesOfKind(graph, QStringLiteral("compOutputBridge")))
        served.append(valueAt(node, QStringLiteral("compImplementation/compOutputBridge/output")));
    // The nodes refer to their outputs by uid. The two left belong to "a" and "c", and their order
    // shows that the remaining nodes were not rearranged.
    EXPECT_EQ(served, (QStringList{QStringLiteral("30"), QStringLiteral("32")}));
    QStringList roots;
    // The root outputs repeat the same uids in a list of their own. An entry that stayed behind
    // would refer to an output the graph no longer has.
    for (const QDomElement& root : children(elementAt(graph, QStringLiteral("root/rootOutputs")),
                                            QStringLiteral("rootOutput")))
        roots.append(valueAt(root, QStringLiteral("output")));
    EXPECT_EQ(roots, (QStringList{QStringLiteral("30"), QStringLiteral("32")}));
    EXPECT_FALSE(run.err.contains(QStringLiteral("zzz")));
}

// In place there is no instance whose inputs could be connected or hidden, so these options must
// leave the graph untouched and the run successful, with a warning as their sole effect.
TEST_F(EditRun, InstantiationOnlyOptionsAreIgnoredInPlaceWithAWarning)
{
    // The text has no line break at its end because it is compared with single lines from
    // errorLines().
    const QString ignored = QStringLiteral(
        "Ignoring option --%1 as it makes sense only when used together with option --instantiate.");
    struct Case
    {
        QStringList arguments;
        QStringList warnings;
    };
    // In the second row --hide-parameters and --hide-parameter are given together and the first
    // alone is reported. The row without options shows that the warnings come from the options and
    // not from the in-place mode itself.
    const Case cases[] = {
        {{QStringLiteral("--connect-input"), QStringLiteral("img"), QStringLiteral("--hide-parameter"),
          QStringLiteral("roughness")},
         {warningLine(ignored.arg(QStringLiteral("connect-input"))),
          warningLine(ignored.arg(QStringLiteral("hide-parameter")))}},
        {{QStringLiteral("--hide-parameters"), QStringLiteral("--hide-parameter"), QStringLiteral("roughness")},
         {warningLine(ignored.arg(QStringLiteral("hide-parameters")))}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        const QDomElement graph = editNoise(c.arguments);
        EXPECT_EQ(errorLines(run, QStringLiteral("Ignoring option")), c.warnings);
        EXPECT_FALSE(graphInput(graph, QStringLiteral("roughness")).isNull());
        EXPECT_TRUE(nodesOfKind(graph, QStringLiteral("compInstance")).isEmpty());
        // The count of two input nodes is the same in all three rows, so neither the connected
        // image nor the hidden parameter took a node away.
        EXPECT_EQ(nodesOfKind(graph, QStringLiteral("compInputBridge")).size(), 2);
    }
}

// Locking forbids changing the graph itself. An instance leaves that graph as it is and refers to
// it from a new one, so the same package passes with "instantiate".
TEST_F(EditRun, AGraphThatIsNotEditableIsSkippedInPlaceButCanBeInstanced)
{
    Graph locked = noiseGraph();
    // The flag is an ordinary name and value option inside the graph's XML; the rest of the graph
    // is the same as in noise.mvx.
    locked.options = QStringLiteral("<option><name v=\"isEditable\"/><value v=\"false\"/></option>");
    ASSERT_TRUE(folder.write(QStringLiteral("locked.mvx"), packageXml(QStringLiteral("locked"), graphXml(locked))));
    run = folder.run({QStringLiteral("edit"), QStringLiteral("locked.mvx")});
    // Locking counts as a failure of this input: exit code 1 and a "Skipping" line, not a warning.
    EXPECT_EQ(run.exitCode, 1);
    // The graph is named by its object URL, which carries its package.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\[ERROR\\]\\[Kestrune\\]Graph \"pkg:///noise\\?dependency=[1-9][0-9]*\" "
                                                  "in file \"locked\\.mvx\" is not editable\\.\n\\[ERROR\\]\\[Kestrune\\]"
                                                  "Skipping locked\\.mvx\\.\\.\\.\n"))
                    .match(run.err)
                    .hasMatch())
        << run.err.toStdString();
    EXPECT_FALSE(folder.exists(QStringLiteral("locked_edited.mvx")));

    run = folder.run({QStringLiteral("instantiate"), QStringLiteral("locked.mvx"), QStringLiteral("--hide-parameters")});
    EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_TRUE(folder.exists(QStringLiteral("locked_edited.mvx")));
}

// The graph starts with the presets Soft, Plain, Soft and Empty, as the row whose removal finds
// nothing shows. Having two presets with one label makes it visible which of them a removal takes.
TEST_F(EditRun, PresetsAreRemovedByLabelLastFirstOrAllTogether)
{
    struct Case
    {
        QStringList arguments;
        QStringList labels;
        QStringList warnings;
    };
    // One option removes one preset. The second row asks three times for "Soft" where there are
    // two, so the third request ends in the warning. "soft" matches neither, as case counts. In
    // the last row all presets go, and the unknown "Nope" is passed over without a warning.
    const Case cases[] = {
        {{QStringLiteral("--remove-preset"), QStringLiteral("Soft")},
         {QStringLiteral("Soft"), QStringLiteral("Plain"), QStringLiteral("Empty")},
         {}},
        {{QStringLiteral("--remove-preset"), QStringLiteral("Soft"), QStringLiteral("--remove-preset"),
          QStringLiteral("Soft"), QStringLiteral("--remove-preset"), QStringLiteral("Soft")},
         {QStringLiteral("Plain"), QStringLiteral("Empty")},
         {warningLine(QStringLiteral("Could not find preset \"Soft\" to remove."))}},
        {{QStringLiteral("--remove-preset"), QStringLiteral("soft")},
         {QStringLiteral("Soft"), QStringLiteral("Plain"), QStringLiteral("Soft"), QStringLiteral("Empty")},
         {warningLine(QStringLiteral("Could not find preset \"soft\" to remove."))}},
        {{QStringLiteral("--remove-all-presets"), QStringLiteral("--remove-preset"), QStringLiteral("Nope")}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const QDomElement graph = editNoise(c.arguments);
        EXPECT_EQ(presetLabels(graph), c.labels);
        // The warnings are compared as a whole list, so a row that expects none also fails if a
        // successful removal starts to report something.
        EXPECT_EQ(errorLines(run, QStringLiteral("preset")), c.warnings);
    }
    // The remaining "Soft" is the first one.
    const QDomElement graph = editNoise({QStringLiteral("--remove-preset"), QStringLiteral("Soft")});
    // The label cannot tell the two "Soft" presets apart, so the stored value does. value(0) gives
    // a null element for an empty list, which makes this a plain mismatch where at(0) would break
    // the program.
    EXPECT_EQ(valueAt(children(graph.firstChildElement(QStringLiteral("mvxpresets")), QStringLiteral("mvxpreset"))
                          .value(0),
                      QStringLiteral("presetinputs/presetinput/paramValue/constantValueFloat1")),
              QStringLiteral("0.25"));
}

// The presets file uses its own type codes and uids, which need not agree with the graph. The test
// follows three inputs from the file into the package to show which details are taken from the
// file and which from the graph.
TEST_F(EditRun, PresetsFilesAreInsertedMatchingGraphInputsAndParameters)
{
    // The inputs differ in how they meet the graph: "roughness" has the right name and a wrong
    // uid, "count" fits in both, and "$outputsize" names a parameter of the graph and no input.
    // The second preset repeats a label that is already in use.
    ASSERT_TRUE(folder.write(
        QStringLiteral("good.mvxprs"),
        presetsFileXml(QStringLiteral(
            "<mvxpreset pkgurl=\"pkg:///noise\" label=\"Imported\">"
            "<presetinput identifier=\"roughness\" uid=\"99\" type=\"0\" value=\"0.3\"/>"
            "<presetinput identifier=\"count\" uid=\"21\" type=\"4\" value=\"5\"/>"
            "<presetinput identifier=\"$outputsize\" uid=\"7\" type=\"8\" value=\"8,8\"/></mvxpreset>"
            "<mvxpreset pkgurl=\"pkg:///noise\" label=\"Soft\">"
            "<presetinput identifier=\"count\" uid=\"21\" type=\"4\" value=\"1\"/></mvxpreset>"))));
    QDomElement graph = editNoise({QStringLiteral("--insert-mvxprs"), QStringLiteral("good.mvxprs")});
    // The imported presets go after the existing ones in file order. A label already present
    // neither replaces the old preset nor is changed, so "Soft" now occurs three times.
    EXPECT_EQ(presetLabels(graph), (QStringList{QStringLiteral("Soft"), QStringLiteral("Plain"), QStringLiteral("Soft"),
                                                QStringLiteral("Empty"), QStringLiteral("Imported"),
                                                QStringLiteral("Soft")}));
    // The graph has four presets of its own at positions 0 to 3, so the first imported one is at
    // position 4.
    const QDomElement imported =
        children(graph.firstChildElement(QStringLiteral("mvxpresets")), QStringLiteral("mvxpreset")).at(4);
    const QList<QDomElement> inputs = children(imported.firstChildElement(QStringLiteral("presetinputs")),
                                               QStringLiteral("presetinput"));
    // This has to be fatal: the checks below use at(), which does not allow a position beyond the
    // end of the list.
    ASSERT_EQ(inputs.size(), 3);
    EXPECT_EQ(valueAt(inputs.at(0), QStringLiteral("identifier")), QStringLiteral("roughness"));
    // The file said 99. The input was found by its identifier, and the uid of the graph's own
    // input is stored, so the preset stays tied to it.
    EXPECT_EQ(valueAt(inputs.at(0), QStringLiteral("uid")), QStringLiteral("20"));
    // The type is translated as well: the presets file writes 0 for this input and the package
    // 256.
    EXPECT_EQ(valueAt(inputs.at(0), QStringLiteral("type")), QStringLiteral("256"));
    // 0.3 has no exact 32-bit float. The nearest one, written with nine significant digits, is
    // 0.300000012, so the value has passed through a float and was not copied as text.
    EXPECT_EQ(valueAt(inputs.at(0), QStringLiteral("paramValue/constantValueFloat1")), QStringLiteral("0.300000012"));
    EXPECT_EQ(valueAt(inputs.at(1), QStringLiteral("uid")), QStringLiteral("21"));
    EXPECT_EQ(valueAt(inputs.at(2), QStringLiteral("identifier")), QStringLiteral("$outputsize"));
    // A graph parameter does not keep the uid of the file, which was 7. It gets 4294967295, the
    // largest 32-bit unsigned number.
    EXPECT_EQ(valueAt(inputs.at(2), QStringLiteral("uid")), QStringLiteral("4294967295"));
    // One warning is expected in total: "count" agrees on its uid, and the replaced uid of
    // "$outputsize" is not reported.
    EXPECT_EQ(errorLines(run, QStringLiteral("UID")),
              QStringList{warningLine(QStringLiteral("Input \"roughness\" of preset \"Imported\" of presets file "
                                                     "\"good.mvxprs\" has UID \"99\", But graph input \"roughness\" "
                                                     "has UID \"20\""))});

    // Inserted twice, every preset comes twice.
    graph = editNoise({QStringLiteral("--insert-mvxprs"), QStringLiteral("good.mvxprs"),
                       QStringLiteral("--insert-mvxprs"), QStringLiteral("good.mvxprs")});
    // Inserting the same file again adds its presets again; there is no check for duplicates,
    // neither by label nor by content.
    EXPECT_EQ(presetLabels(graph).count(QStringLiteral("Imported")), 2);
}

// A presets file that cannot be applied fails the input it was meant for. The message names the
// file and, where there is one, the preset and its input, and nothing is saved, not even an output
// without the presets.
TEST_F(EditRun, PresetsFilesThatDoNotMatchTheGraphSkipTheInput)
{
    // The uid 20 is the one "roughness" has in the graph, but the identifier is unknown there. The
    // file is refused, so a matching uid alone does not make a match.
    ASSERT_TRUE(folder.write(QStringLiteral("input.mvxprs"),
                             presetsFileXml(QStringLiteral("<mvxpreset pkgurl=\"pkg:///noise\" label=\"P\">"
                                                           "<presetinput identifier=\"zzz\" uid=\"20\" type=\"0\" "
                                                           "value=\"0.3\"/></mvxpreset>"))));
    ASSERT_TRUE(folder.write(QStringLiteral("parameter.mvxprs"),
                             presetsFileXml(QStringLiteral("<mvxpreset pkgurl=\"pkg:///noise\" label=\"Q\">"
                                                           "<presetinput identifier=\"$nothing\" uid=\"1\" type=\"0\" "
                                                           "value=\"0.3\"/></mvxpreset>"))));
    // The tag is never closed, so this is not well-formed XML and cannot be loaded.
    ASSERT_TRUE(folder.write(QStringLiteral("broken.mvxprs"), QStringLiteral("<mvxpresets")));
    struct Case
    {
        const char* file;
        const char* message;
    };
    // A file that cannot be parsed and one that does not exist share a message, which has no full
    // stop at its end. The two mismatches, by contrast, say what was looked for.
    const Case cases[] = {
        {"input.mvxprs", "Could not find graph input with UID 20 or label \"zzz\" to match preset input \"zzz\" of "
                         "preset \"P\" of presets file \"input.mvxprs\"."},
        {"parameter.mvxprs", "Could not find graph parameter with identifier \"$nothing\" to match preset input "
                             "\"$nothing\" of preset \"Q\" of presets file \"parameter.mvxprs\"."},
        {"broken.mvxprs", "Could not load presets file \"broken.mvxprs\""},
        {"missing.mvxprs", "Could not load presets file \"missing.mvxprs\""},
    };
    for (const Case& c : cases) {
        run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--insert-mvxprs"),
                          QString::fromLatin1(c.file)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(errorLine(QString::fromUtf8(c.message) + QLatin1Char('\n')) +
                                     errorLine(QStringLiteral("Skipping noise.mvx...\n"))))
            << run.err.toStdString();
        EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    }
}

// One run sets four inputs of different types. The text after "@" is read according to the type of
// the input, and the result must appear in the element that belongs to that type.
TEST_F(EditRun, DefaultValuesAreSetFromTextOfTheInputType)
{
    const QDomElement graph = editNoise(
        {QStringLiteral("--set-default-value"), QStringLiteral("roughness@0.75"), QStringLiteral("--set-default-value"),
         QStringLiteral("count@-9"), QStringLiteral("--set-default-value"), QStringLiteral("tint@1,2,3"),
         QStringLiteral("--set-default-value"), QStringLiteral("flag@Yes")});
    EXPECT_EQ(valueAt(graphInput(graph, QStringLiteral("roughness")), QStringLiteral("defaultValue/constantValueFloat1")),
              QStringLiteral("0.75"));
    EXPECT_EQ(valueAt(graphInput(graph, QStringLiteral("count")), QStringLiteral("defaultValue/constantValueInt1")),
              QStringLiteral("-9"));
    // The option separates the components by commas and the package by spaces, so "1,2,3" is
    // stored as "1 2 3".
    EXPECT_EQ(valueAt(graphInput(graph, QStringLiteral("tint")), QStringLiteral("defaultValue/constantValueFloat3")),
              QStringLiteral("1 2 3"));
    // "Yes" is stored as 1. The ranged test below gets the same from "yes", so the case of the
    // word does not matter.
    EXPECT_EQ(valueAt(graphInput(graph, QStringLiteral("flag")), QStringLiteral("defaultValue/constantValueBool")),
              QStringLiteral("1"));
}

namespace {

// A value input whose widget has the options given as (name, value) pairs.
QString rangedInputXml(const QString& identifier, unsigned uid, unsigned type, const QString& value,
                       const QList<QPair<QString, QString>>& options)
{
    // Without options the widget keeps an empty options element, which gives an input that has a
    // widget but no bounds.
    QString widget;
    for (const auto& option : options)
        widget += QStringLiteral("<option><name v=\"%1\"/><value v=\"%2\"/></option>").arg(option.first, option.second);
    // The value goes in as raw XML, so callers pass a complete constantValue element. It is filled
    // in together with the widget in one arg() call, which replaces both markers in a single pass;
    // a "%" sequence inside the value is then not taken for a marker.
    return QStringLiteral("<paraminput><identifier v=\"%1\"/><uid v=\"%2\"/><type v=\"%3\"/><defaultValue>%4"
                          "</defaultValue><defaultWidget><name v=\"slider\"/><options>%5</options></defaultWidget>"
                          "</paraminput>")
        .arg(identifier)
        .arg(uid)
        .arg(type)
        .arg(value, widget);
}

} // namespace

// The help says the value is clamped between min and max: a value outside
// the range of the input's widget is kept at the bound it passed, with a
// warning naming the value given and the value kept; inputs without
// bounds, and values inside them, take the value as given.
TEST_F(EditRun, DefaultValuesAreClampedBetweenTheInputsMinAndMax)
{
    // There is one input for each case below. The first three share the range 0 to 1 to be hit
    // above, below and inside. "tint" has a single bound for its three components, "offset" one
    // bound per component, "floor" has a minimum alone, "free" no bounds, and "few" and "many" are
    // integers with fractional bounds.
    const QString inputs =
        rangedInputXml(QStringLiteral("roughness"), 20, 256, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0")}, {QStringLiteral("max"), QStringLiteral("1")}}) +
        rangedInputXml(QStringLiteral("low"), 21, 256, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0")}, {QStringLiteral("max"), QStringLiteral("1")}}) +
        rangedInputXml(QStringLiteral("inside"), 22, 256, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0")}, {QStringLiteral("max"), QStringLiteral("1")}}) +
        rangedInputXml(QStringLiteral("count"), 23, 16, QStringLiteral("<constantValueInt1 v=\"4\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("1")}, {QStringLiteral("max"), QStringLiteral("10")}}) +
        rangedInputXml(QStringLiteral("tint"), 24, 1024, QStringLiteral("<constantValueFloat3 v=\"1 0.5 0\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0")}, {QStringLiteral("max"), QStringLiteral("1")}}) +
        rangedInputXml(QStringLiteral("offset"), 25, 512, QStringLiteral("<constantValueFloat2 v=\"0 0\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("-1 -2")}, {QStringLiteral("max"), QStringLiteral("1 2")}}) +
        rangedInputXml(QStringLiteral("floor"), 26, 256, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0")}}) +
        rangedInputXml(QStringLiteral("free"), 27, 256, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>"), {}) +
        rangedInputXml(QStringLiteral("flag"), 28, 4, QStringLiteral("<constantValueBool v=\"0\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0")}, {QStringLiteral("max"), QStringLiteral("1")}}) +
        rangedInputXml(QStringLiteral("few"), 29, 16, QStringLiteral("<constantValueInt1 v=\"2\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0.5")}, {QStringLiteral("max"), QStringLiteral("2.7")}}) +
        rangedInputXml(QStringLiteral("many"), 30, 16, QStringLiteral("<constantValueInt1 v=\"2\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0.5")}, {QStringLiteral("max"), QStringLiteral("2.7")}}) +
        rangedInputXml(QStringLiteral("edge"), 31, 256, QStringLiteral("<constantValueFloat1 v=\"0.05\"/>"),
                       {{QStringLiteral("min"), QStringLiteral("0")}, {QStringLiteral("max"), QStringLiteral("0.1")}});
    ASSERT_TRUE(folder.write(QStringLiteral("ranged.mvx"),
                             packageXml(QStringLiteral("ranged"),
                                        graphXml(Graph{QStringLiteral("ranged"), 100, {}, inputs, 0, {}, {}, {}, {},
                                                       {}, {}}))));
    struct Case
    {
        const char* argument;
        const char* input;
        const char* element;
        // The value as the package stores it, with spaces between components, unlike the kept text
        // of the warning, which uses commas like the option.
        const char* saved;
        // The warning's given and kept value texts; none when in range.
        const char* given;
        const char* kept;
        // The bounds are quoted in the warning as the widget stores them, so those of "offset"
        // read "-1 -2" and "1 2", with spaces.
        const char* min;
        const char* max;
    };
    // Clamping works per component. For "offset@5,-5" the 5 exceeds the maximum 1 and the -5 falls
    // below the minimum -2, which gives 1 -2. For "few@0" the smallest integer not below 0.5 is 1,
    // and for "many@5" the largest one not above 2.7 is 2.
    const Case cases[] = {
        {"roughness@7", "roughness", "constantValueFloat1", "1", "7", "1", "0", "1"},
        {"low@-2.5", "low", "constantValueFloat1", "0", "-2.5", "0", "0", "1"},
        {"inside@0.25", "inside", "constantValueFloat1", "0.25", nullptr, nullptr, nullptr, nullptr},
        {"count@40", "count", "constantValueInt1", "10", "40", "10", "1", "10"},
        {"tint@2,0.5,-1", "tint", "constantValueFloat3", "1 0.5 0", "2,0.5,-1", "1,0.5,0", "0", "1"},
        {"offset@5,-5", "offset", "constantValueFloat2", "1 -2", "5,-5", "1,-2", "-1 -2", "1 2"},
        {"floor@9", "floor", "constantValueFloat1", "9", nullptr, nullptr, nullptr, nullptr},
        {"free@-9", "free", "constantValueFloat1", "-9", nullptr, nullptr, nullptr, nullptr},
        {"flag@yes", "flag", "constantValueBool", "1", nullptr, nullptr, nullptr, nullptr},
        // An integer input keeps the integers within fractional bounds.
        {"few@0", "few", "constantValueInt1", "1", "0", "1", "0.5", "2.7"},
        {"many@5", "many", "constantValueInt1", "2", "5", "2", "0.5", "2.7"},
        // A float just above the bound is changed, and told so with the
        // digits that show the difference.
        {"edge@0.1000001", "edge", "constantValueFloat1", "0.100000001", "0.1000001", "0.1", "0", "0.1"},
    };
    // The twelve cases go into a single run, which works because they set twelve different inputs.
    // Two cases on one input would leave a single value to check.
    QStringList arguments{QStringLiteral("edit"), QStringLiteral("ranged.mvx")};
    for (const Case& c : cases)
        arguments << QStringLiteral("--set-default-value") << QString::fromLatin1(c.argument);
    run = folder.run(arguments);
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    const QDomDocument saved = readDocument(folder.path(QStringLiteral("ranged_edited.mvx")));
    const QDomElement graph = graphElement(saved, QStringLiteral("ranged"));
    ASSERT_FALSE(graph.isNull());
    int warnings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        // For "edge" the maximum 0.1 is kept as a 32-bit float, and nine digits of it read
        // 0.100000001. The given 0.1000001 is a different float, so clamping does change the value
        // and a warning is due.
        EXPECT_EQ(valueAt(graphInput(graph, QString::fromLatin1(c.input)),
                          QStringLiteral("defaultValue/") + QString::fromLatin1(c.element)),
                  QString::fromLatin1(c.saved));
        // The text is built for the rows without a warning too, where its fields are null; the
        // replacements keep null pointers out, and the result is not used in that branch.
        const QString warning = warningLine(
            QStringLiteral("Option --set-default-value was given value \"%1\" for input parameter \"%2\", which lies "
                           "outside its range (min \"%3\", max \"%4\"): the value kept is \"%5\".\n")
                .arg(QString::fromLatin1(c.given ? c.given : ""), QString::fromLatin1(c.input), QString::fromLatin1(c.min ? c.min : ""),
                     QString::fromLatin1(c.max ? c.max : ""), QString::fromLatin1(c.kept ? c.kept : "")));
        if (c.given) {
            ++warnings;
            // The whole sentence is compared, so the value given, the range and the value kept
            // must all be right. The other branch searches for the part that names the input,
            // which catches a stray warning whatever values it quotes.
            EXPECT_TRUE(run.err.contains(warning)) << run.err.toStdString();
        } else
            EXPECT_FALSE(run.err.contains(QStringLiteral("input parameter \"%1\", which lies outside")
                                              .arg(QString::fromLatin1(c.input))))
                << run.err.toStdString();
    }
    // Eight of the twelve rows expect a warning. Comparing the total as well catches a warning
    // that is printed twice, which contains() would let through.
    EXPECT_EQ(run.err.count(QStringLiteral("which lies outside its range")), warnings) << run.err.toStdString();
}

// Two kinds of failure are told apart. A malformed argument or a value that cannot be converted
// ends the command, whereas an identifier the graph lacks fails this input alone, as another
// package may have it.
TEST_F(EditRun, DefaultValuesThatDoNotFitStopTheCommandAndUnknownInputsSkipIt)
{
    struct Case
    {
        const char* argument;
        const char* message;
        // Selects the line expected right after the message: "Terminating..." when true, "Skipping
        // noise.mvx..." when false.
        bool stops;
    };
    // "roughness" holds no "@" and "roughness@1@2" holds two, and the message reports that count.
    // "img" gets the same answer as the unknown "zzz", so an image input does not count as an
    // input parameter here.
    const Case cases[] = {
        {"roughness", "Option --set-default-value was given argument \"roughness\" but it must have exactly one "
                      "separator @, not 0.",
         true},
        {"roughness@1@2", "Option --set-default-value was given argument \"roughness@1@2\" but it must have exactly "
                          "one separator @, not 2.",
         true},
        {"zzz@1", "Cannot find input parameter with identifier \"zzz\".", false},
        {"img@1", "Cannot find input parameter with identifier \"img\".", false},
        {"roughness@abc", "String \"abc\" of cannot be converted to a value of type FLOAT1", true},
        // Texts and colours have no conversion from option text.
        {"name@a b,c", "Trying to convert string \"a b,c\" to unknown type 16384", true},
    };
    for (const Case& c : cases) {
        run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--set-default-value"),
                          QString::fromLatin1(c.argument)});
        EXPECT_EQ(run.exitCode, 1) << c.argument;
        EXPECT_TRUE(run.err.contains(
            errorLine(QString::fromUtf8(c.message) + QLatin1Char('\n')) +
            errorLine(c.stops ? QStringLiteral("Terminating...\n") : QStringLiteral("Skipping noise.mvx...\n"))))
            << run.err.toStdString();
        // No row may leave an output, and none is removed between rows, so a file written by one
        // row would show in the rows after it too.
        EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    }
}

// The same argument fits the first package and not the second, so whether it is valid shows only
// when an input is processed. What was saved before the stop remains on disk.
TEST_F(EditRun, AValueThatDoesNotFitItsInputStopsTheCommand)
{
    // "roughness" is a text input in the second package: no option text
    // converts to a text. The first input is saved, the command stops at the
    // second and the third is not processed.
    Graph other = noiseGraph();
    // Identifier and uid are the same as in noise.mvx, but the type is 16384 with a string as its
    // value. The option therefore finds the input and fails at the conversion, not at the lookup.
    other.inputs = inputXml(QStringLiteral("roughness"), 20, 16384, false,
                            QStringLiteral("<constantValueString v=\"x\"/>"));
    // The presets taken over from noiseGraph() hold float values for "roughness", which no longer
    // fit the text input.
    other.presets.clear();
    ASSERT_TRUE(folder.write(QStringLiteral("text.mvx"), packageXml(QStringLiteral("text"), graphXml(other))));
    // This package would pass if it were processed, so its missing output can only come from the
    // stop at text.mvx.
    ASSERT_TRUE(folder.write(QStringLiteral("last.mvx"), packageXml(QStringLiteral("last"), graphXml(noiseGraph()))));
    run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("text.mvx"),
                      QStringLiteral("last.mvx"), QStringLiteral("--set-default-value"),
                      QStringLiteral("roughness@0.125")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(
        errorLine(QStringLiteral("Trying to convert string \"0.125\" to unknown type 16384\n")) +
        errorLine(QStringLiteral("Terminating...\n"))))
        << run.err.toStdString();
    EXPECT_FALSE(folder.exists(QStringLiteral("text_edited.mvx")));
    EXPECT_FALSE(folder.exists(QStringLiteral("last_edited.mvx")));
    // The first input was finished before the failure, and its output is not taken back. 0.125 is
    // an exact binary fraction, so it returns with the same digits.
    const QDomElement graph = graphElement(readDocument(folder.path(QStringLiteral("noise_edited.mvx"))),
                                           QStringLiteral("noise"));
    EXPECT_EQ(valueAt(graphInput(graph, QStringLiteral("roughness")), QStringLiteral("defaultValue/constantValueFloat1")),
              QStringLiteral("0.125"));
}

// The option takes a format name or a text that switches it off. Switched off, it must give the
// same bytes as a run without the option; an unknown name ends the command.
TEST_F(EditRun, BitDepthTextsThatAreFalseDoNothingAndUnknownNamesStopTheCommand)
{
    // The baseline is taken from a run without options and not from noise.mvx itself, because
    // saving may write the package differently from the hand-made input. Comparing bytes needs
    // equal runs to save equal files.
    const QByteArray untouched = [this] {
        editNoise({});
        return folder.bytes(QStringLiteral("noise_edited.mvx"));
    }();
    // "0" means off here, although 0 is also the code stored for the format named "8" in the next
    // test. "FALSE" shows that case is ignored for these texts.
    for (const char* text : {"0", "false", "FALSE", ""}) {
        editNoise({QStringLiteral("--set-bit-depth"), QString::fromLatin1(text)});
        EXPECT_EQ(folder.bytes(QStringLiteral("noise_edited.mvx")), untouched) << text;
        EXPECT_FALSE(run.err.contains(QStringLiteral("set-bit-depth"))) << text;
    }
    // The runs above left an output. It has to go, or the checks in the loop would find it and
    // report a file the refused runs did not write.
    QFile::remove(folder.path(QStringLiteral("noise_edited.mvx")));
    // "Float16" is refused while the next test accepts "float16", so format names are compared
    // with their case.
    for (const char* text : {"Float16", "12"}) {
        run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--set-bit-depth"),
                          QString::fromLatin1(text)});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.contains(
            errorLine(QStringLiteral("\"%1\" is not a valid format name for --set-bit-depth\n").arg(QString::fromLatin1(text))) +
            errorLine(QStringLiteral("Terminating...\n"))))
            << run.err.toStdString();
        EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    }
}

// A named format is stored as an absolute value with a code. The second half starts from a graph
// that already has an absolute format and checks that it can be made relative to the parent again.
TEST_F(EditRun, BitDepthNamesSetTheGraphFormat)
{
    // The graph's own "format" parameter, found in its base parameters.
    const auto format = [](const QDomElement& graph) {
        for (const QDomElement& parameter : children(graph.firstChildElement(QStringLiteral("baseParameters")),
                                                     QStringLiteral("parameter"))) {
            if (valueAt(parameter, QStringLiteral("name")) == QLatin1String("format"))
                return parameter;
        }
        // A null element means that the graph stores no format of its own. That is an error for
        // the named formats and one of the accepted results for "auto".
        return QDomElement();
    };
    struct Case
    {
        const char* name;
        const char* code;
    };
    // "16f" and "float16" are two names for one format and lead to the same code.
    const Case cases[] = {{"8", "0"}, {"int16", "1"}, {"16f", "2"}, {"float16", "2"}, {"32f", "3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QDomElement parameter = format(editNoise({QStringLiteral("--set-bit-depth"), QString::fromLatin1(c.name)}));
        ASSERT_FALSE(parameter.isNull());
        // 0 marks the format as absolute. With another value the code checked below would be taken
        // relative to something else and not as the format itself.
        EXPECT_EQ(valueAt(parameter, QStringLiteral("relativeTo")), QStringLiteral("0"));
        EXPECT_EQ(valueAt(parameter, QStringLiteral("paramValue/constantValueInt32")), QString::fromLatin1(c.code));
    }

    // "auto" makes an absolute format relative to the parent again (the
    // graph's default, so nothing of it is stored).
    Graph absolute = noiseGraph();
    absolute.baseParameters = QStringLiteral("<parameter><name v=\"format\"/><relativeTo v=\"0\"/><paramValue>"
                                             "<constantValueInt32 v=\"1\"/></paramValue></parameter>");
    // This replaces the package written by SetUp(), since editNoise() has the name noise.mvx built
    // in. From here on the runs start from the absolute format with code 1.
    ASSERT_TRUE(folder.write(QStringLiteral("noise.mvx"), packageXml(QStringLiteral("noise"), graphXml(absolute))));
    // Both names are expected to lead to the same result; "absolute" does not keep the stored
    // absolute format.
    for (const char* name : {"auto", "absolute"}) {
        const QDomElement parameter = format(editNoise({QStringLiteral("--set-bit-depth"), QString::fromLatin1(name)}));
        // Two results are accepted because a default may be left out on saving: no format
        // parameter at all, or one with relativeTo 1, the parent.
        EXPECT_TRUE(parameter.isNull() || valueAt(parameter, QStringLiteral("relativeTo")) == QLatin1String("1"))
            << name;
    }
}

// The same command is run twice. The first time there is no output to merge into, the second time
// it finds its own earlier result.
TEST_F(EditRun, MergingAddsTheNewGraphBesideTheOutputFilesGraphs)
{
    // No file: a new package, without a message.
    run = folder.run({QStringLiteral("instantiate"), QStringLiteral("noise.mvx"), QStringLiteral("--output-merge"),
                      QStringLiteral("--hide-parameters")});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_EQ(graphIdentifiers(readDocument(folder.path(QStringLiteral("noise_edited.mvx")))),
              QStringList{QStringLiteral("noise")});
    // A missing output file is the normal start of a merge, so it must not be reported, not even
    // as a warning.
    EXPECT_TRUE(errorLines(run, QStringLiteral("[WARNING]")).isEmpty()) << run.err.toStdString();

    // A readable file: the new graph gets an identifier of its own beside
    // the graph of the same name.
    run = folder.run({QStringLiteral("instantiate"), QStringLiteral("noise.mvx"), QStringLiteral("--output-merge"),
                      QStringLiteral("--hide-parameters")});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    // The graph already in the file keeps its name and the new one yields, becoming "noise_1". Had
    // the file been replaced instead of merged into, the list would hold "noise" alone.
    EXPECT_EQ(graphIdentifiers(readDocument(folder.path(QStringLiteral("noise_edited.mvx")))),
              (QStringList{QStringLiteral("noise"), QStringLiteral("noise_1")}));
}

// Merging has to load the output first. If that fails, saving would destroy the content that could
// not be read, so the input is given up and the file must keep its bytes.
TEST_F(EditRun, AnOutputFileThatCannotBeReadIsNeverReplacedByAMerge)
{
    // Three tags are opened and none is closed, so the file exists but is not well-formed XML.
    const QByteArray broken("<package><content><graph>");
    QFile file(folder.path(QStringLiteral("noise_edited.mvx")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(broken), broken.size());
    // QFile buffers what is written. Closing it puts the bytes on disk before the program under
    // test opens the same file.
    file.close();

    run = folder.run({QStringLiteral("instantiate"), QStringLiteral("noise.mvx"), QStringLiteral("--output-merge"),
                      QStringLiteral("--hide-parameters")});
    EXPECT_EQ(run.exitCode, 1);
    // The output is named by its full path here, while the line after it names the input as it was
    // given on the command line.
    EXPECT_TRUE(run.err.contains(
        errorLine(QStringLiteral("Output file \"%1\" exists but cannot be loaded to merge into; it is left as it is.\n")
                      .arg(folder.path(QStringLiteral("noise_edited.mvx")))) +
        errorLine(QStringLiteral("Skipping noise.mvx...\n"))))
        << run.err.toStdString();
    // Bytes are compared because the file cannot be parsed, and because even a rewrite with a
    // similar content would count as a change.
    EXPECT_EQ(folder.bytes(QStringLiteral("noise_edited.mvx")), broken);

    // In place the edited graph is merged into the output the same way:
    // the file that cannot be read stays as it is.
    run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("--output-merge")});
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
    EXPECT_TRUE(run.err.contains(
        errorLine(QStringLiteral("Output file \"%1\" exists but cannot be loaded to merge into; it is left as it is.\n")
                      .arg(folder.path(QStringLiteral("noise_edited.mvx"))))))
        << run.err.toStdString();
    EXPECT_EQ(folder.bytes(QStringLiteral("noise_edited.mvx")), broken);
}

// Two ways in which a failed input could leak into the next are tried: through an output package
// that both merge into, and through a rename that the next package's reference would follow.
TEST_F(EditRun, AFailedInputLeavesNothingOfItsEditsForTheNextInput)
{
    // Both inputs merge into one output file; the first fails after its
    // graph was added there. The second must not save what the first left.
    ASSERT_TRUE(folder.write(QStringLiteral("out.mvx"),
                             packageXml(QStringLiteral("out"), graphXml(Graph{QStringLiteral("existing"), 70, {}, {},
                                                                              0, {}, {}, {}, {}, {}, {}}))));
    // The graph of this package has no input "img" while that of noise.mvx has one. The shared
    // --connect-input option therefore fails for the first input and works for the second.
    ASSERT_TRUE(folder.write(QStringLiteral("a.mvx"), AppTest::packageXml(QStringLiteral("a"))));
    run = folder.run({QStringLiteral("instantiate"), QStringLiteral("a.mvx"), QStringLiteral("noise.mvx"),
                      QStringLiteral("--output-name"), QStringLiteral("out"), QStringLiteral("--output-merge"),
                      QStringLiteral("--hide-parameters"), QStringLiteral("--connect-input"), QStringLiteral("img")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(errorLine(QStringLiteral("--connect-input cannot find input \"img\" in graph.\n")) +
                                 errorLine(QStringLiteral("Skipping a.mvx...\n"))))
        << run.err.toStdString();
    // If the graph added for a.mvx had stayed in the loaded output package, saving for noise.mvx
    // would list "a" between the two names.
    EXPECT_EQ(graphIdentifiers(readDocument(folder.path(QStringLiteral("out.mvx")))),
              (QStringList{QStringLiteral("existing"), QStringLiteral("noise")}));

    // In place: the failed input's rename is undone before the next input,
    // whose instance of the renamed graph follows renames, is saved.
    ASSERT_TRUE(folder.write(
        QStringLiteral("user.mvx"),
        packageXml(QStringLiteral("user"),
                   graphXml(Graph{QStringLiteral("user"), 80, {},
                                  inputXml(QStringLiteral("level"), 83, 16, false,
                                           QStringLiteral("<constantValueInt1 v=\"1\"/>")),
                                  0, {},
                                  QStringLiteral("<compNode><uid v=\"81\"/><compOutputs><compOutput><uid v=\"82\"/>"
                                                 "</compOutput></compOutputs><compImplementation><compInstance>"
                                                 "<path v=\"pkg:///noise?dependency=7\"/><parameters/>"
                                                 "</compInstance></compImplementation></compNode>"),
                                  {}, {}, {}, {}}),
                   QStringLiteral("<dependency><filename v=\"noise.mvx\"/><uid v=\"7\"/><type v=\"package\"/>"
                                  "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>"))));
    // The input "level" exists in user.mvx alone, so --set-default-value fails noise.mvx, whose
    // graph is also to be renamed, and then succeeds for user.mvx. The instance in user.mvx refers
    // to noise.mvx through the dependency with uid 7.
    run = folder.run({QStringLiteral("edit"), QStringLiteral("noise.mvx"), QStringLiteral("user.mvx"),
                      QStringLiteral("--output-graph-name"), QStringLiteral("{inputGraph}_v2"),
                      QStringLiteral("--set-default-value"), QStringLiteral("level@3")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(errorLine(QStringLiteral("Skipping noise.mvx...\n")))) << run.err.toStdString();
    EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    // The name pattern applies to both inputs, so the graph of the second is saved as "user_v2".
    const QDomElement user =
        graphElement(readDocument(folder.path(QStringLiteral("user_edited.mvx"))), QStringLiteral("user_v2"));
    ASSERT_FALSE(user.isNull());
    EXPECT_EQ(valueAt(nodesOfKind(user, QStringLiteral("compInstance")).value(0),
                      QStringLiteral("compImplementation/compInstance/path"))
                  .section(QLatin1Char('?'), 0, 0),
              QStringLiteral("pkg:///noise"));
}
