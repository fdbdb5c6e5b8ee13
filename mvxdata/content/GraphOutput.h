/*
 * Defines an output record and the list type that a `Graph` holds its outputs in. Identity is
 * twofold: a text identifier, which `IdentifierTaken` compares, and a numeric uid.
 */
#pragma once

#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/Tree.h"
#include "mvxdata/content/Usage.h"

namespace Ptv::MVXData::Content {

/// One output of a graph.
class GraphOutput : public ContainerStruct
{
public:
    PTV_DATA_META(IdentifierMeta_, "identifier", false);
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(AttributesMeta_, "attributes", true);
    PTV_DATA_META(UsagesMeta_, "usages", true);
    PTV_DATA_META(ChannelsMeta_, "channels", true);
    PTV_DATA_META(DisabledMeta_, "disabled", true);
    PTV_DATA_META(GroupMeta_, "group", true);
    PTV_DATA_META(VisibleIfMeta_, "visibleIf", true);
    PTV_DATA_META(MetadataMeta, "metadata", true);

    // Compared exactly and with case, so "Base" and "base" count as two different identifiers.
    MetaBinder<Attribute<std::string>, IdentifierMeta_> identifier;
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attributes, AttributesMeta_> attributes;
    MetaBinder<ContainerList<Usage>, UsagesMeta_> usages;
    // The default is 1, not 0, and is part of the type.
    MetaBinder<AttributeWithDefault<unsigned int, 1>, ChannelsMeta_> channels;
    MetaBinder<Attribute<bool>, DisabledMeta_> disabled;
    MetaBinder<Attribute<std::string>, GroupMeta_> group;
    // Held as plain text; nothing in this class evaluates it.
    MetaBinder<Attribute<std::string>, VisibleIfMeta_> visibleIf;
    MetaBinder<Tree, MetadataMeta> metadata;

    GraphOutput();
    PTV_DATA_XML_NAME("graphoutput", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The outputs of a graph.
class GraphOutputsList : public ContainerList<GraphOutput>
{
public:
    // The list's name has a capital O, while each item's is "graphoutput" in lower case.
    PTV_DATA_XML_NAME("graphOutputs", false)
};

} // namespace Ptv::MVXData::Content
