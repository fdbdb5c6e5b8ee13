#include "mvxdata/content/Routing.h"

namespace Ptv::MVXData::Content {

Routing::Routing()
{
    adoptMembers();
}

void Routing::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, input, output);
}

} // namespace Ptv::MVXData::Content
