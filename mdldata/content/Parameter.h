#pragma once

#include "mdldata/content/ParameterValue.h"

namespace Zel::MDLData::Content {

/// A named parameter value of a compositing-graph instance node, with its
/// default-value mark.
class Parameter : public ContainerStruct
{
public:
    PTV_DATA_META(NameMeta_, "name", false);
    PTV_DATA_META(IsDefaultValueMeta_, "is_default_value", true);

    MetaBinder<Attribute<std::string>, NameMeta_> name;
    ParameterValue value;
    MetaBinder<Attribute<bool>, IsDefaultValueMeta_> isDefaultValue;

    Parameter();
    PTV_DATA_XML_NAME("parameter", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
