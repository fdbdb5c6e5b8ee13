/*
 * Brings together the two halves of an FX-map: nodes, and the data records they point to by uid.
 * The links are plain numbers rather than pointers, so edits to either list must keep them
 * matched.
 */
#pragma once

#include "mvxdata/content/FxMapData.h"
#include "mvxdata/content/FxMapNode.h"
#include "mvxdata/content/GUIObject.h"

namespace Ptv::MVXData::Content {

/// An FX-map graph of a filter node: data records, nodes (one of them the
/// root) and GUI objects.
class FxMapGraph : public ContainerStruct
{
public:
    PTV_DATA_META(NameMeta_, "name", false);
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(RootNodeMeta_, "rootnode", true);
    PTV_DATA_META(FxMapDatasMeta_, "paramsGraphDatas", false);
    PTV_DATA_META(FxMapNodesMeta_, "paramsGraphNodes", false);
    PTV_DATA_META(GUIObjectsMeta_, "GUIObjects", true);

    MetaBinder<Attribute<std::string>, NameMeta_> name;
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    // Only a number; the root node itself is an item of `paramsGraphNodes`, so removing that node
    // leaves this value behind.
    MetaBinder<Attribute<unsigned int>, RootNodeMeta_> rootNode;
    MetaBinder<ContainerList<FxMapData>, FxMapDatasMeta_> paramsGraphDatas;
    MetaBinder<ContainerList<FxMapNode>, FxMapNodesMeta_> paramsGraphNodes;
    MetaBinder<ContainerList<GUIObject>, GUIObjectsMeta_> guiObjects;

    FxMapGraph();
    PTV_DATA_XML_NAME("paramsGraph", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
