#pragma once

#include "mvxdata/content/Content.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Option.h"
#include "mvxdata/content/Tree.h"

namespace Ptv::MVXData::Content {

/// Root of one package file: header, metadata, dependencies and content.
class Package : public ContainerStruct
{
public:
    PTV_DATA_META(IdentifierMeta, "identifier", false);
    PTV_DATA_META(DescMeta, "desc", true);
    PTV_DATA_META(FormatVersionMeta, "formatVersion", false);
    PTV_DATA_META(UpdaterVersionMeta, "updaterVersion", true);
    PTV_DATA_META(FeatureVersionMeta, "featureVersions", true);
    PTV_DATA_META(FileUIDMeta, "fileUID", false);
    PTV_DATA_META(VersionUIDMeta, "versionUID", false);
    PTV_DATA_META(MetadataMeta, "metadata", true);
    PTV_DATA_META(DependenciesMeta, "dependencies", false);

    MetaBinder<Attribute<std::string>, IdentifierMeta> identifier;
    MetaBinder<Attribute<std::string>, DescMeta> desc;
    MetaBinder<Attribute<std::string>, FormatVersionMeta> formatVersion;
    MetaBinder<Attribute<std::string>, UpdaterVersionMeta> updaterVersion;
    MetaBinder<Options, FeatureVersionMeta> featureVersions;
    MetaBinder<Attribute<std::string>, FileUIDMeta> fileUID;
    MetaBinder<Attribute<unsigned int>, VersionUIDMeta> versionUID;
    MetaBinder<Tree, MetadataMeta> metadata;
    MetaBinder<ContainerList<Dependency>, DependenciesMeta> dependencies;
    Content content;

    Package();
    PTV_DATA_XML_NAME("package", false)
    void forEachChild(const ChildFunction& function) const override;
};

/// The loaded packages.
class PackagesListContent : public ContainerList<Package>
{
public:
    PTV_DATA_XML_NAME("content", false)
};

} // namespace Ptv::MVXData::Content
