/*
 * Keeps parameter values apart from the nodes that use them: `FxMapGraph` holds these records in
 * one list and its nodes in another.
 */
#pragma once

#include "mvxdata/content/Parameter.h"

namespace Ptv::MVXData::Content {

/// Parameter values of FX-map nodes; nodes refer to it by uid.
class FxMapData : public ContainerStruct
{
public:
    PTV_DATA_META(IdentifierMeta_, "identifier", true);
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(TypeMeta_, "type", false);
    PTV_DATA_META(ParametersMeta_, "parameters", true);

    MetaBinder<Attribute<std::string>, IdentifierMeta_> identifier;
    // The number a node's `data` attribute holds; changing it here alone breaks that link.
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attribute<std::string>, TypeMeta_> type;
    MetaBinder<ContainerList<Parameter>, ParametersMeta_> parameters;

    FxMapData();
    PTV_DATA_XML_NAME("paramsGraphData", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
