#include "mvxdata/content/Root.h"

namespace Ptv::MVXData::Content {

Root::Root()
{
    adoptMembers();
}

void Root::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, disabled, rootOutputs);
}

} // namespace Ptv::MVXData::Content
