#pragma once

#include "mdldata/content/MDLOperandList.h"
#include "mvxdata/content/OutputBridging.h"

namespace Zel::MDLData::Content {

/// An instance of another MDL graph: the graph's object URL, its arguments
/// and the node's output bridgings.
class MDLGraphNodeImplementationMDLGraphInstance : public ContainerStruct
{
public:
    PTV_DATA_META(PathMeta, "path", false);

    MetaBinder<Attribute<std::string>, PathMeta> path;
    MDLOperandList operands;
    Ptv::MVXData::Content::OutputBridgings outputBridgings;

    MDLGraphNodeImplementationMDLGraphInstance();
    PTV_DATA_XML_NAME("mdl_node_implementation_mdl_graph_instance", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
