/*
 * Describes comments, frames and pins with one record type, told apart by the text in `type`
 * rather than by subclasses. Placement is delegated to a nested `GUILayout`, the same type that
 * nodes use.
 */
#pragma once

#include "mvxdata/content/GUILayout.h"
#include "mvxdata/content/Option.h"

namespace Ptv::MVXData::Content {

/// A comment, frame or pin of a graph.
class GUIObject : public ContainerStruct
{
public:
    PTV_DATA_META(typeMeta_, "type", false);
    PTV_DATA_META(optionsMeta_, "options", true);
    PTV_DATA_META(dependencyMeta_, "GUIDependency", true);
    PTV_DATA_META(GUINameMeta_, "GUIName", false);
    PTV_DATA_META(UidMeta_, "uid", false);
    PTV_DATA_META(titleMeta_, "title", true);
    PTV_DATA_META(frameColorMeta_, "frameColor", true);
    PTV_DATA_META(isTitleVisibleMeta_, "isTitleVisible", true);
    PTV_DATA_META(isFrameVisibleMeta_, "isFrameVisible", true);
    PTV_DATA_META(descriptionMarkupTypeMeta_, "descriptionMarkupType", true);

    MetaBinder<Attribute<std::string>, typeMeta_> type;
    MetaBinder<Options, optionsMeta_> options;
    // Declared under the name "GUIDependency", so a search of package text for the member's own
    // name misses it.
    MetaBinder<Attribute<std::string>, dependencyMeta_> dependency;
    // Has no MetaBinder here; the name "GUILayout" is declared by the type itself.
    GUILayout guiLayout;
    MetaBinder<Attribute<std::string>, GUINameMeta_> guiName;
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attribute<std::string>, titleMeta_> title;
    MetaBinder<Attribute<Vec<float, 4>>, frameColorMeta_> frameColor;
    // The default 0 means false. This flag and the next carry their default in the type, unlike
    // the plain attributes around them.
    MetaBinder<AttributeWithDefault<bool, 0>, isTitleVisibleMeta_> isTitleVisible;
    MetaBinder<AttributeWithDefault<bool, 0>, isFrameVisibleMeta_> isFrameVisible;
    MetaBinder<Attribute<std::string>, descriptionMarkupTypeMeta_> descriptionMarkupType;

    GUIObject();
    PTV_DATA_XML_NAME("GUIObject", true)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
