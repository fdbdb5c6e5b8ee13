/*
 * Checks that isInCompiledGraph says yes to a graph whose listener holds a document, and to a node
 * inside such a graph, and no to everything else in the table. One package holds three graphs,
 * which differ only in their listener and in whether they have a node.
 */
#include <memory>

#include <gtest/gtest.h>

#include "archive/CompiledGraphListener.h"
#include "archive/MVXASMDocument.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/DataTools.h"

using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Ptv::Data::DataPointerBox;
using Ptv::MVXDataControl::CompiledGraphListener;
using Ptv::MVXDataControl::MVXASMDocument;
namespace DataTools = Ptv::MVXDataControl::DataTools;

TEST(CompiledGraphCheckTest, ObjectsOfGraphsBuiltFromAnAssembly)
{
    Package package;
    auto* compiled = new Graph();
    auto* compiledNode = new CompNode();
    compiled->compNodes.pushBackNoHistory(compiledNode);
    auto* marked = new Graph();       // listener without document
    auto* editable = new Graph();     // no listener
    auto* editableNode = new CompNode();
    editable->compNodes.pushBackNoHistory(editableNode);
    package.content.pushBackNoHistory(compiled);
    package.content.pushBackNoHistory(marked);
    package.content.pushBackNoHistory(editable);

    // An empty document is enough, since its presence decides and not its content. The second call
    // attaches a listener and leaves its document unset, which shows that the listener alone does
    // not count.
    CompiledGraphListener::getOrCreate(compiled)->setDocument(std::make_shared<MVXASMDocument>());
    CompiledGraphListener::getOrCreate(marked);

    const struct
    {
        const char* name;
        // Null stands for an empty box, which must give false rather than be followed.
        BaseObject* object;
        bool expected;
    } cases[] = {
        {"compiled graph", compiled, true},
        {"node of a compiled graph", compiledNode, true},
        {"graph with listener but no document", marked, false},
        {"editable graph", editable, false},
        {"node of an editable graph", editableNode, false},
        {"package", &package, false},
        {"empty box", nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DataTools::isInCompiledGraph(DataPointerBox<BaseObject>(c.object)), c.expected) << c.name;

    // The check only looks: it attaches no listener.
    EXPECT_EQ(CompiledGraphListener::find(editable), nullptr);
}
