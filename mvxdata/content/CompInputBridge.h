#pragma once

#include "mvxdata/content/Parameter.h"

namespace Ptv::MVXData::Content {

/// Implementation of the node of a graph input (the input uid in "entry").
class CompInputBridge : public ContainerStruct
{
public:
    PTV_DATA_META(EntryMeta_, "entry", false);

    MetaBinder<Attribute<unsigned int>, EntryMeta_> entry;
    FilterParamsList parameters;

    CompInputBridge();
    PTV_DATA_XML_NAME("compInputBridge", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
