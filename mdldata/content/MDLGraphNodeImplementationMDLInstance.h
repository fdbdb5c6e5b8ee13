#pragma once

#include "mdldata/content/MDLOperandList.h"
#include "mvxdata/content/OutputBridging.h"

namespace Zel::MDLData::Content {

/// An instance of an MDL function or material definition: the definition's
/// renderer database name, its arguments and the node's output bridgings.
class MDLGraphNodeImplementationMDLInstance : public ContainerStruct
{
public:
    PTV_DATA_META(PathMeta_, "mdl_path", false);

    MetaBinder<Attribute<std::string>, PathMeta_> mdlPath;
    MDLOperandList operands;
    Ptv::MVXData::Content::OutputBridgings outputBridgings;

    MDLGraphNodeImplementationMDLInstance();
    PTV_DATA_XML_NAME("mdl_node_implementation_mdl_instance", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
