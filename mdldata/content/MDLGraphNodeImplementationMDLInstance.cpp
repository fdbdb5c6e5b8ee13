/*
 * Visits its members in the same order as the graph instance kind, but shares no code with it, so
 * changes must be made in both.
 */
#include "mdldata/content/MDLGraphNodeImplementationMDLInstance.h"

namespace Zel::MDLData::Content {

MDLGraphNodeImplementationMDLInstance::MDLGraphNodeImplementationMDLInstance()
{
    adoptMembers();
}

void MDLGraphNodeImplementationMDLInstance::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, mdlPath, operands, outputBridgings);
}

} // namespace Zel::MDLData::Content
