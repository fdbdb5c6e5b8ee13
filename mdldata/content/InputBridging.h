#pragma once

#include "mdldata/content/MDLContentTypes.h"

namespace Zel::MDLData::Content {

/// Pairs a connectable input of an instanced compositing graph with the
/// node-local identifier ("$" and a number) under which it is an input of
/// the MDL node.
class InputBridging : public ContainerStruct
{
public:
    PTV_DATA_META(LocalIdentifierMeta_, "local_identifier", false);
    PTV_DATA_META(IdentifierMeta_, "identifier", false);

    MetaBinder<Attribute<std::string>, LocalIdentifierMeta_> localIdentifier;
    MetaBinder<Attribute<std::string>, IdentifierMeta_> identifier;

    InputBridging();
    PTV_DATA_XML_NAME("input_bridging", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Zel::MDLData::Content
