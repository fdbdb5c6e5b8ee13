#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Spot colour that a colour value refers to: colour book id and colour id.
class SpotColorInfo : public ContainerStruct
{
public:
    PTV_DATA_META(SpotColorBookIdMeta, "spotColorBookId", false);
    PTV_DATA_META(spotColorIdMeta, "spotColorId", false);

    MetaBinder<Attribute<unsigned int>, SpotColorBookIdMeta> spotColorBookId;
    MetaBinder<Attribute<std::string>, spotColorIdMeta> spotColorId;

    SpotColorInfo();
    PTV_DATA_XML_NAME("spotColorInfo", true)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
