#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Export settings of one graph output.
class RootOutput : public ContainerStruct
{
public:
    PTV_DATA_META(UidMeta_, "output", false);
    PTV_DATA_META(FormatMeta_, "format", false);
    PTV_DATA_META(MipmapsMeta_, "mipmaps", true);
    PTV_DATA_META(UserTagMeta_, "usertag", false);
    PTV_DATA_META(DisabledMeta_, "disabled", true);

    MetaBinder<Attribute<unsigned int>, UidMeta_> output;
    MetaBinder<Attribute<unsigned int>, FormatMeta_> format;
    MetaBinder<Attribute<unsigned int>, MipmapsMeta_> mipmaps;
    MetaBinder<Attribute<std::string>, UserTagMeta_> userTag;
    MetaBinder<Attribute<bool>, DisabledMeta_> disabled;

    RootOutput();
    PTV_DATA_XML_NAME("rootOutput", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// Export entries of the outputs of a graph.
class RootOutputList : public ContainerList<RootOutput>
{
public:
    PTV_DATA_XML_NAME("rootOutputs", true)
};

} // namespace Ptv::MVXData::Content
