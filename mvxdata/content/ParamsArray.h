#pragma once

#include "mvxdata/content/ParamsArrayCell.h"

namespace Ptv::MVXData::Content {

/// An array parameter of a filter node.
class ParamsArray : public ContainerStruct
{
public:
    PTV_DATA_META(NameMeta_, "name", false);
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(ParamsArrayCellsMeta_, "paramsArrayCells", false);

    MetaBinder<Attribute<std::string>, NameMeta_> name;
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<ContainerList<ParamsArrayCell>, ParamsArrayCellsMeta_> paramsArrayCells;

    ParamsArray();
    PTV_DATA_XML_NAME("paramsArray", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
