/*
 * The text value takes the place between type and metaData that items and members have in the
 * other operands.
 */
#include "mdldata/content/MDLOperandValue.h"

namespace Zel::MDLData::Content {

MDLOperandValue::MDLOperandValue()
{
    adoptMembers();
}

void MDLOperandValue::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, type, value, metaData);
}

} // namespace Zel::MDLData::Content
