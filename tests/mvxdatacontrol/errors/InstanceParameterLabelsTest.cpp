// The labels a function-driven parameter of a graph instance node shows:
// those of the description the node's controller builds for the instanced
// graph (the node "Source" instances the graph "Source" of the library).
#include <gtest/gtest.h>

#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/errors/ErrorMessageGetterUpToParameter.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"

#include "../graph/CompositingNodesFixture.h"

namespace {

// Gives node 4 a function-driven parameter and compares the labels reported for it with the filter
// description its controller returns. The controller supplies the expected label and the node's
// data holds the parameter; the two meet in the parameter name "mode".
class InstanceParameterLabelsTest : public CompositingTest::CompositingFixture
{
};

} // namespace

TEST_F(InstanceParameterLabelsTest, LabelsComeFromTheInstancedGraphsDescription)
{
    auto* controller = dynamic_cast<Ptv::MVXDataControl::CompInstanceNodeController*>(node(4));
    ASSERT_NE(controller, nullptr);
    const auto description = controller->getFilterDesc();
    ASSERT_TRUE(description);
    const Ptv::MVXData::Desc::Parameter* mode = nullptr;
    for (const auto& set : description->parametersSets) {
        // Sets may be null, and the first set that has "mode" wins.
        if (!mode && set)
            mode = set->getParameter("mode");
    }
    ASSERT_NE(mode, nullptr);

    auto* instance = nodeData(4)->compImplementation.childAs<Ptv::MVXData::Content::CompInstance>();
    auto* parameter = new Ptv::MVXData::Content::Parameter();
    parameter->name.setValueNoHistory("mode");
    // The function graph as value is what makes the parameter function-driven. Name and value are
    // set before the parameter joins the instance, since the labels are looked up from its place
    // there.
    parameter->paramValue.setNoHistory(new Ptv::MVXData::Content::FuncGraph());
    instance->parameters.pushBackNoHistory(parameter);

    const auto [nodeLabel, parameterLabel] =
        Ptv::MVXDataControl::Errors::ErrorMessageGetterUpToParameter::getParameterLabels(*parameter);
    EXPECT_EQ(nodeLabel, QStringLiteral("Source"));
    // A description without a label falls back to the parameter's name, so the expected text is
    // then "mode".
    EXPECT_EQ(parameterLabel, QString::fromStdString(mode->label.empty() ? "mode" : mode->label));
}
