// Where the edit family saves with `--output-merge` and over packages it
// loaded: a merge keeps the output's graphs and adds the edited graph, one
// run merges several inputs into one output, and an output that is a
// package the run loaded (an input's dependency) is refused unless merged
// into.
#include "EditTestSupport.h"

#include "support/TestSupport.h"

#include <QDir>

using namespace EditTest;

namespace {

// The graphs of a package file, read back from disk.
QStringList graphsOf(const EditFolder& folder, const QString& file)
{
    return graphIdentifiers(readDocument(folder.path(file)));
}

} // namespace

// In place with `--output-merge`: the output's graphs stay and the edited
// graph joins them, for `edit` and `graph-parameters-editor`, with and
// without an edit of the graph; the edit reaches the merged copy.
TEST(EditOutputMerge, AnEditMergedIntoAnOutputKeepsTheOutputsGraphs)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
    };
    const QList<Case> cases{
        {"edit", {"edit", "noise.mvx", "--output-path", ".", "--output-name", "base", "--output-merge"}},
        {"graph-parameters-editor",
         {"graph-parameters-editor", "noise.mvx", "--output-path", ".", "--output-name", "base", "--output-merge"}},
        {"graph-parameters-editor with a default value",
         {"graph-parameters-editor", "noise.mvx", "--output-path", ".", "--output-name", "base", "--output-merge",
          "--set-default-value", "roughness@0.25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFolder folder;
        ASSERT_TRUE(folder.write("noise.mvx", noisePackageXml()));
        ASSERT_TRUE(folder.write("base.mvx", AppTest::packageXml("base")));
        const QByteArray input = folder.bytes("noise.mvx");
        const AppTest::ProgramRun run = folder.run(c.arguments);
        ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        const QDomDocument merged = readDocument(folder.path("base.mvx"));
        EXPECT_EQ(graphIdentifiers(merged), (QStringList{"base", "noise"}));
        const QDomElement noise = graphElement(merged, QStringLiteral("noise"));
        EXPECT_EQ(presetLabels(noise).size(), 4);
        if (c.arguments.contains(QStringLiteral("--set-default-value"))) {
            EXPECT_EQ(valueAt(graphInput(noise, QStringLiteral("roughness")), "defaultValue/constantValueFloat1"),
                      QStringLiteral("0.25"));
        }
        // The input is not the output: it stays as it was.
        EXPECT_EQ(folder.bytes("noise.mvx"), input);
        // And the merged package reads again.
        const AppTest::ProgramRun again = folder.run({"info", "base.mvx"});
        EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    }
}

// A graph that refers to items of its own package (a bitmap resource) is
// not merged: the run is refused and the output left as it is.
TEST(EditOutputMerge, AGraphThatCannotBeMergedIsRefused)
{
    EditFolder folder;
    Graph graph = noiseGraph();
    graph.nodes += filterNodeXml(300, 310, QStringLiteral("bitmap"), {}, QPointF(-400, 0),
                                 QStringLiteral("<parameter><name v=\"bitmapresourcepath\"/><paramValue>"
                                                "<constantValueString v=\"pkg:///wood?dependency=5\"/>"
                                                "</paramValue></parameter>"));
    ASSERT_TRUE(folder.write(
        "linked.mvx",
        packageXml(QStringLiteral("linked"),
                   graphXml(graph) + QStringLiteral("<resource><identifier v=\"wood\"/><uid v=\"400\"/><type "
                                                    "v=\"bitmap\"/><format v=\"PNG\"/><filepath v=\"wood.png\"/>"
                                                    "</resource>"),
                   QStringLiteral("<dependency><filename v=\"?himself\"/><uid v=\"5\"/><type v=\"package\"/>"
                                  "<fileUID v=\"0\"/><versionUID v=\"0\"/></dependency>"))));
    ASSERT_TRUE(folder.write("base.mvx", AppTest::packageXml("base")));
    const QByteArray before = folder.bytes("base.mvx");
    const AppTest::ProgramRun run =
        folder.run({"edit", "linked.mvx", "--output-path", ".", "--output-name", "base", "--output-merge"});
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
    EXPECT_FALSE(errorLines(run, QStringLiteral("cannot be merged into")).isEmpty()) << ::testing::PrintToString(run);
    EXPECT_EQ(folder.bytes("base.mvx"), before);
}

// One run merges several inputs into one output: each graph joins what the
// earlier inputs saved there.
TEST(EditOutputMerge, OneRunMergesSeveralInputsIntoOneOutput)
{
    EditFolder folder;
    ASSERT_TRUE(folder.write("wood.mvx", AppTest::packageXml("wood")));
    ASSERT_TRUE(folder.write("oak.mvx", AppTest::packageXml("oak")));
    const AppTest::ProgramRun run = folder.run(
        {"instantiate", "wood.mvx", "oak.mvx", "--output-path", ".", "--output-name", "lib", "--output-merge"});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    const QStringList graphs = graphsOf(folder, "lib.mvx");
    EXPECT_TRUE(graphs.contains(QStringLiteral("wood"))) << graphs.join(", ").toStdString();
    EXPECT_TRUE(graphs.contains(QStringLiteral("oak"))) << graphs.join(", ").toStdString();
    EXPECT_EQ(graphs.size(), 2) << graphs.join(", ").toStdString();
}

// An output that is a dependency of the input: `edit` in place and
// `instantiate` are refused with a message naming the package, and the
// dependency stays as it was.
TEST(EditOutputMerge, AnOutputThatIsADependencyOfTheInputIsRefused)
{
    EditFolder folder;
    ASSERT_TRUE(folder.write("library/noise.mvx", AppTest::packageXml("noise")));
    ASSERT_TRUE(folder.write("material.mvx", AppTest::packageXml("material", {{"library/noise.mvx", 7}})));
    const QByteArray before = folder.bytes("library/noise.mvx");
    for (const char* command : {"edit", "instantiate", "update"}) {
        SCOPED_TRACE(command);
        const AppTest::ProgramRun run = folder.run(
            {QString::fromLatin1(command), "material.mvx", "--output-path", "library", "--output-name", "noise"});
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        EXPECT_FALSE(errorLines(run, QStringLiteral("which this run loaded; it is left as it is")).isEmpty())
            << ::testing::PrintToString(run);
        EXPECT_FALSE(errorLines(run, folder.path("library/noise.mvx")).isEmpty()) << ::testing::PrintToString(run);
        EXPECT_EQ(folder.bytes("library/noise.mvx"), before);
    }
}
