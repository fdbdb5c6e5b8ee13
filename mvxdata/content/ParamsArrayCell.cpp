#include "mvxdata/content/ParamsArrayCell.h"

namespace Ptv::MVXData::Content {

ParamsArrayCell::ParamsArrayCell()
{
    adoptMembers();
}

void ParamsArrayCell::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, parameters);
}

} // namespace Ptv::MVXData::Content
