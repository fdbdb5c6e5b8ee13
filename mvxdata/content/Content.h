#pragma once

#include "mvxdata/content/ContentObjectBase.h"

namespace Ptv::MVXData::Content {

/// The items of a package or folder: graphs, functions, folders and
/// resources, in file order. It creates them from the element names
/// "group", "resource", "resourceScene", "graph" and "function".
class Content : public ContainerList<ContentObjectBase>
{
public:
    PTV_DATA_XML_NAME("content", false)
    BaseObject* createChild(QStringView elementName) const override;
};

} // namespace Ptv::MVXData::Content
