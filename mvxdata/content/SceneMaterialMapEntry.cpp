#include "mvxdata/content/SceneMaterialMapEntry.h"

namespace Ptv::MVXData::Content {

SceneMaterialMapEntry::SceneMaterialMapEntry()
{
    adoptMembers();
}

void SceneMaterialMapEntry::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, sceneMaterialName, uvSetMaterialMapList);
}

} // namespace Ptv::MVXData::Content
