#include "mvxdata/content/TreeValueStr.h"

namespace Ptv::MVXData::Content {

TreeValueStr::TreeValueStr()
{
    adoptMembers();
}

void TreeValueStr::forEachChild(const ChildFunction& function) const
{
    visitMembers(function, name, value);
}

} // namespace Ptv::MVXData::Content
