/*
 * Visits path, operands, then output bridgings; the path element is "path" here but "mdl_path" in
 * the MDL instance kind.
 */
#include "mdldata/content/MDLGraphNodeImplementationMDLGraphInstance.h"

namespace Zel::MDLData::Content {

MDLGraphNodeImplementationMDLGraphInstance::MDLGraphNodeImplementationMDLGraphInstance()
{
    adoptMembers();
}

void MDLGraphNodeImplementationMDLGraphInstance::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, path, operands, outputBridgings);
}

} // namespace Zel::MDLData::Content
