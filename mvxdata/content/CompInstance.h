#pragma once

#include "mvxdata/content/OutputBridging.h"
#include "mvxdata/content/Parameter.h"

namespace Ptv::MVXData::Content {

/// Implementation of a node that instances another graph (by object URL).
class CompInstance : public ContainerStruct
{
public:
    PTV_DATA_META(PathMeta_, "path", false);

    MetaBinder<Attribute<std::string>, PathMeta_> path;
    CompInstanceParamsList parameters;
    OutputBridgings outputBridgings;

    CompInstance();
    PTV_DATA_XML_NAME("compInstance", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
