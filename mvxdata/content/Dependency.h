#pragma once

#include "mvxdata/content/ContentTypes.h"

namespace Ptv::MVXData::Content {

/// A package that a package refers to: its file, the uid it is known by and
/// carried version numbers.
class Dependency : public ContainerStruct
{
public:
    PTV_DATA_META(FilenameMeta_, "filename", false, 1);
    PTV_DATA_META(UidMeta_, "uid", true);
    PTV_DATA_META(TypeMeta_, "type", false);
    PTV_DATA_META(FileUIDMeta_, "fileUID", false);
    PTV_DATA_META(VersionUIDMeta_, "versionUID", false);

    MetaBinder<Attribute<std::string>, FilenameMeta_> filename;
    MetaBinder<Attribute<unsigned int>, UidMeta_> uid;
    MetaBinder<Attribute<std::string>, TypeMeta_> type;
    MetaBinder<Attribute<unsigned int>, FileUIDMeta_> fileUID;
    MetaBinder<Attribute<unsigned int>, VersionUIDMeta_> versionUID;

    /// "?himself": the file name of a package's dependency on itself.
    static const std::string& selfFileName();

    Dependency();
    PTV_DATA_XML_NAME("dependency", false)
    void forEachChild(const ChildFunction& function) const override;
};

} // namespace Ptv::MVXData::Content
