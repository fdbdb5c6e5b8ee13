#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Placement of a node or GUI object in the graph view (position with depth
/// as third component, docking, size).
class GUILayout : public ContainerStruct
{
public:
    PTV_DATA_META(gposMeta_, "gpos", true);
    PTV_DATA_META(dockedMeta_, "docked", true);
    PTV_DATA_META(dockDistanceMeta_, "dockDistance", true);
    PTV_DATA_META(sizeMeta_, "size", true);

    MetaBinder<Attribute<Vec<float, 3>>, gposMeta_> gpos;
    MetaBinder<Attribute<bool>, dockedMeta_> docked;
    MetaBinder<Attribute<Vec<float, 2>>, dockDistanceMeta_> dockDistance;
    MetaBinder<Attribute<Vec<float, 2>>, sizeMeta_> size;

    GUILayout();
    PTV_DATA_XML_NAME("GUILayout", true)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
