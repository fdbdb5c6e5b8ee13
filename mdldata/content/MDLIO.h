#pragma once

#include "mdldata/content/MDLAnnotation.h"

namespace Zel::MDLData::Content {

/// Common part of the inputs and outputs of an MDL graph: the uid of the
/// node the input or output stands for, its identifier and annotations.
/// Abstract: `MDLInput` and `MDLOutput` give the element name.
class MDLIO : public ContainerStruct
{
public:
    PTV_DATA_META(NodeUidMeta, "nodeuid", false);
    PTV_DATA_META(IdentifierMeta, "identifier", true);

    MetaBinder<Attribute<unsigned int>, NodeUidMeta> nodeUid;
    MetaBinder<Attribute<std::string>, IdentifierMeta> identifier;
    MDLAnnotationList annotations;

    void forEachChild(const ChildFunction& function) const override;

protected:
    MDLIO();
};

/// A graph input: the exposed constant node whose uid it carries.
class MDLInput : public MDLIO
{
public:
    PTV_DATA_XML_NAME("mdl_input", false)
};

/// A graph output: the node whose result the graph returns.
class MDLOutput : public MDLIO
{
public:
    PTV_DATA_XML_NAME("mdl_output", false)
};

/// The inputs of an MDL graph.
class MDLInputs : public ContainerList<MDLInput>
{
public:
    PTV_DATA_XML_NAME("inputs", true)
};

/// The outputs of an MDL graph.
class MDLOutputs : public ContainerList<MDLOutput>
{
public:
    PTV_DATA_XML_NAME("outputs", true)
};

} // namespace Zel::MDLData::Content
