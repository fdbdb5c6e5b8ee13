#pragma once

#include "mdldata/content/MDLOperandMetaData.h"

namespace Zel::MDLData::Content {

/// A stored MDL value: a named, typed operand with its flags. Abstract: the
/// three kinds (`MDLOperandValue`, `MDLOperandArray`, `MDLOperandStruct`)
/// add their own member, give their element name and visit name, type,
/// their member, then the meta data.
class MDLOperandBase : public ContainerStruct
{
public:
    PTV_DATA_META(NameMeta, "name", false);
    PTV_DATA_META(TypeNameMeta, "type", false);

    /// Parameter, field or item name.
    MetaBinder<Attribute<std::string>, NameMeta> name;
    /// Name of the operand's MDL type.
    MetaBinder<Attribute<std::string>, TypeNameMeta> type;
    MDLOperandMetaData metaData;

protected:
    MDLOperandBase() = default;
};

} // namespace Zel::MDLData::Content
