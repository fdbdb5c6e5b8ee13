#pragma once

#include "mdldata/content/MDLOperandBase.h"

namespace Zel::MDLData::Content {

/// An ordered list of operands: the value of a constant node, the arguments
/// of an instance or an annotation, the items of an array, the members of a
/// struct. It creates "mdloperandvalue", "mdloperandstruct" and
/// "mdloperandarray" children.
class MDLOperandList : public ContainerList<MDLOperandBase>
{
public:
    PTV_DATA_XML_NAME("mdl_operands", false)
    BaseObject* createChild(QStringView elementName) const override;
};

} // namespace Zel::MDLData::Content
