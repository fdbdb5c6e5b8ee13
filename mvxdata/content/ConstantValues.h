#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

// Typed constant values of parameters, presets and function constants: each
// record is itself the value attribute, written as its own element.

/// Constant text value.
class ConstantValueString : public Attribute<std::string>
{
public:
    PTV_DATA_XML_NAME("constantValueString", false)
};

/// Constant boolean value.
class ConstantValueBool : public Attribute<bool>
{
public:
    PTV_DATA_XML_NAME("constantValueBool", false)
};

/// Constant unsigned 32-bit value.
class ConstantValueInt32 : public Attribute<unsigned int>
{
public:
    PTV_DATA_XML_NAME("constantValueInt32", false)
};

/// Constant single float value.
class ConstantValueFloat : public Attribute<float>
{
public:
    PTV_DATA_XML_NAME("constantValueFloat", false)
};

/// Constant float vector of one component.
class ConstantValueFloat1 : public Attribute<Vec<float, 1>>
{
public:
    PTV_DATA_XML_NAME("constantValueFloat1", false)
};

/// Constant float vector of two components.
class ConstantValueFloat2 : public Attribute<Vec<float, 2>>
{
public:
    PTV_DATA_XML_NAME("constantValueFloat2", false)
};

/// Constant float vector of three components.
class ConstantValueFloat3 : public Attribute<Vec<float, 3>>
{
public:
    PTV_DATA_XML_NAME("constantValueFloat3", false)
};

/// Constant float vector of four components.
class ConstantValueFloat4 : public Attribute<Vec<float, 4>>
{
public:
    PTV_DATA_XML_NAME("constantValueFloat4", false)
};

/// Constant integer vector of one component.
class ConstantValueInt1 : public Attribute<Vec<int, 1>>
{
public:
    PTV_DATA_XML_NAME("constantValueInt1", false)
};

/// Constant integer vector of two components.
class ConstantValueInt2 : public Attribute<Vec<int, 2>>
{
public:
    PTV_DATA_XML_NAME("constantValueInt2", false)
};

/// Constant integer vector of three components.
class ConstantValueInt3 : public Attribute<Vec<int, 3>>
{
public:
    PTV_DATA_XML_NAME("constantValueInt3", false)
};

/// Constant integer vector of four components.
class ConstantValueInt4 : public Attribute<Vec<int, 4>>
{
public:
    PTV_DATA_XML_NAME("constantValueInt4", false)
};

} // namespace Ptv::MVXData::Content
