#include "mvxdata/content/ParamsArray.h"

namespace Ptv::MVXData::Content {

ParamsArray::ParamsArray()
{
    adoptMembers();
}

void ParamsArray::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, uid, paramsArrayCells);
}

} // namespace Ptv::MVXData::Content
