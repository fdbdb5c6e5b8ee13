#include "mvxdata/content/TreeList.h"

namespace Ptv::MVXData::Content {

TreeList::TreeList()
{
    adoptMembers();
}

void TreeList::forEachChild(const ChildFunction& function) const
{
    visitMembers(function, name, children);
}

} // namespace Ptv::MVXData::Content
