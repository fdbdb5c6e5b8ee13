// Where the edit family saves with `--output-merge` and over packages it
// loaded: a merge keeps the output's graphs and adds the edited graph, one
// run merges several inputs into one output, and an output that is a
// package the run loaded (an input's dependency) is refused unless merged
// into.
#include "EditTestSupport.h"

#include "support/ProcessSignals.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>

#include <cstdio>

#include <signal.h>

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

namespace {

QString dependencyXml(const QString& file, unsigned uid)
{
    return QStringLiteral("<dependency><filename v=\"%1\"/><uid v=\"%2\"/><type v=\"package\"/><fileUID v=\"0\"/>"
                          "<versionUID v=\"0\"/></dependency>")
        .arg(file)
        .arg(uid);
}

QString instanceNodeXml(unsigned uid, const QString& path)
{
    return QStringLiteral("<compNode><uid v=\"%1\"/><compOutputs><compOutput><uid v=\"%2\"/></compOutput>"
                          "</compOutputs><compImplementation><compInstance><path v=\"%3\"/><parameters/>"
                          "</compInstance></compImplementation></compNode>")
        .arg(uid)
        .arg(uid + 1)
        .arg(path);
}

QString bitmapNodeXml(unsigned uid, const QString& resource)
{
    return filterNodeXml(uid, uid + 1, QStringLiteral("bitmap"), {}, QPointF(-400, 0),
                         QStringLiteral("<parameter><name v=\"bitmapresourcepath\"/><paramValue>"
                                        "<constantValueString v=\"%1\"/></paramValue></parameter>")
                             .arg(resource));
}

QString resourceXml(const QString& identifier, unsigned uid, const QString& file)
{
    return QStringLiteral("<resource><identifier v=\"%1\"/><uid v=\"%2\"/><type v=\"bitmap\"/><format v=\"PNG\"/>"
                          "<filepath v=\"%3\"/></resource>")
        .arg(identifier)
        .arg(uid)
        .arg(file);
}

// A graph of the identifier with one output and the nodes.
QString graphWithNodes(const QString& identifier, unsigned uid, const QString& nodes)
{
    Graph graph;
    graph.identifier = identifier;
    graph.uid = uid;
    graph.outputs = outputXml(QStringLiteral("output"), uid + 1);
    graph.nodes = nodes;
    return graphXml(graph);
}

// library/noise.mvx (graph noise) with library/stone.png; material/material.mvx,
// which depends on it (uid 7) and on itself (uid 5), with the graph planks
// (an instance of noise, a bitmap node reading its package's resource wood,
// an instance of its sibling grain), the graph plain (an instance of noise
// and the bitmap node) and the resource wood (material/wood.png).
void writeMaterialPackages(const EditFolder& folder)
{
    ASSERT_TRUE(folder.write("library/noise.mvx",
                             packageXml(QStringLiteral("noise"), graphWithNodes(QStringLiteral("noise"), 100, {}))));
    ASSERT_TRUE(folder.write("material/wood.png", QStringLiteral("not read")));
    const QString noise = instanceNodeXml(200, QStringLiteral("pkg:///noise?dependency=7"));
    const QString bitmap = bitmapNodeXml(210, QStringLiteral("pkg:///wood?dependency=5"));
    ASSERT_TRUE(folder.write(
        "material/material.mvx",
        packageXml(QStringLiteral("material"),
                   graphWithNodes(QStringLiteral("planks"), 100,
                                  noise + bitmap + instanceNodeXml(220, QStringLiteral("pkg:///grain?dependency=5"))) +
                       graphWithNodes(QStringLiteral("grain"), 110, {}) +
                       graphWithNodes(QStringLiteral("plain"), 120, noise + bitmap) +
                       resourceXml(QStringLiteral("wood"), 400, QStringLiteral("wood.png")),
                   dependencyXml(QStringLiteral("../library/noise.mvx"), 7) +
                       dependencyXml(QStringLiteral("?himself"), 5))));
}

// The package file (relative to the folder) that the dependency of the uid
// names in the saved package, as a canonical path.
QString dependencyFile(const EditFolder& folder, const QString& saved, const QDomDocument& document, unsigned uid)
{
    for (const QDomElement& dependency : children(elementAt(document.documentElement(), "dependencies"), "dependency")) {
        if (valueAt(dependency, "uid").toUInt() != uid)
            continue;
        const QString file = valueAt(dependency, "filename");
        if (file == QStringLiteral("?himself"))
            return QFileInfo(folder.path(saved)).canonicalFilePath();
        return QFileInfo(QFileInfo(folder.path(saved)).dir().filePath(file)).canonicalFilePath();
    }
    return QString();
}

// The uid a "pkg:///" URL names its package by.
unsigned dependencyOf(const QString& url)
{
    return url.mid(url.indexOf(QStringLiteral("dependency=")) + 11).toUInt();
}

} // namespace

// An edited graph that refers to items of its own package and of its
// dependencies is merged with them: a resource of its package is copied
// along (under a name of its own when the output has one of that name) and
// read from the output, an instance of its dependency's graph names that
// package, and an instance of a sibling graph names the input package, each
// a dependency of the output written from where the output lies. A fresh
// run reads the output with every dependency, and the input stays as it was.
TEST(EditOutputMerge, AGraphIsMergedWithWhatItRefersTo)
{
    EditFolder folder;
    writeMaterialPackages(folder);
    ASSERT_TRUE(folder.write("out/base.mvx",
                             packageXml(QStringLiteral("base"),
                                        graphWithNodes(QStringLiteral("base"), 100, {}) +
                                            graphWithNodes(QStringLiteral("planks"), 110, {}) +
                                            resourceXml(QStringLiteral("wood"), 400, QStringLiteral("oak.png")))));
    ASSERT_TRUE(folder.write("out/oak.png", QStringLiteral("not read")));
    const QByteArray input = folder.bytes("material/material.mvx");

    const AppTest::ProgramRun run = folder.run({"edit", "material/material.mvx", "--input-graph", "pkg:///planks",
                                                "--output-path", "out", "--output-name", "base", "--output-merge"});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_EQ(folder.bytes("material/material.mvx"), input);

    const QDomDocument merged = readDocument(folder.path("out/base.mvx"));
    const QStringList graphs = graphIdentifiers(merged);
    ASSERT_EQ(graphs.size(), 3) << graphs.join(", ").toStdString();
    EXPECT_EQ(graphs.mid(0, 2), (QStringList{"base", "planks"}));
    const QDomElement copy = graphElement(merged, graphs.at(2));
    const QList<QDomElement> instances = nodesOfKind(copy, QStringLiteral("compInstance"));
    ASSERT_EQ(instances.size(), 2);
    const QString noise = valueAt(instances.at(0), "compImplementation/compInstance/path");
    const QString grain = valueAt(instances.at(1), "compImplementation/compInstance/path");
    EXPECT_TRUE(noise.startsWith(QStringLiteral("pkg:///noise?"))) << noise.toStdString();
    EXPECT_EQ(dependencyFile(folder, "out/base.mvx", merged, dependencyOf(noise)),
              QFileInfo(folder.path("library/noise.mvx")).canonicalFilePath());
    EXPECT_TRUE(grain.startsWith(QStringLiteral("pkg:///grain?"))) << grain.toStdString();
    EXPECT_EQ(dependencyFile(folder, "out/base.mvx", merged, dependencyOf(grain)),
              QFileInfo(folder.path("material/material.mvx")).canonicalFilePath());

    // The bitmap reads the output's copy of the resource, which names the
    // input's file; the output's own resource of that name keeps its file.
    const QList<QDomElement> filters = nodesOfKind(copy, QStringLiteral("compFilter"));
    ASSERT_EQ(filters.size(), 1);
    const QString bitmap =
        valueAt(filters.at(0), "compImplementation/compFilter/parameters/parameter/paramValue/constantValueString");
    EXPECT_EQ(dependencyFile(folder, "out/base.mvx", merged, dependencyOf(bitmap)),
              QFileInfo(folder.path("out/base.mvx")).canonicalFilePath());
    const QString resource = bitmap.mid(7, bitmap.indexOf(QLatin1Char('?')) - 7);
    EXPECT_NE(resource, QStringLiteral("wood"));
    QMap<QString, QString> files;
    for (const QDomElement& item : children(elementAt(merged.documentElement(), "content"), "resource"))
        files.insert(valueAt(item, "identifier"), valueAt(item, "filepath"));
    ASSERT_TRUE(files.contains(resource)) << bitmap.toStdString();
    EXPECT_EQ(QFileInfo(folder.path("out/" + files.value(resource))).canonicalFilePath(),
              QFileInfo(folder.path("material/wood.png")).canonicalFilePath());
    EXPECT_EQ(files.value(QStringLiteral("wood")), QStringLiteral("oak.png"));

    // Read again by fresh runs, with every dependency.
    const AppTest::ProgramRun again =
        folder.run({"update", "out/base.mvx", "--output-path", "check", "--output-name", "again"});
    EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    EXPECT_FALSE(again.err.contains(QStringLiteral("Cannot load"))) << ::testing::PrintToString(again);
    const AppTest::ProgramRun info = folder.run({"info", "out/base.mvx"});
    EXPECT_EQ(info.exitCode, 0) << ::testing::PrintToString(info);
    EXPECT_TRUE(info.out.contains(QStringLiteral("GRAPH-URL pkg:///%1\n").arg(graphs.at(2))))
        << ::testing::PrintToString(info);
}

// Merged into a package it depends on: a graph that refers to that package
// alone (and to resources of its own, copied along) merges, the output then
// instancing its own graph; a graph that also instances a sibling graph,
// and an instance of the input made by instantiate, would make the output
// depend on the input, which depends on the output: they are refused, and
// the output is left as it is.
TEST(EditOutputMerge, AGraphThatWouldMakeItsOutputDependOnItselfIsRefused)
{
    EditFolder folder;
    writeMaterialPackages(folder);
    const QByteArray before = folder.bytes("library/noise.mvx");
    const AppTest::ProgramRun refused =
        folder.run({"edit", "material/material.mvx", "--input-graph", "pkg:///planks", "--output-path", "library",
                    "--output-name", "noise", "--output-merge"});
    EXPECT_EQ(refused.exitCode, 1) << ::testing::PrintToString(refused);
    EXPECT_FALSE(errorLines(refused, QStringLiteral("Graph \"planks\" cannot be merged into")).isEmpty())
        << ::testing::PrintToString(refused);
    EXPECT_FALSE(errorLines(refused, QStringLiteral("which depends on the output; the output is left as it is."))
                     .isEmpty())
        << ::testing::PrintToString(refused);
    EXPECT_EQ(folder.bytes("library/noise.mvx"), before);
    // An instance of the input merged there would name the input, too.
    const AppTest::ProgramRun instanced =
        folder.run({"instantiate", "material/material.mvx", "--output-path", "library", "--output-name", "noise",
                    "--output-merge"});
    EXPECT_EQ(instanced.exitCode, 1) << ::testing::PrintToString(instanced);
    EXPECT_FALSE(errorLines(instanced, QStringLiteral("which depends on the output; the output is left as it is."))
                     .isEmpty())
        << ::testing::PrintToString(instanced);
    EXPECT_EQ(folder.bytes("library/noise.mvx"), before);

    const AppTest::ProgramRun merged =
        folder.run({"edit", "material/material.mvx", "--input-graph", "pkg:///plain", "--output-path", "library",
                    "--output-name", "noise", "--output-merge"});
    ASSERT_EQ(merged.exitCode, 0) << ::testing::PrintToString(merged);
    const QDomDocument noise = readDocument(folder.path("library/noise.mvx"));
    EXPECT_EQ(graphIdentifiers(noise), (QStringList{"noise", "plain"}));
    const QList<QDomElement> instances = nodesOfKind(graphElement(noise, QStringLiteral("plain")), "compInstance");
    ASSERT_EQ(instances.size(), 1);
    EXPECT_EQ(dependencyFile(folder, "library/noise.mvx", noise,
                             dependencyOf(valueAt(instances.at(0), "compImplementation/compInstance/path"))),
              QFileInfo(folder.path("library/noise.mvx")).canonicalFilePath());
    for (const QDomElement& dependency : children(elementAt(noise.documentElement(), "dependencies"), "dependency"))
        EXPECT_EQ(valueAt(dependency, "filename"), QStringLiteral("?himself"));
    const AppTest::ProgramRun again = folder.run({"update", "material/material.mvx", "--output-path", "check"});
    EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    EXPECT_FALSE(again.err.contains(QStringLiteral("Cannot load"))) << ::testing::PrintToString(again);
}

// One run merges several inputs into one output: each graph joins what the
// earlier inputs saved there, whether instanced or edited.
TEST(EditOutputMerge, OneRunMergesSeveralInputsIntoOneOutput)
{
    for (const char* command : {"instantiate", "edit"}) {
        SCOPED_TRACE(command);
        EditFolder folder;
        ASSERT_TRUE(folder.write("wood.mvx", AppTest::packageXml("wood")));
        ASSERT_TRUE(folder.write("oak.mvx", AppTest::packageXml("oak")));
        const AppTest::ProgramRun run = folder.run({QString::fromLatin1(command), "wood.mvx", "oak.mvx",
                                                    "--output-path", ".", "--output-name", "lib", "--output-merge"});
        ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        const QStringList graphs = graphsOf(folder, "lib.mvx");
        EXPECT_TRUE(graphs.contains(QStringLiteral("wood"))) << graphs.join(", ").toStdString();
        EXPECT_TRUE(graphs.contains(QStringLiteral("oak"))) << graphs.join(", ").toStdString();
        EXPECT_EQ(graphs.size(), 2) << graphs.join(", ").toStdString();
        const AppTest::ProgramRun again = folder.run({"update", "lib.mvx", "--output-path", "check"});
        EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    }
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

// References of the merged graph to items of its own package written
// without a package ("pkg:///item", the form packages hold): a resource is
// copied along and read from the output, and a sibling graph it instances
// is read from the input package, on which the output depends, even when
// the output has a graph of that name of its own.
TEST(EditOutputMerge, ReferencesWithoutAPackageAreCarriedAlong)
{
    EditFolder folder;
    ASSERT_TRUE(folder.write("in/wood.png", QStringLiteral("not read")));
    ASSERT_TRUE(folder.write(
        "in/p.mvx",
        packageXml(QStringLiteral("p"),
                   graphWithNodes(QStringLiteral("Planks"), 100,
                                  instanceNodeXml(200, QStringLiteral("pkg:///Noise")) +
                                      bitmapNodeXml(210, QStringLiteral("pkg:///wood"))) +
                       graphWithNodes(QStringLiteral("Noise"), 110, {}) +
                       resourceXml(QStringLiteral("wood"), 400, QStringLiteral("wood.png")))));
    // The output's own graph Noise is another graph; it has no resource.
    ASSERT_TRUE(folder.write("out/other.mvx",
                             packageXml(QStringLiteral("other"), graphWithNodes(QStringLiteral("Noise"), 100, {}))));

    const AppTest::ProgramRun run = folder.run({"edit", "in/p.mvx", "--input-graph", "pkg:///Planks", "--output-path",
                                                "out", "--output-name", "other", "--output-merge"});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);

    const QDomDocument merged = readDocument(folder.path("out/other.mvx"));
    EXPECT_EQ(graphIdentifiers(merged), (QStringList{"Noise", "Planks"}));
    const QDomElement copy = graphElement(merged, QStringLiteral("Planks"));

    const QList<QDomElement> instances = nodesOfKind(copy, QStringLiteral("compInstance"));
    ASSERT_EQ(instances.size(), 1);
    const QString noise = valueAt(instances.at(0), "compImplementation/compInstance/path");
    EXPECT_TRUE(noise.startsWith(QStringLiteral("pkg:///Noise?"))) << noise.toStdString();
    EXPECT_EQ(dependencyFile(folder, "out/other.mvx", merged, dependencyOf(noise)),
              QFileInfo(folder.path("in/p.mvx")).canonicalFilePath())
        << noise.toStdString();

    const QList<QDomElement> filters = nodesOfKind(copy, QStringLiteral("compFilter"));
    ASSERT_EQ(filters.size(), 1);
    const QString bitmap =
        valueAt(filters.at(0), "compImplementation/compFilter/parameters/parameter/paramValue/constantValueString");
    ASSERT_TRUE(bitmap.contains(QLatin1Char('?'))) << bitmap.toStdString();
    EXPECT_EQ(dependencyFile(folder, "out/other.mvx", merged, dependencyOf(bitmap)),
              QFileInfo(folder.path("out/other.mvx")).canonicalFilePath());
    const QString resource = bitmap.mid(7, bitmap.indexOf(QLatin1Char('?')) - 7);
    QMap<QString, QString> files;
    for (const QDomElement& item : children(elementAt(merged.documentElement(), "content"), "resource"))
        files.insert(valueAt(item, "identifier"), valueAt(item, "filepath"));
    ASSERT_TRUE(files.contains(resource)) << bitmap.toStdString();
    EXPECT_EQ(QFileInfo(folder.path("out/" + files.value(resource))).canonicalFilePath(),
              QFileInfo(folder.path("in/wood.png")).canonicalFilePath());

    // The example material merged into a package of its own: its bitmap's
    // resource goes along.
    ASSERT_TRUE(folder.write("dst/base.mvx",
                             packageXml(QStringLiteral("base"), graphWithNodes(QStringLiteral("base"), 100, {}))));
    const QString examples = QDir(TestSupport::corpusDir() + QStringLiteral("/../../examples")).canonicalPath();
    const AppTest::ProgramRun material =
        folder.run({"edit", examples + "/material/material.mvx", "--output-path", "dst", "--output-name", "base",
                    "--output-merge"});
    ASSERT_EQ(material.exitCode, 0) << ::testing::PrintToString(material);
    const QDomDocument base = readDocument(folder.path("dst/base.mvx"));
    QStringList resources;
    for (const QDomElement& item : children(elementAt(base.documentElement(), "content"), "resource"))
        resources.append(QFileInfo(folder.path("dst/" + valueAt(item, "filepath"))).canonicalFilePath());
    EXPECT_EQ(resources, QStringList{QFileInfo(examples + "/material/textures/planks.png").canonicalFilePath()});
    const AppTest::ProgramRun again = folder.run({"info", "dst/base.mvx"});
    EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
}

// Several inputs merged into one output, one of them failing (its graph
// has no input roughness, which instantiate finds missing once the new
// graph is in the output): the output is saved once, after the last
// input, with the graphs of the inputs that merged and without the failing
// one's; for `edit` the output exists, for `instantiate` it is made by the
// first input.
TEST(EditOutputMerge, AnOutputMergedIntoBySeveralInputsIsSavedOnce)
{
    for (const char* command : {"instantiate", "edit"}) {
        SCOPED_TRACE(command);
        EditFolder folder;
        ASSERT_TRUE(folder.write("wood.mvx", noisePackageXml()));
        ASSERT_TRUE(folder.write("bare.mvx", AppTest::packageXml("bare")));
        ASSERT_TRUE(folder.write("oak.mvx", noisePackageXml()));
        const bool edit = QByteArray(command) == "edit";
        if (edit) {
            ASSERT_TRUE(folder.write("lib.mvx", AppTest::packageXml("lib")));
        }
        const AppTest::ProgramRun run =
            folder.run({"--verbose", QString::fromLatin1(command), "wood.mvx", "bare.mvx", "oak.mvx", "--output-path",
                        ".", "--output-name", "lib", "--output-merge", "--set-default-value", "roughness@0.25"});
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        EXPECT_FALSE(errorLines(run, QStringLiteral("Skipping bare.mvx...")).isEmpty()) << ::testing::PrintToString(run);
        const QString saved = QStringLiteral("Package Saved: ") + folder.path("lib.mvx");
        EXPECT_EQ((run.out + run.err).count(saved), 1) << ::testing::PrintToString(run);
        const QDomDocument merged = readDocument(folder.path("lib.mvx"));
        const QStringList expected =
            edit ? QStringList{"lib", "noise", "noise_1"} : QStringList{"noise", "noise_1"};
        EXPECT_EQ(graphIdentifiers(merged), expected);
        for (const QString& graph : {QStringLiteral("noise"), QStringLiteral("noise_1")})
            EXPECT_EQ(valueAt(graphInput(graphElement(merged, graph), QStringLiteral("roughness")),
                              "defaultValue/constantValueFloat1"),
                      QStringLiteral("0.25"))
                << graph.toStdString();
        const AppTest::ProgramRun again = folder.run({"update", "lib.mvx", "--output-path", "check"});
        EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    }
}

namespace {

// A file named in a saved package, as the tests compare it: "itself" for
// the package's own file, else its canonical path below the folder.
QString namedFile(const EditFolder& folder, const QString& saved, const QString& file)
{
    if (file == QFileInfo(folder.path(saved)).canonicalFilePath())
        return QStringLiteral("itself");
    return QDir(QFileInfo(folder.path(".")).canonicalFilePath()).relativeFilePath(file);
}

// What merges put into a saved package, one line each: its graphs in order
// with the items their instances and bitmaps name and the file of the
// package each names them in, its resources with their files, and the
// files of its dependencies (sorted).
QStringList mergedContent(const EditFolder& folder, const QString& saved)
{
    const QDomDocument document = readDocument(folder.path(saved));
    const QString savedFolder = QFileInfo(folder.path(saved)).dir().path();
    const auto named = [&](const QString& url) {
        return url.section(QLatin1Char('?'), 0, 0) + QStringLiteral(" in ")
               + namedFile(folder, saved, dependencyFile(folder, saved, document, dependencyOf(url)));
    };
    QStringList lines;
    for (const QString& graph : graphIdentifiers(document)) {
        lines << QStringLiteral("graph ") + graph;
        const QDomElement element = graphElement(document, graph);
        for (const QDomElement& instance : nodesOfKind(element, QStringLiteral("compInstance")))
            lines << QStringLiteral("  instance ") + named(valueAt(instance, "compImplementation/compInstance/path"));
        for (const QDomElement& filter : nodesOfKind(element, QStringLiteral("compFilter"))) {
            const QString bitmap = valueAt(
                filter, "compImplementation/compFilter/parameters/parameter/paramValue/constantValueString");
            if (!bitmap.isEmpty())
                lines << QStringLiteral("  bitmap ") + named(bitmap);
        }
    }
    for (const QDomElement& item : children(elementAt(document.documentElement(), "content"), "resource"))
        lines << QStringLiteral("resource %1 %2").arg(
            valueAt(item, "identifier"),
            namedFile(folder, saved, QFileInfo(savedFolder + QLatin1Char('/') + valueAt(item, "filepath"))
                                         .canonicalFilePath()));
    QStringList dependencies;
    for (const QDomElement& dependency : children(elementAt(document.documentElement(), "dependencies"), "dependency"))
        dependencies << QStringLiteral("dependency ")
                            + namedFile(folder, saved, dependencyFile(folder, saved, document,
                                                                      valueAt(dependency, "uid").toUInt()));
    dependencies.sort();
    return lines + dependencies;
}

} // namespace

// An output that one run finds missing is made of its first input's edited
// package, and the later inputs merge into that in memory: it is written
// once, after the last of them, holding what a first run saving the first
// input there and a second run merging the others into it would have left
// (the graphs, the resources copied along, the dependencies). A run killed
// after any of its changes in the output's folder leaves no output or the
// whole one, never the first input's package alone.
TEST(EditOutputMerge, AMissingOutputIsWrittenOnceAfterTheLastInput)
{
    EditFolder folder;
    writeMaterialPackages(folder);
    ASSERT_TRUE(folder.write("wood.mvx", noisePackageXml()));
    ASSERT_TRUE(folder.write("oak.mvx", AppTest::packageXml("oak")));
    const QStringList inputs{"material/material.mvx", "wood.mvx", "oak.mvx"};
    const auto merge = [&](const QStringList& merged, const QString& output) {
        return folder.run(QStringList{"--verbose", "edit"} + merged
                          + QStringList{"--output-path", output, "--output-name", "lib", "--output-merge"});
    };

    // The two-step road: the first input saved as the output, the others
    // merged into it by a second run.
    const AppTest::ProgramRun first = merge(inputs.mid(0, 1), "two");
    ASSERT_EQ(first.exitCode, 0) << ::testing::PrintToString(first);
    const AppTest::ProgramRun second = merge(inputs.mid(1), "two");
    ASSERT_EQ(second.exitCode, 0) << ::testing::PrintToString(second);
    const QStringList expected = mergedContent(folder, "two/lib.mvx");
    ASSERT_TRUE(expected.contains(QStringLiteral("graph planks"))) << expected.join("\n").toStdString();
    ASSERT_TRUE(expected.contains(QStringLiteral("graph noise"))) << expected.join("\n").toStdString();
    ASSERT_TRUE(expected.contains(QStringLiteral("graph oak"))) << expected.join("\n").toStdString();

    const AppTest::ProgramRun run = merge(inputs, "one");
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    EXPECT_EQ((run.out + run.err).count(QStringLiteral("Package Saved: ") + folder.path("one/lib.mvx")), 1)
        << ::testing::PrintToString(run);
    EXPECT_EQ(mergedContent(folder, "one/lib.mvx"), expected);
    const AppTest::ProgramRun again = folder.run({"update", "one/lib.mvx", "--output-path", "check"});
    EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    EXPECT_FALSE(again.err.contains(QStringLiteral("Cannot load"))) << ::testing::PrintToString(again);

    const QStringList graphs = graphsOf(folder, "one/lib.mvx");
    bool completed = false;
    for (int changes = 1; changes < 60 && !completed; ++changes) {
        SCOPED_TRACE(::testing::Message() << "killed after change " << changes);
        ASSERT_TRUE(QDir(folder.path("killed")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder.path("killed")));
        const AppTest::ProgramRun killed = AppTest::runKestruneWithEnvironment(
            QStringList{"edit"} + inputs + QStringList{"--output-path", "killed", "--output-name", "lib", "--output-merge"},
            folder.path("."),
            {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
             {"ASAN_OPTIONS", "verify_asan_link_order=0"},
             {"KESTRUNE_KILL_FOLDER", QFileInfo(folder.path("killed")).canonicalFilePath()},
             {"KESTRUNE_KILL_AFTER", QString::number(changes)}});
        completed = killed.exitCode == 0;
        if (!completed) {
            ASSERT_EQ(killed.exitCode, -1) << ::testing::PrintToString(killed);
        }
        if (folder.exists("killed/lib.mvx")) {
            EXPECT_EQ(graphsOf(folder, "killed/lib.mvx"), graphs);
        } else {
            EXPECT_FALSE(completed);
        }
    }
    EXPECT_TRUE(completed);
}

// A later input that refers to the first input's package (an instance of
// its graph grain, through a dependency on its file) merged into the output
// made of that first input: its instance still names the first input's file,
// not the output's own copy of grain, as the two-step road leaves it.
TEST(EditOutputMerge, ALaterInputReferringToTheFirstStillNamesTheFirstInputsFile)
{
    EditFolder folder;
    writeMaterialPackages(folder);
    ASSERT_TRUE(folder.write("bee.mvx",
                             packageXml(QStringLiteral("bee"),
                                        graphWithNodes(QStringLiteral("bee"), 100,
                                                       instanceNodeXml(200, QStringLiteral("pkg:///grain?dependency=9"))),
                                        dependencyXml(QStringLiteral("material/material.mvx"), 9))));
    const QStringList inputs{"material/material.mvx", "bee.mvx"};
    const auto merge = [&](const QStringList& merged, const QString& output) {
        return folder.run(QStringList{"edit"} + merged
                          + QStringList{"--output-path", output, "--output-name", "lib", "--output-merge"});
    };
    const AppTest::ProgramRun first = merge(inputs.mid(0, 1), "two");
    ASSERT_EQ(first.exitCode, 0) << ::testing::PrintToString(first);
    const AppTest::ProgramRun second = merge(inputs.mid(1), "two");
    ASSERT_EQ(second.exitCode, 0) << ::testing::PrintToString(second);
    const QStringList expected = mergedContent(folder, "two/lib.mvx");

    const AppTest::ProgramRun run = merge(inputs, "one");
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    const QStringList content = mergedContent(folder, "one/lib.mvx");
    EXPECT_EQ(content, expected);
    const qsizetype bee = content.indexOf(QStringLiteral("graph bee"));
    ASSERT_GE(bee, 0) << content.join("\n").toStdString();
    ASSERT_LT(bee + 1, content.size()) << content.join("\n").toStdString();
    EXPECT_EQ(content.at(bee + 1), QStringLiteral("  instance pkg:///grain in material/material.mvx"))
        << content.join("\n").toStdString();
    const AppTest::ProgramRun again = folder.run({"update", "one/lib.mvx", "--output-path", "check"});
    EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    EXPECT_FALSE(again.err.contains(QStringLiteral("Cannot load"))) << ::testing::PrintToString(again);
}

// Inputs that fail leave nothing in a missing output: the first input that
// succeeds is what the others merge into, the output is written once, and
// when every input fails no output appears.
TEST(EditOutputMerge, FailingInputsLeaveNothingInAMissingOutput)
{
    struct Case
    {
        const char* name;
        QStringList inputs;
        QStringList skipped;
        QStringList graphs;
    };
    const QList<Case> cases{
        {"the first fails", {"bare.mvx", "wood.mvx", "oak.mvx"}, {"bare.mvx"}, {"noise", "noise_1"}},
        {"one between fails", {"wood.mvx", "bare.mvx", "oak.mvx"}, {"bare.mvx"}, {"noise", "noise_1"}},
        {"the first two fail", {"bare.mvx", "other.mvx", "oak.mvx"}, {"bare.mvx", "other.mvx"}, {"noise"}},
        {"all fail", {"bare.mvx", "other.mvx"}, {"bare.mvx", "other.mvx"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFolder folder;
        ASSERT_TRUE(folder.write("wood.mvx", noisePackageXml()));
        ASSERT_TRUE(folder.write("oak.mvx", noisePackageXml()));
        // No input roughness: the default value cannot be set.
        ASSERT_TRUE(folder.write("bare.mvx", AppTest::packageXml("bare")));
        ASSERT_TRUE(folder.write("other.mvx", AppTest::packageXml("other")));
        const AppTest::ProgramRun run =
            folder.run(QStringList{"--verbose", "edit"} + c.inputs
                       + QStringList{"--output-path", "out", "--output-name", "lib", "--output-merge",
                                     "--set-default-value", "roughness@0.25"});
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        for (const QString& input : c.skipped)
            EXPECT_FALSE(errorLines(run, QStringLiteral("Skipping %1...").arg(input)).isEmpty())
                << ::testing::PrintToString(run);
        const QString saved = QStringLiteral("Package Saved: ") + folder.path("out/lib.mvx");
        if (c.graphs.isEmpty()) {
            EXPECT_FALSE(folder.exists("out/lib.mvx"));
            EXPECT_EQ((run.out + run.err).count(saved), 0) << ::testing::PrintToString(run);
            continue;
        }
        EXPECT_EQ((run.out + run.err).count(saved), 1) << ::testing::PrintToString(run);
        const QDomDocument merged = readDocument(folder.path("out/lib.mvx"));
        EXPECT_EQ(graphIdentifiers(merged), c.graphs);
        for (const QString& graph : c.graphs)
            EXPECT_EQ(valueAt(graphInput(graphElement(merged, graph), QStringLiteral("roughness")),
                              "defaultValue/constantValueFloat1"),
                      QStringLiteral("0.25"))
                << graph.toStdString();
        const AppTest::ProgramRun again = folder.run({"update", "out/lib.mvx", "--output-path", "check"});
        EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    }
}

// An output merged into by several inputs that cannot be written (a file
// size limit below its new size): the save fails once, each input merged
// into it is reported skipped, and the output stays as it was.
TEST(EditOutputMerge, AMergedOutputThatCannotBeSavedSkipsEachInputMergedIntoIt)
{
    EditFolder folder;
    ASSERT_TRUE(folder.write("wood.mvx", noisePackageXml()));
    ASSERT_TRUE(folder.write("oak.mvx", noisePackageXml()));
    ASSERT_TRUE(folder.write("lib.mvx", AppTest::packageXml("lib")));
    const QByteArray before = folder.bytes("lib.mvx");
    const AppTest::ProgramRun run = AppTest::runKestruneWithFileSizeLimit(
        {"instantiate", "wood.mvx", "oak.mvx", "--output-path", ".", "--output-name", "lib", "--output-merge"},
        folder.path(""), before.size() + 64);
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
    EXPECT_EQ(run.err.count(QStringLiteral("Could not save output to \"%1\"").arg(folder.path("lib.mvx"))), 1)
        << ::testing::PrintToString(run);
    EXPECT_FALSE(errorLines(run, QStringLiteral("Skipping wood.mvx...")).isEmpty()) << ::testing::PrintToString(run);
    EXPECT_FALSE(errorLines(run, QStringLiteral("Skipping oak.mvx...")).isEmpty()) << ::testing::PrintToString(run);
    EXPECT_EQ(folder.bytes("lib.mvx"), before);
}

// A run stopped by a later input (a value its input cannot take: 2 for a
// boolean) keeps what the inputs before it merged into their output: it is
// saved, without the stopping input's graph.
TEST(EditOutputMerge, ARunStoppedByALaterInputSavesWhatTheEarlierOnesMerged)
{
    EditFolder folder;
    const auto write = [&folder](const QString& name, unsigned type) {
        Graph graph;
        graph.identifier = name;
        graph.uid = 100;
        graph.inputs = inputXml(QStringLiteral("amount"), 101, type, false);
        graph.outputs = outputXml(QStringLiteral("output"), 102);
        return folder.write(name + QStringLiteral(".mvx"), packageXml(name, graphXml(graph)));
    };
    ASSERT_TRUE(write(QStringLiteral("count"), 0x10));
    ASSERT_TRUE(write(QStringLiteral("switch"), 0x4));
    const AppTest::ProgramRun run =
        folder.run({"instantiate", "count.mvx", "switch.mvx", "--output-path", ".", "--output-name", "lib",
                    "--output-merge", "--set-default-value", "amount@2"});
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
    EXPECT_FALSE(errorLines(run, QStringLiteral("Terminating...")).isEmpty()) << ::testing::PrintToString(run);
    ASSERT_TRUE(folder.exists("lib.mvx")) << ::testing::PrintToString(run);
    EXPECT_EQ(graphIdentifiers(readDocument(folder.path("lib.mvx"))), QStringList{"count"});
}

// An output that is also an input of the run, merged into by a later input:
// it is held with its own input's edit (in place, or the instance put in
// it) and saved once, after the last input, with the later inputs' graphs
// beside what its own input made of it.
TEST(EditOutputMerge, AnOutputThatIsAnEarlierInputKeepsThatInputsEdit)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        QString output;
        QStringList graphs;
        bool edited;
    };
    const QList<Case> cases{
        {"edit", {"edit", "a.mvx", "b.mvx", "--output-name", "a", "--set-default-value", "roughness@0.25"},
         "a.mvx", {"noise", "noise_1"}, true},
        {"instantiate", {"instantiate", "a.mvx", "b.mvx", "--output-name", "a"}, "a.mvx",
         {"noise", "noise_1", "noise_2"}, false},
        {"instantiate into a package that is no graph's", {"instantiate", "lib.mvx", "a.mvx", "--output-name", "lib"},
         "lib.mvx", {"lib", "lib_1", "noise"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFolder folder;
        ASSERT_TRUE(folder.write("a.mvx", noisePackageXml()));
        ASSERT_TRUE(folder.write("b.mvx", noisePackageXml()));
        ASSERT_TRUE(folder.write("lib.mvx", AppTest::packageXml("lib")));
        const AppTest::ProgramRun run =
            folder.run(QStringList{"--verbose"} + c.arguments + QStringList{"--output-path", ".", "--output-merge"});
        ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        EXPECT_EQ(run.err.count(QStringLiteral("Package Saved: ") + folder.path(c.output)), 1)
            << ::testing::PrintToString(run);
        const QDomDocument merged = readDocument(folder.path(c.output));
        EXPECT_EQ(graphIdentifiers(merged), c.graphs);
        if (c.edited) {
            for (const QString& graph : c.graphs)
                EXPECT_EQ(valueAt(graphInput(graphElement(merged, graph), QStringLiteral("roughness")),
                                  "defaultValue/constantValueFloat1"),
                          QStringLiteral("0.25"))
                    << graph.toStdString();
        }
        const AppTest::ProgramRun again = folder.run({"update", c.output, "--output-path", "check"});
        EXPECT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    }
}

// Two inputs of one run merged into two outputs, each input referring to
// the other's output: the first merge makes its output depend on the
// second output, so the second is refused as a second run would refuse it,
// and that output stays as it was.
TEST(EditOutputMerge, OneRunRefusesADependencyCycleBetweenItsOutputs)
{
    for (const char* command : {"edit", "instantiate"}) {
        SCOPED_TRACE(command);
        EditFolder folder;
        ASSERT_TRUE(
            folder.write("d1/lib.mvx", packageXml(QStringLiteral("lib1"), graphWithNodes(QStringLiteral("L1"), 100, {}))));
        ASSERT_TRUE(
            folder.write("d2/lib.mvx", packageXml(QStringLiteral("lib2"), graphWithNodes(QStringLiteral("L2"), 100, {}))));
        ASSERT_TRUE(folder.write(
            "d1/x.mvx", packageXml(QStringLiteral("x"),
                                   graphWithNodes(QStringLiteral("X"), 100,
                                                  instanceNodeXml(200, QStringLiteral("pkg:///L2?dependency=7"))),
                                   dependencyXml(QStringLiteral("../d2/lib.mvx"), 7))));
        ASSERT_TRUE(folder.write(
            "d2/y.mvx", packageXml(QStringLiteral("y"),
                                   graphWithNodes(QStringLiteral("Y"), 100,
                                                  instanceNodeXml(200, QStringLiteral("pkg:///L1?dependency=8"))),
                                   dependencyXml(QStringLiteral("../d1/lib.mvx"), 8))));
        const QByteArray second = folder.bytes("d2/lib.mvx");
        const AppTest::ProgramRun run = folder.run({QString::fromLatin1(command), "d1/x.mvx", "d2/y.mvx",
                                                    "--output-path", "{inputPath}", "--output-name", "lib",
                                                    "--output-merge"});
        EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
        EXPECT_FALSE(errorLines(run, QStringLiteral("which depends on the output; the output is left as it is."))
                         .isEmpty())
            << ::testing::PrintToString(run);
        EXPECT_EQ(folder.bytes("d2/lib.mvx"), second);
        EXPECT_EQ(graphsOf(folder, "d1/lib.mvx").size(), 2);
    }
}

// Text that reads like a reference of the graph's own package (a
// description, a label, a text node's text) is plain text: the merged copy
// keeps it as it is and the output gains no dependency for it, while the
// bitmap the graph reads is still carried along.
TEST(EditOutputMerge, TextThatReadsLikeAReferenceIsLeftAlone)
{
    EditFolder folder;
    ASSERT_TRUE(folder.write("in/wood.png", QStringLiteral("not read")));
    Graph graph;
    graph.identifier = QStringLiteral("Planks");
    graph.uid = 100;
    graph.attributes = QStringLiteral("<description v=\"pkg:///readme\"/><label v=\"pkg:///Label\"/>");
    graph.outputs = outputXml(QStringLiteral("output"), 101);
    graph.nodes = filterNodeXml(200, 201, QStringLiteral("text"), {}, QPointF(-200, 0),
                                QStringLiteral("<parameter><name v=\"text\"/><paramValue>"
                                               "<constantValueString v=\"pkg:///hello\"/></paramValue></parameter>")) +
                  bitmapNodeXml(210, QStringLiteral("pkg:///wood"));
    ASSERT_TRUE(folder.write("in/p.mvx", packageXml(QStringLiteral("p"), graphXml(graph) +
                                                                            resourceXml(QStringLiteral("wood"), 400,
                                                                                        QStringLiteral("wood.png")))));
    ASSERT_TRUE(folder.write("out/other.mvx",
                             packageXml(QStringLiteral("other"), graphWithNodes(QStringLiteral("Noise"), 100, {}))));
    const AppTest::ProgramRun run =
        folder.run({"edit", "in/p.mvx", "--output-path", "out", "--output-name", "other", "--output-merge"});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);

    const QDomDocument merged = readDocument(folder.path("out/other.mvx"));
    const QDomElement copy = graphElement(merged, QStringLiteral("Planks"));
    EXPECT_EQ(valueAt(copy, "attributes/description"), QStringLiteral("pkg:///readme"));
    EXPECT_EQ(valueAt(copy, "attributes/label"), QStringLiteral("pkg:///Label"));
    QStringList texts;
    for (const QDomElement& filter : nodesOfKind(copy, QStringLiteral("compFilter")))
        texts.append(
            valueAt(filter, "compImplementation/compFilter/parameters/parameter/paramValue/constantValueString"));
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts.at(0), QStringLiteral("pkg:///hello"));
    EXPECT_TRUE(texts.at(1).startsWith(QStringLiteral("pkg:///wood?"))) << texts.at(1).toStdString();
    for (const QDomElement& dependency : children(elementAt(merged.documentElement(), "dependencies"), "dependency"))
        EXPECT_EQ(valueAt(dependency, "filename"), QStringLiteral("?himself"));
}

// Without the input's dependencies loaded (`--no-dependency`), a graph that
// instances a graph of a dependency cannot be merged: the output would name
// its own dependency of that uid (another package) or nothing. It is
// refused with the package it refers to, and the output stays as it was.
TEST(EditOutputMerge, AGraphReferringToADependencyNotLoadedIsRefused)
{
    EditFolder folder;
    writeMaterialPackages(folder);
    ASSERT_TRUE(folder.write("out/noise2.mvx",
                             packageXml(QStringLiteral("noise2"), graphWithNodes(QStringLiteral("noise"), 100, {}))));
    ASSERT_TRUE(folder.write(
        "out/lib.mvx", packageXml(QStringLiteral("lib"),
                                  graphWithNodes(QStringLiteral("L"), 100,
                                                 instanceNodeXml(200, QStringLiteral("pkg:///noise?dependency=7"))),
                                  dependencyXml(QStringLiteral("noise2.mvx"), 7))));
    const QByteArray before = folder.bytes("out/lib.mvx");
    const AppTest::ProgramRun run =
        folder.run({"edit", "material/material.mvx", "--input-graph", "pkg:///planks", "--no-dependency",
                    "--output-path", "out", "--output-name", "lib", "--output-merge"});
    EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
    EXPECT_FALSE(errorLines(run, QStringLiteral("Graph \"planks\" cannot be merged into")).isEmpty())
        << ::testing::PrintToString(run);
    EXPECT_FALSE(errorLines(run, QStringLiteral("noise.mvx, which this run has not loaded (--no-dependency)"))
                     .isEmpty())
        << ::testing::PrintToString(run);
    EXPECT_EQ(folder.bytes("out/lib.mvx"), before);
}

// The output's own references to items it does not have (its graph X
// instances pkg:///Planks_1 and reads pkg:///wood) keep naming nothing: the
// merged graph and the resource copied with it take names of their own
// that no such reference uses.
TEST(EditOutputMerge, MergedItemsTakeNoNameTheOutputsReferencesUse)
{
    EditFolder folder;
    ASSERT_TRUE(folder.write("w.png", QStringLiteral("not read")));
    ASSERT_TRUE(folder.write(
        "p.mvx", packageXml(QStringLiteral("p"),
                            graphWithNodes(QStringLiteral("Planks"), 100, bitmapNodeXml(200, QStringLiteral("pkg:///wood"))) +
                                resourceXml(QStringLiteral("wood"), 400, QStringLiteral("w.png")))));
    ASSERT_TRUE(folder.write(
        "out/lib.mvx",
        packageXml(QStringLiteral("lib"),
                   graphWithNodes(QStringLiteral("Planks"), 100, {}) +
                       graphWithNodes(QStringLiteral("X"), 110,
                                      instanceNodeXml(200, QStringLiteral("pkg:///Planks_1")) +
                                          bitmapNodeXml(210, QStringLiteral("pkg:///wood"))))));
    const AppTest::ProgramRun run =
        folder.run({"edit", "p.mvx", "--output-path", "out", "--output-name", "lib", "--output-merge"});
    ASSERT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);

    const QDomDocument merged = readDocument(folder.path("out/lib.mvx"));
    const QStringList graphs = graphIdentifiers(merged);
    ASSERT_EQ(graphs.size(), 3) << graphs.join(", ").toStdString();
    EXPECT_EQ(graphs.mid(0, 2), (QStringList{"Planks", "X"}));
    EXPECT_NE(graphs.at(2), QStringLiteral("Planks_1"));
    QStringList resources;
    for (const QDomElement& item : children(elementAt(merged.documentElement(), "content"), "resource"))
        resources.append(valueAt(item, "identifier"));
    ASSERT_EQ(resources.size(), 1);
    EXPECT_NE(resources.at(0), QStringLiteral("wood"));
    // X's references are as they were, and the copy reads its own resource.
    const QDomElement x = graphElement(merged, QStringLiteral("X"));
    EXPECT_EQ(valueAt(nodesOfKind(x, QStringLiteral("compInstance")).value(0), "compImplementation/compInstance/path"),
              QStringLiteral("pkg:///Planks_1"));
    const QString read = valueAt(nodesOfKind(graphElement(merged, graphs.at(2)), QStringLiteral("compFilter")).value(0),
                                 "compImplementation/compFilter/parameters/parameter/paramValue/constantValueString");
    EXPECT_TRUE(read.startsWith(QStringLiteral("pkg:///") + resources.at(0) + QLatin1Char('?'))) << read.toStdString();

    // The graph that instantiate puts in the output, too.
    ASSERT_TRUE(folder.write(
        "out/lib2.mvx", packageXml(QStringLiteral("lib2"),
                                   graphWithNodes(QStringLiteral("Planks"), 100, {}) +
                                       graphWithNodes(QStringLiteral("X"), 110,
                                                      instanceNodeXml(200, QStringLiteral("pkg:///Planks_1"))))));
    const AppTest::ProgramRun instanced =
        folder.run({"instantiate", "p.mvx", "--output-path", "out", "--output-name", "lib2", "--output-merge"});
    ASSERT_EQ(instanced.exitCode, 0) << ::testing::PrintToString(instanced);
    const QDomDocument second = readDocument(folder.path("out/lib2.mvx"));
    const QStringList secondGraphs = graphIdentifiers(second);
    ASSERT_EQ(secondGraphs.size(), 3) << secondGraphs.join(", ").toStdString();
    EXPECT_NE(secondGraphs.at(2), QStringLiteral("Planks_1"));
    EXPECT_EQ(valueAt(nodesOfKind(graphElement(second, QStringLiteral("X")), QStringLiteral("compInstance")).value(0),
                      "compImplementation/compInstance/path"),
              QStringLiteral("pkg:///Planks_1"));
}

// A file that another program put at the output (or changed there) after
// the run read it, to merge into or to edit in place, is not replaced by
// what the run made of the file it read. The run stops right after it
// opened the file to read it (the second opening: the first one checks
// that it can be read), the file is replaced, and the run goes on.
TEST(EditOutputMerge, AFileReplacedAfterTheRunReadItIsLeftAsItIs)
{
    struct Case
    {
        const char* name;
        QString file;
        const char* reading;
        QStringList arguments;
    };
    const QList<Case> cases{
        {"merged into", "base.mvx", "2", {"edit", "noise.mvx", "--output-path", ".", "--output-name", "base", "--output-merge"}},
        {"edited in place",
         "noise.mvx",
         "2",
         {"edit", "noise.mvx", "--output-path", ".", "--output-name", "noise", "--set-default-value", "roughness@0.25"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditFolder folder;
        ASSERT_TRUE(folder.write("noise.mvx", noisePackageXml()));
        ASSERT_TRUE(folder.write("base.mvx", AppTest::packageXml("base")));
        ASSERT_TRUE(folder.write("newer.mvx", AppTest::packageXml("newer")));
        const QString file = QFileInfo(folder.path(c.file)).canonicalFilePath();
        const std::unique_ptr<QProcess> process =
            AppTest::startKestrune(c.arguments, folder.path("."),
                                   {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                    {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                    {"KESTRUNE_STOP_ON_READ", file},
                                    {"KESTRUNE_STOP_ON_READ_COUNT", c.reading}});
        ASSERT_TRUE(process->waitForStarted());
        const bool stoppedOnRead = AppTest::stoppedItself(process->processId());
        if (stoppedOnRead) {
            const QByteArray newer = folder.bytes("newer.mvx");
            const bool replaced =
                ::rename(QFile::encodeName(folder.path("newer.mvx")).constData(), QFile::encodeName(file).constData())
                == 0;
            TestSupport::signalProcess(*process, SIGCONT);
            ASSERT_TRUE(replaced);
            const AppTest::ProgramRun run = AppTest::finishKestrune(*process, 300);
            EXPECT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
            EXPECT_TRUE(run.err.contains("was replaced or changed since it was read; it is left as it is"))
                << ::testing::PrintToString(run);
            EXPECT_EQ(folder.bytes(c.file), newer);
        } else {
            TestSupport::signalProcess(*process, SIGCONT);
            AppTest::finishKestrune(*process, 300);
            ADD_FAILURE() << "the run did not stop on its reading of " << c.file.toStdString();
        }
    }
}
