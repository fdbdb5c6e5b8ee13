#pragma once

#include "mdldata/content/MDLGraphNodeImplementationConstant.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"
#include "mdldata/content/MDLGraphNodeImplementationPassthrough.h"
#include "mdldata/content/MDLGraphNodeImplementationSelector.h"

namespace Zel::MDLData::Content {

/// The kind of an MDL node and its data: at most one of the six node
/// implementation kinds. Always written, empty when it holds none.
class MDLGraphNodeImplementation
    : public ContainerUnion<MDLGraphNodeImplementationConstant, MDLGraphNodeImplementationMDLInstance,
                            MDLGraphNodeImplementationSelector, MDLGraphNodeImplementationMVXInstance,
                            MDLGraphNodeImplementationMDLGraphInstance, MDLGraphNodeImplementationPassthrough>
{
public:
    PTV_DATA_XML_NAME("mdl_node_implementation", false)
};

} // namespace Zel::MDLData::Content
