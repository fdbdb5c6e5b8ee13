#pragma once

#include <memory>
#include <vector>

#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class OptionsByUrlMap;
class OptionsByUrlMapEntry;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class PkgUrl;
class TreeController;

/// Edits an options-by-URL map (the per-graph option trees of a UV-set
/// material map): entries are added and removed by URL as undoable edits,
/// and the tree of the first entry of a URL is read and written through a
/// tree controller.
class OptionsByUrlMapController
{
public:
    using MapBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::OptionsByUrlMap>;

    explicit OptionsByUrlMapController(const MapBox& map);

    /// Undoable "Add options": appends an entry for the URL and answers a
    /// tree controller on it; a URL that has an entry keeps it (no edit) and
    /// gets a controller on it. Null when the map is gone or outside the
    /// live data tree.
    std::unique_ptr<TreeController> addOptions(const PkgUrl& url);
    /// Undoable "Remove options": removes the first entry of the URL (a URL
    /// without entry still gives an edit that changes nothing). Nothing
    /// happens when the map is gone or outside the live data tree.
    void removeOptions(const PkgUrl& url);
    /// A tree controller on the first entry of the URL; null when there is
    /// none or the map is gone.
    std::unique_ptr<TreeController> getOptions(const PkgUrl& url) const;
    /// The URL of every entry, in list order, duplicates included.
    std::vector<QString> getUrls() const;

    const MapBox& getMap() const { return m_map; }

private:
    Ptv::MVXData::Content::OptionsByUrlMapEntry* findEntry(const PkgUrl& url) const;

    MapBox m_map;
};

} // namespace Ptv::MVXDataControl
