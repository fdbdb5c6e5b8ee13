#pragma once

#include "mvxdata/content/UVSetMaterialMap.h"

namespace Ptv::MVXData::Content {

/// Material assignment of one material of a scene, per UV set.
class SceneMaterialMapEntry : public ContainerStruct
{
public:
    PTV_DATA_META(SceneMaterialNameMeta_, "sceneMaterialName", false);

    MetaBinder<Attribute<std::string>, SceneMaterialNameMeta_> sceneMaterialName;
    UVSetMaterialMapList uvSetMaterialMapList;

    SceneMaterialMapEntry();
    PTV_DATA_XML_NAME("sceneMaterialMapEntry", true)
    void forEachChild(const ChildFunction& function) const override;
};

/// Material assignment per scene material.
class SceneMaterialMap : public ContainerList<SceneMaterialMapEntry>
{
public:
    PTV_DATA_XML_NAME("sceneMaterialMap", true)
};

} // namespace Ptv::MVXData::Content
