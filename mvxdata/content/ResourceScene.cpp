#include "mvxdata/content/ResourceScene.h"

namespace Ptv::MVXData::Content {

ResourceScene::ResourceScene()
{
    // The resource part bound its own members; bind the two scene members
    // the same way.
    adoptMembers();
}

void ResourceScene::forEachChild(const ChildFunction& function) const
{
    bool stopped = false;
    Resource::forEachChild([&function, &stopped](BaseObject* child) {
        stopped = function(child);
        return stopped;
    });
    if (stopped)
        return;
    visitMembers(function, isUdim, sceneMaterialMap);
}

} // namespace Ptv::MVXData::Content
