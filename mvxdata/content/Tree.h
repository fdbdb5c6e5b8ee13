#pragma once

#include "mvxdata/content/TreeNode.h"

namespace Ptv::MVXData::Content {

/// A metadata tree: an ordered list of nodes. It creates its nodes from the
/// element names "treelist", "treestr" and "treeurl".
class Tree : public ContainerList<TreeNode>
{
public:
    PTV_DATA_XML_NAME("tree", true)
    BaseObject* createChild(QStringView elementName) const override;
};

} // namespace Ptv::MVXData::Content
