/*
 * Visits the operands first and the annotations last, with the optional exposed flag and type
 * modifier between them.
 */
#include "mdldata/content/MDLGraphNodeImplementationConstant.h"

namespace Zel::MDLData::Content {

MDLGraphNodeImplementationConstant::MDLGraphNodeImplementationConstant()
{
    adoptMembers();
}

void MDLGraphNodeImplementationConstant::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, operands, isExposed, typeModifier, annotations);
}

} // namespace Zel::MDLData::Content
