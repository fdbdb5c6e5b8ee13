/*
 * Visits the identifier, uid and type of the record before its parameter list.
 */
#include "mvxdata/content/FxMapData.h"

namespace Ptv::MVXData::Content {

FxMapData::FxMapData()
{
    adoptMembers();
}

void FxMapData::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, uid, type, parameters);
}

} // namespace Ptv::MVXData::Content
