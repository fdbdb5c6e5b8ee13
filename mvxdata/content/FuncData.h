/*
 * Pairs a text name with a `DefaultValue` union, so a record carries at most one constant, whose
 * type is whichever alternative the union holds.
 */
#pragma once

#include "mvxdata/content/DefaultValue.h"

namespace Ptv::MVXData::Content {

/// One named constant of a function node.
class FuncData : public ContainerStruct
{
public:
    PTV_DATA_META(nameMeta_, "name", false);
    PTV_DATA_META(constantValueMeta_, "constantValue", false);

    MetaBinder<Attribute<std::string>, nameMeta_> name;
    MetaBinder<DefaultValue, constantValueMeta_> constantValue;

    FuncData();
    PTV_DATA_XML_NAME("funcData", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
