/*
 * Checks how a composition node is traced to the resource it uses: from the node's kind to a
 * parameter name, from there to a URL, and from the URL to a Resource in the loaded packages. The
 * fixture hangs one graph into the test package, and the tests add nodes to it or build loose ones
 * on purpose. That contrast matters, since some lookups read just the node while others also
 * require the object to belong to the packages.
 */
#include "ResourcesFixture.h"

#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/resources/NodeResourceReferences.h"

using namespace Ptv::MVXData::Content;
using namespace Ptv::MVXDataControl;
using ResourcesTest::Source;
using NodeObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

class NodeResourceReferencesTest : public ResourcesTest::ResourcesFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because package and s, used below, belong to it.
        ResourcesFixture::SetUp();
        graph = new Graph();
        graph->identifier.setValueNoHistory("g");
        graph->uid.setValueNoHistory(77);
        package->content.pushBackNoHistory(graph);
        // The starting point handed to the lookups that search by URL.
        root = NodeObjectBox(s.packages->getRoot().get());
    }

    /// A filter node of the graph with one text parameter (none when the
    /// name is empty).
    CompNode* addFilterNode(const std::string& filter, const std::string& parameter = std::string(),
                            const std::string& value = std::string())
    {
        auto* node = new CompNode();
        auto* implementation = new CompFilter();
        implementation->filter.setValueNoHistory(filter);
        // Skipping the parameter leaves a node that has a filter name and nothing else, while an
        // empty value with a non-empty name still creates the parameter.
        if (!parameter.empty())
            implementation->parameters.pushBackNoHistory(textParameter(parameter, value));
        node->compImplementation.setNoHistory(implementation);
        graph->compNodes.pushBackNoHistory(node);
        return node;
    }

    // The returned parameter belongs to no list yet; the caller has to add it to an
    // implementation's parameters.
    static Parameter* textParameter(const std::string& name, const std::string& value)
    {
        auto* parameter = new Parameter();
        parameter->name.setValueNoHistory(name);
        auto* constant = new ConstantValueString();
        constant->setValueNoHistory(value);
        parameter->paramValue.setNoHistory(constant);
        return parameter;
    }

    Graph* graph = nullptr;
    NodeObjectBox root;
};

TEST_F(NodeResourceReferencesTest, ResourcePathParameterByNodeKind)
{
    struct Case
    {
        const char* filter;
        const char* expected;
    };
    // The last three rows show that the filter name is matched exactly: a capital letter, a
    // trailing space or an unrelated filter gives an empty name.
    const Case cases[] = {
        {"blend", "maskvectorresourcepath"}, {"svg", "vectorresourcepath"}, {"bitmap", "bitmapresourcepath"},
        {"text", "fontdata"},                {"Bitmap", ""},                {"bitmap ", ""},
        {"levels", ""},
    };
    // These nodes carry no parameters, so the answer can come from the filter name alone.
    for (const Case& c : cases)
        EXPECT_EQ(getResourcePathParameter(*addFilterNode(c.filter)), c.expected) << c.filter;

    auto* input = new CompNode();
    // An input bridge has no filter name to go by, yet it shares the parameter name of the bitmap
    // filter.
    input->compImplementation.setNoHistory(new CompInputBridge());
    EXPECT_EQ(getResourcePathParameter(*input), "bitmapresourcepath");
    auto* instance = new CompNode();
    instance->compImplementation.setNoHistory(new CompInstance());
    EXPECT_EQ(getResourcePathParameter(*instance), "");
    // A node without any implementation must give an empty name, not a crash.
    EXPECT_EQ(getResourcePathParameter(CompNode()), "");
    // These two were never added to the graph, so the test deletes them itself.
    delete input;
    delete instance;
}

TEST_F(NodeResourceReferencesTest, ResourcePathValueOfANode)
{
    CompNode* node = addFilterNode("bitmap", "bitmapresourcepath", "pkg:///wood?dependency=1");
    EXPECT_NE(findResourcePathParameter(*node), nullptr);
    EXPECT_EQ(getResourcePathValue(NodeObjectBox(node)), QStringLiteral("pkg:///wood?dependency=1"));

    // Another parameter of the node is not the resource path.
    EXPECT_EQ(findResourcePathParameter(*addFilterNode("bitmap", "outputsize", "x")), nullptr);

    // A value driven by a function graph is no path.
    CompNode* dynamic = addFilterNode("svg", "vectorresourcepath", "ignored");
    // Index 0 is valid because addFilterNode has just added one parameter. Its name stays the same
    // and only the value's kind changes, so the null result below is due to the function graph.
    dynamic->compImplementation.childAs<CompFilter>()->parameters.itemAt(0)->paramValue.setNoHistory(new FuncGraph());
    EXPECT_EQ(findResourcePathParameter(*dynamic), nullptr);
    EXPECT_TRUE(getResourcePathValue(NodeObjectBox(dynamic)).isEmpty());

    // A node outside the loaded packages has none.
    CompNode loose;
    auto* filter = new CompFilter();
    filter->filter.setValueNoHistory("bitmap");
    filter->parameters.pushBackNoHistory(textParameter("bitmapresourcepath", "pkg:///wood"));
    loose.compImplementation.setNoHistory(filter);
    // Finding the parameter needs the node alone and succeeds here; reading its value gives
    // nothing because the node is not part of the packages.
    EXPECT_NE(findResourcePathParameter(loose), nullptr);
    EXPECT_TRUE(getResourcePathValue(NodeObjectBox(&loose)).isEmpty());
    EXPECT_TRUE(getResourcePathValue(NodeObjectBox()).isEmpty());
}

TEST_F(NodeResourceReferencesTest, NodesLeadToTheirResources)
{
    Resource* wood = addResource("wood", "bitmap", Source::None, path("wood.png"));
    const QString woodUrl = UrlTools::getObjectUrl(wood);
    // Stops the test here, since an empty URL would turn the nodes below into further cases of the
    // empty path.
    ASSERT_FALSE(woodUrl.isEmpty());
    const QString graphUrl = UrlTools::getObjectUrl(graph);
    ASSERT_FALSE(graphUrl.isEmpty());

    CompNode* bitmap = addFilterNode("bitmap", "bitmapresourcepath", woodUrl.toStdString());
    auto* input = new CompNode();
    // Built by hand because addFilterNode makes filter implementations only.
    auto* bridge = new CompInputBridge();
    bridge->parameters.pushBackNoHistory(textParameter("bitmapresourcepath", woodUrl.toStdString()));
    input->compImplementation.setNoHistory(bridge);
    graph->compNodes.pushBackNoHistory(input);
    // A URL that leads to a real object of the wrong type, unlike the empty path of the next node.
    CompNode* toGraph = addFilterNode("bitmap", "bitmapresourcepath", graphUrl.toStdString());
    CompNode* empty = addFilterNode("bitmap", "bitmapresourcepath", "");

    // A box that already holds a resource gives back that resource; the two nodes after it reach
    // the same one through their paths.
    EXPECT_EQ(getResourceBox(root, NodeObjectBox(wood)).get(), wood);
    EXPECT_EQ(getResourceBox(root, NodeObjectBox(bitmap)).get(), wood);
    EXPECT_EQ(getResourceBox(root, NodeObjectBox(input)).get(), wood);
    EXPECT_EQ(getResourceBox(root, NodeObjectBox(toGraph)).get(), nullptr);
    EXPECT_EQ(getResourceBox(root, NodeObjectBox(empty)).get(), nullptr);
    // A graph is neither a resource nor a node with a path, so the result is null.
    EXPECT_EQ(getResourceBox(root, NodeObjectBox(graph)).get(), nullptr);

    EXPECT_EQ(findResourceFromUrl(root, woodUrl).get(), wood);
    EXPECT_EQ(findResourceFromUrl(root, graphUrl).get(), nullptr);
    EXPECT_EQ(findResourceFromUrl(root, QString()).get(), nullptr);
    // A well-formed URL that matches no object ends in null, as the empty one does.
    EXPECT_EQ(findResourceFromUrl(root, QStringLiteral("pkg:///nothing")).get(), nullptr);
}

TEST_F(NodeResourceReferencesTest, ResourceTypesAreComparedExactly)
{
    Resource* wood = addResource("wood", "bitmap", Source::None, path("wood.png"));
    Resource* font = addResource("font", "font", Source::None, path("a.ttf"));
    EXPECT_TRUE(isResourceOfType(NodeObjectBox(wood), "bitmap"));
    EXPECT_FALSE(isResourceOfType(NodeObjectBox(wood), "Bitmap"));
    EXPECT_FALSE(isResourceOfType(NodeObjectBox(wood), "bitmap "));
    EXPECT_TRUE(isResourceOfType(NodeObjectBox(font), "font"));
    // An object that is not a resource gives false whatever type is asked for.
    EXPECT_FALSE(isResourceOfType(NodeObjectBox(graph), "bitmap"));

    Resource loose;
    loose.type.setValueNoHistory("bitmap");
    // The type text matches, but the resource lies outside the packages, and that alone makes the
    // answer false.
    EXPECT_FALSE(isResourceOfType(NodeObjectBox(&loose), "bitmap"));
}
