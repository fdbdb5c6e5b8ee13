/*
 * Gathers everything a compositing graph owns into one object, with the identifier and uid coming
 * from `ContentObjectBase`. Members are held by value, so they live and die with the graph. Some
 * take their name from a MetaBinder declared here, while the others are types that are used
 * without one.
 */
#pragma once

#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/CommonParameterOverride.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/ContentObjectBase.h"
#include "mvxdata/content/GUIObject.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/ParamInput.h"
#include "mvxdata/content/Parameter.h"
#include "mvxdata/content/Preset.h"
#include "mvxdata/content/Root.h"
#include "mvxdata/content/Tree.h"

namespace Ptv::MVXData::Content {

/// A compositing graph of a package: inputs, outputs, nodes, common parameter
/// values, GUI objects, options, export settings, presets and metadata.
class Graph : public ContentObjectBase
{
public:
    PTV_DATA_META(GraphTypeMeta_, "graphtype", true);
    PTV_DATA_META(AttributesMeta_, "attributes", true);
    PTV_DATA_META(primaryInputMeta_, "primaryInput", true);
    PTV_DATA_META(GUIObjectsMeta_, "GUIObjects", true);
    PTV_DATA_META(OptionsMeta_, "options", true);
    PTV_DATA_META(MetadataMeta, "metadata", true);

    MetaBinder<Attribute<std::string>, GraphTypeMeta_> graphType;
    MetaBinder<Attributes, AttributesMeta_> attributes;
    CommonParameterOverrideList baseParameterOverrides;
    GraphInputsList paramInputs;
    // A number, not a pointer: it does not follow changes made to `paramInputs`.
    MetaBinder<Attribute<unsigned int>, primaryInputMeta_> primaryInput;
    // `GraphOutputIdentifierTaken` searches this list before a new output is named; `paramInputs`
    // has a matching test of its own.
    GraphOutputsList graphOutputs;
    // `DataVisitor` has separate hooks for these nodes and for their implementations.
    CompNodes compNodes;
    GraphParametersList baseParameters;
    MetaBinder<ContainerList<GUIObject>, GUIObjectsMeta_> guiObjects;
    MetaBinder<Options, OptionsMeta_> options;
    Root root;
    GraphPresetsList presets;
    MetaBinder<Tree, MetadataMeta> metadata;

    Graph();
    PTV_DATA_XML_NAME("graph", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
