#pragma once

#include "mdldata/content/MDLOperandList.h"

namespace Zel::MDLData::Content {

/// An array operand: one item operand per element, in index order.
class MDLOperandArray : public MDLOperandBase
{
public:
    PTV_DATA_META(ItemsMeta, "items", false);

    MetaBinder<MDLOperandList, ItemsMeta> items;

    MDLOperandArray();
    PTV_DATA_XML_NAME("mdloperandarray", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
