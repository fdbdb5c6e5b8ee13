#pragma once

#include "mvxdata/content/FxMapGraph.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/ParamsArray.h"

namespace Ptv::MVXData::Content {

/// Implementation of an atomic filter node: the filter identifier, parameter
/// values, array parameters and FX-map graphs.
class CompFilter : public ContainerStruct
{
public:
    PTV_DATA_META(FilterMeta_, "filter", false);
    PTV_DATA_META(ParamsArraysMeta_, "paramsArrays", true);
    PTV_DATA_META(FxMapsMeta_, "paramsGraphs", true);

    MetaBinder<Attribute<std::string>, FilterMeta_> filter;
    FilterParamsList parameters;
    MetaBinder<ContainerList<ParamsArray>, ParamsArraysMeta_> paramsArrays;
    MetaBinder<ContainerList<FxMapGraph>, FxMapsMeta_> paramsGraphs;

    CompFilter();
    PTV_DATA_XML_NAME("compFilter", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
