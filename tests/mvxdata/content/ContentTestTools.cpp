/*
 * Gives the content tests their sample data and the means to turn objects into XML and back. The
 * builders nest: buildFullPackage calls buildGraph, buildFunction, buildEmbeddedResource and
 * buildScene, which in turn use the small fill and make helpers. Objects are created with new and
 * handed to a list or value holder, after which the raw pointer serves only for further filling.
 * References between objects are plain uid numbers or paths, so a number changed in one place must
 * be changed wherever it is referred to. Many samples pair a richly filled object with a nearly
 * empty one, so that set and unset members both occur.
 */
#include "ContentTestTools.h"

#include <QRegularExpression>

#include "data/ContainerStruct.h"
#include "data/XmlDataReader.h"
#include "data/XmlDataWriter.h"
#include "mvxdata/content/EmbeddedData.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/TreeList.h"
#include "mvxdata/content/TreeValueStr.h"
#include "mvxdata/content/TreeValueUrl.h"

namespace ContentTest {

using namespace Ptv::MVXData::Content;
using Ptv::Data::Vec;

// Returns the document as the writer produced it, with any XML declaration and whitespace;
// writeXml builds on it when only the element matters. The writer fills the local array through
// the pointer it was given.
QByteArray writeDocument(const Ptv::Data::BaseObject& object)
{
    QByteArray bytes;
    Ptv::Data::XmlDataWriter writer(&bytes);
    writer.writeDocument(&object);
    return bytes;
}

// Gives the element text without the declaration, so expected strings in tests can start at the
// root element. A declaration followed by a newline and <group/> comes back as <group/>.
QString writeXml(const Ptv::Data::BaseObject& object)
{
    QString text = QString::fromUtf8(writeDocument(object));
    const qsizetype end = text.indexOf(QLatin1String("?>"));
    // Both conditions are needed. Without the first, a "?>" further inside an undeclared document
    // would cut off its beginning; without the second, end would be -1 and one character would be
    // removed.
    if (text.startsWith(QLatin1String("<?xml")) && end >= 0)
        text.remove(0, end + 2);
    return text.trimmed();
}

// Returns the reader's own code, or -1 if the object is not a ContainerStruct and so cannot be
// read into. In that case nothing is parsed and error keeps its former content.
int readXml(const QString& document, Ptv::Data::BaseObject& object, QString* error)
{
    auto* structure = dynamic_cast<Ptv::Data::ContainerStruct*>(&object);
    if (!structure)
        return -1;
    Ptv::Data::XmlDataReader reader(document);
    const int code = reader.read(structure);
    // The text is copied whatever the code is, so a string reused by the caller does not keep the
    // message of an earlier read.
    if (error)
        *error = reader.errorString();
    return code;
}

// Removes whitespace that stands alone between two tags, so indented and compact forms compare
// equal: "<a>\n  <b/>\n</a>" becomes "<a><b/></a>". Text holding other characters keeps its
// spaces, but an element text made of whitespace only is dropped too.
QString withoutIndentation(const QString& text)
{
    // Static, so the pattern is built on the first call and reused afterwards.
    static const QRegularExpression between(QStringLiteral(">\\s+<"));
    QString result = text;
    result.replace(between, QStringLiteral("><"));
    return result.trimmed();
}

namespace {

// Appends the item and returns it with its concrete type, which the list's base interface would
// lose. That lets callers create, attach and then fill an item through one pointer, which they
// must not delete.
template <typename T>
T* add(Ptv::Data::ContainerListBase& list, T* item)
{
    list.pushBackNoHistory(item);
    return item;
}

// Returns an option that belongs to nobody yet; callers push it into a list straight away.
Option* option(const char* name, const char* value)
{
    auto* result = new Option;
    result->name.setValueNoHistory(name);
    result->value.setValueNoHistory(value);
    return result;
}

// Fills the attributes with fixed sample values; only the label varies, to tell the owners apart.
void fillAttributes(Attributes& attributes, const char* label)
{
    attributes.category.setValueNoHistory("Material/Wood");
    attributes.label.setValueNoHistory(label);
    attributes.author.setValueNoHistory("Kestrune tests");
    attributes.authorURL.setValueNoHistory("https://example.org/author");
    attributes.tags.setValueNoHistory("wood;plank");
    // Holds an ampersand, angle brackets and quotes, which must be escaped in XML and come back
    // unchanged.
    attributes.description.setValueNoHistory("Grain & knots <b>bold</b> \"quoted\"");
    attributes.usertags.setValueNoHistory("mine");
    std::string data;
    unsigned int length = 0;
    // The size 20 counts the escape as one byte plus the 19 characters after it. Text and length
    // come from the same call and have to be stored together, as the length describes this data.
    EmbeddedData::encode(QByteArray("\x89PNG fake icon bytes", 20), data, length);
    attributes.icon.datalength.setValueNoHistory(length);
    attributes.icon.format.setValueNoHistory("png");
    attributes.icon.strdata.setValueNoHistory(data);
    attributes.hideInLibrary.setValueNoHistory(true);
    // These three numbers are exact in binary, so no rounding can blur a comparison.
    attributes.physicalSize.setValueNoHistory(Vec<float, 3>(100.5f, 200.f, 0.25f));
}

// Makes a small tree with a nested list, an empty list, a URL value and a string value. New items
// are created on each call, so several trees can be filled without sharing nodes.
void fillTree(Tree& tree)
{
    auto* group = add(tree, new TreeList);
    group->name.setValueNoHistory("sceneInfo");
    auto* version = add(group->children, new TreeValueStr);
    version->name.setValueNoHistory("version");
    version->value.setValueNoHistory("3");
    auto* empty = add(tree, new TreeList);
    empty->name.setValueNoHistory("empty group");
    auto* url = add(tree, new TreeValueUrl);
    url->name.setValueNoHistory("link");
    url->value.setValueNoHistory("pkg:///Maps/Wood?dependency=7");
    // Has the same name as the first list and no value: equal names must be kept side by side, so
    // entries cannot be looked up by name alone.
    auto* twin = add(tree, new TreeValueStr);
    twin->name.setValueNoHistory("sceneInfo");
}

// Only the x position varies between callers; the other layout values are the same everywhere.
void fillLayout(GUILayout& layout, float x)
{
    layout.gpos.setValueNoHistory(Vec<float, 3>(x, -32.5f, 1.f));
    layout.docked.setValueNoHistory(true);
    layout.dockDistance.setValueNoHistory(Vec<float, 2>(0.5f, 0.25f));
    layout.size.setValueNoHistory(Vec<float, 2>(128.f, 96.f));
}

// Builds a GUI object with its members filled, returned without an owner. The caller picks a uid
// that is free in the sample package.
GUIObject* guiObject(unsigned int uid, const char* type)
{
    auto* object = new GUIObject;
    object->type.setValueNoHistory(type);
    object->options.pushBackNoHistory(option("color", "0.1 0.2 0.3"));
    object->dependency.setValueNoHistory("1001");
    fillLayout(object->guiLayout, 10.f);
    // The line break is deliberate test data: in an XML attribute a raw newline is read back as a
    // space, so it survives there only as a character reference.
    object->guiName.setValueNoHistory("A comment\nover two lines");
    object->uid.setValueNoHistory(uid);
    object->title.setValueNoHistory("Title");
    // 0.1, 0.2 and 0.3 have no exact float form, so reading them back equal needs enough digits in
    // the text.
    object->frameColor.setValueNoHistory(Vec<float, 4>(0.1f, 0.2f, 0.3f, 1.f));
    object->isTitleVisible.setValueNoHistory(true);
    object->isFrameVisible.setValueNoHistory(true);
    object->descriptionMarkupType.setValueNoHistory("html");
    return object;
}

// Wraps a value in a constant of class C and puts that into a new parameter. C must be named by
// the caller, while V is deduced from the argument and has to suit C's setter.
template <typename C, typename V>
Parameter* constantParameter(const char* name, const V& value)
{
    auto* parameter = new Parameter;
    parameter->name.setValueNoHistory(name);
    auto* constant = new C;
    constant->setValueNoHistory(value);
    parameter->paramValue.setNoHistory(constant);
    return parameter;
}

// Builds a two-node function and uses three consecutive uids: functionGraph(5001) gives the
// constant node 5001, the root node 5002 and the comment 5003. Callers must leave that range free,
// which is why they start at 5001, 7301 and 9101.
FuncGraph* functionGraph(unsigned int firstUid)
{
    auto* graph = new FuncGraph;
    // Names the second node before it exists; this works because the root is stored as a uid, not
    // as a pointer.
    graph->rootNode.setValueNoHistory(firstUid + 1);
    auto* constant = add(graph->paramNodes, new FuncNode);
    constant->uid.setValueNoHistory(firstUid);
    constant->function.setValueNoHistory("const_float1");
    constant->type.setValueNoHistory(256);
    auto* data = add(constant->funcDatas, new FuncData);
    data->name.setValueNoHistory("__constant__");
    auto* value = new ConstantValueFloat;
    value->setValueNoHistory(0.1f);
    data->constantValue.setNoHistory(value);
    // A data entry with a name but no constant, next to the filled one above, covers the empty
    // value holder.
    auto* emptyData = add(constant->funcDatas, new FuncData);
    emptyData->name.setValueNoHistory("unset");
    auto* output = add(graph->paramNodes, new FuncNode);
    output->uid.setValueNoHistory(firstUid + 1);
    output->userId.setValueNoHistory("result");
    output->disabled.setValueNoHistory(1);
    output->function.setValueNoHistory("mul");
    output->type.setValueNoHistory(256);
    auto* connection = add(output->connections, new Connection);
    connection->identifier.setValueNoHistory("a");
    // Points back to the constant node, so the root takes its input from the first node. No output
    // uid is set on this connection, unlike the one in buildGraph.
    connection->connRef.setValueNoHistory(firstUid);
    fillLayout(output->guiLayout, 48.f);
    graph->guiObjects.pushBackNoHistory(guiObject(firstUid + 2, "COMMENT"));
    graph->options.pushBackNoHistory(option("export", "1"));
    return graph;
}

// Sets only the identifying members and returns the input unattached; anything beyond that is up
// to the caller.
ParamInput* paramInput(const char* identifier, unsigned int uid, unsigned int type)
{
    auto* input = new ParamInput;
    input->identifier.setValueNoHistory(identifier);
    input->uid.setValueNoHistory(uid);
    input->type.setValueNoHistory(type);
    return input;
}

// Unlike paramInput, this attaches the new node to the graph at once, so callers only fill it and
// must not add it again.
CompNode* node(Graph& graph, unsigned int uid)
{
    auto* result = add(graph.compNodes, new CompNode);
    result->uid.setValueNoHistory(uid);
    return result;
}

// Builds the main sample graph, with uids grouped by kind: nodes from 1001, graph inputs from
// 2001, graph outputs from 3001 and node outputs from 4001. The links follow these numbers; for
// instance, node 1001 takes its input from output 4002 of node 1002.
Graph* buildGraph()
{
    auto* graph = new Graph;
    graph->identifier.setValueNoHistory("Wood");
    graph->uid.setValueNoHistory(1000);
    graph->graphType.setValueNoHistory("material");
    fillAttributes(graph->attributes, "Wood material");

    // The variable name is legal, since override is special only in a member function declaration.
    auto* override = add(graph->baseParameterOverrides, new CommonParameterOverride);
    override->identifier.setValueNoHistory("outputsize");
    override->defaultRelativeTo.setValueNoHistory(0);
    auto* overrideValue = new ConstantValueInt2;
    overrideValue->setValueNoHistory(Vec<int, 2>(11, 11));
    override->defaultValue.setNoHistory(overrideValue);

    // Inputs: an image input with usages and one value input with every member.
    auto* image = add(graph->paramInputs, paramInput("basecolor_in", 2001, 1));
    auto* usage = add(image->usages, new Usage);
    usage->components.setValueNoHistory("RGBA");
    usage->name.setValueNoHistory("baseColor");
    usage->colorSpace.setValueNoHistory("sRGB");
    image->isConnectable.setValueNoHistory(true);
    auto* tint = add(graph->paramInputs, paramInput("tint", 2002, 2048));
    tint->attributes.label.setValueNoHistory("Tint");
    tint->disabled.setValueNoHistory(true);
    auto* tintDefault = new ConstantValueFloat4;
    tintDefault->setValueNoHistory(Vec<float, 4>(1.f, 0.5f, 0.25f, 1.f));
    tint->defaultValue.setNoHistory(tintDefault);
    tint->spotColorInfo.spotColorBookId.setValueNoHistory(7);
    tint->spotColorInfo.spotColorId.setValueNoHistory("Red 032");
    tint->defaultWidget.name.setValueNoHistory("color");
    tint->defaultWidget.options.pushBackNoHistory(option("step", "0.01"));
    tint->group.setValueNoHistory("Colors/Main");
    tint->visibleIf.setValueNoHistory("input.basecolor_in");
    fillTree(tint->metadata);
    // Refers to the image input by its uid, so it must change together with the 2001 above.
    graph->primaryInput.setValueNoHistory(2001);

    auto* output = add(graph->graphOutputs, new GraphOutput);
    output->identifier.setValueNoHistory("basecolor");
    output->uid.setValueNoHistory(3001);
    output->attributes.label.setValueNoHistory("Base Color");
    auto* outputUsage = add(output->usages, new Usage);
    outputUsage->components.setValueNoHistory("RGBA");
    outputUsage->name.setValueNoHistory("baseColor");
    output->channels.setValueNoHistory(0);
    output->disabled.setValueNoHistory(true);
    output->group.setValueNoHistory("Outputs");
    output->visibleIf.setValueNoHistory("true");
    fillTree(output->metadata);
    // Has just an identifier and a uid, in contrast to the filled output before it.
    auto* plainOutput = add(graph->graphOutputs, new GraphOutput);
    plainOutput->identifier.setValueNoHistory("height");
    plainOutput->uid.setValueNoHistory(3002);

    // A filter node with parameters, array parameters and an FX-map graph.
    auto* filterNode = node(*graph, 1001);
    filterNode->userId.setValueNoHistory("noise");
    filterNode->disabled.setValueNoHistory(1);
    auto* filterConnection = add(filterNode->connections, new Connection);
    filterConnection->identifier.setValueNoHistory("input1");
    // Node 1002 and its output 4002 are added further down. The order does not matter, as a
    // connection stores only numbers.
    filterConnection->connRef.setValueNoHistory(1002);
    filterConnection->connRefOutput.setValueNoHistory(4002);
    filterConnection->displayType.setValueNoHistory(2);
    fillLayout(filterNode->guiLayout, 96.f);
    auto* filterOutput = add(filterNode->compOutputs, new CompOutput);
    filterOutput->uid.setValueNoHistory(4001);
    filterOutput->compType.setValueNoHistory(2);
    auto* guiConnection = add(filterNode->guiConnections, new Connection);
    guiConnection->identifier.setValueNoHistory("input1");
    auto* routing = add(filterNode->internalRouting, new Routing);
    routing->input.setValueNoHistory("input1");
    // Routes input1 to output 4001, the one added to this node just above.
    routing->output.setValueNoHistory(4001);
    auto* filter = new CompFilter;
    filter->filter.setValueNoHistory("fxmaps");
    // The std::string is spelled out because V would otherwise be deduced as a character array.
    // The non-ASCII letter checks the text encoding on the way through.
    filter->parameters.pushBackNoHistory(constantParameter<ConstantValueString>("text", std::string("Hello, wörld")));
    filter->parameters.pushBackNoHistory(constantParameter<ConstantValueBool>("tiling", true));
    // The largest 32-bit unsigned value; passing through a signed int would turn it into -1.
    filter->parameters.pushBackNoHistory(constantParameter<ConstantValueInt32>("seed", 4294967295u));
    filter->parameters.pushBackNoHistory(constantParameter<ConstantValueFloat1>("opacity", Vec<float, 1>(0.75f)));
    // A value as small as 1e-7 would become 0 if it were written with six fixed decimals.
    filter->parameters.pushBackNoHistory(constantParameter<ConstantValueFloat2>("offset", Vec<float, 2>(-0.5f, 1e-7f)));
    // Combines the largest finite float with negative zero. Since -0 equals 0 in a comparison, a
    // lost sign shows only in the text or the bits.
    filter->parameters.pushBackNoHistory(
        constantParameter<ConstantValueFloat3>("color", Vec<float, 3>(3.40282347e+38f, 0.1f, -0.f)));
    filter->parameters.pushBackNoHistory(constantParameter<ConstantValueInt1>("count", Vec<int, 1>(-5)));
    filter->parameters.pushBackNoHistory(constantParameter<ConstantValueInt3>("cells", Vec<int, 3>(1, -2, 3)));
    filter->parameters.pushBackNoHistory(constantParameter<ConstantValueInt4>("rect", Vec<int, 4>(0, 0, 512, 256)));
    // The pointer is kept so that the members constantParameter does not cover can be set before
    // the parameter is added.
    auto* relative = constantParameter<ConstantValueInt2>("outputsize", Vec<int, 2>(0, 0));
    relative->relativeTo.setValueNoHistory(1);
    relative->spotColorInfo.spotColorId.setValueNoHistory("none");
    filter->parameters.pushBackNoHistory(relative);
    auto* dynamic = new Parameter;
    dynamic->name.setValueNoHistory("roughness");
    // Here the value is a function graph instead of a constant, taking uids 5001 to 5003.
    dynamic->paramValue.setNoHistory(functionGraph(5001));
    filter->parameters.pushBackNoHistory(dynamic);
    auto* array = add(filter->paramsArrays, new ParamsArray);
    array->name.setValueNoHistory("gradientrgba");
    array->uid.setValueNoHistory(6001);
    auto* cell = add(array->paramsArrayCells, new ParamsArrayCell);
    cell->uid.setValueNoHistory(6002);
    cell->parameters.pushBackNoHistory(constantParameter<ConstantValueFloat>("position", 0.5f));
    auto* fxMap = add(filter->paramsGraphs, new FxMapGraph);
    fxMap->name.setValueNoHistory("fxmap");
    fxMap->uid.setValueNoHistory(7001);
    // The FX-map has its own links: root node 7101 uses data 7201 and connects to node 7102, which
    // uses data 7202. Both nodes are added below.
    fxMap->rootNode.setValueNoHistory(7101);
    auto* fxData = add(fxMap->paramsGraphDatas, new FxMapData);
    fxData->identifier.setValueNoHistory("quadrant");
    fxData->uid.setValueNoHistory(7201);
    fxData->type.setValueNoHistory("quadrant");
    auto* fxParameter = new Parameter;
    fxParameter->name.setValueNoHistory("patternsize");
    // Places a function graph inside FX-map data, a deeper nesting than the filter parameter
    // above. It occupies uids 7301 to 7303.
    fxParameter->paramValue.setNoHistory(functionGraph(7301));
    fxData->parameters.pushBackNoHistory(fxParameter);
    auto* fxDataPlain = add(fxMap->paramsGraphDatas, new FxMapData);
    fxDataPlain->uid.setValueNoHistory(7202);
    fxDataPlain->type.setValueNoHistory("iterate");
    auto* fxNode = add(fxMap->paramsGraphNodes, new FxMapNode);
    fxNode->uid.setValueNoHistory(7101);
    fxNode->userId.setValueNoHistory("root");
    fxNode->disabled.setValueNoHistory(1);
    auto* fxConnection = add(fxNode->connections, new Connection);
    fxConnection->identifier.setValueNoHistory("input");
    fxConnection->connRef.setValueNoHistory(7102);
    fillLayout(fxNode->guiLayout, 0.f);
    fxNode->type.setValueNoHistory("quadrant");
    fxNode->data.setValueNoHistory(7201);
    auto* fxNodeSecond = add(fxMap->paramsGraphNodes, new FxMapNode);
    fxNodeSecond->uid.setValueNoHistory(7102);
    fxNodeSecond->type.setValueNoHistory("iterate");
    fxNodeSecond->data.setValueNoHistory(7202);
    fxMap->guiObjects.pushBackNoHistory(guiObject(7401, "PIN"));
    filterNode->compImplementation.setNoHistory(filter);
    auto* inputValue = add(filterNode->inputValues, new CompInputValue);
    inputValue->identifier.setValueNoHistory("input1");
    inputValue->type.setValueNoHistory(2);
    filterNode->options.pushBackNoHistory(option("mode", "2"));

    // An instance node.
    auto* instanceNode = node(*graph, 1002);
    auto* instanceOutput = add(instanceNode->compOutputs, new CompOutput);
    instanceOutput->uid.setValueNoHistory(4002);
    auto* instance = new CompInstance;
    instance->path.setValueNoHistory("pkg:///Library/Noise?dependency=1234");
    instance->parameters.pushBackNoHistory(constantParameter<ConstantValueFloat1>("scale", Vec<float, 1>(2.f)));
    // Repeats uid 4002 of the node's own output, tying that output to the one called "output" in
    // the instance.
    auto* bridging = add(instance->outputBridgings, new OutputBridging);
    bridging->uid.setValueNoHistory(4002);
    bridging->identifier.setValueNoHistory("output");
    instanceNode->compImplementation.setNoHistory(instance);

    // The nodes of the two graph inputs and of the graph output.
    auto* inputNode = node(*graph, 1003);
    auto* inputBridge = new CompInputBridge;
    // The bridge stands for graph input 2001, basecolor_in, and finds it through this number.
    inputBridge->entry.setValueNoHistory(2001);
    inputBridge->parameters.pushBackNoHistory(constantParameter<ConstantValueInt1>("format", Vec<int, 1>(1)));
    inputNode->compImplementation.setNoHistory(inputBridge);
    auto* outputNode = node(*graph, 1004);
    auto* outputBridge = new CompOutputBridge;
    // Ties the node to graph output 3001, basecolor.
    outputBridge->output.setValueNoHistory(3001);
    outputNode->compImplementation.setNoHistory(outputBridge);
    node(*graph, 1005); // a node without implementation

    graph->baseParameters.pushBackNoHistory(constantParameter<ConstantValueInt2>("outputsize", Vec<int, 2>(10, 10)));
    graph->guiObjects.pushBackNoHistory(guiObject(8001, "FRAME"));
    // Only type and uid are set, so the layout, title and colours keep their unset state.
    auto* minimalObject = new GUIObject;
    minimalObject->type.setValueNoHistory("COMMENT");
    minimalObject->uid.setValueNoHistory(8002);
    graph->guiObjects.pushBackNoHistory(minimalObject);
    // Two options with one name and different values: a container keyed by name would lose one,
    // and their order would be lost in an unordered one.
    graph->options.pushBackNoHistory(option("thumbnail", "1"));
    graph->options.pushBackNoHistory(option("thumbnail", "2"));

    graph->root.disabled.setValueNoHistory(true);
    auto* rootOutput = add(graph->root.rootOutputs, new RootOutput);
    // The same output 3001 that node 1004 feeds; here it is given its export settings.
    rootOutput->output.setValueNoHistory(3001);
    rootOutput->format.setValueNoHistory(3);
    rootOutput->mipmaps.setValueNoHistory(2);
    rootOutput->userTag.setValueNoHistory("diffuse");
    rootOutput->disabled.setValueNoHistory(true);

    auto* preset = add(graph->presets, new Preset);
    preset->label.setValueNoHistory("Oak");
    auto* presetInput = add(preset->presetInputs, new PresetInput);
    // Uid, identifier and type repeat those of the input tint, so the preset applies to it; the
    // value differs from tint's default.
    presetInput->uid.setValueNoHistory(2002);
    presetInput->identifier.setValueNoHistory("tint");
    auto* presetValue = new ConstantValueFloat4;
    presetValue->setValueNoHistory(Vec<float, 4>(0.5f, 0.25f, 0.125f, 1.f));
    presetInput->paramValue.setNoHistory(presetValue);
    presetInput->spotColorInfo.spotColorBookId.setValueNoHistory(3);
    presetInput->spotColorInfo.spotColorId.setValueNoHistory("Oak 1");
    presetInput->type.setValueNoHistory(2048);
    preset->userTags.setValueNoHistory("wood");
    // A preset with an empty label and no inputs is the smallest case next to the filled one.
    auto* emptyPreset = add(graph->presets, new Preset);
    emptyPreset->label.setValueNoHistory("");
    fillTree(graph->metadata);
    return graph;
}

// Builds a function with one input and a body; its type 256 matches that of the body's root node.
// It uses uids 9001 and 9002, and 9101 to 9103 in the body.
Function* buildFunction()
{
    auto* function = new Function;
    function->identifier.setValueNoHistory("remap");
    function->uid.setValueNoHistory(9001);
    fillAttributes(function->attributes, "Remap");
    function->paramInputs.pushBackNoHistory(paramInput("x", 9002, 256));
    function->type.setValueNoHistory(256);
    function->paramValue.setNoHistory(functionGraph(9101));
    return function;
}

// Builds a resource whose bytes travel inside the package. Its source is a BinEmbedded, while
// buildScene uses an ExternalCopy, so both kinds of source are covered.
Resource* buildEmbeddedResource()
{
    auto* resource = new Resource;
    resource->identifier.setValueNoHistory("grain");
    resource->uid.setValueNoHistory(10001);
    resource->type.setValueNoHistory("bitmap");
    resource->colorSpace.setValueNoHistory("sRGB");
    resource->premultipliedAlpha.setValueNoHistory(false);
    resource->format.setValueNoHistory("png");
    resource->cookedFormat.setValueNoHistory(1);
    resource->cookedQuality.setValueNoHistory(Vec<float, 1>(0.8f));
    resource->filepath.setValueNoHistory("grain.png");
    fillAttributes(resource->attributes, "Grain");
    auto* embedded = new BinEmbedded;
    std::string data;
    unsigned int length = 0;
    // Encodes 300 equal bytes, far more than the icon's 20. The resulting length is stored beside
    // the text below.
    EmbeddedData::encode(QByteArray(300, 'g'), data, length);
    embedded->datalength.setValueNoHistory(length);
    embedded->format.setValueNoHistory(2);
    embedded->strdata.setValueNoHistory(data);
    resource->source.setNoHistory(embedded);
    resource->options.pushBackNoHistory(option("filter", "linear"));
    // Tree and metadata get equal content but separate items, so mixing up the two members would
    // not show in their values, only in where they are written.
    fillTree(resource->tree);
    fillTree(resource->metadata);
    return resource;
}

// Builds a scene resource linked to a file, including the nested material map: scene entry, then
// UV set map, then the single assignments.
ResourceScene* buildScene()
{
    auto* scene = new ResourceScene;
    scene->identifier.setValueNoHistory("mesh");
    scene->uid.setValueNoHistory(11001);
    scene->type.setValueNoHistory("scene");
    scene->format.setValueNoHistory("usd");
    scene->filepath.setValueNoHistory("../meshes/mesh.usd");
    scene->colorSpace.setValueNoHistory("linear");
    scene->premultipliedAlpha.setValueNoHistory(false);
    scene->cookedFormat.setValueNoHistory(2);
    scene->cookedQuality.setValueNoHistory(Vec<float, 1>(1.f));
    scene->attributes.label.setValueNoHistory("Mesh");
    scene->options.pushBackNoHistory(option("up", "y"));
    fillTree(scene->tree);
    fillTree(scene->metadata);
    auto* linked = new ExternalCopy;
    linked->filename.setValueNoHistory("../meshes/mesh.usd");
    scene->source.setNoHistory(linked);
    scene->isUdim.setValueNoHistory(true);
    auto* entry = add(scene->sceneMaterialMap, new SceneMaterialMapEntry);
    entry->sceneMaterialName.setValueNoHistory("Body");
    auto* map = add(entry->uvSetMaterialMapList, new UVSetMaterialMap);
    auto* assignment = add(map->entries, new UVSetMaterialMapEntry);
    assignment->uvTiles.setValueNoHistory("1x1 3x2");
    assignment->material.mvxGraphUrl.setValueNoHistory("pkg:///Maps/Wood");
    // The counterpart to the assignment above: no tiles are set and the graph URL is explicitly
    // empty.
    auto* all = add(map->entries, new UVSetMaterialMapEntry);
    all->material.mvxGraphUrl.setValueNoHistory("");
    auto* options = add(map->optionsByGraph, new OptionsByUrlMapEntry);
    // The same URL as in the first assignment, which is what links these options to that graph.
    options->url.setValueNoHistory("pkg:///Maps/Wood");
    fillTree(options->tree);
    // An empty map after the filled one, so the list has two positions; nothing is filled in,
    // hence the unused result.
    add(entry->uvSetMaterialMapList, new UVSetMaterialMap);
    // An entry with a name only, leaving its list of UV set maps empty.
    auto* bare = add(scene->sceneMaterialMap, new SceneMaterialMapEntry);
    bare->sceneMaterialName.setValueNoHistory("Glass");
    return scene;
}

} // namespace

// Assembles a new package on each call, so a test may change its copy without affecting others.
// The caller owns the package; the parts are handed to its lists as raw pointers and need no
// separate deletion.
std::unique_ptr<Package> buildFullPackage()
{
    auto package = std::make_unique<Package>();
    package->identifier.setValueNoHistory("full");
    package->desc.setValueNoHistory("Every content class");
    package->formatVersion.setValueNoHistory("1.1.0.3");
    package->updaterVersion.setValueNoHistory("1.1.0.3");
    package->featureVersions.pushBackNoHistory(option("engine", "4"));
    package->fileUID.setValueNoHistory("{7d1f07b5-4a7e-4f2c-9c3e-6a1d2b3c4d5e}");
    package->versionUID.setValueNoHistory(4294967295u);
    fillTree(package->metadata);
    auto* dependency = add(package->dependencies, new Dependency);
    dependency->filename.setValueNoHistory("library/noise.mvx");
    // The instance node in buildGraph names this number in its path, dependency=1234, so the two
    // must stay equal.
    dependency->uid.setValueNoHistory(1234);
    dependency->type.setValueNoHistory("package");
    dependency->fileUID.setValueNoHistory(5);
    dependency->versionUID.setValueNoHistory(6);
    // Sets only filename and type, so this second dependency covers unset ids.
    auto* self = add(package->dependencies, new Dependency);
    self->filename.setValueNoHistory("?himself");
    self->type.setValueNoHistory("package");

    auto* folder = add(package->content, new Group);
    folder->identifier.setValueNoHistory("Maps");
    folder->uid.setValueNoHistory(500);
    folder->desc.setValueNoHistory("Material maps");
    fillTree(folder->metadata);
    folder->content.pushBackNoHistory(buildGraph());
    // A group inside a group, with no content of its own, covers nesting and the empty list
    // together.
    auto* inner = add(folder->content, new Group);
    inner->identifier.setValueNoHistory("Empty");
    inner->uid.setValueNoHistory(501);
    package->content.pushBackNoHistory(buildFunction());
    package->content.pushBackNoHistory(buildEmbeddedResource());
    package->content.pushBackNoHistory(buildScene());
    // Has neither body nor type, in contrast to the result of buildFunction, so the function's
    // value holder stays empty.
    auto* plainFunction = add(package->content, new Function);
    plainFunction->identifier.setValueNoHistory("unset");
    return package;
}

} // namespace ContentTest
