/*
 * Visits the uid of the graph input first, then the parameters of its node.
 */
#include "mvxdata/content/CompInputBridge.h"

namespace Ptv::MVXData::Content {

CompInputBridge::CompInputBridge()
{
    adoptMembers();
}

void CompInputBridge::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, entry, parameters);
}

} // namespace Ptv::MVXData::Content
