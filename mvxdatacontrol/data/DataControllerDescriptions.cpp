/*
 * Builds the ObjectDescription records (title, help, identifier, description, label) that describe
 * data objects to the user. getDescription finds the runtime type of an object and hands it to the
 * getter for that type. Getters for graph nodes first look up the live controller of the node
 * through the controller of its graph, while fixed texts come from the description library behind
 * DataDescAccessor or from literals passed through Qt translation. An object that is null, or
 * whose controller or library entry can't be found, mostly yields an empty record rather than an
 * error, so callers must expect blank fields.
 */
#include <QCoreApplication>
#include <QFileInfo>

#include "core/ComponentsTable.h"
#include "data/FindParent.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/FuncGraph.h"
#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/SceneMaterialMapEntry.h"
#include "mvxdata/content/UVSetMaterialMapEntry.h"
#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Function.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/FunctionsEnum.h"
#include "mvxdata/desc/Parameter.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/ObjectDescription.h"
#include "mvxdatacontrol/graph/CompGraphController.h"
#include "mvxdatacontrol/graph/CompInputNodeController.h"
#include "mvxdatacontrol/graph/CompInstanceNodeController.h"
#include "mvxdatacontrol/graph/CompNodeController.h"
#include "mvxdatacontrol/graph/FuncGraphController.h"
#include "mvxdatacontrol/graph/FuncNodeController.h"
#include "mvxdatacontrol/graph/FxMapGraphController.h"
#include "mvxdatacontrol/graph/FxMapNodeController.h"
#include "mvxdatacontrol/graph/OutputConnectorController.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/resources/GuiObjectController.h"
#include "mvxdatacontrol/resources/UVSetMaterialMapEntryController.h"

namespace Ptv::MVXDataControl {

namespace {

// The context name and the exact literal together form the translation key. Changing a literal,
// even in its spacing or markup, makes Qt fall back to the untranslated text until the translation
// files are updated to match.
QString packageItemText(const char* text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Packages", text);
}

// Works on its own copy, taken by value. Each field is judged separately, so a blank label is
// dropped while a filled title beside it stays.
ObjectDescription blankDescriptionToEmpty(ObjectDescription description)
{
    description.title = DataController::blankToEmpty(description.title);
    description.help = DataController::blankToEmpty(description.help);
    description.identifier = DataController::blankToEmpty(description.identifier);
    description.description = DataController::blankToEmpty(description.description);
    description.label = DataController::blankToEmpty(description.label);
    return description;
}

// The text comes from the library at run time and serves as its own translation key; a label
// without a translation entry comes back unchanged.
QString describedFilterText(const std::string& text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Filters", text.c_str());
}

// Function texts have their own context, so the same word may be translated differently here than
// for a filter.
QString describedFunctionText(const std::string& text)
{
    return QCoreApplication::translate("Ptv::MVXData::Desc::Functions", text.c_str());
}

/// The package item record shared by graphs, resources and functions.
template <typename Item>
ObjectDescription describePackageItem(const Item& item, const char* title, const char* help)
{
    // Item needs an identifier plus attributes holding a description and a label, which is why
    // folders and packages, read through their desc field, are filled in by their own getters.
    ObjectDescription description;
    description.title = packageItemText(title);
    description.help = packageItemText(help);
    description.identifier = QString::fromStdString(item.identifier.value());
    description.description = QString::fromStdString(item.attributes.description.value());
    description.label = QString::fromStdString(item.attributes.label.value());
    return blankDescriptionToEmpty(description);
}

/// The graph holding a node: the parent of the node's list.
template <typename GraphClass>
GraphClass* describedNodeGraph(const Ptv::Data::BaseObject* node)
{
    // Climbs two levels, node to list to graph. The result is null for a null node, for a node
    // without a list, and when the list belongs to an object of another class.
    const Ptv::Data::BaseObject* list = node ? node->parent() : nullptr;
    return list ? dynamic_cast<GraphClass*>(list->parent()) : nullptr;
}

/// The node controller of a node through its graph's controller, checked
/// against the node itself (uids may be shared while a graph is rebuilt).
template <typename GraphControllerClass, typename GraphClass>
NodeController* describedNodeController(Ptv::Data::BaseObject* node, std::uint32_t uid)
{
    // A node that isn't attached to the root gets no controller, which in turn leaves most node
    // descriptions empty.
    if (!node || !node->isAttachedToRoot())
        return nullptr;
    GraphClass* graph = describedNodeGraph<GraphClass>(node);
    GraphControllerClass* controller =
        graph ? GraphControllerClass::fromGraphBox(Ptv::Data::DataPointerBox<GraphClass>(graph)) : nullptr;
    if (!controller)
        return nullptr;
    // The qualified name calls the base class lookup directly, whatever GraphControllerClass may
    // declare under the same name.
    NodeController* found = controller->GraphController::findNodeController(uid);
    // The uid lookup is the quick path, but a hit counts only if the controller holds this very
    // node. If two nodes both carry uid 7 and the lookup returns the controller of the other one,
    // the result is rejected and the scan below decides.
    if (found && found->getNodeData() == node)
        return found;
    // Compares node pointers instead of uids, so it finds the right controller when the uid lookup
    // missed or hit a different node. The cost is linear in the number of nodes.
    for (NodeController* candidate : controller->getNodeControllers()) {
        if (candidate->getNodeData() == node)
            return candidate;
    }
    return nullptr;
}

/// The name a "bitmap" node shows for its resource: between the last "/"
/// and the last "?" of its resource path.
QString describedBitmapResourceName(const Ptv::MVXData::Content::CompFilter& filter)
{
    // The cast below is unchecked and relies on this list holding nothing but Parameter objects.
    for (const Ptv::Data::BaseObject* child : filter.parameters) {
        const auto* parameter = static_cast<const Ptv::MVXData::Content::Parameter*>(child);
        if (parameter->name.value() != "bitmapresourcepath")
            continue;
        // The first parameter with the matching name settles the result. If its value isn't a
        // constant string, the name is empty and later parameters aren't tried.
        const auto* path = parameter->paramValue.childAs<Ptv::MVXData::Content::ConstantValueString>();
        if (!path)
            return {};
        const QString value = QString::fromStdString(path->value());
        const qsizetype slash = value.lastIndexOf(QLatin1Char('/'));
        const qsizetype query = value.lastIndexOf(QLatin1Char('?'));
        // For "res/wood?id=5" the slash is at 3 and the question mark at 8, so mid(4, 4) gives
        // "wood". Without a slash, lastIndexOf returns -1 and the name starts at 0. Without a
        // question mark the length turns negative and mid runs to the end, so "res/wood" also
        // gives "wood".
        return value.mid(slash + 1, query - slash - 1);
    }
    return {};
}

ObjectDescription describeCompFilterNode(const Ptv::MVXData::Content::CompFilter& filter)
{
    // Stays empty when the library is missing or doesn't know the filter name. The title and help
    // belong to the filter kind, not to this particular node.
    ObjectDescription description;
    const DataDescAccessor* library = DataDescAccessor::instance();
    auto* filters = library ? library->getFilters() : nullptr;
    const auto filterDesc = filters ? filters->getFilter(filter.filter.value()) : nullptr;
    if (!filterDesc)
        return description;
    description.title = describedFilterText(filterDesc->label);
    description.help = describedFilterText(filterDesc->description);
    // Bitmap nodes alone get an identifier here, since it tells apart nodes that otherwise share
    // the same title and help.
    if (filter.filter.value() == "bitmap")
        description.identifier = describedBitmapResourceName(filter);
    return description;
}

ObjectDescription describeInstanceNode(const Ptv::MVXDataControl::CompNodeController& controller)
{
    ObjectDescription description;
    // A controller of another class leaves the graph null, so the node is described as a ghost.
    const auto* instance = dynamic_cast<const CompInstanceNodeController*>(&controller);
    Ptv::MVXData::Content::Graph* graph = instance ? instance->getInstancedGraph() : nullptr;
    // Finding the graph isn't enough: one that has been detached from the root counts as not
    // loaded.
    const bool loaded = graph && graph->isAttachedToRoot();
    if (loaded) {
        description.title = describedFilterText("Instance");
        description.help = describedFilterText("The <b>Instance</b> filter contains a reference to another graph");
        // The identifier of the instanced graph goes into the label field, because the identifier
        // field is taken by the filter label further down.
        description.label = QString::fromStdString(graph->identifier.value());
    } else {
        description.title = describedFilterText("Ghost Instance");
        description.help =
            describedFilterText("Represents a graph which cannot be located in any of the loaded Packages");
    }
    // Runs for ghosts too, so an instance whose graph is gone still shows whatever filter
    // description its controller can supply.
    if (const auto filterDesc = controller.getFilterDesc()) {
        description.identifier = describedFilterText(filterDesc->label);
        description.description = describedFilterText(filterDesc->description);
    }
    return description;
}

ObjectDescription describeInputNode(const Ptv::MVXData::Content::CompNode& node,
                                    const Ptv::MVXData::Content::CompInputBridge& bridge,
                                    const Ptv::MVXDataControl::CompNodeController& controller)
{
    // The bridge stores just the uid of its entry, so the name and texts must be fetched from the
    // matching ParamInput of the graph that holds the node.
    ObjectDescription description;
    const auto* graph = describedNodeGraph<Ptv::MVXData::Content::Graph>(&node);
    const Ptv::MVXData::Content::ParamInput* input = nullptr;
    if (graph) {
        for (const Ptv::Data::BaseObject* child : graph->paramInputs) {
            // Unchecked cast: paramInputs must contain ParamInput objects and nothing else.
            const auto* candidate = static_cast<const Ptv::MVXData::Content::ParamInput*>(child);
            // The first entry with the uid wins; a later duplicate is ignored.
            if (candidate->uid.value() == bridge.entry.value()) {
                input = candidate;
                break;
            }
        }
    }
    // Reached when the node has no graph as well as when no entry has the uid, for instance after
    // the graph input was removed while its node stayed. Identifier, description and label remain
    // empty.
    if (!input) {
        description.title = describedFilterText("Ghost Input");
        description.help = describedFilterText("This input node has lost its data");
        return description;
    }
    // If the controller isn't an input controller, the node is described as an ordinary input
    // instead of failing.
    const auto* inputController = dynamic_cast<const CompInputNodeController*>(&controller);
    if (inputController && inputController->isPrimaryInput()) {
        description.title = describedFilterText("Primary Input");
        description.help = describedFilterText(
            "The<b> Primary Input</b> node represents a color or grayscale entry for the graph. It represents "
            "the primary input entry if the current graph is used as a sub-graph");
    } else {
        description.title = describedFilterText("Input");
        description.help = describedFilterText("The <b>Input</b> node represents a color or grayscale entry for the graph");
    }
    // These come from the graph input, not from the node, so renaming the input changes what the
    // node shows the next time it is described.
    description.identifier = QString::fromStdString(input->identifier.value());
    description.description = QString::fromStdString(input->attributes.description.value());
    description.label = QString::fromStdString(input->attributes.label.value());
    return description;
}

ObjectDescription describeOutputNode(const Ptv::MVXData::Content::CompNode& node,
                                     const Ptv::MVXData::Content::CompOutputBridge& bridge)
{
    // Resolves the bridge like describeInputNode does, by uid within the graph of the node, but
    // needs no controller since outputs have no primary variant here.
    ObjectDescription description;
    const auto* graph = describedNodeGraph<Ptv::MVXData::Content::Graph>(&node);
    const Ptv::MVXData::Content::GraphOutput* output = nullptr;
    if (graph) {
        for (const Ptv::Data::BaseObject* child : graph->graphOutputs) {
            // Unchecked cast: graphOutputs must contain GraphOutput objects and nothing else.
            const auto* candidate = static_cast<const Ptv::MVXData::Content::GraphOutput*>(child);
            if (candidate->uid.value() == bridge.output.value()) {
                output = candidate;
                break;
            }
        }
    }
    // Covers both a node without a graph and a uid that matches no graph output.
    if (!output) {
        description.title = describedFilterText("Ghost Output");
        description.help = describedFilterText("This output node has lost its data");
        return description;
    }
    description.title = describedFilterText("Output");
    description.help =
        describedFilterText("The <b>Output</b> node represents a color or grayscale output for the graph");
    description.identifier = QString::fromStdString(output->identifier.value());
    description.description = QString::fromStdString(output->attributes.description.value());
    description.label = QString::fromStdString(output->attributes.label.value());
    return description;
}

/// Title and help of a parameter description, the tag in brackets after
/// the title (none when the tag is null).
ObjectDescription describeParameterDesc(const Ptv::MVXData::Desc::Parameter& parameter, const QString* tag)
{
    // The tag must already be translated by the caller. With the label "Intensity" and the tag
    // "Blur" the title becomes "Intensity[Blur]", with no space between them.
    ObjectDescription description;
    description.title = describedFilterText(parameter.label);
    if (tag)
        description.title += QLatin1Char('[') + *tag + QLatin1Char(']');
    description.help = describedFilterText(parameter.description);
    return description;
}

} // namespace

// Tests for blank text without trimming: " \n " becomes a null string, while " a " comes back with
// its spaces. Only the space and the newline count as blank, so a lone tab is kept as text. Empty
// input skips the loop and also gives a null string.
QString DataController::blankToEmpty(const QString& text)
{
    for (const QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\n'))
            return text;
    }
    return QString();
}

// Title and help are fixed for the kind of object; the other three fields are the author's own
// texts and are emptied when blank.
ObjectDescription DataController::getGraphDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>& graph)
{
    if (!graph)
        return {};
    ObjectDescription description;
    description.title = packageItemText("Graph");
    description.help = packageItemText("A Vessium must contain at least one Graph");
    description.identifier = QString::fromStdString(graph->identifier.value());
    description.description = QString::fromStdString(graph->attributes.description.value());
    description.label = QString::fromStdString(graph->attributes.label.value());
    return blankDescriptionToEmpty(description);
}

ObjectDescription DataController::getResourceDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>& resource)
{
    if (!resource)
        return {};
    return describePackageItem(*resource, "Resource", "<b>Resource</b> refer to imported or embedded resource");
}

ObjectDescription DataController::getFunctionItemDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Function>& function)
{
    if (!function)
        return {};
    return describePackageItem(*function, "Function",
                               "<b>Function</b> is a graph with typed inputs which returns  a typed value");
}

ObjectDescription DataController::getFolderDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Group>& folder)
{
    if (!folder)
        return {};
    // A folder's text is read from desc, and no label is set, so that field stays empty.
    ObjectDescription description;
    description.title = packageItemText("Folder");
    description.help = packageItemText("<b>Folder</b> help organize the Vessiums within a package");
    description.identifier = QString::fromStdString(folder->identifier.value());
    description.description = QString::fromStdString(folder->desc.value());
    return blankDescriptionToEmpty(description);
}

// Needs no data object, since both texts are fixed. That is also why the blank check is left out.
ObjectDescription DataController::getPackagesListDescription()
{
    ObjectDescription description;
    description.title = packageItemText("Packages");
    description.help = packageItemText("Packages");
    return description;
}

// The casts are tried in order and the first match wins, so a class derived from another one
// tested here has to be placed above its base. The typed pointers convert to the DataPointerBox
// each getter expects.
ObjectDescription DataController::getDescription(const ObjectBox& object)
{
    using namespace Ptv::MVXData::Content;
    Ptv::Data::BaseObject* data = object.get();
    if (!data)
        return {};
    if (auto* node = dynamic_cast<CompNode*>(data))
        return getCompNodeDescription(node);
    if (auto* output = dynamic_cast<CompOutput*>(data))
        return getCompOutputDescription(output);
    if (auto* graph = dynamic_cast<Graph*>(data))
        return getGraphDescription(graph);
    if (auto* resource = dynamic_cast<Resource*>(data))
        return getResourceDescription(resource);
    if (auto* function = dynamic_cast<Function*>(data))
        return getFunctionItemDescription(function);
    if (auto* package = dynamic_cast<Package*>(data))
        return getPackageDescription(package);
    if (auto* folder = dynamic_cast<Group*>(data))
        return getFolderDescription(folder);
    if (auto* fxMapNode = dynamic_cast<FxMapNode*>(data))
        return getFxMapNodeDescription(fxMapNode);
    if (auto* funcNode = dynamic_cast<FuncNode*>(data))
        return getFuncNodeDescription(funcNode);
    // A value has no description of its own. The original box is passed on, and
    // getFunctionDescription climbs from it to the function or parameter that owns the value.
    if (dynamic_cast<ParamValue*>(data))
        return getFunctionDescription(object);
    if (dynamic_cast<PackagesList*>(data))
        return getPackagesListDescription();
    if (auto* sceneEntry = dynamic_cast<SceneMaterialMapEntry*>(data))
        return getSceneMaterialMapEntryDescription(sceneEntry);
    if (auto* uvEntry = dynamic_cast<UVSetMaterialMapEntry*>(data))
        return getUVSetMaterialMapEntryDescription(uvEntry);
    if (auto* guiObject = dynamic_cast<GUIObject*>(data))
        return getGuiObjectDescription(guiObject);
    // Types without a branch above give an empty record.
    return {};
}

ObjectDescription DataController::getCompNodeDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node)
{
    using namespace Ptv::MVXData::Content;
    // Also guards against a null node, for which the lookup returns null, so the dereference below
    // is reached with a real node. Even a plain filter node, whose text doesn't use the
    // controller, is left undescribed without one.
    const CompNodeController* controller = getCompNodeController(node);
    if (!controller)
        return {};
    // The class of this child decides what the node is. If there is no child, every cast below
    // yields null and the record is empty.
    const Ptv::Data::BaseObject* implementation = node->compImplementation.child();
    if (const auto* filter = dynamic_cast<const CompFilter*>(implementation))
        return describeCompFilterNode(*filter);
    if (dynamic_cast<const CompInstance*>(implementation))
        return describeInstanceNode(*controller);
    if (const auto* input = dynamic_cast<const CompInputBridge*>(implementation))
        return describeInputNode(*node, *input, *controller);
    if (const auto* output = dynamic_cast<const CompOutputBridge*>(implementation))
        return describeOutputNode(*node, *output);
    return {};
}

ObjectDescription DataController::getCompOutputDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompOutput>& output)
{
    using namespace Ptv::MVXData::Content;
    if (!output)
        return {};
    // An output sits in a list owned by its node, so the node is two levels up.
    const Ptv::Data::BaseObject* list = output->parent();
    auto* node = list ? dynamic_cast<CompNode*>(list->parent()) : nullptr;
    if (!node)
        return {};
    // The connector is preferred because it describes this one output. It offers an identifier, a
    // description and a label, so the first two are used twice: as title and help, and as
    // identifier and description.
    if (NodeController* controller = CompNodeController::findController(node)) {
        if (OutputConnectorController* connector = controller->getOutputConnectorControllerByUid(output->uid.value())) {
            ObjectDescription description;
            description.title = QString::fromStdString(connector->getIdentifier());
            description.help = connector->getDescription();
            description.identifier = description.title;
            description.description = description.help;
            description.label = connector->getLabel();
            return description;
        }
    }
    // Without a controller or a connector for this uid, the output borrows the description of its
    // whole node.
    return getCompNodeDescription(node);
}

ObjectDescription DataController::getFxMapNodeDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapNode>& node)
{
    if (!node)
        return {};
    // The node type alone selects the parameter set, so unlike compositing nodes this needs no
    // controller and works for a detached node as well.
    const auto set = FxMapNodeController::findParametersSet(node->type.value());
    if (!set)
        return {};
    ObjectDescription description;
    description.title = describedFilterText(set->label);
    description.help = describedFilterText(set->description);
    return blankDescriptionToEmpty(description);
}

ObjectDescription DataController::getFuncNodeDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>& node)
{
    if (!node)
        return {};
    const DataDescAccessor* library = DataDescAccessor::instance();
    auto* functions = library ? library->getFunctions() : nullptr;
    // A missing library and an unknown function name both end in a null entry, and so in an empty
    // record.
    const auto function = functions ? functions->getFunction(node->function.value()) : nullptr;
    if (!function)
        return {};
    ObjectDescription description;
    // Keeps the part after the last slash: "Math/Trig/Sine" becomes "Sine", and a label without a
    // slash is kept whole. The split follows the translation, so translated labels must keep their
    // slashes for the category to be cut off.
    description.title = describedFunctionText(function->label).section(QLatin1Char('/'), -1, -1);
    description.help = describedFunctionText(function->description);
    // For an instance, title and help describe the instance kind, while identifier and description
    // tell which function is called. These two stay empty if the controller or the called function
    // can't be found.
    if (function->kind == Ptv::MVXData::Desc::FUNCTION_INSTANCE) {
        if (const FuncNodeController* controller = getFuncNodeController(node)) {
            if (const auto called = controller->getFunctionDesc()) {
                description.identifier = describedFilterText(called->label);
                description.description = describedFilterText(called->description);
            }
        }
    }
    return description;
}

ObjectDescription DataController::getFunctionDescription(const ObjectBox& object)
{
    using namespace Ptv::MVXData::Content;
    Ptv::Data::BaseObject* data = object.get();
    if (!data)
        return {};
    // The object itself is tested first because the search starts at its parent. A function takes
    // priority, so a value lying under both a function and a parameter is described by the
    // function.
    auto* function = dynamic_cast<Function*>(data);
    if (!function)
        function = Ptv::Data::findParent<Function>(data->parent());
    if (function)
        return getFunctionItemDescription(function);
    // Tried when no function encloses the object, such as a value set directly on a node
    // parameter.
    auto* parameter = dynamic_cast<Parameter*>(data);
    if (!parameter)
        parameter = Ptv::Data::findParent<Parameter>(data->parent());
    return parameter ? getParameterDescription(parameter) : ObjectDescription();
}

ObjectDescription DataController::getParameterDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Parameter>& parameter)
{
    using namespace Ptv::MVXData::Content;
    if (!parameter)
        return {};
    const std::string& name = parameter->name.value();
    // The owner decides where the parameter is looked up: FxMap data first, then a compositing
    // node, then the common parameters. Because FxMap data is tested first, a parameter lying
    // under both it and a node is described from the FxMap set.
    if (const auto* data = Ptv::Data::findParent<FxMapData>(parameter->parent())) {
        const auto set = FxMapNodeController::findParametersSet(data->type.value());
        const Ptv::MVXData::Desc::Parameter* found = set ? set->getParameter(name) : nullptr;
        if (!found)
            return {};
        // Dereferencing set needs no further test, since found can be non-null only if set was.
        const QString tag = describedFilterText(set->label);
        return describeParameterDesc(*found, &tag);
    }
    if (auto* node = Ptv::Data::findParent<CompNode>(parameter->parent())) {
        const CompNodeController* controller = getCompNodeController(node);
        if (!controller)
            return {};
        const auto filterDesc = controller->getFilterDesc();
        // The tag names the filter the parameter belongs to; nodes without a filter description
        // use "input" instead.
        const QString tag = filterDesc ? describedFilterText(filterDesc->label) : describedFilterText("input");
        const Ptv::MVXData::Desc::Parameter* found = controller->getParameterDesc(name);
        if (!found)
            return {};
        // An empty tag is passed as null, which avoids a title ending in "[]".
        return describeParameterDesc(*found, tag.isEmpty() ? nullptr : &tag);
    }
    const DataDescAccessor* library = DataDescAccessor::instance();
    // The raw pointer takes no ownership, so the set must be kept alive elsewhere until the
    // function returns.
    const Ptv::MVXData::Desc::ParametersSet* common = library ? library->getCommonParameters().get() : nullptr;
    const Ptv::MVXData::Desc::Parameter* found = common ? common->getParameter(name) : nullptr;
    if (!found)
        return {};
    // Parameters outside any node are tagged as belonging to the graph, using the package
    // translation context rather than the filter one.
    const QString tag = packageItemText("Graph");
    return describeParameterDesc(*found, &tag);
}

ObjectDescription DataController::getSceneMaterialMapEntryDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::SceneMaterialMapEntry>& entry)
{
    // An entry that has been taken out of the document is treated like a null one.
    if (!entry || !entry->isAttachedToRoot())
        return {};
    ObjectDescription description;
    description.title = QString::fromStdString(entry->sceneMaterialName.value());
    return description;
}

// Null has two causes: no controller was found, or the one found is of another class. Use
// getAnyCompNodeController when the base type is enough.
CompNodeController* DataController::getCompNodeController(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node)
{
    return dynamic_cast<CompNodeController*>(getAnyCompNodeController(node));
}

NodeController* DataController::getAnyCompNodeController(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::CompNode>& node)
{
    Ptv::MVXData::Content::CompNode* data = node.get();
    // The uid is the quick lookup key, while the pointer is what finally identifies the node.
    return data ? describedNodeController<CompGraphController, Ptv::MVXData::Content::Graph>(data, data->uid.value())
                : nullptr;
}

// Null if the node's controller isn't a FuncNodeController, even though getAnyFuncNodeController
// would return it.
FuncNodeController* DataController::getFuncNodeController(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>& node)
{
    return dynamic_cast<FuncNodeController*>(getAnyFuncNodeController(node));
}

NodeController* DataController::getAnyFuncNodeController(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FuncNode>& node)
{
    Ptv::MVXData::Content::FuncNode* data = node.get();
    // Same lookup as for compositing nodes, but the node's list must belong to a FuncGraph; under
    // any other owner the result is null.
    return data ? describedNodeController<FuncGraphController, Ptv::MVXData::Content::FuncGraph>(data,
                                                                                               data->uid.value())
                : nullptr;
}

// Narrows the general lookup to FxMapNodeController and gives null for a controller of another
// class.
FxMapNodeController* DataController::getFxMapNodeController(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapNode>& node)
{
    return dynamic_cast<FxMapNodeController*>(getAnyFxMapNodeController(node));
}

NodeController* DataController::getAnyFxMapNodeController(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::FxMapNode>& node)
{
    Ptv::MVXData::Content::FxMapNode* data = node.get();
    // Requires the node's list to belong to an FxMapGraph, otherwise there is no graph controller
    // to ask.
    return data ? describedNodeController<FxMapGraphController, Ptv::MVXData::Content::FxMapGraph>(data,
                                                                                                 data->uid.value())
                : nullptr;
}

ObjectDescription DataController::getPackageDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>& package)
{
    if (!package)
        return {};
    ObjectDescription description;
    description.title = packageItemText("Package");
    description.help = packageItemText("<b>Package</b>. A Package can contain one or several graphs");
    // The file path is known to the packages manager, not to the package. If that component isn't
    // available or reports an empty path, the identifier stays empty and the rest is still filled
    // in.
    if (const auto packagesList = Ptv::Core::ComponentsTable::getComponent<PackagesListManager>()) {
        const QString path = packagesList->getPackageFilePath(package);
        // Shows the file name without its folders, so "/work/set/wood.pkg" gives "wood.pkg".
        if (!path.isEmpty())
            description.identifier = QFileInfo(QFileInfo(path).absoluteFilePath()).fileName();
    }
    description.description = QString::fromStdString(package->desc.value());
    return blankDescriptionToEmpty(description);
}

ObjectDescription DataController::getGuiObjectDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::GUIObject>& object)
{
    ObjectDescription description;
    // Only the title is filled, with the label for the kind of the object, so two objects of the
    // same kind get identical records.
    description.title = GuiObjectController::getKindLabel(GuiObjectController::getKind(object));
    return description;
}

ObjectDescription DataController::getUVSetMaterialMapEntryDescription(
    const Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMapEntry>& entry)
{
    if (!entry)
        return {};
    // The controller is a temporary built around the entry just to compose its tooltip, and the
    // returned record is passed on unchanged.
    return UVSetMaterialMapEntryController(entry).getTooltip();
}

} // namespace Ptv::MVXDataControl
