#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <QObject>
#include <QWeakPointer>

#include "data/ContainerList.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/errors/SingleDataErrorProvider.h"

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {
class PackageEntry;
class PackagesListManager;
} // namespace Ptv::MVXDataControl

namespace Ptv::MVXDataControl::Errors {

/// Warns about the dependencies of a package that name no loaded package
/// ("Invalid dependent package: " and the file name, one per dependency,
/// with a hint when some names begin with an URL alias). The messages hang
/// on the package. A package is checked again when its dependency list
/// changes and when a package it waits for is loaded or a package is
/// unloaded, so that breadth-first loading clears what it resolves.
class PackageErrorProvider
    : public SingleDataErrorProvider<Ptv::MVXData::Content::Package,
                                     Ptv::Data::ContainerList<Ptv::MVXData::Content::Dependency>>
{
public:
    using DependencyList = Ptv::Data::ContainerList<Ptv::MVXData::Content::Dependency>;

    PackageErrorProvider();
    ~PackageErrorProvider() override;

    static PackageErrorProvider& instance();
    static bool appliesTo(const Ptv::Data::BaseObject* object);

    DependencyList* getField(Ptv::MVXData::Content::Package* package) override;
    Ptv::Data::BaseObject* getMessageTarget(Ptv::MVXData::Content::Package* package) override;
    QSharedPointer<Ptv::Core::Msg> check(DependencyList* dependencies) override;

private:
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;

    QSharedPointer<PackagesListManager> packagesListManager();
    void onPackageAdded(const PackageEntry* entry);
    void onPackagesRemoved();
    void recheckWaiting(std::unordered_map<const Ptv::MVXData::Content::Package*, PackageBox> waiting);

    QWeakPointer<PackagesListManager> m_packagesListManager;
    /// Receiver of the packages list's signals; replaced with the list.
    std::unique_ptr<QObject> m_listConnections;
    /// The packages whose last check met a dependency on the uid that no
    /// loaded package had.
    std::unordered_map<std::uint32_t, std::unordered_map<const Ptv::MVXData::Content::Package*, PackageBox>>
        m_waiting;
};

} // namespace Ptv::MVXDataControl::Errors
