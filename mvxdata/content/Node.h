#pragma once

#include "mvxdata/content/Connection.h"
#include "mvxdata/content/GUILayout.h"

namespace Ptv::MVXData::Content {

/// Common base of graph nodes (compositing, function and FX-map nodes): uid,
/// user id, disabled state, connections and layout. Abstract: each node kind
/// gives its element name and visits "disabled" after its own members.
class Node : public ContainerStruct
{
public:
    PTV_DATA_META(UidMeta, "uid", false);
    PTV_DATA_META(UserIdMeta, "userId", true);
    PTV_DATA_META(DisabledMeta, "disabled", true);

    MetaBinder<Attribute<unsigned int>, UidMeta> uid;
    MetaBinder<Attribute<std::string>, UserIdMeta> userId;
    MetaBinder<Attribute<unsigned int>, DisabledMeta> disabled;
    ConnectionList connections;
    GUILayout guiLayout;

protected:
    Node() = default;
};

} // namespace Ptv::MVXData::Content
