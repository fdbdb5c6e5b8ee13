#pragma once

#include "mdldata/content/MDLGraphNodeImplementation.h"
#include "mvxdata/content/Node.h"

namespace Zel::MDLData::Content {

/// A node of an MDL graph: the common node members (uid, user id,
/// connections, layout, disabled state) and its implementation kind.
/// "disabled" is visited, and so written, last.
class MDLGraphNode : public Ptv::MVXData::Content::Node
{
public:
    MDLGraphNodeImplementation implementation;

    MDLGraphNode();
    PTV_DATA_XML_NAME("mdl_node", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The nodes of an MDL graph ("nodes" as the graph's member).
class MDLGraphNodeList : public ContainerList<MDLGraphNode>
{
public:
    PTV_DATA_XML_NAME("mdl_material_nodes", false)
};

} // namespace Zel::MDLData::Content
