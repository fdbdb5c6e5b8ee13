/*
 * Adopts the members on construction and visits the entries first, then the options by graph.
 */
#include "mvxdata/content/UVSetMaterialMap.h"

namespace Ptv::MVXData::Content {

UVSetMaterialMap::UVSetMaterialMap()
{
    adoptMembers();
}

void UVSetMaterialMap::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, entries, optionsByGraph);
}

} // namespace Ptv::MVXData::Content
