#include "mvxdata/content/PresetInput.h"

namespace Ptv::MVXData::Content {

PresetInput::PresetInput()
{
    adoptMembers();
}

void PresetInput::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, uid, identifier, paramValue, spotColorInfo, type);
}

} // namespace Ptv::MVXData::Content
