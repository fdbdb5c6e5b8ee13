#pragma once

#include "mvxdata/content/ConstantValues.h"
#include "mvxdata/content/FuncGraph.h"

namespace Ptv::MVXData::Content {

/// Union holding the value of a parameter: a function graph (element
/// "dynamicValue") or one constant value, or nothing.
class ParamValue
    : public ContainerUnion<FuncGraph, ConstantValueString, ConstantValueBool, ConstantValueInt32,
                            ConstantValueFloat, ConstantValueFloat1, ConstantValueFloat2, ConstantValueFloat3,
                            ConstantValueFloat4, ConstantValueInt1, ConstantValueInt2, ConstantValueInt3,
                            ConstantValueInt4>
{
public:
    PTV_DATA_XML_NAME("paramValue", false)
};

} // namespace Ptv::MVXData::Content
