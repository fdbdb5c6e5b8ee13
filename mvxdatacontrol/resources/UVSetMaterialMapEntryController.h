#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/LazySignal.h"
#include <boost/signals2/trackable.hpp>

#include "data/DataPointerBox.h"

namespace Ptv::Core {
struct UVTileCoordinate;
}

namespace Ptv::Data {
class BaseObject;
class DataMessage;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Graph;
class UVSetMaterialMap;
class UVSetMaterialMapEntry;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

struct ObjectDescription;

/// Controller of one entry of a UV-set material map: the UV tiles it names
/// and the URL of the graph assigned to them, read and changed as undoable
/// edits, the graph the URL designates, the entry's tooltip, and a signal
/// for a change of each attribute.
class UVSetMaterialMapEntryController : public boost::signals2::trackable
{
public:
    using EntryBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMapEntry>;
    using MapBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMap>;
    using GraphBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Graph>;
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;

    /// The box must hold an entry.
    explicit UVSetMaterialMapEntryController(const EntryBox& entry);
    ~UVSetMaterialMapEntryController();
    UVSetMaterialMapEntryController(const UVSetMaterialMapEntryController&) = delete;
    UVSetMaterialMapEntryController& operator=(const UVSetMaterialMapEntryController&) = delete;

    Ptv::Core::LazySignal<void(const Ptv::Data::DataMessage&)> uvTilesChangedSignal;
    Ptv::Core::LazySignal<void(const Ptv::Data::DataMessage&)> graphUrlChangedSignal;

    /// The entry lives in the live data tree.
    bool isValid() const;
    /// The graph URL; empty when the entry is gone or outside the live tree.
    std::string getGraphUrl() const;
    /// The tiles of the entry's text (pieces that are no tile are left
    /// out); empty when the entry is gone or outside the live tree.
    std::vector<Ptv::Core::UVTileCoordinate> getUVTiles() const;
    bool hasUVTile(const Ptv::Core::UVTileCoordinate& tile) const;
    /// The map that holds the entry.
    MapBox getUVSetMaterialMap() const;
    static MapBox getUVSetMaterialMap(const EntryBox& entry);
    /// The graph the URL designates in the loaded packages; empty when the
    /// URL is empty or designates no graph.
    GraphBox getGraph() const;
    /// The graph's description with the tooltip naming the package and the
    /// folder of the graph as help text.
    ObjectDescription getTooltip() const;

    /// "Set MVX Graph URl"; nothing recorded for the current URL. False when
    /// the entry is gone.
    bool setMVXGraphUrl(const std::string& url);
    /// "Set UV Tiles"; nothing recorded for the current tiles in the same
    /// order. False when the entry is gone.
    bool setUVTiles(const std::vector<Ptv::Core::UVTileCoordinate>& tiles);

    /// The object itself when it is a UV-set material map, else its nearest
    /// ancestor that is one, else null.
    static Ptv::MVXData::Content::UVSetMaterialMap* getParentUVSetMaterialMap(Ptv::Data::BaseObject* object);
    /// Whether the URL designates a live graph of the loaded packages.
    static bool isGraphUrlValid(const std::string& url);
    /// The same, resolved below the given object.
    static bool isGraphUrlValid(const ObjectBox& root, const std::string& url);
    /// The description shown for a graph URL: the graph's description whose
    /// help is "<p><b>Package:</b> name<br><b>Path:</b> /folder</p>" (name and
    /// folder escaped for HTML); all empty for an empty URL or without a
    /// packages list.
    static ObjectDescription getGraphUrlDescription(const std::string& url);

private:
    struct Impl;
    EntryBox m_entry;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
