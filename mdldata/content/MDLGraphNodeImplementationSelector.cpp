/*
 * Visits the struct type before the name and type of the member picked from it.
 */
#include "mdldata/content/MDLGraphNodeImplementationSelector.h"

namespace Zel::MDLData::Content {

MDLGraphNodeImplementationSelector::MDLGraphNodeImplementationSelector()
{
    adoptMembers();
}

void MDLGraphNodeImplementationSelector::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, structType, name, type);
}

} // namespace Zel::MDLData::Content
