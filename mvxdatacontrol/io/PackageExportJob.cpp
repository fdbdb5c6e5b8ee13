#include "mvxdatacontrol/io/PackageExportJob.h"
#include "core/ListenerCall.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"

#include "mvxdatacontrol/io/ExportFolder.h"

#include "core/FilePathMgr.h"
#include "core/Log.h"
#include "core/Msg.h"
#include "core/ProgressTask.h"
#include "core/System.h"
#include "core/UVTileCoordinate.h"
#include "core/UrlUtils.h"
#include "core/XmlValueConverterURLPrefixReplacement.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Package.h"
#include "mvxdatacontrol/data/UrlAttributes.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/PackageReader.h"
#include "mvxdatacontrol/io/PackageWriter.h"
#include "mvxdatacontrol/package/PackageFilePath.h"
#include "mvxdatacontrol/resources/UdimTileFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace Ptv::MVXDataControl {

namespace {

const QString exporterCategory = QStringLiteral("PackageExporter");
const QString himself = QStringLiteral("?himself");
const QString udimVariable = QStringLiteral("$(udim)");

/// What a failed export says when what it wrote stays for the next export.
QString failedLeftForNext(const QString& package, const QString& folder)
{
    return QStringLiteral("Export of %1 failed; what it wrote into %2 is removed at the next export into that folder")
        .arg(package, folder);
}

} // namespace

PackageExportJob::PackageExportJob(const Ptv::Core::UrlAliases& aliases,
                                   std::shared_ptr<Ptv::Core::FilePathMgr> filePathMgr,
                                   Ptv::Core::ProgressTask* progressTask)
    : m_aliases(aliases)
    , m_filePathMgr(std::move(filePathMgr))
    , m_progressTask(progressTask)
{
    // One converter for every alias, each URL's alias found by its name.
    if (!m_aliases.isEmpty())
        m_aliasConverters.push_back(std::make_shared<Ptv::Core::XmlValueConverterURLPrefixReplacement>(m_aliases));
    if (m_progressTask)
        m_savedMessage = m_progressTask->message();
}

PackageExportJob::~PackageExportJob()
{
    releaseEntries();
    // Announced from a destructor, which an exception may not leave: a
    // listener's exception stops at its call.
    if (m_progressTask)
        Ptv::Core::callListener(QStringLiteral("Export"), QStringLiteral("A listener of the export's progress failed"),
                                [this] { m_progressTask->setMessage(m_savedMessage); });
}

void PackageExportJob::releaseEntries()
{
    // Entries hold their children: packages that refer to each other (a
    // cycle) would keep each other alive.
    for (const ExportEntry::SPtr& entry : std::as_const(m_entries))
        entry->children.clear();
    m_entries.clear();
}

QString PackageExportJob::exportFolderOf(const QString& packagePath, const QString& targetFolder)
{
    // A file name that starts with a dot has no base name; the target folder
    // itself must never serve as export folder.
    QString name = QFileInfo(packagePath).baseName();
    if (name.isEmpty())
        name = QStringLiteral("package");
    return ExportFolder::resolvedPath(targetFolder) + QLatin1Char('/') + name;
}

bool PackageExportJob::exportToFolder(const QString& packagePath, const QString& targetFolder,
                                      const QStringList& preservedAliases, QString* exportFolder)
{
    releaseEntries();
    m_fileKeys.clear();
    m_takenFiles.clear();
    m_takenFolders.clear();
    m_nextFolderNumber.clear();
    m_preserved = Ptv::Core::UrlAliases();
    for (const QString& name : preservedAliases) {
        const QString aliasFolder = m_aliases.getAliasPath(name);
        if (!aliasFolder.isEmpty())
            m_preserved.setAlias(name, aliasFolder);
    }
    // Made once: each path's preserved folder is then found from the path's
    // own folders, whatever the number of aliases.
    m_preservedFolders.emplace(m_preserved);
    m_problems.clear();
    m_problemCauses.clear();
    m_problemSet.clear();
    m_written.clear();
    m_listings = UdimFolderListings();
    m_collected.clear();
    m_undoneAsIncomplete = false;

    m_packageName = QFileInfo(packagePath).fileName();
    const ExportEntry::SPtr root = std::make_shared<ExportEntry>(packagePath);
    root->package = true;
    m_entries.insert(fileKey(root->sourceFilePath()), root);

    // Paths are compared in resolved form: a target reached through a link
    // is the folder the link leads to.
    const QString folder = exportFolderOf(packagePath, targetFolder);
    m_folder = folder;
    const auto sourceInside = [&folder](const QString& source) {
        if (!ExportFolder::contains(folder, ExportFolder::resolvedPath(source)))
            return false;
        Ptv::Core::Log::error(exporterCategory,
                              QStringLiteral("Source package has to be outside the destination directory.\n  "
                                             "- Source:%1\n  - Destination:%2")
                                  .arg(source, folder));
        return true;
    };
    if (sourceInside(root->sourceFilePath()))
        return false;

    // Everything is read before the output is touched.
    Cache cache;
    if (!collectDependencies(root.get(), cache))
        return false;

    const QList<ExportEntry::SPtr> ordered = orderEntries(root);
    for (const ExportEntry::SPtr& entry : std::as_const(ordered)) {
        if (entry != root && !isUnderPreservedAlias(entry->sourceFilePath())
            && sourceInside(entry->sourceFilePath()))
            return false;
        // Tiles are found by file name in one folder: a copy would lose the
        // variable of a folder name, and the copied package would name one
        // file where it named a set.
        if (!isUnderPreservedAlias(entry->sourceFilePath())
            && QFileInfo(entry->sourceFilePath()).path().contains(udimVariable)) {
            Ptv::Core::Log::error(exporterCategory,
                                  QStringLiteral("Cannot export %1: \"%2\" in a folder name is not supported")
                                      .arg(entry->sourceFilePath(), udimVariable));
            return false;
        }
    }

    assignDestination(root.get(), folder);
    const QString dependencies = folder + QStringLiteral("/dependencies");
    for (const ExportEntry::SPtr& entry : std::as_const(ordered))
        assignDestination(entry.get(), dependencies);

    ExportFolder target(folder);
    QString refusal;
    if (!target.prepare(plannedFiles(ordered, root, folder), &refusal)) {
        Ptv::Core::Log::error(exporterCategory, refusal);
        // A prepare that could not take itself back leaves its journal (and
        // what it swapped out) to the next export, as a failure after it
        // would.
        if (target.preparedLeftForNext())
            Ptv::Core::Log::error(exporterCategory, failedLeftForNext(root->sourceFilePath(), folder));
        return false;
    }

    setProgressRange(0, static_cast<int>(ordered.size()) + 1);
    int copied = 0;
    bool rootCopied = false;
    for (const ExportEntry::SPtr& entry : std::as_const(ordered)) {
        if (isUnderPreservedAlias(entry->sourceFilePath()))
            continue;
        setProgressMessage(QStringLiteral("Copy file '%1'").arg(entry->sourceFileName()));
        setProgressValue(copied);
        // A failed copy has logged its reason and noted the problem; the
        // export goes on.
        copyEntry(*entry, target);
        ++copied;
        if (entry == root)
            rootCopied = true;
    }
    // The exported package itself is always written, also when it lies
    // under a preserved alias; written once already, it would only come out
    // the same again.
    if (!rootCopied) {
        setProgressMessage(QStringLiteral("Copy file '%1'").arg(root->sourceFileName()));
        setProgressValue(copied);
        copyEntry(*root, target);
    }

    m_collected.clear();
    // The exported package itself must be there; without the files it refers
    // to the export is kept only when the caller asks so. What a failed
    // export wrote goes, and the earlier export it replaced comes back.
    m_undoneAsIncomplete = !m_problems.isEmpty() && !m_keepIncomplete && !m_problemSet.contains(root->sourceFilePath());
    // A journal replaced while the export ran no longer tells what it
    // wrote: the export is taken back, however complete.
    const bool journalReplaced = target.journalReplaced();
    if (journalReplaced)
        Ptv::Core::Log::error(exporterCategory, target.journalReplacedWhy());
    // What a failed export wrote goes and the earlier export comes back;
    // what cannot go now stays named by the marker and its journal, and the
    // next export into the folder takes it back first.
    const auto takeBack = [&] {
        QString reason;
        const bool undone = target.rollBack(m_written, &reason);
        if (!undone)
            Ptv::Core::Log::error(exporterCategory, reason);
        Ptv::Core::Log::error(exporterCategory,
                              undone ? QStringLiteral("Export of %1 failed; what it wrote into %2 is removed")
                                           .arg(root->sourceFilePath(), folder)
                                     : failedLeftForNext(root->sourceFilePath(), folder));
        return false;
    };
    if (m_problemSet.contains(root->sourceFilePath()) || m_undoneAsIncomplete || journalReplaced)
        return takeBack();
    // Complete only once the commit is on disk: an export whose commit
    // fails (a full disk) is taken back, and the earlier export stays.
    QString reason;
    QString leftOver;
    if (!target.commit(&reason, &leftOver)) {
        Ptv::Core::Log::error(exporterCategory, reason);
        return takeBack();
    }
    if (!leftOver.isEmpty())
        Ptv::Core::Log::warning(exporterCategory, leftOver);
    if (exportFolder)
        *exportFolder = root->destinationFolder();
    return true;
}

QStringList PackageExportJob::plannedFiles(const QList<ExportEntry::SPtr>& ordered, const ExportEntry::SPtr& root,
                                           const QString& folder)
{
    const QDir base(folder);
    QStringList files;
    QSet<QString> seen;
    const auto add = [&](const QString& file) {
        const QString relative = base.relativeFilePath(file);
        if (!seen.contains(relative)) {
            seen.insert(relative);
            files.append(relative);
        }
    };
    for (const ExportEntry::SPtr& entry : ordered) {
        if (entry != root && isUnderPreservedAlias(entry->sourceFilePath()))
            continue;
        if (entry == root) {
            add(entry->destinationFilePath());
            continue;
        }
        for (const QString& file : destinationFiles(entry->sourceFilePath(), entry->destinationFilePath()))
            add(file);
    }
    return files;
}

bool PackageExportJob::readReferences(ExportEntry* entry, Cache& cache, References& references)
{
    const QString path = entry->sourceFilePath();
    auto cached = cache.constFind(path);
    if (cached == cache.constEnd()) {
        References found;
        // Only a package is read for what it refers to: a file that a
        // package names as a resource is copied as it is, whatever its name
        // (a bitmap may be called "solo.mvx").
        if (entry->package) {
            setProgressMessage(QStringLiteral("Get dependencies of '%1'").arg(entry->sourceFileName()));
            std::unique_ptr<Ptv::MVXData::Content::Package> package(readPackage(path));
            if (!package) {
                setProgressMessage(QString());
                Ptv::Core::Log::error(exporterCategory, QStringLiteral("Fail to create package %1").arg(path));
                return false;
            }
            QSet<const Ptv::Data::Attribute<std::string>*> packageNames;
            for (const Ptv::MVXData::Content::Dependency* dependency : package->dependencies.items())
                packageNames.insert(&dependency->filename);
            // A dependency is read as a package when it is one in the XML
            // form, as the reader tells it; a compiled one (".mvxar") is
            // copied as it is, as a resource's file.
            const MVXImporter packageFiles;
            UrlAttributeList attributes;
            collectUrlAttributes(package.get(), attributes);
            QHash<QString, qsizetype> seen;
            for (const auto* attribute : attributes) {
                const QString text = Ptv::Core::PathNames::text(attribute->value());
                if (!isFileReference(text))
                    continue;
                const QString absolute = ExportEntry::absoluteCleaned(text);
                const bool named = packageNames.contains(attribute)
                    && packageFiles.acceptsUrl(Ptv::Core::UrlUtils::fileUrl(absolute));
                const auto known = seen.constFind(absolute);
                if (known == seen.constEnd()) {
                    seen.insert(absolute, found.size());
                    found.append({absolute, named});
                } else if (named) {
                    // Named as a dependency too: it is a package.
                    found[known.value()].package = true;
                }
            }
            setProgressMessage(QString());
            m_collected[path] = std::move(package);
        }
        cached = cache.insert(path, found);
    }
    references = cached.value();
    return true;
}

bool PackageExportJob::collectDependencies(ExportEntry* root, Cache& cache)
{
    // Depth first, each file's references in their order, as deep as the
    // chain of packages goes: a work list, not a recursion per level. Every
    // source file gets one entry, made when it is first found; found again
    // (a shared file, a cycle back to a package being collected), it is
    // only linked.
    struct Frame
    {
        ExportEntry* entry;
        References references;
        qsizetype next = 0;
    };
    std::vector<Frame> stack;
    References references;
    if (!readReferences(root, cache, references))
        return false;
    stack.push_back({root, references});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.references.size()) {
            stack.pop_back();
            continue;
        }
        ExportEntry* current = top.entry;
        const Reference reference = top.references.at(top.next++);
        if (const ExportEntry::SPtr existing = findEntry(reference.path)) {
            current->addChild(existing);
            continue;
        }
        const ExportEntry::SPtr entry = std::make_shared<ExportEntry>(reference.path);
        entry->package = reference.package;
        m_entries.insert(fileKey(entry->sourceFilePath()), entry);
        if (current->addChild(entry))
            entry->owner = current;
        if (!readReferences(entry.get(), cache, references)) {
            addProblem(entry->sourceFilePath());
            continue;
        }
        stack.push_back({entry.get(), references});
    }
    return true;
}

ExportEntry::SPtr PackageExportJob::findEntry(const QString& path)
{
    // Every source file has exactly one entry, all reachable from the root,
    // so the index answers what a search of the graph would.
    return m_entries.value(fileKey(path));
}

QString PackageExportJob::fileKey(const QString& path)
{
    // The file a path names, links resolved, as the loaded packages are
    // told apart: a file reached through a link is the file itself.
    const auto known = m_fileKeys.constFind(path);
    if (known != m_fileKeys.constEnd())
        return known.value();
    const QString key = resolvedLocalFilePath(path);
    m_fileKeys.insert(path, key);
    return key;
}

QList<ExportEntry::SPtr> PackageExportJob::orderEntries(const ExportEntry::SPtr& root) const
{
    // Every entry after the entries it refers to (a cycle is cut where it
    // closes), each once: a work list, as deep as the chain goes.
    struct Frame
    {
        ExportEntry::SPtr entry;
        qsizetype next = 0;
    };
    QList<ExportEntry::SPtr> list;
    QSet<QString> listed;
    QSet<QString> onPath;
    std::vector<Frame> stack;
    stack.push_back({root});
    onPath.insert(root->sourceFilePath());
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.entry->children.size()) {
            const ExportEntry::SPtr child = top.entry->children.at(top.next++);
            const QString path = child->sourceFilePath();
            if (onPath.contains(path) || listed.contains(path))
                continue;
            onPath.insert(path);
            stack.push_back({child});
            continue;
        }
        const QString path = top.entry->sourceFilePath();
        listed.insert(path);
        list.append(top.entry);
        onPath.remove(path);
        stack.pop_back();
    }
    return list;
}

void PackageExportJob::assignDestination(ExportEntry* entry, const QString& targetFolder)
{
    // A file of a ".resources" folder goes into its owner's resources
    // folder, so the owner is placed first, and its owner before it: the
    // chain is walked up once, then placed from its top down.
    std::vector<ExportEntry*> chain;
    for (ExportEntry* next = entry; next && next->destination.isEmpty();) {
        chain.push_back(next);
        next = isInResourcesFolder(*next) ? next->owner : nullptr;
    }
    for (auto placed = chain.rbegin(); placed != chain.rend(); ++placed)
        assignOneDestination(*placed, targetFolder);
}

bool PackageExportJob::isInResourcesFolder(const ExportEntry& entry)
{
    return entry.owner
        && QFileInfo(QFileInfo(entry.sourceFilePath()).path()).fileName().endsWith(QStringLiteral(".resources"));
}

void PackageExportJob::assignOneDestination(ExportEntry* entry, const QString& targetFolder)
{
    const QString sourcePath = entry->sourceFilePath();
    const QString base = isInResourcesFolder(*entry) ? entry->owner->resourcesFolder()
                                                     : QDir(targetFolder).absolutePath();

    const QString fileName = entry->sourceFileName();
    QString candidate = base + QLatin1Char('/') + fileName;
    if (findDestinationClash(sourcePath, candidate)) {
        QString folderName = entry->sourceBaseName();
        folderName.replace(getPathVariableRegex(), QStringLiteral("[\\1]"));
        const QString target = QDir(targetFolder).absolutePath() + QLatin1Char('/');
        const auto numbered = [&](int number) {
            return target + folderName + (number > 0 ? QLatin1Char('_') + QString::number(number) : QString())
                + QLatin1Char('/') + fileName;
        };
        // Files of one name (and of one set of tiles) go into the folders
        // numbered in turn: the search starts after the folder the last of
        // them took.
        const QString key = destinationFiles(sourcePath, numbered(0)).join(QLatin1Char('\n'));
        int number = m_nextFolderNumber.value(key, 0);
        candidate = numbered(number);
        while (findDestinationClash(sourcePath, candidate))
            candidate = numbered(++number);
        m_nextFolderNumber.insert(key, number + 1);
    }

    entry->destination = candidate;
    for (const QString& file : destinationFiles(sourcePath, candidate)) {
        m_takenFiles.insert(file, sourcePath);
        for (QString folder = QFileInfo(file).path(); folder.size() > 1 && !m_takenFolders.contains(folder);
             folder = QFileInfo(folder).path())
            m_takenFolders.insert(folder);
    }
}

bool PackageExportJob::findDestinationClash(const QString& source, const QString& candidate)
{
    // The names are compared as the system compares them: byte for byte
    // (the paths are absolute and cleaned alike).
    const QString sourcePath = ExportEntry::absoluteCleaned(source);
    for (const QString& file : destinationFiles(source, candidate)) {
        const auto taken = m_takenFiles.constFind(file);
        if (taken != m_takenFiles.constEnd() && taken.value() != sourcePath)
            return true;
        // A file where a folder of other files goes, or in a folder whose
        // name is another file's.
        if (m_takenFolders.contains(file))
            return true;
        for (QString folder = QFileInfo(file).path(); folder.size() > 1; folder = QFileInfo(folder).path()) {
            if (m_takenFolders.contains(folder))
                break;
            if (m_takenFiles.contains(folder))
                return true;
        }
    }
    return false;
}

QStringList PackageExportJob::destinationFiles(const QString& source, const QString& destination)
{
    QStringList files;
    if (source.contains(udimVariable)) {
        for (const Ptv::Core::UVTileCoordinate& tile : findUdimTileFiles(source, m_listings))
            files.append(ExportEntry::absoluteCleaned(Ptv::Core::UVTileCoordinate::expandUdimPattern(tile, destination)));
    } else if (Ptv::Core::PathStatus(source).exists()) {
        files.append(ExportEntry::absoluteCleaned(destination));
    }
    return files;
}

bool PackageExportJob::copyEntry(const ExportEntry& entry, const ExportFolder& folder)
{
    const QString sourcePath = entry.sourceFilePath();
    const QString destinationPath = entry.destinationFilePath();
    const QString destinationFolder = QFileInfo(destinationPath).path();

    // Only files inside the export folder are written, never through a
    // link: their folders are made below the folder held.
    const auto makeTargetFolder = [&] {
        QString reason;
        if (!folder.makeFolderOf(destinationPath, &reason)) {
            Ptv::Core::Log::error(exporterCategory,
                                  QStringLiteral("Fail to create directory %1: %2").arg(destinationFolder, reason));
            return false;
        }
        if (QString why; !folder.isSafeTarget(destinationPath, &why)) {
            Ptv::Core::Log::error(exporterCategory, QStringLiteral("Fail to write %1: %2").arg(destinationPath, why));
            return false;
        }
        return true;
    };

    if (entry.package) {
        // The package as it is on disk: whatever loading changed in memory
        // stays out of the copy.
        const std::unique_ptr<Ptv::MVXData::Content::Package> package = takePackage(sourcePath);
        if (!package) {
            Ptv::Core::Log::error(exporterCategory, QStringLiteral("Fail to create package %1").arg(sourcePath));
            addProblem(sourcePath);
            return false;
        }

        UrlAttributeList attributes;
        collectUrlAttributes(package.get(), attributes);
        for (auto* attribute : attributes) {
            QString text = Ptv::Core::PathNames::text(attribute->value());
            if (!isFileReference(text))
                continue;
            const QString path = ExportEntry::absoluteCleaned(text);
            if (isUnderPreservedAlias(path))
                continue;
            const ExportEntry::SPtr target = findEntry(path);
            if (!target || target->destination.isEmpty())
                continue;
            // Named through a link, the file's entry holds another path than
            // the reference: the reference becomes the copy's path whole.
            if (text.contains(target->sourceFilePath()))
                text.replace(target->sourceFilePath(), target->destinationFilePath());
            else
                text = target->destinationFilePath();
            attribute->setValueNoHistory(Ptv::Core::PathNames::bytes(text));
        }
        // A dependency on the package's own file (by its name or through a
        // link) is the package itself, as loading makes it: "?himself".
        for (Ptv::MVXData::Content::Dependency* dependency : package->dependencies.items()) {
            const QString file = Ptv::Core::PathNames::text(dependency->filename.value());
            if (isFileReference(file) && ExportEntry::absoluteCleaned(file) == destinationPath)
                dependency->filename.setValueNoHistory(Ptv::MVXData::Content::Dependency::selfFileName());
        }

        if (!makeTargetFolder()) {
            addProblem(sourcePath);
            return false;
        }
        // Written as every other file of the export is, into the folder
        // held: its relative paths made from where the file goes there, its
        // path below the folder as `prepare` resolved it.
        QByteArray document;
        QString reason;
        if (packageDocument(*package, destinationPath, m_preserved, m_filePathMgr, document, reason)
            && folder.writeFileInto(destinationPath, document, &reason)) {
            addWritten(destinationPath);
            return true;
        }
        Ptv::Core::Log::error(exporterCategory, QStringLiteral("Fail to write file %1: %2").arg(destinationPath, reason));
        addProblem(sourcePath);
        return false;
    }

    const QList<Ptv::Core::UVTileCoordinate> tiles = findUdimTileFiles(sourcePath, m_listings);
    if (tiles.isEmpty()) {
        // The package refers to a file that is not there: the export cannot
        // hold it, which the caller must hear of.
        Ptv::Core::Log::warning(exporterCategory, QStringLiteral("Referenced file not found: %1").arg(sourcePath));
        addProblem(sourcePath);
        return true;
    }
    if (!makeTargetFolder()) {
        addProblem(sourcePath);
        return false;
    }
    const bool tiled = sourcePath.contains(udimVariable);
    for (const Ptv::Core::UVTileCoordinate& tile : std::as_const(tiles)) {
        const QString from = tiled ? Ptv::Core::UVTileCoordinate::expandUdimPattern(tile, sourcePath) : sourcePath;
        const QString to =
            tiled ? Ptv::Core::UVTileCoordinate::expandUdimPattern(tile, destinationPath) : destinationPath;
        QString reason;
        if (!folder.copyFileInto(from, to, &reason)) {
            const QString cause = QStringLiteral("Fail to copy file %1 to %2: %3").arg(from, to, reason);
            Ptv::Core::Log::warning(exporterCategory, cause);
            addProblem(from, cause);
            return false;
        }
        addWritten(to);
    }
    return true;
}

Ptv::MVXData::Content::Package* PackageExportJob::readPackage(const QString& path) const
{
    const PackageReader reader;
    const auto report = QSharedPointer<Ptv::Core::Msg>::create(path, Ptv::Core::Msg::Info);
    Ptv::MVXData::Content::Package* package =
        reader.read(Ptv::Core::UrlUtils::fileUrl(ExportEntry::absoluteCleaned(path)), report, nullptr, {}, &m_aliasConverters,
                    nullptr, PackageReader::NoBackup);
    if (!package && !report->children().isEmpty())
        Ptv::Core::Log::logMsg(exporterCategory, *report);
    // A read that worked may still have dropped content (model graphs) or
    // left it unconverted: the copy is what was read, so the user hears of
    // it, once per file.
    if (package && !(m_readReported && m_readReported(ExportEntry::absoluteCleaned(path))))
        Ptv::Core::Log::logMsgWarnings(exporterCategory, *report);
    return package;
}

bool PackageExportJob::isFileReference(const QString& value)
{
    // A value with a leading colon names a resource built into the program:
    // there is no file to copy and the value stays as it is.
    return !value.isEmpty() && value != himself && !value.startsWith(QLatin1Char(':'));
}

std::unique_ptr<Ptv::MVXData::Content::Package> PackageExportJob::takePackage(const QString& path)
{
    const auto found = m_collected.find(path);
    if (found != m_collected.end()) {
        std::unique_ptr<Ptv::MVXData::Content::Package> package = std::move(found->second);
        m_collected.erase(found);
        if (package)
            return package;
    }
    return std::unique_ptr<Ptv::MVXData::Content::Package>(readPackage(path));
}

bool PackageExportJob::isUnderPreservedAlias(const QString& path) const
{
    if (m_preserved.isEmpty())
        return false;
    QString name;
    QString folder;
    return m_preservedFolders->find(ExportEntry::absoluteCleaned(path), name, folder);
}

void PackageExportJob::addWritten(const QString& file)
{
    m_written.append(QDir(m_folder).relativeFilePath(ExportEntry::absoluteCleaned(file)));
}

void PackageExportJob::addProblem(const QString& text, const QString& cause)
{
    if (!m_problemSet.contains(text)) {
        m_problemSet.insert(text);
        m_problems.append(text);
    }
    if (!cause.isEmpty() && !m_problemCauses.contains(text))
        m_problemCauses.insert(text, cause);
}

void PackageExportJob::setProgressMessage(const QString& text)
{
    if (m_progressTask)
        m_progressTask->setMessage(QStringLiteral("[%1] %2").arg(m_packageName, text));
}

void PackageExportJob::setProgressValue(int value)
{
    if (m_progressTask)
        m_progressTask->setValue(value);
}

void PackageExportJob::setProgressRange(int minimum, int maximum)
{
    if (m_progressTask)
        m_progressTask->setRange(minimum, maximum);
}

} // namespace Ptv::MVXDataControl
