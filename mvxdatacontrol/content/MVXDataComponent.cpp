#include "mvxdatacontrol/content/MVXDataComponent.h"

#include <functional>

#include "data/FindParent.h"
#include "mvxdata/content/CompFilter.h"
#include "mvxdata/content/CompInputBridge.h"
#include "mvxdata/content/CompInstance.h"
#include "mvxdata/content/CompNode.h"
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
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/Resource.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/SceneMaterialMapEntry.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/content/ObjectUrlKeys.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/BoxUrlResolver.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "mvxdatacontrol/package/PackageUidsDictionary.h"

namespace Ptv::MVXDataControl {

using Ptv::Data::BaseObject;
using Ptv::Data::findParent;
using namespace Ptv::MVXData::Content;
namespace Keys = ObjectUrlKeys;

namespace {

QString number(unsigned value)
{
    return QString::number(value);
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

/// The query of one URL, read once.
class Query
{
public:
    explicit Query(const QString& url)
    {
        UrlTools::ParsedUrl parsed;
        if (UrlTools::parseUrl(url, parsed) && !parsed.empty())
            m_items = parsed.back().queryItems;
    }

    bool has(const QString& key) const { return m_items.contains(key); }
    QString value(const QString& key) const { return m_items.value(key); }
    /// The value as an unsigned decimal number; 0 when absent or no number.
    unsigned uid(const QString& key, bool* ok = nullptr) const
    {
        bool read = false;
        const unsigned result = m_items.value(key).toUInt(&read, 10);
        if (ok)
            *ok = read;
        return read ? result : 0;
    }
    /// The value compared byte for byte with a UTF-8 name.
    bool nameIs(const QString& key, const std::string& name) const { return value(key).toStdString() == name; }

private:
    QMap<QString, QString> m_items;
};

template <typename List>
auto* findByUid(const List& list, unsigned uid)
{
    for (auto* item : list.items()) {
        if (item->uid.value() == uid)
            return item;
    }
    return static_cast<typename List::ItemType*>(nullptr);
}

ContainerList<GUIObject>* guiObjectsOf(BaseObject* owner)
{
    if (auto* graph = dynamic_cast<Graph*>(owner))
        return &graph->guiObjects;
    if (auto* fxMap = dynamic_cast<FxMapGraph*>(owner))
        return &fxMap->guiObjects;
    if (auto* funcGraph = dynamic_cast<FuncGraph*>(owner))
        return &funcGraph->guiObjects;
    return nullptr;
}

/// The first parameter of the list named by the text, byte for byte.
Parameter* parameterNamed(const ContainerList<Parameter>& parameters, const QString& name)
{
    const std::string wanted = name.toStdString();
    for (Parameter* parameter : parameters.items()) {
        if (parameter->name.value() == wanted)
            return parameter;
    }
    return nullptr;
}

/// The parameters of a node's implementation when it has any.
const ContainerList<Parameter>* implementationParameters(const CompNode& node)
{
    BaseObject* implementation = node.compImplementation.child();
    if (auto* filter = dynamic_cast<CompFilter*>(implementation))
        return &filter->parameters;
    if (auto* instance = dynamic_cast<CompInstance*>(implementation))
        return &instance->parameters;
    if (auto* bridge = dynamic_cast<CompInputBridge*>(implementation))
        return &bridge->parameters;
    return nullptr;
}

/// The first FX-map graph of a filter node, or null.
FxMapGraph* fxMapGraphOf(const CompNode& node)
{
    auto* filter = node.compImplementation.childAs<CompFilter>();
    if (!filter || filter->paramsGraphs.empty())
        return nullptr;
    return filter->paramsGraphs.itemAt(0);
}

FuncGraph* functionGraphOf(const Parameter* parameter)
{
    return parameter ? parameter->paramValue.childAs<FuncGraph>() : nullptr;
}

/// The parameter an FX-map data record of the node holds under the name.
Parameter* fxMapDataParameter(const CompNode& node, unsigned dataUid, const QString& name)
{
    FxMapGraph* fxMap = fxMapGraphOf(node);
    FxMapData* data = fxMap ? findByUid(fxMap->paramsGraphDatas, dataUid) : nullptr;
    return data ? parameterNamed(data->parameters, name) : nullptr;
}

BaseObject* nodeOfFunctionGraph(FuncGraph* graph, unsigned uid, BaseObject* fallback)
{
    if (!graph)
        return fallback;
    FuncNode* node = findByUid(graph->paramNodes, uid);
    return node ? node : fallback;
}

BaseObject* findGuiObject(BaseObject* owner, unsigned uid)
{
    ContainerList<GUIObject>* list = guiObjectsOf(owner);
    return list ? findByUid(*list, uid) : nullptr;
}

BaseObject* resolveDynamicParamNode(Graph* graph, const Query& query, BaseObject* fallback)
{
    if (!graph)
        return nullptr;
    Parameter* parameter = nullptr;
    const QString name = query.value(Keys::parameterNameParam);
    if (query.has(Keys::compNodeUidParam)) {
        CompNode* node = findByUid(graph->compNodes, query.uid(Keys::compNodeUidParam));
        if (!node)
            return nullptr;
        if (query.has(Keys::paramGraphDataUidParam)) {
            parameter = fxMapDataParameter(*node, query.uid(Keys::paramGraphDataUidParam), name);
        } else if (const ContainerList<Parameter>* parameters = implementationParameters(*node)) {
            parameter = parameterNamed(*parameters, name);
        }
    } else {
        parameter = parameterNamed(graph->baseParameters, name);
    }
    if (!parameter)
        return nullptr;
    return nodeOfFunctionGraph(functionGraphOf(parameter), query.uid(Keys::nodeUidParam), fallback);
}

BaseObject* resolveGuiObject(BaseObject* root, const Query& query, BaseObject* fallback)
{
    bool isNumber = false;
    const unsigned uid = query.uid(Keys::guiObjectUidParam, &isNumber);
    if (!isNumber)
        return fallback;
    if (auto* function = dynamic_cast<Function*>(root)) {
        BaseObject* found = findGuiObject(function->paramValue.childAs<FuncGraph>(), uid);
        return found ? found : fallback;
    }
    auto* graph = dynamic_cast<Graph*>(root);
    if (!graph)
        return nullptr;
    const unsigned nodeUid = query.uid(Keys::compNodeUidParam);
    if (nodeUid == 0) {
        BaseObject* found = findGuiObject(graph, uid);
        return found ? found : fallback;
    }
    CompNode* node = findByUid(graph->compNodes, nodeUid);
    if (!node)
        return nullptr;
    const QString name = query.value(Keys::parameterNameParam);
    const unsigned dataUid = query.uid(Keys::paramGraphDataUidParam);
    if (name.isEmpty() || dataUid != 0) {
        if (dataUid != 0) {
            if (FuncGraph* functionGraph = functionGraphOf(fxMapDataParameter(*node, dataUid, name))) {
                if (BaseObject* found = findGuiObject(functionGraph, uid))
                    return found;
            }
        }
        BaseObject* found = findGuiObject(fxMapGraphOf(*node), uid);
        return found ? found : fallback;
    }
    const ContainerList<Parameter>* parameters = implementationParameters(*node);
    Parameter* parameter = parameters ? parameterNamed(*parameters, name) : nullptr;
    if (!parameter)
        return nullptr;
    BaseObject* found = findGuiObject(functionGraphOf(parameter), uid);
    return found ? found : fallback;
}

BaseObject* resolveUvSetMaterialMap(BaseObject* root, const Query& query)
{
    auto* scene = dynamic_cast<ResourceScene*>(root);
    if (!scene)
        return nullptr;
    const std::string name = query.value(Keys::sceneMaterialMapNameType).toStdString();
    for (SceneMaterialMapEntry* entry : scene->sceneMaterialMap.items()) {
        if (entry->sceneMaterialName.value() == name)
            return entry->uvSetMaterialMapList.at(query.uid(Keys::uvSetMaterialMapIndexParam));
    }
    return nullptr;
}

} // namespace

MVXDataComponent::MVXDataComponent(const QSharedPointer<PackagesListManager>& packagesList)
    : m_packagesList(packagesList)
{
}

MVXDataComponent::~MVXDataComponent() = default;

bool MVXDataComponent::isGraph(const ObjectBox& box)
{
    return box.as<Graph>() && box->isAttachedToRoot();
}

QString MVXDataComponent::buildUrl(const ObjectBox& box, bool* recognised)
{
    bool known = true;
    QString url;
    BaseObject* object = box.get();
    if (!object) {
        known = false;
    } else {
        url = UrlTools::getObjectUrl(object);
        // Items set on an empty base URL leave it empty.
        auto set = [&url](const QString& key, const QString& value) { UrlTools::setQueryItem(url, key, value); };
        if (auto* node = dynamic_cast<CompNode*>(object)) {
            set(Keys::typeParam, Keys::compNodeType);
            set(Keys::compNodeUidParam, number(node->uid.value()));
        } else if (auto* output = dynamic_cast<CompOutput*>(object)) {
            set(Keys::typeParam, Keys::compOutputType);
            set(Keys::compOutputUidParam, number(output->uid.value()));
            if (auto* owner = findParent<CompNode>(output))
                set(Keys::compNodeUidParam, number(owner->uid.value()));
        } else if (auto* graphOutput = dynamic_cast<GraphOutput*>(object)) {
            set(Keys::typeParam, Keys::graphOutputType);
            set(Keys::graphOutputUidParam, number(graphOutput->uid.value()));
        } else if (auto* funcNode = dynamic_cast<FuncNode*>(object)) {
            if (auto* parameter = findParent<Parameter>(funcNode)) {
                auto* data = findParent<FxMapData>(funcNode);
                auto* compNode = findParent<CompNode>(funcNode);
                if (data || compNode || findParent<Graph>(funcNode)) {
                    set(Keys::typeParam, Keys::dynamicParamNodeType);
                    if (compNode)
                        set(Keys::compNodeUidParam, number(compNode->uid.value()));
                    if (data)
                        set(Keys::paramGraphDataUidParam, number(data->uid.value()));
                    set(Keys::parameterNameParam, text(parameter->name.value()));
                    set(Keys::nodeUidParam, number(funcNode->uid.value()));
                }
            } else if (findParent<Function>(funcNode)) {
                set(Keys::typeParam, Keys::funcNodeType);
                set(Keys::funcNodeUidParam, number(funcNode->uid.value()));
            }
        } else if (auto* fxMapNode = dynamic_cast<FxMapNode*>(object)) {
            set(Keys::typeParam, Keys::paramNodeType);
            if (auto* compNode = findParent<CompNode>(fxMapNode))
                set(Keys::compNodeUidParam, number(compNode->uid.value()));
            set(Keys::nodeUidParam, number(fxMapNode->uid.value()));
        } else if (auto* guiObject = dynamic_cast<GUIObject*>(object)) {
            set(Keys::typeParam, Keys::guiObjectType);
            set(Keys::guiObjectUidParam, number(guiObject->uid.value()));
            if (auto* parameter = findParent<Parameter>(guiObject))
                set(Keys::parameterNameParam, text(parameter->name.value()));
            if (auto* compNode = findParent<CompNode>(guiObject))
                set(Keys::compNodeUidParam, number(compNode->uid.value()));
            if (auto* data = findParent<FxMapData>(guiObject))
                set(Keys::paramGraphDataUidParam, number(data->uid.value()));
        } else if (auto* uvSetMap = dynamic_cast<UVSetMaterialMap*>(object)) {
            set(Keys::typeParam, Keys::uvSetMaterialMapType);
            if (auto* entry = findParent<SceneMaterialMapEntry>(uvSetMap)) {
                const std::int64_t index = entry->uvSetMaterialMapList.indexOf(uvSetMap);
                set(Keys::uvSetMaterialMapIndexParam, QString::number(index));
                set(Keys::sceneMaterialMapNameType, text(entry->sceneMaterialName.value()));
            }
        } else {
            known = dynamic_cast<Package*>(object) || dynamic_cast<Group*>(object) || dynamic_cast<Resource*>(object)
                || dynamic_cast<Graph*>(object) || dynamic_cast<Function*>(object)
                || dynamic_cast<Content*>(object);
        }
    }
    if (recognised)
        *recognised = known;
    return url;
}

BaseObject* MVXDataComponent::parseUrl(const ObjectBox& root, const QString& url)
{
    BaseObject* item = root.get();
    if (!item)
        return nullptr;
    BaseObject* fallback = (dynamic_cast<Graph*>(item) || dynamic_cast<Function*>(item)) ? item : nullptr;
    const Query query(url);
    const QString type = query.value(Keys::typeParam);
    auto* graph = dynamic_cast<Graph*>(item);

    if (type == Keys::funcNodeType) {
        auto* function = dynamic_cast<Function*>(item);
        if (!function)
            return fallback;
        return nodeOfFunctionGraph(function->paramValue.childAs<FuncGraph>(), query.uid(Keys::funcNodeUidParam),
                                   fallback);
    }
    if (type == Keys::compNodeType) {
        CompNode* node = graph ? findByUid(graph->compNodes, query.uid(Keys::compNodeUidParam)) : nullptr;
        return node ? node : fallback;
    }
    if (type == Keys::compOutputType) {
        CompNode* node = graph ? findByUid(graph->compNodes, query.uid(Keys::compNodeUidParam)) : nullptr;
        CompOutput* output = node ? findByUid(node->compOutputs, query.uid(Keys::compOutputUidParam)) : nullptr;
        return output ? output : fallback;
    }
    if (type == Keys::graphOutputType) {
        GraphOutput* output = graph ? findByUid(graph->graphOutputs, query.uid(Keys::graphOutputUidParam)) : nullptr;
        return output ? output : fallback;
    }
    if (type == Keys::dynamicParamNodeType)
        return resolveDynamicParamNode(graph, query, fallback);
    if (type == Keys::paramNodeType) {
        CompNode* node = graph ? findByUid(graph->compNodes, query.uid(Keys::compNodeUidParam)) : nullptr;
        if (!node)
            return nullptr;
        FxMapGraph* fxMap = fxMapGraphOf(*node);
        FxMapNode* found = fxMap ? findByUid(fxMap->paramsGraphNodes, query.uid(Keys::nodeUidParam)) : nullptr;
        return found ? found : fallback;
    }
    if (type == Keys::guiObjectType)
        return resolveGuiObject(item, query, fallback);
    if (type == Keys::uvSetMaterialMapType)
        return resolveUvSetMaterialMap(item, query);
    return fallback;
}

MVXDataComponent::ObjectBox MVXDataComponent::findItem(BaseObject* item, quint32 uid)
{
    if (dynamic_cast<Graph*>(item) || dynamic_cast<Function*>(item) || dynamic_cast<Resource*>(item)) {
        const auto* content = static_cast<ContentObjectBase*>(item);
        return content->uid.value() == uid ? ObjectBox(item) : ObjectBox();
    }
    auto* group = dynamic_cast<Group*>(item);
    if (!group)
        return {};
    if (group->uid.value() == uid)
        return ObjectBox(group);
    for (ContentObjectBase* child : group->content.items()) {
        ObjectBox found = PackageUidsDictionary::findItemUnder(child, uid);
        if (found)
            return found;
    }
    return {};
}

quint32 MVXDataComponent::getUid(const ObjectBox& box)
{
    BaseObject* object = box.get();
    if (dynamic_cast<Graph*>(object) || dynamic_cast<Group*>(object) || dynamic_cast<Function*>(object)
        || dynamic_cast<Resource*>(object))
        return static_cast<ContentObjectBase*>(object)->uid.value();
    return 0;
}

MVXDataComponent::ObjectBox MVXDataComponent::getBoxFromQUrl(const QUrl& url)
{
    const QSharedPointer<PackagesListManager> packagesList = m_packagesList.toStrongRef();
    if (!packagesList)
        return {};
    const BoxUrlResolver resolver(packagesList);
    // Node and graph-output URLs have the same shape: the order decides.
    const std::function<ObjectBox()> attempts[] = {
        [&] { return ObjectBox(resolver.getNodeOutputBox(url)); },
        [&] { return ObjectBox(resolver.getNodeBox(url)); },
        [&] { return ObjectBox(resolver.getResourceBox(url)); },
        [&] { return ObjectBox(resolver.getGraphOutputBox(url)); },
        [&] { return ObjectBox(resolver.findPackage(url)); },
        [&] { return ObjectBox(resolver.getGraphBox(url)); },
    };
    for (const std::function<ObjectBox()>& attempt : attempts) {
        ObjectBox box = attempt();
        if (box && box->isAttachedToRoot())
            return box;
    }
    return {};
}

QUrl MVXDataComponent::getQUrlFromBox(const ObjectBox& box)
{
    const QSharedPointer<PackagesListManager> packagesList = m_packagesList.toStrongRef();
    if (!packagesList)
        return {};
    const BoxUrlResolver resolver(packagesList);
    if (auto* node = box.as<CompNode>())
        return resolver.getNodeUrl(node);
    if (auto* resource = box.as<Resource>())
        return resolver.getResourceUrl(resource);
    if (auto* graphOutput = box.as<GraphOutput>())
        return resolver.getGraphOutputUrl(graphOutput);
    if (auto* package = box.as<Package>())
        return resolver.getPackageFileUrl(package);
    if (auto* output = box.as<CompOutput>())
        return resolver.getNodeOutputUrl(output);
    if (auto* graph = box.as<Graph>())
        return resolver.getGraphUrl(graph);
    return {};
}

BaseObject* MVXDataComponent::createEmptyObject(const ObjectBox& box)
{
    BaseObject* object = box.get();
    if (dynamic_cast<ResourceScene*>(object))
        return new ResourceScene();
    if (dynamic_cast<Resource*>(object))
        return new Resource();
    if (dynamic_cast<CompNode*>(object))
        return new CompNode();
    if (dynamic_cast<Graph*>(object))
        return new Graph();
    if (dynamic_cast<Group*>(object))
        return new Group();
    if (dynamic_cast<Package*>(object))
        return new Package();
    if (dynamic_cast<Function*>(object))
        return new Function();
    return nullptr;
}

GraphController* MVXDataComponent::createGraphController(const ObjectBox&)
{
    return nullptr;
}

} // namespace Ptv::MVXDataControl
