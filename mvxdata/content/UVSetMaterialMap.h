#pragma once

#include "mvxdata/content/OptionsByUrlMapEntry.h"
#include "mvxdata/content/UVSetMaterialMapEntry.h"

namespace Ptv::MVXData::Content {

/// Material assignments of one UV set of a scene material, with options per
/// graph.
class UVSetMaterialMap : public ContainerStruct
{
public:
    PTV_DATA_META(EntriesMeta_, "entries", true);
    PTV_DATA_META(OptionsByGraphMeta_, "optionsByGraph", true);

    MetaBinder<ContainerList<UVSetMaterialMapEntry>, EntriesMeta_> entries;
    MetaBinder<OptionsByUrlMap, OptionsByGraphMeta_> optionsByGraph;

    UVSetMaterialMap();
    PTV_DATA_XML_NAME("uvSetMaterialMap", true)
    void forEachChild(const ChildFunction& function) const override;
};

/// The maps of a scene material, one per UV set.
class UVSetMaterialMapList : public ContainerList<UVSetMaterialMap>
{
public:
    PTV_DATA_XML_NAME("uvSetMaterialMapList", true)
};

} // namespace Ptv::MVXData::Content
