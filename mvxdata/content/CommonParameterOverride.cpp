/*
 * Adopts the members on construction and visits the identifier first and the default value itself
 * last.
 */
#include "mvxdata/content/CommonParameterOverride.h"

namespace Ptv::MVXData::Content {

CommonParameterOverride::CommonParameterOverride()
{
    adoptMembers();
}

void CommonParameterOverride::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, defaultRelativeTo, defaultValue);
}

} // namespace Ptv::MVXData::Content
