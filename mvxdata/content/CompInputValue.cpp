/*
 * Visits the identifier of the input value first, then its type number.
 */
#include "mvxdata/content/CompInputValue.h"

namespace Ptv::MVXData::Content {

CompInputValue::CompInputValue()
{
    adoptMembers();
}

void CompInputValue::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, type);
}

} // namespace Ptv::MVXData::Content
