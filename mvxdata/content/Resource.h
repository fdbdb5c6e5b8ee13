#pragma once

#include "mvxdata/content/Attributes.h"
#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/ContentObjectBase.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/Tree.h"

namespace Ptv::MVXData::Content {

/// A resource item of a package (bitmap, scene and other kinds): kind, format,
/// colour handling, cooking settings and where its bytes are.
class Resource : public ContentObjectBase
{
public:
    PTV_DATA_META(TypeMeta_, "type", false);
    PTV_DATA_META(ColorSpaceMeta_, "colorSpace", true);
    PTV_DATA_META(PremultipliedAlphaMeta_, "premultipliedAlpha", true);
    PTV_DATA_META(formatMeta_, "format", false);
    PTV_DATA_META(CookedFormatMeta_, "cookedFormat", true);
    PTV_DATA_META(CookedQualityMeta_, "cookedQuality", true);
    PTV_DATA_META(filepathMeta_, "filepath", false, 1);
    PTV_DATA_META(AttributesMeta_, "attributes", true);
    PTV_DATA_META(SourceMeta_, "source", true);
    PTV_DATA_META(OptionsMeta_, "options", true);
    PTV_DATA_META(TreeMeta_, "tree", true);
    PTV_DATA_META(MetadataMeta, "metadata", true);

    MetaBinder<Attribute<std::string>, TypeMeta_> type;
    MetaBinder<Attribute<std::string>, ColorSpaceMeta_> colorSpace;
    MetaBinder<AttributeWithDefault<bool, 1>, PremultipliedAlphaMeta_> premultipliedAlpha;
    MetaBinder<Attribute<std::string>, formatMeta_> format;
    MetaBinder<Attribute<unsigned int>, CookedFormatMeta_> cookedFormat;
    MetaBinder<Attribute<Vec<float, 1>>, CookedQualityMeta_> cookedQuality;
    MetaBinder<Attribute<std::string>, filepathMeta_> filepath;
    MetaBinder<Attributes, AttributesMeta_> attributes;
    MetaBinder<ContainerUnion<ExternalCopy, BinEmbedded>, SourceMeta_> source;
    MetaBinder<Options, OptionsMeta_> options;
    MetaBinder<Tree, TreeMeta_> tree;
    MetaBinder<Tree, MetadataMeta> metadata;

    Resource();
    PTV_DATA_XML_NAME("resource", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
