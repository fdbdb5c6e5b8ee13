// The strategies that combine a listener's messages: every message under one
// root, or, for a parameter driven by a function, one sentence naming the
// node and the parameter.
#include <gtest/gtest.h>

#include "core/Msg.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/errors/ErrorMessageGetterAllChildren.h"
#include "mvxdatacontrol/errors/ErrorMessageGetterUpToParameter.h"
#include "mvxdatacontrol/errors/ErrorMessageListener.h"
#include "mvxdatacontrol/errors/ErrorReports.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdatacontrol/graph/CompNodeController.h"

#include "ErrorsFixture.h"

using Ptv::Core::Msg;
using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::Errors::ErrorMessageGetterAllChildren;
using Ptv::MVXDataControl::Errors::ErrorMessageGetterUpToParameter;
using Ptv::MVXDataControl::Errors::ErrorMessageListener;
using Ptv::MVXDataControl::Errors::reportProviderMessages;
using ErrorsFixture::message;
using ErrorsFixture::textsOf;

namespace {

// The kind of value decides which path the getter takes: a function graph leads to the
// one-sentence summary, a constant to the full list. The parameter is returned unattached. The
// caller must put it into the tree before reporting on it, since messages for objects outside the
// live tree are not stored.
Parameter* newParameter(const std::string& name, bool driven)
{
    auto* parameter = new Parameter();
    parameter->name.setValueNoHistory(name);
    if (driven)
        parameter->paramValue.setNoHistory(new FuncGraph());
    else
        parameter->paramValue.setNoHistory(new ConstantValueFloat1());
    return parameter;
}

/// A graph whose first node is a "blend" filter, in a package of the list.
class ErrorMessageGetterTest : public testing::Test
{
protected:
    void SetUp() override
    {
        package = s.base.addPackage("pkg", s.path(QStringLiteral("pkg.mvx")));
        // The graph goes into the package before any test reports on it, so its objects belong to
        // the live tree and can have listeners.
        graph = IoTest::makeFilterGraph("g", "blend", 1);
        package->content.pushBackNoHistory(graph);
        filter = graph->compNodes.itemAt(0)->compImplementation.childAs<CompFilter>();
    }

    // The node takes ownership of the implementation and is complete before it joins the graph.
    // Its uid is 500 plus the current node count, so the first node added beside the existing one
    // gets 501 and the next 502.
    CompNode* addNode(BaseObject* implementation)
    {
        auto* node = new CompNode();
        node->uid.setValueNoHistory(500 + unsigned(graph->compNodes.size()));
        node->compImplementation.setNoHistory(implementation);
        graph->compNodes.pushBackNoHistory(node);
        return node;
    }

    /// The summary the parameter shows when its function reports `type`.
    QStringList summaryFor(Parameter* parameter, int type)
    {
        // Needs a parameter made with driven set to true, because a constant value has no function
        // graph to report on.
        auto* function = parameter->paramValue.childAs<FuncGraph>();
        // The message is put on the function's root node, below the parameter, so the summary has
        // to come from a descendant. The key is the same on each call, so a new message replaces
        // the last one: after calls with 4 and then 3, only the warning is left.
        reportProviderMessages(&function->rootNode, message(QStringLiteral("inside"), type), "P");
        // Reporting on the node inside does not give the parameter a listener of its own, so one
        // is created here if needed.
        ErrorMessageListener* listener = ErrorMessageListener::getOrCreate(parameter);
        return textsOf(ErrorMessageGetterUpToParameter().getMessage(*listener));
    }

    ErrorsFixture::Services s{false};
    Package* package = nullptr;
    Graph* graph = nullptr;
    CompFilter* filter = nullptr;
};

} // namespace

TEST_F(ErrorMessageGetterTest, AllChildrenGathersProviderMessagesThenChildren)
{
    ErrorMessageListener* listener = ErrorMessageListener::getOrCreate(graph);
    // A listener without any messages yields null, not an empty root, which lets callers tell
    // "nothing" from a result.
    EXPECT_FALSE(ErrorMessageGetterAllChildren().getMessage(*listener));

    reportProviderMessages(&graph->root, message(QStringLiteral("child"), 3), "P");
    QSharedPointer<Msg> combined = ErrorMessageGetterAllChildren().getMessage(*listener);
    ASSERT_TRUE(combined);
    EXPECT_TRUE(combined->text().isEmpty());
    // The child's result counts as one entry under the combined root.
    ASSERT_EQ(combined->children().size(), 1);

    // Reported after the child's message yet expected before it: the order is own messages first,
    // then those of the children, whatever the order of reporting.
    reportProviderMessages(graph, message(QStringLiteral("own"), 2), "P");
    EXPECT_EQ(textsOf(ErrorMessageGetterAllChildren().getMessage(*listener)), (QStringList{"own", "child"}));
}

TEST_F(ErrorMessageGetterTest, ConstantParameterShowsWhatTheDefaultShows)
{
    Parameter* parameter = newParameter("opacitymult", false);
    filter->parameters.pushBackNoHistory(parameter);
    // The message sits on a member object of the parameter, so it reaches the parameter as a
    // child's result. There is no function to sum up, so the getter must show the message itself.
    reportProviderMessages(&parameter->spotColorInfo, message(QStringLiteral("below"), 4), "P");
    ErrorMessageListener* listener = ErrorMessageListener::getOrCreate(parameter);
    // Accepts the parameter although its value is a constant. The choice between sentence and full
    // list is therefore made in getMessage(), not in accepts().
    EXPECT_TRUE(ErrorMessageGetterUpToParameter().accepts(parameter));
    EXPECT_FALSE(ErrorMessageGetterUpToParameter().accepts(filter));
    EXPECT_EQ(textsOf(ErrorMessageGetterUpToParameter().getMessage(*listener)),
              textsOf(ErrorMessageGetterAllChildren().getMessage(*listener)));
}

TEST_F(ErrorMessageGetterTest, FunctionDrivenParameterShowsOneSentence)
{
    Parameter* parameter = newParameter("opacitymult", true);
    filter->parameters.pushBackNoHistory(parameter);
    // The worst type below picks the wording: 4 gives "errors", 3 gives "warnings", and 2 gives no
    // summary at all. The names in the sentence are display labels, so "opacitymult" appears as
    // "Opacity".
    EXPECT_EQ(summaryFor(parameter, 4), QStringList{"The <b>Blend[Opacity]</b> parameter has some errors."});
    EXPECT_EQ(summaryFor(parameter, 3), QStringList{"The <b>Blend[Opacity]</b> parameter has some warnings."});
    EXPECT_TRUE(summaryFor(parameter, 2).isEmpty()) << "notes alone show nothing";

    // Puts an error back, since the last summaryFor() call left only a note under this key.
    reportProviderMessages(&parameter->paramValue.childAs<FuncGraph>()->rootNode, message(QStringLiteral("x"), 4), "P");
    ErrorMessageListener* listener = ErrorMessageListener::getOrCreate(parameter);
    const QSharedPointer<Msg> summary = ErrorMessageGetterUpToParameter().getMessage(*listener);
    EXPECT_EQ(summary->type(), 4);
    // The sentence stands alone; the messages from inside the function are not attached beneath
    // it.
    EXPECT_TRUE(summary->children().isEmpty());
}

TEST_F(ErrorMessageGetterTest, LabelsFallBackStepByStep)
{
    using Labels = std::pair<QString, QString>;
    // An atomic filter: its description's labels.
    Parameter* onFilter = newParameter("opacitymult", true);
    filter->parameters.pushBackNoHistory(onFilter);
    EXPECT_EQ(ErrorMessageGetterUpToParameter::getParameterLabels(*onFilter),
              (Labels{QStringLiteral("Blend"), QStringLiteral("Opacity")}));
    Parameter* unknownName = newParameter("nosuchparameter", true);
    filter->parameters.pushBackNoHistory(unknownName);
    // Only the parameter's label falls back to the identifier here; the blend filter still has its
    // description.
    EXPECT_EQ(ErrorMessageGetterUpToParameter::getParameterLabels(*unknownName).second, QStringLiteral("nosuchparameter"));

    // An instance node: the description its controller keeps for the
    // instanced graph (here one that is not loaded), and the identifier
    // (untranslated) for a parameter the description lacks.
    auto* instance = new CompInstance();
    // The node must be in the graph before its controller is looked up further down.
    CompNode* instanceNode = addNode(instance);
    Parameter* onInstance = newParameter("roughness", true);
    instance->parameters.pushBackNoHistory(onInstance);
    auto* controller = dynamic_cast<Ptv::MVXDataControl::CompNodeController*>(
        Ptv::MVXDataControl::CompNodeController::findController(instanceNode));
    // The expected label is read from the controller's own description, with "unknown" when there
    // is no controller or no description, so the test does not fix a label for a graph that is not
    // loaded.
    const QString expectedNode = controller && controller->getFilterDesc()
                                     ? QString::fromStdString(controller->getFilterDesc()->label)
                                     : QStringLiteral("unknown");
    EXPECT_EQ(ErrorMessageGetterUpToParameter::getParameterLabels(*onInstance),
              (Labels{expectedNode, QStringLiteral("roughness")}));

    // An input node: the common parameters' label.
    auto* bridge = new CompInputBridge();
    addNode(bridge);
    Parameter* onInput = newParameter("outputsize", true);
    bridge->parameters.pushBackNoHistory(onInput);
    // The two labels fall back separately: the input node has no description and shows "unknown",
    // while "outputsize" still finds its label among the common parameters.
    EXPECT_EQ(ErrorMessageGetterUpToParameter::getParameterLabels(*onInput),
              (Labels{QStringLiteral("unknown"), QStringLiteral("Output Size")}));

    // An unknown filter: "unknown" and the identifier.
    auto* other = new CompFilter();
    // This name matches no filter description, so both steps fail: the node shows "unknown" and
    // the parameter its bare identifier "x".
    other->filter.setValueNoHistory("nosuchfilter");
    addNode(other);
    Parameter* onUnknown = newParameter("x", true);
    other->parameters.pushBackNoHistory(onUnknown);
    EXPECT_EQ(ErrorMessageGetterUpToParameter::getParameterLabels(*onUnknown),
              (Labels{QStringLiteral("unknown"), QStringLiteral("x")}));
}

// The parameter belongs to a data record, and a node refers to that record by uid instead of
// owning it. The label therefore cannot be found by climbing the parents alone; the nodes of the
// same FX-map graph have to be searched for one whose data value equals the record's uid.
TEST_F(ErrorMessageGetterTest, FxMapNodeLabelsComeFromItsParameterSet)
{
    auto* fxFilter = new CompFilter();
    fxFilter->filter.setValueNoHistory("fxmaps");
    addNode(fxFilter);
    auto* fxGraph = new FxMapGraph();
    fxFilter->paramsGraphs.pushBackNoHistory(fxGraph);
    auto* data = new FxMapData();
    // The uid that the node added below refers to; while no node holds 7, the lookup ends at the
    // enclosing filter.
    data->uid.setValueNoHistory(7);
    fxGraph->paramsGraphDatas.pushBackNoHistory(data);
    Parameter* parameter = newParameter("patternsize", true);
    data->parameters.pushBackNoHistory(parameter);

    // Without a node using the data: the FX-map filter's labels.
    EXPECT_EQ(ErrorMessageGetterUpToParameter::getParameterLabels(*parameter),
              (std::pair<QString, QString>{QStringLiteral("FX-Map"), QStringLiteral("Pattern Size")}));
    auto* node = new FxMapNode();
    node->type.setValueNoHistory("paramset");
    // Matches the record's uid, so the node label changes from "FX-Map" to "Quadrant", the label
    // of the "paramset" type. The parameter label stays the same. The second call sees the new
    // node, so labels are worked out afresh and not kept from the first call.
    node->data.setValueNoHistory(7);
    fxGraph->paramsGraphNodes.pushBackNoHistory(node);
    EXPECT_EQ(ErrorMessageGetterUpToParameter::getParameterLabels(*parameter),
              (std::pair<QString, QString>{QStringLiteral("Quadrant"), QStringLiteral("Pattern Size")}));
}
