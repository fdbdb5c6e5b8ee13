// Which object each list and union of the package model creates for an XML
// element name while a package is read.

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "data/ContainerListBase.h"
#include "data/ContainerUnionBase.h"
#include "mvxdata/content/CompImplementation.h"
#include "mvxdata/content/Content.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"

namespace {

using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;

/// A container that creates children, reached from a fresh owner.
struct Container
{
    // Becomes part of the test name and has no effect on the lookup.
    const char* label;
    // Returns a new object that the caller must delete, or null when the container knows no such
    // element name.
    std::function<BaseObject*(QStringView)> create;
};

// Owner is given by the caller, while Class is deduced from the member pointer. They are separate
// because a pointer to an inherited member has the type of the base class that declares it, and
// such a member must still be reached through the derived owner.
template <typename Owner, typename Class, typename Member>
Container member(const char* label, Member Class::*field)
{
    // Only the member pointer is captured, so the container can be copied into many rows without
    // keeping an owner alive.
    return {label, [field](QStringView name) -> BaseObject* {
                // A new owner is built for each call and destroyed on return. The created child
                // therefore has to stand on its own, which the test confirms by expecting no
                // parent.
                Owner owner;
                // Seen as the common base, so that the kind of container is found at run time and
                // one template serves both lists and unions.
                const BaseObject& container = owner.*field;
                if (const auto* list = dynamic_cast<const Ptv::Data::ContainerListBase*>(&container))
                    return list->createChild(name);
                // The cast to a reference throws std::bad_cast if the member is neither a list nor
                // a union. A wrong row in the table thus ends in a failed test and not in a null
                // dereference.
                return dynamic_cast<const Ptv::Data::ContainerUnionBase&>(container).createChild(name);
            }};
}

// For a class that is itself the container, so there is no member to reach. The temporary lives
// only until createChild has returned.
template <typename T>
Container standalone(const char* label)
{
    return {label, [](QStringView name) -> BaseObject* { return T().createChild(name); }};
}

// A row pairs a container with an element name. When created is null, isExpected stays empty and
// must not be called, since calling an empty std::function throws.
struct CreateCase
{
    Container container;
    const char* element;
    /// Element name of what is created; null when nothing is.
    const char* created;
    /// Checks the dynamic class of what is created.
    std::function<bool(const BaseObject*)> isExpected;
};

// Prints the element name alone; the container already appears in the test name through its label.
void PrintTo(const CreateCase& entry, std::ostream* out)
{
    *out << entry.element;
}

// Compares the exact dynamic class: an object of a class derived from T does not pass, as it would
// with dynamic_cast. The object must not be null, because typeid on a dereferenced null pointer
// throws std::bad_typeid.
template <typename T>
std::function<bool(const BaseObject*)> is()
{
    return [](const BaseObject* object) { return typeid(*object) == typeid(T); };
}

// These constants are initialized at run time in the order they are written, and createCases
// copies them. They must stay above that table, or its rows would copy containers that are not yet
// constructed.
const Container commonParameterOverrides = member<Graph>("Graph.baseParameterOverrides", &Graph::baseParameterOverrides);
const Container instanceParameters = member<CompInstance>("CompInstance.parameters", &CompInstance::parameters);
const Container filterParameters = member<CompFilter>("CompFilter.parameters", &CompFilter::parameters);
const Container inputParameters = member<CompInputBridge>("CompInputBridge.parameters", &CompInputBridge::parameters);
const Container graphParameters = member<Graph>("Graph.baseParameters", &Graph::baseParameters);
const Container dataParameters = member<FxMapData>("FxMapData.parameters", &FxMapData::parameters);
const Container cellParameters = member<ParamsArrayCell>("ParamsArrayCell.parameters", &ParamsArrayCell::parameters);
const Container nodeOutputs = member<CompNode>("CompNode.compOutputs", &CompNode::compOutputs);
const Container nodes = member<Graph>("Graph.compNodes", &Graph::compNodes);
const Container guiConnections = member<CompNode>("CompNode.guiConnections", &CompNode::guiConnections);
const Container connections = member<CompNode>("CompNode.connections", &CompNode::connections);
// The label spells the name differently from the C++ member. That is harmless, because the lookup
// goes through the member pointer and the label is only text.
const Container graphInputs = member<Graph>("Graph.paraminputs", &Graph::paramInputs);
const Container functionInputs = member<Function>("Function.paraminputs", &Function::paramInputs);
const Container graphOutputs = member<Graph>("Graph.graphOutputs", &Graph::graphOutputs);
const Container presets = member<Graph>("Graph.mvxpresets", &Graph::presets);
const Container optionsByGraph = member<UVSetMaterialMap>("UVSetMaterialMap.optionsByGraph", &UVSetMaterialMap::optionsByGraph);
const Container bridgings = member<CompInstance>("CompInstance.outputBridgings", &CompInstance::outputBridgings);
const Container presetInputs = member<Preset>("Preset.presetinputs", &Preset::presetInputs);
const Container rootOutputs = member<Root>("Root.rootOutputs", &Root::rootOutputs);
const Container routing = member<CompNode>("CompNode.internalRouting", &CompNode::internalRouting);
const Container sceneMaterials = member<ResourceScene>("ResourceScene.sceneMaterialMap", &ResourceScene::sceneMaterialMap);
const Container uvSetMaps = member<SceneMaterialMapEntry>("SceneMaterialMapEntry.uvSetMaterialMapList",
                                   &SceneMaterialMapEntry::uvSetMaterialMapList);
const Container inputValues = member<CompNode>("CompNode.inputValues", &CompNode::inputValues);
const Container paramsArrays = member<CompFilter>("CompFilter.paramsArrays", &CompFilter::paramsArrays);
const Container paramsGraphs = member<CompFilter>("CompFilter.paramsGraphs", &CompFilter::paramsGraphs);
const Container fxDatas = member<FxMapGraph>("FxMapGraph.paramsGraphDatas", &FxMapGraph::paramsGraphDatas);
const Container fxNodes = member<FxMapGraph>("FxMapGraph.paramsGraphNodes", &FxMapGraph::paramsGraphNodes);
const Container arrayCells = member<ParamsArray>("ParamsArray.paramsArrayCells", &ParamsArray::paramsArrayCells);
const Container uvEntries = member<UVSetMaterialMap>("UVSetMaterialMap.entries", &UVSetMaterialMap::entries);
// Accepts four element names, each creating a different class. The names compNode and
// compInputValue, which other containers of a node or graph accept, must give null here.
const Container implementation = member<CompNode>("CompNode.compImplementation", &CompNode::compImplementation);
const Container source = member<Resource>("Resource.source", &Resource::source);
const Container funcDatas = member<FuncNode>("FuncNode.funcDatas", &FuncNode::funcDatas);
const Container funcNodes = member<FuncGraph>("FuncGraph.paramNodes", &FuncGraph::paramNodes);
const Container funcGuiObjects = member<FuncGraph>("FuncGraph.GUIObjects", &FuncGraph::guiObjects);
const Container graphGuiObjects = member<Graph>("Graph.GUIObjects", &Graph::guiObjects);
// Takes constants only: dynamicValue must give null here, although the value of a parameter
// accepts it.
const Container defaultValue = member<ParamInput>("ParamInput.defaultValue", &ParamInput::defaultValue);
// Takes the constants and also dynamicValue, for which a FuncGraph is created. The element name
// and the class name are unrelated there, so the table checks both.
const Container paramValue = member<Parameter>("Parameter.paramValue", &Parameter::paramValue);
const Container funcConstant = member<FuncData>("FuncData.constantValue", &FuncData::constantValue);
const Container options = member<Graph>("Graph.options", &Graph::options);
// Creates the same Option class under the same element name as the options of a graph.
const Container featureVersions = member<Package>("Package.featureVersions", &Package::featureVersions);
const Container dependencies = member<Package>("Package.dependencies", &Package::dependencies);
const Container packageContent = member<Package>("Package.content", &Package::content);
// Shares element names with the package content, including group itself, which is what lets
// folders nest.
const Container folderContent = member<Group>("Group.content", &Group::content);
const Container packages = member<PackagesList>("PackagesList.content", &PackagesList::content);
const Container metadata = member<Graph>("Graph.metadata", &Graph::metadata);
// The label uses the name tree while the member is called children. The name tree is no element
// that the metadata list creates, as a row below checks.
const Container treeChildren = member<TreeList>("TreeList.tree", &TreeList::children);

// Most rows expect an object; those with nullptr pin down how strictly names are matched. The
// lookup must compare the whole name and its case: for the nodes of a graph, compNode creates a
// node, while CompNode, compnode and compNode with a trailing space create nothing. Plural forms
// such as parameters or options, which resemble the name of the list, are refused as well.
const CreateCase createCases[] = {
    {commonParameterOverrides, "baseParameterOverride", "baseParameterOverride", is<CommonParameterOverride>()},
    {instanceParameters, "parameter", "parameter", is<Parameter>()},
    {filterParameters, "parameter", "parameter", is<Parameter>()},
    {inputParameters, "parameter", "parameter", is<Parameter>()},
    {graphParameters, "parameter", "parameter", is<Parameter>()},
    {dataParameters, "parameter", "parameter", is<Parameter>()},
    {cellParameters, "parameter", "parameter", is<Parameter>()},
    {graphParameters, "parameters", nullptr, {}},
    {nodeOutputs, "compOutput", "compOutput", is<CompOutput>()},
    {nodes, "compNode", "compNode", is<CompNode>()},
    {nodes, "CompNode", nullptr, {}},
    {nodes, "compnode", nullptr, {}},
    {nodes, "compNode ", nullptr, {}},
    {guiConnections, "connection", "connection", is<Connection>()},
    {connections, "connection", "connection", is<Connection>()},
    {graphInputs, "paraminput", "paraminput", is<ParamInput>()},
    {functionInputs, "paraminput", "paraminput", is<ParamInput>()},
    {functionInputs, "paramInput", nullptr, {}},
    {graphOutputs, "graphoutput", "graphoutput", is<GraphOutput>()},
    {presets, "mvxpreset", "mvxpreset", is<Preset>()},
    {presets, "mvxpresets", nullptr, {}},
    {optionsByGraph, "optionsByUrlMapEntry", "optionsByUrlMapEntry", is<OptionsByUrlMapEntry>()},
    {standalone<OptionsByUrlMap>("OptionsByUrlMap"), "optionsByUrlMapEntry", "optionsByUrlMapEntry",
     is<OptionsByUrlMapEntry>()},
    {bridgings, "outputBridging", "outputBridging", is<OutputBridging>()},
    {presetInputs, "presetinput", "presetinput", is<PresetInput>()},
    {rootOutputs, "rootOutput", "rootOutput", is<RootOutput>()},
    {routing, "routing", "routing", is<Routing>()},
    {sceneMaterials, "sceneMaterialMapEntry", "sceneMaterialMapEntry", is<SceneMaterialMapEntry>()},
    {uvSetMaps, "uvSetMaterialMap", "uvSetMaterialMap", is<UVSetMaterialMap>()},
    {inputValues, "compInputValue", "compInputValue", is<CompInputValue>()},
    {paramsArrays, "paramsArray", "paramsArray", is<ParamsArray>()},
    {paramsGraphs, "paramsGraph", "paramsGraph", is<FxMapGraph>()},
    {fxDatas, "paramsGraphData", "paramsGraphData", is<FxMapData>()},
    {fxNodes, "paramsGraphNode", "paramsGraphNode", is<FxMapNode>()},
    {arrayCells, "paramsArrayCell", "paramsArrayCell", is<ParamsArrayCell>()},
    {uvEntries, "uvSetMaterialMapEntry", "uvSetMaterialMapEntry", is<UVSetMaterialMapEntry>()},
    {implementation, "compFilter", "compFilter", is<CompFilter>()},
    {implementation, "compInstance", "compInstance", is<CompInstance>()},
    {implementation, "compInputBridge", "compInputBridge", is<CompInputBridge>()},
    {implementation, "compOutputBridge", "compOutputBridge", is<CompOutputBridge>()},
    {implementation, "compInputValue", nullptr, {}},
    {implementation, "compNode", nullptr, {}},
    {source, "externalcopy", "externalcopy", is<ExternalCopy>()},
    {source, "binembedded", "binembedded", is<BinEmbedded>()},
    {source, "binEmbedded", nullptr, {}},
    {funcDatas, "funcData", "funcData", is<FuncData>()},
    {funcNodes, "paramNode", "paramNode", is<FuncNode>()},
    {funcGuiObjects, "GUIObject", "GUIObject", is<GUIObject>()},
    {graphGuiObjects, "GUIObject", "GUIObject", is<GUIObject>()},
    {graphGuiObjects, "guiobject", nullptr, {}},
    {defaultValue, "constantValueString", "constantValueString", is<ConstantValueString>()},
    {defaultValue, "constantValueBool", "constantValueBool", is<ConstantValueBool>()},
    {defaultValue, "constantValueInt32", "constantValueInt32", is<ConstantValueInt32>()},
    {defaultValue, "constantValueFloat", "constantValueFloat", is<ConstantValueFloat>()},
    {defaultValue, "constantValueFloat1", "constantValueFloat1", is<ConstantValueFloat1>()},
    {defaultValue, "constantValueFloat2", "constantValueFloat2", is<ConstantValueFloat2>()},
    {defaultValue, "constantValueFloat3", "constantValueFloat3", is<ConstantValueFloat3>()},
    {defaultValue, "constantValueFloat4", "constantValueFloat4", is<ConstantValueFloat4>()},
    {defaultValue, "constantValueInt1", "constantValueInt1", is<ConstantValueInt1>()},
    {defaultValue, "constantValueInt2", "constantValueInt2", is<ConstantValueInt2>()},
    {defaultValue, "constantValueInt3", "constantValueInt3", is<ConstantValueInt3>()},
    {defaultValue, "constantValueInt4", "constantValueInt4", is<ConstantValueInt4>()},
    {defaultValue, "dynamicValue", nullptr, {}},
    {defaultValue, "ConstantValueBool", nullptr, {}},
    {funcConstant, "constantValueInt2", "constantValueInt2", is<ConstantValueInt2>()},
    {paramValue, "dynamicValue", "dynamicValue", is<FuncGraph>()},
    {paramValue, "constantValueFloat3", "constantValueFloat3", is<ConstantValueFloat3>()},
    {paramValue, "constantValueString", "constantValueString", is<ConstantValueString>()},
    {paramValue, "paramValue", nullptr, {}},
    {options, "option", "option", is<Option>()},
    {featureVersions, "option", "option", is<Option>()},
    {options, "options", nullptr, {}},
    {dependencies, "dependency", "dependency", is<Dependency>()},
    {packageContent, "group", "group", is<Group>()},
    {packageContent, "resource", "resource", is<Resource>()},
    {packageContent, "resourceScene", "resourceScene", is<ResourceScene>()},
    {packageContent, "graph", "graph", is<Graph>()},
    {packageContent, "function", "function", is<Function>()},
    {packageContent, "Graph", nullptr, {}},
    {packageContent, "compNode", nullptr, {}},
    {folderContent, "graph", "graph", is<Graph>()},
    {folderContent, "group", "group", is<Group>()},
    {packages, "package", "package", is<Package>()},
    {metadata, "treelist", "treelist", is<TreeList>()},
    {metadata, "treestr", "treestr", is<TreeValueStr>()},
    {metadata, "treeurl", "treeurl", is<TreeValueUrl>()},
    {metadata, "treeStr", nullptr, {}},
    {metadata, "tree", nullptr, {}},
    {treeChildren, "treestr", "treestr", is<TreeValueStr>()},
};

// Adds nothing to the base class; it exists to give the suite its name, which the plain tests
// below do not share as a fixture.
class CreateChild : public testing::TestWithParam<CreateCase>
{
};

TEST_P(CreateChild, CreatesTheItemOfTheName)
{
    const CreateCase& entry = GetParam();
    const QString element = QString::fromUtf8(entry.element);
    // The caller owns what createChild returns, and the unique_ptr deletes it also when an
    // assertion leaves the test early.
    std::unique_ptr<BaseObject> created(entry.container.create(element));
    // Returning here also keeps the empty isExpected of such rows from being called.
    if (!entry.created) {
        EXPECT_EQ(created, nullptr);
        return;
    }
    // An assertion and not an expectation, because the lines below dereference the pointer.
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->xmlName().name, QString::fromUtf8(entry.created));
    // Checked apart from the name, since the two can differ: paramsGraph, for instance, has to
    // create an FxMapGraph.
    EXPECT_TRUE(entry.isExpected(created.get()));
    // createChild only makes the object and does not insert it. The owner is already destroyed at
    // this point, so a parent that was set would be a dangling pointer.
    EXPECT_EQ(created->parent(), nullptr);
    // A new object counts as undefined until something is read or set in it.
    EXPECT_FALSE(created->isDefined());
}

INSTANTIATE_TEST_SUITE_P(Content, CreateChild, testing::ValuesIn(createCases),
                         [](const testing::TestParamInfo<CreateCase>& info) {
                             // The index comes first and keeps names unique whatever the label and
                             // element are. The row for compNode in the nodes of a graph has index
                             // 9 and becomes 9_Graph_compNodes_compNode.
                             std::string name = std::to_string(info.index) + "_" + info.param.container.label + "_"
                                 + info.param.element;
                             for (char& c : name) {
                                 // GoogleTest allows only letters, digits and underscores in these
                                 // names, while each label made from a member holds a dot and one
                                 // element ends in a space. The cast is needed because isalnum is
                                 // undefined for negative char values.
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             }
                             return name;
                         });

// Creating a function must not create its function graph along with it; the graph is absent until
// something sets it.
TEST(CreateChild, FunctionFromTheContentListHasNoFunctionGraph)
{
    // The temporary Content is gone after this statement, while the created function lives on in
    // the unique_ptr.
    std::unique_ptr<BaseObject> created(Content().createChild(u"function"));
    auto* function = dynamic_cast<Function*>(created.get());
    ASSERT_NE(function, nullptr);
    // A null child means that the value is present as a member but holds nothing yet.
    EXPECT_EQ(function->paramValue.child(), nullptr);
    EXPECT_EQ(function->type.value(), 0u);
}

// Checks that the members point back to the very object that was returned. They hold the address
// of their owner, so a scene that was built elsewhere and copied without binding them again would
// fail here.
TEST(CreateChild, SceneFromTheContentListHasItsSceneMembersBound)
{
    std::unique_ptr<BaseObject> created(Content().createChild(u"resourceScene"));
    auto* scene = dynamic_cast<ResourceScene*>(created.get());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->isUdim.parent(), scene);
    EXPECT_EQ(scene->sceneMaterialMap.parent(), scene);
    // The identifier is checked beside the two scene members, so that binding those does not come
    // at the cost of the others.
    EXPECT_EQ(scene->identifier.parent(), scene);
    // Besides being bound, the members must start from their defaults: false and an empty list.
    EXPECT_FALSE(scene->isUdim.value());
    EXPECT_TRUE(scene->sceneMaterialMap.empty());
}

} // namespace
