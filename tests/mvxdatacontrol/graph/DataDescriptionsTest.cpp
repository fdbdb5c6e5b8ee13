/*
 * Checks the texts and variable lists that DataController derives from the data objects of a
 * loaded package. One XML text holds an object for each case, and the fixture loads it anew before
 * each test. The tests pick objects out of the package by class, uid or name and compare the
 * answers with literal texts or with the entries of the description library. Uids tie the tests to
 * the XML, so changing one there means changing it in the tests too. Detached objects and null
 * pointers cover the empty answers.
 */
#include <algorithm>
#include <functional>
#include <ostream>
#include <list>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/SceneMaterialMapEntry.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdata/desc/StaticVariables.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/ObjectDescription.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/FxMapNodeController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include "GraphControllerFixture.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using GraphTest::packageAround;

namespace {

// One graph with a primary entry, two value inputs and an output; input
// and output nodes with and without their graph entry, three bitmap nodes,
// a ghost instance, a blend, a pixel processor and an FX-map node whose
// functions read variables; a folder, a package function and a resource.
const char* const describedContent = R"(
<graph>
  <identifier v="Desc"/>
  <uid v="20"/>
  <attributes><label v="   &#10;"/><description v="  x"/></attributes>
  <paraminputs>
    <paraminput><identifier v="img"/><uid v="30"/><isConnectable v="1"/><type v="1"/><attributes><label v="Image"/></attributes><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="amount"/><uid v="31"/><type v="256"/><defaultValue><constantValueFloat1 v="0.5"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
    <paraminput><identifier v="count"/><uid v="32"/><type v="16"/><defaultValue><constantValueInt32 v="1"/></defaultValue><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <primaryInput v="30"/>
  <graphOutputs>
    <graphoutput><identifier v="out"/><uid v="40"/><attributes><label v="Result"/><description v="The result"/></attributes></graphoutput>
  </graphOutputs>
  <compNodes>
    <compNode>
      <uid v="52"/>
      <compOutputs><compOutput><uid v="62"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compInputBridge><entry v="30"/><parameters/></compInputBridge></compImplementation>
    </compNode>
    <compNode>
      <uid v="56"/>
      <compOutputs><compOutput><uid v="66"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compInputBridge><entry v="99"/><parameters/></compInputBridge></compImplementation>
    </compNode>
    <compNode>
      <uid v="53"/>
      <compImplementation><compOutputBridge><output v="40"/></compOutputBridge></compImplementation>
    </compNode>
    <compNode>
      <uid v="57"/>
      <compImplementation><compOutputBridge><output v="98"/></compOutputBridge></compImplementation>
    </compNode>
    <compNode>
      <uid v="58"/>
      <compOutputs><compOutput><uid v="68"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="bitmap"/><parameters>
        <parameter><name v="bitmapresourcepath"/><paramValue><constantValueString v="pkg:///grain?dependency=1"/></paramValue></parameter>
      </parameters></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="59"/>
      <compOutputs><compOutput><uid v="69"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="bitmap"/><parameters>
        <parameter><name v="bitmapresourcepath"/><paramValue><constantValueString v="pkg:///sub/grain2"/></paramValue></parameter>
      </parameters></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="70"/>
      <compOutputs><compOutput><uid v="80"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="bitmap"/><parameters>
        <parameter><name v="bitmapresourcepath"/><paramValue><constantValueString v="plain"/></paramValue></parameter>
      </parameters></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="71"/>
      <compOutputs><compOutput><uid v="81"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compInstance><path v="pkg:///missing?dependency=1234"/><parameters/></compInstance></compImplementation>
    </compNode>
    <compNode>
      <uid v="50"/>
      <compOutputs><compOutput><uid v="60"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="blend"/><parameters>
        <parameter><name v="opacitymult"/><paramValue><dynamicValue><rootnode v="500"/><paramNodes>
          <paramNode><uid v="500"/><function v="get_float1"/><type v="256"/><funcDatas><funcData><name v="__constant__"/><constantValue><constantValueString v="amount"/></constantValue></funcData></funcDatas></paramNode>
        </paramNodes></dynamicValue></paramValue></parameter>
      </parameters></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="72"/>
      <compOutputs><compOutput><uid v="82"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="pixelprocessor"/><parameters>
        <parameter><name v="perpixel"/><paramValue><dynamicValue><rootnode v="510"/><paramNodes>
          <paramNode><uid v="510"/><function v="get_float1"/><type v="256"/><funcDatas><funcData><name v="__constant__"/><constantValue><constantValueString v="$time"/></constantValue></funcData></funcDatas></paramNode>
        </paramNodes></dynamicValue></paramValue></parameter>
      </parameters></compFilter></compImplementation>
    </compNode>
    <compNode>
      <uid v="73"/>
      <compOutputs><compOutput><uid v="83"/><comptype v="1"/></compOutput></compOutputs>
      <compImplementation><compFilter><filter v="fxmaps"/><parameters/>
        <paramsGraphs>
          <paramsGraph>
            <name v="fx"/>
            <uid v="90"/>
            <rootnode v="91"/>
            <paramsGraphDatas>
              <paramsGraphData><identifier v="q"/><uid v="92"/><type v="paramset"/><parameters>
                <parameter><name v="patternrotation"/><paramValue><dynamicValue><rootnode v="520"/><paramNodes>
                  <paramNode><uid v="520"/><function v="get_float1"/><type v="256"/><funcDatas><funcData><name v="__constant__"/><constantValue><constantValueString v="$depth"/></constantValue></funcData></funcDatas></paramNode>
                </paramNodes></dynamicValue></paramValue></parameter>
                <parameter><name v="unknownparam"/><paramValue><constantValueFloat1 v="1"/></paramValue></parameter>
              </parameters></paramsGraphData>
            </paramsGraphDatas>
            <paramsGraphNodes>
              <paramsGraphNode><uid v="91"/><type v="paramset"/><data v="92"/></paramsGraphNode>
            </paramsGraphNodes>
          </paramsGraph>
        </paramsGraphs>
      </compFilter></compImplementation>
    </compNode>
  </compNodes>
  <baseParameters>
    <parameter><name v="outputsize"/><paramValue><constantValueInt2 v="9 9"/></paramValue></parameter>
  </baseParameters>
  <root><rootOutputs><rootOutput><output v="40"/><format v="0"/><usertag v=""/></rootOutput></rootOutputs></root>
  <mvxpresets/>
</graph>
<group>
  <uid v="10"/>
  <identifier v="Maps"/>
  <desc v="Where maps go"/>
  <content/>
</group>
<function>
  <identifier v="remap"/>
  <uid v="200"/>
  <attributes><label v="Remap"/></attributes>
  <paraminputs>
    <paraminput><identifier v="x"/><uid v="201"/><type v="256"/><defaultWidget><name v=""/><options/></defaultWidget></paraminput>
  </paraminputs>
  <type v="256"/>
  <paramValue>
    <dynamicValue>
      <rootnode v="202"/>
      <paramNodes>
        <paramNode><uid v="202"/><function v="get_float1"/><type v="256"/><funcDatas><funcData><name v="__constant__"/><constantValue><constantValueString v="x"/></constantValue></funcData></funcDatas></paramNode>
      </paramNodes>
    </dynamicValue>
  </paramValue>
</function>
<resource>
  <identifier v="grain"/>
  <uid v="300"/>
  <type v="bitmap"/>
  <attributes><label v="Grain"/></attributes>
  <format v="png"/>
  <filepath v="grain.png"/>
</resource>
<resourceScene>
  <identifier v="mesh"/>
  <uid v="400"/>
  <type v="scene"/>
  <format v="usd"/>
  <filepath v="meshes/mesh.usd"/>
  <sceneMaterialMap>
    <sceneMaterialMapEntry><sceneMaterialName v="Body"/><uvSetMaterialMapList/></sceneMaterialMapEntry>
  </sceneMaterialMap>
</resourceScene>
)";

// Adds searches over the loaded package and short forms of the calls under test to the graph
// fixture. The searches return pointers into the package's own tree, so they are not to be
// deleted, and null when nothing matches.
class DataDescriptionsTest : public GraphTest::GraphFixture
{
protected:
    // The third argument puts a description on the package itself, which the package test reads
    // back.
    void SetUp() override { load(packageAround("described", describedContent, "<desc v=\"Package of described things\"/>")); }

    /// The first object of the class in the package, in tree order, that
    /// passes the test.
    template <typename T>
    T* find(const std::function<bool(const T&)>& test = {}) const
    {
        // Stays null when no object passes; many callers use the result unchecked, so a uid or
        // name missing from the XML crashes the test instead of failing an expectation.
        T* found = nullptr;
        // A std::function and not a plain lambda, because the walk has to hand itself to
        // forEachChild. It captures itself and the result by reference, which is fine as both
        // outlive the call.
        std::function<bool(Ptv::Data::BaseObject*)> walk = [&](Ptv::Data::BaseObject* object) {
            // An empty test accepts the first object of the class, so find<Group>() needs no
            // argument. The cast also accepts classes derived from T.
            if (auto* typed = dynamic_cast<T*>(object); typed && (!test || test(*typed))) {
                found = typed;
                return true;
            }
            // The object is tested before its children, which makes this a depth-first search. The
            // stop signal has to be passed up through each level, hence the check of the result
            // after the children were visited.
            object->forEachChild(walk);
            return found != nullptr; // true ends the walk

        };
        // Starts at the package itself, so the package can be a match as well as anything below
        // it.
        walk(package);
        return found;
    }
    template <typename T>
    T* withUid(std::uint32_t uid) const
    {
        // The class is part of the search: a uid that exists on an object of another class gives
        // null, as withUid<FuncNode>(50) would, since 50 is a compositing node.
        return find<T>([uid](const T& object) { return object.uid.value() == uid; });
    }
    Parameter* parameterNamed(const std::string& name) const
    {
        // Only the first parameter of that name is found. This suits names that occur once in the
        // XML, such as "opacitymult", but not "bitmapresourcepath", which three nodes have.
        return find<Parameter>([&name](const Parameter& parameter) { return parameter.name.value() == name; });
    }
    static ObjectDescription describe(Ptv::Data::BaseObject* object)
    {
        return DataController::getDescription(DataController::ObjectBox(object));
    }
    // Drops the type of each variable and keeps the order, so that expected lists can be written
    // as names alone.
    static std::list<std::string> names(const std::list<std::pair<std::string, int>>& variables)
    {
        std::list<std::string> result;
        for (const auto& variable : variables)
            result.push_back(variable.first);
        return result;
    }
    // Asks the library for the system variables instead of listing them here, so the expectations
    // follow it. The tests pass type 0 where variables of different types are expected together,
    // and 256 to keep only those of that type.
    static std::list<std::string> systemNames(int contextMask, int type)
    {
        std::list<std::string> result;
        for (const auto* variable :
             Ptv::MVXData::Desc::StaticVariables::instance()->variablesFor(contextMask, type))
            result.push_back(variable->name);
        return result;
    }
};

} // namespace

namespace Ptv::MVXDataControl {
// GoogleTest finds this printer by argument-dependent lookup, so it must stand in the namespace of
// ObjectDescription and be declared before the tests that compare records. Without it a failed
// comparison would print the raw bytes of the object or something equally hard to read.
void PrintTo(const ObjectDescription& description, std::ostream* out)
{
    *out << '{' << description.title.toStdString() << " | " << description.help.toStdString() << " | "
         << description.identifier.toStdString() << " | " << description.description.toStdString() << " | "
         << description.label.toStdString() << '}';
}
} // namespace Ptv::MVXDataControl

namespace {

// The braces fill the record by position: title, help, identifier, description, label. Swapping
// two of the strings would still compile. Fields left out are null strings, which Qt compares
// equal to empty ones.
ObjectDescription record(const char* title, const char* help, const QString& identifier = {},
                         const QString& description = {}, const QString& label = {})
{
    return {QString::fromUtf8(title), QString::fromUtf8(help), identifier, description, label};
}

TEST_F(DataDescriptionsTest, PackageItemsAreDescribedByKindAndCleaned)
{
    // The XML label is three spaces and a line feed and comes back empty, while the description
    // keeps its two leading spaces: blank texts are emptied, but others are not trimmed.
    EXPECT_EQ(describe(graph), record("Graph", "A Vessium must contain at least one Graph", "Desc", "  x", {}))
        << "a label of spaces and a line feed is empty; a description with a letter stays";
    EXPECT_EQ(describe(find<Resource>()),
              record("Resource", "<b>Resource</b> refer to imported or embedded resource", "grain", {}, "Grain"));
    EXPECT_EQ(describe(find<Function>()),
              record("Function", "<b>Function</b> is a graph with typed inputs which returns  a typed value", "remap",
                     {}, "Remap"));
    // A folder has no attributes block in the XML; its description comes from its own desc
    // element, and the label stays empty.
    EXPECT_EQ(describe(find<Group>()),
              record("Folder", "<b>Folder</b> help organize the Vessiums within a package", "Maps", "Where maps go"));
    EXPECT_EQ(describe(package), record("Package", "<b>Package</b>. A Package can contain one or several graphs",
                                        "stack.mvx", "Package of described things"));
    EXPECT_EQ(describe(services.packages->getRoot().get()), record("Packages", "Packages"));
    EXPECT_EQ(DataController::getPackagesListDescription(), record("Packages", "Packages"));
}

TEST_F(DataDescriptionsTest, SceneEntriesAreTitledWithTheirMaterialWhileAttached)
{
    SceneMaterialMapEntry* entry = find<SceneMaterialMapEntry>();
    ASSERT_NE(entry, nullptr);
    // The title is the sceneMaterialName of the entry in the XML, not a fixed text for the kind as
    // it is for package items.
    EXPECT_EQ(describe(entry), record("Body", ""));
    // Built on the stack and never put into a scene resource, so it has no parent; the answer must
    // then be the default record, without even a title.
    SceneMaterialMapEntry detached;
    EXPECT_EQ(describe(&detached), ObjectDescription());
}

TEST_F(DataDescriptionsTest, OtherObjectsAndEmptyBoxesGiveEmptyRecords)
{
    // A dependency is a real data object, but of a kind that has no description, so the general
    // lookup has to fall through to the empty record.
    Dependency dependency;
    EXPECT_EQ(describe(&dependency), ObjectDescription());
    EXPECT_EQ(describe(nullptr), ObjectDescription());
    // The lookups for one kind can be called directly, without the box, so each has to accept null
    // by itself.
    EXPECT_EQ(DataController::getCompNodeDescription(nullptr), ObjectDescription());
    EXPECT_EQ(DataController::getParameterDescription(nullptr), ObjectDescription());
    EXPECT_EQ(DataController::getFunctionDescription(nullptr), ObjectDescription());
    EXPECT_EQ(DataController::getSceneMaterialMapEntryDescription(nullptr), ObjectDescription());
}

TEST_F(DataDescriptionsTest, InputAndOutputNodesNameTheirGraphEntryOrAGhost)
{
    // Node 52 refers to entry 30, which the graph also names as its primaryInput, hence the title.
    // Identifier and label are those of the graph's entry, as the node has none of its own.
    const auto input = describe(node(52));
    EXPECT_EQ(input.title, "Primary Input");
    EXPECT_EQ(input.identifier, "img");
    EXPECT_EQ(input.label, "Image");
    // Node 56 refers to entry 99, and the graph has only 30, 31 and 32. The node is still
    // described, but as a ghost with no identifier.
    EXPECT_EQ(describe(node(56)), record("Ghost Input", "This input node has lost its data"));
    EXPECT_EQ(describe(node(53)),
              record("Output", "The <b>Output</b> node represents a color or grayscale output for the graph", "out",
                     "The result", "Result"));
    // The same for outputs: node 57 refers to output 98, while the only graph output is 40.
    EXPECT_EQ(describe(node(57)), record("Ghost Output", "This output node has lost its data"));
}

TEST_F(DataDescriptionsTest, FilterAndInstanceNodesTakeTheLibraryTexts)
{
    const auto bitmap = DataDescAccessor::instance()->getFilters()->getFilter(std::string("bitmap"));
    ASSERT_NE(bitmap, nullptr);
    struct Case
    {
        std::uint32_t uid;
        const char* identifier;
    };
    for (const Case& bitmapCase : {Case{58, "grain"}, Case{59, "grain2"}, Case{70, "plain"}}) {
        const auto description = describe(node(bitmapCase.uid));
        EXPECT_EQ(description.title, QString::fromStdString(bitmap->label));
        EXPECT_EQ(description.help, QString::fromStdString(bitmap->description));
        EXPECT_EQ(description.identifier, bitmapCase.identifier) << bitmapCase.uid;
    }
    const auto ghost = describe(node(71));
    EXPECT_EQ(ghost.title, "Ghost Instance");
    EXPECT_EQ(ghost.help, "Represents a graph which cannot be located in any of the loaded Packages");
    EXPECT_TRUE(ghost.label.isEmpty());
    // The filter description is reached through the compositing node class, so the controller is
    // cast first; a null result would mean that node 71 has no such controller.
    const auto* instance = dynamic_cast<CompNodeController*>(nodeController(71));
    ASSERT_NE(instance, nullptr);
    ASSERT_NE(instance->getFilterDesc(), nullptr);
    EXPECT_EQ(ghost.identifier, QString::fromStdString(instance->getFilterDesc()->label));
}

TEST_F(DataDescriptionsTest, NodesWithoutControllerAndTheirOutputsGiveEmptyRecords)
{
    // A node outside any graph has no controller, and its description is built from one, so both
    // lookups come back empty.
    CompNode detached;
    EXPECT_EQ(describe(&detached), ObjectDescription());
    EXPECT_EQ(DataController::getCompNodeController(&detached), nullptr);

    // Output 60 belongs to the blend node 50. An output has no name in the XML, so its text has to
    // come from the connector controller with the same uid.
    CompOutput* output = withUid<CompOutput>(60);
    ASSERT_NE(output, nullptr);
    const OutputConnectorController* connector = nodeController(50)->getOutputConnectorControllerByUid(60);
    ASSERT_NE(connector, nullptr);
    const auto described = describe(output);
    EXPECT_EQ(described.title, QString::fromStdString(connector->getIdentifier()));
    EXPECT_EQ(described.identifier, described.title);
    // Guards the comparisons above, which two empty strings would also satisfy.
    EXPECT_FALSE(described.title.isEmpty());
}

TEST_F(DataDescriptionsTest, NodeControllerLookupsAnswerByNodeClass)
{
    EXPECT_EQ(DataController::getCompNodeController(node(50)), nodeController(50));
    FxMapNode* fxNode = withUid<FxMapNode>(91);
    ASSERT_NE(fxNode, nullptr);
    FxMapNodeController* fxController = DataController::getFxMapNodeController(fxNode);
    ASSERT_NE(fxController, nullptr);
    // Checks the way back as well: the controller found for the FX-map node must hold that very
    // node, not merely one of the same kind.
    EXPECT_EQ(fxController->getNodeData(), fxNode);
    FuncNode* funcNode = withUid<FuncNode>(500);
    ASSERT_NE(funcNode, nullptr);
    // A function node may have no controller here, and the test accepts that. When there is one,
    // the typed lookup has to return the same object, or null if it is a controller of another
    // class.
    if (NodeController* any = DataController::getAnyFuncNodeController(funcNode)) {
        EXPECT_EQ(any->getNodeData(), funcNode);
        EXPECT_EQ(DataController::getFuncNodeController(funcNode), dynamic_cast<FuncNodeController*>(any));
    }
}

TEST_F(DataDescriptionsTest, FxMapAndFunctionNodesTakeTheirLibraryTexts)
{
    // The set is looked up by the type that node 91 has in the XML, so the expected texts are
    // those of the library and not copies of them.
    const auto set = FxMapNodeController::findParametersSet("paramset");
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(describe(withUid<FxMapNode>(91)),
              record(set->label.c_str(), set->description.c_str()));

    // Node 500 calls get_float1. The title is the library's label for that function, not the name
    // stored in the data.
    const auto funcNode = describe(withUid<FuncNode>(500));
    EXPECT_EQ(funcNode.title, "Get Float");
    EXPECT_FALSE(funcNode.help.isEmpty());
    EXPECT_TRUE(funcNode.identifier.isEmpty()) << "not an instance";
}

TEST_F(DataDescriptionsTest, ParametersAreTaggedWithTheirSetNodeOrGraph)
{
    const auto blend = DataDescAccessor::instance()->getFilters()->getFilter(std::string("blend"));
    const auto* opacity = blend->getMainParametersSet()->getParameter("opacitymult");
    // Passes the parameter's value instead of the parameter, so the lookup has to climb to the
    // owner first. The title is the parameter's label followed by the node's label in brackets.
    // The joined string is a temporary, which lasts until the end of the statement, and record
    // copies it before that.
    EXPECT_EQ(describe(&parameterNamed("opacitymult")->paramValue),
              record((opacity->label + "[" + blend->label + "]").c_str(), opacity->description.c_str()));

    // Parameters of an FX-map node are tagged with the label of their parameter set, not with that
    // of the fxmaps filter around the graph.
    const auto set = FxMapNodeController::findParametersSet("paramset");
    const auto* rotation = set->getParameter("patternrotation");
    EXPECT_EQ(DataController::getParameterDescription(parameterNamed("patternrotation")),
              record((rotation->label + "[" + set->label + "]").c_str(), rotation->description.c_str()));
    // This parameter sits beside "patternrotation" in the same data, but the set does not know its
    // name, so there is no text to give.
    EXPECT_EQ(DataController::getParameterDescription(parameterNamed("unknownparam")), ObjectDescription());

    // "outputsize" stands among the graph's baseParameters and not in a node, so its texts come
    // from the common parameters and the tag is the fixed word Graph.
    const auto* size = DataDescAccessor::instance()->getCommonParameters()->getParameter("outputsize");
    EXPECT_EQ(DataController::getParameterDescription(parameterNamed("outputsize")),
              record((size->label + "[Graph]").c_str(), size->description.c_str()));

    EXPECT_EQ(DataController::getFunctionDescription(withUid<FuncNode>(202)), describe(find<Function>()))
        << "objects inside a package function describe the function";
}

TEST_F(DataDescriptionsTest, VariablesOfAPlainGraphAreItsValueInputsAndTheCommonSystemVariables)
{
    // Node 500 lies in the function that drives the blend's opacity, so it sees the variables of a
    // place inside an ordinary filter node.
    FuncNode* place = withUid<FuncNode>(500);
    ASSERT_NE(place, nullptr);
    // The graph's inputs come first, in the order of the XML; "img" is missing because it is an
    // image entry. The system variables follow in the library's order.
    std::list<std::string> expected{"amount", "count"};
    expected.splice(expected.end(), systemNames(1, 0));
    // Two inputs and eight system variables. The fixed number catches a library that failed to
    // load, where the comparison below could still hold with both system parts empty.
    EXPECT_EQ(expected.size(), 10u);
    EXPECT_EQ(names(DataController::getVisibleVariables(place, 0)), expected);
    EXPECT_EQ(DataController::getVisibleVariables(place, 0).front(), std::make_pair(std::string("amount"), 256));

    // Asking for type 256 keeps "amount" and drops "count", whose type is 16; the system variables
    // are narrowed in the same way.
    std::list<std::string> floats{"amount"};
    floats.splice(floats.end(), systemNames(1, 256));
    EXPECT_EQ(names(DataController::getVisibleVariables(place, 256)), floats);
    // Here the place is the graph itself and the type asked for is 1, the type of "img". The list
    // must still be empty.
    EXPECT_EQ(names(DataController::getVisibleVariables(graph, 1)), std::list<std::string>())
        << "image entries are never variables";
}

TEST_F(DataDescriptionsTest, PixelProcessorsAndFxMapsAddTheirSystemVariables)
{
    // Keeps only names that begin with "$", which none of the inputs in the XML do, so the graph's
    // own variables drop out.
    auto systemPart = [](std::list<std::pair<std::string, int>> variables) {
        std::list<std::string> result;
        for (const auto& variable : variables) {
            if (variable.first.front() == '$')
                result.push_back(variable.first);
        }
        return result;
    };
    // The three places differ only in the node around them: 500 is in the blend, 510 in the pixel
    // processor and 520 in the FX-map.
    const auto plain = systemPart(DataController::getVisibleVariables(withUid<FuncNode>(500), 0));
    auto pixel = systemPart(DataController::getVisibleVariables(withUid<FuncNode>(510), 0));
    auto fxMap = systemPart(DataController::getVisibleVariables(withUid<FuncNode>(520), 0));

    std::list<std::string> pixelExpected = plain;
    pixelExpected.push_back("$pos");
    // The additional names were appended at the end, while the real list may hold them anywhere,
    // so both sides are sorted before comparing.
    pixel.sort();
    pixelExpected.sort();
    EXPECT_EQ(pixel, pixelExpected);

    std::list<std::string> fxExpected = plain;
    // An FX-map adds four names to the plain list, among them the "$pos" that a pixel processor
    // adds too.
    for (const char* name : {"$depth", "$depthpow2", "$number", "$pos"})
        fxExpected.push_back(name);
    fxMap.sort();
    fxExpected.sort();
    EXPECT_EQ(fxMap, fxExpected);
    // The expected lists are built from the plain one, so a name wrongly present in all three
    // would pass the comparisons above; this looks for it directly.
    for (const auto& list : {plain, pixel, fxMap})
        EXPECT_EQ(std::count(list.begin(), list.end(), "$inheritedsizelog2"), 0);

    // Without sorting this time, so the order counts too: the graph's float input, then the system
    // variables for mask 3, where the plain graph used mask 1.
    std::list<std::string> fxFloats{"amount"};
    fxFloats.splice(fxFloats.end(), systemNames(3, 256));
    EXPECT_EQ(names(DataController::getVisibleVariables(withUid<FuncNode>(520), 256)), fxFloats);
    // Node 520 is several levels down, inside a parameter of the FX-map's data, so the search has
    // to climb past these to the graph. Node 500 has no FX-map above it and gives null.
    EXPECT_EQ(DataController::getParentFxMapGraph(withUid<FuncNode>(520)), find<FxMapGraph>());
    EXPECT_EQ(DataController::getParentFxMapGraph(withUid<FuncNode>(500)), nullptr);
}

TEST_F(DataDescriptionsTest, PackageFunctionsShowTheirOwnInputsAndDetachedPlacesNothing)
{
    // Node 202 is in the package function "remap", whose only input is "x". The inputs of the
    // graph beside it must not show, which the count of "amount" checks.
    const auto inFunction = DataController::getVisibleVariables(withUid<FuncNode>(202), 0);
    // front() on an empty list is undefined, so the test has to stop here if nothing is visible.
    ASSERT_FALSE(inFunction.empty());
    EXPECT_EQ(inFunction.front(), std::make_pair(std::string("x"), 256));
    EXPECT_EQ(std::count_if(inFunction.begin(), inFunction.end(),
                            [](const auto& variable) { return variable.first == "amount"; }),
              0);

    // A node with no parent belongs to neither a graph nor a function, so not even the system
    // variables are listed; null gives the same empty answer.
    FuncNode detached;
    EXPECT_TRUE(DataController::getVisibleVariables(&detached, 0).empty());
    EXPECT_TRUE(DataController::getVisibleVariables(nullptr, 0).empty());
}

} // namespace
