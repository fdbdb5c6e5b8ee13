#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Implementation of the node of a graph output.
class CompOutputBridge : public ContainerStruct
{
public:
    PTV_DATA_META(OutputMeta_, "output", false);

    MetaBinder<Attribute<unsigned int>, OutputMeta_> output;

    CompOutputBridge();
    PTV_DATA_XML_NAME("compOutputBridge", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
