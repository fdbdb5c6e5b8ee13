/*
 * Adopts the members on construction; visits components, then name, then colour space.
 */
#include "mvxdata/content/Usage.h"

namespace Ptv::MVXData::Content {

Usage::Usage()
{
    adoptMembers();
}

void Usage::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, components, name, colorSpace);
}

} // namespace Ptv::MVXData::Content
