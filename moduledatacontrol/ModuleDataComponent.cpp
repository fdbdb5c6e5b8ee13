/*
 * Translates between module graph data and the names it is addressed by: object URLs with query
 * items, uids, and file URLs made of a package file and a graph uid. The object URL methods share
 * the query keys defined here, so what one writes the other can read. The file URL methods go
 * through the packages list manager and the package's uid dictionary, and answer with an empty
 * result when a step fails. The graph definition serves only the lookup of type names.
 */
#include "moduledatacontrol/ModuleDataComponent.h"
#include "core/UrlUtils.h"

#include <limits>

#include <QFileInfo>

#include "core/ComponentsTable.h"
#include "core/Log.h"
#include "mdldata/MDLAnnotationNames.h"
#include "mdldata/content/MDLGraph.h"
#include "module/GraphDefinition.h"
#include "module/Module.h"
#include "module/ModuleMgr.h"
#include "moduledatacontrol/ModuleGraphController.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/BoxUrlResolver.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackageUidsDictionary.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Zel::ModuleDataControl {

using Ptv::Data::BaseObject;
using Zel::MDLData::Content::CustomMDLGraphImplementation;
using Zel::MDLData::Content::MDLGraph;
using Zel::MDLData::Content::MDLGraphNode;

const QString ModuleDataComponent::typeParam = QStringLiteral("typeParam");
const QString ModuleDataComponent::nodeType = QStringLiteral("MDLNodeType");
const QString ModuleDataComponent::nodeUidParam = QStringLiteral("MDLNodeUidParam");
const QString ModuleDataComponent::guiObjectType = QStringLiteral("GUIObjectType");
const QString ModuleDataComponent::guiObjectUidParam = QStringLiteral("GuiObjectUidParam");

namespace {

void warnModuleData(const QString& text)
{
    Ptv::Core::Log::warning(QString::fromStdString(Zel::MDLData::MDLAnnotationNames::logCategoryMDLData()), text);
}

/// The query item of the URL read as a decimal uid: digits only (no sign,
/// no blank), within 32 bits; 0 when it is absent or does not parse.
quint32 uidQueryItem(const QString& url, const QString& key)
{
    QString text;
    Ptv::MVXDataControl::UrlTools::getQueryItem(url, key, text);
    // The sum is kept in 64 bits and tested after each digit, so it cannot wrap before the test
    // sees it. "4294967295" is accepted, "4294967296" gives 0.
    quint64 uid = 0;
    for (const QChar digit : text) {
        if (digit < QLatin1Char('0') || digit > QLatin1Char('9'))
            return 0;
        uid = uid * 10 + quint64(digit.unicode() - '0');
        if (uid > std::numeric_limits<quint32>::max())
            return 0;
    }
    return quint32(uid);
}

/// Whether the graph is one of this family's own graphs: no kind, or a
/// custom MDL graph.
bool isCustomGraph(const MDLGraph& graph)
{
    return !graph.implementation.child() || graph.implementation.customImplementation();
}

} // namespace

ModuleDataComponent::ModuleDataComponent(std::shared_ptr<const Ptv::Module::GraphDefinition> graphDefinition)
    : m_graphDefinition(std::move(graphDefinition))
{
}

ModuleDataComponent::~ModuleDataComponent() = default;

bool ModuleDataComponent::isGraph(const ObjectBox& box)
{
    // A graph that is not attached to the root gives false here, although buildUrl makes no such
    // test.
    return box && box->isAttachedToRoot() && box.as<MDLGraph>();
}

QString ModuleDataComponent::buildUrl(const ObjectBox& box, bool* recognised)
{
    // `recognised` may be null. It starts as true and is withdrawn only in the last branch; the
    // URL is returned in both cases.
    if (recognised)
        *recognised = true;
    QString url = Ptv::MVXDataControl::UrlTools::getObjectUrl(box.get());
    if (const auto* node = box.as<MDLGraphNode>()) {
        Ptv::MVXDataControl::UrlTools::setQueryItem(url, typeParam, nodeType);
        // The uid is written in plain decimal, which is the one form uidQueryItem accepts.
        Ptv::MVXDataControl::UrlTools::setQueryItem(url, nodeUidParam, QString::number(node->uid.value()));
    } else if (!box.as<MDLGraph>() && recognised) {
        *recognised = false;
    }
    return url;
}

BaseObject* ModuleDataComponent::parseUrl(const ObjectBox& root, const QString& url)
{
    QString type;
    Ptv::MVXDataControl::UrlTools::getQueryItem(url, typeParam, type);
    if (!root)
        return nullptr;
    auto* graph = root.as<MDLGraph>();
    if (!graph)
        return nullptr;
    if (type == nodeType) {
        // An absent or malformed uid is searched for as 0. When no node matches, the method does
        // not fail here but goes on to the graph itself at the end.
        const quint32 uid = uidQueryItem(url, nodeUidParam);
        for (MDLGraphNode* node : graph->nodes.items()) {
            if (node->uid.value() == uid)
                return node;
        }
    } else if (type == guiObjectType) {
        const quint32 uid = uidQueryItem(url, guiObjectUidParam);
        for (auto* object : graph->guiObjects.items()) {
            if (object->uid.value() == uid)
                return object;
        }
    }
    // Reached for a missing or unknown type and also for a uid that matches nothing, so a stale
    // node URL can still lead to its graph.
    return isCustomGraph(*graph) ? graph : nullptr;
}

ModuleDataComponent::ObjectBox ModuleDataComponent::findItem(BaseObject* item, quint32 uid)
{
    auto* graph = dynamic_cast<MDLGraph*>(item);
    // Only the item itself is compared; its nodes are not searched.
    if (graph && graph->uid.value() == uid)
        return ObjectBox(graph);
    return {};
}

quint32 ModuleDataComponent::getUid(const ObjectBox& box)
{
    const auto* graph = box.as<MDLGraph>();
    return graph ? graph->uid.value() : 0;
}

ModuleDataComponent::ObjectBox ModuleDataComponent::getBoxFromQUrl(const QUrl& url)
{
    // The URL is taken apart as if the package file were a directory: "/data/a.pkg/42" gives the
    // base name "42" and the path "/data/a.pkg". The base name ends at the first dot, so "42.x"
    // also reads as 42.
    const QFileInfo file(Ptv::Core::UrlUtils::localFile(url));
    bool ok = false;
    const quint32 uid = file.baseName().toUInt(&ok);
    if (!ok) {
        warnModuleData(QStringLiteral("Couldn't extract graphUid from url !"));
        return {};
    }
    const Ptv::MVXDataControl::BoxUrlResolver resolver(
        Ptv::Core::ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>());
    const auto package = resolver.findPackage(Ptv::Core::UrlUtils::fileUrl(file.path()));
    if (!package || !package->isAttachedToRoot()) {
        warnModuleData(QStringLiteral("Package cannot be found !"));
        return {};
    }
    auto* dictionary = Ptv::MVXDataControl::PackageUidsDictionary::get(ObjectBox(package.get()));
    ObjectBox item = dictionary ? dictionary->findItem(uid) : ObjectBox();
    // A uid alone does not prove that the object is a graph still in the tree, so kind and
    // attachment are both tested before the box is handed out.
    if (!item || !item->isAttachedToRoot() || !item.as<MDLGraph>()) {
        warnModuleData(QStringLiteral("Graph cannot be found !"));
        return {};
    }
    return item;
}

QUrl ModuleDataComponent::getQUrlFromBox(const ObjectBox& box)
{
    if (!box || !box->isAttachedToRoot()) {
        warnModuleData(QStringLiteral("Can't get url from invalid box."));
        return {};
    }
    const auto packageController = Ptv::MVXDataControl::PackageController::get(box);
    if (!packageController) {
        warnModuleData(QStringLiteral("Cannot find a parent package for the given box"));
        return {};
    }
    const Ptv::MVXDataControl::BoxUrlResolver resolver(
        Ptv::Core::ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>());
    const QString packagePath = Ptv::Core::UrlUtils::localFile(resolver.getPackageFileUrl(packageController->getPackage()));
    if (packagePath.isEmpty()) {
        warnModuleData(QStringLiteral("Package url is empty !"));
        return {};
    }
    // Only graphs with a module graph controller are named by file URLs.
    ModuleGraphController* controller = ModuleGraphController::getController(box);
    // The URL is built for the controller's graph, not for the box passed in. The lookup also
    // marks the controller as initialized, and a missing controller ends the method without a
    // warning.
    MDLGraph* graph = controller ? controller->getGraph() : nullptr;
    if (!graph)
        return {};
    const ObjectBox graphBox(graph);
    auto* dictionary = Ptv::MVXDataControl::PackageUidsDictionary::get(graphBox);
    if (!dictionary)
        return {};
    // This is the shape getBoxFromQUrl takes apart: "/data/a.pkg" and uid 42 give
    // "/data/a.pkg/42".
    return Ptv::Core::UrlUtils::fileUrl(packagePath + QLatin1Char('/') + QString::number(dictionary->getUid(graphBox)));
}

BaseObject* ModuleDataComponent::createEmptyObject(const ObjectBox& box)
{
    // Nothing here keeps the new graph, so it belongs to the caller.
    return box.as<MDLGraph>() ? new MDLGraph() : nullptr;
}

Ptv::Module::Type ModuleDataComponent::getTypeFromString(const std::string& name) const
{
    const Ptv::Module::ModuleMgr* moduleMgr = m_graphDefinition ? m_graphDefinition->getModuleMgr().get() : nullptr;
    if (!moduleMgr)
        return {};
    Ptv::Module::Type found;
    moduleMgr->forAllModules([&](const std::weak_ptr<Ptv::Module::Module>& entry) {
        const auto module = entry.lock();
        if (!module)
            return true;
        found = module->getTypes().find(name);
        // Returning true continues the walk. Stopping at the first hit matters because `found` is
        // overwritten for each module, and a later module without the name would empty it again.
        return found.isEmpty();
    });
    return found;
}

} // namespace Zel::ModuleDataControl
