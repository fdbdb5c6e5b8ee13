// Creation of content objects with fresh uids and unique identifiers.

#include "mvxdatacontrol/data/DataController.h"

#include <set>

#include "data/FindParent.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/CommonParameterOverride.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/CompOutput.h"
#include "mvxdata/content/CompOutputBridge.h"
#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/FuncData.h"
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
#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/ParamsArray.h"
#include "mvxdata/content/ParamsArrayCell.h"
#include "mvxdata/content/Preset.h"
#include "mvxdata/content/PresetInput.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/RootOutput.h"
#include "mvxdata/content/UidGenerator.h"
#include "mvxdata/content/Usage.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/data/DataTools.h"
#include "mvxdatacontrol/data/Dictionary.h"
#include "mvxdatacontrol/data/ListInsertionRun.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/params/InputIdentifier.h"

namespace Ptv::MVXDataControl {

namespace {

using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Ptv::Data::ContainerList;
using Ptv::MVXData::UidGenerator;

constexpr int kWhileFunction = 3;
constexpr int kInstanceFunction = 25;
constexpr unsigned int kRelativeToParent = 1;

/// A uid that is neither 0 nor held by an element of the list, tested
/// through the list's uid dictionary (elements inserted earlier in the
/// running modification included).
template <typename T>
std::uint32_t freshUid(const T& list)
{
    const auto* dictionary = Ptv::MVXData::Dictionary<T>::getOrCreate(list);
    return UidGenerator::draw([dictionary](std::uint32_t candidate) { return dictionary->isTaken(candidate); });
}

/// The given uid unless 0 or held by an element of the list; else a fresh
/// one: no two elements of one list share a uid.
template <typename T>
std::uint32_t givenOrFreshUid(const T& list, std::uint32_t given)
{
    if (given != 0 && !Ptv::MVXData::Dictionary<T>::getOrCreate(list)->isTaken(given))
        return given;
    return freshUid(list);
}

/// Whether the index places an element in the list: up to its size, or
/// the append index.
bool placesInList(const Ptv::Data::ContainerListBase& list, std::uint64_t index)
{
    return index <= list.size() || index == DataController::AppendIndex;
}

/// Time plus counter with no test at all (outputs of new filter and input
/// nodes).
std::uint32_t uncheckedUid()
{
    return static_cast<std::uint32_t>(UidGenerator::now()) + UidGenerator::nextCounter();
}

Content* itemListOf(BaseObject& parent)
{
    if (auto* package = dynamic_cast<Package*>(&parent))
        return &package->content;
    if (auto* group = dynamic_cast<Group*>(&parent))
        return &group->content;
    return nullptr;
}

/// Gives the item a package uid and a unique identifier under the parent
/// and inserts it into the parent's items at the index; deletes it and
/// answers false when the parent is neither a package nor a folder or the
/// index lies past the end of its items.
bool insertItem(Ptv::Data::ModificationContext& context, BaseObject& parent, ContentObjectBase* item,
                std::uint64_t index)
{
    Content* list = itemListOf(parent);
    if (!list || !placesInList(*list, index)) {
        delete item;
        return false;
    }
    item->uid.setValueNoHistory(DataTools::generatePackageUid(list));
    const std::string& requested = item->identifier.value();
    const QString identifier = DataTools::getUniqueIdentifier(
        DataController::ObjectBox(&parent), QString::fromUtf8(requested.data(), qsizetype(requested.size())));
    item->identifier.setValueNoHistory(identifier.toStdString());
    list->insert(context, index > list->size() ? list->size() : std::size_t(index), item);
    return true;
}

std::size_t indexIn(const Ptv::Data::ContainerListBase& list, std::uint64_t index)
{
    return index > list.size() ? list.size() : std::size_t(index);
}

/// The constant of an inheritable common parameter, as the description's
/// relative default; null for a type that carries no constant.
BaseObject* relativeDefault(const Ptv::MVXData::Desc::Parameter& description)
{
    using Ptv::Data::Vec;
    switch (description.type) {
    case 4: {
        auto* value = new ConstantValueBool();
        value->setValueNoHistory(DataController::getDescDefaultBool(true, description));
        return value;
    }
    case 16: return DataController::makeConstantValue(DataController::getDescDefaultInteger(true, description));
    case 32: return DataController::makeConstantValue(DataController::getDescDefaultVector<Vec<int, 2>>(true, description));
    case 64: return DataController::makeConstantValue(DataController::getDescDefaultVector<Vec<int, 3>>(true, description));
    case 128: return DataController::makeConstantValue(DataController::getDescDefaultVector<Vec<int, 4>>(true, description));
    case 256:
        return DataController::makeConstantValue(DataController::getDescDefaultVector<Vec<float, 1>>(true, description));
    case 512:
        return DataController::makeConstantValue(DataController::getDescDefaultVector<Vec<float, 2>>(true, description));
    case 1024:
        return DataController::makeConstantValue(DataController::getDescDefaultVector<Vec<float, 3>>(true, description));
    case 2048:
        return DataController::makeConstantValue(DataController::getDescDefaultVector<Vec<float, 4>>(true, description));
    case 0x4000:
    case 0x8000: return DataController::makeConstantValue(DataController::getDescDefaultString(true, description));
    default: return nullptr;
    }
}

const Ptv::MVXData::Desc::ParametersSet* commonParameters()
{
    DataDescAccessor* accessor = DataDescAccessor::instance();
    return accessor ? accessor->getCommonParameters().get() : nullptr;
}

QString textOf(const std::string& text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

// ---- Uids --------------------------------------------------------------------

std::uint32_t DataController::generateUid(const std::function<bool(std::uint32_t)>& isUsed)
{
    return UidGenerator::draw(isUsed);
}

std::uint32_t DataController::generateUniqueUid()
{
    static std::set<std::uint32_t> issued;
    const std::uint32_t uid = UidGenerator::draw([](std::uint32_t candidate) { return issued.count(candidate) != 0; });
    issued.insert(uid);
    return uid;
}

// ---- Descriptions --------------------------------------------------------------

std::shared_ptr<Ptv::MVXData::Desc::Filter> DataController::getFilter(int filterKind)
{
    DataDescAccessor* accessor = DataDescAccessor::instance();
    if (!accessor || !accessor->getFilters())
        return {};
    return accessor->getFilters()->getFilter(filterKind);
}

std::shared_ptr<Ptv::MVXData::Desc::Function> DataController::getFunction(int functionKind)
{
    DataDescAccessor* accessor = DataDescAccessor::instance();
    if (!accessor || !accessor->getFunctions())
        return {};
    return accessor->getFunctions()->getFunction(functionKind);
}

// ---- Node parameters and nodes -------------------------------------------------

Parameter* DataController::createParameter(ModificationContext& context, Ptv::Data::ContainerListBase& parameters,
                                           const Ptv::MVXData::Desc::Parameter& description)
{
    auto* parameter = new Parameter();
    parameter->name.setValueNoHistory(description.identifier);
    parameter->paramValue.setNoHistory(createFuncGraph());
    parameters.pushBack(context, parameter);
    return parameter;
}

CompNode* DataController::createCompFilterNode(ModificationContext& context, Graph& graph, int filterKind)
{
    const std::shared_ptr<Ptv::MVXData::Desc::Filter> description = getFilter(filterKind);
    if (!description)
        return nullptr;
    auto* node = new CompNode();
    node->uid.setValueNoHistory(freshUid(graph.compNodes));
    node->compImplementation.setNoHistory(createCompFilter(description));

    const int flags = description->outputTypes;
    unsigned int outputType = 0;
    if ((flags & 1) && (flags & 2)) {
        const auto main = description->getParametersSet("__main__");
        const Ptv::MVXData::Desc::Parameter* colorSwitch = main ? main->getParameter("colorswitch") : nullptr;
        outputType = !colorSwitch || getDescDefaultBool(false, *colorSwitch) ? 1 : 2;
    } else if (flags & 1) {
        outputType = 1;
    } else if (flags & 0x100) {
        outputType = 256;
    } else {
        outputType = static_cast<unsigned int>(flags & -flags);
    }
    node->compOutputs.pushBackNoHistory(createCompOutput(outputType, uncheckedUid()));
    graph.compNodes.pushBack(context, node);
    return node;
}

CompNode* DataController::createInputNode(ModificationContext& context, Graph& graph, const ParamInput& input,
                                          std::uint64_t index)
{
    if (!placesInList(graph.compNodes, index))
        return nullptr;
    CompInputBridge* bridge = createCompInputBridge(input.uid.value());
    if (const Ptv::MVXData::Desc::ParametersSet* common = commonParameters()) {
        for (const Ptv::MVXData::Desc::Parameter* description : common->parameters) {
            if (!description || !(description->flags & 8))
                continue;
            BaseObject* value = relativeDefault(*description);
            if (!value)
                continue;
            auto* parameter = new Parameter();
            parameter->name.setValueNoHistory(description->identifier);
            parameter->relativeTo.setValueNoHistory(kRelativeToParent);
            parameter->paramValue.setNoHistory(value);
            bridge->parameters.pushBackNoHistory(parameter);
        }
    }
    auto* node = new CompNode();
    node->compImplementation.setNoHistory(bridge);
    node->uid.setValueNoHistory(freshUid(graph.compNodes));
    node->compOutputs.pushBackNoHistory(createCompOutput(input.type.value(), uncheckedUid()));
    graph.compNodes.insert(context, indexIn(graph.compNodes, index), node);
    return node;
}

CompNode* DataController::createCompOutputBridge(ModificationContext& context, Graph& graph,
                                                 const GraphOutput& output, std::uint64_t index)
{
    if (!placesInList(graph.compNodes, index))
        return nullptr;
    auto* node = new CompNode();
    node->compImplementation.setNoHistory(Ptv::MVXData::Content::createCompOutputBridge(output.uid.value()));
    node->uid.setValueNoHistory(freshUid(graph.compNodes));
    graph.compNodes.insert(context, indexIn(graph.compNodes, index), node);
    return node;
}

CompNode* DataController::createInstanceNode(ModificationContext& context, Graph& graph,
                                             const Ptv::Data::DataPointerBox<Graph>& instanced)
{
    auto* node = new CompNode();
    const Graph* source = instanced.get();
    if (!source || !source->isAttachedToRoot()) {
        node->compImplementation.setNoHistory(createCompInstance(std::string()));
        node->uid.setValueNoHistory(freshUid(graph.compNodes));
        graph.compNodes.pushBack(context, node);
        return node;
    }
    CompInstance* instance = createCompInstance(UrlTools::getObjectUrl(source).toStdString());
    if (const Ptv::MVXData::Desc::ParametersSet* common = commonParameters()) {
        for (const CommonParameterOverride* override : source->baseParameterOverrides.items()) {
            const Ptv::MVXData::Desc::Parameter* description = common->getParameter(override->identifier.value());
            if (!description)
                continue;
            auto* parameter = new Parameter();
            parameter->name.setValueNoHistory(override->identifier.value());
            parameter->relativeTo.setValueNoHistory(override->defaultRelativeTo.value());
            if (BaseObject* value = cloneConstantValue(static_cast<unsigned int>(description->type),
                                                       override->defaultValue.child()))
                parameter->paramValue.setNoHistory(value);
            instance->parameters.pushBackNoHistory(parameter);
        }
    }
    node->compImplementation.setNoHistory(instance);
    node->uid.setValueNoHistory(freshUid(graph.compNodes));
    // The node is built outside the tree: the uids drawn are kept beside
    // its outputs, each new one tested with a lookup.
    ListInsertionRun outputs(node->compOutputs);
    for (const GraphOutput* output : source->graphOutputs.items()) {
        const std::uint32_t uid =
            UidGenerator::draw([&outputs](std::uint32_t candidate) { return outputs.isNumberTaken(candidate); });
        node->compOutputs.pushBackNoHistory(createCompOutput(output->channels.value(), uid));
        outputs.add(node->compOutputs.back());
        auto* bridging = new OutputBridging();
        bridging->uid.setValueNoHistory(uid);
        bridging->identifier.setValueNoHistory(output->identifier.value());
        instance->outputBridgings.pushBackNoHistory(bridging);
    }
    graph.compNodes.pushBack(context, node);
    return node;
}

FuncNode* DataController::createFunctionNode(ModificationContext& context, FuncGraph& graph, int functionKind)
{
    const std::shared_ptr<Ptv::MVXData::Desc::Function> description = getFunction(functionKind);
    if (!description)
        return nullptr;
    const std::uint32_t uid = freshUid<ContainerList<FuncNode>>(graph.paramNodes);
    FuncNode* node = createFuncNode(description, uid);
    if (functionKind == kWhileFunction)
        node->funcDatas.pushBackNoHistory(makeFuncData(std::string("while"), Ptv::Data::Vec<int, 1>(32)));
    graph.paramNodes.pushBack(context, node);
    return node;
}

FuncNode* DataController::createFuncInstanceNode(ModificationContext& context, FuncGraph& graph,
                                                 const Ptv::Data::DataPointerBox<Function>& function)
{
    const Function* called = function.get();
    const std::shared_ptr<Ptv::MVXData::Desc::Function> description = getFunction(kInstanceFunction);
    if (!called || !called->isAttachedToRoot() || !description)
        return createFunctionNode(context, graph, kInstanceFunction);
    const std::uint32_t uid = freshUid<ContainerList<FuncNode>>(graph.paramNodes);
    FuncNode* node = createFuncNode(description, uid);
    node->funcDatas.pushBackNoHistory(
        makeFuncData(description->identifier, UrlTools::getObjectUrl(called).toStdString()));
    graph.paramNodes.pushBack(context, node);
    return node;
}

// ---- Graph interface -----------------------------------------------------------

GraphOutput* DataController::createGraphOutput(ModificationContext& context, Graph& graph, const QString& identifier,
                                               std::uint32_t uid, std::uint64_t index)
{
    if (!placesInList(graph.graphOutputs, index))
        return nullptr;
    uid = givenOrFreshUid<ContainerList<GraphOutput>>(graph.graphOutputs, uid);
    const QString unique = getUniqueOutputIdentifier(identifier, identifier, ObjectBox(&graph.graphOutputs));
    GraphOutput* output = Ptv::MVXData::Content::createGraphOutput(unique, uid, 1, std::string(), true);
    if (!graph.root.disabled.value()) {
        RootOutput* rootOutput = Ptv::MVXData::Content::createRootOutput(uid, 0, 0, std::string(), true);
        graph.root.rootOutputs.insert(context, indexIn(graph.root.rootOutputs, index), rootOutput);
    }
    graph.graphOutputs.insert(context, indexIn(graph.graphOutputs, index), output);
    return output;
}

RootOutput* DataController::createRootOutput(ModificationContext& context, ContainerList<RootOutput>& rootOutputs,
                                             const GraphOutput& output)
{
    RootOutput* rootOutput = Ptv::MVXData::Content::createRootOutput(output.uid.value(), 0, 0, std::string(), true);
    rootOutputs.pushBack(context, rootOutput);
    return rootOutput;
}

ParamInput* DataController::createParamInput(ModificationContext& context, ContainerList<ParamInput>& inputs,
                                             unsigned int type, bool isConnectable, const QString& identifier,
                                             std::uint32_t uid, std::uint64_t index)
{
    if (!placesInList(inputs, index))
        return nullptr;
    uid = givenOrFreshUid(inputs, uid);
    const QString unique =
        getUniqueInputIdentifier(identifier, identifier, Ptv::Data::DataPointerBox<ContainerList<ParamInput>>(&inputs));
    ParamInput* input = Ptv::MVXData::Content::createParamInput(unique, type, isConnectable, uid);
    inputs.insert(context, indexIn(inputs, index), input);
    return input;
}

Usage* DataController::createUsage(ModificationContext& context, ContainerList<Usage>& usages, const std::string& name,
                                   const std::string& colorSpace, const std::string& components)
{
    auto* usage = new Usage();
    usage->name.setValueNoHistory(name);
    usage->colorSpace.setValueNoHistory(colorSpace);
    usage->components.setValueNoHistory(components);
    usages.pushBack(context, usage);
    return usage;
}

bool DataController::setUsages(ModificationContext& context, ContainerList<Usage>& usages,
                               const std::vector<UsageRecord>& records)
{
    usages.clear(context);
    for (const UsageRecord& record : records)
        createUsage(context, usages, record.name, record.colorSpace, record.components);
    return true;
}

Preset* DataController::createPreset(ModificationContext& context, Graph& graph, const std::string& label)
{
    auto* preset = new Preset();
    preset->label.setValueNoHistory(label);
    graph.presets.pushBack(context, preset);
    return preset;
}

PresetInput* DataController::makePresetInput(std::uint32_t uid, const std::string& identifier,
                                             const boost::any& value, unsigned int type)
{
    auto* input = new PresetInput();
    input->uid.setValueNoHistory(uid);
    input->identifier.setValueNoHistory(identifier);
    input->type.setValueNoHistory(type);
    setConstantValueNoHistory(*input, &value);
    return input;
}

PresetInput* DataController::createPresetInput(ModificationContext& context, Preset& preset, std::uint32_t uid,
                                               const std::string& identifier, const boost::any& value,
                                               unsigned int type)
{
    PresetInput* input = makePresetInput(uid, identifier, value, type);
    preset.presetInputs.pushBack(context, input);
    return input;
}

GUIObject* DataController::createGuiObject(ModificationContext& context, ContainerList<GUIObject>& guiObjects,
                                           const std::string& text, const std::string& type,
                                           const std::string& dependency)
{
    GUIObject* object = createGUIObject(freshUid(guiObjects), text, type, dependency);
    guiObjects.pushBack(context, object);
    return object;
}

FxMapGraph* DataController::createFxMapGraph(ModificationContext& context, CompFilter& filter, const std::string& name)
{
    FxMapGraph* graph =
        Ptv::MVXData::Content::createFxMapGraph(name, freshUid<ContainerList<FxMapGraph>>(filter.paramsGraphs));
    filter.paramsGraphs.pushBack(context, graph);
    return graph;
}

FxMapNode* DataController::createFxMapNode(ModificationContext& context, FxMapGraph& graph, const std::string& type)
{
    const std::uint32_t dataUid = freshUid<ContainerList<FxMapData>>(graph.paramsGraphDatas);
    graph.paramsGraphDatas.pushBack(context, createFxMapData(type, dataUid));
    FxMapNode* node = Ptv::MVXData::Content::createFxMapNode(
        type, dataUid, freshUid<ContainerList<FxMapNode>>(graph.paramsGraphNodes));
    graph.paramsGraphNodes.pushBack(context, node);
    return node;
}

FxMapNode* DataController::duplicateFxMapNode(ModificationContext& context, FxMapGraph& graph, const FxMapNode& node)
{
    FxMapNode* copy = Ptv::MVXData::Content::createFxMapNode(
        node.type.value(), node.data.value(), freshUid<ContainerList<FxMapNode>>(graph.paramsGraphNodes));
    graph.paramsGraphNodes.pushBack(context, copy);
    return copy;
}

// ---- Package items ---------------------------------------------------------------

Graph* DataController::createGraph(ModificationContext& context, BaseObject& parent, const QString& identifier,
                                   const QString& description, std::uint64_t index)
{
    Graph* graph = Ptv::MVXData::Content::createGraph(identifier, description);
    return insertItem(context, parent, graph, index) ? graph : nullptr;
}

Function* DataController::createFunction(ModificationContext& context, BaseObject& parent,
                                         const QString& identifier, const QString& description,
                                         std::uint64_t index)
{
    Function* function = Ptv::MVXData::Content::createFunction(identifier, description);
    return insertItem(context, parent, function, index) ? function : nullptr;
}

Group* DataController::createGroup(ModificationContext& context, BaseObject& parent, const QString& identifier,
                                   const QString& description, std::uint64_t index)
{
    Group* group = Ptv::MVXData::Content::createGroup(identifier, description);
    return insertItem(context, parent, group, index) ? group : nullptr;
}

Resource* DataController::createResource(ModificationContext& context, BaseObject& parent, const QString& identifier,
                                         const std::string& type, const std::string& format,
                                         const QString& filePath, std::uint64_t index)
{
    Resource* resource = createResourceScene(identifier, type, format, 0, filePath);
    return insertItem(context, parent, resource, index) ? resource : nullptr;
}

Resource* DataController::createLinkedResource(ModificationContext& context, BaseObject& parent,
                                               const QString& identifier, const std::string& type,
                                               const std::string& format, const QString& filePath,
                                               const QString& linkedFilePath, std::uint64_t index)
{
    Resource* resource = createResourceScene(identifier, type, format, 0, filePath);
    resource->source.setNoHistory(createExternalCopy(linkedFilePath));
    return insertItem(context, parent, resource, index) ? resource : nullptr;
}

Resource* DataController::createEmbeddedResource(ModificationContext& context, BaseObject& parent,
                                                 const QString& identifier, const std::string& type,
                                                 const std::string& format, const QByteArray& data,
                                                 std::uint64_t index)
{
    Resource* resource = createResourceScene(identifier, type, format, 0, QString());
    const QByteArray encoded = DataTools::compress(data).toBase64();
    resource->source.setNoHistory(createBinEmbedded(encoded, static_cast<unsigned int>(data.size())));
    return insertItem(context, parent, resource, index) ? resource : nullptr;
}

Package* DataController::createPackage(ModificationContext& context, PackagesList& root, const QString& identifier,
                                       const QString& description, std::uint64_t index)
{
    if (!placesInList(root.content, index))
        return nullptr;
    Package* package = Ptv::MVXData::Content::createPackage(identifier, description);
    root.content.insert(context, indexIn(root.content, index), package);
    return package;
}

void DataController::addWithUniqueIdentifier(ModificationContext& context, BaseObject& parent, ContentObjectBase* item)
{
    Content* list = itemListOf(parent);
    if (!list || !item)
        return;
    const QString identifier = DataTools::getUniqueIdentifier(ObjectBox(&parent), textOf(item->identifier.value()));
    item->identifier.setValueNoHistory(identifier.toStdString());
    list->pushBack(context, item);
}

Option* DataController::createOption(ModificationContext& context, ContainerList<Option>& options,
                                     const std::string& name, const std::string& value)
{
    Option* option = Ptv::MVXData::Content::createOption(name, value);
    options.pushBack(context, option);
    return option;
}

Option* DataController::createFloatOption(ModificationContext& context, ContainerList<Option>& options,
                                          const std::string& name, float value)
{
    Option* option = Ptv::MVXData::Content::createFloatOption(name, value);
    options.pushBack(context, option);
    return option;
}

ParamsArray* DataController::createParamsArray(ModificationContext& context, ContainerList<ParamsArray>& arrays,
                                               const std::string& name)
{
    ParamsArray* array = Ptv::MVXData::Content::createParamsArray(name, freshUid(arrays));
    arrays.pushBack(context, array);
    return array;
}

ParamsArrayCell* DataController::createParamsArrayCell(ModificationContext& context,
                                                       ContainerList<ParamsArrayCell>& cells)
{
    ParamsArrayCell* cell = Ptv::MVXData::Content::createParamsArrayCell(freshUid(cells));
    cells.pushBack(context, cell);
    return cell;
}

void DataController::clearList(ModificationContext& context, Ptv::Data::ContainerListBase& list)
{
    list.clear(context);
}

} // namespace Ptv::MVXDataControl
