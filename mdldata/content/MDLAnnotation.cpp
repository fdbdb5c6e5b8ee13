/*
 * Adopts the annotation's two members on construction and visits the path before the arguments.
 */
#include "mdldata/content/MDLAnnotation.h"

namespace Zel::MDLData::Content {

MDLAnnotation::MDLAnnotation()
{
    adoptMembers();
}

void MDLAnnotation::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, mdlPath, arguments);
}

} // namespace Zel::MDLData::Content
