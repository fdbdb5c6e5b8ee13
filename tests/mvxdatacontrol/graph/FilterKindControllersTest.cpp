// Pass-through and value-processor node controllers, and the parameter
// controllers of nodes and graphs over a test parameter modifier.
#include <gtest/gtest.h>

#include "GraphControllerFixture.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/desc/InputInfo.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/graph/CompFilterPassthroughNodeController.h"
#include "mvxdatacontrol/graph/CompFilterValueProcessorNodeController.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/params/IParameterModifier.h"
#include "mvxdatacontrol/params/ParameterController.h"
#include "mvxdatacontrol/params/ParametersController.h"
#include "mvxdatacontrol/params/PresetValue.h"

using namespace GraphTest;
using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::CompOutput;
using Ptv::MVXData::Content::FuncGraph;
using Ptv::MVXData::Content::FuncNode;

namespace {

/// Input node 52 (greyscale image), input node 58 (colour image), a Dot 54
/// fed by nothing, and a value processor 56 whose function graph has the
/// output node 7 (FLOAT4) and a "function" parameter after a first one of
/// another name.
const char* const filterKindsContent = R"(
<graph>
  <identifier v="Kinds"/>
  <uid v="20"/>
  <paraminputs>
    <paraminput><identifier v="gray"/><uid v="30"/><isConnectable v="1"/><type v="2"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="rgb"/><uid v="31"/><isConnectable v="1"/><type v="1"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <graphOutputs/>
  <compNodes>
    <compNode>
      <uid v="52"/>
      <compOutputs><compOutput><uid v="62"/><comptype v="2"/></compOutput></compOutputs>
      <compImplementation><compInputBridge><entry v="30"/><parameters/></compInputBridge></compImplementation>
    </compNode>
    <compNode>
      <uid v="58"/>
      <compOutputs><compOutput><uid v="68"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compInputBridge><entry v="31"/><parameters/></compInputBridge></compImplementation>
    </compNode>
    <compNode>
      <uid v="54"/>
      <compOutputs><compOutput><uid v="64"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="passthrough"/><parameters/></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="56"/>
      <compOutputs><compOutput><uid v="66"/><comptype v="16"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="valueprocessor"/><parameters>
        <parameter><name v="outputsize"/><paramValue><constantValueInt2 v="8 8"/></paramValue></parameter>
        <parameter><name v="function"/><paramValue><dynamicValue><rootnode v="7"/><paramNodes>
          <paramNode><uid v="6"/><function v="const_float1"/><type v="256"/></paramNode>
          <paramNode><uid v="7"/><function v="const_float4"/><type v="2048"/></paramNode>
        </paramNodes></dynamicValue></paramValue></parameter>
        <parameter><name v="function"/><paramValue><constantValueInt1 v="3"/></paramValue></parameter>
      </parameters></compFilter></compImplementation>
    </compNode>
  </compNodes>
  <baseParameters/>
  <root/>
</graph>
)";

// Loads the "Kinds" package afresh for each test. The helpers below reach into the content by
// position, so reordering parameters or function nodes in the XML changes what they return.
class FilterKindsTest : public GraphFixture
{
protected:
    void SetUp() override { load(packageAround("kinds", filterKindsContent)); }
    // Runs a change as one named edit and returns the result of GraphEdits::run. A later undo()
    // takes back everything the edit wrote, including what controllers wrote in reaction to it.
    bool edit(const GraphEdits::Edit& change) { return GraphEdits::run(change, QStringLiteral("Test Edit")); }
    // Reads the type stored in the content rather than the controller's answer, so a test can tell
    // whether a controller really wrote it. The node must have at least one output, because
    // front() is taken unchecked.
    unsigned comptype(std::uint32_t uid) const
    {
        return static_cast<CompOutput*>(node(uid)->compOutputs.front())->compType.value();
    }
    // Index 1 is the first of the two "function" parameters: "outputsize" is at 0, and the
    // constant of the same name is at 2. Node 56 must still carry a CompFilter, as the cast result
    // is used without a check.
    Ptv::MVXData::Content::Parameter* functionParameter() const
    {
        auto* filter = node(56)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
        return static_cast<Ptv::MVXData::Content::Parameter*>(filter->parameters.at(1));
    }
    // Picks the node by its place in the list (uid 7 is at index 1) and does not read rootNode. It
    // therefore keeps returning node 7 after a test has moved the graph's root elsewhere. The
    // parameter must hold a function graph, since childAs is dereferenced directly.
    FuncNode* outputNode() const
    {
        return static_cast<FuncNode*>(functionParameter()->paramValue.childAs<FuncGraph>()->paramNodes.at(1));
    }
};

} // namespace

// Links the Dot first to a greyscale output, then to a colour one, and finally hands it a record
// it has to ignore. After each step the stored type of its output shows whether the type was
// propagated.
TEST_F(FilterKindsTest, PassThroughNodesTakeTheTypeOfWhatFeedsThem)
{
    // The cast also checks that a filter named "passthrough" gets this controller class.
    auto* dot = dynamic_cast<CompFilterPassthroughNodeController*>(nodeController(54));
    ASSERT_NE(dot, nullptr);
    InputConnectorController* input = dot->getInputConnectorController("input");
    ASSERT_NE(input, nullptr);
    // "anything" names no connector of the node: both answers hold for whatever identifier is
    // asked.
    EXPECT_TRUE(dot->hasVariableType("anything"));
    EXPECT_TRUE(dot->followsNodeType("anything"));

    // Node 54 is stored with type 1 and node 52 gives type 2, so reading 2 afterwards proves that
    // the link rewrote the Dot's output.
    ASSERT_TRUE(nodeController(52)->getOutputConnectorControllers().front()->connectTo(input));
    EXPECT_EQ(comptype(54), 2u);
    EXPECT_EQ(input->getType().typeFlags, 2);
    EXPECT_EQ(dot->getOutputConnectorControllers().front()->getType().typeFlags, 2);
    // The resolved type does not depend on the connector's name either: an unknown "other" gets
    // the type of the linked input.
    EXPECT_EQ(dot->getResolvedInputType("other").typeFlags, 2);

    // A colour output linked instead sets colour.
    ASSERT_TRUE(nodeController(58)->getOutputConnectorControllers().front()->connectTo(input));
    // Same input connector as before, now fed by node 58: the stored type goes from 2 back to 1,
    // so a second link overrides what the first one set.
    EXPECT_EQ(comptype(54), 1u);

    // A record sharing no bit with the declared input type changes nothing.
    edit([&](Ptv::Data::ModificationContext& context) {
        // Called directly, with no real link behind the record, and inside an edit because the
        // method takes a modification context. 0x8000 is a single bit that neither of the earlier
        // types, 1 and 2, contains.
        dot->updateInputConnectionInfo(ConnectorTypeRecord::fromFlags(0x8000), input, &context);
        return true;
    });
    EXPECT_EQ(comptype(54), 1u);
    // The refused record is not kept on the connector either; it still holds the one from the
    // colour link.
    EXPECT_EQ(input->storedConnectionInfo().typeFlags, 1);
}

// Follows the output type of node 56 through a chain of edits: 16 as loaded, 512 when node 7
// changes, 256 when the root moves to node 6, and 256 again when the root points nowhere. Each
// step starts from the state the previous one left, so their order matters.
TEST_F(FilterKindsTest, ValueProcessorsFollowTheTypeOfTheirFunctionsOutputNode)
{
    auto* processor = dynamic_cast<CompFilterValueProcessorNodeController*>(nodeController(56));
    ASSERT_NE(processor, nullptr);
    // Building the controller changed no data; the first "function"
    // parameter's output node type is watched.
    EXPECT_EQ(comptype(56), 16u);
    // Compares addresses: the controller watches the type field of node 7 itself, not a copy of
    // its value. The stored 16 differs from that node's 2048, which shows that starting to watch
    // does not bring the output up to date.
    EXPECT_EQ(processor->getWatchedType(), &outputNode()->type);
    EXPECT_TRUE(services.executed.isEmpty());
    EXPECT_TRUE(processor->hasVariableType("unique_filter_output"));

    int announced = 0;
    processor->outputTypeChanged.connect([&] { ++announced; });
    edit([&](Ptv::Data::ModificationContext& context) {
        // Only the function node is written here. The new output type checked below comes from the
        // controller reacting to the watched field.
        outputNode()->type.setValue(context, 512u);
        return true;
    });
    EXPECT_EQ(comptype(56), 512u);
    // Once by the node's own watcher on the output's comptype, once by the
    // value processor after it set it.
    EXPECT_EQ(announced, 2);
    // The output name is not looked up: "whatever" gets the current type as well.
    EXPECT_EQ(processor->getOutputType("whatever").typeFlags, 512);

    // The graph's root moved to the FLOAT1 node: its type.
    edit([&](Ptv::Data::ModificationContext& context) {
        // Node 6 is const_float1 with type 256. Neither node's type changes in this edit, so the
        // move from 512 to 256 has to come from the controller noticing the new root.
        functionParameter()->paramValue.childAs<FuncGraph>()->rootNode.setValue(context, 6u);
        return true;
    });
    EXPECT_EQ(comptype(56), 256u);

    // No function graph any more: FLOAT1, nothing watched.
    edit([&](Ptv::Data::ModificationContext& context) {
        // outputNode() is still node 7, which stopped being the root in the previous edit. Its new
        // type 1024 must not reach the output, and uid 99 matches no node in the graph, so the
        // same edit also leaves the graph without a root to watch.
        outputNode()->type.setValue(context, 1024u);
        functionParameter()->paramValue.childAs<FuncGraph>()->rootNode.setValue(context, 99u);
        return true;
    });
    EXPECT_EQ(comptype(56), 256u);
    // The type alone could not show the difference, as it was 256 before this edit too. The null
    // pointer proves that node 6 is no longer watched.
    EXPECT_EQ(processor->getWatchedType(), nullptr);

    // Takes back only the last edit: the root returns to 6, and the controller has to take up
    // watching again during the undo.
    ASSERT_TRUE(undo());
    EXPECT_EQ(comptype(56), 256u);
    // Index 0 is node 6, the root that the undo restored.
    EXPECT_EQ(processor->getWatchedType(), &static_cast<FuncNode*>(
                                              functionParameter()->paramValue.childAs<FuncGraph>()->paramNodes.at(0))
                                              ->type);
}

namespace {

/// A value processor 56 whose function graph's output node 7 calls a
/// package function (at first one that does not exist), and the package
/// function "fn" of type FLOAT3.
const char* const callingContent = R"(
<graph>
  <identifier v="Calls"/>
  <uid v="20"/>
  <paraminputs/>
  <graphOutputs/>
  <compNodes>
    <compNode>
      <uid v="56"/>
      <compOutputs><compOutput><uid v="66"/><comptype v="256"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="valueprocessor"/><parameters>
        <parameter><name v="function"/><paramValue><dynamicValue><rootnode v="7"/><paramNodes>
          <paramNode><uid v="7"/><function v="instance"/><type v="512"/><funcDatas><funcData><name v="instance"/><constantValue><constantValueString v="pkg:///nowhere"/></constantValue></funcData></funcDatas></paramNode>
        </paramNodes></dynamicValue></paramValue></parameter>
      </parameters></compFilter></compImplementation>
    </compNode>
  </compNodes>
  <baseParameters/>
  <root/>
</graph>
<function>
  <identifier v="fn"/>
  <uid v="10"/>
  <paraminputs/>
  <type v="1024"/>
  <paramValue><dynamicValue><rootnode v="1"/><paramNodes><paramNode><uid v="1"/><function v="const_float3"/><type v="1024"/></paramNode></paramNodes></dynamicValue></paramValue>
</function>
)";

// Inherits edit() and comptype(), but functionParameter() and outputNode() do not fit this
// package: its filter has a single parameter, so index 1 does not exist. The test reaches the
// objects through front() instead.
class CallingProcessorTest : public FilterKindsTest
{
protected:
    // Does not call the parent's SetUp, which would load the other package.
    void SetUp() override { load(packageAround("calls", callingContent)); }
};

} // namespace

// Moves the watched field from the calling node to the function it calls, then changes that
// function, to show that the output type follows across the graph's border.
TEST_F(CallingProcessorTest, ValueProcessorsFollowTheTypeOfTheFunctionTheirOutputNodeCalls)
{
    auto* processor = dynamic_cast<CompFilterValueProcessorNodeController*>(nodeController(56));
    ASSERT_NE(processor, nullptr);
    auto* filter = node(56)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>();
    auto* graphValue = static_cast<Ptv::MVXData::Content::Parameter*>(filter->parameters.front())
                           ->paramValue.childAs<FuncGraph>();
    auto* output = static_cast<FuncNode*>(graphValue->paramNodes.front());
    Ptv::MVXData::Content::Function* function = nullptr;
    // The package holds a graph and a function side by side, so the function is found by its class
    // and not by its position. With several functions the last one would win.
    for (Ptv::Data::BaseObject* child : package->content) {
        if (auto* candidate = dynamic_cast<Ptv::MVXData::Content::Function*>(child))
            function = candidate;
    }
    ASSERT_NE(function, nullptr);

    // The called function cannot be found: the output node's own type.
    EXPECT_EQ(processor->getWatchedType(), &output->type);
    // The watched node has type 512 while the output keeps its loaded 256, because nothing has
    // been edited yet.
    EXPECT_EQ(comptype(56), 256u);

    // Calling "fn": its type, set in the edit that points the node at it.
    auto* url = static_cast<Ptv::MVXData::Content::FuncData*>(output->funcDatas.front())
                    ->constantValue.childAs<Ptv::MVXData::Content::ConstantValueString>();
    ASSERT_NE(url, nullptr);
    ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
        // The URL is made from the function object itself, so the test does not depend on how such
        // URLs are spelled.
        url->setValue(context, UrlTools::getObjectUrl(function).toStdString());
        return true;
    }));
    // The watch has left the node's own type field, which still holds 512, for that of the
    // function. The output takes 1024 from there.
    EXPECT_EQ(processor->getWatchedType(), &function->type);
    EXPECT_EQ(comptype(56), 1024u);

    // The function's type changes: the value processor follows.
    ASSERT_TRUE(edit([&](Ptv::Data::ModificationContext& context) {
        // This edit touches neither node 56 nor its function graph, only the called function
        // elsewhere in the package.
        function->type.setValue(context, 2048u);
        return true;
    }));
    EXPECT_EQ(comptype(56), 2048u);
    // One undo brings back both the function's type and the output type, so the controller's write
    // belongs to the same undo step as the change that caused it.
    ASSERT_TRUE(undo());
    EXPECT_EQ(comptype(56), 1024u);
    EXPECT_EQ(function->type.value(), 1024u);
}

// ---- Parameter controllers ------------------------------------------------------------

namespace {

/// A parameter modifier that records what it was asked and finds its
/// parameter object by name in the list.
class RecordingModifier : public IParameterModifier
{
public:
    // Keeps a bare pointer to the description and a reference to the call log, so both must
    // outlive the modifier. Several modifiers can share one log, which then shows the order of
    // calls across them.
    RecordingModifier(const ParameterListBox& list, const Ptv::MVXData::Desc::Parameter* description,
                      bool secondMode, std::vector<std::string>& calls)
        : m_list(list)
        , m_description(description)
        , m_secondMode(secondMode)
        , m_calls(calls)
    {
    }

    // Returns the last constant set through this object, and an empty value before that. It does
    // not read the content, so the stored "8 8" of "outputsize" never appears here.
    boost::any getValue() const override { return m_value; }
    // Searches the list anew on each call and returns the first match. For node 56, "function"
    // thus gives the parameter with the graph and not the later constant of the same name. The box
    // is empty without a list or without a match.
    ParameterBox getParameterBox() const override
    {
        if (!m_list)
            return {};
        for (Ptv::Data::BaseObject* child : *m_list) {
            auto* parameter = static_cast<Ptv::MVXData::Content::Parameter*>(child);
            if (parameter->name.value() == m_description->identifier)
                return parameter;
        }
        return {};
    }
    // False both for a constant value and for a parameter absent from the list.
    bool isDynamic() const override
    {
        const ParameterBox parameter = getParameterBox();
        return parameter && parameter->paramValue.childAs<FuncGraph>();
    }
    // Gives the parameter's value holder, not the graph inside it, and does so for constants as
    // well. The null that the controller reports for the constant "outputsize" is therefore not
    // decided here.
    Ptv::Data::DataPointerBox<Ptv::Data::BaseObject> getFunctionGraph() const override
    {
        const ParameterBox parameter = getParameterBox();
        return parameter ? Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>(&parameter->paramValue) : nullptr;
    }
    // Makes the second mode visible from outside: a test reads 2 or 0 through the controller and
    // so learns which mode the modifier was created with.
    int getInheritanceMethod() const override { return m_secondMode ? 2 : 0; }
    int getDefaultInheritanceMethod() const override { return getInheritanceMethod(); }
    bool isDefaultValue() const override { return m_value.empty(); }
    SpotColorPair getSpotColorInfo() const override { return {}; }
    bool getFunctionInputInfo(Ptv::MVXData::Desc::InputInfo&) const override { return false; }
    QString getValueText() const override { return isDynamic() ? QString() : QStringLiteral("text"); }
    // Logged without the parameter's identifier, unlike the calls that go through record(), hence
    // the plain "merge k" in the expected log.
    void setMergeKey(const QString& key) override { m_calls.push_back("merge " + key.toStdString()); }
    bool resetToDefault() override { return record("reset"); }
    // The value is stored before changed() is called, so a listener that reads it back gets the
    // new one. The log entry comes last.
    bool switchToConstantValue(const boost::any& value) override
    {
        m_value = value;
        changed();
        return record("constant");
    }
    // Takes the same path as a constant, so a preset also announces a change and is logged as
    // "constant".
    bool setValueFromPreset(const PresetValue& value) override { return switchToConstantValue(value.toAny()); }
    // Logs the method as a number: InheritanceRelativeToParent becomes "relative 1". Like the
    // calls below, it leaves the content untouched and announces no change.
    bool setFunctionParameterRelativeTo(InheritanceMethod method) override
    {
        return record("relative " + std::to_string(method));
    }
    bool switchFromConstantValueToFuncGraph() override { return record("to graph"); }
    bool switchFromFuncGraphToConstantValue() override { return record("to constant"); }
    bool switchToEmptyFunction() override { return record("empty function"); }
    bool switchToFunctionFromInput(const Ptv::MVXData::Desc::InputInfo& input) override
    {
        return record("from input " + input.identifier);
    }

private:
    // Prefixes the call with the parameter's identifier and reports success, so the controller
    // under test sees each forwarded edit as accepted.
    bool record(const std::string& call)
    {
        m_calls.push_back(m_description->identifier + ": " + call);
        return true;
    }

    ParameterListBox m_list;
    const Ptv::MVXData::Desc::Parameter* m_description;
    bool m_secondMode;
    std::vector<std::string>& m_calls;
    boost::any m_value;
};

// Replaces the modifiers that parameter controllers work through with recording ones for the
// length of a test.
class ParameterControllersTest : public FilterKindsTest
{
protected:
    void SetUp() override
    {
        // Must be installed before the package is loaded, so that controllers built from then on
        // get a recording modifier. The factory captures this fixture.
        IParameterModifier::setFactory([this](const IParameterModifier::ParameterListBox& list,
                                              const Ptv::MVXData::Desc::Parameter* description, bool secondMode,
                                              const QString&) {
            return std::make_unique<RecordingModifier>(list, description, secondMode, calls);
        });
        FilterKindsTest::SetUp();
    }
    // The factory is shared by the whole program and points at this fixture's log, so it has to be
    // cleared before the fixture goes away.
    void TearDown() override { IParameterModifier::setFactory({}); }

    std::vector<std::string> calls;
};

// Builds a description set from its parameters in the given order, which the expected identifier
// lists and signal indexes rely on. The identifier also fills the two other text arguments.
std::shared_ptr<Ptv::MVXData::Desc::ParametersSet> makeSet(int kind, const std::string& identifier,
                                                           const std::vector<Ptv::MVXData::Desc::Parameter*>& parameters)
{
    auto set = std::make_shared<Ptv::MVXData::Desc::ParametersSet>(kind, identifier, identifier, identifier);
    for (Ptv::MVXData::Desc::Parameter* parameter : parameters)
        set->addParameter(parameter);
    return set;
}

} // namespace

// Compares the controllers of two parameters, one dynamic and one constant, and then the
// inheritance mode handed to the modifiers of a graph and of an input node.
TEST_F(ParameterControllersTest, NodesAndGraphsHoldOneControllerPerOfferedParameter)
{
    auto* processor = dynamic_cast<CompNodeController*>(nodeController(56));
    ParametersController* parameters = processor->getParametersController();
    ASSERT_NE(parameters, nullptr);
    ParameterController* function = processor->getParameterController("function");
    ASSERT_NE(function, nullptr);
    // The kind tells which description set a controller came from: "function" belongs to the
    // filter's own set, 1, and "outputsize" further down to the common set, 0.
    EXPECT_EQ(function->getParametersSetKind(), 1);
    EXPECT_EQ(function->getType(), unsigned(function->getParameterDesc()->type));
    // Its modifier finds the first "function" parameter: a function graph.
    EXPECT_TRUE(function->isDynamic());
    EXPECT_FALSE(function->isConstant());
    EXPECT_TRUE(function->getValueText().isEmpty());
    // The way back from a content parameter to its controller has to end at the very same object,
    // not at an equal one.
    EXPECT_EQ(ParameterController::fromBox(function->getParameterValueBox()), function);
    EXPECT_EQ(function->getParameterValueBox().get(), functionParameter());
    ParameterController* size = processor->getParameterController("outputsize");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->getParametersSetKind(), 0);
    EXPECT_TRUE(size->isConstant());
    EXPECT_EQ(size->getFunctionGraph(), nullptr);

    // The graph's own parameters: the common set, without second mode.
    ParametersController* graphParameters = controller()->getParametersController();
    ASSERT_NE(graphParameters, nullptr);
    EXPECT_FALSE(graphParameters->getParameterControllers().isEmpty());
    EXPECT_EQ(graphParameters->getParameterControllers().front()->getInheritanceMethod(), 0);
    // Input nodes use the second relative mode.
    auto* input = dynamic_cast<CompNodeController*>(nodeController(52));
    ASSERT_FALSE(input->getParametersController()->getParameterControllers().isEmpty());
    EXPECT_EQ(input->getParametersController()->getParameterControllers().front()->getInheritanceMethod(), 2);
}

// Each edit on the controller has to reach the modifier exactly once and in order, while a value
// change has to travel back up to both the controller's and the collection's signals.
TEST_F(ParameterControllersTest, EditsAreForwardedAndChangesRelayedByIdentifier)
{
    auto* processor = dynamic_cast<CompNodeController*>(nodeController(56));
    ParametersController* parameters = processor->getParametersController();
    ParameterController* size = processor->getParameterController("outputsize");
    std::vector<std::string> changed;
    // The collection's signal carries the identifier, so one listener can serve all parameters;
    // the controller's own valueChanged carries nothing.
    parameters->parameterChanged.connect([&](const std::string& identifier) { changed.push_back(identifier); });
    int direct = 0;
    size->valueChanged.connect([&] { ++direct; });

    // One change gives one direct signal and one relayed "outputsize". Both are checked before the
    // preset below announces a second change.
    EXPECT_TRUE(size->switchToConstantValue(Ptv::Data::Vec<int, 2>(9, 9)));
    EXPECT_EQ(direct, 1);
    EXPECT_EQ(changed, std::vector<std::string>{"outputsize"});
    EXPECT_TRUE(size->setValueFromPreset(PresetValue(Ptv::Data::Vec<int, 2>(4, 4))));
    using Int2 = Ptv::Data::Vec<int, 2>;
    // any_cast throws unless the stored type is exactly this one, so the line also checks that the
    // preset keeps its vector type on the way to the modifier.
    EXPECT_EQ(boost::any_cast<Int2>(size->getValue()), Int2(4, 4));
    size->setFunctionParameterRelativeTo(InheritanceRelativeToParent);
    size->switchFromConstantValueToFuncGraph();
    size->switchFromFuncGraphToConstantValue();
    size->switchToEmptyFunction();
    // Only the input's identifier shows up in the log, as "from input amount".
    size->switchToFunctionFromInput({"amount", 256});
    size->resetToDefault();
    size->setMergeKey(QStringLiteral("k"));
    // Two "constant" entries are expected: one from the direct call and one from the preset.
    EXPECT_EQ(calls, (std::vector<std::string>{"outputsize: constant", "outputsize: constant", "outputsize: relative 1",
                                               "outputsize: to graph", "outputsize: to constant",
                                               "outputsize: empty function", "outputsize: from input amount",
                                               "outputsize: reset", "merge k"}));
}

// Builds collections straight from hand-made description sets, to check which descriptions get a
// controller, in what order, and what a rebuild announces.
TEST_F(ParameterControllersTest, DescriptionsAreChosenByVisibilityAndMainSetIdentifiers)
{
    using Ptv::MVXData::Desc::Parameter;
    Parameter* hiddenShown = new Parameter("hiddenShown", 256, 0x80000, "H", "H");
    // Has the same 0x80000 flag as "hidden", but the presence of this key is enough to have it
    // listed.
    hiddenShown->properties["showInProperties"] = QString();
    const auto main = makeSet(1, "__main__",
                              {new Parameter("a", 256, "A", "A"), new Parameter("hidden", 256, 0x80000, "H", "H"),
                               hiddenShown});
    const auto common = makeSet(0, "__common__", {new Parameter("a", 256, "A", "A"), new Parameter("b", 16, "B", "B")});
    const auto list = ParametersController::ParameterListBox(
        &node(56)->compImplementation.childAs<Ptv::MVXData::Content::CompFilter>()->parameters);

    ParametersController mainFirst(list, {main, common}, true);
    std::vector<std::string> identifiers;
    for (const ParameterController* parameter : mainFirst.getParameterControllers())
        identifiers.push_back(parameter->getParameterDesc()->identifier);
    // From the main set, "a" and "hiddenShown" stay and "hidden" is dropped. From the common set
    // only "b" is added, because "a" is already taken by the main set.
    EXPECT_EQ(identifiers, (std::vector<std::string>{"a", "hiddenShown", "b"}));

    ParametersController commonFirst(list, {common, main}, false);
    EXPECT_EQ(commonFirst.getParameterControllers().size(), 4); // a, b, a, hiddenShown
    // Two controllers named "a" exist here. The plain lookup finds the common one, which comes
    // first, and the second argument 1 reaches the one of the main set.
    EXPECT_EQ(commonFirst.getParameterController("a")->getParametersSetKind(), 0);
    EXPECT_EQ(commonFirst.getParameterController("a", 1)->getParametersSetKind(), 1);

    std::vector<std::string> heard;
    // The signal comes before the removal, so the index still refers to a controller that is
    // present. Removals and additions share one log to keep their relative order.
    commonFirst.parameterControllerAboutToBeRemoved.connect(
        [&](unsigned int index) { heard.push_back("-" + std::to_string(index)); });
    commonFirst.parameterControllerAdded.connect([&](unsigned int index) { heard.push_back("+" + std::to_string(index)); });
    commonFirst.rebuildParameterControllers({main}, false);
    // The four old controllers leave one by one from the front, so each removal reports index 0.
    // Then "a" and "hiddenShown" of the main set arrive at 0 and 1.
    EXPECT_EQ(heard, (std::vector<std::string>{"-0", "-0", "-0", "-0", "+0", "+1"}));

    // A set of hidden parameters only: nothing, no signal.
    heard.clear();
    commonFirst.rebuildParameterControllers({makeSet(1, "__main__", {new Parameter("h", 1, 0x80000, "H", "H")})}, false);
    // Both entries are the removals of "a" and "hiddenShown" left by the previous rebuild; the new
    // set contributes no addition.
    EXPECT_EQ(heard, (std::vector<std::string>{"-0", "-0"}));
    EXPECT_TRUE(commonFirst.getParameterControllers().isEmpty());

    // An owner of another class has no parameters controller.
    Ptv::MVXData::Content::FilterParamsList loose;
    EXPECT_EQ(ParametersController::fromBox(ParametersController::ParameterListBox(&loose)), nullptr);
}
