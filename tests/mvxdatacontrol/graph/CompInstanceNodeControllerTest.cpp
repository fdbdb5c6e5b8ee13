// An instance node whose instanced graph changes, under a slot that closes
// the graph holding the instance while the node rebuilds what it describes.
#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/params/ParametersController.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;

namespace {

class CompInstanceNodeControllerTest : public GraphFixture
{
protected:
    void SetUp() override { load(); }
};

} // namespace

// The instanced graph is renamed: the instance builds its parameter
// controllers again, and a view closes the graph when the first old one
// leaves. The instance stops there; a controller built afterwards has the
// instance again.
TEST_F(CompInstanceNodeControllerTest, ClosingTheGraphWhileTheInstanceRebuildsItsParameters)
{
    Graph* other = addSecondGraph();
    ASSERT_NE(other, nullptr);
    CompInstanceNodeController* instance = controller()->addInstanceNode(CompGraphController::GraphBox(other));
    ASSERT_NE(instance, nullptr);
    ParametersController* parameters = instance->getParametersController();
    ASSERT_NE(parameters, nullptr);
    ASSERT_GT(parameters->getParameterControllers().size(), 0);
    const std::uint32_t uid = instance->getNodeUid();
    int closed = 0;
    parameters->parameterControllerAboutToBeRemoved.connect([this, &closed](unsigned int) {
        if (closed++ == 0)
            closeView();
    });
    int changed = 0;
    instance->instancedGraphChanged.connect([&changed] { ++changed; });
    edit([other](Ptv::Data::ModificationContext& context) { other->identifier.setValue(context, "Renamed"); });
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(changed, 0) << "nothing is announced by a closed controller";
    EXPECT_NE(dynamic_cast<CompInstanceNodeController*>(nodeController(uid)), nullptr);
    EXPECT_EQ(std::size_t(controller()->getNodeControllers().size()), std::size_t(graph->compNodes.size()));
}
