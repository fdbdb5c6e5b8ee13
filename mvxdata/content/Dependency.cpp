#include "mvxdata/content/Dependency.h"

namespace Ptv::MVXData::Content {

Dependency::Dependency()
{
    adoptMembers();
}

void Dependency::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, filename, uid, type, fileUID, versionUID);
}

} // namespace Ptv::MVXData::Content
