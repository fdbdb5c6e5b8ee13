/*
 * Groups ten descriptive members, each bound through MetaBinder to a meta that gives its name.
 * Nine are attributes holding text, a bool or three floats, while the icon is an object type from
 * Icon.h. A new member needs a meta of its own.
 */
#pragma once

#include "mvxdata/content/Icon.h"

namespace Ptv::MVXData::Content {

/// Descriptive block of a graph, function, resource, graph output or graph
/// input: label, description, author, category, tags, icon, physical size and
/// library visibility.
class Attributes : public ContainerStruct
{
public:
    PTV_DATA_META(categoryMeta_, "category", true);
    PTV_DATA_META(labelMeta_, "label", true);
    PTV_DATA_META(authorMeta_, "author", true);
    PTV_DATA_META(authorURLMeta_, "authorURL", true);
    PTV_DATA_META(tagsMeta_, "tags", true);
    PTV_DATA_META(descriptionMeta_, "description", true);
    PTV_DATA_META(usertagsMeta_, "usertags", true);
    PTV_DATA_META(iconMeta_, "icon", true);
    // Unlike the nine other metas, this one has no Meta in its name, so it differs from the member
    // hideInLibrary only by the trailing underscore. The binder must use the underscored name.
    PTV_DATA_META(hideInLibrary_, "hideInLibrary", true);
    PTV_DATA_META(physicalSizeMeta_, "physicalSize", true);

    MetaBinder<Attribute<std::string>, categoryMeta_> category;
    MetaBinder<Attribute<std::string>, labelMeta_> label;
    MetaBinder<Attribute<std::string>, authorMeta_> author;
    MetaBinder<Attribute<std::string>, authorURLMeta_> authorURL;
    MetaBinder<Attribute<std::string>, tagsMeta_> tags;
    MetaBinder<Attribute<std::string>, descriptionMeta_> description;
    MetaBinder<Attribute<std::string>, usertagsMeta_> usertags;
    MetaBinder<Icon, iconMeta_> icon;
    MetaBinder<Attribute<bool>, hideInLibrary_> hideInLibrary;
    MetaBinder<Attribute<Vec<float, 3>>, physicalSizeMeta_> physicalSize;

    Attributes();
    PTV_DATA_XML_NAME("attributes", true)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
