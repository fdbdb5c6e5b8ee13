// End-to-end runs of `--switch-to-constant`: a value input removed and the
// function nodes that read it replaced by constants.
#include "EditTestSupport.h"

using namespace EditTest;

namespace {

// A function graph in a parameter: `nodes` are its paramNode elements.
QString functionParameterXml(const QString& name, unsigned root, const QString& nodes)
{
    // The arg calls bind to the first literal alone. `nodes` is joined on afterwards, so a "%1"
    // inside it would stay as it is.
    return QStringLiteral("<parameter><name v=\"%1\"/><paramValue><dynamicValue><rootnode v=\"%2\"/><paramNodes>")
               .arg(name)
               .arg(root) +
           nodes + QStringLiteral("</paramNodes></dynamicValue></paramValue></parameter>");
}

// Builds a function node that reads a graph input. The input's identifier is stored as the string
// constant of the node's funcData, and `function` is written twice, as the node's function and as
// the funcData's name.
QString readerXml(unsigned uid, const QString& function, unsigned type, const QString& variable, const QPointF& at)
{
    // Each arg call fills the lowest marker left, so the calls must follow the marker numbers; the
    // fourth fills both places of %4. For the reader at (10, 20) the position becomes "10 20 0".
    return QStringLiteral("<paramNode><uid v=\"%1\"/><GUILayout><gpos v=\"%2 %3 0\"/></GUILayout><function v=\"%4\"/>"
                          "<type v=\"%5\"/><funcDatas><funcData><name v=\"%4\"/><constantValue><constantValueString "
                          "v=\"%6\"/></constantValue></funcData></funcDatas></paramNode>")
        .arg(uid)
        .arg(at.x())
        .arg(at.y())
        .arg(function)
        .arg(type)
        .arg(variable);
}

// Graph "sw": inputs roughness (FLOAT1 0.5), count (INTEGER1 4), label
// (STRING); node 300's opacity is roughness + 1 and node 301's opacity is
// roughness itself; the graph's "tiling" reads count; node 302's
// text reads label.
QString switchPackageXml()
{
    Graph graph;
    graph.identifier = QStringLiteral("sw");
    graph.uid = 100;
    graph.inputs = inputXml(QStringLiteral("roughness"), 20, 256, false, QStringLiteral("<constantValueFloat1 v=\"0.5\"/>")) +
                   inputXml(QStringLiteral("count"), 21, 16, false, QStringLiteral("<constantValueInt1 v=\"4\"/>")) +
                   inputXml(QStringLiteral("label"), 22, 16384, false, QStringLiteral("<constantValueString v=\"t\"/>"));
    // The two nodes cover the two places a reader can have. In 300 the root is node 3, an add
    // whose "a" comes from reader 1 and whose "b" comes from constant 2; in 301 reader 4 is itself
    // the root.
    graph.nodes =
        filterNodeXml(300, 310, QStringLiteral("blend"), {}, QPointF(0, 0),
                      functionParameterXml(
                          QStringLiteral("opacitymult"), 3,
                          readerXml(1, QStringLiteral("get_float1"), 256, QStringLiteral("roughness"), QPointF(10, 20)) +
                              QStringLiteral("<paramNode><uid v=\"2\"/><function v=\"const_float1\"/><type v=\"256\"/>"
                                             "<funcDatas><funcData><name v=\"const_float1\"/><constantValue>"
                                             "<constantValueFloat1 v=\"1\"/></constantValue></funcData></funcDatas>"
                                             "</paramNode><paramNode><uid v=\"3\"/><connections><connection>"
                                             "<identifier v=\"a\"/><connRef v=\"1\"/></connection><connection>"
                                             "<identifier v=\"b\"/><connRef v=\"2\"/></connection></connections>"
                                             "<function v=\"add\"/><type v=\"256\"/></paramNode>"))) +
        filterNodeXml(301, 311, QStringLiteral("blend"), {}, QPointF(0, 100),
                      functionParameterXml(QStringLiteral("opacitymult"), 4,
                                           readerXml(4, QStringLiteral("get_float1"), 256, QStringLiteral("roughness"),
                                                     QPointF(-30, 40))));
    // A reader outside the nodes, in the graph's own parameters; it is its function's root as
    // well.
    graph.baseParameters = functionParameterXml(
        QStringLiteral("tiling"), 5,
        readerXml(5, QStringLiteral("get_integer1"), 16, QStringLiteral("count"), QPointF(0, 0)));
    return packageXml(QStringLiteral("sw"), graphXml(graph));
}

// The paramNode elements of the function driving the parameter named
// `parameter` below `parent` (a node's or the graph's parameter list).
QList<QDomElement> functionNodes(const QDomElement& parameters, const QString& parameter, QString* root = nullptr)
{
    // The first parameter of that name decides. If none matches, or it has no function, the list
    // is empty, which the callers catch by checking its size.
    for (const QDomElement& entry : children(parameters, QStringLiteral("parameter"))) {
        if (valueAt(entry, QStringLiteral("name")) != parameter)
            continue;
        const QDomElement function = elementAt(entry, QStringLiteral("paramValue/dynamicValue"));
        // Written on a match only; otherwise the caller's string keeps its former value, such as
        // the root of an earlier call.
        if (root)
            *root = valueAt(function, QStringLiteral("rootnode"));
        return children(function.firstChildElement(QStringLiteral("paramNodes")), QStringLiteral("paramNode"));
    }
    return {};
}

// Answers the first match in document order, or a null element, so the tests can use it both to
// find a node and to show that a function is gone.
QDomElement functionNodeOf(const QList<QDomElement>& nodes, const QString& function)
{
    for (const QDomElement& node : nodes) {
        if (valueAt(node, QStringLiteral("function")) == function)
            return node;
    }
    return QDomElement();
}

// Uids are compared as text, as they stand in the file. A null result can go straight into
// functionNodes, which then finds no parameters and answers an empty list.
QDomElement filterParameters(const QDomElement& graph, const QString& uid)
{
    for (const QDomElement& node : nodesOfKind(graph, QStringLiteral("compFilter"))) {
        if (valueAt(node, QStringLiteral("uid")) == uid)
            return elementAt(node, QStringLiteral("compImplementation/compFilter/parameters"));
    }
    return QDomElement();
}

class SwitchToConstant : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.write(QStringLiteral("sw.mvx"), switchPackageXml())); }

    // Each call starts again from sw.mvx and reads sw_edited.mvx, so edits do not build on one
    // another and one test can remove the same input twice. A failed run is reported here, but the
    // test goes on with whatever graph it finds, perhaps a null one.
    QDomElement edit(const QStringList& arguments)
    {
        run = folder.run(QStringList{QStringLiteral("edit"), QStringLiteral("sw.mvx")} + arguments);
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        return graphElement(readDocument(folder.path(QStringLiteral("sw_edited.mvx"))), QStringLiteral("sw"));
    }

    EditFolder folder;
    // Result of the latest run, kept so that a test can look at its exit code and error text after
    // the call.
    AppTest::ProgramRun run;
};

} // namespace

// Removes roughness with the value 0.2 and follows both of its readers: the one inside a sum and
// the one that is a function's whole result.
TEST_F(SwitchToConstant, ReadersBecomeConstantsWhereTheyStoodFeedingWhatTheyFed)
{
    const QDomElement graph = edit({QStringLiteral("--switch-to-constant"), QStringLiteral("roughness@0.2")});
    EXPECT_TRUE(graphInput(graph, QStringLiteral("roughness")).isNull());
    EXPECT_FALSE(graphInput(graph, QStringLiteral("count")).isNull());

    // Inside the sum: a constant at the reader's place feeding "a".
    QString root;
    const QList<QDomElement> sum = functionNodes(filterParameters(graph, QStringLiteral("300")),
                                                 QStringLiteral("opacitymult"), &root);
    EXPECT_TRUE(functionNodeOf(sum, QStringLiteral("get_float1")).isNull());
    QList<QDomElement> constants;
    for (const QDomElement& node : sum) {
        if (valueAt(node, QStringLiteral("function")) == QLatin1String("const_float1"))
            constants.append(node);
    }
    // One is the constant 1 that was in the sum from the start, the other replaces the reader. It
    // must be an ASSERT, because at(1) needs two entries; the new constant is expected behind the
    // old one.
    ASSERT_EQ(constants.size(), 2);
    const QDomElement constant = constants.at(1);
    // 0.2 has no exact single precision value; the nearest one, written with nine digits, is
    // 0.200000003. The input's default of 0.5 must not show up here.
    EXPECT_EQ(valueAt(constant, QStringLiteral("funcDatas/funcData/constantValue/constantValueFloat1")),
              QStringLiteral("0.200000003"));
    EXPECT_EQ(nodePosition(constant), QPointF(10, 20));
    const QDomElement add = functionNodeOf(sum, QStringLiteral("add"));
    // The new constant's uid is the program's choice, so the link is checked against the uid found
    // in the file and not against a fixed number.
    QString fedA;
    for (const QDomElement& connection : children(add.firstChildElement(QStringLiteral("connections")),
                                                  QStringLiteral("connection"))) {
        if (valueAt(connection, QStringLiteral("identifier")) == QLatin1String("a"))
            fedA = valueAt(connection, QStringLiteral("connRef"));
    }
    EXPECT_EQ(fedA, valueAt(constant, QStringLiteral("uid")));
    // The add stays the root: replacing something it reads must not move the function's output.
    EXPECT_EQ(root, valueAt(add, QStringLiteral("uid")));

    // A reader that was the function's output: the constant is the output.
    const QList<QDomElement> alone = functionNodes(filterParameters(graph, QStringLiteral("301")),
                                                   QStringLiteral("opacitymult"), &root);
    // Exactly one node: the reader must not stay beside its constant.
    ASSERT_EQ(alone.size(), 1);
    EXPECT_EQ(valueAt(alone.first(), QStringLiteral("function")), QStringLiteral("const_float1"));
    EXPECT_EQ(root, valueAt(alone.first(), QStringLiteral("uid")));
    EXPECT_EQ(nodePosition(alone.first()), QPointF(-30, 40));
}

// No value and an empty value after the separator must mean the same: count's default of 4 becomes
// the constant.
TEST_F(SwitchToConstant, WithoutAValueTheInputsDefaultValueIsTheConstant)
{
    for (const char* argument : {"count", "count@"}) {
        SCOPED_TRACE(argument);
        const QDomElement graph = edit({QStringLiteral("--switch-to-constant"), QString::fromLatin1(argument)});
        EXPECT_TRUE(graphInput(graph, QStringLiteral("count")).isNull());
        const QList<QDomElement> nodes =
            functionNodes(graph.firstChildElement(QStringLiteral("baseParameters")), QStringLiteral("tiling"));
        // Stops the test before first() is called on an empty list.
        ASSERT_EQ(nodes.size(), 1);
        EXPECT_EQ(valueAt(nodes.first(), QStringLiteral("function")), QStringLiteral("const_int1"));
        EXPECT_EQ(valueAt(nodes.first(), QStringLiteral("funcDatas/funcData/constantValue/constantValueInt1")),
                  QStringLiteral("4"));
    }
    // An input nobody reads just goes.
    const QDomElement graph = edit({QStringLiteral("--switch-to-constant"), QStringLiteral("label")});
    EXPECT_TRUE(graphInput(graph, QStringLiteral("label")).isNull());
}

// All four arguments end with exit code 1 and no output file. What differs is the closing line: an
// unknown input skips the package, while a malformed argument or an unusable value terminates the
// command.
TEST_F(SwitchToConstant, BadArgumentsAndValuesStopTheCommandAndUnknownInputsSkipIt)
{
    struct Case
    {
        const char* argument;
        const char* message;
        // Selects the line expected right after the message: "Terminating..." if true, "Skipping
        // sw.mvx..." if false.
        bool stops;
    };
    // In order: two separators where one is allowed, an identifier the graph lacks, text that is
    // no number for a float input, and a value for a string input, a type the conversion does not
    // know. The last fails because of its value; label without one can be removed.
    const Case cases[] = {
        {"roughness@1@2", "Option --switch-to-constant was given argument \"roughness@1@2\" but it can have at most "
                          "one separator @, not 2.",
         true},
        {"zzz", "Cannot find input parameter with identifier \"zzz\"", false},
        {"roughness@high", "String \"high\" of cannot be converted to a value of type FLOAT1", true},
        {"label@x y", "Trying to convert string \"x y\" to unknown type 16384", true},
    };
    for (const Case& c : cases) {
        run = folder.run({QStringLiteral("edit"), QStringLiteral("sw.mvx"), QStringLiteral("--switch-to-constant"),
                          QString::fromLatin1(c.argument)});
        EXPECT_EQ(run.exitCode, 1);
        // Message and closing line are matched as one piece, so nothing may come between them,
        // though other output may stand before or after.
        EXPECT_TRUE(run.err.contains(
            QStringLiteral("[ERROR][Kestrune]") + QString::fromUtf8(c.message) + QStringLiteral("\n[ERROR][Kestrune]") +
            (c.stops ? QStringLiteral("Terminating...\n") : QStringLiteral("Skipping sw.mvx...\n"))))
            << run.err.toStdString();
        // The four runs share the folder, so a file written by one case would fail the later ones
        // too.
        EXPECT_FALSE(folder.exists(QStringLiteral("sw_edited.mvx")));
    }
}
