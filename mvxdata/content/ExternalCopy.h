#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Source of a resource whose bytes live in a file of their own.
class ExternalCopy : public ContainerStruct
{
public:
    PTV_DATA_META(filenameMeta_, "filename", false, 1);

    MetaBinder<Attribute<std::string>, filenameMeta_> filename;

    ExternalCopy();
    PTV_DATA_XML_NAME("externalcopy", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
