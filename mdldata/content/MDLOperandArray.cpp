/*
 * The operand base defines no visitor, so its name, type and metaData are listed here around
 * items.
 */
#include "mdldata/content/MDLOperandArray.h"

namespace Zel::MDLData::Content {

MDLOperandArray::MDLOperandArray()
{
    adoptMembers();
}

void MDLOperandArray::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, type, items, metaData);
}

} // namespace Zel::MDLData::Content
