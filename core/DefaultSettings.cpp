#include "core/DefaultSettings.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/UrlUtils.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QEvent>
#include <QFileInfo>
#include <QDateTime>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <functional>
#include <map>
#include <optional>

#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileTree.h"
#include "core/SaveTemporaries.h"
#include "core/Log.h"
#include "core/OutputFile.h"
#include "core/XmlSettingsFile.h"

namespace Ptv::Core {

namespace {

/// QSettings whose own writes (the automatic ones, on the event loop) go
/// through the owner's checked save as well.
class CheckedQSettings : public QSettings
{
public:
    using QSettings::QSettings;
    std::function<void()> checkedSync;

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest && checkedSync) {
            checkedSync();
            return true;
        }
        return QSettings::event(event);
    }
};

/// The folder of the settings file, held while a save looks for what a
/// killed save of an earlier build left there and puts it back, whatever
/// is put at its name meanwhile.
struct SettingsFolder
{
    FileDoor::Folder folder;
    std::string shown;

    /// Holds the folder of the file (an absolute path) when it is not held
    /// yet; false with the reason when it cannot be opened.
    bool hold(const QString& file, std::string& reason)
    {
        if (folder.isOpen())
            return true;
        shown = FileTree::resolveThroughExisting(FileDoorQt::encodedPath(QFileInfo(file).absolutePath()));
        return folder.open(shown, reason);
    }
    static std::string nameOf(const QString& file) { return FileDoorQt::encodedPath(QFileInfo(file).fileName()); }
};

/// The mark of the second name a save of earlier builds kept the file's
/// earlier contents under while QSettings wrote the file itself.
std::string keptMark(const QString& file)
{
    return SettingsFolder::nameOf(file) + ".keep";
}

/// Puts back the earlier contents a killed save of an earlier build kept
/// (its process ended): what QSettings wrote then was never checked, and
/// may be cut short. False with the reason where the folder cannot be
/// listed or the contents cannot be put back: a later save would put them
/// back over this one.
bool restoreKilledSave(const SettingsFolder& held, const QString& file, std::string& reason)
{
    std::vector<std::string> names;
    if (!FileDoor::namesBelow(held.folder, std::string(), names)) {
        reason = FileDoor::cannotLookAt(held.shown, std::strerror(errno));
        return false;
    }
    const std::string prefix = "." + keptMark(file) + std::string(SaveTemporaries::SwapMark);
    for (const std::string& name : names) {
        const long process = name.rfind(prefix, 0) == 0 ? SaveTemporaries::processOf(name) : 0;
        if (process <= 0 || process == long(::getpid()) || ::kill(pid_t(process), 0) == 0 || errno != ESRCH)
            continue;
        // Not put back, it would be by a later save, over this one.
        if (!FileDoor::renameOver(held.folder, held.shown, name, SettingsFolder::nameOf(file), reason))
            return false;
        Log::warning(QStringLiteral("DefaultSettings"),
                     QStringLiteral("The settings file '%1' was put back as it was before a save that was cut short")
                         .arg(file));
        return true;
    }
    return true;
}

/// What a save reads of the settings file and of what QSettings wrote, at
/// most.
constexpr std::uint64_t MaxSettingsFileBytes = std::uint64_t(256) << 20;

/// The names of the private folders of working copies in the system's
/// temporary folder begin with this, the process's number and a "-".
constexpr char WorkFolderPrefix[] = "kestrune-settings-";

/// Removes the private folders of working copies that processes which have
/// ended left in the temporary folder (killed, or their removal failed):
/// only folders of this user, never through a link.
void removeEndedWorkFolders(const QString& temporary)
{
    FileDoor::Folder folder;
    std::string reason;
    const std::string shown = FileDoorQt::encodedPath(temporary);
    std::vector<std::string> names;
    if (!folder.open(shown, reason) || !FileDoor::namesBelow(folder, std::string(), names))
        return;
    const std::string prefix = WorkFolderPrefix;
    for (const std::string& name : names) {
        if (name.rfind(prefix, 0) != 0)
            continue;
        const std::size_t end = name.find('-', prefix.size());
        if (end == std::string::npos || end == prefix.size()
            || name.find_first_not_of("0123456789", prefix.size()) != end || end - prefix.size() > 9)
            continue;
        const long process = std::stol(name.substr(prefix.size(), end - prefix.size()));
        struct stat entry {};
        if (process <= 0 || process == long(::getpid()) || ::kill(pid_t(process), 0) == 0 || errno != ESRCH
            || ::fstatat(folder.descriptor(), name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(entry.st_mode)
            || entry.st_uid != ::geteuid())
            continue;
        FileTree::remove(folder, shown, name, reason);
    }
}

/// The settings files of the working copies in use, by the copies' paths.
struct WorkingCopies
{
    QMutex lock;
    QHash<QString, QString> files;

    static WorkingCopies& instance()
    {
        // Kept until exit: settings held by other statics end after it.
        static auto* copies = new WorkingCopies();
        return *copies;
    }
};

/// Writes the bytes as a new file `name` in the private folder (what stood
/// there removed first, whatever its permissions); false with the reason.
bool writePrivateFile(const QString& folder, const QString& name, const std::string& bytes, std::string& reason)
{
    const std::string at = FileDoorQt::encodedPath(folder);
    const std::string relative = FileDoorQt::encodedPath(name);
    if (FileDoor::removeFileBelow(at, relative, reason) == FileDoor::Below::Failed)
        return false;
    return FileDoor::writeFile(at + "/" + relative, bytes, reason);
}

/// The values set (or, empty, removed) since the last save, by their keys
/// from the top of the file: what a save must find in the file it wrote.
using PendingSettings = std::map<QString, std::optional<QVariant>>;

/// Whether what QSettings holds for its working copy (its cache, as just
/// written) is what a fresh read of the bytes it wrote (`fresh`, a copy of
/// them under another name, which QSettings has no cache for) finds, and
/// the fresh read holds every value set since the last save and every key
/// of the file's earlier contents (`kept`, when it existed) not removed
/// since. (A file that QSettings wrote short is read again by a QSettings
/// of its path too, which then agrees with it: the values set are what
/// tells it.)
bool settingsFileHolds(const QString& settingsPath, const QString& fresh, QSettings::Format format,
                       const PendingSettings& pending, const QString& kept)
{
    bool same = false;
    {
        const QSettings intended(settingsPath, format);
        const QSettings written(fresh, format);
        QStringList keys = intended.allKeys();
        QStringList found = written.allKeys();
        keys.sort();
        found.sort();
        same = written.status() == QSettings::NoError && keys == found;
        for (qsizetype i = 0; same && i < keys.size(); ++i) {
            const QVariant a = intended.value(keys.at(i));
            const QVariant b = written.value(keys.at(i));
            same = a == b || a.toString() == b.toString();
        }
        for (auto change = pending.begin(); same && change != pending.end(); ++change) {
            if (!change->second) {
                same = !written.contains(change->first);
                continue;
            }
            const QVariant b = written.value(change->first);
            same = b.isValid() && (*change->second == b || change->second->toString() == b.toString());
        }
        // Every key the file held before the save and that was not removed
        // since is there still: a read of the file that failed unseen (as
        // QSettings takes a file it cannot look at for an empty one) would
        // otherwise write the new values alone over the others.
        if (same && !kept.isEmpty()) {
            const QSettings before(kept, format);
            const QStringList earlier = before.allKeys();
            for (qsizetype i = 0; same && i < earlier.size(); ++i) {
                const QString& key = earlier.at(i);
                bool removed = false;
                for (const auto& [changed, value] : pending)
                    removed = removed || (!value && (key == changed || key.startsWith(changed + QLatin1Char('/'))));
                same = removed || written.contains(key);
            }
        }
    }
    return same;
}

/// Whether QSettings keeps its native store in a file that it rewrites
/// whole.
constexpr bool isNativeFileStore()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return true;
#else
    return false;
#endif
}

/// Whether QSettings keeps this store in a file that it rewrites whole.
bool isSettingsFileStore(const QSettings& settings)
{
    if (settings.format() != QSettings::NativeFormat)
        return settings.format() != QSettings::InvalidFormat;
    return isNativeFileStore();
}

} // namespace

struct DefaultSettings::Impl
{
    /// The private folder of the working copy that QSettings reads and
    /// writes in place of the settings file (none for a store that is no
    /// file): QSettings never writes the user's file itself.
    std::unique_ptr<QTemporaryDir> work; // file door: settings-working-folder
    /// That folder, held from its making: it goes through the door's
    /// removal (never Qt's, which follows a link put at its name), emptied
    /// whatever stands at its name by then.
    FileDoor::Folder workFolder;
    /// Declared after `work`: QSettings' own last write, at its end, goes
    /// to the working copy before the folder goes.
    std::unique_ptr<CheckedQSettings> settings;
    /// The settings file (absolute), for a file store.
    QString target;
    Format format = Automatic;
    /// Values were set or removed since the last save.
    bool changed = false;
    /// The last save could not be completed (the file was left as it was).
    bool saveFailed = false;
    /// What was set or removed since the last save.
    PendingSettings pending;

    /// Reads and writes the settings file through a working copy.
    void open(const QString& file, QSettings::Format format, QObject* parent);
    ~Impl();

    QString keyFromTop(const QString& key) const
    {
        const QString group = settings->group();
        return group.isEmpty() ? key : group + QLatin1Char('/') + key;
    }

    void resolveAutomatic()
    {
        if (format != Automatic)
            return;
        if (settings->format() == QSettings::NativeFormat)
            format = Native;
        else if (settings->format() == QSettings::IniFormat)
            format = Ini;
    }

    void watchAutomaticSaves()
    {
        settings->checkedSync = [this] { save(); };
    }

    /// The working copy's name in the private folder.
    static QString workingName() { return QStringLiteral("settings"); }
    QString workingPath() const { return work->filePath(workingName()); }
    /// Makes the working copy hold the bytes (no file when `exists` is
    /// false), so that QSettings' next sync reads them: its look at a file
    /// is its size and time of change, which a new file of the same size
    /// written in the same millisecond would not change.
    bool setWorkingCopy(const std::string& bytes, bool exists, std::string& reason);
    /// The settings file's present contents (empty and `exists` false when
    /// there is none) given to the working copy; false with the reason.
    bool loadWorkingCopy(std::string& bytes, bool& exists, std::string& reason);

    void save();
    /// The checked save of what was changed, the file's contents being
    /// read anew; false with the reason (the file left as it was).
    bool saveChanges(const PendingSettings& intended, std::string& reason);
};

void DefaultSettings::Impl::open(const QString& file, QSettings::Format format, QObject* parent)
{
    target = QFileInfo(file).absoluteFilePath();
    removeEndedWorkFolders(QDir::tempPath());
    work = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()) // file door: settings-working-folder
                                               .filePath(QLatin1String(WorkFolderPrefix)
                                                         + QString::number(::getpid()) + QStringLiteral("-XXXXXX")));
    if (work->isValid()) {
        work->setAutoRemove(false);
        std::string ignored;
        workFolder.open(FileDoorQt::encodedPath(work->path()), ignored);
        QMutexLocker locked(&WorkingCopies::instance().lock);
        WorkingCopies::instance().files.insert(workingPath(), target);
    }
    std::string bytes;
    bool exists = false;
    std::string reason;
    if (!work->isValid())
        reason = "no private folder for the working copy of " + FileDoorQt::encodedPath(target) + " can be made in "
                 + FileDoorQt::encodedPath(QDir::tempPath());
    if (!work->isValid() || !loadWorkingCopy(bytes, exists, reason))
        Log::error(QStringLiteral("DefaultSettings"), FileDoorQt::decodedPath(reason));
    settings = std::make_unique<CheckedQSettings>(workingPath(), format, parent);
}

DefaultSettings::Impl::~Impl()
{
    // QSettings' last write goes to the working copy, then the copy goes.
    settings.reset();
    if (work && work->isValid()) {
        {
            QMutexLocker locked(&WorkingCopies::instance().lock);
            WorkingCopies::instance().files.remove(workingPath());
        }
        // A folder that could not be held stays for the sweep of ended
        // working folders (see removeEndedWorkFolders).
        std::string reason;
        if (workFolder.isOpen() && !FileTree::remove(workFolder, FileDoorQt::encodedPath(work->path()), reason))
            Log::error(QStringLiteral("DefaultSettings"), FileDoorQt::decodedPath(reason));
    }
}

bool DefaultSettings::Impl::setWorkingCopy(const std::string& bytes, bool exists, std::string& reason)
{
    const QString path = workingPath();
    const QFileInfo before(path);
    const bool was = before.exists();
    const QDateTime changedBefore = was ? before.lastModified() : QDateTime();
    std::string present;
    std::string why;
    if (was == exists && (!exists || (FileDoor::readFile(FileDoorQt::encodedPath(path), MaxSettingsFileBytes, present, why)
                                      && present == bytes)))
        return true;
    if (!exists)
        return FileDoor::removeFileBelow(FileDoorQt::encodedPath(work->path()), FileDoorQt::encodedPath(workingName()),
                                         reason)
               != FileDoor::Below::Failed;
    if (!writePrivateFile(work->path(), workingName(), bytes, reason))
        return false;
    QFileInfo after(path);
    if (was && after.size() == before.size() && after.lastModified() == changedBefore) {
        // A time of change a second apart from the one QSettings saw.
        const std::int64_t seconds = changedBefore.toSecsSinceEpoch() + 1;
        const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        if (::utimensat(AT_FDCWD, FileDoorQt::encodedPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) { // file door: settings-working-time
            reason = "cannot set the time of change of " + FileDoorQt::encodedPath(path);
            return false;
        }
    }
    return true;
}

bool DefaultSettings::Impl::loadWorkingCopy(std::string& bytes, bool& exists, std::string& reason)
{
    bytes.clear();
    const std::string file = FileDoorQt::encodedPath(target);
    exists = FileDoor::kindOf(file) != FileDoor::Kind::Missing;
    if (exists && !FileDoor::readFile(file, MaxSettingsFileBytes, bytes, reason))
        return false;
    return setWorkingCopy(bytes, exists, reason);
}

void DefaultSettings::Impl::save()
{
    if (!work) {
        settings->sync();
        return;
    }
    if (!changed) {
        // A sync reads the file anew.
        std::string bytes;
        bool exists = false;
        std::string reason;
        if (loadWorkingCopy(bytes, exists, reason))
            settings->sync();
        else
            Log::error(QStringLiteral("DefaultSettings"), FileDoorQt::decodedPath(reason));
        return;
    }
    changed = false;
    const PendingSettings intended = std::move(pending);
    pending.clear();
    std::string reason;
    saveFailed = !saveChanges(intended, reason);
    if (!saveFailed)
        return;
    if (!reason.empty())
        Log::error(QStringLiteral("DefaultSettings"), FileDoorQt::decodedPath(reason));
    Log::error(QStringLiteral("DefaultSettings"),
               QStringLiteral("Could not save the settings file '%1'; it was left as it was").arg(target));
}

bool DefaultSettings::Impl::saveChanges(const PendingSettings& intended, std::string& reason)
{
    // QSettings writes its working copy through QSaveFile, whose commit
    // drops the failure of its last write (a full disk, a file-size limit),
    // and which puts a file of no permissions in place where its look at
    // the file it replaces fails. So QSettings writes only the private
    // working copy, given the file's present contents first (with which it
    // merges what was changed); what it wrote is checked by a fresh read,
    // and then saved over the file by the door, with the door's rules: the
    // file's permissions, owner, group and extended attributes kept, a
    // read-only file refused, the old file or the whole new one in place
    // wherever the save stops.
    if (!work->isValid()) {
        reason = "no private folder for the working copy of " + FileDoorQt::encodedPath(target);
        return false;
    }
    const std::string file = FileDoorQt::encodedPath(target);
    // A save of an earlier build killed before it checked what QSettings
    // wrote left the earlier contents beside the file: they are put back
    // first. A file or a folder that cannot be looked at may hold them.
    const PathStatus status(target);
    const QString canonical = status.exists() ? Ptv::Core::PathNames::canonical(target) : target;
    if (canonical.isEmpty()) {
        reason = FileDoor::cannotLookAt(file, std::strerror(errno));
        return false;
    }
    const PathStatus found = status.exists() ? PathStatus(canonical) : status;
    if (!found.cannotLook().isEmpty()) {
        reason = FileDoor::cannotLookAt(FileDoorQt::encodedPath(canonical), FileDoorQt::encodedPath(found.cannotLook()));
        return false;
    }
    SettingsFolder held;
    if (found.isFile() && (!held.hold(canonical, reason) || !restoreKilledSave(held, canonical, reason)))
        return false;

    // The folder of a new file is made (and taken back when the save
    // fails).
    FileDoor::MadeFolders made;
    std::string resolved;
    const std::string parent = FileDoorQt::encodedPath(QFileInfo(target).absolutePath());
    if (!FileDoor::resolveSaveTarget(file, resolved, reason)) {
        FileDoor::Folder folder;
        if (!folder.make(parent, made, reason))
            return false;
    }
    const QString kept = work->filePath(QStringLiteral("before"));
    const QString fresh = work->filePath(QStringLiteral("check"));
    OutputFile out;
    std::string before;
    std::string written;
    // Only the file found at the open is replaced: its contents are what
    // the working copy is given. QSettings' status keeps its first error
    // for good: the fresh read of what it wrote alone decides.
    const bool saved = out.open(file, reason)
                       && (!out.replacesAFile()
                           || (FileDoor::readFile(out.target(), MaxSettingsFileBytes, before, reason)
                               && writePrivateFile(work->path(), QStringLiteral("before"), before, reason)))
                       && setWorkingCopy(before, out.replacesAFile(), reason) && (settings->sync(), true)
                       && FileDoor::readFile(FileDoorQt::encodedPath(workingPath()), MaxSettingsFileBytes, written, reason)
                       && writePrivateFile(work->path(), QStringLiteral("check"), written, reason)
                       && (settingsFileHolds(workingPath(), fresh, settings->format(), intended,
                                             out.replacesAFile() ? kept : QString())
                           || (reason = "what was written of " + file + " does not hold the values set", false))
                       && (out.write(written) || (reason = out.failure(), false)) && out.commit(reason);
    if (!saved) {
        out.discard();
        FileDoor::removeMadeFolders(parent, made);
    }
    for (const QString& name : {QStringLiteral("before"), QStringLiteral("check")}) {
        std::string why;
        FileDoor::removeFileBelow(FileDoorQt::encodedPath(work->path()), FileDoorQt::encodedPath(name), why);
    }
    return saved;
}

namespace {

QSettings::Format qtFormat(DefaultSettings::Format format)
{
    switch (format) {
    case DefaultSettings::Native:
        return QSettings::NativeFormat;
    case DefaultSettings::Ini:
        return QSettings::IniFormat;
    case DefaultSettings::Xml:
        return XmlSettingsFile::xmlFormat();
    default:
        return QSettings::InvalidFormat;
    }
}

} // namespace

DefaultSettings::DefaultSettings(const QString& organization, const QString& application, QObject* parent)
    : d(std::make_unique<Impl>())
{
    // Where QSettings keeps the store (it reads it, and writes nothing).
    const QSettings probe(organization, application);
    if (isSettingsFileStore(probe))
        d->open(probe.fileName(), probe.format(), parent);
    else
        d->settings = std::make_unique<CheckedQSettings>(organization, application, parent);
    d->resolveAutomatic();
    d->watchAutomaticSaves();
}

DefaultSettings::DefaultSettings(const QString& fileName, Format format, QObject* parent)
    : d(std::make_unique<Impl>())
{
    const QSettings::Format qt = qtFormat(format);
    if (qt != QSettings::InvalidFormat && (qt != QSettings::NativeFormat || isNativeFileStore()))
        d->open(normalizeFileName(fileName), qt, parent);
    else
        d->settings = std::make_unique<CheckedQSettings>(normalizeFileName(fileName), qt, parent);
    d->format = format;
    d->resolveAutomatic();
    d->watchAutomaticSaves();
}

DefaultSettings::DefaultSettings(QObject* parent)
    : d(std::make_unique<Impl>())
{
    const QSettings probe;
    if (isSettingsFileStore(probe))
        d->open(probe.fileName(), probe.format(), parent);
    else
        d->settings = std::make_unique<CheckedQSettings>(parent);
    d->resolveAutomatic();
    d->watchAutomaticSaves();
}

QString DefaultSettings::shownFileName(const QString& path)
{
    QMutexLocker locked(&WorkingCopies::instance().lock);
    return WorkingCopies::instance().files.value(path, path);
}

DefaultSettings::~DefaultSettings()
{
    // Saved here, checked, rather than unchecked by QSettings' destructor.
    if (d->changed)
        d->save();
}

QString DefaultSettings::normalizeFileName(const QString& fileName)
{
    if (fileName.isEmpty())
        return fileName;
    QString name = fileName;
    const QUrl url(fileName, QUrl::TolerantMode);
    if (url.isLocalFile())
        name = Ptv::Core::UrlUtils::localFile(url);
    return QFileInfo(name).absoluteFilePath();
}

void DefaultSettings::beginGroup(const QString& prefix)
{
    d->settings->beginGroup(prefix);
}

void DefaultSettings::endGroup()
{
    d->settings->endGroup();
}

QString DefaultSettings::group() const
{
    return d->settings->group();
}

int DefaultSettings::beginReadArray(const QString& prefix)
{
    return d->settings->beginReadArray(prefix);
}

void DefaultSettings::beginWriteArray(const QString& prefix, int size)
{
    d->settings->beginWriteArray(prefix, size);
}

void DefaultSettings::endArray()
{
    d->settings->endArray();
}

void DefaultSettings::setArrayIndex(int index)
{
    d->settings->setArrayIndex(index);
}

QStringList DefaultSettings::allKeys() const
{
    return d->settings->allKeys();
}

QStringList DefaultSettings::childKeys() const
{
    return d->settings->childKeys();
}

QStringList DefaultSettings::childGroups() const
{
    return d->settings->childGroups();
}

void DefaultSettings::setValue(const QString& key, const QVariant& value)
{
    d->settings->setValue(key, value);
    d->pending[d->keyFromTop(key)] = value;
    d->changed = true;
}

QVariant DefaultSettings::value(const QString& key, const QVariant& defaultValue) const
{
    return d->settings->value(key, defaultValue);
}

void DefaultSettings::remove(const QString& key)
{
    d->settings->remove(key);
    d->pending[d->keyFromTop(key)] = std::nullopt;
    d->changed = true;
}

bool DefaultSettings::contains(const QString& key) const
{
    return d->settings->contains(key);
}

void DefaultSettings::sync()
{
    d->save();
}

QString DefaultSettings::fileName() const
{
    if (d->work)
        return d->target;
    return QFileInfo(d->settings->fileName()).absoluteFilePath();
}

bool DefaultSettings::isCaseSensitive() const
{
    return d->format != Xml;
}

DefaultSettings::Format DefaultSettings::format() const
{
    return d->format;
}

QSettings::Status DefaultSettings::status() const
{
    if (d->saveFailed)
        return QSettings::AccessError;
    return d->settings->status();
}

QString DefaultSettings::formatExtension(Format format)
{
    switch (format) {
    case Ini:
        return QStringLiteral("ini");
    case Xml:
        return QStringLiteral("xml");
    default:
        return QString();
    }
}

} // namespace Ptv::Core
