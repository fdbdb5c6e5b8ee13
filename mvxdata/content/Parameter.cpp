#include "mvxdata/content/Parameter.h"

namespace Ptv::MVXData::Content {

Parameter::Parameter()
{
    adoptMembers();
}

void Parameter::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, relativeTo, paramValue, spotColorInfo);
}

} // namespace Ptv::MVXData::Content
