/*
 * Supplies the self-reference name and visits the five attributes in declaration order.
 */
#include "mvxdata/content/Dependency.h"

namespace Ptv::MVXData::Content {

const std::string& Dependency::selfFileName()
{
    // Built once on the first call, so the returned reference stays valid afterwards.
    static const std::string name = "?himself";
    return name;
}

Dependency::Dependency()
{
    adoptMembers();
}

void Dependency::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, filename, uid, type, fileUID, versionUID);
}

} // namespace Ptv::MVXData::Content
