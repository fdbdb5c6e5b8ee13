// Slots that close a compositing graph's controller (a view of the graph
// that closes removes and deletes the graph's attached controller listener)
// while the controller announces a change: the controller stops at once,
// the edit stays whole and a controller built afterwards follows the data.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "GraphControllerFixture.h"
#include "core/UVTileCoordinate.h"
#include "data/AttachedListener.h"
#include "data/BaseObject.h"
#include "data/ModificationContext.h"
#include "mvxdata/desc/FiltersEnum.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/NodeController.h"
#include "mvxdatacontrol/graph/NodeRemoval.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;

namespace {

class GraphControllerSlotsTest : public GraphFixture, public testing::WithParamInterface<std::size_t>
{
public:
    void SetUp() override { load(); }

    /// What a closing view does: the graph's controller goes with the
    /// listener that owns it.
    void closeView()
    {
        auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(graph);
        ASSERT_NE(listener, nullptr);
        graph->removeListener(listener);
        delete listener;
        ++closed;
    }

    /// Removes the nodes with the uids in one edit.
    void removeNodes(const std::vector<std::uint32_t>& uids)
    {
        ObjectBoxList objects;
        for (std::uint32_t uid : uids)
            objects.emplace_back(node(uid));
        Graph* target = graph;
        GraphEdits::run(
            [target, objects](Ptv::Data::ModificationContext& context) {
                removeGraphObjectsChange(context, *target, objects, false);
                return true;
            },
            QStringLiteral("Remove Nodes"));
    }

    std::vector<std::uint32_t> nodeUids() const
    {
        std::vector<std::uint32_t> uids;
        for (Ptv::Data::BaseObject* child : graph->compNodes)
            uids.push_back(static_cast<CompNode*>(child)->uid.value());
        return uids;
    }

    int closed = 0;
};

/// One announcement a view listens to, and the edit that makes it.
struct SlotCase
{
    const char* name;
    /// Connects `close` to the announcement of the controller.
    std::function<void(CompGraphController&, const std::function<void()>& close)> listen;
    /// The edit, through the controller or the fixture.
    std::function<void(GraphControllerSlotsTest&, CompGraphController&)> edit;
    /// The uids of the graph's nodes once the edit (and all it did) is
    /// done, from those before it; null: one node more.
    std::function<std::vector<std::uint32_t>(const std::vector<std::uint32_t>&)> expectedNodes;
    /// The edit is an undo (of an insertion made first).
    bool undoes = false;
};

std::vector<std::uint32_t> without(std::vector<std::uint32_t> uids, std::initializer_list<std::uint32_t> gone)
{
    for (std::uint32_t uid : gone)
        std::erase(uids, uid);
    return uids;
}

template <typename Signal>
void closeOn(Signal& signal, const std::function<void()>& close)
{
    // Once only: the view is closed by then.
    auto done = std::make_shared<bool>(false);
    signal.connect([close, done](auto&&...) {
        if (!*done) {
            *done = true;
            close();
        }
    });
}

const std::vector<SlotCase>& slotCases()
{
    static const std::vector<SlotCase> cases = {
        {"removal",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.nodeRemoved, close); },
         [](GraphControllerSlotsTest& t, CompGraphController& c) { c.removeNode(t.nodeController(54), false); },
         [](const std::vector<std::uint32_t>& uids) { return without(uids, {54}); }},
        {"removal that keeps the flow",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.nodeRemoved, close); },
         [](GraphControllerSlotsTest& t, CompGraphController& c) { c.removeNode(t.nodeController(54), true); },
         [](const std::vector<std::uint32_t>& uids) { return without(uids, {54}); }},
        {"removal of several nodes",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.nodeRemoved, close); },
         [](GraphControllerSlotsTest& t, CompGraphController&) { t.removeNodes({50, 54, 55}); },
         [](const std::vector<std::uint32_t>& uids) { return without(uids, {50, 54, 55}); }},
        {"undo of an insertion",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.nodeRemoved, close); },
         [](GraphControllerSlotsTest& t, CompGraphController&) { EXPECT_TRUE(t.undo()); },
         [](const std::vector<std::uint32_t>& uids) { return std::vector<std::uint32_t>(uids.begin(), uids.end() - 1); },
         true},
        {"insertion",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.nodeInserted, close); },
         [](GraphControllerSlotsTest&, CompGraphController& c) {
             EXPECT_EQ(c.addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND), nullptr)
                 << "the controller that made the node is gone";
         },
         nullptr},
        {"link removed",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.linkRemoved, close); },
         [](GraphControllerSlotsTest& t, CompGraphController& c) { c.removeNode(t.nodeController(50), false); },
         [](const std::vector<std::uint32_t>& uids) { return without(uids, {50}); }},
        {"link inserted while the flow is kept",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.linkInserted, close); },
         [](GraphControllerSlotsTest& t, CompGraphController& c) { c.removeNode(t.nodeController(54), true); },
         [](const std::vector<std::uint32_t>& uids) { return without(uids, {54}); }},
        {"links changed",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.linksChanged, close); },
         [](GraphControllerSlotsTest& t, CompGraphController& c) { c.removeNode(t.nodeController(50), true); },
         [](const std::vector<std::uint32_t>& uids) { return without(uids, {50}); }},
        {"output removed",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.outputRemoved, close); },
         [](GraphControllerSlotsTest& t, CompGraphController& c) { c.removeNode(t.nodeController(55), false); },
         [](const std::vector<std::uint32_t>& uids) { return without(uids, {55}); }},
        {"output inserted",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.outputInserted, close); },
         [](GraphControllerSlotsTest&, CompGraphController& c) {
             EXPECT_EQ(c.addOutputNode(QStringLiteral("extra"), 1), nullptr);
         },
         nullptr},
        {"preset removed",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.presetRemoved, close); },
         [](GraphControllerSlotsTest&, CompGraphController& c) { c.removePresetAt(0); },
         [](const std::vector<std::uint32_t>& uids) { return uids; }},
        {"uv tile changed",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.uvTileChanged, close); },
         [](GraphControllerSlotsTest&, CompGraphController& c) { c.setUVTile(Ptv::Core::UVTileCoordinate(1, 2)); },
         [](const std::vector<std::uint32_t>& uids) { return uids; }},
        {"primary input changed",
         [](CompGraphController& c, const std::function<void()>& close) { closeOn(c.primaryInputChanged, close); },
         [](GraphControllerSlotsTest& t, CompGraphController& c) { c.removeNode(t.nodeController(52), false); },
         [](const std::vector<std::uint32_t>& uids) { return without(uids, {52}); }},
    };
    return cases;
}

} // namespace

// Each case closes the view in the slot of one announcement; the edit runs
// to its end, undoes and redoes with a new controller, and each controller
// built after it follows the data.
TEST_P(GraphControllerSlotsTest, AViewClosingDuringAnAnnouncementStopsTheController)
{
    const SlotCase& test = slotCases().at(GetParam());
    SCOPED_TRACE(test.name);
    if (test.undoes) {
        ASSERT_NE(controller()->addFilterNode(Ptv::MVXData::Desc::FILTER_BLEND), nullptr);
    }
    const std::vector<std::uint32_t> before = nodeUids();
    CompGraphController* live = controller();
    test.listen(*live, [this] { closeView(); });
    test.edit(*this, *live);
    EXPECT_EQ(closed, 1) << "the view closed in the slot";
    EXPECT_EQ(Ptv::Data::findAttachedListener<GraphControllerListener>(graph), nullptr)
        << "nothing asked for the controller again";
    if (test.expectedNodes) {
        EXPECT_EQ(nodeUids(), test.expectedNodes(before));
    } else {
        EXPECT_EQ(nodeUids().size(), before.size() + 1);
    }
    // A new controller follows the data, through undo and redo too.
    const QString edited = graphXml();
    expectInStepWithData();
    ASSERT_TRUE(test.undoes ? redo() : undo());
    EXPECT_NE(graphXml(), edited);
    expectInStepWithData();
    ASSERT_TRUE(test.undoes ? undo() : redo());
    EXPECT_EQ(graphXml(), edited);
    expectInStepWithData();
}

INSTANTIATE_TEST_SUITE_P(Announcements, GraphControllerSlotsTest, testing::Range<std::size_t>(0, slotCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return TestSupport::tableCaseName(slotCases().at(info.param).name);
                         });
