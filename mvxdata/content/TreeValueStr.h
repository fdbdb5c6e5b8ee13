#pragma once

#include "mvxdata/content/TreeNode.h"

namespace Ptv::MVXData::Content {

/// Metadata tree leaf holding a named text value.
class TreeValueStr : public TreeNode
{
public:
    PTV_DATA_META(valueMeta_, "value", false);

    MetaBinder<Attribute<std::string>, valueMeta_> value;

    TreeValueStr();
    PTV_DATA_XML_NAME("treestr", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
