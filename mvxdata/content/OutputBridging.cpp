#include "mvxdata/content/OutputBridging.h"

namespace Ptv::MVXData::Content {

OutputBridging::OutputBridging()
{
    adoptMembers();
}

void OutputBridging::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, identifier);
}

} // namespace Ptv::MVXData::Content
