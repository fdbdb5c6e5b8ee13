#pragma once

#include "mdldata/content/MDLGraphImplementation.h"
#include "mdldata/content/MDLGraphNode.h"
#include "mdldata/content/MDLIO.h"
#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/ContentObjectBase.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/Tree.h"

namespace Zel::MDLData::Content {

/// An MDL material graph of a package ("mdl_graph" among the package's
/// content items, made by the MDL data factory when a package is read): its
/// attributes, annotations, nodes, GUI objects, metadata tree, inputs,
/// outputs and implementation kind.
class MDLGraph : public Ptv::MVXData::Content::ContentObjectBase
{
public:
    PTV_DATA_META(AttributesMeta, "attributes", true);
    PTV_DATA_META(NodesMeta, "nodes", false);
    PTV_DATA_META(GUIObjectsMeta, "gui_objects", true);
    PTV_DATA_META(TreeMeta, "tree", true);

    MetaBinder<Ptv::MVXData::Content::Attributes, AttributesMeta> attributes;
    MDLAnnotationList annotations;
    MetaBinder<MDLGraphNodeList, NodesMeta> nodes;
    MetaBinder<ContainerList<Ptv::MVXData::Content::GUIObject>, GUIObjectsMeta> guiObjects;
    MetaBinder<Ptv::MVXData::Content::Tree, TreeMeta> tree;
    MDLInputs inputs;
    MDLOutputs outputs;
    MDLGraphImplementation implementation;

    MDLGraph();
    PTV_DATA_XML_NAME("mdl_graph", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
