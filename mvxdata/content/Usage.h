#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// One usage of a graph input or output: usage name, covered channels and an
/// optional colour space.
class Usage : public ContainerStruct
{
public:
    PTV_DATA_META(ComponentMeta_, "components", false);
    PTV_DATA_META(NameMeta_, "name", false);
    PTV_DATA_META(ColorSpaceMeta_, "colorspace", true);

    MetaBinder<Attribute<std::string>, ComponentMeta_> components;
    MetaBinder<Attribute<std::string>, NameMeta_> name;
    MetaBinder<Attribute<std::string>, ColorSpaceMeta_> colorSpace;

    Usage();
    PTV_DATA_XML_NAME("usage", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
