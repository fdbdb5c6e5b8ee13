#pragma once

#include "mdldata/content/MDLOperandList.h"

namespace Zel::MDLData::Content {

/// One MDL annotation: the renderer database name of its definition (such
/// as "mdl::anno::description(string)") and its arguments.
class MDLAnnotation : public ContainerStruct
{
public:
    PTV_DATA_META(MDLPathMeta_, "mdl_path", false);

    MetaBinder<Attribute<std::string>, MDLPathMeta_> mdlPath;
    MDLOperandList arguments;

    MDLAnnotation();
    PTV_DATA_XML_NAME("mdl_annotation", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The annotations of a graph, a constant node, an input or an output.
class MDLAnnotationList : public ContainerList<MDLAnnotation>
{
public:
    PTV_DATA_XML_NAME("mdl_annotations", true)
};

} // namespace Zel::MDLData::Content
