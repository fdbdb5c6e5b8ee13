#pragma once

#include "core/FileDoor.h"
#include "core/UrlAliases.h"
#include "data/DataPointerBox.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <map>
#include <memory>

class Services;

namespace Ptv::MVXData::Content {
class Package;
}

namespace ProgramCommand {

class KestruneSingleProcessingError;
class OutputLock;
class ProcessedPackage;

/// The command template shared by every subcommand: `run` keeps the parsed
/// options, sets the presets path and the aliases, collects and loads the
/// inputs with their dependencies, then per input finds its package,
/// computes its output path, processes it and saves what the processing
/// hands back. A subcommand derives from it and overrides the steps it
/// needs. Failures are reported by `KestruneProcessingError` (the whole
/// command stops) and `KestruneSingleProcessingError` (the input is
/// skipped).
class AbstractKestruneCommand_Impl
{
public:
    using Options = QHash<QString, QVariant>;
    using PackageBox = Ptv::Data::DataPointerBox<Ptv::MVXData::Content::Package>;

    explicit AbstractKestruneCommand_Impl(Services* services);
    virtual ~AbstractKestruneCommand_Impl();

    AbstractKestruneCommand_Impl(const AbstractKestruneCommand_Impl&) = delete;
    AbstractKestruneCommand_Impl& operator=(const AbstractKestruneCommand_Impl&) = delete;

    /// The whole sequence; 0 when every input was processed, 1 otherwise.
    virtual int run(const Options& options);
    /// The subcommand's own step; the package may be empty.
    virtual ProcessedPackage processInput(const QString& inputPath, const QString& outputPath,
                                          const PackageBox& package) = 0;
    virtual void afterOptions();
    virtual void finish();
    virtual void processPresetsPathAndAliases();
    virtual QStringList collectInputs();
    virtual void loadPackages(const QStringList& inputs);
    virtual PackageBox findInputPackage(const QString& inputPath);
    virtual QString outputPath(const QString& inputPath);
    virtual void savePackage(const ProcessedPackage& package, const QString& outputPath);
    virtual void reset();
    virtual void resetInput();

    /// How a run uses the file at an input's output path: a save that
    /// replaces what is there, a save that merges into it (it is read before
    /// it is saved), or no save through the template at all.
    enum class OutputUse { Replaces, MergesInto, None };
    virtual OutputUse outputUse() const;

    void logInfo(const QString& text) const;
    void logWarning(const QString& text) const;

    const QString& defaultOutputName() const { return m_defaultOutputName; }
    void setDefaultOutputName(const QString& name) { m_defaultOutputName = name; }

    Services* services() const { return m_services; }
    const Ptv::Core::UrlAliases& aliases() const { return m_aliases; }
    const Options& parsedOptions() const { return m_options; }

protected:
    /// Claims an output (a file or folder) for the input being processed:
    /// throws `KestruneSingleProcessingError` when an earlier input of this
    /// run wrote it already, or when it is another input of this run, so
    /// that no input's result or file is lost to a later input's.
    void claimOutput(const QString& output);
    /// Throws `KestruneSingleProcessingError` (the refusal `claimOutput`
    /// gives for another input) when the output is the input being
    /// processed: for a step whose result is a new package, which would
    /// replace its own input.
    void refuseCurrentInputAsOutput(const QString& output) const;
    /// The last input of this run whose output lies at the resolved path
    /// (as `OutputLock` resolves it) is done, saved, skipped or failed,
    /// and the output's lock is still held: a step that keeps what several
    /// inputs merge into one output saves it now, once. Called for
    /// outputs that are read before they are saved (see `outputUse`), also
    /// for those still open when the run stops. False when the output
    /// could not be completed (the step has said why).
    virtual bool outputDone(const QString& outputKey);
    /// The inputs of this run still to be done (the current one included)
    /// whose output lies at the resolved path, when the run locks it (see
    /// `outputUse`); 0 otherwise.
    int outputUsersLeft(const QString& outputKey) const;
    /// The value of an option, invalid when it is not set.
    QVariant option(const QString& name) const { return m_options.value(name); }
    bool hasOption(const QString& name) const { return m_options.contains(name); }
    bool flag(const QString& name) const { return m_options.value(name).toBool(); }

    /// Whether the output path's file is a package this run loaded (an
    /// input or one of their dependencies); the path as the package list
    /// names it goes to `package`.
    bool isLoadedPackage(const QString& output, QString* package = nullptr) const;
    /// Says, once for each output, that the run waits for another run that
    /// holds the output's lock.
    void tellWaiting(const QString& output);
    /// Notes the file at the path (links followed) as this run is about to
    /// read it, unless it was noted before: a save over it is refused once
    /// another file stands there or it was changed since (see
    /// `savePackage`), or where the look at it failed. One the run has
    /// `read` already is noted as it was when first opened to be read.
    void noteReadFile(const QString& path, bool read = false);

private:
    /// A file this run read, as it was then (or as this run saved it
    /// since); where the look at it failed, the message that names the
    /// reason ("cannot look at <path>: <reason>") and no identity.
    struct ReadFile
    {
        Ptv::Core::FileDoor::FileIdentity identity;
        QString cannotLook;
    };

    static KestruneSingleProcessingError outputIsInputError(const QString& output, const QString& input);
    /// Looks at the file at the key as it stands now; false where nothing
    /// is there (a look that failed is kept in `file` with its reason).
    static bool lookAtFile(const QString& key, ReadFile& file);
    /// Whether the file at the key is still the one read; where either
    /// look at it failed, false and `cannotLook` the message that names
    /// the reason, empty otherwise: a look that failed tells nothing of a
    /// change.
    static bool isAsRead(const QString& key, const ReadFile& read, QString& cannotLook);
    /// Whether a package stands at the key, whose lock a merge takes to
    /// read it; throws `KestruneProcessingError` with the reason where the
    /// look failed: a package taken for missing would be read unlocked.
    static bool standsToRead(const QString& key);
    /// Takes, before anything is read, the lock of every file the run
    /// saves over after reading it (an input saved in place, an output
    /// merged into), all together.
    void lockOutputsReadBeforeSaved(const QStringList& inputs);
    /// For a merge, once its inputs are loaded: takes the lock of every
    /// package loaded that it does not hold yet (the dependencies of its
    /// inputs), with those it holds, and throws `KestruneProcessingError`
    /// when a file it read is no longer as it read it (another run saved
    /// it meanwhile), so that what it refuses (a graph that would make the
    /// output depend on itself) is read from packages no other run saves
    /// until it is done.
    void holdLoadedPackages();
    /// Takes the locks of the files together, never waiting while holding
    /// one: the first `outputs` are the outputs' (`m_outputLocks`), the
    /// others those of files only read (`m_readLocks`).
    void takeLocks(const QStringList& keys, qsizetype outputs);
    /// Throws `KestruneSingleProcessingError` when the output of the input
    /// needs a lock that could not be taken: that input is skipped.
    void refuseUnlockedOutput(const QString& inputKey) const;
    /// The input is done (saved, skipped or failed): the outputs that no
    /// later input saves to are completed (`outputDone`) and their locks
    /// released. False when completing one failed.
    bool releaseOutputLock(const QString& inputKey);
    /// `outputDone`, its failure logged; false when it failed.
    bool completeOutput(const QString& outputKey);
    /// The inputs to process, each file once (by its canonical path).
    QStringList distinctInputs(const QStringList& inputs) const;

    Services* m_services;
    Ptv::Core::UrlAliases m_aliases;
    Options m_options;
    QString m_defaultOutputName;
    // Outputs of this run (resolved path to the input they came from), the
    // inputs of this run (resolved path to the input as given), and the
    // input being processed.
    QHash<QString, QString> m_claimedOutputs;
    QHash<QString, QString> m_runInputs;
    // Every package the loading read (resolved path to the path the
    // package list records).
    QHash<QString, QString> m_loadedPackages;
    // The files this run read, as they were then (by resolved path), or as
    // this run saved them since.
    QHash<QString, ReadFile> m_readFiles;
    QString m_currentInput;
    // The files this run said it waits for another run that saves them.
    QSet<QString> m_toldWaiting;
    // The locks held for the run (by resolved output path), with the
    // number of inputs still to save there; the locked output of each
    // input (by its canonical path).
    struct HeldLock
    {
        std::unique_ptr<OutputLock> lock;
        int users = 0;
    };
    std::map<QString, HeldLock> m_outputLocks;
    QHash<QString, QString> m_lockOfInput;
    // The locks of the packages a merge reads and does not save over (its
    // inputs, then the packages they depend on, see `holdLoadedPackages`), held
    // for the run: what it refuses or refers to is read from them (an
    // instance of an input's graph makes the output depend on the input and
    // on what the input depends on), and a merge that meets the run must not
    // save one of them meanwhile (each would find no cycle in what the
    // other had not saved yet).
    std::vector<std::unique_ptr<OutputLock>> m_readLocks;
    // The files of `m_readLocks`, in their order (resolved paths).
    QStringList m_readLockKeys;
};

} // namespace ProgramCommand
