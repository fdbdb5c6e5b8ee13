#pragma once

#include "mvxdata/content/Content.h"
#include "mvxdata/content/ContentObjectBase.h"
#include "mvxdata/content/Tree.h"

namespace Ptv::MVXData::Content {

/// A folder of a package, holding graphs, functions, folders and resources.
class Group : public ContentObjectBase
{
public:
    PTV_DATA_META(DescMeta_, "desc", true);
    PTV_DATA_META(MetadataMeta, "metadata", true);

    MetaBinder<Attribute<std::string>, DescMeta_> desc;
    MetaBinder<Tree, MetadataMeta> metadata;
    Content content;

    Group();
    PTV_DATA_XML_NAME("group", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
