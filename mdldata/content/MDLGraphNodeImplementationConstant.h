#pragma once

#include "mdldata/content/MDLAnnotation.h"

namespace Zel::MDLData::Content {

/// A constant node: its value operand, whether it is exposed as a graph
/// input, the code of its output type's modifier and its annotations.
class MDLGraphNodeImplementationConstant : public ContainerStruct
{
public:
    PTV_DATA_META(IsExposedMeta_, "is_exposed", true);
    PTV_DATA_META(TypeModifierMeta_, "type_modifier", true);

    MDLOperandList operands;
    MetaBinder<Attribute<bool>, IsExposedMeta_> isExposed;
    MetaBinder<Attribute<unsigned int>, TypeModifierMeta_> typeModifier;
    MDLAnnotationList annotations;

    MDLGraphNodeImplementationConstant();
    PTV_DATA_XML_NAME("mdl_node_implementation_constant", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
