#pragma once

#include "mdldata/content/MDLContentTypes.h"

namespace Zel::MDLData::Content {

/// Common part of the graph implementation kinds: the graph definition id.
/// Abstract: the kinds give the element name.
class MDLGraphImplementationBase : public ContainerStruct
{
public:
    PTV_DATA_META(GraphDefinitionIdMeta, "graph_definition_id", false);

    MetaBinder<Attribute<std::string>, GraphDefinitionIdMeta> graphDefinitionId;

    void forEachChild(const ChildFunction& function) const override;

protected:
    MDLGraphImplementationBase();
};

/// A custom MDL graph.
class CustomMDLGraphImplementation : public MDLGraphImplementationBase
{
public:
    PTV_DATA_XML_NAME("custom_mdl_graph_implementation", false)
};

/// A MaterialX graph.
class MtlxGraphImplementation : public MDLGraphImplementationBase
{
public:
    PTV_DATA_XML_NAME("mtlx_graph_implementation", false)
};

/// The mark of a Vessium model graph. Such graphs are taken out of packages
/// of older formats when they are read; one found in a package of the
/// current format is kept as it is, so that writing the package back does
/// not turn it into a material graph. Its graph definition id, unlike that
/// of the other kinds, may be missing.
class StructureGraphImplementation : public ContainerStruct
{
public:
    PTV_DATA_META(GraphDefinitionIdMeta, "graph_definition_id", true);

    MetaBinder<Attribute<std::string>, GraphDefinitionIdMeta> graphDefinitionId;

    StructureGraphImplementation();
    PTV_DATA_XML_NAME("structure_graph_implementation", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The kind of an MDL graph: at most one implementation kind.
class MDLGraphImplementation
    : public ContainerUnion<CustomMDLGraphImplementation, MtlxGraphImplementation, StructureGraphImplementation>
{
public:
    PTV_DATA_XML_NAME("mdl_graph_implementation", true)

    /// The held kind as a custom MDL graph; null when it holds another kind
    /// or none.
    CustomMDLGraphImplementation* customImplementation() const { return childAs<CustomMDLGraphImplementation>(); }
};

} // namespace Zel::MDLData::Content
