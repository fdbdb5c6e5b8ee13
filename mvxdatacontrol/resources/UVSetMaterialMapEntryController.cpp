/*
 * Reads and edits one entry of a UV-set material map and turns its graph URL into a graph object
 * or a tooltip. Instance reads and setters first ask whether the entry is in the live tree, so a
 * detached entry reads as empty and refuses edits. A setter compares with the current value and
 * then goes through one local helper that runs the change in GraphEdits::run. Graph lookups share
 * one resolver, which by default starts at the root of the packages list found in ComponentsTable.
 * Value changes of the two attributes come back through two listener bridges, one for each signal.
 */
#include "mvxdatacontrol/resources/UVSetMaterialMapEntryController.h"

#include <algorithm>
#include <functional>

#include <QCoreApplication>
#include <QFileInfo>

#include "core/ComponentsTable.h"
#include "core/UVTileCoordinate.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/ObjectDescription.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

namespace Ptv::MVXDataControl {

// One bridge for each attribute, so a message reaches the right signal without anyone looking at
// what it is about.
struct UVSetMaterialMapEntryController::Impl
{
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::ValueChanged> uvTilesBridge;
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::ValueChanged> graphUrlBridge;
};

UVSetMaterialMapEntryController::UVSetMaterialMapEntryController(const EntryBox& entry)
    : m_entry(entry)
    , m_impl(std::make_unique<Impl>())
{
    // Both relays are in place before the bridges are attached to the attributes below.
    m_impl->uvTilesBridge.connect([this](const Ptv::Data::DataMessage& message) { uvTilesChangedSignal(message); });
    m_impl->graphUrlBridge.connect([this](const Ptv::Data::DataMessage& message) { graphUrlChangedSignal(message); });
    if (m_entry) {
        m_entry->uvTiles.addListener(m_impl->uvTilesBridge);
        m_entry->material.mvxGraphUrl.addListener(m_impl->graphUrlBridge);
    }
}

UVSetMaterialMapEntryController::~UVSetMaterialMapEntryController()
{
    // The bridges go before the signals that their callbacks use through this.
    m_impl.reset();
}

bool UVSetMaterialMapEntryController::isValid() const
{
    // An entry that still exists but was taken out of the tree is invalid too. The box is tested
    // first, so an empty one is never dereferenced.
    return m_entry && m_entry->isAttachedToRoot();
}

std::string UVSetMaterialMapEntryController::getGraphUrl() const
{
    return isValid() ? m_entry->material.mvxGraphUrl.value() : std::string();
}

std::vector<Ptv::Core::UVTileCoordinate> UVSetMaterialMapEntryController::getUVTiles() const
{
    if (!isValid())
        return {};
    return Ptv::Core::UVTileCoordinate::listFromString(m_entry->uvTiles.value());
}

bool UVSetMaterialMapEntryController::hasUVTile(const Ptv::Core::UVTileCoordinate& tile) const
{
    // For an invalid entry the list is empty, so the answer is false for every tile.
    const std::vector<Ptv::Core::UVTileCoordinate> tiles = getUVTiles();
    return std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
}

UVSetMaterialMapEntryController::MapBox UVSetMaterialMapEntryController::getUVSetMaterialMap() const
{
    return getUVSetMaterialMap(m_entry);
}

UVSetMaterialMapEntryController::MapBox UVSetMaterialMapEntryController::getUVSetMaterialMap(const EntryBox& entry)
{
    // Unlike the other reads, this does not ask for the live tree: an entry in a detached map
    // still finds that map.
    return MapBox(entry ? getParentUVSetMaterialMap(entry.get()) : nullptr);
}

namespace {

/// The live graph the URL designates below the root; empty otherwise.
UVSetMaterialMapEntryController::GraphBox resolveMaterialGraphUrl(Ptv::Data::BaseObject* root, const QString& url)
{
    if (!root || url.isEmpty())
        return {};
    const UrlTools::ObjectBox object = UrlTools::getBoxesFromUrl(root, url);
    // A URL that leads to an object of another type ends as an empty box, just like one that leads
    // nowhere.
    auto* graph = dynamic_cast<Ptv::MVXData::Content::Graph*>(object.get());
    return UVSetMaterialMapEntryController::GraphBox(graph);
}

/// The packages-list root, or null without a packages list.
Ptv::Data::BaseObject* materialPackagesRoot()
{
    const auto packagesList = Ptv::Core::ComponentsTable::getComponent<PackagesListManager>();
    return packagesList ? packagesList->getRoot().get() : nullptr;
}

/// Runs one edit of the entry through the data modifier.
void runMaterialEntryEdit(const UVSetMaterialMapEntryController::EntryBox& entry,
                          const std::function<void(Ptv::MVXData::Content::UVSetMaterialMapEntry&,
                                                   Ptv::Data::ModificationContext&)>& edit,
                          const QString& undoText)
{
    // The edit works on its own copy of the box and tests it again when it runs, so it does not
    // depend on the controller's member.
    const UVSetMaterialMapEntryController::EntryBox target = entry;
    GraphEdits::run(
        [&target, &edit](Ptv::Data::ModificationContext& context) {
            if (!target)
                return false;
            edit(*target, context);
            return true;
        },
        undoText);
}

} // namespace

UVSetMaterialMapEntryController::GraphBox UVSetMaterialMapEntryController::getGraph() const
{
    // An invalid entry yields an empty URL here, which the resolver answers with an empty box.
    return resolveMaterialGraphUrl(materialPackagesRoot(), QString::fromStdString(getGraphUrl()));
}

ObjectDescription UVSetMaterialMapEntryController::getTooltip() const
{
    return getGraphUrlDescription(getGraphUrl());
}

bool UVSetMaterialMapEntryController::setMVXGraphUrl(const std::string& url)
{
    if (!isValid())
        return false;
    // Returning early keeps an unchanged URL from becoming an undo step, and still counts as
    // success.
    if (m_entry->material.mvxGraphUrl.value() == url)
        return true;
    runMaterialEntryEdit(
        m_entry,
        [url](Ptv::MVXData::Content::UVSetMaterialMapEntry& entry, Ptv::Data::ModificationContext& context) {
            entry.material.mvxGraphUrl.setValue(context, url);
        },
        QCoreApplication::translate("QObject", "Set MVX Graph URl"));
    return true;
}

bool UVSetMaterialMapEntryController::setUVTiles(const std::vector<Ptv::Core::UVTileCoordinate>& tiles)
{
    if (!isValid())
        return false;
    // The parsed tiles are compared, not the text. Order matters: {1,2} against {2,1} is an edit,
    // while a text that differs only in pieces that are no tile is left as it is.
    if (getUVTiles() == tiles)
        return true;
    const std::string text = Ptv::Core::UVTileCoordinate::listToString(tiles);
    runMaterialEntryEdit(
        m_entry,
        [text](Ptv::MVXData::Content::UVSetMaterialMapEntry& entry, Ptv::Data::ModificationContext& context) {
            entry.uvTiles.setValue(context, text);
        },
        QCoreApplication::translate("QObject", "Set UV Tiles"));
    return true;
}

bool UVSetMaterialMapEntryController::isGraphUrlValid(const std::string& url)
{
    // Without a packages list the root box is empty, and every URL is then invalid.
    return isGraphUrlValid(ObjectBox(materialPackagesRoot()), url);
}

bool UVSetMaterialMapEntryController::isGraphUrlValid(const ObjectBox& root, const std::string& url)
{
    const GraphBox graph = resolveMaterialGraphUrl(root.get(), QString::fromStdString(url));
    return graph && graph->isAttachedToRoot();
}

ObjectDescription UVSetMaterialMapEntryController::getGraphUrlDescription(const std::string& url)
{
    // The manager itself is kept, not just its root, because the package lookup below needs it as
    // well.
    const auto packagesList = Ptv::Core::ComponentsTable::getComponent<PackagesListManager>();
    Ptv::Data::BaseObject* root = packagesList ? packagesList->getRoot().get() : nullptr;
    if (url.empty() || !root)
        return {};
    const QString text = QString::fromStdString(url);

    QString packageName;
    // A uid of zero skips the lookup. The package name then stays empty, but the help text keeps
    // its label.
    if (const unsigned uid = UrlTools::getDependencyUid(text)) {
        const PackagesListManager::PackageBox package = packagesList->findPackageByUid(uid);
        // Only the last part of the identifier is shown: "/lib/wood.pkg" gives "wood.pkg".
        if (package)
            packageName = QFileInfo(DataController::getPackageDescription(package).identifier).fileName();
    }

    // The query is removed first, so that a slash inside it cannot be taken for the end of the
    // folder. If "folder/sub/graph" is left after the cut, the last slash is at 10 and the result
    // is "/folder/sub"; a lone "graph" has no slash and gives "/".
    QString path = text;
    UrlTools::removeDependencyQuery(path);
    path = path.mid(7);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    path = slash < 0 ? QString() : path.left(slash);
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));

    // When no live graph is found the description keeps its defaults, yet the help is still filled
    // from the URL, so a broken link shows where it pointed. The help must be set last, since
    // assigning the graph's description replaces the whole object.
    ObjectDescription description;
    const GraphBox graph = resolveMaterialGraphUrl(root, text);
    if (graph && graph->isAttachedToRoot())
        description = DataController::getGraphDescription(graph);
    // The names come from files and packages: they are shown as text.
    description.help = QStringLiteral("<p><b>Package:</b> ") + packageName.toHtmlEscaped() +
                       QStringLiteral("<br><b>Path:</b> ") + path.toHtmlEscaped() + QStringLiteral("</p>");
    return description;
}

Ptv::MVXData::Content::UVSetMaterialMap*
UVSetMaterialMapEntryController::getParentUVSetMaterialMap(Ptv::Data::BaseObject* object)
{
    // Climbs as far as needed instead of a fixed number of levels, so it works from any depth
    // below the map. A null object skips the loop.
    for (Ptv::Data::BaseObject* current = object; current; current = current->parent()) {
        if (auto* map = dynamic_cast<Ptv::MVXData::Content::UVSetMaterialMap*>(current))
            return map;
    }
    return nullptr;
}

} // namespace Ptv::MVXDataControl
