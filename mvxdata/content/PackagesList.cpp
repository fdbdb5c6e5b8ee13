#include "mvxdata/content/PackagesList.h"

namespace Ptv::MVXData::Content {

PackagesList::PackagesList()
{
    adoptMembers();
}

void PackagesList::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, content);
}

} // namespace Ptv::MVXData::Content
