#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// One name/value pair of an option list (feature versions of a package,
/// options of graphs, nodes, resources, GUI objects and default widgets).
class Option : public ContainerStruct
{
public:
    PTV_DATA_META(nameMeta_, "name", false);
    PTV_DATA_META(valueMeta_, "value", false);

    MetaBinder<Attribute<std::string>, nameMeta_> name;
    MetaBinder<Attribute<std::string>, valueMeta_> value;

    Option();
    PTV_DATA_XML_NAME("option", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// Ordered list of options; names need not be unique.
class Options : public ContainerList<Option>
{
public:
    PTV_DATA_XML_NAME("options", false)
};

} // namespace Ptv::MVXData::Content
