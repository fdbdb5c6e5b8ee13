#include "mvxdata/content/Preset.h"

namespace Ptv::MVXData::Content {

Preset::Preset()
{
    adoptMembers();
}

void Preset::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, label, presetInputs, userTags);
}

} // namespace Ptv::MVXData::Content
