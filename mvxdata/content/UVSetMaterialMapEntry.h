#pragma once

#include "mvxdata/content/Material.h"

namespace Ptv::MVXData::Content {

/// One material assignment of a UV set: the UV tiles and the graph used.
class UVSetMaterialMapEntry : public ContainerStruct
{
public:
    PTV_DATA_META(UVTilesMeta_, "uvTiles", true);

    MetaBinder<Attribute<std::string>, UVTilesMeta_> uvTiles;
    Material material;

    UVSetMaterialMapEntry();
    PTV_DATA_XML_NAME("uvSetMaterialMapEntry", true)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
