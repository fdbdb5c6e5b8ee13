#include "mvxdata/content/Resource.h"

namespace Ptv::MVXData::Content {

Resource::Resource()
{
    adoptMembers();
}

void Resource::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, uid, type, colorSpace, premultipliedAlpha, format, cookedFormat,
                 cookedQuality, filepath, attributes, source, options, tree, metadata);
}

} // namespace Ptv::MVXData::Content
