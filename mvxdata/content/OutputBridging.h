#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Which output of the instanced graph one output of an instance node carries.
class OutputBridging : public ContainerStruct
{
public:
    PTV_DATA_META(UidMeta, "uid", false);
    PTV_DATA_META(IdentifierMeta, "identifier", false);

    MetaBinder<Attribute<unsigned int>, UidMeta> uid;
    MetaBinder<Attribute<std::string>, IdentifierMeta> identifier;

    OutputBridging();
    PTV_DATA_XML_NAME("outputBridging", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The output bindings of an instance node.
class OutputBridgings : public ContainerList<OutputBridging>
{
public:
    PTV_DATA_XML_NAME("outputBridgings", true)
};

} // namespace Ptv::MVXData::Content
