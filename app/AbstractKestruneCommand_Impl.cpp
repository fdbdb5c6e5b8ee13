#include "app/AbstractKestruneCommand_Impl.h"

#include "app/KestruneLog.h"
#include "app/KestruneProcessingError.h"
#include "app/KestruneSingleProcessingError.h"
#include "app/OutputLock.h"
#include "app/PackageLoading.h"
#include "app/ProcessedPackage.h"
#include "app/Services.h"
#include "core/FileDoorQt.h"
#include "core/FileReadDevice.h"
#include "core/FileTree.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "mvxdatacontrol/io/ExportFolder.h"
#include "mvxdatacontrol/package/PackageFilePath.h"
#include "mvxdatacontrol/package/PackagesListManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace ProgramCommand {

AbstractKestruneCommand_Impl::AbstractKestruneCommand_Impl(Services* services)
    : m_services(services)
    , m_aliases(services ? services->aliases() : Ptv::Core::UrlAliases())
{
}

AbstractKestruneCommand_Impl::~AbstractKestruneCommand_Impl() = default;

int AbstractKestruneCommand_Impl::run(const Options& options)
{
    reset();
    m_options = options;
    m_toldWaiting.clear();
    // What an earlier command of the process opened tells nothing of what
    // this one reads.
    Ptv::Core::FileReadDevice::forgetOpened();

    try {
        processPresetsPathAndAliases();
        afterOptions();

        const QStringList inputs = collectInputs();
        const QStringList distinct = distinctInputs(inputs);
        // From before the first read: what is read now is what is saved
        // over later, and no other run may save there meanwhile.
        lockOutputsReadBeforeSaved(distinct);
        m_readFiles.clear();
        for (const QString& inputPath : distinct)
            noteReadFile(inputPath);
        loadPackages(inputs);

        int result = 0;
        m_claimedOutputs.clear();
        m_runInputs.clear();
        m_loadedPackages.clear();
        for (const QString& inputPath : inputs)
            m_runInputs.insert(Ptv::MVXDataControl::ExportFolder::resolvedPath(inputPath), inputPath);
        const auto packagesList = m_services ? m_services->packagesList() : nullptr;
        if (packagesList) {
            for (const auto& package : packagesList->getPackages()) {
                const QString path = packagesList->getPackageFilePath(package);
                if (!path.isEmpty()) {
                    m_loadedPackages.insert(Ptv::MVXDataControl::ExportFolder::resolvedPath(path), path);
                    noteReadFile(path, true);
                }
            }
        }
        if (outputUse() == OutputUse::MergesInto)
            holdLoadedPackages();
        for (const QString& inputPath : distinct) {
            resetInput();
            m_currentInput = inputPath;
            const QString key = Ptv::MVXDataControl::canonicalPackageFilePath(inputPath);
            try {
                refuseUnlockedOutput(key);
                const PackageBox package = findInputPackage(inputPath);
                const QString output = outputPath(inputPath);
                const ProcessedPackage processedPackage = processInput(inputPath, output, package);
                if (!processedPackage.isEmpty())
                    savePackage(processedPackage, output);
            } catch (const KestruneSingleProcessingError& error) {
                logKestruneError(Ptv::Core::PathNames::text(error.what()));
                logKestruneError(QStringLiteral("Skipping %1...").arg(inputPath));
                result = 1;
            }
            if (!releaseOutputLock(key))
                result = 1;
        }

        m_currentInput.clear();
        finish();
        m_outputLocks.clear();
        m_readLocks.clear();
        return result;
    } catch (const KestruneProcessingError& error) {
        logKestruneError(Ptv::Core::PathNames::text(error.what()));
        // What the inputs before the one that stopped the run left for a
        // later save is saved as when they would have been the last.
        for (const auto& held : m_outputLocks)
            completeOutput(held.first);
        m_outputLocks.clear();
        m_readLocks.clear();
        logKestruneError(QStringLiteral("Terminating..."));
        return 1;
    } catch (...) {
        m_outputLocks.clear();
        m_readLocks.clear();
        throw;
    }
}

QStringList AbstractKestruneCommand_Impl::distinctInputs(const QStringList& inputs) const
{
    // An input named twice (through any path text) is processed once: its
    // output would otherwise be written a second time.
    QStringList distinct;
    QSet<QString> seen;
    for (const QString& inputPath : inputs) {
        // A path the system cannot walk (sub/../a.mvx with sub missing) names
        // no file, whatever its text: it is no other input's second name,
        // and its loading says it cannot be read.
        if (inputPath.split(QLatin1Char('/')).contains(QStringLiteral("..")) && !Ptv::Core::PathStatus(inputPath).exists()) {
            distinct.append(inputPath);
            continue;
        }
        const QString key = Ptv::MVXDataControl::canonicalPackageFilePath(inputPath);
        if (seen.contains(key)) {
            logKestruneWarning(QStringLiteral("Input given more than once, processed once: %1").arg(inputPath));
            continue;
        }
        seen.insert(key);
        distinct.append(inputPath);
    }
    return distinct;
}

AbstractKestruneCommand_Impl::OutputUse AbstractKestruneCommand_Impl::outputUse() const
{
    return OutputUse::Replaces;
}

void AbstractKestruneCommand_Impl::lockOutputsReadBeforeSaved(const QStringList& inputs)
{
    m_outputLocks.clear();
    m_lockOfInput.clear();
    m_readLocks.clear();
    m_readLockKeys.clear();
    const OutputUse use = outputUse();
    if (use == OutputUse::None)
        return;
    QSet<QString> inputKeys;
    for (const QString& inputPath : inputs)
        inputKeys.insert(Ptv::MVXDataControl::ExportFolder::resolvedPath(inputPath));
    for (const QString& inputPath : inputs) {
        const QString key = Ptv::MVXDataControl::ExportFolder::resolvedPath(outputPath(inputPath));
        // A save that replaces a file it did not read needs no turn: what it
        // writes does not depend on what is there.
        if (use == OutputUse::Replaces && !inputKeys.contains(key))
            continue;
        ++m_outputLocks[key].users;
        m_lockOfInput.insert(Ptv::MVXDataControl::canonicalPackageFilePath(inputPath), key);
    }
    // Taken together, never waiting while holding one, so that runs that
    // meet cannot wait for each other for ever, whatever the order of their
    // files and however their saves renumber them: an order read from the
    // files would change with each save. An output that cannot be locked
    // stops only the inputs saved there (see `refuseUnlockedOutput`): the
    // others are processed.
    QStringList keys;
    for (const auto& entry : m_outputLocks)
        keys.append(entry.first);
    const qsizetype outputs = keys.size();
    // A merge also takes its turn on the inputs it only reads (see
    // `m_readLocks`), with the outputs: a run that merges into one of them
    // waits. One that cannot be locked (a read-only library) is read all
    // the same: no merge can save over it either.
    if (use == OutputUse::MergesInto) {
        QSet<QString> read;
        for (const QString& key : std::as_const(inputKeys))
            if (m_outputLocks.find(key) == m_outputLocks.end() && !read.contains(key) && standsToRead(key)) {
                read.insert(key);
                keys.append(key);
            }
    }
    takeLocks(keys, outputs);
}

void AbstractKestruneCommand_Impl::takeLocks(const QStringList& keys, qsizetype outputs)
{
    std::vector<std::unique_ptr<OutputLock>> locks =
        OutputLock::takeTogether(keys, [this](const QString& output) { tellWaiting(output); });
    for (qsizetype i = 0; i < outputs; ++i)
        m_outputLocks[keys[i]].lock = std::move(locks[std::size_t(i)]);
    for (qsizetype i = outputs; i < keys.size(); ++i) {
        // One whose lock file may not be made (a read-only library) is read
        // all the same: no other run can lock it to save over it either.
        // One whose lock failed otherwise (a failed look, no descriptor
        // left, a lock the system refused) could be saved by another run
        // meanwhile.
        const OutputLock& lock = *locks[std::size_t(i)];
        if (lock.othersMayTake())
            throw KestruneProcessingError(
                QStringLiteral("Package %1 cannot be locked: %2; nothing is merged, and the outputs are left as they are")
                    .arg(keys[i], lock.errorString()));
        m_readLocks.push_back(std::move(locks[std::size_t(i)]));
    }
    m_readLockKeys = keys.mid(outputs);
}

void AbstractKestruneCommand_Impl::holdLoadedPackages()
{
    QStringList added;
    for (auto loaded = m_loadedPackages.cbegin(); loaded != m_loadedPackages.cend(); ++loaded) {
        const QString& key = loaded.key();
        if (m_outputLocks.find(key) == m_outputLocks.end() && !m_readLockKeys.contains(key) && !added.contains(key)
            && standsToRead(key))
            added.append(key);
    }
    if (added.isEmpty())
        return;
    // Taken with those held, so that the run never waits while it holds
    // one: those are let go and taken again with the others.
    QStringList keys;
    for (auto& held : m_outputLocks) {
        keys.append(held.first);
        held.second.lock.reset();
    }
    const qsizetype outputs = keys.size();
    keys += m_readLockKeys;
    keys += added;
    m_readLocks.clear();
    takeLocks(keys, outputs);
    // Held now, each file read must be as it was read: another run that
    // saved one meanwhile may have made what this one found no cycle in
    // one (a package it read depending on its output).
    for (auto read = m_readFiles.cbegin(); read != m_readFiles.cend(); ++read) {
        QString cannotLook;
        if (isAsRead(read.key(), read.value(), cannotLook))
            continue;
        if (!cannotLook.isEmpty())
            throw KestruneProcessingError(
                cannotLook + QStringLiteral("; nothing is merged, and the outputs are left as they are"));
        throw KestruneProcessingError(
            QStringLiteral("Package %1 was saved by another run while this run read it; nothing is merged, and "
                           "the outputs are left as they are")
                .arg(read.key()));
    }
}

bool AbstractKestruneCommand_Impl::standsToRead(const QString& key)
{
    const Ptv::Core::PathStatus status(key);
    if (!status.cannotLook().isEmpty())
        throw KestruneProcessingError(Ptv::Core::FileDoorQt::cannotLookAt(key, status.cannotLook())
                                      + QStringLiteral("; nothing is merged, and the outputs are left as they are"));
    return status.exists();
}

bool AbstractKestruneCommand_Impl::lookAtFile(const QString& key, ReadFile& file)
{
    file = ReadFile();
    errno = 0;
    if (Ptv::Core::FileDoorQt::identityOf(key, file.identity))
        return true;
    const QString failure = Ptv::Core::FileDoorQt::lookFailure(errno);
    if (failure.isEmpty())
        return false;
    file.cannotLook = Ptv::Core::FileDoorQt::cannotLookAt(key, failure);
    return true;
}

bool AbstractKestruneCommand_Impl::isAsRead(const QString& key, const ReadFile& read, QString& cannotLook)
{
    cannotLook = read.cannotLook;
    if (!cannotLook.isEmpty())
        return false;
    ReadFile now;
    if (!lookAtFile(key, now))
        return false;
    cannotLook = now.cannotLook;
    return cannotLook.isEmpty() && now.identity == read.identity;
}

void AbstractKestruneCommand_Impl::tellWaiting(const QString& output)
{
    // Once for each file: a run that waits would look hung without it, one
    // that waits for a second file once the first is free names that one
    // too, and one that takes its turn again on a file it waited for says
    // nothing new.
    if (m_toldWaiting.contains(output))
        return;
    m_toldWaiting.insert(output);
    logKestruneWarning(QStringLiteral("Waiting for another run that saves %1...").arg(output));
}

void AbstractKestruneCommand_Impl::refuseUnlockedOutput(const QString& inputKey) const
{
    const auto locked = m_lockOfInput.constFind(inputKey);
    if (locked == m_lockOfInput.cend())
        return;
    const auto held = m_outputLocks.find(locked.value());
    if (held == m_outputLocks.end() || !held->second.lock || held->second.lock->isLocked())
        return;
    throw KestruneSingleProcessingError(
        QStringLiteral("Output file \"%1\" cannot be locked: %2; it is left as it is.")
            .arg(locked.value(), held->second.lock->errorString()));
}

bool AbstractKestruneCommand_Impl::releaseOutputLock(const QString& inputKey)
{
    const auto locked = m_lockOfInput.constFind(inputKey);
    if (locked == m_lockOfInput.cend())
        return true;
    const auto held = m_outputLocks.find(locked.value());
    if (held == m_outputLocks.end() || --held->second.users > 0)
        return true;
    // The last input saved there is done: what was kept for that output is
    // saved under its lock.
    const bool saved = completeOutput(held->first);
    m_outputLocks.erase(held);
    return saved;
}

bool AbstractKestruneCommand_Impl::completeOutput(const QString& outputKey)
{
    try {
        return outputDone(outputKey);
    } catch (const KestruneSingleProcessingError& error) {
        logKestruneError(Ptv::Core::PathNames::text(error.what()));
        return false;
    }
}

bool AbstractKestruneCommand_Impl::outputDone(const QString&)
{
    return true;
}

int AbstractKestruneCommand_Impl::outputUsersLeft(const QString& outputKey) const
{
    const auto held = m_outputLocks.find(outputKey);
    return held == m_outputLocks.end() ? 0 : held->second.users;
}

void AbstractKestruneCommand_Impl::afterOptions()
{
}

void AbstractKestruneCommand_Impl::finish()
{
}

void AbstractKestruneCommand_Impl::processPresetsPathAndAliases()
{
    if (hasOption(QStringLiteral("presets-path"))) {
        const QString presetsPath = option(QStringLiteral("presets-path")).toString();
        if (presetsPath.isEmpty())
            throw KestruneProcessingError("Path to presets is missing or empty");
        // The folder the system reaches: ".." after a link goes up from
        // where the link leads.
        const QString absolute = Ptv::MVXDataControl::resolvedLocalFilePath(presetsPath);
        logKestruneInfo(QStringLiteral("Presets Path added: %1").arg(absolute));
        m_aliases.setAlias(QStringLiteral("mvx"), absolute);
    }

    if (hasOption(QStringLiteral("alias"))) {
        std::vector<std::string> texts;
        for (const QString& text : option(QStringLiteral("alias")).toStringList())
            texts.push_back(text.toStdString());
        // A folder named with ".." is taken as the system walks it (".."
        // after a link going up from where the link leads), as files are
        // read from it; any other is kept as given.
        Ptv::Core::UrlAliases given;
        given.setAliasesFromStrings(texts);
        for (const QString& name : given.getAliasNames()) {
            const QString folder = given.getAliasPath(name);
            m_aliases.setAlias(name, folder.split(QLatin1Char('/')).contains(QStringLiteral(".."))
                                         ? Ptv::MVXDataControl::resolvedLocalFilePath(folder)
                                         : folder);
        }
    }
}

QStringList AbstractKestruneCommand_Impl::collectInputs()
{
    const QStringList given = option(QStringLiteral("inputs")).toStringList();
    if (given.isEmpty())
        throw KestruneProcessingError("No input file were given to process.");

    const QStringList nameFilters{QStringLiteral("*") + QStringLiteral(".mvx")};
    const bool recursive = flag(QStringLiteral("recursive"));

    QStringList inputs;
    for (const QString& path : given) {
        if (recursive && Ptv::Core::PathStatus(path).isDir()) {
            // Readable packages below the folder, hidden entries and links
            // to folders left out, each folder's entries in turn.
            Ptv::Core::FileTree::WalkOptions walkOptions;
            walkOptions.followLinks = false;
            Ptv::Core::FileTree::walk(Ptv::Core::FileDoorQt::encodedPath(path), walkOptions,
                                      [&](const Ptv::Core::FileTree::Entry& entry) {
                                          const QString name = Ptv::Core::FileDoorQt::decodedPath(entry.name);
                                          if (entry.relative.empty())
                                              return Ptv::Core::FileTree::Step::Go;
                                          if (name.startsWith(QLatin1Char('.')) || !Ptv::Core::FileTree::isReadable(entry))
                                              return Ptv::Core::FileTree::Step::Skip;
                                          if (entry.kind == Ptv::Core::FileTree::Kind::File
                                              && QDir::match(nameFilters, name))
                                              inputs.append(Ptv::Core::FileDoorQt::decodedPath(entry.path));
                                          return Ptv::Core::FileTree::Step::Go;
                                      });
        } else {
            inputs.append(path);
        }
    }
    return inputs;
}

void AbstractKestruneCommand_Impl::loadPackages(const QStringList& inputs)
{
    const bool withDependencies = !flag(QStringLiteral("no-dependency"));
    Ptv::MVXDataControl::PackagesListManager& packagesList = *m_services->packagesList();
    if (loadPackagesWithDependencies(packagesList, inputs, m_aliases, withDependencies) != 0)
        throw KestruneProcessingError("At least one input file cannot be correctly loaded.");

    logKestruneInfo(QStringLiteral("Packages loaded:"));
    for (const auto& package : packagesList.getPackages())
        logKestruneInfo(QStringLiteral("    %1").arg(packagesList.getPackageFilePath(package)));
}

AbstractKestruneCommand_Impl::PackageBox AbstractKestruneCommand_Impl::findInputPackage(const QString& inputPath)
{
    return m_services->packagesList()->findPackageByFilePath(inputPath);
}

namespace {

// False when a ".." of the path follows a link that leads nowhere: the
// system cannot go up from there.
bool walkableUpwards(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QString walked;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (parts[i] == QLatin1String("..") && !walked.isEmpty()) {
            const Ptv::Core::PathStatus before(walked);
            if (before.isSymLink() && !before.exists())
                return false;
        }
        walked += (i == 0 ? QString() : QStringLiteral("/")) + parts[i];
    }
    return true;
}

} // namespace

QString AbstractKestruneCommand_Impl::outputPath(const QString& inputPath)
{
    const QFileInfo input(inputPath);

    QString name = hasOption(QStringLiteral("output-name")) ? option(QStringLiteral("output-name")).toString()
                                                            : QStringLiteral("{inputName}");
    name.replace(QStringLiteral("{inputName}"), input.completeBaseName());
    if (name.isEmpty())
        throw KestruneProcessingError("Output name is empty.");

    const QDir working(Ptv::Core::PathNames::currentFolder());
    QString folder = hasOption(QStringLiteral("output-path")) ? option(QStringLiteral("output-path")).toString()
                                                              : Ptv::Core::PathNames::currentFolder();
    // The input's folder as the system reaches it: ".." after a linked
    // folder goes up from where the link leads.
    const qsizetype slash = inputPath.lastIndexOf(QLatin1Char('/'));
    const QString inputFolder = Ptv::MVXDataControl::resolvedLocalFilePath(
        slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : inputPath.left(slash));
    folder.replace(QStringLiteral("{inputPath}"), working.relativeFilePath(inputFolder));

    if (!name.endsWith(QStringLiteral(".mvx")))
        name += QStringLiteral(".mvx");

    // Not cleaned as text where ".." follows a link: the system goes up
    // from where the link leads; after a link that leads nowhere it goes
    // nowhere, and nothing is written.
    const QString output = QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name;
    if (!walkableUpwards(output))
        throw KestruneProcessingError(
            QStringLiteral("Output path %1 goes up from a link that leads nowhere.").arg(output));
    return Ptv::MVXDataControl::absoluteLocalFilePath(output);
}

void AbstractKestruneCommand_Impl::claimOutput(const QString& output)
{
    const QString key = Ptv::MVXDataControl::ExportFolder::resolvedPath(output);
    // A merge keeps what is there: a second input merging into the same
    // output adds to what the first saved, and a package this run loaded
    // keeps what it holds.
    if (outputUse() == OutputUse::MergesInto) {
        m_claimedOutputs.insert(key, m_currentInput);
        return;
    }
    const auto claimed = m_claimedOutputs.constFind(key);
    if (claimed != m_claimedOutputs.cend())
        throw KestruneSingleProcessingError(
            QStringLiteral("Output \"%1\" was written for input %2 earlier in this run; it is left as it is")
                .arg(output, claimed.value()));
    const QString current = Ptv::MVXDataControl::ExportFolder::resolvedPath(m_currentInput);
    const auto input = m_runInputs.constFind(key);
    if (input != m_runInputs.cend() && key != current)
        throw outputIsInputError(output, input.value());
    QString loaded;
    if (key != current && isLoadedPackage(output, &loaded))
        throw KestruneSingleProcessingError(
            QStringLiteral("Output \"%1\" is package %2, which this run loaded; it is left as it is").arg(output, loaded));
    m_claimedOutputs.insert(key, m_currentInput);
}

bool AbstractKestruneCommand_Impl::isLoadedPackage(const QString& output, QString* package) const
{
    const auto found = m_loadedPackages.constFind(Ptv::MVXDataControl::ExportFolder::resolvedPath(output));
    if (found == m_loadedPackages.cend())
        return false;
    if (package)
        *package = found.value();
    return true;
}

void AbstractKestruneCommand_Impl::refuseCurrentInputAsOutput(const QString& output) const
{
    if (Ptv::MVXDataControl::ExportFolder::resolvedPath(output)
        == Ptv::MVXDataControl::ExportFolder::resolvedPath(m_currentInput))
        throw outputIsInputError(output, m_currentInput);
}

KestruneSingleProcessingError AbstractKestruneCommand_Impl::outputIsInputError(const QString& output,
                                                                               const QString& input)
{
    return KestruneSingleProcessingError(
        QStringLiteral("Output \"%1\" is input %2 of this run; it is left as it is").arg(output, input));
}

void AbstractKestruneCommand_Impl::noteReadFile(const QString& path, bool read)
{
    const QString key = Ptv::MVXDataControl::ExportFolder::resolvedPath(path);
    if (key.isEmpty() || m_readFiles.contains(key))
        return;
    // One read already is noted as it was when it was opened: another run
    // may have saved over it since.
    if (ReadFile opened; read && Ptv::Core::FileReadDevice::identityFirstOpened(path, opened.identity)) {
        m_readFiles.insert(key, opened);
        return;
    }
    // A file that could not be looked at is noted with the reason: what is
    // saved over it, or merged from it, could not be checked against what
    // was read, and is refused.
    ReadFile file;
    if (lookAtFile(key, file))
        m_readFiles.insert(key, file);
}

void AbstractKestruneCommand_Impl::savePackage(const ProcessedPackage& package, const QString& outputPath)
{
    claimOutput(outputPath);
    // What is saved over a file this run read holds what it read: a file
    // put there or changed since (by another program) is not replaced by
    // a package that lacks its content.
    const QString key = Ptv::MVXDataControl::ExportFolder::resolvedPath(outputPath);
    const auto read = m_readFiles.find(key);
    if (read != m_readFiles.end()) {
        QString cannotLook;
        if (!isAsRead(key, read.value(), cannotLook))
            throw KestruneSingleProcessingError(
                cannotLook.isEmpty()
                    ? QStringLiteral("Output file \"%1\" was replaced or changed since it was read; it is left as it is.")
                          .arg(outputPath)
                    : cannotLook + QStringLiteral("; it is left as it is."));
    }
    if (!package.save(outputPath, m_aliases))
        throw KestruneSingleProcessingError(QStringLiteral("Could not save output to \"%1\"").arg(outputPath));
    // Saved, the file is what this run holds of it: a later save over it
    // is checked against that, or refused where it could not be looked at.
    if (read != m_readFiles.end() && !lookAtFile(key, read.value()))
        m_readFiles.erase(read);
    logKestruneInfo(QStringLiteral("Package Saved: %1").arg(outputPath));
}

void AbstractKestruneCommand_Impl::reset()
{
    resetInput();
    m_options.clear();
}

void AbstractKestruneCommand_Impl::resetInput()
{
}

void AbstractKestruneCommand_Impl::logInfo(const QString& text) const
{
    logKestruneInfo(text);
}

void AbstractKestruneCommand_Impl::logWarning(const QString& text) const
{
    logKestruneWarning(text);
}

} // namespace ProgramCommand
