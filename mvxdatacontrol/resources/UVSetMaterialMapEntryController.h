#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>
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
class UVSetMaterialMap;
class UVSetMaterialMapEntry;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

/// Controller of one entry of a UV-set material map: the UV tiles it names
/// and the URL of the graph assigned to them, with a signal for a change of
/// each.
class UVSetMaterialMapEntryController : public boost::signals2::trackable
{
public:
    using EntryBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMapEntry>;
    using MapBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::UVSetMaterialMap>;

    /// The box must hold an entry.
    explicit UVSetMaterialMapEntryController(const EntryBox& entry);
    ~UVSetMaterialMapEntryController();
    UVSetMaterialMapEntryController(const UVSetMaterialMapEntryController&) = delete;
    UVSetMaterialMapEntryController& operator=(const UVSetMaterialMapEntryController&) = delete;

    boost::signals2::signal<void(const Ptv::Data::DataMessage&)> uvTilesChangedSignal;
    boost::signals2::signal<void(const Ptv::Data::DataMessage&)> graphUrlChangedSignal;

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

    /// The object itself when it is a UV-set material map, else its nearest
    /// ancestor that is one, else null.
    static Ptv::MVXData::Content::UVSetMaterialMap* getParentUVSetMaterialMap(Ptv::Data::BaseObject* object);

private:
    struct Impl;
    EntryBox m_entry;
    std::unique_ptr<Impl> m_impl;
};

} // namespace Ptv::MVXDataControl
