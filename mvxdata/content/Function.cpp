/*
 * Visits the inherited identifier and uid first and the function's body, `paramValue`, last.
 */
#include "mvxdata/content/Function.h"

namespace Ptv::MVXData::Content {

Function::Function()
{
    adoptMembers();
}

void Function::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, uid, attributes, paramInputs, type, paramValue);
}

} // namespace Ptv::MVXData::Content
