/*
 * Stores the resource box and tile for derived resolvers, and empties the box on destruction.
 */
#include "mvxdatacontrol/resources/Resolver.h"

#include "mvxdata/content/Resource.h"

namespace Ptv::MVXDataControl {

Resolver::Resolver(const ResourceBox& resource, const Ptv::Core::UVTileCoordinate& tile)
    : m_resource(resource)
    , m_tile(tile)
{
}

Resolver::~Resolver()
{
    m_resource = nullptr;
}

} // namespace Ptv::MVXDataControl
