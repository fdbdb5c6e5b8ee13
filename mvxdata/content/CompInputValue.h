#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// One typed input value entry of a compositing node.
class CompInputValue : public ContainerStruct
{
public:
    PTV_DATA_META(IdentifierMeta_, "identifier", false);
    PTV_DATA_META(TypeMeta_, "type", false);

    MetaBinder<Attribute<std::string>, IdentifierMeta_> identifier;
    MetaBinder<Attribute<unsigned int>, TypeMeta_> type;

    CompInputValue();
    PTV_DATA_XML_NAME("compInputValue", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
