#include "mvxdata/content/SpotColorInfo.h"

namespace Ptv::MVXData::Content {

SpotColorInfo::SpotColorInfo()
{
    adoptMembers();
}

void SpotColorInfo::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, spotColorBookId, spotColorId);
}

} // namespace Ptv::MVXData::Content
