/*
 * Adopts and visits a single member, the number of the graph output.
 */
#include "mvxdata/content/CompOutputBridge.h"

namespace Ptv::MVXData::Content {

CompOutputBridge::CompOutputBridge()
{
    adoptMembers();
}

void CompOutputBridge::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, output);
}

} // namespace Ptv::MVXData::Content
