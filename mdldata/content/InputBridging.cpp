/*
 * Visits the local identifier before the identifier, which is also their order when written.
 */
#include "mdldata/content/InputBridging.h"

namespace Zel::MDLData::Content {

InputBridging::InputBridging()
{
    adoptMembers();
}

void InputBridging::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, localIdentifier, identifier);
}

} // namespace Zel::MDLData::Content
