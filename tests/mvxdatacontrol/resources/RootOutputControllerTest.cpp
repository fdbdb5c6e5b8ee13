/*
 * Checks the controller that reads and edits one root output of a graph: its getters, the undo
 * command of each setter, copying settings between two outputs, and calls after the output is
 * deleted. The fixture adds a graph with two outputs that differ in each value set, so a mix-up
 * between them shows in the numbers.
 */
#include "ResourcesFixture.h"

#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/resources/RootOutputController.h"

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::RootOutputController;

class RootOutputControllerTest : public ResourcesTest::ResourcesFixture
{
protected:
    void SetUp() override
    {
        ResourcesFixture::SetUp();
        auto* graph = new Graph();
        graph->identifier.setValueNoHistory("g");
        // Uid 11 gets format 1, mipmaps 0 and the tag "albedo" and is enabled; uid 12 gets format
        // 5, mipmaps 3 and "normal" and is disabled.
        for (unsigned int uid : {11u, 12u}) {
            auto* rootOutput = new RootOutput();
            rootOutput->output.setValueNoHistory(uid);
            rootOutput->format.setValueNoHistory(uid == 11 ? 1 : 5);
            rootOutput->mipmaps.setValueNoHistory(uid == 11 ? 0 : 3);
            rootOutput->userTag.setValueNoHistory(uid == 11 ? "albedo" : "normal");
            rootOutput->disabled.setValueNoHistory(uid == 12);
            graph->root.rootOutputs.pushBackNoHistory(rootOutput);
        }
        package->content.pushBackNoHistory(graph);
        // Both stay in the list; the tests hold plain pointers to them.
        first = graph->root.rootOutputs.itemAt(0);
        second = graph->root.rootOutputs.itemAt(1);
    }

    RootOutput* first = nullptr;
    RootOutput* second = nullptr;
};

TEST_F(RootOutputControllerTest, ReadsTheRootOutput)
{
    const RootOutputController controller(second);
    EXPECT_EQ(controller.getOutputUid(), 12u);
    EXPECT_EQ(controller.getFormat(), 5u);
    EXPECT_EQ(controller.getMipmaps(), 3u);
}

TEST_F(RootOutputControllerTest, EachSetIsOneUndoStepEvenWithTheSameValue)
{
    RootOutputController controller(first);
    const qsizetype before = s.executed.size();
    // The output already has format 1, yet the call is still expected to add a command.
    controller.setFormat(1);
    ASSERT_EQ(s.executed.size(), before + 1);
    EXPECT_EQ(lastCommandName(), QStringLiteral("Debug: set format of root output"));

    controller.setMipmaps(6);
    EXPECT_EQ(lastCommandName(), QStringLiteral("Debug: set mipmaps level of root output"));
    EXPECT_EQ(controller.getMipmaps(), 6u);
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(controller.getMipmaps(), 0u);
    ASSERT_TRUE(s.redoLast());
    EXPECT_EQ(controller.getMipmaps(), 6u);
}

TEST_F(RootOutputControllerTest, CopyingSettingsLeavesTheRestOfTheTarget)
{
    const RootOutputController source(second);
    RootOutputController target(first);
    // Two values are carried over; the output uid, the tag and the disabled flag stay those of uid
    // 11.
    target.setFormat(source.getFormat());
    target.setMipmaps(source.getMipmaps());
    EXPECT_EQ(first->format.value(), 5u);
    EXPECT_EQ(first->mipmaps.value(), 3u);
    EXPECT_EQ(first->output.value(), 11u);
    EXPECT_EQ(first->userTag.value(), "albedo");
    EXPECT_FALSE(first->disabled.value());
}

TEST_F(RootOutputControllerTest, AGoneRootOutputIsLeftAlone)
{
    RootOutputController controller(first);
    auto* list = dynamic_cast<RootOutputList*>(first->parent());
    ASSERT_NE(list, nullptr);
    // Taking the output out of the list hands it to the caller, who deletes it, so from here on
    // the controller outlives its object.
    delete list->takeNoHistory(first);
    controller.setFormat(9);
    controller.setMipmaps(9);
    // With the object gone the setters do nothing and the getters answer 0; the other output keeps
    // its format 5.
    EXPECT_EQ(controller.getFormat(), 0u);
    EXPECT_EQ(controller.getMipmaps(), 0u);
    EXPECT_EQ(controller.getOutputUid(), 0u);
    EXPECT_EQ(second->format.value(), 5u);
}
