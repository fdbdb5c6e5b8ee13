#include "mvxdata/content/Package.h"

namespace Ptv::MVXData::Content {

Package::Package()
{
    adoptMembers();
}

void Package::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, desc, formatVersion, updaterVersion, fileUID, versionUID,
                 featureVersions, metadata, dependencies, content);
}

} // namespace Ptv::MVXData::Content
