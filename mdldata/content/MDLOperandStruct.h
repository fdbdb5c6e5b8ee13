#pragma once

#include "mdldata/content/MDLOperandList.h"

namespace Zel::MDLData::Content {

/// A struct operand: one member operand per struct member, in the order of
/// the struct type's members, each named by its member's name.
class MDLOperandStruct : public MDLOperandBase
{
public:
    PTV_DATA_META(MembersMeta, "members", false);

    MetaBinder<MDLOperandList, MembersMeta> members;

    MDLOperandStruct();
    PTV_DATA_XML_NAME("mdloperandstruct", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
