#pragma once

#include "mdldata/content/InputBridging.h"
#include "mdldata/content/Parameter.h"
#include "mvxdata/content/OutputBridging.h"

namespace Zel::MDLData::Content {

/// An instance of a compositing graph: the graph's object URL, the base,
/// common and graph parameter values of the instance, its output bridgings
/// and the bridgings of the graph's connectable inputs.
class MDLGraphNodeImplementationMVXInstance : public ContainerStruct
{
public:
    PTV_DATA_META(PathMeta_, "path", false);
    PTV_DATA_META(ParametersMeta_, "parameters", false);
    PTV_DATA_META(MVXCommonParametersMeta_, "mvx_common_parameters", false);
    PTV_DATA_META(MVXParametersMeta_, "mvx_parameters", false);
    PTV_DATA_META(InputBridgingsMeta_, "input_bridgings", false);

    MetaBinder<Attribute<std::string>, PathMeta_> path;
    MetaBinder<ContainerList<Parameter>, ParametersMeta_> parameters;
    MetaBinder<ContainerList<Parameter>, MVXCommonParametersMeta_> mvxCommonParameters;
    MetaBinder<ContainerList<Parameter>, MVXParametersMeta_> mvxParameters;
    Ptv::MVXData::Content::OutputBridgings outputBridgings;
    MetaBinder<ContainerList<InputBridging>, InputBridgingsMeta_> inputBridgings;

    MDLGraphNodeImplementationMVXInstance();
    PTV_DATA_XML_NAME("mdl_node_implementation_mvx_instance", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
