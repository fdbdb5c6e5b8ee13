// The MDL data factory: the names it answers, the containers it answers
// for, and packages read with and without it.
#include <gtest/gtest.h>

#include "MDLTestTools.h"
#include "data/XmlDataReader.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldata/content/MDLGraph.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"

using namespace Zel::MDLData::Content;
using Ptv::MVXData::Content::Package;
using Reader = Ptv::Data::XmlDataReader;

namespace {

// The possible answers of the factory as plain values, so that the tables below can state them per
// row. `Nothing` stands for a null pointer.
enum class Made { Nothing, Graph, MVXInstance };

// Sorts an object by its dynamic class. The object stays with the caller.
Made madeKind(const Ptv::Data::BaseObject* object)
{
    if (!object)
        return Made::Nothing;
    if (dynamic_cast<const MDLGraph*>(object))
        return Made::Graph;
    if (dynamic_cast<const MDLGraphNodeImplementationMVXInstance*>(object))
        return Made::MVXInstance;
    // An object of a third class is reported here, since returning `Nothing` alone would let it
    // pass in rows that expect null. `ADD_FAILURE` is used because the fatal assertions of the
    // test library need a function that returns void.
    ADD_FAILURE() << "an object of another kind";
    return Made::Nothing;
}

// Wraps the given elements in the package members that surround the content list, so a test spells
// out just the items it is about.
QString packageWith(const QString& content)
{
    return QStringLiteral("<package><identifier v=\"p\"/><formatVersion v=\"1.1.0.202501\"/><fileUID v=\"{0}\"/>"
                          "<versionUID v=\"0\"/><dependencies/><content>")
        + content + QStringLiteral("</content></package>");
}

// A smallest graph with uid 5. One test reuses the text for a second graph and replaces the quoted
// 5 to give it another uid.
const char* const kGraph = "<mdl_graph><identifier v=\"m\"/><uid v=\"5\"/><nodes/></mdl_graph>";

} // namespace

// With a null container the name alone decides. It has to match exactly: capital letters, a
// trailing blank or a shortened name give null, and so do MDL elements that the factory does not
// make, such as `mdl_node`.
TEST(MDLDataFactory, AnswersTheGraphAndTheInstanceImplementationOnly)
{
    const Zel::MDLData::MDLDataFactory factory;
    const struct
    {
        const char16_t* name;
        Made made;
    } cases[] = {
        {u"mdl_graph", Made::Graph},
        {u"mdl_node_implementation_mvx_instance", Made::MVXInstance},
        {u"mdl_node", Made::Nothing},
        {u"mdl_input", Made::Nothing},
        {u"mdl_graph_implementation", Made::Nothing},
        {u"mdl_node_implementation_constant", Made::Nothing},
        {u"MDL_GRAPH", Made::Nothing},
        {u"mdl_graph ", Made::Nothing},
        {u"graph", Made::Nothing},
        {u"", Made::Nothing},
    };
    for (const auto& entry : cases) {
        // `create` returns a raw pointer that the caller owns, so it goes straight into a smart
        // pointer. Null is a normal answer and is handled by `madeKind`.
        std::unique_ptr<Ptv::Data::BaseObject> made(factory.create(nullptr, QStringView(entry.name)));
        EXPECT_EQ(madeKind(made.get()), entry.made) << QStringView(entry.name).toString().toStdString();
    }
}

// The same name gets a different answer depending on the container being filled. Graphs belong in
// package and folder content, the instance implementation in a node's implementation, and the
// other two lists accept neither.
TEST(MDLDataFactory, AnswersOnlyForContainersThatCanHoldWhatItMakes)
{
    const Zel::MDLData::MDLDataFactory factory;
    // These objects are empty and serve just as owners of the containers. They have to outlive the
    // table, which stores pointers into them.
    Package package;
    Ptv::MVXData::Content::Group group;
    Ptv::MVXData::Content::Graph graph;
    MDLGraphNode node;
    MDLGraph mdlGraph;
    const struct
    {
        const char* what;
        const Ptv::Data::BaseObject* container;
        Made graphAnswer;
        Made instanceAnswer;
    } cases[] = {
        {"package content", &package.content, Made::Graph, Made::Nothing},
        {"folder content", &group.content, Made::Graph, Made::Nothing},
        {"compositing nodes", &graph.compNodes, Made::Nothing, Made::Nothing},
        {"node implementation", &node.implementation, Made::Nothing, Made::MVXInstance},
        {"MDL nodes", &mdlGraph.nodes, Made::Nothing, Made::Nothing},
    };
    for (const auto& entry : cases) {
        // Both names are tried on each container, so a row shows what is refused as well as what
        // is made.
        std::unique_ptr<Ptv::Data::BaseObject> made(factory.create(entry.container, u"mdl_graph"));
        EXPECT_EQ(madeKind(made.get()), entry.graphAnswer) << entry.what;
        made.reset(factory.create(entry.container, u"mdl_node_implementation_mvx_instance"));
        EXPECT_EQ(madeKind(made.get()), entry.instanceAnswer) << entry.what;
    }
}

TEST(MDLDataFactory, APackageHoldsItsGraphOnlyWhenTheFactoryIsGiven)
{
    // One graph lies directly in the package and a second one inside a folder. The replacement
    // turns uid 5 into 7, and the folder has 6, so the three items have distinct uids.
    const QString text = packageWith(QString::fromUtf8(kGraph)
                                     + QStringLiteral("<group><uid v=\"6\"/><identifier v=\"f\"/><content>")
                                     + QString::fromUtf8(kGraph).replace(QStringLiteral("\"5\""), QStringLiteral("\"7\""))
                                     + QStringLiteral("</content></group>"));
    Package with;
    ASSERT_EQ(MDLTest::readXml(text, with), Reader::Success);
    ASSERT_EQ(with.content.size(), 2u);
    const auto* graph = dynamic_cast<const MDLGraph*>(with.content.itemAt(0));
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(graph->identifier.value(), "m");
    EXPECT_EQ(graph->uid.value(), 5u);
    const auto* group = dynamic_cast<const Ptv::MVXData::Content::Group*>(with.content.itemAt(1));
    // The folder's content list is a container of its own, so this shows that the factory is asked
    // again when reading goes one level down.
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->content.size(), 1u);
    EXPECT_NE(dynamic_cast<const MDLGraph*>(group->content.itemAt(0)), nullptr);

    Package without;
    // Without the factory the graph element is unknown. The reader skips it and still reports
    // success, so the result code does not reveal that something was left out.
    ASSERT_EQ(MDLTest::readXml(text, without, nullptr, MDLTest::Factory::Without), Reader::Success);
    ASSERT_EQ(without.content.size(), 1u);
    // The skipped graph leaves no gap: the folder moves from index 1 to index 0.
    EXPECT_NE(dynamic_cast<const Ptv::MVXData::Content::Group*>(without.content.itemAt(0)), nullptr);
}

TEST(MDLDataFactory, ObjectsInTheWrongPlaceAreSkipped)
{
    // The reader puts what a factory makes into the list it reads: a graph
    // among compositing nodes, or an instance implementation among package
    // items, would be taken for an object of another class.
    Package package;
    // Two misplaced objects in one text: an instance implementation directly among the package
    // items, and an MDL graph among the nodes of a compositing graph. Both names are known to the
    // factory, so it is the container that has to rule them out.
    const QString text = packageWith(
        QStringLiteral("<mdl_node_implementation_mvx_instance><path v=\"pkg:///g\"/><parameters/>"
                       "<mvx_common_parameters/><mvx_parameters/><input_bridgings/>"
                       "</mdl_node_implementation_mvx_instance>"
                       "<graph><identifier v=\"g\"/><uid v=\"1\"/><graphOutputs/><compNodes>")
        + QString::fromUtf8(kGraph) + QStringLiteral("</compNodes><baseParameters/><root/></graph>"));
    ASSERT_EQ(MDLTest::readXml(text, package), Reader::Success);
    // The graph that follows the refused element is still read, so skipping has to end exactly at
    // the closing tag of that element.
    ASSERT_EQ(package.content.size(), 1u);
    const auto* graph = dynamic_cast<const Ptv::MVXData::Content::Graph*>(package.content.itemAt(0));
    ASSERT_NE(graph, nullptr);
    EXPECT_TRUE(graph->compNodes.empty());
}
