#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// The graph (by object URL) used as a material.
class Material : public ContainerStruct
{
public:
    PTV_DATA_META(MVXGraphURLMeta_, "mvxGraphUrl", false, 2);

    MetaBinder<Attribute<std::string>, MVXGraphURLMeta_> mvxGraphUrl;

    Material();
    PTV_DATA_XML_NAME("material", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
