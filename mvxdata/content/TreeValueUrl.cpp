/*
 * Adopts the members on construction and visits the inherited name before the value.
 */
#include "mvxdata/content/TreeValueUrl.h"

namespace Ptv::MVXData::Content {

TreeValueUrl::TreeValueUrl()
{
    adoptMembers();
}

void TreeValueUrl::forEachChild(const ChildFunction& function) const
{
    visitMembers(function, name, value);
}

} // namespace Ptv::MVXData::Content
