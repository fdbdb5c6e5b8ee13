/*
 * Edits and queries the entries of one UV-set material map, each pairing a text of tiles with a
 * graph URL. A tile assignment runs inside GraphEdits::run, where a local helper first settles
 * which entry receives the tile and then takes the tile out of the others. The list queries walk
 * the entries afresh on every call and read URLs through one shared helper, so they agree on which
 * entries count. Changes flow the other way, from the map through a listener bridge to
 * mapChangedSignal. The box is tested before each use because the map can go away while the
 * controller lives.
 */
#include "mvxdatacontrol/resources/UVSetMaterialMapController.h"

#include <algorithm>

#include <QCoreApplication>

#include "core/UVTileCoordinate.h"
#include "data/DataMessage.h"
#include "data/ListenerBridge.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/SceneMaterialMapEntry.h"
#include "mvxdatacontrol/graph/GraphEdits.h"
#include "mvxdatacontrol/graph/OptionsByUrlMapController.h"
#include "mvxdatacontrol/graph/PkgUrl.h"

namespace Ptv::MVXDataControl {

// Defined here so that the header needs only a forward declaration and not the bridge type.
struct UVSetMaterialMapController::Impl
{
    Ptv::Data::ListenerBridge<5, Ptv::Data::MessageKind::DescendantChanged | Ptv::Data::MessageKind::ValueChanged |
                                     Ptv::Data::MessageKind::ChildrenInserted |
                                     Ptv::Data::MessageKind::ChildrenRemoved | Ptv::Data::MessageKind::ChildMoved>
        bridge;
};

// The options controller gets a box on a member of the map itself, or an empty box when there is
// no map.
UVSetMaterialMapController::UVSetMaterialMapController(const MapBox& map)
    : m_map(map)
    , m_options(std::make_unique<OptionsByUrlMapController>(
          OptionsByUrlMapController::MapBox(map ? &map->optionsByGraph : nullptr)))
    , m_impl(std::make_unique<Impl>())
{
    // The relay is connected before the bridge starts listening, so no message finds it without a
    // target.
    m_impl->bridge.connect([this](const Ptv::Data::DataMessage& message) { mapChangedSignal(message); });
    if (m_map)
        m_map->addListener(m_impl->bridge);
}

UVSetMaterialMapController::~UVSetMaterialMapController()
{
    // The bridge goes first, because its callback reaches mapChangedSignal through this and must
    // not run once the signal is destroyed.
    m_impl.reset();
}

namespace {

/// The tiles of an entry's text (pieces that are no tile left out).
std::vector<Ptv::Core::UVTileCoordinate> materialMapEntryTiles(const Ptv::MVXData::Content::UVSetMaterialMapEntry& entry)
{
    return Ptv::Core::UVTileCoordinate::listFromString(entry.uvTiles.value());
}

/// The entry's graph URL as its controller reads it (empty outside the
/// live data tree).
QString materialMapEntryUrl(const Ptv::MVXData::Content::UVSetMaterialMapEntry& entry)
{
    return entry.isAttachedToRoot() ? QString::fromStdString(entry.material.mvxGraphUrl.value()) : QString();
}

/// Gives the tile to the graph inside the running modification (see
/// `setUVTileAssignation`).
void assignMaterialMapTile(Ptv::Data::ModificationContext& context, Ptv::MVXData::Content::UVSetMaterialMap& map,
                           const Ptv::Core::UVTileCoordinate& tile, const std::string& url)
{
    using Ptv::MVXData::Content::UVSetMaterialMapEntry;
    UVSetMaterialMapEntry* target = nullptr;
    for (UVSetMaterialMapEntry* entry : map.entries.items()) {
        const std::vector<Ptv::Core::UVTileCoordinate> tiles = materialMapEntryTiles(*entry);
        // The emptiness test is needed since all_of is true for an empty list. An entry that
        // repeats the tile still counts as listing it alone.
        const bool alone = !tiles.empty() &&
                           std::all_of(tiles.begin(), tiles.end(), [&tile](const auto& t) { return t == tile; });
        if (alone) {
            target = entry;
            break;
        }
    }
    if (target) {
        target->material.mvxGraphUrl.setValue(context, url);
    } else {
        // The new entry is completed before it joins the map, so listeners never see it without
        // its tile or URL.
        target = new UVSetMaterialMapEntry();
        target->uvTiles.setValueNoHistory(Ptv::Core::UVTileCoordinate::toString(tile));
        target->material.mvxGraphUrl.setValueNoHistory(url);
        map.entries.pushBack(context, target);
    }
    // The tile now belongs to the target alone.
    std::vector<UVSetMaterialMapEntry*> emptied;
    // Example: with entries {1,2}, {2}, {2,3} and {2}, assigning tile 2 makes the second the
    // target, cuts the first to {1} and the third to {3}, and removes the fourth. Emptied entries
    // are erased only after the loop, so the list does not change while it is walked.
    for (UVSetMaterialMapEntry* entry : map.entries.items()) {
        if (entry == target)
            continue;
        std::vector<Ptv::Core::UVTileCoordinate> tiles = materialMapEntryTiles(*entry);
        const auto kept = std::remove(tiles.begin(), tiles.end(), tile);
        // An entry that never listed the tile keeps its text untouched, and one without any tiles
        // stays in the map.
        if (kept == tiles.end())
            continue;
        tiles.erase(kept, tiles.end());
        if (tiles.empty())
            emptied.push_back(entry);
        else
            entry->uvTiles.setValue(context, Ptv::Core::UVTileCoordinate::listToString(tiles));
    }
    for (UVSetMaterialMapEntry* entry : emptied)
        map.entries.eraseObject(context, entry);
}

} // namespace

void UVSetMaterialMapController::setUVTileAssignation(const Ptv::Core::UVTileCoordinate& tile, const PkgUrl& graphUrl)
{
    if (tile == Ptv::Core::UVTileCoordinate::invalid() || !m_map)
        return;
    const MapBox map = m_map;
    const std::string url = graphUrl.toUtf8();
    // The lambda holds references to locals, so it must run before this call returns.
    GraphEdits::run(
        [&map, &tile, &url](Ptv::Data::ModificationContext& context) {
            if (!map)
                return false;
            assignMaterialMapTile(context, *map, tile, url);
            return true;
        },
        QCoreApplication::translate("QObject", "Set UV Tile Assignation"));
}

std::vector<UVSetMaterialMapController::EntryBox> UVSetMaterialMapController::getAssignedEntries() const
{
    std::vector<EntryBox> entries;
    if (!m_map)
        return entries;
    for (Ptv::MVXData::Content::UVSetMaterialMapEntry* entry : m_map->entries.items()) {
        if (!materialMapEntryUrl(*entry).isEmpty())
            entries.emplace_back(entry);
    }
    return entries;
}

std::vector<UVSetMaterialMapController::EntryBox> UVSetMaterialMapController::getEntriesWithDistinctGraphs() const
{
    std::vector<EntryBox> entries;
    if (!m_map)
        return entries;
    // URLs are compared as exact text: for a, b, a and an empty one, the first two entries are
    // returned.
    QSet<QString> taken;
    for (Ptv::MVXData::Content::UVSetMaterialMapEntry* entry : m_map->entries.items()) {
        const QString url = materialMapEntryUrl(*entry);
        if (url.isEmpty() || taken.contains(url))
            continue;
        taken.insert(url);
        entries.emplace_back(entry);
    }
    return entries;
}

QSet<QString> UVSetMaterialMapController::getGraphUrls() const
{
    QSet<QString> urls;
    if (!m_map)
        return urls;
    for (Ptv::MVXData::Content::UVSetMaterialMapEntry* entry : m_map->entries.items()) {
        // Only this query trims: a URL made of blanks counts as assigned in getAssignedEntries but
        // adds nothing here, and URLs that differ only in outer blanks become one.
        const QString url = materialMapEntryUrl(*entry).trimmed();
        if (!url.isEmpty())
            urls.insert(url);
    }
    return urls;
}

bool UVSetMaterialMapController::getSceneMaterialName(QString& name) const
{
    if (!m_map || !m_map->parent())
        return false;
    // The map's parent is its list and the list's parent is the scene material entry, hence two
    // steps up. The cast also gives null when there is no second parent.
    auto* entry = dynamic_cast<const Ptv::MVXData::Content::SceneMaterialMapEntry*>(m_map->parent()->parent());
    if (!entry)
        return false;
    name = QString::fromStdString(entry->sceneMaterialName.value());
    return true;
}

bool UVSetMaterialMapController::getUVSetIndex(std::uint64_t& index) const
{
    if (!m_map)
        return false;
    auto* list = dynamic_cast<const Ptv::MVXData::Content::UVSetMaterialMapList*>(m_map->parent());
    if (!list)
        return false;
    const std::int64_t position = list->indexOf(m_map.get());
    // Tested while still signed: converted to unsigned, -1 would become a huge valid-looking
    // index.
    if (position < 0)
        return false;
    index = std::uint64_t(position);
    return true;
}

} // namespace Ptv::MVXDataControl
