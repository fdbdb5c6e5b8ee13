#pragma once

#include "mvxdata/content/Node.h"

namespace Ptv::MVXData::Content {

/// One node of an FX-map graph: its kind and the uid of its data record.
class FxMapNode : public Node
{
public:
    PTV_DATA_META(TypeMeta, "type", false);
    PTV_DATA_META(DataMeta, "data", false);

    MetaBinder<Attribute<std::string>, TypeMeta> type;
    MetaBinder<Attribute<unsigned int>, DataMeta> data;

    FxMapNode();
    PTV_DATA_XML_NAME("paramsGraphNode", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
