#include "mvxdata/content/Option.h"

namespace Ptv::MVXData::Content {

Option::Option()
{
    adoptMembers();
}

void Option::forEachChild(const ChildFunction& function) const
{
    visitMembers(function, name, value);
}

} // namespace Ptv::MVXData::Content
