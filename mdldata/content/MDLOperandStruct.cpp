/*
 * Visits members after the inherited name and type and before the inherited metaData, which must
 * be listed here too.
 */
#include "mdldata/content/MDLOperandStruct.h"

namespace Zel::MDLData::Content {

MDLOperandStruct::MDLOperandStruct()
{
    adoptMembers();
}

void MDLOperandStruct::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, type, members, metaData);
}

} // namespace Zel::MDLData::Content
