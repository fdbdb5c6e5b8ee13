// End-to-end runs of instantiation: the new graph around an instance of the
// input graph, with its outputs, connected inputs, exposed parameters,
// presets, attributes and its package's dependency.
#include "EditTestSupport.h"

#include <QTextStream>

using namespace EditTest;

namespace {

// Adds the prefix that a console warning line carries. The result is compared with a whole line,
// so the text must be the complete message and not a fragment.
QString instantiationWarning(const QString& text)
{
    return QStringLiteral("[WARNING][Kestrune]") + text;
}

// The node that a node's input reads, by uid, and the output it reads.
struct LinkSource
{
    // Both fields stay empty when no connection carries the identifier asked for.
    QString node;
    QString output;
};

// Searches only the connections of the node itself, so it is always asked from the reading side:
// an output node reads the instance, and the instance reads an input node. The first connection
// with the identifier decides.
LinkSource linkSource(const QDomElement& node, const QString& input)
{
    for (const QDomElement& connection : children(node.firstChildElement(QStringLiteral("connections")),
                                                  QStringLiteral("connection"))) {
        if (valueAt(connection, QStringLiteral("identifier")) == input)
            return {valueAt(connection, QStringLiteral("connRef")), valueAt(connection, QStringLiteral("connRefOutput"))};
    }
    return {};
}

// The uid of the instance node's output bridged to the identifier.
QString instanceOutputUid(const QDomElement& instance, const QString& identifier)
{
    // A connection names an instance's output by uid, while the tests know outputs by identifier.
    // The instance node keeps the mapping between the two in its output bridgings, so the lookup
    // goes through them.
    for (const QDomElement& bridging :
         children(elementAt(instance, QStringLiteral("compImplementation/compInstance/outputBridgings")),
                  QStringLiteral("outputBridging"))) {
        if (valueAt(bridging, QStringLiteral("identifier")) == identifier)
            return valueAt(bridging, QStringLiteral("uid"));
    }
    return QString();
}

// The output node serving the graph output with the identifier.
QDomElement outputNodeOf(const QDomElement& graph, const QString& identifier)
{
    // The lookup takes two steps because an output node refers to its graph output by uid: the
    // identifier leads to the graph output, whose uid then selects the node. Without a match the
    // result is a null element, which callers can test with isNull().
    const QString uid = valueAt(graphOutput(graph, identifier), QStringLiteral("uid"));
    for (const QDomElement& node : nodesOfKind(graph, QStringLiteral("compOutputBridge"))) {
        if (valueAt(node, QStringLiteral("compImplementation/compOutputBridge/output")) == uid)
            return node;
    }
    return QDomElement();
}

// The counterpart of outputNodeOf for graph inputs. The input node keeps the uid of its graph
// input under "entry" where an output node has "output".
QDomElement inputNodeOf(const QDomElement& graph, const QString& identifier)
{
    const QString uid = valueAt(graphInput(graph, identifier), QStringLiteral("uid"));
    for (const QDomElement& node : nodesOfKind(graph, QStringLiteral("compInputBridge"))) {
        if (valueAt(node, QStringLiteral("compImplementation/compInputBridge/entry")) == uid)
            return node;
    }
    return QDomElement();
}

// GoogleTest builds a new fixture for each test, so each test works in its own folder object.
// Within one test, every call of instantiate() replaces run, document and instance, so whatever is
// needed from an earlier call has to be read before the next one.
class Instantiation : public ::testing::Test
{
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test starts without
    // its input package.
    void SetUp() override { ASSERT_TRUE(folder.write(QStringLiteral("noise.mvx"), noisePackageXml())); }

    // `instantiate noise.mvx` with the arguments: the new graph.
    QDomElement instantiate(const QStringList& arguments, const QString& output = QStringLiteral("noise_edited.mvx"))
    {
        // The output argument only tells where to read the result; it does not steer the program.
        // A test that passes options which move the new package, such as --output-path, must pass
        // the matching path as well.
        run = folder.run(QStringList{QStringLiteral("instantiate"), QStringLiteral("noise.mvx")} + arguments);
        // The checks in this helper are EXPECT and not ASSERT, since GoogleTest's ASSERT macros
        // return without a value and so cannot be used in a function that returns one. After a
        // failed run the helper goes on and may return a null graph.
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        document = readDocument(folder.path(output));
        const QDomElement graph = graphElement(document, QStringLiteral("noise"));
        EXPECT_FALSE(graph.isNull());
        // value(0) gives a null element when the list is empty, so a missing instance shows up in
        // the check below and not as an out-of-range access.
        instance = nodesOfKind(graph, QStringLiteral("compInstance")).value(0);
        EXPECT_FALSE(instance.isNull());
        return graph;
    }

    // Tests that expect a failing run, or that pass several packages, call folder.run()
    // themselves, because instantiate() expects exit code 0 and reads a single result.
    EditFolder folder;
    AppTest::ProgramRun run;
    QDomDocument document;
    // The first instance node of the graph that instantiate() last returned.
    QDomElement instance;
};

} // namespace

TEST_F(Instantiation, EveryOutputOfTheInstanceGetsAnOutputNodeInAColumn)
{
    const QDomElement graph = instantiate({QStringLiteral("--hide-parameters")});
    EXPECT_EQ(nodesOfKind(graph, QStringLiteral("compInstance")).size(), 1);
    // The path goes on with "?dependency=" and a uid, so only the part before the question mark is
    // compared here. The full path is checked in the dependency test at the end.
    EXPECT_EQ(valueAt(instance, QStringLiteral("compImplementation/compInstance/path")).section(QLatin1Char('?'), 0, 0),
              QStringLiteral("pkg:///noise"));
    const QStringList outputs{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (int i = 0; i < outputs.size(); ++i) {
        SCOPED_TRACE(outputs.at(i).toStdString());
        const QDomElement node = outputNodeOf(graph, outputs.at(i));
        // Fatal, because the position and link checks below make sense only for a node that
        // exists.
        ASSERT_FALSE(node.isNull());
        // One row is 128 high: a lands at y 0, b at 128 and c at 256, all at x 156.
        EXPECT_EQ(nodePosition(node), QPointF(156, 128 * i));
        const LinkSource source = linkSource(node, QStringLiteral("inputNodeOutput"));
        EXPECT_EQ(source.node, valueAt(instance, QStringLiteral("uid")));
        // Checking the node alone would let all three output nodes read the same output of the
        // instance; the uid tells a, b and c apart.
        EXPECT_EQ(source.output, instanceOutputUid(instance, outputs.at(i)));
    }
    // The new outputs keep the instanced outputs' types, usages, texts and
    // export settings.
    const QDomElement a = graphOutput(graph, QStringLiteral("a"));
    EXPECT_EQ(valueAt(a, QStringLiteral("usages/usage/name")), QStringLiteral("baseColor"));
    EXPECT_EQ(valueAt(a, QStringLiteral("usages/usage/components")), QStringLiteral("RGBA"));
    EXPECT_EQ(valueAt(a, QStringLiteral("usages/usage/colorspace")), QStringLiteral("sRGB"));
    EXPECT_EQ(valueAt(a, QStringLiteral("attributes/label")), QStringLiteral("A"));
    EXPECT_EQ(valueAt(a, QStringLiteral("attributes/description")), QStringLiteral("First"));
    EXPECT_EQ(valueAt(a, QStringLiteral("group")), QStringLiteral("Out"));
    EXPECT_EQ(valueAt(a, QStringLiteral("visibleIf")), QStringLiteral("flag"));
    EXPECT_EQ(valueAt(graphOutput(graph, QStringLiteral("c")), QStringLiteral("channels")), QStringLiteral("2"));
    // The export settings are not stored with the graph output but in a root output that refers to
    // it by uid, so the uid has to be fetched first.
    const QString aUid = valueAt(a, QStringLiteral("uid"));
    // Without this flag the test would pass when no root output refers to a, since the checks in
    // the loop would then never run.
    bool rootFound = false;
    for (const QDomElement& root : children(elementAt(graph, QStringLiteral("root/rootOutputs")),
                                            QStringLiteral("rootOutput"))) {
        if (valueAt(root, QStringLiteral("output")) != aUid)
            continue;
        rootFound = true;
        EXPECT_EQ(valueAt(root, QStringLiteral("format")), QStringLiteral("2"));
        EXPECT_EQ(valueAt(root, QStringLiteral("mipmaps")), QStringLiteral("3"));
    }
    EXPECT_TRUE(rootFound);
    // Image inputs are not exposed unless asked for.
    EXPECT_TRUE(nodesOfKind(graph, QStringLiteral("compInputBridge")).isEmpty());
    EXPECT_TRUE(elementAt(graph, QStringLiteral("paraminputs/paraminput")).isNull());
}

TEST_F(Instantiation, RemovedOutputsLeaveNoGapInTheColumn)
{
    // "zzz" names no output of the graph. The helper still expects exit code 0, so an unknown name
    // is tolerated here, unlike with --connect-input, where it makes the run fail.
    const QDomElement graph = instantiate({QStringLiteral("--hide-parameters"), QStringLiteral("--remove-output"),
                                           QStringLiteral("b"), QStringLiteral("--remove-output"),
                                           QStringLiteral("zzz")});
    EXPECT_TRUE(graphOutput(graph, QStringLiteral("b")).isNull());
    EXPECT_EQ(nodePosition(outputNodeOf(graph, QStringLiteral("a"))), QPointF(156, 0));
    // c moves up into the second row, at 128. Had its row been taken from its place among the
    // three instanced outputs, it would be at 256.
    EXPECT_EQ(nodePosition(outputNodeOf(graph, QStringLiteral("c"))), QPointF(156, 128));
    // Shows that no output node is left behind for b, whose graph output is gone.
    EXPECT_EQ(nodesOfKind(graph, QStringLiteral("compOutputBridge")).size(), 2);
}

TEST_F(Instantiation, ConnectedInputsGetInputNodesOfTheirTypeLinkedToTheInstance)
{
    const QDomElement graph = instantiate({QStringLiteral("--hide-parameters"), QStringLiteral("--connect-input"),
                                           QStringLiteral("img"), QStringLiteral("--connect-input"),
                                           QStringLiteral("mask")});
    const QDomElement img = graphInput(graph, QStringLiteral("img"));
    const QDomElement mask = graphInput(graph, QStringLiteral("mask"));
    // The two inputs are expected to differ in type, so giving every connected input the same type
    // would fail one of these checks.
    EXPECT_EQ(valueAt(img, QStringLiteral("type")), QStringLiteral("1"));
    EXPECT_EQ(valueAt(mask, QStringLiteral("type")), QStringLiteral("2"));
    EXPECT_EQ(valueAt(img, QStringLiteral("isConnectable")), QStringLiteral("1"));
    EXPECT_EQ(valueAt(img, QStringLiteral("usages/usage/name")), QStringLiteral("baseColor"));
    EXPECT_EQ(valueAt(img, QStringLiteral("attributes/label")), QStringLiteral("Image"));
    EXPECT_EQ(valueAt(img, QStringLiteral("attributes/description")), QStringLiteral("The image"));
    EXPECT_EQ(valueAt(img, QStringLiteral("group")), QStringLiteral("Inputs"));
    EXPECT_EQ(valueAt(img, QStringLiteral("visibleIf")), QStringLiteral("flag"));
    EXPECT_EQ(valueAt(mask, QStringLiteral("attributes/label")), QStringLiteral("Mask"));

    const QDomElement imgNode = inputNodeOf(graph, QStringLiteral("img"));
    const QDomElement maskNode = inputNodeOf(graph, QStringLiteral("mask"));
    // Inputs mirror the outputs' column on the other side of the instance: x is -156 and the rows
    // are again 128 apart, so img is at 0 and mask at 128.
    EXPECT_EQ(nodePosition(imgNode), QPointF(-156, 0));
    EXPECT_EQ(nodePosition(maskNode), QPointF(-156, 128));
    for (const QString& input : {QStringLiteral("img"), QStringLiteral("mask")}) {
        // The direction is the reverse of the output test: here the instance is the reader, and
        // its connection is looked up by the identifier of its own input.
        const LinkSource source = linkSource(instance, input);
        const QDomElement node = input == QLatin1String("img") ? imgNode : maskNode;
        EXPECT_EQ(source.node, valueAt(node, QStringLiteral("uid"))) << input.toStdString();
    }
}

TEST_F(Instantiation, AConnectedInputTheInstanceDoesNotHaveSkipsTheInput)
{
    // Two ways to miss: "zzz" does not exist at all, while "roughness" exists but is a value
    // parameter, which --connect-input does not accept. The valid "img" comes first in both runs,
    // to show that one bad name is enough to drop the whole package.
    for (const char* name : {"zzz", "roughness"}) {
        run = folder.run({QStringLiteral("instantiate"), QStringLiteral("noise.mvx"), QStringLiteral("--hide-parameters"),
                          QStringLiteral("--connect-input"), QStringLiteral("img"), QStringLiteral("--connect-input"),
                          QString::fromLatin1(name)});
        EXPECT_EQ(run.exitCode, 1);
        // Both lines sit in one string, so they must follow each other directly in the error
        // output, while other text may stand before or after them.
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("[ERROR][Kestrune]--connect-input cannot find input \"%1\" in graph.\n"
                           "[ERROR][Kestrune]Skipping noise.mvx...\n")
                .arg(QString::fromLatin1(name))))
            << run.err.toStdString();
        // Both runs share the folder, so this also holds for the earlier run: neither may leave a
        // partial package behind.
        EXPECT_FALSE(folder.exists(QStringLiteral("noise_edited.mvx")));
    }
}

TEST_F(Instantiation, TheNewGraphCopiesTheInputGraphsAttributesButItsPhysicalSize)
{
    QDomElement graph = instantiate({QStringLiteral("--hide-parameters")});
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/category")), QStringLiteral("Generators"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/label")), QStringLiteral("Noise"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/author")), QStringLiteral("me"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/authorURL")), QStringLiteral("http://example.org"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/tags")), QStringLiteral("a;b"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/description")), QStringLiteral("A noise"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/usertags")), QStringLiteral("user"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/hideInLibrary")), QStringLiteral("1"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/icon/strdata")), QStringLiteral("QUJD"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/icon/datalength")), QStringLiteral("3"));
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/icon/format")), QStringLiteral("png"));
    // The new graph has a physical size only when the option below asks for one.
    EXPECT_TRUE(elementAt(graph, QStringLiteral("attributes/physicalSize")).isNull());

    // Options override the copy.
    graph = instantiate({QStringLiteral("--hide-parameters"), QStringLiteral("--output-graph-label"),
                         QStringLiteral("Other"), QStringLiteral("--output-graph-physical-size"),
                         QStringLiteral("4,5,6")});
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/label")), QStringLiteral("Other"));
    // The option takes its numbers separated by commas, the package stores them separated by
    // spaces: "4,5,6" becomes "4 5 6".
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/physicalSize")), QStringLiteral("4 5 6"));
    // An attribute without an option of its own is still copied when others are overridden.
    EXPECT_EQ(valueAt(graph, QStringLiteral("attributes/author")), QStringLiteral("me"));
}

TEST_F(Instantiation, HiddenParametersAndRemovedPresetsStayOutOfTheNewGraph)
{
    // All parameters hidden: no value input and no preset.
    QDomElement graph = instantiate({QStringLiteral("--hide-parameters")});
    // Hiding everything drops even "Plain" and "Empty", which stay when roughness alone is hidden,
    // as the preset test shows.
    EXPECT_TRUE(presetLabels(graph).isEmpty());
    // Reads the instance of the first run, so it has to stay ahead of the next instantiate() call.
    // A hidden parameter leaves no entry on the instance either.
    EXPECT_TRUE(children(instance.firstChildElement(QStringLiteral("compImplementation"))
                             .firstChildElement(QStringLiteral("compInstance"))
                             .firstChildElement(QStringLiteral("parameters")),
                         QStringLiteral("parameter"))
                    .isEmpty());

    // Hiding roughness alone would leave "Plain" and "Empty", so the empty list here is the work
    // of --remove-all-presets.
    graph = instantiate({QStringLiteral("--remove-all-presets"), QStringLiteral("--hide-parameter"),
                         QStringLiteral("roughness")});
    EXPECT_TRUE(presetLabels(graph).isEmpty());
}

TEST_F(Instantiation, EveryValueParameterBecomesAGraphInputDrivingTheInstance)
{
    const QDomElement graph = instantiate({QStringLiteral("--hide-parameter"), QStringLiteral("tint")});
    QStringList exposed;
    for (const QDomElement& input : children(graph.firstChildElement(QStringLiteral("paraminputs")),
                                             QStringLiteral("paraminput")))
        exposed.append(valueAt(input, QStringLiteral("identifier")));
    // The comparison covers order as well as content. tint is missing because it is hidden, and
    // the image inputs because no --connect-input names them.
    EXPECT_EQ(exposed, (QStringList{QStringLiteral("roughness"), QStringLiteral("count"), QStringLiteral("name"),
                                    QStringLiteral("flag")}));
    const QDomElement roughness = graphInput(graph, QStringLiteral("roughness"));
    EXPECT_EQ(valueAt(roughness, QStringLiteral("type")), QStringLiteral("256"));
    EXPECT_EQ(valueAt(roughness, QStringLiteral("defaultValue/constantValueFloat1")), QStringLiteral("0.5"));
    EXPECT_EQ(valueAt(roughness, QStringLiteral("attributes/label")), QStringLiteral("Roughness"));
    EXPECT_EQ(valueAt(roughness, QStringLiteral("attributes/description")), QStringLiteral("How rough"));
    EXPECT_EQ(valueAt(roughness, QStringLiteral("group")), QStringLiteral("Surface"));
    EXPECT_EQ(valueAt(roughness, QStringLiteral("visibleIf")), QStringLiteral("flag"));

    // Each instance parameter reads the graph input of its identifier
    // through a function.
    QStringList driven;
    for (const QDomElement& parameter :
         children(elementAt(instance, QStringLiteral("compImplementation/compInstance/parameters")),
                  QStringLiteral("parameter"))) {
        const QString name = valueAt(parameter, QStringLiteral("name"));
        const QDomElement function = elementAt(parameter, QStringLiteral("paramValue/dynamicValue"));
        // The value must be a function; a constant in its place would cut the instance off from
        // the graph input.
        EXPECT_FALSE(function.isNull()) << name.toStdString();
        bool reads = false;
        for (const QDomElement& node : children(function.firstChildElement(QStringLiteral("paramNodes")),
                                                QStringLiteral("paramNode"))) {
            // The node is turned into text so that the name is found at whatever depth it is
            // stored. The quotes belong to the pattern, so v="name" does not match a longer value
            // that merely begins with it.
            QString xml;
            QTextStream stream(&xml);
            node.save(stream, 0);
            reads = reads || xml.contains(QStringLiteral("v=\"%1\"").arg(name));
        }
        EXPECT_TRUE(reads) << name.toStdString();
        driven.append(name);
    }
    // Equal lists mean that each exposed input drives one instance parameter, in the same order,
    // and that the hidden tint left none behind.
    EXPECT_EQ(driven, exposed);
}

TEST_F(Instantiation, PresetsAreCopiedUnlessTheyUseAHiddenParameter)
{
    // Two presets share the label "Soft". Both must survive, so presets may not be merged or
    // looked up by label alone.
    QDomElement graph = instantiate({QStringLiteral("--remove-preset"), QStringLiteral("Plain")});
    EXPECT_EQ(presetLabels(graph),
              (QStringList{QStringLiteral("Soft"), QStringLiteral("Soft"), QStringLiteral("Empty")}));
    const QList<QDomElement> presets =
        children(graph.firstChildElement(QStringLiteral("mvxpresets")), QStringLiteral("mvxpreset"));
    ASSERT_FALSE(presets.isEmpty());
    const QList<QDomElement> soft = children(presets.first().firstChildElement(QStringLiteral("presetinputs")),
                                             QStringLiteral("presetinput"));
    ASSERT_EQ(soft.size(), 2);
    EXPECT_EQ(valueAt(soft.at(0), QStringLiteral("identifier")), QStringLiteral("roughness"));
    // A preset refers to its input by uid too, and that uid must belong to the input of the new
    // graph, or the preset would point at nothing there.
    EXPECT_EQ(valueAt(soft.at(0), QStringLiteral("uid")),
              valueAt(graphInput(graph, QStringLiteral("roughness")), QStringLiteral("uid")));
    // 0.25 is the preset's own value; the input's default is 0.5, so a preset filled from the
    // defaults would be noticed.
    EXPECT_EQ(valueAt(soft.at(0), QStringLiteral("paramValue/constantValueFloat1")), QStringLiteral("0.25"));

    // Starts again from the untouched noise.mvx, which is why "Plain", removed in the run above,
    // is back.
    graph = instantiate({QStringLiteral("--hide-parameter"), QStringLiteral("roughness")});
    EXPECT_EQ(presetLabels(graph), (QStringList{QStringLiteral("Plain"), QStringLiteral("Empty")}));
    const QString hidden = QStringLiteral(
        "Presets \"Soft\" is using parameters \"roughness\", but it has been hidden by option --hide-parameter. "
        "Preset \"Soft\" shall not be included to output mvx file.");
    // Both "Soft" presets use it; the console shows a repeated line once.
    EXPECT_EQ(errorLines(run, QStringLiteral("Presets \"")).value(0), instantiationWarning(hidden))
        << run.err.toStdString();
}

TEST_F(Instantiation, EachInputStartsItsColumnsAgain)
{
    // The same content under a second name, so both results hold a graph "noise" and can be
    // checked against the same positions.
    ASSERT_TRUE(folder.write(QStringLiteral("second.mvx"), noisePackageXml()));
    // Both packages go through one run, since rows can only carry over within a single process. If
    // they did, the second package's a would follow the first one's three outputs at 384, and its
    // img would be at 128, not 0.
    run = folder.run({QStringLiteral("instantiate"), QStringLiteral("noise.mvx"), QStringLiteral("second.mvx"),
                      QStringLiteral("--hide-parameters"), QStringLiteral("--connect-input"), QStringLiteral("img")});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    for (const char* output : {"noise_edited.mvx", "second_edited.mvx"}) {
        const QDomElement graph = graphElement(readDocument(folder.path(QString::fromLatin1(output))),
                                               QStringLiteral("noise"));
        EXPECT_EQ(nodePosition(inputNodeOf(graph, QStringLiteral("img"))), QPointF(-156, 0)) << output;
        EXPECT_EQ(nodePosition(outputNodeOf(graph, QStringLiteral("a"))), QPointF(156, 0)) << output;
    }
}

TEST_F(Instantiation, TheNewPackageDependsOnTheInputPackageAndReopens)
{
    // The new package goes into a subfolder so that the stored path of the dependency has to
    // differ from the plain file name.
    instantiate({QStringLiteral("--hide-parameters"), QStringLiteral("--output-path"), QStringLiteral("out")},
                QStringLiteral("out/noise_edited.mvx"));
    const QList<QDomElement> dependencies =
        children(document.documentElement().firstChildElement(QStringLiteral("dependencies")),
                 QStringLiteral("dependency"));
    ASSERT_EQ(dependencies.size(), 1);
    // The path is relative to the folder of the new package, not to the working folder: from
    // "out", the input lies one level up.
    EXPECT_EQ(valueAt(dependencies.first(), QStringLiteral("filename")), QStringLiteral("../noise.mvx"));
    // The uid is read from the result and not written out as a constant; what counts is that the
    // instance's path names the same dependency as the package's list.
    const QString uid = valueAt(dependencies.first(), QStringLiteral("uid"));
    EXPECT_EQ(valueAt(instance, QStringLiteral("compImplementation/compInstance/path")),
              QStringLiteral("pkg:///noise?dependency=") + uid);

    const AppTest::ProgramRun info =
        folder.run({QStringLiteral("info"), QStringLiteral("out/noise_edited.mvx")});
    EXPECT_EQ(info.exitCode, 0) << ::testing::PrintToString(info);
    // Only the beginning is compared, which fixes the graph's URL and the order of its outputs and
    // leaves open what is printed after them.
    EXPECT_TRUE(info.out.startsWith(QStringLiteral("GRAPH-URL pkg:///noise\n  OUTPUT a\n  OUTPUT b\n  OUTPUT c\n")))
        << info.out.toStdString();
    // Edited again, the instance still finds its graph.
    const AppTest::ProgramRun again =
        folder.run({QStringLiteral("instantiate"), QStringLiteral("out/noise_edited.mvx"),
                    QStringLiteral("--hide-parameters"), QStringLiteral("--output-name"), QStringLiteral("twice")});
    EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
}
