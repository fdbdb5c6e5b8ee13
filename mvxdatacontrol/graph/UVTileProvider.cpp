/*
 * Works out which UV tiles belong to one graph in a material map by set arithmetic: the tiles its
 * own entries list, minus those listed by entries of other graphs. One function does this for
 * everybody and takes the parsing of entry texts as a parameter. The static `getTiles` parses anew
 * on each call, while an instance supplies a parse cache and also keeps its last result. Changes
 * of the map, the scene summary and the UDIM flag all lead to `update`, which recomputes and emits
 * only when the result differs.
 */
#include "mvxdatacontrol/graph/UVTileProvider.h"

#include <functional>
#include <set>
#include <unordered_map>

#include "data/DataMessage.h"
#include "data/FindParent.h"
#include "data/ListenerBridge.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/resources/ResourceSceneListener.h"
#include "mvxdatacontrol/resources/UVSetMaterialMapController.h"
#include "scene/SceneGraph/SceneInfo.h"

namespace Ptv::MVXDataControl {

namespace {

using Ptv::Core::UVTileCoordinate;
using Ptv::MVXData::Content::UVSetMaterialMapEntry;
using ProviderTileSet = std::set<UVTileCoordinate>;
/// The tiles of an entry's text.
using EntryTilesFunction = std::function<const std::vector<UVTileCoordinate>&(const UVSetMaterialMapEntry&)>;

/// The scene resource around the map, or null.
Ptv::MVXData::Content::ResourceScene* sceneResourceOf(const Ptv::MVXData::Content::UVSetMaterialMap* map)
{
    return map ? Ptv::Data::findParent<Ptv::MVXData::Content::ResourceScene>(map) : nullptr;
}

/// The tiles of the graph in the map, the entries' tiles read through the
/// given function.
std::vector<UVTileCoordinate> computeGraphTiles(const UVTileProvider::MapBox& map, const std::string& graphUrl,
                                                const EntryTilesFunction& entryTiles)
{
    if (!map || !map->isAttachedToRoot())
        return {};

    // The tiles the mesh's material uses in the map's UV set.
    ProviderTileSet sceneTiles;
    const auto* list = dynamic_cast<const Ptv::MVXData::Content::UVSetMaterialMapList*>(map->parent());
    // The map's position in its parent list is its UV set number: the third map has index 2 and
    // stands for UV set 2. A map outside such a list gets -1, which skips the scene lookup and
    // leaves `sceneTiles` empty.
    const std::int64_t uvSet = list ? list->indexOf(map.get()) : -1;
    if (uvSet >= 0) {
        const auto* materialEntry = dynamic_cast<const Ptv::MVXData::Content::SceneMaterialMapEntry*>(list->parent());
        Ptv::MVXData::Content::ResourceScene* scene = sceneResourceOf(map.get());
        if (materialEntry && scene) {
            // A mesh that does not use UDIM has no tiles here, even if entries list some.
            if (!scene->isUdim.value())
                return {};
            if (ResourceSceneListener* listener = ResourceSceneListener::getOrCreate(scene)) {
                if (const Ptv::SceneGraph::SceneInfo* info = listener->getSceneInfo(nullptr))
                    info->getMaterialUVTiles(materialEntry->sceneMaterialName.value(), std::size_t(uvSet), sceneTiles);
            }
        }
    }
    if (graphUrl.empty())
        return {sceneTiles.begin(), sceneTiles.end()};

    ProviderTileSet result;
    for (const UVSetMaterialMapEntry* entry : map->entries.items()) {
        if (entry->material.mvxGraphUrl.value() == graphUrl) {
            // The reference may point into a buffer that the next `entryTiles` call overwrites, so
            // the tiles are copied into the set at once.
            const std::vector<UVTileCoordinate>& tiles = entryTiles(*entry);
            result.insert(tiles.begin(), tiles.end());
        }
    }
    // The marker for all tiles is replaced by the material's real tiles, along with anything
    // listed beside it. This must precede the subtraction below, which can only remove concrete
    // tiles that are in the set.
    if (result.count(UVTileCoordinate::allTiles))
        result = sceneTiles;
    // Example: the material uses tiles 1, 2 and 3, this graph's entry says "all" and another graph
    // lists 2, so 1 and 3 remain. A tile listed by two graphs goes to neither. Entries without a
    // graph URL claim nothing.
    for (const UVSetMaterialMapEntry* entry : map->entries.items()) {
        const std::string& url = entry->material.mvxGraphUrl.value();
        if (url.empty() || url == graphUrl)
            continue;
        for (const UVTileCoordinate& tile : entryTiles(*entry))
            result.erase(tile);
    }
    return {result.begin(), result.end()};
}

} // namespace

struct UVTileProvider::Impl
{
    /// An entry's text and its tiles, parsed again only when the text
    /// changed.
    struct ParsedEntry
    {
        Ptv::Data::DataPointerBox<UVSetMaterialMapEntry> entry;
        std::string text;
        std::vector<UVTileCoordinate> tiles;
    };

    MapBox map;
    std::string graphUrl;
    std::unique_ptr<UVSetMaterialMapController> mapController;
    std::unique_ptr<std::vector<UVTileCoordinate>> cached;
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::ValueChanged> udimBridge;
    // The connections are declared after the controller, so they are cut before it is destroyed.
    boost::signals2::scoped_connection mapConnection;
    boost::signals2::scoped_connection sceneConnection;
    std::unordered_map<const UVSetMaterialMapEntry*, ParsedEntry> parsed;

    const std::vector<UVTileCoordinate>& tilesOf(const UVSetMaterialMapEntry& entry)
    {
        // A new slot has a null box, so the test below parses it even when the text is empty.
        // Growing the map does not move its elements, so references returned earlier stay valid
        // until their slot is erased or parsed again.
        ParsedEntry& slot = parsed[&entry];
        const std::string& text = entry.uvTiles.value();
        // A slot left by a dead entry whose address was reused is parsed
        // anew like any changed text.
        if (slot.entry.get() != &entry || slot.text != text) {
            // The box takes a non-const pointer; the entry itself is not modified.
            slot.entry = const_cast<UVSetMaterialMapEntry*>(&entry);
            slot.text = text;
            slot.tiles = UVTileCoordinate::listFromString(text);
        }
        return slot.tiles;
    }

    std::vector<UVTileCoordinate> compute()
    {
        // The explicit `const auto&` return type matters: without it the lambda would return a
        // copy, and the reference handed on by `std::function` would dangle.
        std::vector<UVTileCoordinate> tiles =
            computeGraphTiles(map, graphUrl, [this](const UVSetMaterialMapEntry& entry) -> const auto& {
                return tilesOf(entry);
            });
        // Entries that left the map take their parse with them.
        for (auto it = parsed.begin(); it != parsed.end();) {
            // The null test must come first, because the parent test dereferences the box.
            if (it->second.entry.isNull() || !map || it->second.entry->parent() != &map->entries)
                it = parsed.erase(it);
            else
                ++it;
        }
        return tiles;
    }
};

UVTileProvider::UVTileProvider(const MapBox& map, const std::string& graphUrl)
    : m_impl(std::make_unique<Impl>())
{
    // The map and URL are set before any signal is connected, because `update` computes from them.
    m_impl->map = map;
    m_impl->graphUrl = graphUrl;
    m_impl->mapController = std::make_unique<UVSetMaterialMapController>(map);
    m_impl->mapConnection =
        m_impl->mapController->mapChangedSignal.connect([this](const Ptv::Data::DataMessage&) { update(); });
    // The scene is looked up once, here. A map outside a scene resource is followed through its
    // own changes only.
    Ptv::MVXData::Content::ResourceScene* scene = sceneResourceOf(map.get());
    if (!scene)
        return;
    if (ResourceSceneListener* listener = ResourceSceneListener::getOrCreate(scene))
        m_impl->sceneConnection = listener->sceneInfoInvalidated.connect([this] { update(); });
    m_impl->udimBridge.connect([this](const Ptv::Data::DataMessage&) { update(); });
    scene->isUdim.addListener(m_impl->udimBridge);
}

UVTileProvider::~UVTileProvider() = default;

std::vector<UVTileCoordinate> UVTileProvider::getTiles(const MapBox& map, const std::string& graphUrl)
{
    // One buffer serves all entries and is overwritten by each call; the computation uses up one
    // entry's tiles before asking for the next. A detached entry counts as listing none.
    std::vector<UVTileCoordinate> scratch;
    return computeGraphTiles(map, graphUrl, [&scratch](const UVSetMaterialMapEntry& entry) -> const auto& {
        scratch = entry.isAttachedToRoot() ? UVTileCoordinate::listFromString(entry.uvTiles.value())
                                           : std::vector<UVTileCoordinate>();
        return scratch;
    });
}

std::vector<UVTileCoordinate> UVTileProvider::getMaterialMapTiles(const GraphInstanceContext& context)
{
    return getTiles(getContextMaterialMap(context), getContextGraphUrl(context));
}

std::string UVTileProvider::getContextGraphUrl(const GraphInstanceContext& context)
{
    const Ptv::Data::BaseObject* object = context.targetObject();
    if (!object)
        return std::string();
    const auto* graph = dynamic_cast<const Ptv::MVXData::Content::Graph*>(object);
    if (!graph)
        graph = Ptv::Data::findParent<Ptv::MVXData::Content::Graph>(object);
    return graph ? UrlTools::getObjectUrl(graph).toStdString() : std::string();
}

UVTileProvider::MapBox UVTileProvider::getContextMaterialMap(const GraphInstanceContext& context)
{
    // A material map of another type becomes a null box, for which `getTiles` gives an empty list
    // and `createForContext` gives null.
    return MapBox(dynamic_cast<Ptv::MVXData::Content::UVSetMaterialMap*>(context.materialMap.get()));
}

std::unique_ptr<UVTileProvider> UVTileProvider::create(const MapBox& map, const std::string& graphUrl)
{
    return std::make_unique<UVTileProvider>(map, graphUrl);
}

std::unique_ptr<UVTileProvider> UVTileProvider::createForContext(const GraphInstanceContext& context)
{
    const MapBox map = getContextMaterialMap(context);
    if (!map)
        return nullptr;
    return create(map, getContextGraphUrl(context));
}

std::vector<UVTileCoordinate> UVTileProvider::tiles()
{
    // A null pointer means "not computed yet", which keeps it apart from a computed but empty
    // list.
    if (!m_impl->cached)
        m_impl->cached = std::make_unique<std::vector<UVTileCoordinate>>(m_impl->compute());
    return *m_impl->cached;
}

std::vector<UVTileCoordinate> UVTileProvider::computeTiles() const
{
    // Although the method is const, this refreshes the parse cache behind `m_impl`, so it is not a
    // pure read.
    return m_impl->compute();
}

void UVTileProvider::update()
{
    std::vector<UVTileCoordinate> fresh = m_impl->compute();
    // With nothing kept yet, even an empty result is stored and announced.
    if (m_impl->cached && *m_impl->cached == fresh)
        return;
    // Stored before the signal, so a slot that calls `tiles` gets the new list.
    m_impl->cached = std::make_unique<std::vector<UVTileCoordinate>>(std::move(fresh));
    tilesChanged();
}

} // namespace Ptv::MVXDataControl
