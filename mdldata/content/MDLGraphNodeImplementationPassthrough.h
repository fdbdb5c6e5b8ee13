#pragma once

#include "mdldata/content/MDLContentTypes.h"

namespace Zel::MDLData::Content {

/// A pass-through ("Dot") node: no data of its own.
class MDLGraphNodeImplementationPassthrough : public ContainerStruct
{
public:
    PTV_DATA_XML_NAME("mdl_node_implementation_passthrough", false)
    void forEachChild(const ChildFunction&) const override {}
};

} // namespace Zel::MDLData::Content
