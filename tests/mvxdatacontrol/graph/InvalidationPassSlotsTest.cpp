// Invalidation passes under a slot that closes the graph (a view of the
// graph that closes removes and deletes the graph's attached controller
// listener) when a node the pass reaches announces it: the pass stops
// passing through the controllers, and a controller built afterwards
// follows the data.
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestSupport.h"
#include "GraphControllerFixture.h"
#include "data/AttachedListener.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/graph/BaseNodeController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/InvalidationContext.h"
#include "mvxdatacontrol/graph/OptionsController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::Parameter;

namespace {

class InvalidationPassSlotsTest : public GraphFixture, public testing::WithParamInterface<std::size_t>
{
public:
    void SetUp() override { load(); }

    BaseNodeController* base(std::uint32_t uid) const { return dynamic_cast<BaseNodeController*>(nodeController(uid)); }

    /// Appends a parameter to the list in one edit.
    void addParameter(Ptv::Data::ContainerListBase& parameters)
    {
        edit([&parameters](Ptv::Data::ModificationContext& context) {
            auto* parameter = new Parameter;
            parameter->name.setValueNoHistory("opacity");
            parameters.pushBack(context, parameter);
        });
    }
};

struct PassCase
{
    const char* name;
    /// The node whose announcement of the pass closes the view.
    std::uint32_t closer;
    /// Starts the pass.
    std::function<void(InvalidationPassSlotsTest&, CompGraphController&)> start;
};

const std::vector<PassCase>& passCases()
{
    static const std::vector<PassCase> cases = {
        {"a pass started at a node, closed by the node", 50,
         [](InvalidationPassSlotsTest& t, CompGraphController&) { t.base(50)->invalidate(); }},
        {"a pass started at a node, closed downstream", 54,
         [](InvalidationPassSlotsTest& t, CompGraphController&) { t.base(50)->invalidate(); }},
        {"a parameter of a node, closed by the node", 50,
         [](InvalidationPassSlotsTest& t, CompGraphController&) {
             auto* filter = t.node(50)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
             ASSERT_NE(filter, nullptr);
             t.addParameter(filter->parameters);
         }},
        {"a parameter of a node, closed downstream", 54,
         [](InvalidationPassSlotsTest& t, CompGraphController&) {
             auto* filter = t.node(50)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
             ASSERT_NE(filter, nullptr);
             t.addParameter(filter->parameters);
         }},
        {"every node, closed by the first", 52,
         [](InvalidationPassSlotsTest&, CompGraphController& c) { c.invalidateAllNodes(); }},
        {"a parameter of the graph, closed by the first node", 52,
         [](InvalidationPassSlotsTest& t, CompGraphController&) { t.addParameter(t.graph->baseParameters); }},
        {"an option of the graph, closed by the first node", 52,
         [](InvalidationPassSlotsTest&, CompGraphController& c) {
             c.getOptionsController()->setOption(QStringLiteral("defaultParentSize"), QStringLiteral("11x11"));
         }},
    };
    return cases;
}

} // namespace

TEST_P(InvalidationPassSlotsTest, ClosingTheGraphFromANodeThePassReaches)
{
    const PassCase& test = passCases().at(GetParam());
    SCOPED_TRACE(test.name);
    CompGraphController* live = controller();
    BaseNodeController* closer = base(test.closer);
    ASSERT_NE(closer, nullptr);
    int closed = 0;
    closer->invalidated.connect([this, &closed](const InvalidationContext&) {
        if (closed++ == 0)
            closeView();
    });
    // Nothing the graph announces after the pass reaches a dead controller.
    int heard = 0;
    live->parametersChanged.connect([&heard] { ++heard; });
    live->optionChanged.connect([&heard](const QString&, const QVariant&) { ++heard; });
    test.start(*this, *live);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(Ptv::Data::findAttachedListener<GraphControllerListener>(graph), nullptr) << "the view stays closed";
    // A controller built afterwards has every node, and a pass runs through
    // it again.
    CompGraphController* fresh = controller();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(std::size_t(fresh->getNodeControllers().size()), std::size_t(graph->compNodes.size()));
    int reached = 0;
    base(test.closer)->invalidated.connect([&reached](const InvalidationContext&) { ++reached; });
    fresh->invalidateAllNodes();
    EXPECT_EQ(reached, 1);
}

INSTANTIATE_TEST_SUITE_P(Passes, InvalidationPassSlotsTest, testing::Range<std::size_t>(0, passCases().size()),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return TestSupport::tableCaseName(passCases().at(info.param).name);
                         });
