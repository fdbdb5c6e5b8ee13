#pragma once

#include "mvxdata/content/Resource.h"
#include "mvxdata/content/SceneMaterialMapEntry.h"

namespace Ptv::MVXData::Content {

/// A scene resource: a resource with a UDIM flag and the material assignment
/// of each material of the scene.
class ResourceScene : public Resource
{
public:
    PTV_DATA_META(IsUdimMeta_, "isUdim", true);

    MetaBinder<Attribute<bool>, IsUdimMeta_> isUdim;
    SceneMaterialMap sceneMaterialMap;

    ResourceScene();
    PTV_DATA_XML_NAME("resourceScene", false)
    /// The children of the resource, then "isUdim" and "sceneMaterialMap".
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
