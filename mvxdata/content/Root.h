#pragma once

#include "mvxdata/content/RootOutput.h"

namespace Ptv::MVXData::Content {

/// Export settings of the outputs of a graph.
class Root : public ContainerStruct
{
public:
    PTV_DATA_META(DisabledMeta_, "disabled", true);

    MetaBinder<Attribute<bool>, DisabledMeta_> disabled;
    RootOutputList rootOutputs;

    Root();
    PTV_DATA_XML_NAME("root", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
