#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// One internal routing entry of a node: an input identifier and an output uid.
class Routing : public ContainerStruct
{
public:
    PTV_DATA_META(InputMeta, "input", false);
    PTV_DATA_META(OutputMeta, "output", false);

    MetaBinder<Attribute<std::string>, InputMeta> input;
    MetaBinder<Attribute<unsigned int>, OutputMeta> output;

    Routing();
    PTV_DATA_XML_NAME("routing", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The internal routing of a compositing node.
class RoutingList : public ContainerList<Routing>
{
public:
    PTV_DATA_XML_NAME("internalRouting", true)
};

} // namespace Ptv::MVXData::Content
