#include "mvxdata/content/Material.h"

namespace Ptv::MVXData::Content {

Material::Material()
{
    adoptMembers();
}

void Material::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, mvxGraphUrl);
}

} // namespace Ptv::MVXData::Content
