#pragma once

#include "mdldata/content/MDLContentTypes.h"

namespace Zel::MDLData::Content {

/// The two flags of an operand: whether it takes a link from another node's
/// output, and whether it is marked as holding its default value. Written
/// only when one of them is set, each flag only when true.
class MDLOperandMetaData : public ContainerStruct
{
public:
    PTV_DATA_META(AcceptConnectionMeta, "accept_connection", true);
    PTV_DATA_META(IsDefaultValueMeta, "is_default_value", true);

    MetaBinder<Attribute<bool>, AcceptConnectionMeta> acceptConnection;
    MetaBinder<Attribute<bool>, IsDefaultValueMeta> isDefaultValue;

    MDLOperandMetaData();
    PTV_DATA_XML_NAME("mdl_operand_meta_data", true)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
