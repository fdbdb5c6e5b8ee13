/*
 * Visits acceptConnection before isDefaultValue; both flags are optional, as is the element that
 * holds them.
 */
#include "mdldata/content/MDLOperandMetaData.h"

namespace Zel::MDLData::Content {

MDLOperandMetaData::MDLOperandMetaData()
{
    adoptMembers();
}

void MDLOperandMetaData::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, acceptConnection, isDefaultValue);
}

} // namespace Zel::MDLData::Content
