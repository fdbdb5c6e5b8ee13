#include "mvxdata/content/RootOutput.h"

namespace Ptv::MVXData::Content {

RootOutput::RootOutput()
{
    adoptMembers();
}

void RootOutput::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, output, format, mipmaps, userTag, disabled);
}

} // namespace Ptv::MVXData::Content
