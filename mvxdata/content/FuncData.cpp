/*
 * Visits the name first, then the union that holds the constant.
 */
#include "mvxdata/content/FuncData.h"

namespace Ptv::MVXData::Content {

FuncData::FuncData()
{
    adoptMembers();
}

void FuncData::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, constantValue);
}

} // namespace Ptv::MVXData::Content
