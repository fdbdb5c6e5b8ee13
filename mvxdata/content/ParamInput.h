#pragma once

#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/DefaultValue.h"
#include "mvxdata/content/DefaultWidget.h"
#include "mvxdata/content/SpotColorInfo.h"
#include "mvxdata/content/Tree.h"
#include "mvxdata/content/Usage.h"

namespace Ptv::MVXData::Content {

/// One input parameter of a graph or function: an exposed value or an image
/// input, with its type, default, editor and GUI placement.
class ParamInput : public ContainerStruct
{
public:
    PTV_DATA_META(IdentifierMeta_, "identifier", false);
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(AttributesMeta_, "attributes", true);
    PTV_DATA_META(UsagesMeta_, "usages", true);
    PTV_DATA_META(DisabledMeta_, "disabled", true);
    PTV_DATA_META(IsConnectableMeta_, "isConnectable", true);
    PTV_DATA_META(TypeMeta_, "type", false);
    PTV_DATA_META(GroupMeta_, "group", true);
    PTV_DATA_META(VisibleIfMeta_, "visibleIf", true);
    PTV_DATA_META(MetadataMeta, "metadata", true);

    MetaBinder<Attribute<std::string>, IdentifierMeta_> identifier;
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attributes, AttributesMeta_> attributes;
    MetaBinder<ContainerList<Usage>, UsagesMeta_> usages;
    MetaBinder<Attribute<bool>, DisabledMeta_> disabled;
    MetaBinder<Attribute<bool>, IsConnectableMeta_> isConnectable;
    MetaBinder<Attribute<unsigned int>, TypeMeta_> type;
    DefaultValue defaultValue;
    SpotColorInfo spotColorInfo;
    DefaultWidget defaultWidget;
    MetaBinder<Attribute<std::string>, GroupMeta_> group;
    MetaBinder<Attribute<std::string>, VisibleIfMeta_> visibleIf;
    MetaBinder<Tree, MetadataMeta> metadata;

    ParamInput();
    PTV_DATA_XML_NAME("paraminput", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The inputs of a graph.
class GraphInputsList : public ContainerList<ParamInput>
{
public:
    PTV_DATA_XML_NAME("paraminputs", true)
};

} // namespace Ptv::MVXData::Content
