#pragma once

#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/ContentObjectBase.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/ParamValue.h"

namespace Ptv::MVXData::Content {

/// A function graph of a package: its inputs, result type and body (a
/// function graph held in "paramValue").
class Function : public ContentObjectBase
{
public:
    PTV_DATA_META(AttributesMeta_, "attributes", true);
    PTV_DATA_META(paramInputsMeta_, "paraminputs", false);
    PTV_DATA_META(TypeMeta_, "type", false);

    MetaBinder<Attributes, AttributesMeta_> attributes;
    MetaBinder<ContainerList<ParamInput>, paramInputsMeta_> paramInputs;
    MetaBinder<Attribute<unsigned int>, TypeMeta_> type;
    ParamValue paramValue;

    Function();
    PTV_DATA_XML_NAME("function", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
