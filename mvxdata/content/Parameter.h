#pragma once

#include "mvxdata/content/ParamValue.h"
#include "mvxdata/content/SpotColorInfo.h"

namespace Ptv::MVXData::Content {

/// One parameter value of a node or graph: its name, the parameter its value
/// is relative to, the value (constant or function graph) and a spot colour.
class Parameter : public ContainerStruct
{
public:
    PTV_DATA_META(NameMeta_, "name", false);
    PTV_DATA_META(RelativeToMeta_, "relativeTo", true);

    MetaBinder<Attribute<std::string>, NameMeta_> name;
    MetaBinder<AttributeWithDefault<unsigned int, 4294967295>, RelativeToMeta_> relativeTo;
    ParamValue paramValue;
    SpotColorInfo spotColorInfo;

    Parameter();
    PTV_DATA_XML_NAME("parameter", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// Parameter values of a filter or graph input node.
class FilterParamsList : public ContainerList<Parameter>
{
public:
    PTV_DATA_XML_NAME("parameters", false)
};

/// Parameter values of a graph instance node.
class CompInstanceParamsList : public ContainerList<Parameter>
{
public:
    PTV_DATA_XML_NAME("parameters", false)
};

/// A graph's values of the common parameters.
class GraphParametersList : public ContainerList<Parameter>
{
public:
    PTV_DATA_XML_NAME("baseParameters", false)
};

} // namespace Ptv::MVXData::Content
