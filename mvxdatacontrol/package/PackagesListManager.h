#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/LazySignal.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QWeakPointer>

#include "core/ProgressCB.h"
#include "data/DataPointerBox.h"
#include "data/ListenerBridge.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/package/PackageToLoad.h"

namespace Ptv::Core {
class ICommandManager;
class IXmlValueConverter;
class Msg;
} // namespace Ptv::Core

namespace Ptv::Data {
class BaseObject;
class DataMessage;
class DataModifierAsync;
class ModificationContext;
} // namespace Ptv::Data

namespace Ptv::MVXData::Content {
class Dependency;
class Package;
class PackagesList;
} // namespace Ptv::MVXData::Content

namespace Ptv::MVXDataControl {

class PackageEntry;
class PackageEntryTableListener;

/// The one list of loaded packages. It owns the root of the whole data tree
/// (a `PackagesList`), inserts packages into it and removes them as undoable
/// commands, keeps in the entry table the uid and file path under which each
/// package is known, gives freshly read packages unique uids (rewriting the
/// references to an uid that had to change), repairs dependencies, reads
/// package files, announces added packages and answers the lookups by file
/// and by uid. Registered in the component table by the service hub.
class PackagesListManager : public QObject
{
    Q_OBJECT
public:
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;
    using PackageBoxList = QList<PackageBox>;
    /// Asked by the reader before it updates an old file; empty: nobody.
    using ConfirmUpdate = PackageReader::ConfirmCallback;
    using ConverterList = QList<QSharedPointer<Ptv::Core::IXmlValueConverter>>;

    PackagesListManager();
    ~PackagesListManager() override;

    /// Emitted by `setPackageFilePath` with the package and its new path. A
    /// slot may destroy the manager: no further slot is called.
    Ptv::Core::LazySignal<void(const PackageBox&, const QString&)> packageFilePathChanged;

    // ---- The list --------------------------------------------------------

    /// The packages in list order.
    PackageBoxList getPackages() const;
    /// The package at the position, or an empty box.
    PackageBox getPackageByIndex(int index) const;
    /// The entry table of the list.
    PackageEntryTableListener* getPackageEntries() const;
    /// The root of the data tree.
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::PackagesList> getRoot() const { return m_rootBox; }

    /// The package whose entry names the same file (canonical comparison).
    PackageBox findPackageByFilePath(const QString& path) const;
    /// The package registered under the uid; empty for 0.
    PackageBox findPackageByUid(std::uint32_t uid) const;
    /// The uid of the package's entry, 0 without entry.
    std::uint32_t getPackageUid(const PackageBox& package) const;
    /// The file path of the package's entry; empty without entry.
    QString getPackageFilePath(const PackageBox& package) const;
    /// Gives the package's entry another path; false without entry.
    bool setPackageFilePath(const PackageBox& package, const QString& path);

    /// Unreferences the packages and erases them from the list, as commands
    /// when the command manager and the data modifier are alive. Always true.
    bool unregisterData(const PackageBoxList& packages);
    /// The same, for use as a bound callable.
    bool unregisterPackages(const PackageBoxList& packages) { return unregisterData(packages); }

    // ---- Registration ----------------------------------------------------

    /// Registers a batch of packages read together: each gets a uid that no
    /// other loaded package uses (its own one when it is free; a package
    /// whose file is registered already keeps that registration), the
    /// referring packages' dependencies and object URLs follow a uid that had
    /// to change, the entries are recorded and the packages appended to the
    /// list in batch order. Answers the packages inserted by this call. A
    /// package object that is not taken (its file is loaded already) and
    /// hangs nowhere is deleted, not leaked.
    PackageBoxList registerPackages(const PackageToLoadList& packages);

    // ---- Dependencies ----------------------------------------------------

    /// The records of the dependencies of the record's (read) package, in
    /// dependency order, after removing from the package the dependencies on
    /// its own file and the repeated ones (each with a warning).
    PackageToLoadList repairDependencies(const PackageToLoad& record);
    /// Makes `depending` depend on `referenced` ("?himself" for itself):
    /// inside the running modification when one runs (the addition then
    /// joins its undo step); false when either is missing or `referenced`
    /// has no uid.
    bool addDependency(const PackageBox& referenced, const PackageBox& depending);
    /// Removes every dependency on the uid (nothing for 0): inside the running
    /// modification when one runs (the removal then joins its undo step).
    void removeDependenciesWithUid(const PackageBox& package, std::uint32_t uid);
    /// Appends the record after all its direct and indirect dependencies,
    /// each package once, dependencies first.
    void collectDependencies(PackageToLoadList& collected, const PackageToLoad& record);

    // ---- Files -----------------------------------------------------------

    /// Reads one package file (a local path or a URL) through the package
    /// reader; its problems go into a child report named after the file
    /// (added to `report` only when it holds something). Nothing is
    /// registered: the caller owns the package until it registers it.
    /// `failed` tells whether nothing was read; the converters are applied to
    /// the package's file references; `readFlags` bit 0: no backup copy.
    PackageBox readPackageFile(const QString& path, bool& failed, const Ptv::Core::ProgressCB& progress,
                               const ConfirmUpdate& confirm, const ConverterList* converters,
                               const std::shared_ptr<Ptv::Core::Msg>& report, bool* updated, int& readFlags);
    /// A new empty package ("Unsaved Package" when the name is empty) with
    /// a fresh file id, belonging to no list and without a file; the caller
    /// owns it until it registers it.
    PackageBox createUnsavedPackage(const QString& name);

    // ---- Identifier paths ------------------------------------------------

    /// The stored object URLs that name the path or something below it.
    QStringList getAffectedPaths(const QString& oldPath) const;
    /// Rewrites the stored URLs of the list from the old path to the new
    /// one inside the modification; false when there is nothing to do.
    bool replaceOldIdentifierInPath(Ptv::Data::ModificationContext& context, Ptv::Data::BaseObject* root,
                                    const QStringList& urls, const QString& newPath, const QString& oldPath) const;

Q_SIGNALS:
    void packageAdded(const Ptv::MVXDataControl::PackageEntry* entry);
    void packageRemoved(const Ptv::MVXDataControl::PackageEntry* entry);

private:
    PackageBoxList registerData(const QList<Ptv::MVXData::Content::Package*>& packages);
    bool unregisterDataCommand_(const PackageBoxList& packages);
    /// Announces the packages the committed change inserted (change 8) or
    /// removed (change 16).
    void onPackagesContentChanged(const Ptv::Data::DataMessage& message, int change);
    bool hasLiveServices(QSharedPointer<Ptv::Data::DataModifierAsync>& modifier,
                         QSharedPointer<Ptv::Core::ICommandManager>& commands) const;
    /// Runs the edit in a history and a modification context of its own,
    /// for changes made when no data modifier is there to run them.
    static void modifyWithoutCommand(const std::function<void(Ptv::Data::ModificationContext&)>& edit);
    /// Erases the dependency from the package: inside the running
    /// modification when there is one (a consequence of an edit is undone
    /// and redone with it), else in a modification of its own (not undoable
    /// from the command history); false when it is not there.
    static bool removeDependency(Ptv::MVXData::Content::Package* package,
                                 Ptv::MVXData::Content::Dependency* dependency);

    QWeakPointer<Ptv::Core::ICommandManager> m_commandManager;
    QWeakPointer<Ptv::Data::DataModifierAsync> m_dataModifier;
    std::unique_ptr<Ptv::MVXData::Content::PackagesList> m_root;
    Ptv::Data::DataPointerBox<Ptv::MVXData::Content::PackagesList> m_rootBox;
    Ptv::Data::ListenerBridge<1, 8> m_insertedBridge;
    Ptv::Data::ListenerBridge<1, 16> m_removedBridge;
};

} // namespace Ptv::MVXDataControl
