#pragma once

#include "mvxdata/content/Package.h"

namespace Ptv::MVXData::Content {

/// In-memory root of all loaded packages; the root of the live data tree.
class PackagesList : public ContainerStruct
{
public:
    PTV_DATA_META(IdentifierMeta_, "identifier", false);

    MetaBinder<Attribute<std::string>, IdentifierMeta_> identifier;
    PackagesListContent content;

    PackagesList();
    PTV_DATA_XML_NAME("packageslist", false)
    void forEachChild(const ChildFunction& function) const override;
    bool isRoot() const override { return true; }
};

} // namespace Ptv::MVXData::Content
