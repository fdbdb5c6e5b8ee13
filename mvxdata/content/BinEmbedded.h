#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Source of a resource whose bytes are embedded: compressed, Base64 text with
/// the length before compression (see `EmbeddedData`).
class BinEmbedded : public ContainerStruct
{
public:
    PTV_DATA_META(datalengthMeta_, "datalength", false);
    PTV_DATA_META(formatMeta_, "format", true);
    PTV_DATA_META(strdataMeta_, "strdata", false);

    MetaBinder<Attribute<unsigned int>, datalengthMeta_> datalength;
    MetaBinder<AttributeWithDefault<unsigned int, 0>, formatMeta_> format;
    MetaBinder<Attribute<std::string>, strdataMeta_> strdata;

    BinEmbedded();
    PTV_DATA_XML_NAME("binembedded", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
