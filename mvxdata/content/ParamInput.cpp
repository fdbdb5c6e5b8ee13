#include "mvxdata/content/ParamInput.h"

namespace Ptv::MVXData::Content {

ParamInput::ParamInput()
{
    adoptMembers();
}

void ParamInput::forEachChild(const ChildFunction& visitor) const
{
    visitMembers(visitor, identifier, uid, attributes, usages, disabled, isConnectable, type, defaultValue,
                 spotColorInfo, defaultWidget, group, visibleIf, metadata);
}

} // namespace Ptv::MVXData::Content
