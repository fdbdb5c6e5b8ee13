#pragma once

#include "mvxdata/content/TreeNode.h"

namespace Ptv::MVXData::Content {

/// Metadata tree leaf holding a named URL (its string form, kept as is).
class TreeValueUrl : public TreeNode
{
public:
    PTV_DATA_META(valueMeta_, "value", false);

    MetaBinder<Ptv::Data::UrlAttribute, valueMeta_> value;

    TreeValueUrl();
    PTV_DATA_XML_NAME("treeurl", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
