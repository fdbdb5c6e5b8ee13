#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/LazySignal.h"
#include <boost/signals2/trackable.hpp>

#include "core/UVTileCoordinate.h"
#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class UVSetMaterialMap;
}

namespace Ptv::MVXDataControl {

struct GraphInstanceContext;

/// The UV tiles that apply to one graph in one UV-set material map of a
/// mesh: the tiles its entries list (all the tiles the mesh's material uses
/// in that UV set for "all"), less those other graphs claim; nothing unless
/// the mesh uses UDIM tiles. The static `getTiles` computes the answer; an
/// instance keeps it for one map and graph, recomputes it when the map, the
/// mesh's summary or its UDIM flag changes, and tells when it changed.
/// Tiles are listed row by row (v, then u), each once.
class UVTileProvider : public boost::signals2::trackable
{
public:
    using MapBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMap>;

    /// The map must be alive.
    UVTileProvider(const MapBox& map, const std::string& graphUrl);
    ~UVTileProvider();
    UVTileProvider(const UVTileProvider&) = delete;
    UVTileProvider& operator=(const UVTileProvider&) = delete;

    /// The tiles of the graph in the map; with an empty graph URL, every
    /// tile the mesh's material uses in the map's UV set.
    static std::vector<Ptv::Core::UVTileCoordinate> getTiles(const MapBox& map, const std::string& graphUrl);
    /// `getTiles` of the context's material map and graph.
    static std::vector<Ptv::Core::UVTileCoordinate> getMaterialMapTiles(const GraphInstanceContext& context);
    /// The object URL of the context's root graph (the graph of the first
    /// object of the instance path, or of the object); empty without one.
    static std::string getContextGraphUrl(const GraphInstanceContext& context);
    /// The context's material map when it is a UV-set material map.
    static MapBox getContextMaterialMap(const GraphInstanceContext& context);
    static std::unique_ptr<UVTileProvider> create(const MapBox& map, const std::string& graphUrl);
    /// Null when the context's material map is not a live UV-set material
    /// map.
    static std::unique_ptr<UVTileProvider> createForContext(const GraphInstanceContext& context);

    /// Emitted by `update` when the tiles changed.
    Ptv::Core::LazySignal<void()> tilesChanged;

    /// The kept tiles, computed first when none are kept.
    std::vector<Ptv::Core::UVTileCoordinate> tiles();
    /// The tiles computed now; the kept ones stay.
    std::vector<Ptv::Core::UVTileCoordinate> computeTiles() const;
    /// Computes the tiles and, when they differ from the kept ones (or none
    /// were kept), keeps them and emits `tilesChanged`.
    void update();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
