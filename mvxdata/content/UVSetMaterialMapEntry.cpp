/*
 * Adopts the members on construction and passes the tiles, then the material, to a visitor.
 */
#include "mvxdata/content/UVSetMaterialMapEntry.h"

namespace Ptv::MVXData::Content {

UVSetMaterialMapEntry::UVSetMaterialMapEntry()
{
    adoptMembers();
}

void UVSetMaterialMapEntry::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uvTiles, material);
}

} // namespace Ptv::MVXData::Content
