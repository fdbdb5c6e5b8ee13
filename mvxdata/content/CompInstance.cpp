/*
 * Visits the path of the instanced graph, then the parameters and the output bridgings.
 */
#include "mvxdata/content/CompInstance.h"

namespace Ptv::MVXData::Content {

CompInstance::CompInstance()
{
    adoptMembers();
}

void CompInstance::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, path, parameters, outputBridgings);
}

} // namespace Ptv::MVXData::Content
