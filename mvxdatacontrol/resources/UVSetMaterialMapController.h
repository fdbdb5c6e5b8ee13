#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QSet>
#include <QString>
#include "core/LazySignal.h"
#include <boost/signals2/trackable.hpp>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
struct UVTileCoordinate;
}

namespace Ptv::Data {
class DataMessage;
}

namespace Ptv::MVXData::Content {
class UVSetMaterialMap;
class UVSetMaterialMapEntry;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class OptionsByUrlMapController;
class PkgUrl;

/// Controller of one UV-set material map (the graphs assigned to the UV
/// tiles of one UV set of a scene material): it assigns a graph to a tile
/// as one undoable edit, lists the entries and graph URLs of the map,
/// relays every change inside the map through one signal, tells which scene
/// material and UV set the map belongs to and carries the controller of the
/// map's per-graph options.
class UVSetMaterialMapController : public boost::signals2::trackable
{
public:
    using MapBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMap>;
    using EntryBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMapEntry>;

    /// The box must hold a map.
    explicit UVSetMaterialMapController(const MapBox& map);
    ~UVSetMaterialMapController();
    UVSetMaterialMapController(const UVSetMaterialMapController&) = delete;
    UVSetMaterialMapController& operator=(const UVSetMaterialMapController&) = delete;

    /// Every data message of the map and of what lies below it.
    Ptv::Core::LazySignal<void(const Ptv::Data::DataMessage&)> mapChangedSignal;

    /// "Set UV Tile Assignation": the tile belongs to the graph afterwards,
    /// and to no other entry: the first entry listing the tile alone takes
    /// the URL (else a new entry for the tile is appended), the tile leaves
    /// every other entry, and an entry left without tiles is removed.
    /// Nothing for the no-tile value or a map that is gone.
    void setUVTileAssignation(const Ptv::Core::UVTileCoordinate& tile, const PkgUrl& graphUrl);
    /// The entries with a graph URL, in list order.
    std::vector<EntryBox> getAssignedEntries() const;
    /// The first entry of each graph URL, in list order (entries without URL
    /// left out).
    std::vector<EntryBox> getEntriesWithDistinctGraphs() const;
    /// The graph URLs of the entries, blanks trimmed, empty ones left out.
    QSet<QString> getGraphUrls() const;

    /// The name of the scene material whose map this is; false (the text
    /// untouched) when the map is gone or not under a scene material entry.
    bool getSceneMaterialName(QString& name) const;
    /// The position of the map in its list (its UV set); false when the map
    /// is gone or in no list.
    bool getUVSetIndex(std::uint64_t& index) const;
    OptionsByUrlMapController& getOptionsController() const { return *m_options; }
    const MapBox& getMap() const { return m_map; }

private:
    struct Impl;
    MapBox m_map;
    std::unique_ptr<OptionsByUrlMapController> m_options;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
