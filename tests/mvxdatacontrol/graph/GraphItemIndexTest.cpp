// The index of the items of a compositing graph that edits name one by one:
// it answers as the graph's own finds, and passes over what was removed
// since it read the graph.
#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompOutputNodeController.h"
#include "mvxdatacontrol/graph/GraphItemIndex.h"
#include "mvxdatacontrol/params/InputsController.h"
#include "mvxdatacontrol/params/PresetController.h"
#include "mvxdatacontrol/params/TweakInputController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;

namespace {

class GraphItemIndexTest : public GraphFixture
{
protected:
    void SetUp() override { load(); }

    // Every kind of item of each name answered as the graph's finds do.
    void expectAsTheFinds(GraphItemIndex& index, const char* when)
    {
        SCOPED_TRACE(when);
        CompGraphController* stack = controller();
        for (const char* name : {"out", "mask", "img", "amount", "Soft", "Hard", "missing", ""}) {
            SCOPED_TRACE(name);
            const QString text = QString::fromLatin1(name);
            EXPECT_EQ(index.findOutputNode(text), stack->findOutputNodeController(text));
            EXPECT_EQ(index.findInputNode(text), stack->findInputNodeController(text));
            EXPECT_EQ(index.findValueInput(text), stack->getInputsController()->findInputByIdentifierText(text));
            EXPECT_EQ(index.findPreset(text), stack->findPresetByLabel(text));
        }
    }
};

} // namespace

TEST_F(GraphItemIndexTest, AnswersAsTheGraphsFindsWhileItemsAreRemoved)
{
    CompGraphController* stack = controller();
    ASSERT_NE(stack, nullptr);
    // Two presets share a label: the last one is the answer.
    ASSERT_NE(stack->addPreset("Hard"), nullptr);
    ASSERT_NE(stack->addPreset("Soft"), nullptr);
    ASSERT_EQ(stack->getPresetCount(), 3u);

    GraphItemIndex index(*stack);
    expectAsTheFinds(index, "as read");
    EXPECT_EQ(index.findPreset(QStringLiteral("Soft")), stack->getPresetController(2u));

    stack->removePreset(index.findPreset(QStringLiteral("Soft")));
    expectAsTheFinds(index, "the last Soft removed");
    EXPECT_EQ(index.findPreset(QStringLiteral("Soft")), stack->getPresetController(0u));
    stack->removePreset(index.findPreset(QStringLiteral("Soft")));
    expectAsTheFinds(index, "both Soft removed");
    EXPECT_EQ(index.findPreset(QStringLiteral("Soft")), nullptr);

    stack->removeNode(index.findOutputNode(QStringLiteral("mask")), false);
    expectAsTheFinds(index, "the mask output node removed");
    EXPECT_EQ(index.findOutputNode(QStringLiteral("mask")), nullptr);
    EXPECT_NE(index.findOutputNode(QStringLiteral("out")), nullptr);

    stack->removeNode(index.findInputNode(QStringLiteral("img")), false);
    expectAsTheFinds(index, "the img input node removed");
    EXPECT_EQ(index.findInputNode(QStringLiteral("img")), nullptr);

    TweakInputController* amount = index.findValueInput(QStringLiteral("amount"));
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->getIdentifier(), QStringLiteral("amount"));
    stack->getInputsController()->removeTweakInput(amount);
    expectAsTheFinds(index, "the amount input removed");
    EXPECT_EQ(index.findValueInput(QStringLiteral("amount")), nullptr);
}

// An image input is no value input, whatever its name; a removal made by
// somebody else in one edit with other changes is passed over as well.
TEST_F(GraphItemIndexTest, ImageInputsAreNoValueInputsAndRemovalsByOthersArePassedOver)
{
    CompGraphController* stack = controller();
    ASSERT_NE(stack, nullptr);
    GraphItemIndex index(*stack);
    EXPECT_EQ(index.findValueInput(QStringLiteral("img")), nullptr);
    ASSERT_NE(index.findValueInput(QStringLiteral("amount")), nullptr);
    ASSERT_NE(index.findOutputNode(QStringLiteral("out")), nullptr);
    edit([this](Ptv::Data::ModificationContext& context) {
        graph->paramInputs.eraseObject(context, graph->paramInputs.back());
        graph->compNodes.eraseObject(context, node(53));
    });
    expectAsTheFinds(index, "removed by another edit");
    EXPECT_EQ(index.findValueInput(QStringLiteral("amount")), nullptr);
    EXPECT_EQ(index.findOutputNode(QStringLiteral("out")), nullptr);
}
