/*
 * Checks that a graph gets one CompiledGraphListener, attached on first request, and that the
 * listener shares ownership of its document until the document is replaced or cleared or the graph
 * is destroyed.
 */
#include <memory>

#include <gtest/gtest.h>

#include "archive/CompiledGraphListener.h"
#include "archive/MVXASMDocument.h"
#include "mvxdata/content/Graph.h"

using Ptv::MVXData::Content::Graph;
using Ptv::MVXDataControl::CompiledGraphListener;
using Ptv::MVXDataControl::MVXASMDocument;

TEST(CompiledGraphListenerTest, OneListenerPerGraphStartingWithoutDocument)
{
    Graph graph;
    // This has to come before the first getOrCreate(): it shows that looking up a listener does
    // not attach one.
    EXPECT_EQ(CompiledGraphListener::find(&graph), nullptr);
    CompiledGraphListener* listener = CompiledGraphListener::getOrCreate(&graph);
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(CompiledGraphListener::getOrCreate(&graph), listener);
    EXPECT_EQ(CompiledGraphListener::find(&graph), listener);
    EXPECT_EQ(graph.listenerCount(), 1u);
    EXPECT_FALSE(listener->isCompiled());
    EXPECT_EQ(listener->getDocument(), nullptr);
    EXPECT_TRUE(listener->isOwnedByObject());
    EXPECT_EQ(listener->priority(), 0);
    EXPECT_EQ(listener->interest(), 0);

    EXPECT_EQ(CompiledGraphListener::getOrCreate(nullptr), nullptr);
    EXPECT_EQ(CompiledGraphListener::find(nullptr), nullptr);
}

TEST(CompiledGraphListenerTest, DocumentLivesAsLongAsTheGraph)
{
    auto first = std::make_shared<MVXASMDocument>();
    auto second = std::make_shared<MVXASMDocument>();
    {
        Graph graph;
        CompiledGraphListener* listener = CompiledGraphListener::getOrCreate(&graph);
        listener->setDocument(first);
        EXPECT_TRUE(listener->isCompiled());
        // One count is the local pointer's, the other the listener's.
        EXPECT_EQ(first.use_count(), 2);

        listener->setDocument(second);
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_EQ(second.use_count(), 2);

        listener->setDocument(nullptr);
        EXPECT_FALSE(listener->isCompiled());
        EXPECT_EQ(second.use_count(), 1);
        // Set once more so that the end of the block, which destroys the graph, has a reference to
        // release; the count then falls from 2 to 1.
        listener->setDocument(second);
    }
    EXPECT_EQ(second.use_count(), 1);
}
