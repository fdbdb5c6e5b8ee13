/*
 * Visits the uid of the node output first, then its type.
 */
#include "mvxdata/content/CompOutput.h"

namespace Ptv::MVXData::Content {

CompOutput::CompOutput()
{
    adoptMembers();
}

void CompOutput::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, compType);
}

} // namespace Ptv::MVXData::Content
