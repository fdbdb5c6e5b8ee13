/*
 * Visits uid before identifier, the reverse of `Graph` and `Function`, and the content last.
 */
#include "mvxdata/content/Group.h"

namespace Ptv::MVXData::Content {

Group::Group()
{
    adoptMembers();
}

void Group::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, identifier, desc, metadata, content);
}

} // namespace Ptv::MVXData::Content
