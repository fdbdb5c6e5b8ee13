#pragma once

#include "mvxdata/content/Option.h"

namespace Ptv::MVXData::Content {

/// Editor description of a graph input: the editor widget identifier and its
/// name/value options.
class DefaultWidget : public ContainerStruct
{
public:
    PTV_DATA_META(NameMeta_, "name", false);

    MetaBinder<Attribute<std::string>, NameMeta_> name;
    Options options;

    DefaultWidget();
    PTV_DATA_XML_NAME("defaultWidget", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
