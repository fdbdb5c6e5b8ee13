/*
 * Adopts the members on construction and hands them to visitors.
 */
#include "mvxdata/content/Attributes.h"

namespace Ptv::MVXData::Content {

Attributes::Attributes()
{
    adoptMembers();
}

void Attributes::forEachChild(const ChildFunction& visitor) const
{
    // A member not listed here is not visited.
    visitMembers(visitor, category, label, author, authorURL, tags, description, usertags, icon,
                 hideInLibrary, physicalSize);
}

} // namespace Ptv::MVXData::Content
