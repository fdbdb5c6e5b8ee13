/*
 * MDLInput and MDLOutput inherit this constructor and visitor, so both have the same layout.
 */
#include "mdldata/content/MDLIO.h"

namespace Zel::MDLData::Content {

MDLIO::MDLIO()
{
    adoptMembers();
}

void MDLIO::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, nodeUid, identifier, annotations);
}

} // namespace Zel::MDLData::Content
