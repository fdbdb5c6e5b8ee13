#pragma once

#include "mvxdata/content/FuncNode.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Option.h"

namespace Ptv::MVXData::Content {

/// A function graph that computes a value: its nodes, the uid of its output
/// node, GUI objects and options.
class FuncGraph : public ContainerStruct
{
public:
    PTV_DATA_META(RootNodeMeta_, "rootnode", true);
    PTV_DATA_META(GUIObjectsMeta_, "GUIObjects", true);
    PTV_DATA_META(OptionsMeta_, "options", true);

    MetaBinder<Attribute<unsigned int>, RootNodeMeta_> rootNode;
    FuncNodeList paramNodes;
    MetaBinder<ContainerList<GUIObject>, GUIObjectsMeta_> guiObjects;
    MetaBinder<Options, OptionsMeta_> options;

    FuncGraph();
    PTV_DATA_XML_NAME("dynamicValue", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
