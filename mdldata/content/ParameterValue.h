#pragma once

#include "mdldata/content/MDLContentTypes.h"

namespace Zel::MDLData::Content {

// The typed values a parameter of a compositing-graph instance node holds:
// each class is itself the value leaf, written as its own element.

/// Boolean value.
class ValueBool : public Attribute<bool>
{
public:
    PTV_DATA_XML_NAME("bool", false)
};

/// Integer vector of one component.
class ValueInt1 : public Attribute<Vec<int, 1>>
{
public:
    PTV_DATA_XML_NAME("int1", false)
};

/// Integer vector of two components.
class ValueInt2 : public Attribute<Vec<int, 2>>
{
public:
    PTV_DATA_XML_NAME("int2", false)
};

/// Integer vector of three components.
class ValueInt3 : public Attribute<Vec<int, 3>>
{
public:
    PTV_DATA_XML_NAME("int3", false)
};

/// Integer vector of four components.
class ValueInt4 : public Attribute<Vec<int, 4>>
{
public:
    PTV_DATA_XML_NAME("int4", false)
};

/// Float vector of one component.
class ValueFloat1 : public Attribute<Vec<float, 1>>
{
public:
    PTV_DATA_XML_NAME("float1", false)
};

/// Float vector of two components.
class ValueFloat2 : public Attribute<Vec<float, 2>>
{
public:
    PTV_DATA_XML_NAME("float2", false)
};

/// Float vector of three components.
class ValueFloat3 : public Attribute<Vec<float, 3>>
{
public:
    PTV_DATA_XML_NAME("float3", false)
};

/// Float vector of four components.
class ValueFloat4 : public Attribute<Vec<float, 4>>
{
public:
    PTV_DATA_XML_NAME("float4", false)
};

/// Text value.
class ValueString : public Attribute<std::string>
{
public:
    PTV_DATA_XML_NAME("string", false)
};

/// The value of a parameter: at most one of the ten value leaves.
class ParameterValue : public ContainerUnion<ValueBool, ValueInt1, ValueInt2, ValueInt3, ValueInt4, ValueFloat1,
                                             ValueFloat2, ValueFloat3, ValueFloat4, ValueString>
{
public:
    PTV_DATA_XML_NAME("value", false)
};

} // namespace Zel::MDLData::Content
