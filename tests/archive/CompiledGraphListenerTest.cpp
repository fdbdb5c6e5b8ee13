#include <memory>

#include <gtest/gtest.h>

#include "archive/CompiledGraphListener.h"
#include "mvxdata/content/Graph.h"

using Ptv::MVXData::Content::Graph;
using Ptv::MVXDataControl::CompiledGraphListener;
using Ptv::MVXDataControl::MVXASMDocument;

namespace {

/// The listener never looks into its document: a stand-in pointer that
/// shares the lifetime of a plain owner shows whether it is still held.
CompiledGraphListener::DocumentPtr standInDocument(const std::shared_ptr<int>& owner)
{
    return CompiledGraphListener::DocumentPtr(owner, reinterpret_cast<MVXASMDocument*>(owner.get()));
}

} // namespace

TEST(CompiledGraphListenerTest, OneListenerPerGraphStartingWithoutDocument)
{
    Graph graph;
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
    auto first = std::make_shared<int>(1);
    auto second = std::make_shared<int>(2);
    {
        Graph graph;
        CompiledGraphListener* listener = CompiledGraphListener::getOrCreate(&graph);
        listener->setDocument(standInDocument(first));
        EXPECT_TRUE(listener->isCompiled());
        EXPECT_EQ(first.use_count(), 2);

        listener->setDocument(standInDocument(second));
        EXPECT_EQ(first.use_count(), 1);
        EXPECT_EQ(second.use_count(), 2);

        listener->setDocument(nullptr);
        EXPECT_FALSE(listener->isCompiled());
        EXPECT_EQ(second.use_count(), 1);
        listener->setDocument(standInDocument(second));
    }
    EXPECT_EQ(second.use_count(), 1);
}
