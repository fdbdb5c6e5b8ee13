#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Common base of the items of a package or folder (graphs, functions,
/// folders, resources): their identifier and uid. Abstract: the items give
/// their element name and visit order.
class ContentObjectBase : public ContainerStruct
{
public:
    PTV_DATA_META(IdentifierMeta, "identifier", false);
    PTV_DATA_META(UidMeta, "uid", false);

    MetaBinder<Attribute<std::string>, IdentifierMeta> identifier;
    MetaBinder<Attribute<unsigned int>, UidMeta> uid;

protected:
    ContentObjectBase() = default;
};

} // namespace Ptv::MVXData::Content
