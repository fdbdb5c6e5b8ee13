#pragma once

#include "mvxdata/content/ConstantValues.h"

namespace Ptv::MVXData::Content {

/// Union holding at most one constant value (a default value).
class DefaultValue
    : public ContainerUnion<ConstantValueString, ConstantValueBool, ConstantValueInt32, ConstantValueFloat,
                            ConstantValueFloat1, ConstantValueFloat2, ConstantValueFloat3, ConstantValueFloat4,
                            ConstantValueInt1, ConstantValueInt2, ConstantValueInt3, ConstantValueInt4>
{
public:
    PTV_DATA_XML_NAME("defaultValue", true)
};

} // namespace Ptv::MVXData::Content
