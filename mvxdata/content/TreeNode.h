#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// Base of the nodes of a metadata tree: a named group or a named text or
/// URL value. Abstract: the concrete nodes give the element name and visit.
class TreeNode : public ContainerStruct
{
public:
    PTV_DATA_META(nameMeta_, "name", false);

    MetaBinder<Attribute<std::string>, nameMeta_> name;

protected:
    TreeNode() = default;
};

} // namespace Ptv::MVXData::Content
