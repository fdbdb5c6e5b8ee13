#pragma once

#include "mdldata/content/MDLOperandBase.h"

namespace Zel::MDLData::Content {

/// An operand whose value is stored as text (every value that is neither an
/// array nor a struct: scalars, vectors, colours, matrices, ...).
class MDLOperandValue : public MDLOperandBase
{
public:
    PTV_DATA_META(ValueMeta_, "value", false);

    MetaBinder<Attribute<std::string>, ValueMeta_> value;

    MDLOperandValue();
    PTV_DATA_XML_NAME("mdloperandvalue", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
