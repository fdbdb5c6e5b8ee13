#pragma once

#include "core/UrlAliases.h"
#include "mvxdatacontrol/io/ExportEntry.h"
#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Ptv::Core {
class FilePathMgr;
class ProgressTask;
class IXmlValueConverter;
} // namespace Ptv::Core

namespace Ptv::MVXData::Content {
class Package;
}

namespace Ptv::MVXDataControl {

class ExportFolder;

/// Exports one package file into a folder of its own with every file it
/// refers to, directly or through other packages: dependency packages,
/// resource files (every tile of a tiled image) and external copies. The
/// copied packages refer to the copies relative to themselves; files in the
/// folder of a preserved alias are not copied and stay referred to by their
/// alias URL. Messages go to the log category "PackageExporter".
///
/// Layout: <target>/<base name>/ holds the package, its "dependencies"
/// folder with every other file side by side, and beside each copied
/// package that owns files of a ".resources" folder a folder named by its
/// base name followed by ".resources". Files of different sources whose
/// copies would clash move into a folder named by their base name.
class PackageExportJob
{
public:
    PackageExportJob(const Ptv::Core::UrlAliases& aliases, std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr,
                     Ptv::Core::ProgressTask* progressTask);
    /// Gives the progress task its message back (a listener's exception at
    /// that announcement stops there and is logged).
    ~PackageExportJob();

    PackageExportJob(const PackageExportJob&) = delete;
    PackageExportJob& operator=(const PackageExportJob&) = delete;

    /// The export folder of a package file in a target folder: the target
    /// (links resolved) joined with the package's base name.
    static QString exportFolderOf(const QString& packagePath, const QString& targetFolder);

    /// Exports the package file, as it is on disk, into the target folder;
    /// the export folder goes to `exportFolder` when given. False when
    /// nothing usable could be exported, or when files are missing from the
    /// export and incomplete exports are not kept: what the export wrote is
    /// then removed, and an earlier export it was replacing is put back. An
    /// existing export folder is taken over only when it is empty or holds
    /// an earlier export, and then only what that export wrote is replaced
    /// (see `ExportFolder`); a folder that is a link, sources inside the
    /// export folder and tiled files whose folder name holds "$(udim)" are
    /// refused before anything is written.
    bool exportToFolder(const QString& packagePath, const QString& targetFolder,
                        const QStringList& preservedAliases, QString* exportFolder = nullptr);

    /// The files the last export wrote, as paths relative to its export
    /// folder, in the order written (the folder's marker file is not one
    /// of them).
    const QStringList& writtenFiles() const { return m_written; }

    /// The referenced files that are missing from a finished export (missing
    /// sources, unreadable packages, failed copies), one text each.
    const QStringList& problems() const { return m_problems; }
    /// Why each of `problems` could not be written, where a copy or a write
    /// of it failed (a file that is not there has none).
    const QHash<QString, QString>& problemCauses() const { return m_problemCauses; }

    /// Files whose reading was reported already (loaded by the caller): the
    /// warnings of their reads here are not shown again. Without it every
    /// read's warnings are shown.
    void setReadReported(std::function<bool(const QString& path)> reported) { m_readReported = std::move(reported); }

    /// Whether an export with files missing is kept (the default).
    void setKeepIncomplete(bool keep) { m_keepIncomplete = keep; }
    /// Whether the last export was complete but for `problems` and was
    /// removed for that reason alone.
    bool undoneAsIncomplete() const { return m_undoneAsIncomplete; }

private:
    /// A file a package refers to, and whether it names it as a package
    /// (a dependency) or as a file whose bytes are copied (a resource).
    struct Reference
    {
        QString path;
        bool package = false;
    };
    using References = QList<Reference>;
    using Cache = QHash<QString, References>;

    /// Finds every file the root refers to, through every package it
    /// reaches; false when the root itself cannot be read.
    bool collectDependencies(ExportEntry* root, Cache& cache);
    /// The files a source refers to (read once per source); false when the
    /// package cannot be read.
    bool readReferences(ExportEntry* entry, Cache& cache, References& references);
    /// The entry of the file the path names, through whatever link.
    ExportEntry::SPtr findEntry(const QString& path);
    /// What tells files apart: the path resolved (links followed).
    QString fileKey(const QString& path);
    /// Every entry reached from the root, each after those it refers to.
    QList<ExportEntry::SPtr> orderEntries(const ExportEntry::SPtr& root) const;
    /// Places the entry (and first the owners whose resources folder it
    /// goes into).
    void assignDestination(ExportEntry* entry, const QString& targetFolder);
    void assignOneDestination(ExportEntry* entry, const QString& targetFolder);
    /// Whether the entry's file lies in a ".resources" folder of its owner.
    static bool isInResourcesFolder(const ExportEntry& entry);
    bool findDestinationClash(const QString& source, const QString& candidate);
    QStringList destinationFiles(const QString& source, const QString& destination);
    bool copyEntry(const ExportEntry& entry, const ExportFolder& folder);
    /// The files the copy of each entry creates, relative to the export
    /// folder.
    QStringList plannedFiles(const QList<ExportEntry::SPtr>& ordered, const ExportEntry::SPtr& root,
                             const QString& folder);
    /// Reads the package from its file; a failure is logged with the
    /// reader's report.
    Ptv::MVXData::Content::Package* readPackage(const QString& path) const;
    /// Whether a file-reference value names a file to export: not empty,
    /// not "?himself", not a built-in resource path (a leading colon).
    static bool isFileReference(const QString& value);
    /// The package read while collecting, handed over once; else read again.
    std::unique_ptr<Ptv::MVXData::Content::Package> takePackage(const QString& path);
    /// Whether the path lies in (or is) the folder of a preserved alias of
    /// this export.
    bool isUnderPreservedAlias(const QString& path) const;
    void addProblem(const QString& text, const QString& cause = QString());
    void addWritten(const QString& file);
    /// Drops the entries of the last export and the links between them.
    void releaseEntries();

    void setProgressMessage(const QString& text);
    void setProgressValue(int value);
    void setProgressRange(int minimum, int maximum);

    Ptv::Core::UrlAliases m_aliases;
    std::shared_ptr<Ptv::Core::FilePathMgr> m_filePathMgr;
    std::vector<std::shared_ptr<Ptv::Core::IXmlValueConverter>> m_aliasConverters;
    QString m_savedMessage;
    Ptv::Core::ProgressTask* m_progressTask;
    QString m_packageName;
    bool m_keepIncomplete = true;
    std::function<bool(const QString& path)> m_readReported;
    bool m_undoneAsIncomplete = false;

    // Working data of one export: every entry by its file (see `fileKey`),
    // the keys of the paths met, the destination files already taken, each
    // with the source it copies, and the folders they lie in: one name is
    // a file or a folder, never both.
    QHash<QString, ExportEntry::SPtr> m_entries;
    QHash<QString, QString> m_fileKeys;
    QHash<QString, QString> m_takenFiles;
    QSet<QString> m_takenFolders;
    // The next numbered folder to try for a clashing file, by the files the
    // first of its folders would hold: every numbered folder before it was
    // taken, and taken names stay taken.
    QHash<QString, int> m_nextFolderNumber;
    // The preserved aliases of this export and their folders.
    Ptv::Core::UrlAliases m_preserved;
    std::optional<Ptv::Core::UrlAliases::Folders> m_preservedFolders;
    QStringList m_problems;
    QSet<QString> m_problemSet;
    QHash<QString, QString> m_problemCauses;
    QString m_folder;
    QStringList m_written;
    // The source folders of tiled files, each listed once per export (the
    // sources are not written to).
    UdimFolderListings m_listings;
    // Packages read while collecting, kept for their copy so that each is
    // read once.
    std::unordered_map<QString, std::unique_ptr<Ptv::MVXData::Content::Package>> m_collected;
};

} // namespace Ptv::MVXDataControl
