// Function graphs: node controllers kept in step with the graph, the edits of
// the graph controller, function node descriptions (instances and ghosts),
// constants, generic type resolution, variable readers, and the function and
// folder controllers.
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <boost/any.hpp>

#include "ControllerListenerActions.h"
#include "support/EmitterRowSlotEdits.h"
#include "support/ListenerSlotEdits.h"
#include "support/TestSupport.h"
#include "../PackagesListFixture.h"
#include "data/AttachedListener.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "data/XmlDataWriter.h"
#include "mvxdata/content/Connection.h"
#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/FunctionsEnum.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/ConnectionController.h"
#include "mvxdatacontrol/graph/FuncDataModifier.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/FunctionController.h"
#include "mvxdatacontrol/graph/GraphControllerListener.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/GroupController.h"
#include "mvxdatacontrol/graph/InputConnectorController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/graph/SubGraphListener.h"
#include "mvxdatacontrol/io/PackageReader.h"

using namespace Ptv::MVXDataControl;
using Ptv::MVXData::Content::FuncGraph;
using Ptv::MVXData::Content::FuncNode;
using Ptv::MVXData::Content::Function;
using Ptv::MVXData::Content::Group;

namespace {

using Float1 = Ptv::Data::Vec<float, 1>;
using Int1 = Ptv::Data::Vec<int, 1>;

// The tests rely on this layout. In "fn" nodes 1 and 2 feed inputs a and b of node 3, the root; 4
// and 5 read variables and are linked to nothing; 6 feeds 7, both typed 131072, which is the
// 0x20000 the generic tests expect of an unlinked mul. In "caller", which has no root, node 21
// calls a function that no package holds and takes x and y from node 22, while 23 names a function
// the library does not know. Uids and counts return as literals in the tests, so a node added here
// changes them.
const char* const functionsPackageText = R"(<?xml version="1.0" encoding="UTF-8"?>
<package>
  <identifier v="funcs"/>
  <formatVersion v="1.1.0.202501"/>
  <updaterVersion v="1.1.0.202501"/>
  <fileUID v="{1b2c3d4e-0000-4000-8000-000000000115}"/>
  <versionUID v="0"/>
  <dependencies/>
  <content>
    <function>
      <identifier v="fn"/>
      <uid v="10"/>
      <attributes><label v="Fun"/><description v="Adds"/></attributes>
      <paraminputs>
        <paraminput><identifier v="a"/><uid v="11"/><type v="256"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
        <paraminput><identifier v="b"/><uid v="12"/><type v="256"/><attributes><label v="Bee"/></attributes><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
      </paraminputs>
      <type v="256"/>
      <paramValue>
        <dynamicValue>
          <rootnode v="3"/>
          <paramNodes>
            <paramNode><uid v="1"/><function v="get_float1"/><type v="256"/><funcDatas><funcData><name v="get_float1"/><constantValue><constantValueString v="$time"/></constantValue></funcData></funcDatas></paramNode>
            <paramNode><uid v="2"/><function v="const_float1"/><type v="256"/></paramNode>
            <paramNode><uid v="3"/><connections><connection><identifier v="a"/><connRef v="1"/></connection><connection><identifier v="b"/><connRef v="2"/></connection></connections><function v="add"/><type v="256"/></paramNode>
            <paramNode><uid v="4"/><function v="get_float1"/><type v="256"/><funcDatas><funcData><name v="get_float1"/><constantValue><constantValueString v="$size"/></constantValue></funcData></funcDatas></paramNode>
            <paramNode><uid v="5"/><function v="get_float2"/><type v="512"/><funcDatas><funcData><name v="get_float2"/><constantValue><constantValueString v="$pos"/></constantValue></funcData></funcDatas></paramNode>
            <paramNode><uid v="6"/><function v="mul"/><type v="131072"/></paramNode>
            <paramNode><uid v="7"/><connections><connection><identifier v="a"/><connRef v="6"/></connection></connections><function v="mul"/><type v="131072"/></paramNode>
          </paramNodes>
          <GUIObjects>
            <GUIObject><type v="COMMENT"/><GUIDependency v="node?2"/><GUIName v="first"/><uid v="100"/></GUIObject>
            <GUIObject><type v="COMMENT"/><GUIName v="free"/><uid v="101"/></GUIObject>
          </GUIObjects>
        </dynamicValue>
      </paramValue>
    </function>
    <function>
      <identifier v="caller"/>
      <uid v="20"/>
      <paraminputs/>
      <type v="256"/>
      <paramValue>
        <dynamicValue>
          <paramNodes>
            <paramNode><uid v="21"/><connections><connection><identifier v="x"/><connRef v="22"/></connection><connection><identifier v="y"/><connRef v="22"/></connection></connections><function v="instance"/><type v="256"/><funcDatas><funcData><name v="instance"/><constantValue><constantValueString v="pkg:///missing"/></constantValue></funcData></funcDatas></paramNode>
            <paramNode><uid v="22"/><function v="const_float1"/><type v="256"/></paramNode>
            <paramNode><uid v="23"/><function v="no_such_function"/><type v="256"/></paramNode>
          </paramNodes>
        </dynamicValue>
      </paramValue>
    </function>
    <group><identifier v="Folder"/><uid v="30"/><content/></group>
    <group><identifier v="Other"/><uid v="31"/><content/></group>
  </content>
</package>
)";

// Reads the package text into a new package for each test, so edits made by one test do not reach
// the next. The helpers look controllers up again on each call instead of storing them: a graph's
// controllers go with its GraphControllerListener, and the next lookup builds new ones. A
// controller pointer held by a test is therefore valid just until that listener is deleted, which
// expectInStepWithData() does.
class FuncGraphFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        // The text goes through a real file because the reader takes a URL, and the same URL gives
        // the path under which the package is registered below.
        const QUrl url = IoTest::writePackageFile(services.folder.path(), QStringLiteral("funcs.mvx"),
                                                  QByteArray(functionsPackageText));
        PackageReader reader;
        auto report = QSharedPointer<Ptv::Core::Msg>::create();
        package = reader.read(url, report, nullptr, {}, nullptr, nullptr, PackageReader::NoBackup);
        // gtest does not run the test body after a fatal failure in SetUp, so the tests use the
        // package without checking it. The report is printed here because it says why the reading
        // failed.
        ASSERT_NE(package, nullptr) << report->toString(2).toStdString();
        services.packages->registerPackages({PackagesListFixture::Services::record(package, 0, url.toLocalFile())});
        // Starts the command list empty, so that executed.last() and the counts taken in the tests
        // speak of the test's own edits.
        services.executed.clear();
    }

    // Searches the top level of the package and gives the first child that is both of type T and
    // so named. The cast comes first, so a function and a group sharing a name are not mixed up;
    // without a match the result is null.
    template <typename T>
    T* item(const std::string& identifier) const
    {
        for (Ptv::Data::BaseObject* child : package->content) {
            auto* typed = dynamic_cast<T*>(child);
            if (typed && typed->identifier.value() == identifier)
                return typed;
        }
        return nullptr;
    }
    /// The two functions by uid ("fn" 10, "caller" 20), also after a rename.
    Function* function(const std::string& identifier) const
    {
        // Both the uid and the name count as a match. After "fn" is renamed to "renamed",
        // function("fn") still finds it through uid 10. Another identifier maps to uid 0, which no
        // function of the package has, so it is found by name alone.
        const std::uint32_t uid = identifier == "fn" ? 10u : identifier == "caller" ? 20u : 0u;
        for (Ptv::Data::BaseObject* child : package->content) {
            auto* typed = dynamic_cast<Function*>(child);
            if (typed && (typed->uid.value() == uid || typed->identifier.value() == identifier))
                return typed;
        }
        return nullptr;
    }
    FuncGraph* graphOf(const std::string& identifier) const
    {
        // The result of function() is dereferenced unchecked: the identifier has to be that of a
        // function in the package.
        return function(identifier)->paramValue.childAs<FuncGraph>();
    }
    FuncGraphController* controller(const std::string& identifier = "fn") const
    {
        // Asked again after the graph's listener was deleted, this builds a new controller from
        // the data; between those moments it gives the one already attached. The tests use both
        // effects.
        return FuncGraphController::fromGraphBox(FuncGraphController::FuncGraphBox(graphOf(identifier)));
    }
    FuncNodeController* node(std::uint32_t uid, const std::string& graph = "fn") const
    {
        // A uid without a controller comes out as null, since a dynamic_cast of null is null.
        // Tests use that to see that a node is gone.
        return dynamic_cast<FuncNodeController*>(controller(graph)->findNodeController(uid));
    }
    // Writes the whole function, not just its graph, so comparing two of these texts also catches
    // a changed name, input or attribute. This is the measure of whether undo has restored the
    // data.
    QString graphXml(const std::string& identifier = "fn") const
    {
        QString text;
        Ptv::Data::XmlDataWriter writer(&text);
        writer.writeDocument(function(identifier));
        return text;
    }
    /// Controllers of the graph as text: node uids, functions, types,
    /// connectors with their links and stored types, and the links.
    std::string describe(const std::string& identifier = "fn") const
    {
        std::ostringstream out;
        FuncGraphController* graph = controller(identifier);
        for (NodeController* entry : graph->getNodeControllers()) {
            // The static_cast relies on a function graph holding FuncNodeController objects and no
            // other kind of node controller.
            auto* node = static_cast<FuncNodeController*>(entry);
            out << node->getNodeUid() << " " << node->getFunctionIdentifier() << " t" << node->getNodeType().typeFlags;
            for (InputConnectorController* input : node->getInputConnectorControllers()) {
                out << " in:" << input->getIdentifier() << "/" << input->getLabel().toStdString();
                // Linked nodes are written by uid and not by address, so that the text of a
                // controller built anew can equal the text of the one it replaces.
                for (ConnectorController* linked : input->getConnectedNodes())
                    out << "<" << linked->getNodeController()->getNodeUid() << ">";
            }
            out << "\n";
        }
        std::vector<std::string> links;
        for (ConnectionController* link : graph->getLinks())
            links.push_back(std::to_string(link->getSourceNodeUid()) + "->" + std::to_string(link->getTargetNodeUid()) +
                            "." + link->getIdentifier() + (link->isValid() ? "" : " (open)"));
        // Links are compared as a set, so the order in which they were made does not count. Node
        // lines stay unsorted on purpose: their order is that of the graph and has to match. As an
        // example, the link from node 1 into input a of node 3 reads "1->3.a".
        std::sort(links.begin(), links.end());
        for (const std::string& link : links)
            out << link << "\n";
        const FuncNodeController* output = graph->getOutputNodeController();
        // Zero stands for no output node; the package's "fn" gives "output 3".
        out << "output " << (output ? output->getNodeUid() : 0u) << "\n";
        return out.str();
    }
    /// Rebuilds the graph's controller from the data and compares.
    void expectInStepWithData(const std::string& identifier = "fn")
    {
        // The live text has to be taken before the listener is deleted, as afterwards there is
        // nothing left to compare with. The describe() in the last line then builds new
        // controllers from the data alone. Whatever an edit changed in the data without telling
        // the old controllers, or the reverse, shows up as a difference.
        const std::string live = describe(identifier);
        FuncGraph* graph = graphOf(identifier);
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(graph)) {
            // The listener is detached before it is deleted, so that the graph does not keep a
            // pointer to a dead object. Controllers of this graph fetched earlier are dangling
            // from here on, and callers have to fetch them again.
            graph->removeListener(listener);
            delete listener;
        }
        EXPECT_EQ(live, describe(identifier));
    }
    static bool link(FuncNodeController* from, FuncNodeController* to, const std::string& input)
    {
        // QList::value(0) gives null for an empty list where at(0) would assert, so a node without
        // outputs reaches createLink as a null connector. The result says whether a link was made.
        return GraphController::createLink(from->getOutputConnectorControllers().value(0),
                                           to->getInputConnectorController(input));
    }

    PackagesListFixture::Services services;
    Ptv::MVXData::Content::Package* package = nullptr;
};

} // namespace

// ---- Node controllers and edits ---------------------------------------------------------

TEST_F(FuncGraphFixture, ControllersFollowTheNodesInGraphOrder)
{
    FuncGraphController* graph = controller();
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->getNodeControllers().size(), 7);
    // Nothing has been added since the controller was built from the data, so the seven nodes of
    // the package do not count as added.
    EXPECT_TRUE(graph->getAddedNodeControllers().isEmpty());
    EXPECT_EQ(graph->getNodeControllers().at(0)->getNodeUid(), 1u);
    EXPECT_EQ(graph->getNodeControllers().at(6)->getNodeUid(), 7u);
    EXPECT_EQ(graph->getOutputNodeController(), node(3));
    EXPECT_TRUE(node(3)->isGraphOutputNode());
    EXPECT_EQ(graph->getLabel(), QStringLiteral("Fun"));
    // What the graph accepts as output is a mask of type flags. It is wider than the function's
    // own type 256 (0x100), whose bit it contains.
    EXPECT_EQ(graph->getExpectedOutputTypes(), 0x4FF4u);
    // The add node: inputs from the library, one output.
    FuncNodeController* add = node(3);
    ASSERT_EQ(add->getInputConnectorControllers().size(), 2);
    EXPECT_EQ(add->getOutputConnectorControllers().at(0)->getIdentifier(), "unique_filter_output");
    // The argument does not matter for a node with a single output: 77 belongs to nothing in this
    // graph and the same identifier comes back.
    EXPECT_EQ(add->getOutputIdentifier(77), "unique_filter_output");
    EXPECT_EQ(add->getInputConnectorControllers().at(0)->getConnectedNodes().size(), 1);
    EXPECT_EQ(add->getIdentifier(), QStringLiteral("Add"));
}

TEST_F(FuncGraphFixture, AddFunctionNodeGivesAFreshUidAndUndoRemovesIt)
{
    FuncGraphController* graph = controller();
    FuncNodeController* added = graph->addFunctionNode(Ptv::MVXData::Desc::FUNCTION_CONST_FLOAT1);
    ASSERT_NE(added, nullptr);
    const std::uint32_t uid = added->getNodeUid();
    EXPECT_NE(uid, 0u);
    // Counts the controllers that carry the new uid, the added node included. One means the uid
    // was free; a clash with one of the seven older nodes would give two.
    int sharing = 0;
    for (NodeController* other : graph->getNodeControllers())
        sharing += other->getNodeUid() == uid ? 1 : 0;
    EXPECT_EQ(sharing, 1);
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Add function node"));
    // The undo has to take away the controller along with the node, on the same graph controller,
    // without a rebuild.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(graph->findNodeController(uid), nullptr);
    EXPECT_EQ(graph->getNodeControllers().size(), 7);
}

TEST_F(FuncGraphFixture, ConstantValuesAreReadAndWrittenThroughTheFunctionData)
{
    FuncNodeController* constant = node(2);
    // Node 2 has no function data in the package, so this value is the default of the function and
    // not a stored one.
    const boost::any initial = constant->getConstantValue();
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so a wrong
    // type fails here as a plain assertion.
    ASSERT_NE(boost::any_cast<Float1>(&initial), nullptr);
    EXPECT_EQ(boost::any_cast<Float1>(initial)[0], 0.f);

    int changes = 0;
    const boost::signals2::scoped_connection counting = constant->funcDataChanged.connect([&changes] { ++changes; });
    EXPECT_TRUE(constant->setConstantValue(Ptv::Data::Vec<float, 1>(0.5f)));
    // The first value set creates the FuncData entry, named after the node's function. The list
    // was empty before, so front() is that new entry.
    auto* data = static_cast<Ptv::MVXData::Content::FuncData*>(constant->getFuncNode()->funcDatas.front());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->name.value(), "const_float1");
    auto* stored = data->constantValue.childAs<Ptv::MVXData::Content::ConstantValueFloat1>();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->value()[0], 0.5f);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("CHANGE_THE_FUNCDATA_VALUE_Float_HISTORY_DESC"));

    const auto commands = services.executed.size();
    // Setting the value that is already stored is refused and records no command. Otherwise the
    // undo list would fill with steps that change nothing.
    EXPECT_FALSE(constant->setConstantValue(Ptv::Data::Vec<float, 1>(0.5f)));
    EXPECT_EQ(services.executed.size(), commands);
    // The any holds a plain int while the node wants a float vector: the mismatch is thrown and
    // not converted.
    EXPECT_THROW(constant->setConstantValue(boost::any(1)), boost::bad_any_cast);

    // The refused call and the throwing one recorded nothing, so a single undo takes back the 0.5.
    // It removes the whole entry instead of writing a zero into it, and the default shows through
    // again.
    ASSERT_TRUE(services.undoLast());
    EXPECT_TRUE(constant->getFuncNode()->funcDatas.empty());
    EXPECT_EQ(boost::any_cast<Float1>(constant->getConstantValue())[0], 0.f);
}

TEST_F(FuncGraphFixture, TypedModifiersReadStoredFormsAndEnumerationDefaults)
{
    FuncGraphController* graph = controller();
    FuncNodeController* integer = graph->addFunctionNode(Ptv::MVXData::Desc::FUNCTION_CONST_INT1);
    ASSERT_NE(integer, nullptr);
    // A value stored as an unsigned 32-bit number is read and written so.
    Ptv::MVXDataControl::GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            // The new objects are filled without history, as they do not belong to the graph yet.
            // The pushBack through the context is the one recorded step, and undoing it would take
            // the finished entry out as a whole.
            auto* datum = new Ptv::MVXData::Content::FuncData;
            datum->name.setValueNoHistory("const_int1");
            auto* wide = new Ptv::MVXData::Content::ConstantValueInt32;
            wide->setValueNoHistory(7u);
            datum->constantValue.setNoHistory(wide);
            integer->getFuncNode()->funcDatas.pushBack(context, datum);
            return true;
        },
        QStringLiteral("store"));
    EXPECT_EQ(boost::any_cast<Int1>(integer->getConstantValue())[0], 7);
    // The write keeps the stored form: the entry stays a ConstantValueInt32 holding 8u and is not
    // replaced by a signed vector, although the caller passes a signed one.
    EXPECT_TRUE(integer->setConstantValue(Ptv::Data::Vec<int, 1>(8)));
    auto* datum = static_cast<Ptv::MVXData::Content::FuncData*>(integer->getFuncNode()->funcDatas.front());
    ASSERT_NE(datum->constantValue.childAs<Ptv::MVXData::Content::ConstantValueInt32>(), nullptr);
    EXPECT_EQ(datum->constantValue.childAs<Ptv::MVXData::Content::ConstantValueInt32>()->value(), 8u);

    // A NaN never equals the stored value: each call is an edit.
    FuncNodeController* real = graph->addFunctionNode(Ptv::MVXData::Desc::FUNCTION_CONST_FLOAT1);
    // Comparison with a NaN is false even for the same NaN, so the test for an unchanged value
    // cannot refuse the second call.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(real->setConstantValue(Ptv::Data::Vec<float, 1>(nan)));
    EXPECT_TRUE(real->setConstantValue(Ptv::Data::Vec<float, 1>(nan)));

    // An enumeration's vector counts up from 0.
    auto description = std::make_shared<Ptv::MVXData::Desc::Function>(
        "const_int3", Ptv::MVXData::Desc::FUNCTION_CONST_INT3, 64, 64, "Constant", "Integer3", "");
    // The property is set on a description made for this test, and the modifier is built by hand
    // with it, so the node's own description plays no part in the default that is read.
    Ptv::MVXData::Desc::setProperty(description->properties, "valueInterpretation", QStringLiteral("enum"), true);
    FuncNodeController* triple = graph->addFunctionNode(Ptv::MVXData::Desc::FUNCTION_CONST_INT3);
    FuncDataModifier<Ptv::Data::Vec<int, 3>> modifier(
        FuncDataModifier<Ptv::Data::Vec<int, 3>>::FuncDatasBox(&triple->getFuncNode()->funcDatas), description);
    // Each component defaults to its own index, which gives 0, 1, 2 where a plain vector would be
    // expected to repeat one value.
    EXPECT_EQ(modifier.getFuncDataValue(), (Ptv::Data::Vec<int, 3>(0, 1, 2)));
    // The first reset counts as an edit even though reading already gave 0, 1, 2: nothing was
    // stored before it, and one entry is stored after it. The second finds that entry equal to the
    // default and reports no change.
    EXPECT_TRUE(modifier.resetToDefault());
    EXPECT_EQ(triple->getFuncNode()->funcDatas.size(), 1u);
    EXPECT_FALSE(modifier.resetToDefault());
}

TEST_F(FuncGraphFixture, VariableReadersAreFoundAndFollowedThroughInstances)
{
    FuncGraphController* graph = controller();
    EXPECT_TRUE(node(1)->readsVariable("$time"));
    EXPECT_FALSE(node(1)->readsVariable("$size"));
    EXPECT_FALSE(node(2)->readsVariable("$time"));
    // This search goes through the nodes of the graph whether or not they are linked, so node 4 is
    // found for "$size". usesVariable() below follows the links back from the output node, and
    // from node 3 it reaches 1 and 2 but not 4.
    EXPECT_EQ(graph->getNodesUsingVariable("$time"), QList<FuncNodeController*>{node(1)});
    EXPECT_EQ(graph->getNodesUsingVariable("$size"), QList<FuncNodeController*>{node(4)});
    EXPECT_TRUE(graph->usesVariable("$time"));
    EXPECT_FALSE(graph->usesVariable("$size")); // not connected to the output node

    // Another function calling "fn" reads what "fn" reads.
    FuncGraphController* caller = controller("caller");
    FuncNodeController* instance =
        caller->addFuncInstanceNode(FuncGraphController::FunctionBox(function("fn")));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Add Function Instance Node"));
    // "caller" starts without an output node, and usesVariable() begins at that node. The instance
    // has to be made the output before the search can pass through it into "fn".
    caller->setOutputNode(instance);
    ASSERT_EQ(caller->getOutputNodeController(), instance);
    // The search inside the called function starts from that function's own output node too:
    // "$time" is reached there, and the unlinked "$size" reader stays out of the result.
    EXPECT_TRUE(caller->usesVariable("$time"));
    EXPECT_FALSE(caller->usesVariable("$size"));
}

TEST_F(FuncGraphFixture, AFunctionCallingItselfIsCheckedOnce)
{
    FuncGraphController* graph = controller();
    FuncNodeController* self = graph->addFuncInstanceNode(FuncGraphController::FunctionBox(function("fn")));
    ASSERT_NE(self, nullptr);
    // Puts the instance on the path to the output, so that the search runs from node 3 into the
    // instance and from there into "fn" again.
    ASSERT_TRUE(link(self, node(3), "b"));
    EXPECT_TRUE(graph->usesVariable("$time"));
    // A name nobody reads is the hard case. "$time" may be found before the search enters the
    // instance, but this one has to go through everything, and without a record of the functions
    // already visited it would not end.
    EXPECT_FALSE(graph->usesVariable("$nothing"));
    EXPECT_EQ(self->getReferencedGraphController(), graph);
}

TEST_F(FuncGraphFixture, InstancesDescribeTheCalledFunctionAndFollowItsInputs)
{
    FuncGraphController* caller = controller("caller");
    FuncNodeController* instance = caller->addFuncInstanceNode(FuncGraphController::FunctionBox(function("fn")));
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->isInstance());
    EXPECT_EQ(instance->getIdentifier(), QStringLiteral("fn"));
    EXPECT_EQ(instance->getLabel(), QStringLiteral("Fun"));
    EXPECT_EQ(instance->getDescription(), QStringLiteral("Adds"));
    EXPECT_EQ(instance->getReferencedGraphController(), controller());
    ASSERT_EQ(instance->getInputConnectorControllers().size(), 2);
    // Input a has no label in the package and shows its identifier instead; b shows its label
    // "Bee".
    EXPECT_EQ(instance->getInputConnectorControllers().at(0)->getLabel(), QStringLiteral("a"));
    EXPECT_EQ(instance->getInputConnectorControllers().at(1)->getLabel(), QStringLiteral("Bee"));
    EXPECT_EQ(instance->getResolvedInputType("a"), ConnectorTypeRecord::fromFlags(256));

    Function* fn = function("fn");
    GraphEdits::run(
        [fn](Ptv::Data::ModificationContext& context) {
            // Moves the input at 0 to 1, so a, b becomes b, a. The instance in the other graph has
            // to follow without being touched by the edit.
            fn->paramInputs.move(context, 0, 1);
            return true;
        },
        QStringLiteral("move"));
    ASSERT_EQ(instance->getInputConnectorControllers().size(), 2);
    EXPECT_EQ(instance->getInputConnectorControllers().at(0)->getIdentifier(), "b");
    GraphEdits::run(
        [fn](Ptv::Data::ModificationContext& context) {
            // After the move the front input is b, so this erases b and leaves a.
            fn->paramInputs.eraseObject(context, fn->paramInputs.front());
            return true;
        },
        QStringLiteral("remove"));
    ASSERT_EQ(instance->getInputConnectorControllers().size(), 1);
    EXPECT_EQ(instance->getInputConnectorControllers().at(0)->getIdentifier(), "a");
}

// An instance node follows the renames, labels and descriptions of its
// function's inputs, alone and several in one edit (two names swapped, names
// other inputs left), with undo and redo, a listener renaming another input
// from inside the delivery of a rename, and an edit cancelled after its
// delivery: after every step its description and connectors are those of
// the function's inputs (a renamed input's connector is a new one, without
// the links of the former name), and now and then its graph's controller is
// the one built afresh from the data.
TEST_F(FuncGraphFixture, InstancesFollowTheEditsOfTheFunctionsInputsWhereTheyStand)
{
    using Ptv::MVXData::Content::ParamInput;
    Function* fn = function("fn");
    ASSERT_TRUE(GraphEdits::run(
        [fn](Ptv::Data::ModificationContext& context) {
            // Adds c0 to c5 with uids 40 to 45 behind a and b. Eight inputs give the random edits
            // below enough neighbours to swap and to confuse.
            for (std::uint32_t i = 0; i < 6; ++i)
                fn->paramInputs.pushBack(context, Ptv::MVXData::Content::createParamInput(
                                                      QStringLiteral("c%1").arg(i), 256u, false, 40u + i));
            return true;
        },
        QStringLiteral("add")));
    FuncNodeController* made = controller("caller")->addFuncInstanceNode(FuncGraphController::FunctionBox(fn));
    ASSERT_NE(made, nullptr);
    // The uid is kept in place of the controller, because the comparisons with a fresh build
    // delete the controllers of "caller" several times in this test.
    const std::uint32_t uid = made->getNodeUid();
    // Gives input a a link before it is renamed, so the first rename also covers a connector that
    // has something to lose.
    ASSERT_TRUE(link(node(22, "caller"), made, "a"));
    // Looks an input up by its present name. Null also serves as the answer that a name is free,
    // which the random renames ask before they take one.
    auto named = [fn](const std::string& identifier) -> ParamInput* {
        for (ParamInput* input : fn->paramInputs.items()) {
            if (input->identifier.value() == identifier)
                return input;
        }
        return nullptr;
    };
    // Compares the description and the connectors with the function's inputs position by position,
    // without rebuilding anything, so it checks the controller that lived through the edit. An
    // ASSERT in here leaves just the lambda; the calling test goes on unless it asks
    // HasFatalFailure().
    auto inStep = [&](const std::string& step) {
        SCOPED_TRACE(step);
        FuncNodeController* instance = node(uid, "caller");
        ASSERT_NE(instance, nullptr);
        const auto description = instance->getFunctionDesc();
        ASSERT_NE(description, nullptr);
        ASSERT_EQ(description->inputs.size(), fn->paramInputs.size());
        const QList<InputConnectorController*> connectors = instance->getInputConnectorControllers();
        ASSERT_EQ(connectors.size(), qsizetype(fn->paramInputs.size()));
        for (std::size_t i = 0; i < fn->paramInputs.size(); ++i) {
            const ParamInput* input = fn->paramInputs.itemAt(i);
            const std::string& identifier = input->identifier.value();
            // An input without a label is shown under its identifier. A rename of such an input
            // therefore has to change the label of the connector as well.
            const std::string label =
                input->attributes.label.value().empty() ? identifier : input->attributes.label.value();
            EXPECT_EQ(description->inputs[i].identifier, identifier);
            EXPECT_EQ(description->inputs[i].label, label);
            EXPECT_EQ(description->inputs[i].description, input->attributes.description.value());
            EXPECT_EQ(connectors.at(qsizetype(i))->getIdentifier(), identifier);
            EXPECT_EQ(connectors.at(qsizetype(i))->getLabel().toStdString(), label);
            EXPECT_EQ(connectors.at(qsizetype(i))->getDescription().toStdString(), input->attributes.description.value());
            // The lookups by name are checked next to the list, because a rename that updates the
            // connectors but not what the lookups use would otherwise pass unnoticed.
            EXPECT_EQ(instance->getInputConnectorIndex(identifier), int(i));
            EXPECT_EQ(instance->getInputConnectorController(identifier), connectors.at(qsizetype(i)));
        }
    };
    inStep("at the start");
    auto rename = [](ParamInput* input, const std::string& identifier) {
        return GraphEdits::run(
            [input, identifier](Ptv::Data::ModificationContext& context) {
                input->identifier.setValue(context, identifier);
                return true;
            },
            QStringLiteral("rename"));
    };
    ASSERT_TRUE(rename(named("a"), "a2"));
    inStep("a renamed");
    expectInStepWithData("caller");

    // A listener of an input renames another from inside the delivery.
    Ptv::Data::ListenerBridge<5, 2> follower;
    int nested = 0;
    follower.connect([&](const Ptv::Data::DataMessage& message) {
        // The nested edit goes into the context of the command being delivered, so it becomes part
        // of that same edit and not a second one. Without such a context there is nothing to write
        // into, and the listener does nothing.
        Ptv::Data::ModificationContext* context = Ptv::Data::ModificationContext::ofCommand(message.context);
        ParamInput* other = named("c3");
        if (!context || nested > 0 || !other)
            return;
        // The counter keeps the listener from starting another edit while its own is being made.
        // Once c3 has become c3x, named("c3") gives null and later deliveries stop at the check
        // above.
        ++nested;
        other->identifier.setValue(*context, std::string("c3x"));
        --nested;
    });
    ParamInput* watched = named("c1");
    watched->identifier.addListener(follower);
    ASSERT_TRUE(rename(watched, "c1x"));
    // The bridge is a local of this test and its input is renamed again by the random edits, so it
    // is detached as soon as its one case is done.
    watched->identifier.removeListener(&follower);
    EXPECT_NE(named("c3x"), nullptr);
    inStep("c1 renamed, c3 with it");

    // Renames delivered, then cancelled; then another rename.
    GraphEdits::run(
        [&](Ptv::Data::ModificationContext& context) {
            named("c0")->identifier.setValue(context, std::string("c0z"));
            // Delivering inside the edit lets the instance hear of c0z before the cancel takes the
            // name back. Without this line the listeners might not learn of the rename before it
            // is gone, and the case would test nothing.
            context.deliverDataMessages();
            context.cancel();
            return true;
        },
        QStringLiteral("cancelled"));
    ASSERT_NE(named("c0"), nullptr);
    // A later rename of a different input shows whether the instance still carries c0z from the
    // cancelled edit: inStep() expects c0 there.
    ASSERT_TRUE(rename(named("c2"), "c2y"));
    inStep("c2 renamed after the cancelled rename of c0");
    expectInStepWithData("caller");

    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        // The sequence of mt19937 is fixed by the C++ standard, and the values are reduced with %
        // instead of a distribution, whose results may differ between libraries. A failing seed
        // named in the trace can thus be run again.
        std::mt19937 random(seed);
        // Counts the commands made under the present seed, so the undo steps do not reach back
        // into the edits of an earlier seed or into the set-up above.
        int undoable = 0;
        int redoable = 0;
        for (int step = 0; step < 30; ++step) {
            // Of eight kinds 0 undoes, 1 redoes and the rest edit. A 0 or 1 with nothing to undo
            // or redo falls through to an edit as well, so no step is idle.
            const int kind = int(random() % 8);
            if (kind == 0 && undoable > 0) {
                ASSERT_TRUE(services.undoLast());
                --undoable;
                ++redoable;
            } else if (kind == 1 && redoable > 0) {
                ASSERT_TRUE(services.redoLast());
                --redoable;
                ++undoable;
            } else {
                ASSERT_TRUE(GraphEdits::run(
                    [&](Ptv::Data::ModificationContext& context) {
                        // One to three changes share a single command. The instance then has to
                        // cope with several renamed inputs in one delivery, and a single undo has
                        // to take them back together.
                        const int edits = 1 + int(random() % 3);
                        for (int k = 0; k < edits; ++k) {
                            const std::size_t count = fn->paramInputs.size();
                            // The random edits rename and relabel but do not remove inputs, so
                            // count stays at eight and the remainder is defined.
                            ParamInput* input = fn->paramInputs.itemAt(random() % count);
                            const int what = int(random() % 4);
                            if (what == 0) {
                                // To a name of a small pool, when free: names
                                // other inputs left come back.
                                const std::string name = "n" + std::to_string(random() % 10);
                                if (!named(name))
                                    input->identifier.setValue(context, name);
                            } else if (what == 1) {
                                ParamInput* other = fn->paramInputs.itemAt(random() % count);
                                const std::string first = input->identifier.value();
                                const std::string second = other->identifier.value();
                                // The passing name keeps the two inputs from sharing a name in
                                // between. With c0 and c1: c0 becomes "swapping", c1 becomes c0,
                                // "swapping" becomes c1. When both picks are the same input, first
                                // and second are equal and it ends with the name it had.
                                input->identifier.setValue(context, std::string("swapping"));
                                other->identifier.setValue(context, first);
                                input->identifier.setValue(context, second);
                            } else if (what == 2) {
                                input->attributes.label.setValue(context, "L" + std::to_string(random() % 4));
                            } else {
                                input->attributes.description.setValue(context, "D" + std::to_string(random() % 4));
                            }
                        }
                        return true;
                    },
                    QStringLiteral("edit")));
                ++undoable;
                // A new edit after an undo discards what could have been redone, so the count
                // starts over.
                redoable = 0;
            }
            inStep("step " + std::to_string(step));
            // Steps 9, 19 and 29 also compare with a fresh build. Doing so after each step would
            // replace the controller before it had lived through a run of edits.
            if (step % 10 == 9)
                expectInStepWithData("caller");
            // A failed ASSERT in inStep() returned from the lambda alone, so the test stops itself
            // here instead of repeating the failure through the remaining steps.
            if (HasFatalFailure())
                return;
        }
    }
}

// Slots that end the graph's controllers while a renamed input's connector
// goes or comes: the controller built afresh then follows the next renames.
TEST_F(FuncGraphFixture, ASlotEndingTheControllersDuringARenameLeavesAFreshBuild)
{
    Function* fn = function("fn");
    FuncNodeController* made = controller("caller")->addFuncInstanceNode(FuncGraphController::FunctionBox(fn));
    ASSERT_NE(made, nullptr);
    const std::uint32_t uid = made->getNodeUid();
    // Inputs are addressed by position, as the names change from one call to the next while the
    // order stays.
    auto rename = [fn](std::size_t position, const std::string& identifier) {
        return GraphEdits::run(
            [fn, position, identifier](Ptv::Data::ModificationContext& context) {
                fn->paramInputs.itemAt(position)->identifier.setValue(context, identifier);
                return true;
            },
            QStringLiteral("rename"));
    };
    // Deletes the graph's listener and its controllers with it, the emitter of the running signal
    // included, which is what this test is about.
    auto endControllers = [this] {
        FuncGraph* graph = graphOf("caller");
        if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(graph)) {
            graph->removeListener(listener);
            delete listener;
        }
    };
    // A first rename, built whole, leaves the description the node's own.
    ASSERT_TRUE(rename(0, "a1"));
    bool armed = true;
    // Fires in the first half of a rename, when the connector of the former name is about to go.
    // The flag is cleared before the controllers are ended, so the slot acts once even if it is
    // called again.
    node(uid, "caller")->inputConnectorAboutToBeRemoved.connect([&](NodeController::Index) {
        if (std::exchange(armed, false))
            endControllers();
    });
    ASSERT_TRUE(rename(0, "a2"));
    // A cleared flag proves that the slot ran; a rename that did not remove a connector would
    // leave the test without its case.
    EXPECT_FALSE(armed);
    // Two renames follow, so the controllers built afresh have to hear of the first and still be
    // listening for the second.
    ASSERT_TRUE(rename(1, "b2"));
    ASSERT_TRUE(rename(1, "b3"));
    expectInStepWithData("caller");
    armed = true;
    // The second half of a rename, when the connector of the new name has come. The slot is
    // connected to a controller fetched again, because the earlier one is gone and took its
    // connections with it.
    node(uid, "caller")->inputConnectorInserted.connect([&](NodeController::Index) {
        if (std::exchange(armed, false))
            endControllers();
    });
    ASSERT_TRUE(rename(1, "b4"));
    EXPECT_FALSE(armed);
    ASSERT_TRUE(rename(0, "a3"));
    ASSERT_TRUE(rename(0, "a4"));
    expectInStepWithData("caller");
    // The renames under which the controllers ended count as well: the last names are a4 and b4,
    // in the order the inputs had at the start.
    ASSERT_EQ(node(uid, "caller")->getInputConnectorControllers().size(), 2);
    EXPECT_EQ(node(uid, "caller")->getInputConnectorControllers().at(0)->getIdentifier(), "a4");
    EXPECT_EQ(node(uid, "caller")->getInputConnectorControllers().at(1)->getIdentifier(), "b4");
}

TEST_F(FuncGraphFixture, MissingFunctionsGiveGhostDescriptions)
{
    FuncNodeController* ghost = node(21, "caller");
    ASSERT_NE(ghost, nullptr);
    EXPECT_TRUE(ghost->isInstance());
    EXPECT_EQ(ghost->getFunctionDesc()->label, "Ghost Function");
    EXPECT_EQ(ghost->getIdentifier(), QStringLiteral("Ghost Instance"));
    EXPECT_EQ(ghost->getDescription(),
              QStringLiteral("Represents a function which cannot be located in any of the loaded Packages"));
    EXPECT_TRUE(ghost->getLabel().isEmpty());
    EXPECT_EQ(ghost->getOutputType(""), ConnectorTypeRecord::fromFlags(0x10000));
    // With no function to ask, the connectors come from the node's own links: x and y, both fed by
    // node 22.
    ASSERT_EQ(ghost->getInputConnectorControllers().size(), 2);
    EXPECT_EQ(ghost->getInputConnectorControllers().at(0)->getIdentifier(), "x");
    EXPECT_EQ(ghost->getInputConnectorControllers().at(1)->getIdentifier(), "y");
    EXPECT_EQ(ghost->getInputType("y"), ConnectorTypeRecord::fromFlags(0x10000));
    EXPECT_EQ(ghost->getReferencedGraphController(), nullptr);
    EXPECT_EQ(ghost->getInputConnectorControllers().at(0)->getConnectedNodes().size(), 1);

    // Node 23 is not an instance in the data, its function name is just unknown to the library. It
    // gets the same ghost description and is reported as an instance from then on.
    FuncNodeController* unknown = node(23, "caller");
    EXPECT_TRUE(unknown->isInstance());
    EXPECT_EQ(unknown->getFunctionDesc()->label, "Ghost Function");
    EXPECT_EQ(unknown->getFunctionKind(), int(Ptv::MVXData::Desc::FUNCTION_INSTANCE));
    // A ghost's type is accepted by no function graph.
    controller("caller")->setOutputNode(ghost);
    EXPECT_EQ(controller("caller")->getOutputNodeController(), nullptr);
}

// A ghost's connectors are its links' identifiers: a link coming or going
// gives it the connectors a fresh build gives it, whether its URL names a
// function no package holds or it has none.
TEST_F(FuncGraphFixture, AGhostsLinksComingAndGoingGiveItTheConnectorsOfAFreshBuild)
{
    for (const std::uint32_t uid : {21u, 23u}) {
        SCOPED_TRACE(uid);
        // The data node is kept and not its controller, because expectInStepWithData() deletes the
        // controllers in the middle of the loop while the data stays.
        FuncNode* ghost = node(uid, "caller")->getFuncNode().get();
        ASSERT_NE(ghost, nullptr);
        Ptv::MVXDataControl::GraphEdits::run(
            [ghost](Ptv::Data::ModificationContext& context) {
                auto* link = new Ptv::MVXData::Content::Connection();
                link->identifier.setValueNoHistory("z");
                link->connRef.setValueNoHistory(22);
                // Node 21 goes from x, y to x, y, z and node 23 from no link to z, so a ghost with
                // connectors and one without are both given a new one.
                ghost->connections.pushBack(context, link);
                return true;
            },
            QStringLiteral("Link"));
        expectInStepWithData("caller");
        ASSERT_NE(node(uid, "caller")->getInputConnectorController("z"), nullptr);
        Ptv::MVXDataControl::GraphEdits::run(
            [ghost](Ptv::Data::ModificationContext& context) {
                // Erases the first link: node 21 loses x and keeps y and z, while node 23 loses z
                // and ends without connectors as it began.
                return ghost->connections.eraseObject(context, ghost->connections.front());
            },
            QStringLiteral("Unlink"));
        expectInStepWithData("caller");
    }
}

TEST_F(FuncGraphFixture, GenericNodesTakeTheirTypeFromALinkAndPassItOn)
{
    FuncNodeController* source = node(5); // get_float2
    FuncNodeController* first = node(6);  // mul, generic
    FuncNodeController* second = node(7); // mul fed by the first
    int changed = 0;
    const boost::signals2::scoped_connection counting = first->valueTypeChanged.connect([&changed] { ++changed; });
    // A generic output fits a generic input before either has a concrete type; the next line does
    // the same with a concrete type of 512 into the template.
    EXPECT_TRUE(first->isTypeCompatible("unique_filter_output", "a", second));
    EXPECT_TRUE(source->isTypeCompatible("unique_filter_output", "a", first));
    EXPECT_FALSE(source->isTypeCompatible("unique_filter_output", "a", node(3))) << "float2 into a float1 add";
    ASSERT_TRUE(link(source, first, "a"));
    EXPECT_EQ(first->getNodeType(), ConnectorTypeRecord::fromFlags(512));
    // One link gives one announcement, although the node's type, its inputs and the node behind it
    // are all affected.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(first->getInputConnectorController("b")->getConnectionInfo(), ConnectorTypeRecord::fromFlags(512));
    // Input b has no link of its own. It takes 512 from the node, which got it through input a.
    EXPECT_EQ(first->getResolvedInputType("b"), ConnectorTypeRecord::fromFlags(512));
    EXPECT_EQ(second->getNodeType(), ConnectorTypeRecord::fromFlags(512)) << "the type goes on downstream";

    ASSERT_TRUE(GraphController::removeLink(source->getOutputConnectorControllers().value(0),
                                            first->getInputConnectorController("a")));
    // With its one typed link gone the node falls back to its generic type, and node 7 follows
    // since it had the type from node 6.
    EXPECT_EQ(first->getNodeType(), ConnectorTypeRecord::fromFlags(0x20000));
    EXPECT_EQ(second->getNodeType(), ConnectorTypeRecord::fromFlags(0x20000));
    // The type stored on connector b stays at 512 while the node itself is generic again, so this
    // stored value does not tell the node's present type.
    EXPECT_EQ(first->getInputConnectorController("b")->getConnectionInfo(), ConnectorTypeRecord::fromFlags(512));

    // Undo of the removal brings the types back with the link.
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(first->getNodeType(), ConnectorTypeRecord::fromFlags(512));
    EXPECT_EQ(second->getNodeType(), ConnectorTypeRecord::fromFlags(512));
    expectInStepWithData();
}

TEST_F(FuncGraphFixture, ATypeOutsideTheTemplateIsIgnored)
{
    FuncGraphController* graph = controller();
    FuncNodeController* boolean = graph->addFunctionNode(Ptv::MVXData::Desc::FUNCTION_CONST_BOOL);
    FuncNodeController* generic = node(6);
    EXPECT_FALSE(boolean->isTypeCompatible("unique_filter_output", "a", generic));
    // The result is left unchecked on purpose of the case: whether or not the link is made, the
    // bool must not become the type of the generic node.
    link(boolean, generic, "a");
    EXPECT_EQ(generic->getNodeType(), ConnectorTypeRecord::fromFlags(0x20000));
}

TEST_F(FuncGraphFixture, OutputNodeChoiceChecksTheType)
{
    FuncGraphController* graph = controller();
    int outputs = 0;
    int functionChanges = 0;
    const boost::signals2::scoped_connection outputCount = graph->outputNodeChanged.connect([&outputs] { ++outputs; });
    // The test has to hold this pointer to the end. Function controllers live as long as somebody
    // holds them, and the connection below goes with the controller.
    const QSharedPointer<FunctionController> fn = FunctionController::fromFunctionBox(
        FunctionController::FunctionBox(function("fn")));
    const boost::signals2::scoped_connection functionCount = fn->changed.connect([&functionChanges] { ++functionChanges; });

    const auto commands = services.executed.size();
    graph->setOutputNode(node(3));
    EXPECT_EQ(services.executed.size(), commands) << "the current output node records nothing";
    graph->setOutputNode(node(2));
    EXPECT_EQ(graph->getOutputNodeController(), node(2));
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Debug: Setting a node as output"));
    // One announcement after two calls: the call with the node that was already the output neither
    // recorded a command nor announced a change.
    EXPECT_EQ(outputs, 1);
    EXPECT_GE(functionChanges, 1);
    graph->setOutputNode(nullptr);
    EXPECT_EQ(graph->getOutputNodeController(), nullptr);
    const auto again = services.executed.size();
    // Clearing an output that is already empty is no edit either, so null is compared with the
    // present state like a node is.
    graph->setOutputNode(nullptr);
    EXPECT_EQ(services.executed.size(), again);

    // A link made in the graph is a change of the function too.
    functionChanges = 0;
    ASSERT_TRUE(link(node(4), node(6), "b"));
    // At least one, not exactly one: a link into a generic node changes its type too, and the
    // number of announcements is left open.
    EXPECT_GE(functionChanges, 1);
}

TEST_F(FuncGraphFixture, RemovingNodesTakesTheirLinksOutputRoleAndPinnedObjects)
{
    FuncGraphController* graph = controller();
    graph->removeNode(node(3), false);
    EXPECT_EQ(graph->getOutputNodeController(), nullptr);
    // The root reference in the data is cleared to 0 with the node, so it does not go on naming
    // uid 3. The undo has to restore that reference as part of the same command.
    EXPECT_EQ(graphOf("fn")->rootNode.value(), 0u);
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Remove Node"));
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(graphOf("fn")->rootNode.value(), 3u);
    EXPECT_EQ(graph->getOutputNodeController(), node(3));

    // The constant goes with the link it fed and its comment.
    graph->removeNode(node(2), false);
    EXPECT_EQ(node(3)->getInputConnectorController("b")->getConnectedNodes().size(), 0);
    // Of the two comments the one whose GUIDependency is "node?2" goes with the node; the free one
    // stays, hence 1 and after the undo 2.
    ASSERT_EQ(graphOf("fn")->guiObjects.size(), 1u);
    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(graphOf("fn")->guiObjects.size(), 2u);
    expectInStepWithData();

    // Keeping the flow: what fed the removed node feeds what it fed (on the
    // controller rebuilt by the check above).
    graph = controller();
    // Builds the chain 5, 6, 7. Removing the middle node with the flag set then has to leave a
    // direct link from 5 into input a of 7.
    ASSERT_TRUE(link(node(5), node(6), "a"));
    graph->removeNode(node(6), true);
    ASSERT_EQ(node(7)->getInputConnectorController("a")->getConnectedNodes().size(), 1);
    EXPECT_EQ(node(7)->getInputConnectorController("a")->getConnectedNodes().front()->getNodeController(), node(5));
    expectInStepWithData();
}

// ---- Undo and redo --------------------------------------------------------------------------

namespace {

// One row of the undo table. The run function gets the controllers of "fn" and "caller" and the
// data of "fn", and has to change the data through a single command, because the test undoes it
// with one undo.
struct FuncEditCase
{
    const char* name;
    std::function<void(FuncGraphController&, FuncGraphController&, Function*)> run;
};

const std::vector<FuncEditCase>& funcEditCases()
{
    // The number of rows is repeated in the test::Range further down, which ends at 9. A tenth row
    // would not run until that range is widened.
    static const std::vector<FuncEditCase> cases = {
        {"add function node",
         [](FuncGraphController& g, FuncGraphController&, Function*) { g.addFunctionNode(Ptv::MVXData::Desc::FUNCTION_ADD); }},
        {"add instance node",
         [](FuncGraphController&, FuncGraphController& caller, Function* fn) {
             caller.addFuncInstanceNode(FuncGraphController::FunctionBox(fn));
         }},
        {"set output node",
         [](FuncGraphController& g, FuncGraphController&, Function*) {
             g.setOutputNode(static_cast<FuncNodeController*>(g.findNodeController(2)));
         }},
        {"remove output node",
         [](FuncGraphController& g, FuncGraphController&, Function*) { g.removeNode(g.findNodeController(3), false); }},
        {"remove node keeping the flow",
         [](FuncGraphController& g, FuncGraphController&, Function*) { g.removeNode(g.findNodeController(6), true); }},
        {"link a generic node",
         [](FuncGraphController& g, FuncGraphController&, Function*) {
             GraphController::createLink(g.findNodeController(5)->getOutputConnectorControllers().value(0),
                                         g.findNodeController(6)->getInputConnectorController("a"));
         }},
        {"unlink",
         [](FuncGraphController& g, FuncGraphController&, Function*) {
             GraphController::removeLink(g.findNodeController(1)->getOutputConnectorControllers().value(0),
                                         g.findNodeController(3)->getInputConnectorController("a"));
         }},
        {"set constant",
         [](FuncGraphController& g, FuncGraphController&, Function*) {
             static_cast<FuncNodeController*>(g.findNodeController(2))->setConstantValue(Ptv::Data::Vec<float, 1>(2.5f));
         }},
        {"rename function",
         [](FuncGraphController&, FuncGraphController&, Function* fn) {
             // Asks for a name the other function already has, so the row covers the handling of a
             // taken name together with undo.
             FunctionController::fromFunctionBox(FunctionController::FunctionBox(fn))->setIdentifier(QStringLiteral("caller"));
         }},
    };
    return cases;
}

} // namespace

class FuncUndoRedoTableRun : public FuncGraphFixture, public testing::WithParamInterface<std::size_t>
{
};

TEST_P(FuncUndoRedoTableRun, ControllersFollowEditUndoAndRedo)
{
    const FuncEditCase& edit = funcEditCases().at(GetParam());
    SCOPED_TRACE(edit.name);
    // Both functions are written out, because a row may edit one graph and affect the other:
    // renaming "fn" or adding an instance of it concerns "caller".
    const QString original = graphXml() + graphXml("caller");
    const std::string originalTree = describe() + describe("caller");
    edit.run(*controller(), *controller("caller"), function("fn"));
    ASSERT_FALSE(services.executed.isEmpty());
    const QString edited = graphXml() + graphXml("caller");
    // Guards against a row that does nothing, for which the undo and redo checks below would mean
    // little.
    EXPECT_NE(edited, original);
    // Besides comparing, this replaces the controllers, so the undo that follows is heard by ones
    // built from the edited data.
    expectInStepWithData();
    expectInStepWithData("caller");

    ASSERT_TRUE(services.undoLast());
    EXPECT_EQ(graphXml() + graphXml("caller"), original);
    // The data alone is not enough: the controllers that followed the undo have to read as they
    // did before the edit, before they are rebuilt and compared once more.
    EXPECT_EQ(describe() + describe("caller"), originalTree);
    expectInStepWithData();
    expectInStepWithData("caller");

    ASSERT_TRUE(services.redoLast());
    EXPECT_EQ(graphXml() + graphXml("caller"), edited);
    expectInStepWithData();
    expectInStepWithData("caller");
}

// The range gives the row indices 0 to 8, matching the nine rows of funcEditCases().
INSTANTIATE_TEST_SUITE_P(FunctionEdits, FuncUndoRedoTableRun, testing::Range<std::size_t>(0, 9),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return TestSupport::tableCaseName(funcEditCases().at(info.param).name);
                         });

// ---- Folders and functions ----------------------------------------------------------------

TEST_F(FuncGraphFixture, FolderControllersAreSharedAndRenameUniquely)
{
    const GroupController::GroupBox folder(item<Group>("Folder"));
    QSharedPointer<GroupController> first = GroupController::fromGroupBox(folder);
    QSharedPointer<GroupController> second = GroupController::fromGroupBox(folder);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first.get(), second.get());
    GroupController* previous = first.get();
    // Both holders let go, which ends the shared controller. The lookup that follows must then
    // make a new one and not hand out what is left of the former.
    first.reset();
    second.reset();
    QSharedPointer<GroupController> fresh = GroupController::fromGroupBox(folder);
    ASSERT_NE(fresh, nullptr);
    (void)previous;

    // The sibling group already has this name, so the controller has to extend it: the result
    // starts with "Other" but differs from it.
    fresh->setIdentifier(QStringLiteral("Other"));
    EXPECT_NE(fresh->getIdentifier(), QStringLiteral("Other"));
    EXPECT_TRUE(fresh->getIdentifier().startsWith(QStringLiteral("Other")));
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Set Group Identifier"));
    fresh->setDescription(QStringLiteral("Things"));
    EXPECT_EQ(fresh->getDescription(), QStringLiteral("Things"));
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Set Group Description"));
    // Takes back the description alone; the rename before it was a command of its own.
    ASSERT_TRUE(services.undoLast());
    EXPECT_TRUE(fresh->getDescription().isEmpty());
}

// A slot of a function's change may throw, or let the function's last
// controller go: the controller announces the next change again, and the
// one let go is not touched after its slot.
TEST_F(FuncGraphFixture, AFunctionAnnouncesAgainAfterASlotThrowsOrLetsItGo)
{
    QSharedPointer<FunctionController> fn =
        FunctionController::fromFunctionBox(FunctionController::FunctionBox(function("fn")));
    ASSERT_NE(fn, nullptr);
    // Watches the controller without keeping it alive, so the test can tell at the end whether it
    // is gone.
    const QWeakPointer<FunctionController> watched = fn;
    int announced = 0;
    bool throwing = true;
    fn->changed.connect([&announced, &throwing] {
        // Counted before the throw, so the failing announcement is included in the total of 2
        // checked below.
        ++announced;
        if (throwing)
            throw std::runtime_error("slot failed");
    });
    // The exception of a slot passes through the announcement to whoever caused it. If the
    // controller marked itself as announcing and did not clear that mark on the way out, the next
    // change would be swallowed.
    EXPECT_THROW(controller()->graphChanged(), std::runtime_error);
    throwing = false;
    controller()->graphChanged();
    EXPECT_EQ(announced, 2);

    // Slots run in the order they were connected: the first counts to 3, then this one lets the
    // last holder go while the controller is still inside its announcement.
    fn->changed.connect([&fn] { fn.reset(); });
    controller()->graphChanged();
    EXPECT_EQ(announced, 3);
    EXPECT_TRUE(watched.isNull()) << "the slot let the last holder go";
    // The graph changes again with no function controller left to hear it, so the count stays at
    // 3.
    controller()->graphChanged();
    EXPECT_EQ(announced, 3);
}

TEST_F(FuncGraphFixture, FunctionControllersReadAndRename)
{
    const QSharedPointer<FunctionController> fn =
        FunctionController::fromFunctionBox(FunctionController::FunctionBox(function("fn")));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->getIdentifier(), QStringLiteral("fn"));
    EXPECT_EQ(fn->getLabel(), QStringLiteral("Fun"));
    EXPECT_EQ(fn->getType(), 256u);
    EXPECT_EQ(fn->getUid(), 10u);
    // The function controller leads to the very controller the graph lookup gives, not to a second
    // one on the same data.
    EXPECT_EQ(fn->getGraphController(), controller());
    fn->setIdentifier(QStringLiteral("renamed"));
    EXPECT_EQ(fn->getIdentifier(), QStringLiteral("renamed"));
    EXPECT_EQ(services.executed.last()->name(), QStringLiteral("Set Group Identifier"));
}

// A view of the function graph that closes (its controller goes with the
// graph's controller listener) in the slot of an announcement made while
// the controller still had work to do: the controller stops there, the
// edit stays whole and a new controller follows the data through undo.
TEST_F(FuncGraphFixture, AViewClosingDuringAnAnnouncementStopsTheController)
{
    // Pairs an announcement with an edit that causes it. The listen function connects the closing
    // to one signal, and the edit is then run on the controller that the closing will destroy.
    struct Case
    {
        const char* name;
        std::function<void(FuncGraphController&, const std::function<void()>&)> listen;
        /// The edit, made on the live controller (with the controller of
        /// node 2).
        std::function<void(FuncGraphController&, FuncNodeController*)> edit;
    };
    const std::vector<Case> cases = {
        {"node removed",
         [](FuncGraphController& c, const std::function<void()>& close) {
             c.nodeRemoved.connect([close](std::uint32_t) { close(); });
         },
         [](FuncGraphController& c, FuncNodeController* two) { c.removeNode(two, false); }},
        {"link removed",
         [](FuncGraphController& c, const std::function<void()>& close) {
             c.linkRemoved.connect([close](std::uint64_t) { close(); });
         },
         [](FuncGraphController& c, FuncNodeController* two) { c.removeNode(two, false); }},
        {"output node changed",
         [](FuncGraphController& c, const std::function<void()>& close) {
             c.outputNodeChanged.connect([close] { close(); });
         },
         [](FuncGraphController& c, FuncNodeController* two) { c.setOutputNode(two); }},
        {"node inserted",
         [](FuncGraphController& c, const std::function<void()>& close) {
             c.nodeInserted.connect([close](std::uint32_t) { close(); });
         },
         [](FuncGraphController& c, FuncNodeController*) {
             // The node is in the data, but the controller that would have been returned went with
             // the graph's controllers, so the caller gets null and must not take that to mean
             // that nothing was added.
             EXPECT_EQ(c.addFunctionNode(Ptv::MVXData::Desc::FUNCTION_CONST_FLOAT1), nullptr)
                 << "the controller that made the node is gone";
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const QString before = graphXml();
        int closed = 0;
        test.listen(*controller(), [this, &closed] {
            // The counter does two jobs: a second call does nothing, as the listener is gone by
            // then, and the check for exactly 1 below proves that the signal came once and not
            // again from a controller that had ended.
            if (closed++ > 0)
                return;
            FuncGraph* graph = graphOf("fn");
            auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(graph);
            graph->removeListener(listener);
            delete listener;
        });
        // The graph controller is destroyed while this call is still running. The code behind it
        // must not touch its members after the announcement returns.
        test.edit(*controller(), node(2));
        EXPECT_EQ(closed, 1);
        // The edit goes through to its end in the data although its controller went halfway, and
        // one undo takes all of it back.
        EXPECT_NE(graphXml(), before);
        expectInStepWithData();
        ASSERT_TRUE(services.undoLast());
        EXPECT_EQ(graphXml(), before);
        expectInStepWithData();
    }
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

// The first parameter picks the signal from funcPoints(), the second what the listener does from
// the shared action table. The public helpers are there for the points, which are free functions
// and cannot reach the protected members of the fixture.
class FuncListenerActionsTest : public FuncGraphFixture,
                                public testing::WithParamInterface<std::tuple<std::size_t, std::size_t>>
{
public:
    FuncGraphController* graph() const { return controller(); }
    FuncNodeController* nodeOf(std::uint32_t uid) const { return node(uid); }
    FuncNodeController* constant() const { return node(2); }
    /// An instance node of "fn" in "caller", made on first use.
    FuncNodeController* instance()
    {
        // Stores the uid and looks the controller up each time, so the instance is still found
        // after the controllers of "caller" were closed and built again.
        if (m_instanceUid == 0)
            m_instanceUid =
                controller("caller")->addFuncInstanceNode(FuncGraphController::FunctionBox(function("fn")))->getNodeUid();
        return node(m_instanceUid, "caller");
    }
    /// Moves the first input of "fn" behind the second: its instances
    /// follow the edit.
    void moveFunctionInput()
    {
        Function* fn = function("fn");
        GraphEdits::run(
            [fn](Ptv::Data::ModificationContext& context) {
                // With two inputs this move exchanges them, so repeated calls change the function
                // each time and none is an empty edit.
                fn->paramInputs.move(context, 0, 1);
                return true;
            },
            QStringLiteral("move"));
    }
    /// What the views of both graphs do when they close.
    void closeViews()
    {
        for (const char* identifier : {"fn", "caller"}) {
            FuncGraph* data = graphOf(identifier);
            // A graph whose view is already closed has no listener, so calling this twice does no
            // harm.
            if (auto* listener = Ptv::Data::findAttachedListener<GraphControllerListener>(data)) {
                data->removeListener(listener);
                delete listener;
            }
        }
    }

private:
    std::uint32_t m_instanceUid = 0;
};

using FuncPoint = GraphTest::ControllerPoint<FuncListenerActionsTest>;
using Slot = std::function<void()>;

// Each row names a signal, connects a slot to it and makes an edit that sets it off. The edit is
// run repeatedly with a round number, so it has to change something in each round: an edit without
// effect is not recorded and announces nothing.
const std::vector<FuncPoint>& funcPoints()
{
    using T = FuncListenerActionsTest;
    static const std::vector<FuncPoint> points = {
        {"FuncGraphController outputNodeChanged",
         [](T& t, const Slot& slot) { return t.graph()->outputNodeChanged.connect(slot); },
         [](T& t, int) {
             // Another float node than the current output each time.
             FuncGraphController* graph = t.graph();
             // Starting from output 3 the picks are 1, then 2, then 1 again, since the first
             // candidate that is not the present output is taken. A node that is gone is passed
             // over.
             for (std::uint32_t uid : {1u, 2u, 4u}) {
                 FuncNodeController* node = t.nodeOf(uid);
                 if (node && node != graph->getOutputNodeController()) {
                     graph->setOutputNode(node);
                     return;
                 }
             }
         }},
        {"FuncNodeController funcDataChanged",
         [](T& t, const Slot& slot) { return t.constant()->funcDataChanged.connect(slot); },
         [](T& t, int round) { t.constant()->setConstantValue(Float1(0.1f * float(round + 1))); }},
        {"FuncNodeController displayChanged",
         [](T& t, const Slot& slot) { return t.constant()->displayChanged.connect(slot); },
         [](T& t, int round) { t.constant()->setConstantValue(Float1(0.2f * float(round + 1))); }},
        {"FuncNodeController functionChanged",
         [](T& t, const Slot& slot) { return t.instance()->functionChanged.connect(slot); },
         [](T& t, int) { t.moveFunctionInput(); }},
        {"SubGraphListener subGraphChanged",
         [](T& t, const Slot& slot) {
             // The signal belongs to a listener on the data of the instance node and not to its
             // controller. The small lambda drops the change description, as the slots of the
             // table take no argument.
             return SubGraphListener::getOrAttach(t.instance()->getFuncNode().get())
                 ->subGraphChanged.connect([slot](const SubGraphChangeDesc&) { slot(); });
         },
         [](T& t, int) { t.moveFunctionInput(); }, true},
    };
    return points;
}

} // namespace

TEST_P(FuncListenerActionsTest, TheEmitterSurvivesWhatItsListenerDoes)
{
    FuncGraphController* graph = controller();
    // Hands the common routine what it needs from this suite: closing the views of both graphs,
    // reading the graph's controller, and the final comparison of the controllers with the data.
    GraphTest::meetControllerListenerAction(
        *this, funcPoints().at(std::get<0>(GetParam())), TestSupport::everyListenerAction().at(std::get<1>(GetParam())),
        {[this] { closeViews(); },
         [graph] { (void)graph->getNodeControllers().size(); }, [this] { expectInStepWithData(); }});
}

// The ranges are taken from the tables, so a new point or action is covered without a change here.
// The tables are function-local statics and are thus ready when gtest asks for their size during
// static initialization.
INSTANTIATE_TEST_SUITE_P(
    Deliveries, FuncListenerActionsTest,
    testing::Combine(testing::Range<std::size_t>(0, funcPoints().size()),
                     testing::Range<std::size_t>(0, TestSupport::everyListenerAction().size())),
    [](const testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& info) {
        return TestSupport::tableCaseName(funcPoints().at(std::get<0>(info.param)).name) + "_"
               + TestSupport::everyListenerActionName(std::get<1>(info.param));
    });

namespace {

/// The controller of the function "fn" held by the point alone (a listener
/// may let it go): a new constant of node 2 changes the function's graph,
/// which the controller announces.
class FunctionPoint : public TestSupport::EmitterPoint
{
public:
    FunctionPoint()
    {
        // gtest does not run this inner fixture, so its SetUp is called by hand, before anything
        // is looked up in the package.
        m_world.SetUp();
        m_function = FunctionController::fromFunctionBox(FunctionController::FunctionBox(m_world.fn()));
        // Releases the one pointer held here, which ends the controller; a listener may do that in
        // the middle of an announcement.
        drop = [this] { m_function.reset(); };
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_function->changed.connect([heard] { heard(); });
        // The returned function holds a connection, which does not keep the signal alive. It can
        // still be called after the controller is gone and then does nothing.
        return [connection]() mutable { connection.disconnect(); };
    }
    // The counter is raised first, so the values run 0.1, 0.2 and so on, none equal to the one
    // before or to the default 0. An equal value would be refused and nothing would be announced.
    void reach() override { m_world.constant()->setConstantValue(Float1(0.1f * float(++m_calls))); }

private:
    // Makes the fixture usable as a plain member: the using declaration lifts SetUp out of
    // protected access, the two functions pass on protected lookups, and the empty TestBody is
    // needed because the base class leaves it pure.
    struct World : FuncGraphFixture
    {
        using FuncGraphFixture::SetUp;
        Function* fn() const { return function("fn"); }
        FuncNodeController* constant() const { return node(2); }
        void TestBody() override {}
    };

    // Declared before the function pointer and so destroyed after it: the controller goes while
    // the package and services it works on still exist.
    World m_world;
    QSharedPointer<FunctionController> m_function;
    int m_calls = 0;
};

const std::vector<TestSupport::EmitterRow>& functionRows()
{
    // The row holds a factory and not a finished point, so each call starts with a package and a
    // controller of its own, untouched by what an earlier listener did.
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"FunctionController changed", [] { return std::make_unique<FunctionPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(FunctionListenerActionsTest, functionRows);
