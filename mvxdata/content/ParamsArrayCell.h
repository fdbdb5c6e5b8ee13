#pragma once

#include "mvxdata/content/Parameter.h"

namespace Ptv::MVXData::Content {

/// One cell of an array parameter: its uid and parameter values.
class ParamsArrayCell : public ContainerStruct
{
public:
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(ParametersMeta_, "parameters", false);

    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<ContainerList<Parameter>, ParametersMeta_> parameters;

    ParamsArrayCell();
    PTV_DATA_XML_NAME("paramsArrayCell", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
