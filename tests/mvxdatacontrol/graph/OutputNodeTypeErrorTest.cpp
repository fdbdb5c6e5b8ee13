// The warning on a function graph's output node whose value type the graph
// may not return: when it appears (after the event loop ran), when it goes,
// and that only the output node carries it.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "../errors/ErrorsFixture.h"
#include "core/Msg.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/FuncNodeErrorProviderOutputNodeType.h"
#include "mvxdatacontrol/graph/GraphController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::Errors::FuncNodeErrorProviderOutputNodeType;

namespace {

/// A function "fn" returning its node 3 (add, Float) with the generic
/// node 6 (mul) and the Float nodes 1 and 2 beside it; a compositing graph
/// whose blend node drives "opacitymult" (Float) by a function graph
/// returning node 21 (an Integer constant), with a Float constant 22.
const QByteArray outputTypeContent = R"(
    <function>
      <identifier v="fn"/>
      <uid v="10"/>
      <paraminputs/>
      <type v="256"/>
      <paramValue>
        <dynamicValue>
          <rootnode v="3"/>
          <paramNodes>
            <paramNode><uid v="1"/><function v="const_float1"/><type v="256"/></paramNode>
            <paramNode><uid v="2"/><function v="const_float1"/><type v="256"/></paramNode>
            <paramNode><uid v="3"/><connections><connection><identifier v="a"/><connRef v="1"/></connection><connection><identifier v="b"/><connRef v="2"/></connection></connections><function v="add"/><type v="256"/></paramNode>
            <paramNode><uid v="6"/><function v="mul"/><type v="131072"/></paramNode>
            <paramNode><uid v="7"/><function v="mul"/><type v="131072"/></paramNode>
          </paramNodes>
        </dynamicValue>
      </paramValue>
    </function>
    <graph>
      <identifier v="g"/>
      <uid v="30"/>
      <graphOutputs/>
      <compNodes>
        <compNode>
          <uid v="40"/>
          <compOutputs><compOutput><uid v="41"/><comptype v="1"/></compOutput></compOutputs>
          <compImplementation>
            <compFilter>
              <filter v="blend"/>
              <parameters>
                <parameter>
                  <name v="opacitymult"/>
                  <paramValue>
                    <dynamicValue>
                      <rootnode v="21"/>
                      <paramNodes>
                        <paramNode><uid v="21"/><function v="const_int1"/><type v="16"/></paramNode>
                        <paramNode><uid v="22"/><function v="const_float1"/><type v="256"/></paramNode>
                      </paramNodes>
                    </dynamicValue>
                  </paramValue>
                </parameter>
              </parameters>
            </compFilter>
          </compImplementation>
        </compNode>
      </compNodes>
      <baseParameters/>
      <root/>
    </graph>
)";

class OutputNodeTypeErrorTest : public testing::Test
{
protected:
    void load(bool withErrorManager = true)
    {
        services = std::make_unique<ErrorsFixture::Services>(withErrorManager);
        package = services->load(QStringLiteral("types.mvx"), ErrorsFixture::packageFile({}, outputTypeContent), 0);
        ASSERT_NE(package, nullptr);
        for (Ptv::Data::BaseObject* child : package->content) {
            if (auto* function = dynamic_cast<Function*>(child))
                functionGraph = function->paramValue.childAs<FuncGraph>();
            if (auto* graph = dynamic_cast<Graph*>(child)) {
                auto* node = static_cast<CompNode*>(graph->compNodes.front());
                auto* filter = node->compImplementation.childAs<CompFilter>();
                auto* parameter = static_cast<Parameter*>(filter->parameters.front());
                parameterGraph = parameter->paramValue.childAs<FuncGraph>();
            }
        }
        ASSERT_TRUE(functionGraph && parameterGraph);
        function = FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(functionGraph));
        parameter = FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(parameterGraph));
        ASSERT_TRUE(function && parameter);
    }
    static FuncNodeController* nodeOf(FuncGraphController* graph, std::uint32_t uid)
    {
        return dynamic_cast<FuncNodeController*>(graph->findNodeController(uid));
    }
    /// The provider's message texts on the node ("" when none).
    QStringList warningsOn(FuncGraphController* graph, std::uint32_t uid) const
    {
        const auto message = ErrorsFixture::providerMessage(nodeOf(graph, uid)->getNode().get(),
                                                            FuncNodeErrorProviderOutputNodeType::providerKey());
        if (!message)
            return {};
        EXPECT_EQ(message->type(), 3);
        return QStringList{message->text()};
    }
    static void runEvents() { QCoreApplication::processEvents(); }
    /// Points the graph's "rootnode" at the uid by a plain data edit (as a
    /// file or an undo may): the controller's own edit refuses a node of a
    /// type the graph may not return.
    void setRootNode(FuncGraph* graph, std::uint32_t uid)
    {
        services->edit([graph, uid](Ptv::Data::ModificationContext& context) {
            graph->rootNode.setValue(context, uid);
            return true;
        });
    }

    std::unique_ptr<ErrorsFixture::Services> services;
    Package* package = nullptr;
    FuncGraph* functionGraph = nullptr;
    FuncGraph* parameterGraph = nullptr;
    FuncGraphController* function = nullptr;
    FuncGraphController* parameter = nullptr;
};

const QString integerWarning = QStringLiteral("The current output node returns a value of type Integer.");
const QString genericWarning = QStringLiteral("The current output node returns a value of type Template1.");

} // namespace

TEST_F(OutputNodeTypeErrorTest, AWrongTypeShowsOnTheOutputNodeOnceEventsRan)
{
    load();
    EXPECT_TRUE(warningsOn(parameter, 21).isEmpty()) << "checks wait for the event loop";
    runEvents();
    EXPECT_EQ(warningsOn(parameter, 21), QStringList{integerWarning});
    EXPECT_TRUE(warningsOn(parameter, 22).isEmpty()) << "not the output node";
    EXPECT_TRUE(warningsOn(function, 3).isEmpty()) << "a Float fits a function";
    EXPECT_TRUE(warningsOn(function, 7).isEmpty()) << "a generic node that is not the output node";

    // Another output node: the former one loses its warning at the check its
    // graph's signal posts.
    parameter->setOutputNode(nodeOf(parameter, 22));
    EXPECT_EQ(warningsOn(parameter, 21), QStringList{integerWarning});
    runEvents();
    EXPECT_TRUE(warningsOn(parameter, 21).isEmpty());
    EXPECT_TRUE(warningsOn(parameter, 22).isEmpty());
    EXPECT_EQ(FuncNodeErrorProviderOutputNodeType(nodeOf(parameter, 21)).checkOutputNodeType(), nullptr);
}

TEST_F(OutputNodeTypeErrorTest, SeveralChangesBeforeTheEventsGiveTheSameResult)
{
    load();
    runEvents();
    setRootNode(functionGraph, 6);
    setRootNode(functionGraph, 3);
    setRootNode(functionGraph, 6);
    EXPECT_TRUE(warningsOn(function, 6).isEmpty()) << "checks wait for the event loop";
    runEvents();
    EXPECT_EQ(warningsOn(function, 6), QStringList{genericWarning});
    EXPECT_TRUE(warningsOn(function, 3).isEmpty());

    // The node's own type change (a Float linked into the generic node)
    // posts its check: the type now fits.
    ASSERT_TRUE(GraphController::createLink(nodeOf(function, 2)->getOutputConnectorControllers().value(0),
                                            nodeOf(function, 6)->getInputConnectorController("a")));
    ASSERT_EQ(nodeOf(function, 6)->getNodeType().typeFlags, 256);
    runEvents();
    EXPECT_TRUE(warningsOn(function, 6).isEmpty());
}

TEST_F(OutputNodeTypeErrorTest, ANodeGoneBeforeItsCheckIsLeftAlone)
{
    load();
    setRootNode(functionGraph, 7);
    function->removeNode(nodeOf(function, 7), false);
    ASSERT_EQ(function->findNodeController(7), nullptr);
    runEvents();
    EXPECT_TRUE(warningsOn(function, 3).isEmpty());
}

TEST_F(OutputNodeTypeErrorTest, WithoutValidationNoCheckIsMade)
{
    load(false);
    runEvents();
    EXPECT_TRUE(warningsOn(parameter, 21).isEmpty());
    // The check itself still answers.
    const auto message = FuncNodeErrorProviderOutputNodeType(nodeOf(parameter, 21)).checkOutputNodeType();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), integerWarning);
    runEvents();
    EXPECT_TRUE(warningsOn(parameter, 21).isEmpty()) << "the provider went before its posted check";
}
