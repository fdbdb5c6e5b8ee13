/*
 * Visits the filter identifier before the parameters, the array parameters and the FX-map graphs.
 */
#include "mvxdata/content/CompFilter.h"

namespace Ptv::MVXData::Content {

CompFilter::CompFilter()
{
    adoptMembers();
}

void CompFilter::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, filter, parameters, paramsArrays, paramsGraphs);
}

} // namespace Ptv::MVXData::Content
