#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// An image embedded in an attributes block: PNG bytes compressed and
/// encoded in Base64, with their length before compression.
class Icon : public ContainerStruct
{
public:
    PTV_DATA_META(datalengthMeta_, "datalength", false);
    PTV_DATA_META(formatMeta_, "format", true);
    PTV_DATA_META(strdataMeta_, "strdata", false);

    MetaBinder<Attribute<unsigned int>, datalengthMeta_> datalength;
    MetaBinder<Attribute<std::string>, formatMeta_> format;
    MetaBinder<Attribute<std::string>, strdataMeta_> strdata;

    Icon();
    PTV_DATA_XML_NAME("icon", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
