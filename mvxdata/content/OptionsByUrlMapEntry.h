#pragma once

#include "mvxdata/content/Tree.h"

namespace Ptv::MVXData::Content {

/// Options of one graph (by object URL) as a value tree.
class OptionsByUrlMapEntry : public ContainerStruct
{
public:
    PTV_DATA_META(UrlMeta_, "url", false, 2);

    MetaBinder<Attribute<std::string>, UrlMeta_> url;
    Tree tree;

    OptionsByUrlMapEntry();
    PTV_DATA_XML_NAME("optionsByUrlMapEntry", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// Option trees per graph URL.
class OptionsByUrlMap : public ContainerList<OptionsByUrlMapEntry>
{
public:
    PTV_DATA_XML_NAME("optionsByUrlMap", false)
};

} // namespace Ptv::MVXData::Content
