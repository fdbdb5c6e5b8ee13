#pragma once

#include "mvxdata/content/FuncData.h"
#include "mvxdata/content/Node.h"

namespace Ptv::MVXData::Content {

/// One node of a function graph: the function it applies, its value type and
/// its named constants.
class FuncNode : public Node
{
public:
    PTV_DATA_META(FunctionMeta, "function", false);
    PTV_DATA_META(TypeMeta, "type", false);
    PTV_DATA_META(FuncDatasMeta, "funcDatas", true);

    MetaBinder<Attribute<std::string>, FunctionMeta> function;
    MetaBinder<Attribute<unsigned int>, TypeMeta> type;
    MetaBinder<ContainerList<FuncData>, FuncDatasMeta> funcDatas;

    FuncNode();
    PTV_DATA_XML_NAME("paramNode", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The nodes of one function graph.
class FuncNodeList : public ContainerList<FuncNode>
{
public:
    PTV_DATA_XML_NAME("paramNodes", false)
};

} // namespace Ptv::MVXData::Content
