#pragma once

#include "mdldata/content/MDLContentTypes.h"

namespace Zel::MDLData::Content {

/// A struct member selector: picks member `name` of a struct of type
/// `structType`; `type` is the member's type.
class MDLGraphNodeImplementationSelector : public ContainerStruct
{
public:
    PTV_DATA_META(StructTypeMeta, "struct_type", false);
    PTV_DATA_META(NameMeta, "name", false);
    PTV_DATA_META(TypeMeta, "type", false);

    MetaBinder<Attribute<std::string>, StructTypeMeta> structType;
    MetaBinder<Attribute<std::string>, NameMeta> name;
    MetaBinder<Attribute<std::string>, TypeMeta> type;

    MDLGraphNodeImplementationSelector();
    PTV_DATA_XML_NAME("mdl_node_implementation_selector", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
