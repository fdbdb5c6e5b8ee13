/*
 * Creates package model objects with new, fills in the attributes the caller passes and returns
 * the raw pointer. Attribute values go through setValueNoHistory, and text arriving as QString is
 * first converted by utf8. Two factories build on others: createFunction nests a graph from
 * createFuncGraph, and createFloatOption formats its number for createOption. Uids are stored as
 * given, with no check for duplicates, so the caller must choose them.
 */
#include "mvxdata/content/ContentFactories.h"

#include "core/StringTools.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/CompOutputBridge.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/ParamsArray.h"
#include "mvxdata/content/ParamsArrayCell.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Function.h"

namespace Ptv::MVXData::Content {

namespace {

// Type number that createFunction stores in each new function.
constexpr unsigned int kVoidType = 0x10000;

// Model strings are UTF-8 bytes, so their size can exceed the QString length: "é" is one QString
// unit but two bytes here.
std::string utf8(const QString& text)
{
    return text.toStdString();
}

} // namespace

// The bytes are decoded as UTF-8 and encoded again, and invalid sequences would turn into
// replacement characters, so raw binary must already be text such as Base64. The length is stored
// as passed and not taken from the data, since it describes the bytes before compression.
BinEmbedded* createBinEmbedded(const QByteArray& data, unsigned int length)
{
    auto* embedded = new BinEmbedded();
    embedded->strdata.setValueNoHistory(QString::fromUtf8(data).toStdString());
    embedded->datalength.setValueNoHistory(length);
    return embedded;
}

// A null filter is allowed and gives an object whose identifier keeps its default. Parameters,
// arrays and FX-map graphs are left for the caller to add.
CompFilter* createCompFilter(const std::shared_ptr<const Ptv::MVXData::Desc::Filter>& filter)
{
    auto* compFilter = new CompFilter();
    if (filter)
        compFilter->filter.setValueNoHistory(filter->identifier);
    return compFilter;
}

CompInputBridge* createCompInputBridge(unsigned int entry)
{
    auto* bridge = new CompInputBridge();
    bridge->entry.setValueNoHistory(entry);
    return bridge;
}

CompInstance* createCompInstance(const std::string& path)
{
    auto* instance = new CompInstance();
    instance->path.setValueNoHistory(path);
    return instance;
}

// The type comes before the uid, the reverse of the visit order in CompOutput. Both are unsigned
// int, so swapped arguments compile without a warning.
CompOutput* createCompOutput(unsigned int outputType, unsigned int uid)
{
    auto* output = new CompOutput();
    output->compType.setValueNoHistory(outputType);
    output->uid.setValueNoHistory(uid);
    return output;
}

CompOutputBridge* createCompOutputBridge(unsigned int output)
{
    auto* bridge = new CompOutputBridge();
    bridge->output.setValueNoHistory(output);
    return bridge;
}

// Three unsigned ids are passed here. DataVisitor::getDependencyFileName looks a dependency up by
// uid, not by fileUID or versionUID.
Dependency* createDependency(const std::string& filename, unsigned int uid, const std::string& type,
                             unsigned int fileUID, unsigned int versionUID)
{
    auto* dependency = new Dependency();
    dependency->filename.setValueNoHistory(filename);
    dependency->uid.setValueNoHistory(uid);
    dependency->type.setValueNoHistory(type);
    dependency->fileUID.setValueNoHistory(fileUID);
    dependency->versionUID.setValueNoHistory(versionUID);
    return dependency;
}

ExternalCopy* createExternalCopy(const QString& filename)
{
    auto* copy = new ExternalCopy();
    copy->filename.setValueNoHistory(utf8(filename));
    return copy;
}

FuncGraph* createFuncGraph()
{
    return new FuncGraph();
}

// With a null function the node still gets its uid, while function and type keep their defaults.
FuncNode* createFuncNode(const std::shared_ptr<const Ptv::MVXData::Desc::Function>& function, unsigned int uid)
{
    auto* node = new FuncNode();
    node->uid.setValueNoHistory(uid);
    if (function) {
        node->function.setValueNoHistory(function->identifier);
        // The attribute holds a plain unsigned int, so the value type needs an explicit cast.
        node->type.setValueNoHistory(static_cast<unsigned int>(function->valueType));
    }
    return node;
}

Function* createFunction(const QString& identifier, const QString& description)
{
    auto* function = new Function();
    function->identifier.setValueNoHistory(utf8(identifier));
    function->type.setValueNoHistory(kVoidType);
    if (!description.isEmpty())
        function->attributes.description.setValueNoHistory(utf8(description));
    // Gives the new function an empty graph at once, so callers can add nodes without creating the
    // graph first.
    function->paramValue.setNoHistory(createFuncGraph());
    return function;
}

FxMapGraph* createFxMapGraph(const std::string& name, unsigned int uid)
{
    auto* graph = new FxMapGraph();
    graph->name.setValueNoHistory(name);
    graph->uid.setValueNoHistory(uid);
    return graph;
}

FxMapData* createFxMapData(const std::string& type, unsigned int uid)
{
    auto* data = new FxMapData();
    data->type.setValueNoHistory(type);
    data->uid.setValueNoHistory(uid);
    return data;
}

// Here data precedes uid, and both are unsigned int, so the compiler does not catch a swap.
FxMapNode* createFxMapNode(const std::string& type, unsigned int data, unsigned int uid)
{
    auto* node = new FxMapNode();
    node->type.setValueNoHistory(type);
    node->data.setValueNoHistory(data);
    node->uid.setValueNoHistory(uid);
    return node;
}

Graph* createGraph(const QString& identifier, const QString& description)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory(utf8(identifier));
    // Writes the enabled state explicitly instead of relying on the default of the root.
    graph->root.disabled.setValueNoHistory(false);
    if (!description.isEmpty())
        graph->attributes.description.setValueNoHistory(utf8(description));
    return graph;
}

// The flag is inverted on storing, because the model keeps disabled: enabled = true writes
// disabled = false. The description is already a std::string and is written even when empty,
// unlike in createGraph.
GraphOutput* createGraphOutput(const QString& identifier, unsigned int uid, unsigned int channels,
                               const std::string& description, bool enabled)
{
    auto* output = new GraphOutput();
    output->identifier.setValueNoHistory(utf8(identifier));
    output->uid.setValueNoHistory(uid);
    output->channels.setValueNoHistory(channels);
    output->attributes.description.setValueNoHistory(description);
    output->disabled.setValueNoHistory(!enabled);
    return output;
}

// Groups and packages keep their description directly in desc, whereas graphs and functions keep
// it inside attributes.
Group* createGroup(const QString& identifier, const QString& description)
{
    auto* group = new Group();
    group->identifier.setValueNoHistory(utf8(identifier));
    if (!description.isEmpty())
        group->desc.setValueNoHistory(utf8(description));
    return group;
}

GUIObject* createGUIObject(unsigned int uid, const std::string& guiName, const std::string& type,
                           const std::string& dependency)
{
    auto* object = new GUIObject();
    object->uid.setValueNoHistory(uid);
    object->guiName.setValueNoHistory(guiName);
    object->type.setValueNoHistory(type);
    object->dependency.setValueNoHistory(dependency);
    return object;
}

Option* createOption(const std::string& name, const std::string& value)
{
    auto* option = new Option();
    option->name.setValueNoHistory(name);
    option->value.setValueNoHistory(value);
    return option;
}

// Six significant digits can drop part of a float: 0.1234567 is stored as 0.123457, so reading the
// text back need not give the same number.
Option* createFloatOption(const std::string& name, float value)
{
    return createOption(name, Ptv::Core::StringTools::floatToString<QString>(value, 6).toStdString());
}

Package* createPackage(const QString& identifier, const QString& description)
{
    auto* package = new Package();
    package->identifier.setValueNoHistory(utf8(identifier));
    if (!description.isEmpty())
        package->desc.setValueNoHistory(utf8(description));
    return package;
}

ParamInput* createParamInput(const QString& identifier, unsigned int type, bool isConnectable, unsigned int uid)
{
    auto* input = new ParamInput();
    input->identifier.setValueNoHistory(utf8(identifier));
    input->type.setValueNoHistory(type);
    input->isConnectable.setValueNoHistory(isConnectable);
    input->uid.setValueNoHistory(uid);
    return input;
}

ParamsArray* createParamsArray(const std::string& name, unsigned int uid)
{
    auto* array = new ParamsArray();
    array->name.setValueNoHistory(name);
    array->uid.setValueNoHistory(uid);
    return array;
}

ParamsArrayCell* createParamsArrayCell(unsigned int uid)
{
    auto* cell = new ParamsArrayCell();
    cell->uid.setValueNoHistory(uid);
    return cell;
}

// The test for "scene" is exact, so "Scene" gives a plain Resource. In both cases the type text is
// stored as passed, and a ResourceScene is returned through its Resource base, so callers needing
// the scene class must cast.
Resource* createResourceScene(const QString& identifier, const std::string& type, const std::string& format,
                              unsigned int uid, const QString& filepath)
{
    Resource* resource = type == "scene" ? new ResourceScene() : new Resource();
    resource->identifier.setValueNoHistory(utf8(identifier));
    resource->uid.setValueNoHistory(uid);
    resource->type.setValueNoHistory(type);
    resource->format.setValueNoHistory(format);
    resource->filepath.setValueNoHistory(utf8(filepath));
    return resource;
}

// As in createGraphOutput, enabled is stored inverted as disabled. The first three arguments share
// one type, so their order matters: output, format, mipmaps.
RootOutput* createRootOutput(unsigned int output, unsigned int format, unsigned int mipmaps,
                             const std::string& userTag, bool enabled)
{
    auto* rootOutput = new RootOutput();
    rootOutput->output.setValueNoHistory(output);
    rootOutput->format.setValueNoHistory(format);
    rootOutput->mipmaps.setValueNoHistory(mipmaps);
    rootOutput->userTag.setValueNoHistory(userTag);
    rootOutput->disabled.setValueNoHistory(!enabled);
    return rootOutput;
}

} // namespace Ptv::MVXData::Content
