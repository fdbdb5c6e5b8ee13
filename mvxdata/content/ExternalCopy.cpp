/*
 * Adopts and visits a single member, the filename, which is all this type adds.
 */
#include "mvxdata/content/ExternalCopy.h"

namespace Ptv::MVXData::Content {

ExternalCopy::ExternalCopy()
{
    adoptMembers();
}

void ExternalCopy::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, filename);
}

} // namespace Ptv::MVXData::Content
