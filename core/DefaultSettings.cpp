#include "core/DefaultSettings.h"
#include "core/PathNames.h"
#include "core/PathStatus.h"
#include "core/UrlUtils.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <vector>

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

/// The folder of the settings file, held from the start of a save to its
/// end: the second names of the file are made, put back and removed in it,
/// whatever is put at its name meanwhile (a link to another folder keeps
/// that folder's files).
struct SettingsFolder
{
    FileDoor::Folder folder;
    std::string shown;

    /// Holds the folder of the file (an absolute path) when it is not held
    /// yet; false when it cannot be opened.
    bool hold(const QString& file)
    {
        if (folder.isOpen())
            return true;
        shown = FileTree::resolveThroughExisting(FileDoorQt::encodedPath(QFileInfo(file).absolutePath()));
        std::string reason;
        return folder.open(shown, reason);
    }
    static std::string nameOf(const QString& file) { return FileDoorQt::encodedPath(QFileInfo(file).fileName()); }
    void remove(const QString& file) const
    {
        std::string reason;
        FileDoor::removeFileBelow(folder, shown, nameOf(file), reason);
    }
};

/// A name beside the file, hidden and not taken yet. A save's own (`purpose`
/// null) bears the door's mark of a file a commit swapped out, with this
/// process's number, so that what a killed save left goes at the next save
/// into the folder once the process has ended, as the door's own do; one
/// that is to stay (named to the user) is of the purpose alone.
QString settingsSideName(const QString& file, const char* purpose, const std::string& mark = std::string())
{
    const QFileInfo info(file);
    if (!purpose)
        return info.dir().filePath(FileDoorQt::decodedPath(SaveTemporaries::markedName(
            mark.empty() ? SettingsFolder::nameOf(file) : mark, SaveTemporaries::SwapMark)));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = info.dir().filePath(QStringLiteral(".%1.%2-%3")
                                                     .arg(info.fileName(), QLatin1String(purpose))
                                                     .arg(QRandomGenerator::global()->generate(), 8, 16,
                                                          QLatin1Char('0')));
        if (!Ptv::Core::PathStatus(name).exists() && !Ptv::Core::PathStatus(name).isSymLink())
            return name;
    }
    return QString();
}

/// The mark of the second name a save keeps the file's earlier contents
/// under until it checked what QSettings wrote.
std::string keptMark(const QString& file)
{
    return SettingsFolder::nameOf(file) + ".keep";
}

/// Puts back the earlier contents a killed save kept (its process ended):
/// what QSettings wrote then was never checked, and may be cut short.
void restoreKilledSave(const SettingsFolder& held, const QString& file)
{
    std::vector<std::string> names;
    if (!FileDoor::namesBelow(held.folder, std::string(), names))
        return;
    const std::string prefix = "." + keptMark(file) + std::string(SaveTemporaries::SwapMark);
    for (const std::string& name : names) {
        const long process = name.rfind(prefix, 0) == 0 ? SaveTemporaries::processOf(name) : 0;
        if (process <= 0 || process == long(::getpid()) || ::kill(pid_t(process), 0) == 0 || errno != ESRCH)
            continue;
        std::string reason;
        if (FileDoor::renameOver(held.folder, held.shown, name, SettingsFolder::nameOf(file), reason)) {
            Log::warning(QStringLiteral("DefaultSettings"),
                         QStringLiteral("The settings file '%1' was put back as it was before a save that was cut short")
                             .arg(file));
            return;
        }
    }
}

/// A second name for the file's present contents in its folder held (a
/// hard link where the file system has them, else a copy); empty when
/// neither works.
QString keepSettingsContents(const SettingsFolder& held, const QString& file, const char* purpose,
                             const std::string& mark = std::string())
{
    const QString name = settingsSideName(file, purpose, mark);
    std::string reason;
    if (name.isEmpty()
        || FileDoor::addName(held.folder, held.shown, SettingsFolder::nameOf(file), SettingsFolder::nameOf(name), reason))
        return name;
    return QString();
}

/// Puts the kept contents back under the file's name, in one step where
/// the system allows it.
bool restoreSettingsContents(const SettingsFolder& held, const QString& kept, const QString& file)
{
    std::string reason;
    if (!FileDoor::renameOver(held.folder, held.shown, SettingsFolder::nameOf(kept), SettingsFolder::nameOf(file), reason))
        return false;
    // When the file was never replaced, both names are links to the one file
    // and the rename leaves both in place.
    held.remove(kept);
    return true;
}

/// What a save reads back of the file QSettings wrote, at most.
constexpr std::uint64_t MaxSettingsFileBytes = std::uint64_t(256) << 20;

/// QSettings writes the file itself, as a new file renamed over the old
/// one: the old file's permissions, owner, group and extended attributes
/// are not kept, and a read-only file is replaced like any other. So the
/// file it replaced, still at its second name `kept`, is put back, and the
/// contents QSettings wrote are saved over it by the door, with the door's
/// rules (a read-only file refused). False with the reason when the door
/// refuses or fails; `restored` tells whether the file it replaced is in
/// place again then.
bool saveWrittenThroughDoor(const SettingsFolder& held, const QString& kept, const QString& file, bool& restored,
                            std::string& reason)
{
    const std::string name = SettingsFolder::nameOf(file);
    std::string bytes;
    const bool read = FileDoor::readFileBelow(held.folder, held.shown, name, MaxSettingsFileBytes, bytes, reason);
    restored = restoreSettingsContents(held, kept, file);
    if (!read)
        return false;
    if (!restored) {
        reason = "the file it replaced cannot be put back";
        return false;
    }
    return FileDoor::writeFileBelow(held.folder, held.shown, name, bytes, reason);
}

/// The values set (or, empty, removed) since the last save, by their keys
/// from the top of the file: what a save must find in the file it wrote.
using PendingSettings = std::map<QString, std::optional<QVariant>>;

/// Whether what QSettings holds for the file (its cache, as just written)
/// is what a fresh read of the file finds, and the fresh read holds every
/// value set since the last save. (A file that QSettings wrote short is
/// read again by a QSettings of its path too, which then agrees with it:
/// the values set are what tells it.)
bool settingsFileHolds(const SettingsFolder& held, const QString& settingsPath, const QString& file,
                       QSettings::Format format, const PendingSettings& pending, const QString& kept)
{
    // A fresh read needs a name QSettings has no cache for.
    QTemporaryDir copies;
    QString fresh = keepSettingsContents(held, file, nullptr);
    const bool beside = !fresh.isEmpty();
    if (!beside && copies.isValid()) {
        fresh = copies.filePath(QStringLiteral("check"));
        if (!FileDoorQt::copyFile(file, fresh, FileDoor::Existing::Keep))
            fresh.clear();
    }
    if (fresh.isEmpty())
        return false;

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
    if (beside)
        held.remove(fresh);
    return same;
}

/// Whether QSettings keeps this store in a file that it rewrites whole.
bool isSettingsFileStore(const QSettings& settings)
{
    if (settings.format() != QSettings::NativeFormat)
        return settings.format() != QSettings::InvalidFormat;
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return true;
#else
    return false;
#endif
}

} // namespace

struct DefaultSettings::Impl
{
    std::unique_ptr<CheckedQSettings> settings;
    Format format = Automatic;
    /// Values were set or removed since the last save.
    bool changed = false;
    /// The last save could not be completed (the file was left as it was).
    bool saveFailed = false;
    /// What was set or removed since the last save.
    PendingSettings pending;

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

    void save();
};

void DefaultSettings::Impl::save()
{
    // QSettings rewrites a settings file through QSaveFile, whose commit
    // drops the failure of its last write (a full disk, a file-size limit):
    // a truncated file would replace the old one. So the old contents are
    // kept under a second name, and put back unless a fresh read of the new
    // file finds exactly what was written.
    if (!changed || !isSettingsFileStore(*settings)) {
        settings->sync();
        return;
    }
    changed = false;
    const PendingSettings intended = std::move(pending);
    pending.clear();
    const QString path = settings->fileName();
    const QFileInfo info(path);
    const QString file = info.exists() ? Ptv::Core::PathNames::canonical(path) : info.absoluteFilePath();
    const bool existed = QFileInfo(file).isFile();
    SettingsFolder held;
    // A save killed before it checked what QSettings wrote left the
    // earlier contents beside the file: they are put back first, and
    // QSettings, finding the file changed, writes its values over them.
    if (existed && held.hold(file))
        restoreKilledSave(held, file);
    const QString kept = existed && held.hold(file) ? keepSettingsContents(held, file, nullptr, keptMark(file)) : QString();

    // QSettings' status keeps its first error for good: the fresh read alone
    // decides. A folder QSettings made for the file is held once it is
    // there.
    settings->sync();
    held.hold(file);
    bool restored = !existed;
    std::string reason;
    if (settingsFileHolds(held, path, file, settings->format(), intended, kept)) {
        if (kept.isEmpty() || saveWrittenThroughDoor(held, kept, file, restored, reason)) {
            saveFailed = false;
            return;
        }
    } else if (!kept.isEmpty()) {
        restored = restoreSettingsContents(held, kept, file);
    } else if (!existed) {
        held.remove(file);
    }
    saveFailed = true;
    if (!reason.empty())
        Log::error(QStringLiteral("DefaultSettings"), FileDoorQt::decodedPath(reason));
    if (restored)
        Log::error(QStringLiteral("DefaultSettings"),
                   QStringLiteral("Could not save the settings file '%1'; it was left as it was").arg(path));
    else {
        // Named to the user: under a name no sweep takes, where one can be
        // given.
        QString previous = settingsSideName(file, "previous");
        std::string why;
        if (!previous.isEmpty()
            && FileDoor::addName(held.folder, held.shown, SettingsFolder::nameOf(kept), SettingsFolder::nameOf(previous), why))
            held.remove(kept);
        else
            previous.clear();
        Log::error(QStringLiteral("DefaultSettings"),
                   QStringLiteral("Could not save the settings file '%1'; its previous contents are in '%2'")
                       .arg(path, previous.isEmpty() ? kept : previous));
    }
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
    d->settings = std::make_unique<CheckedQSettings>(organization, application, parent);
    d->resolveAutomatic();
    d->watchAutomaticSaves();
}

DefaultSettings::DefaultSettings(const QString& fileName, Format format, QObject* parent)
    : d(std::make_unique<Impl>())
{
    d->settings = std::make_unique<CheckedQSettings>(normalizeFileName(fileName), qtFormat(format), parent);
    d->format = format;
    d->resolveAutomatic();
    d->watchAutomaticSaves();
}

DefaultSettings::DefaultSettings(QObject* parent)
    : d(std::make_unique<Impl>())
{
    d->settings = std::make_unique<CheckedQSettings>(parent);
    d->resolveAutomatic();
    d->watchAutomaticSaves();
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
