// The package tree visitor: which objects it visits, in which order, and
// that deeply nested folders do not exhaust the call stack.

#include <gtest/gtest.h>

#include <QStringList>

#include "ContentTestTools.h"
#include "core/Msg.h"
#include "data/XmlDataReader.h"
#include "mvxdata/content/DataVisitor.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"

namespace {

using namespace Ptv::MVXData::Content;

/// Records every hook call as "<hook> <identifier or uid>".
class RecordingVisitor : public Ptv::MVXData::DataVisitor
{
public:
    using DataVisitor::DataVisitor;
    // Filled in call order by all hooks, so comparing the whole list checks both which hooks ran
    // and their sequence.
    QStringList calls;

protected:
    void beginVisit() override { calls << QStringLiteral("begin"); }
    void endVisit() override { calls << QStringLiteral("end"); }
    void visitGraph(Graph* graph) override { calls << QStringLiteral("graph ") + text(graph->identifier); }
    void visitGroup(Group* group) override { calls << QStringLiteral("group ") + text(group->identifier); }
    void visitCompNode(CompNode* node) override { calls << QStringLiteral("node %1").arg(node->uid.value()); }
    void visitCompInstance(CompInstance*) override { calls << QStringLiteral("instance"); }
    // Runs for each filter, before the hook for a particular kind of filter. A curve filter
    // therefore records two entries, "filter curve" and then "curve".
    void visitCompFilter(CompFilter* filter) override { calls << QStringLiteral("filter ") + text(filter->filter); }
    void visitFxMapsFilter(CompFilter*) override { calls << QStringLiteral("fxmaps"); }
    void visitBlendFilter(CompFilter*) override { calls << QStringLiteral("blend"); }
    void visitCurveFilter(CompFilter*) override { calls << QStringLiteral("curve"); }
    void visitFxMapGraph(FxMapGraph* graph) override { calls << QStringLiteral("fxmap %1").arg(graph->uid.value()); }
    void visitFxMapData(FxMapData* data) override { calls << QStringLiteral("data %1").arg(data->uid.value()); }

private:
    // Turns the std::string of the attribute into a QString for the call list.
    static QString text(const Ptv::Data::Attribute<std::string>& value)
    {
        return QString::fromStdString(value.value());
    }
};

/// Counts the folders and graphs it visits.
class GroupAndGraphCounter : public Ptv::MVXData::DataVisitor
{
public:
    using DataVisitor::DataVisitor;
    int groups = 0;
    int graphs = 0;

protected:
    void visitGroup(Group*) override { ++groups; }
    void visitGraph(Graph*) override { ++graphs; }
};

// Returns an object without an owner. The callers pass it straight to a content list, which takes
// it over and deletes it with its other items.
Graph* graph(const char* identifier)
{
    auto* result = new Graph;
    result->identifier.setValueNoHistory(identifier);
    return result;
}

// Builds a node with a filter and appends it to the graph, which then owns it; the returned
// pointer is only for access. An empty data list leaves the filter without any FX-map graph.
CompNode* filterNode(Graph& owner, unsigned int uid, const char* filterId, std::initializer_list<unsigned int> data)
{
    auto* node = new CompNode;
    node->uid.setValueNoHistory(uid);
    auto* filter = new CompFilter;
    filter->filter.setValueNoHistory(filterId);
    if (data.size()) {
        auto* fxMap = new FxMapGraph;
        // Derived from the node so that each graph can be told apart in the recorded calls: node 4
        // gets graph 40.
        fxMap->uid.setValueNoHistory(uid * 10);
        for (unsigned int dataUid : data) {
            auto* record = new FxMapData;
            record->uid.setValueNoHistory(dataUid);
            fxMap->paramsGraphDatas.pushBackNoHistory(record);
        }
        filter->paramsGraphs.pushBackNoHistory(fxMap);
    }
    node->compImplementation.setNoHistory(filter);
    owner.compNodes.pushBackNoHistory(node);
    return node;
}

// Covers each branch of the walk in one package and compares the complete call list, so an extra,
// missing or misplaced hook fails.
TEST(DataVisitor, WalksDepthFirstWithHooksBeforeChildren)
{
    Package package;
    auto* g1 = graph("G1");
    filterNode(*g1, 1, "fxmaps", {11, 12});
    auto* instanceNode = new CompNode;
    instanceNode->uid.setValueNoHistory(2);
    instanceNode->compImplementation.setNoHistory(new CompInstance);
    g1->compNodes.pushBackNoHistory(instanceNode);
    // The capital letter matters: this filter gets the general hook only, while "blend" on the
    // next node also gets visitBlendFilter.
    filterNode(*g1, 3, "Blend", {});
    filterNode(*g1, 4, "blend", {41});
    filterNode(*g1, 5, "curve", {});
    // A filter without a hook of its own still has its FX-map graphs walked, giving "fxmap 60" and
    // "data 61".
    filterNode(*g1, 6, "levels", {61});
    // A node without an implementation gets its own hook and nothing after it.
    auto* bare = new CompNode;
    bare->uid.setValueNoHistory(7);
    g1->compNodes.pushBackNoHistory(bare);
    package.content.pushBackNoHistory(g1);
    package.content.pushBackNoHistory(new Function); // not visited
    // The inner folder stands before G2, so the walk must finish F2 and its graph G3 before it
    // returns to F and reaches G2.
    auto* folder = new Group;
    folder->identifier.setValueNoHistory("F");
    auto* inner = new Group;
    inner->identifier.setValueNoHistory("F2");
    inner->content.pushBackNoHistory(graph("G3"));
    folder->content.pushBackNoHistory(inner);
    folder->content.pushBackNoHistory(graph("G2"));
    package.content.pushBackNoHistory(folder);

    RecordingVisitor visitor(&package, {});
    visitor.visitPackage();
    const QStringList expected = {
        "begin", "graph G1", "node 1", "filter fxmaps", "fxmaps", "fxmap 10", "data 11", "data 12", "node 2",
        "instance", "node 3", "filter Blend", "node 4", "filter blend", "blend", "fxmap 40", "data 41", "node 5",
        "filter curve", "curve", "node 6", "filter levels", "fxmap 60", "data 61", "node 7", "group F",
        "group F2", "graph G3", "graph G2", "end"};
    EXPECT_EQ(visitor.calls, expected);
}

// The begin and end hooks run even if there is nothing between them. The root may also be a graph,
// which is then visited itself and not just its nodes.
TEST(DataVisitor, EmptyPackageAndOtherRoots)
{
    Package package;
    RecordingVisitor empty(&package, QSharedPointer<Ptv::Core::Msg>());
    empty.visitPackage();
    EXPECT_EQ(empty.calls, QStringList({"begin", "end"}));

    Graph root;
    root.identifier.setValueNoHistory("R");
    filterNode(root, 9, "levels", {});
    RecordingVisitor fromGraph(&root, {});
    fromGraph.visitPackage();
    EXPECT_EQ(fromGraph.calls, QStringList({"begin", "graph R", "node 9", "filter levels", "end"}));
}

TEST(DataVisitor, HooksMayAddElementsAfterTheCurrentOne)
{
    // A hook that appends a graph to the package while the first graph is
    // visited: the walk reads the next element only afterwards, so the new
    // graph is visited too.
    class Appending : public RecordingVisitor
    {
    public:
        using RecordingVisitor::RecordingVisitor;
        // Set after construction, because the inherited constructors know nothing of it, and
        // before visitPackage, whose hook dereferences it.
        Package* package = nullptr;

    protected:
        void visitGraph(Graph* visited) override
        {
            RecordingVisitor::visitGraph(visited);
            // Without this condition each visited graph would append another one and the walk
            // would not end.
            if (visited->identifier.value() == "A")
                package->content.pushBackNoHistory(graph("B"));
        }
    };
    Package package;
    package.content.pushBackNoHistory(graph("A"));
    Appending visitor(&package, {});
    visitor.package = &package;
    visitor.visitPackage();
    EXPECT_EQ(visitor.calls, QStringList({"begin", "graph A", "graph B", "end"}));
}

TEST(DataVisitor, DependencyFileName)
{
    Package package;
    // The uid 5 appears twice, to show that the first matching dependency in list order wins:
    // a.mvx and not c.mvx.
    for (auto [file, uid] : {std::pair{"a.mvx", 5u}, std::pair{"b.mvx", 6u}, std::pair{"c.mvx", 5u}}) {
        auto* dependency = new Dependency;
        dependency->filename.setValueNoHistory(file);
        dependency->uid.setValueNoHistory(uid);
        package.dependencies.pushBackNoHistory(dependency);
    }
    RecordingVisitor visitor(&package, {});
    EXPECT_EQ(visitor.getDependencyFileName(5), QStringLiteral("a.mvx"));
    EXPECT_EQ(visitor.getDependencyFileName(6), QStringLiteral("b.mvx"));
    EXPECT_TRUE(visitor.getDependencyFileName(7).isEmpty());
    Graph notAPackage;
    // With a root that is not a package there are no dependencies to search, and the answer is
    // empty as for an unknown uid.
    EXPECT_TRUE(RecordingVisitor(&notAPackage, {}).getDependencyFileName(5).isEmpty());
}

TEST(DataVisitor, DeeplyNestedFoldersDoNotExhaustTheStack)
{
    // Far deeper than any call stack would allow a recursive walk.
    constexpr int depth = 300000;
    Package package;
    // Typed as the list base so that the same pointer can move from the package content to the
    // content of each folder in turn.
    Ptv::Data::ContainerListBase* content = &package.content;
    // Remembers the folders from the outermost to the innermost for taking them apart later; the
    // lists own them.
    std::vector<Group*> chain;
    chain.reserve(depth);
    for (int i = 0; i < depth; ++i) {
        auto* folder = new Group;
        content->pushBackNoHistory(folder);
        chain.push_back(folder);
        content = &folder->content;
    }
    content->pushBackNoHistory(graph("deep"));

    // Counts and does not record, which avoids storing a string for each of the 300000 folders.
    GroupAndGraphCounter visitor(&package, {});
    visitor.visitPackage();
    EXPECT_EQ(visitor.groups, depth);
    EXPECT_EQ(visitor.graphs, 1);

    // Take the chain apart from the bottom so that deleting it does not
    // recurse either.
    for (int i = depth - 1; i > 0; --i)
        delete chain[std::size_t(i - 1)]->content.takeNoHistory(chain[std::size_t(i)]);
}

/// A package file whose content is folders nested to the given depth.
QString nestedFolders(int depth)
{
    // The uids run from 1 to depth, and the innermost folder holds one graph with the members the
    // reader asks for.
    QString document = QStringLiteral(R"(<package><identifier v="deep"/><formatVersion v="1.1.0.3"/>)"
                                      R"(<fileUID v="{0}"/><versionUID v="0"/><dependencies/><content>)");
    for (int i = 0; i < depth; ++i)
        document += QStringLiteral(R"(<group><uid v="%1"/><identifier v="f"/><content>)").arg(i + 1);
    document += QStringLiteral(R"(<graph><identifier v="g"/><uid v="1"/><graphOutputs/><compNodes/>)"
                               R"(<baseParameters/><root/></graph>)");
    // Closes exactly as many folders as were opened; otherwise the document would fail for its
    // form and not for its depth.
    for (int i = 0; i < depth; ++i)
        document += QStringLiteral("</content></group>");
    return document + QStringLiteral("</content></package>");
}

TEST(DataVisitor, NestedFoldersFromAFile)
{
    Package package;
    QString error;
    ASSERT_EQ(ContentTest::readXml(nestedFolders(400), package, &error), 0) << error.toStdString();
    GroupAndGraphCounter visitor(&package, {});
    visitor.visitPackage();
    EXPECT_EQ(visitor.groups, 400);
    EXPECT_EQ(visitor.graphs, 1);

    // A file nested far deeper is refused by the reader instead of
    // exhausting the stack.
    Package deep;
    // The document is well formed, so depth is the only reason to refuse it. Both the code and the
    // message are checked.
    EXPECT_EQ(ContentTest::readXml(nestedFolders(50000), deep, &error), Ptv::Data::XmlDataReader::TooDeep);
    EXPECT_TRUE(error.contains(QLatin1String("nested too deeply")));
}

// Checks only the first and last call and a few in between, so the full package can gain content
// without changing this test.
TEST(DataVisitor, FullPackage)
{
    const auto package = ContentTest::buildFullPackage();
    RecordingVisitor visitor(package.get(), {});
    visitor.visitPackage();
    EXPECT_EQ(visitor.calls.first(), QLatin1String("begin"));
    EXPECT_TRUE(visitor.calls.contains(QLatin1String("fxmaps")));
    EXPECT_TRUE(visitor.calls.contains(QLatin1String("data 7202")));
    EXPECT_TRUE(visitor.calls.contains(QLatin1String("group Empty")));
    EXPECT_EQ(visitor.calls.last(), QLatin1String("end"));
}

} // namespace
