// Slots that edit the graph while an undo or a redo announces a node: the
// edit joins the running step, and once it has ended the controller tree
// is the one a controller built from the data has.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "GraphControllerFixture.h"
#include "core/IUndoableCommand.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/CompFilterNodeController.h"
#include "mvxdatacontrol/graph/NodeController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;

namespace {

class GraphControllerNestedEditTest : public GraphFixture, public testing::WithParamInterface<std::size_t>
{
public:
    void SetUp() override { load(); }

    std::size_t nodeCount() const { return std::size_t(graph->compNodes.size()); }
};

/// What a slot of `nodeInserted` does, once, with the announced position.
using NodeSlot = std::function<void(GraphControllerNestedEditTest&, CompGraphController&, std::uint32_t index)>;

struct NestedCase
{
    const char* name;
    /// Makes the command whose undo (or redo) announces a node, and undoes
    /// it when the redo is the step under test.
    std::function<void(GraphControllerNestedEditTest&, CompGraphController&)> prepare;
    /// Undo or redo: the step under test.
    bool redoes;
    NodeSlot slot;
    /// The nodes the graph holds after the step, from those before it.
    int nodesAdded;
};

void removeDot(GraphControllerNestedEditTest& t, CompGraphController& c)
{
    c.removeNode(t.nodeController(54), false);
}

void addAndUndo(GraphControllerNestedEditTest& t, CompGraphController& c)
{
    ASSERT_NE(c.addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND), nullptr);
    ASSERT_TRUE(t.undo());
}

void removeAnnounced(GraphControllerNestedEditTest&, CompGraphController& c, std::uint32_t index)
{
    c.removeNode(c.getNodeControllers().at(qsizetype(index)), false);
}

void addNode(GraphControllerNestedEditTest&, CompGraphController& c, std::uint32_t)
{
    c.addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND);
}

void removeOther(GraphControllerNestedEditTest& t, CompGraphController& c, std::uint32_t)
{
    c.removeNode(t.nodeController(55), false);
}

const std::vector<NestedCase>& nestedCases()
{
    static const std::vector<NestedCase> cases = {
        {"undo of a removal, slot removes the announced node", removeDot, false, removeAnnounced, 0},
        {"undo of a removal, slot adds a node", removeDot, false, addNode, 2},
        {"undo of a removal, slot removes another node", removeDot, false, removeOther, 0},
        {"redo of an insertion, slot removes the announced node", addAndUndo, true, removeAnnounced, 0},
        {"redo of an insertion, slot adds a node", addAndUndo, true, addNode, 2},
        {"redo of an insertion, slot removes another node", addAndUndo, true, removeOther, 0},
    };
    return cases;
}

} // namespace

TEST_P(GraphControllerNestedEditTest, TheControllerTreeMatchesTheDataOnceTheStepHasEnded)
{
    const NestedCase& test = nestedCases().at(GetParam());
    SCOPED_TRACE(test.name);
    CompGraphController* live = controller();
    test.prepare(*this, *live);
    // The slots' edits are commands too: the step's own is kept here.
    const auto command = services.executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
    ASSERT_TRUE(command);
    auto step = [&command](bool redoes) { return redoes ? command->redo() : command->undo(); };
    const std::size_t before = nodeCount();
    auto fired = std::make_shared<bool>(false);
    live->nodeInserted.connect([this, live, fired, slot = test.slot](std::uint32_t index) {
        if (*fired)
            return;
        *fired = true;
        slot(*this, *live, index);
    });
    ASSERT_TRUE(step(test.redoes));
    EXPECT_TRUE(*fired) << "the step announced a node";
    EXPECT_EQ(nodeCount(), before + std::size_t(test.nodesAdded));
    EXPECT_EQ(std::size_t(live->getNodeControllers().size()), nodeCount()) << "one node controller per node";
    EXPECT_EQ(live->pendingDeletionCount(), 0u);
    // The slot's edit belongs to the step: the opposite step takes it back
    // with it, and the tree follows both.
    const QString stepped = graphXml();
    expectInStepWithData();
    ASSERT_TRUE(step(!test.redoes));
    expectInStepWithData();
    ASSERT_TRUE(step(test.redoes));
    EXPECT_EQ(graphXml(), stepped);
    expectInStepWithData();
}

INSTANTIATE_TEST_SUITE_P(Slots, GraphControllerNestedEditTest, testing::Range<std::size_t>(0, nestedCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return TestSupport::tableCaseName(nestedCases().at(info.param).name);
                         });

namespace {

class GraphControllerNestedUndoTest : public GraphFixture
{
public:
    void SetUp() override { load(); }
};

} // namespace

// A slot of the second insertion's announcement asks to undo the first
// insertion: the undo is refused, and each insertion's own undo then takes
// out its own node.
TEST_F(GraphControllerNestedUndoTest, AnUndoAskedForWhileAnInsertionIsAnnouncedIsRefused)
{
    const QString original = graphXml();
    CompGraphController* live = controller();
    ASSERT_NE(live->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND), nullptr);
    const auto first = services.executed.last().dynamicCast<Ptv::Core::IUndoableCommand>();
    ASSERT_TRUE(first);
    const QString afterFirst = graphXml();
    auto asked = std::make_shared<bool>(false);
    auto answer = std::make_shared<bool>(true);
    live->nodeInserted.connect([first, asked, answer](std::uint32_t) {
        if (*asked)
            return;
        *asked = true;
        *answer = first->undo();
    });
    ASSERT_NE(live->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND), nullptr);
    EXPECT_TRUE(*asked) << "the insertion was announced";
    EXPECT_FALSE(*answer);
    expectInStepWithData();
    ASSERT_TRUE(undo());
    EXPECT_EQ(graphXml(), afterFirst);
    expectInStepWithData();
    ASSERT_TRUE(first->undo());
    EXPECT_EQ(graphXml(), original);
    expectInStepWithData();
}
