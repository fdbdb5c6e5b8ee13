/*
 * The three parameter lists have the same element type, so the names in their meta types are what
 * tells them apart.
 */
#include "mdldata/content/MDLGraphNodeImplementationMVXInstance.h"

namespace Zel::MDLData::Content {

MDLGraphNodeImplementationMVXInstance::MDLGraphNodeImplementationMVXInstance()
{
    adoptMembers();
}

void MDLGraphNodeImplementationMVXInstance::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, path, parameters, mvxCommonParameters, mvxParameters, outputBridgings, inputBridgings);
}

} // namespace Zel::MDLData::Content
