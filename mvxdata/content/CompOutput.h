#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// One output of a compositing node: its uid and value type.
class CompOutput : public ContainerStruct
{
public:
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(CompTypeMeta_, "comptype", true);

    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attribute<unsigned int>, CompTypeMeta_> compType;

    CompOutput();
    PTV_DATA_XML_NAME("compOutput", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The outputs of a compositing node.
class CompNodeOutputList : public ContainerList<CompOutput>
{
public:
    PTV_DATA_XML_NAME("compOutputs", true)
};

} // namespace Ptv::MVXData::Content
