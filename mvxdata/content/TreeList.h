#pragma once

#include "mvxdata/content/Tree.h"

namespace Ptv::MVXData::Content {

/// Metadata tree node that groups further nodes under a name.
class TreeList : public TreeNode
{
public:
    Tree children;

    TreeList();
    PTV_DATA_XML_NAME("treelist", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
