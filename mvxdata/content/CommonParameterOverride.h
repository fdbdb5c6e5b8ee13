#pragma once

#include "mvxdata/content/DefaultValue.h"

namespace Ptv::MVXData::Content {

/// A graph's override of the default of one common parameter.
class CommonParameterOverride : public ContainerStruct
{
public:
    PTV_DATA_META(IdentifierMeta, "identifier", false);
    PTV_DATA_META(DefaultRelativeToMeta, "defaultRelativeTo", true);

    MetaBinder<Attribute<std::string>, IdentifierMeta> identifier;
    MetaBinder<AttributeWithDefault<unsigned int, 4294967295>, DefaultRelativeToMeta> defaultRelativeTo;
    DefaultValue defaultValue;

    CommonParameterOverride();
    PTV_DATA_XML_NAME("baseParameterOverride", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// Overrides of common parameter defaults of a graph.
class CommonParameterOverrideList : public ContainerList<CommonParameterOverride>
{
public:
    PTV_DATA_XML_NAME("baseParameterOverrides", true)
};

} // namespace Ptv::MVXData::Content
