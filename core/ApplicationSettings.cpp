/*
 * Questions about settings and standard folders go through Impl::ask to the current delegate,
 * which is made on the first question unless one was set or released before. File search and
 * temporary folders build on those answers: getSearchDirectories gives the folders, searchFile
 * walks them, and findFile and lookupFile differ only in what they log. Failures come back as null
 * pointers, empty lists, empty paths or a false `ok`, with a log line where a look or a creation
 * failed.
 */
#include "core/ApplicationSettings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <QCoreApplication>
#include <QFileInfo>

#include "core/ApplicationSettingsDefaultDelegate.h"
#include "core/FileDoorQt.h"
#include "core/FolderPath.h"
#include "core/ISettings.h"
#include "core/Log.h"
#include "core/PathStatus.h"

namespace Ptv::Core {

namespace {

const QString category = QStringLiteral("ApplicationSettings");

} // namespace

// The two fields together tell three states apart: pending with a null delegate (nothing asked
// yet), not pending with a delegate in use, and not pending with a null delegate (released). Only
// the first one makes the default delegate.
struct ApplicationSettings::Impl
{
    QSharedPointer<IDelegate> delegate;
    /// The default delegate opens the settings file: it is made on the
    /// first question, never for a process that asks none, and never again
    /// once a delegate was set or released.
    bool defaultPending = true;

    const QSharedPointer<IDelegate>& current()
    {
        // The flag is cleared before the delegate is built, so a question asked from inside its
        // constructor finds a null delegate and gets the fallback instead of starting a second
        // construction.
        if (defaultPending) {
            defaultPending = false;
            delegate = QSharedPointer<IDelegate>(new ApplicationSettingsDefaultDelegate());
        }
        return delegate;
    }

    /// The delegate's answer to `question`, or `fallback` without a
    /// delegate. The delegate is held for the call: it may replace or
    /// release itself from inside it.
    template <typename Answer, typename Question>
    Answer ask(Answer fallback, const Question& question)
    {
        const QSharedPointer<IDelegate> held = current();
        return held ? question(*held) : fallback;
    }
};

ApplicationSettings::ApplicationSettings()
    : d(std::make_unique<Impl>())
{
}

// Defaulted here and not in the header, because the unique_ptr can only delete an Impl whose
// definition is visible.
ApplicationSettings::~ApplicationSettings() = default;

ApplicationSettings& ApplicationSettings::instance()
{
    static ApplicationSettings settings;
    return settings;
}

void ApplicationSettings::setDelegate(const QSharedPointer<IDelegate>& delegate)
{
    d->defaultPending = false;
    d->delegate = delegate;
}

// Although const, this may make the default delegate: the constness stops at the pointer `d` and
// does not reach the Impl behind it.
QSharedPointer<ApplicationSettings::IDelegate> ApplicationSettings::delegate() const
{
    return d->current();
}

void ApplicationSettings::reset()
{
    // Without this, a reset before the first question would leave the default pending, and the
    // next question would bring a delegate back.
    d->defaultPending = false;
    d->delegate.reset();
}

QSharedPointer<ISettings> ApplicationSettings::getSettings()
{
    return createSettings(QString());
}

QSharedPointer<ISettings> ApplicationSettings::getUserPreferences()
{
    return createSettings(QStringLiteral("user_preferences"));
}

// The name is passed on as it is, and its meaning is the delegate's choice: the default delegate
// ignores it, so getSettings and getUserPreferences then answer the same object.
QSharedPointer<ISettings> ApplicationSettings::createSettings(const QString& name)
{
    return d->ask(QSharedPointer<ISettings>(), [&](IDelegate& delegate) { return delegate.createSettings(name); });
}

QSharedPointer<ISettings> ApplicationSettings::getApplicationSettings()
{
    return d->ask(QSharedPointer<ISettings>(), [](IDelegate& delegate) { return delegate.getApplicationSettings(); });
}

QSharedPointer<ISettings> ApplicationSettings::getDefaultSettings()
{
    return d->ask(QSharedPointer<ISettings>(), [](IDelegate& delegate) { return delegate.getDefaultSettings(); });
}

QList<QSharedPointer<ISettings>> ApplicationSettings::getAllSettings()
{
    return d->ask(QList<QSharedPointer<ISettings>>(), [](IDelegate& delegate) { return delegate.getAllSettings(); });
}

QList<QSharedPointer<ISettings>> ApplicationSettings::getAllSettingsReversed()
{
    // The list is this method's own copy, so reversing it in place leaves the order of the
    // delegate's list alone.
    QList<QSharedPointer<ISettings>> all = getAllSettings();
    std::reverse(all.begin(), all.end());
    return all;
}

// After a release, this and the other folder getters answer QDir(), which is the current folder
// and not an error value. A caller that creates something inside the answer has to check for that,
// as createUniqueTempDir does with isAbsolute.
QDir ApplicationSettings::getApplicationDir()
{
    return d->ask(QDir(), [](IDelegate& delegate) { return delegate.getApplicationDir(); });
}

QDir ApplicationSettings::getApplicationInstallDir()
{
    return d->ask(QDir(), [](IDelegate& delegate) { return delegate.getApplicationInstallDir(); });
}

QDir ApplicationSettings::getApplicationDataDir(int majorVersion, int minorVersion)
{
    return d->ask(QDir(), [&](IDelegate& delegate) { return delegate.getApplicationDataDir(majorVersion, minorVersion); });
}

QDir ApplicationSettings::getApplicationDataDir()
{
    return d->ask(QDir(), [](IDelegate& delegate) { return delegate.getApplicationDataDir(); });
}

QDir ApplicationSettings::getApplicationDocumentsDir()
{
    return d->ask(QDir(), [](IDelegate& delegate) { return delegate.getApplicationDocumentsDir(); });
}

QDir ApplicationSettings::getApplicationTempDir()
{
    return d->ask(QDir(), [](IDelegate& delegate) { return delegate.getApplicationTempDir(); });
}

QDir ApplicationSettings::getApplicationCacheDir()
{
    return d->ask(QDir(), [](IDelegate& delegate) { return delegate.getApplicationCacheDir(); });
}

// The order decides which file wins when both folders hold one of the same name. The file name
// plays no part in the choice of folders.
QList<QDir> ApplicationSettings::getSearchDirectories(const QString&)
{
    QList<QDir> directories;
    directories.append(getApplicationInstallDir());
    const QDir executableDir(QCoreApplication::applicationDirPath());
    // With the default delegate both folders are the executable's own, so the list has one entry
    // and a missing file is looked for once.
    if (!directories.contains(executableDir))
        directories.append(executableDir);
    return directories;
}

QString ApplicationSettings::lookupFile(const QString& fileName)
{
    QString cannotLook;
    const QString path = searchFile(fileName, cannotLook);
    if (!cannotLook.isEmpty())
        Log::warning(category, cannotLook);
    return path;
}

QString ApplicationSettings::findFile(const QString& fileName)
{
    QString cannotLook;
    const QString path = searchFile(fileName, cannotLook);
    // A failed look and a plain miss both give an empty path. The reason is tested first, so a
    // file that could not be looked for is not also reported as not found.
    if (!cannotLook.isEmpty())
        Log::warning(category, cannotLook);
    else if (path.isEmpty())
        Log::warning(category, QStringLiteral("File not found: %1").arg(fileName));
    return path;
}

// `cannotLook` is written only when a look fails, so callers must pass it in empty to tell that
// case from a miss.
QString ApplicationSettings::searchFile(const QString& fileName, QString& cannotLook)
{
    const QList<QDir> directories = getSearchDirectories(fileName);
    for (const QDir& directory : directories) {
        // An absolute file name comes back unchanged from absoluteFilePath, so the search folders
        // then have no influence on the path.
        const QString path = directory.absoluteFilePath(fileName);
        const Ptv::Core::PathStatus status(path);
        // The look uses the path as joined, and only the answer is cleaned: "/opt/app" with
        // "../share/x" is answered as "/opt/share/x". cleanPath works on the text alone and
        // resolves no links.
        if (status.exists())
            return QDir::cleanPath(path);
        if (!status.cannotLook().isEmpty()) {
            cannotLook = Ptv::Core::FileDoorQt::cannotLookAt(path, status.cannotLook());
            return QString();
        }
    }
    return QString();
}

QString ApplicationSettings::findExecutable(const QString& name)
{
    return findFile(name + QStringLiteral(".exe"));
}

QDir ApplicationSettings::getResourcesDir()
{
    const QString path = instance().findFile(QStringLiteral("resources"));
    // findFile has already logged its own warning at this point; this one adds that it was the
    // resources folder that is missing.
    if (path.isEmpty())
        Log::warning(category, QStringLiteral("Resources Path not found"));
    return QDir(path);
}

QDir ApplicationSettings::createUniqueTempDir(const QString& name, bool* ok)
{
    if (ok)
        *ok = false;
    // The delegate is asked once and the answer kept, so the check below and the path built from
    // it concern the same folder.
    const QDir tempDir = getApplicationTempDir();
    // Without a temporary directory (no system temporary folder) the
    // delegate answers an empty path, which stands for the current folder:
    // nothing is made there.
    if (tempDir.path().isEmpty() || !tempDir.isAbsolute()) {
        Log::warning(category, QStringLiteral("Fail to create temporary directory '%1': there is no temporary "
                                              "directory")
                                   .arg(name.isEmpty() ? QStringLiteral("tmp") : name));
        return tempDir;
    }
    // The number is appended straight to this stem: with "/tmp/x" and the name "job", the
    // candidates are "/tmp/x/job0", "/tmp/x/job1" and so on.
    const QString stem = tempDir.absoluteFilePath(name.isEmpty() ? QStringLiteral("tmp") : name);
    // The parent of the stem is made, not the stem itself. It has to exist because mkdir creates
    // one level only; a name such as "a/b" needs "a" made here as well.
    if (QString reason; !FolderPath::make(QFileInfo(stem).absolutePath(), &reason)) { // file door: settings-folder
        Log::warning(category, QStringLiteral("Fail to create temporary directory '%1': %2").arg(stem, reason));
        return QDir(stem);
    }
    for (quint64 number = 0;; ++number) {
        const QString path = stem + QString::number(number);
        // exists() follows links and is false for a link whose target is gone, so isSymLink is
        // needed to count such a name as taken.
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            continue;
        // mkdir fails on an existing folder: a folder made meanwhile by
        // someone else is never handed out as a fresh one.
        if (QDir().mkdir(path)) { // file door: settings-folder
            if (ok)
                *ok = true;
            return QDir(path);
        }
        // errno is saved at once, because the exists() call below makes system calls that may
        // overwrite it.
        const int error = errno;
        // If the name is taken now, someone else made it between the look and mkdir, and the next
        // number is tried. Any other failure, such as a folder that may not be written, would
        // repeat for each number, so the loop ends there with `ok` still false.
        if (QFileInfo(path).exists())
            continue;
        Log::warning(category, QStringLiteral("Fail to create temporary directory '%1': %2")
                                   .arg(path, QString::fromLocal8Bit(std::strerror(error))));
        return QDir(path);
    }
}

void ApplicationSettings::logDirectories()
{
    Log::info(category, QStringLiteral("ApplicationInstallDir: %1").arg(getApplicationInstallDir().absolutePath()));
    // The lookup may log warnings of its own, which then appear before the resources line.
    const QDir resources = getResourcesDir();
    Log::info(category, QStringLiteral("ApplicationResourceDir: %1").arg(resources.absolutePath()));
    Log::info(category,
              QStringLiteral("ApplicationDocumentsDir: %1").arg(getApplicationDocumentsDir().absolutePath()));
    const QStringList libraryPaths = QCoreApplication::libraryPaths();
    if (libraryPaths.isEmpty()) {
        Log::warning(category, QStringLiteral("No Plugins path found !"));
        return;
    }
    Log::info(category, QStringLiteral("Plugins Directories:"));
    for (const QString& path : libraryPaths)
        Log::info(category, QStringLiteral("   %1").arg(path));
}

} // namespace Ptv::Core
