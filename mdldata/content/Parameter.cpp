/*
 * Visits the name, then the value union, then the optional default mark.
 */
#include "mdldata/content/Parameter.h"

namespace Zel::MDLData::Content {

Parameter::Parameter()
{
    adoptMembers();
}

void Parameter::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, name, value, isDefaultValue);
}

} // namespace Zel::MDLData::Content
