#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include "data/DataPointerBox.h"

namespace Ptv::Data {
class BaseObject;
class DataMessage;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

class DependenciesDictionary;
class PackagesListManager;

/// Turns the entries of the dependencies dictionary into package-level
/// knowledge: for every data object holding a URL that designates another
/// package it keeps which package holds the object and which package the URL
/// designates, keeps the `Dependency` elements of the packages in step (one
/// added when a package starts to refer to another, those with the other's
/// uid removed when its last reference goes), re-homes the entries of
/// content moved into another package, and announces every change through
/// its signals. Registered in the component table by the service hub.
class DependencyManager : public QObject
{
    Q_OBJECT

public:
    using ObjectBox = Ptv::Data::DataPointerBox<Ptv::Data::BaseObject>;
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;

    /// One object that holds a URL designating a package.
    struct DependencyInfo
    {
        /// The URL as stored in the dictionary.
        QString url;
        /// The data object that holds the URL.
        ObjectBox object;
        /// The package that contains the object; empty when none does.
        PackageBox package;
        /// The loaded package the URL designates; empty when it is not
        /// loaded or cannot be resolved.
        PackageBox dependencyPackage;
    };

    /// One `Dependency` element of a package.
    struct DependencyRecord
    {
        std::string filename;
        std::uint32_t uid = 0;
        std::string type;
        std::uint32_t fileUID = 0;
        std::uint32_t versionUID = 0;
    };

    DependencyManager(const QSharedPointer<DependenciesDictionary>& dictionary,
                      const QSharedPointer<PackagesListManager>& packagesList);
    ~DependencyManager() override;
    DependencyManager(const DependencyManager&) = delete;
    DependencyManager& operator=(const DependencyManager&) = delete;

    /// Slots of the dictionary's two signals.
    void onDependencyAdded(const QString& url, const ObjectBox& object);
    void onDependencyRemoved(const QString& url, const ObjectBox& object);

    /// The same steps as a dictionary addition; always true.
    bool addDependency(const QString& url, const ObjectBox& object);
    /// Erases the entry of (url, object) and announces only its removal;
    /// no package is touched.
    void removeDependencyInfo(const QString& url, const ObjectBox& object);

    /// The entries whose object lies in the package (what it depends on),
    /// in order of creation.
    QList<DependencyInfo> getDependencyInfosOfPackage(const PackageBox& package) const;
    /// The entries that designate the package (who depends on it).
    QList<DependencyInfo> getDependencyInfosToPackage(const PackageBox& package) const;
    /// One record per `Dependency` element of the package, in list order.
    static QList<DependencyRecord> getPackageDependencies(const PackageBox& package);

    /// Number of entries.
    std::size_t size() const;

Q_SIGNALS:
    void packageDependencyInfoAdded(const Ptv::MVXDataControl::DependencyManager::DependencyInfo& dependencyInfo);
    void packageDependencyInfoRemoved(const Ptv::MVXDataControl::DependencyManager::DependencyInfo& dependencyInfo);
    void packageDependencyCreated(const Ptv::MVXDataControl::DependencyManager::DependencyInfo& dependencyInfo);
    void packageDependencyAboutToBeDeleted(
        const Ptv::MVXDataControl::DependencyManager::DependencyInfo& dependencyInfo);
    void packageDependencyDeleted(const Ptv::MVXDataControl::DependencyManager::DependencyInfo& dependencyInfo);

private:
    class Impl;
    friend class Impl;

    void onDataMessage(const Ptv::Data::DataMessage& message);

    std::unique_ptr<Impl> d;
};

} // namespace Ptv::MVXDataControl

Q_DECLARE_METATYPE(Ptv::MVXDataControl::DependencyManager::DependencyInfo)
