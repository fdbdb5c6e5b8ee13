/*
 * Tests the validity checks for graphs and packages: a filter node needs a known filter and at
 * least one output, and a package is valid when the graphs in it are, however deep in folders they
 * lie.
 */
#include <gtest/gtest.h>

#include "IoTestSupport.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/io/PackageValidity.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;

TEST(PackageValidity, EmptyPackagesAndGraphsAreValid)
{
    Package package;
    EXPECT_TRUE(isPackageValid(package));
    package.content.pushBackNoHistory(new Graph());
    EXPECT_TRUE(isPackageValid(package));
}

TEST(PackageValidity, FilterNodesNeedAKnownFilterAndAnOutput)
{
    struct Case
    {
        std::string filter;
        int outputs;
        bool valid;
    };
    // Filter names are case-sensitive, so BLEND fails where blend passes, and an empty name is
    // unknown. One or three outputs are fine, none is not.
    for (const Case& c : {Case{"blend", 1, true}, Case{"uniform", 3, true}, Case{"BLEND", 1, false},
                          Case{"", 1, false}, Case{"blend", 0, false}}) {
        Graph* graph = IoTest::makeFilterGraph("g", c.filter, c.outputs);
        EXPECT_EQ(isGraphValid(*graph), c.valid) << c.filter << " " << c.outputs;
        delete graph;
    }
}

TEST(PackageValidity, NodesOtherThanFiltersNeedNoOutput)
{
    Graph graph;
    auto* node = new CompNode();
    // The node has no outputs at all, which would make a filter node invalid.
    node->compImplementation.setNoHistory(new CompInputBridge());
    graph.compNodes.pushBackNoHistory(node);
    EXPECT_TRUE(isGraphValid(graph));
}

TEST(PackageValidity, InvalidGraphDeepInFoldersInvalidatesThePackage)
{
    Package package;
    package.content.pushBackNoHistory(IoTest::makeFilterGraph("ok", "blend", 1));
    package.content.pushBackNoHistory(new Function());
    auto* outer = new Group();
    auto* inner = new Group();
    // The bad graph sits two folders down and after valid items, so the check must neither stop at
    // the first graph nor stay at the top level.
    inner->content.pushBackNoHistory(IoTest::makeFilterGraph("bad", "nosuch", 1));
    outer->content.pushBackNoHistory(inner);
    package.content.pushBackNoHistory(outer);
    EXPECT_FALSE(isPackageValid(package));
}
