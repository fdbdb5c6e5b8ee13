#pragma once

#include "core/LazySignal.h"

#include "core/UVTileCoordinate.h"
#include "data/DataPointerBox.h"

namespace Ptv::MVXData::Content {
class Resource;
}

namespace Ptv::MVXDataControl {

/// Base of the objects that turn one tile of a resource into something
/// usable (its bytes, its decoded image): the resource, the tile and the
/// signal telling users that what was resolved changed or went away.
class Resolver
{
public:
    using ResourceBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Resource>;

    Resolver(const ResourceBox& resource, const Ptv::Core::UVTileCoordinate& tile);
    virtual ~Resolver();
    Resolver(const Resolver&) = delete;
    Resolver& operator=(const Resolver&) = delete;

    /// Emitted when the resolved content changed or became unavailable.
    Ptv::Core::LazySignal<void()> changed;

    /// The resource; empty once it is gone.
    const ResourceBox& getResource() const { return m_resource; }
    /// The tile; the no-tile value for a resource whose path has no
    /// variable.
    const Ptv::Core::UVTileCoordinate& getTile() const { return m_tile; }

protected:
    ResourceBox m_resource;
    Ptv::Core::UVTileCoordinate m_tile;
};

} // namespace Ptv::MVXDataControl
