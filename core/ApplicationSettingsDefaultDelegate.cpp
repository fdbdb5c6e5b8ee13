/*
 * The constructor makes one DefaultSettings object and, for versions up to 6, opens a group on it
 * that stays open until the destructor; the settings requests all hand out that same object.
 * Folder requests mostly pass through standardLocationDir, which only builds a path. The data and
 * documents folders are also created on disk, when first asked for without version numbers. The
 * version and the names should be set before this object is made, since the group is chosen once,
 * in the constructor.
 */
#include "core/ApplicationSettingsDefaultDelegate.h"

#include <atomic>

#include <QCoreApplication>
#include <QStandardPaths>

#include "core/ApplicationVersion.h"
#include "core/DefaultSettings.h"
#include "core/TempFiles.h"

namespace Ptv::Core {

namespace {

// These flags belong to the process and not to a delegate, so a second delegate does not create
// the folders again.
std::atomic<bool> dataDirCreated{false};
std::atomic<bool> documentsDirCreated{false};

// exchange sets the flag and answers its former value in one step, so of several threads arriving
// together only one calls mkpath, which also makes missing parent folders.
void createOnce(std::atomic<bool>& flag, const QDir& dir)
{
    if (!flag.exchange(true))
        QDir::root().mkpath(dir.absolutePath()); // file door: default-settings-folder
}

} // namespace

ApplicationSettingsDefaultDelegate::ApplicationSettingsDefaultDelegate()
    : settings(QSharedPointer<DefaultSettings>::create(ApplicationVersion::organizationName(),
                                                       ApplicationVersion::applicationName()))
{
    const ApplicationVersion& version = ApplicationVersion::instance();
    const bool set = version.isSet();
    // Major 7 works without a group, while 5 opens "5_x" and 6 opens "6_x". A version that was
    // never set opens "0_x".
    if (set && version.major > 6)
        return;
    settings->beginGroup(QStringLiteral("%1_x").arg(set ? version.major : 0));
}

ApplicationSettingsDefaultDelegate::~ApplicationSettingsDefaultDelegate()
{
    // This must agree with the constructor's choice, so that endGroup is called only for a group
    // that was opened. An unset version has major 0 and passes the test, matching its "0_x" group.
    if (ApplicationVersion::instance().major <= 6)
        settings->endGroup();
    // This drops only the delegate's own reference; a caller that still holds the settings keeps
    // the object alive.
    settings.reset();
}

QSharedPointer<ISettings> ApplicationSettingsDefaultDelegate::createSettings(const QString&)
{
    return settings;
}

QSharedPointer<ISettings> ApplicationSettingsDefaultDelegate::getApplicationSettings()
{
    return settings;
}

QSharedPointer<ISettings> ApplicationSettingsDefaultDelegate::getDefaultSettings()
{
    return settings;
}

QList<QSharedPointer<ISettings>> ApplicationSettingsDefaultDelegate::getAllSettings()
{
    return {settings};
}

QDir ApplicationSettingsDefaultDelegate::getApplicationDir()
{
    return QDir(QCoreApplication::applicationDirPath());
}

QDir ApplicationSettingsDefaultDelegate::getApplicationInstallDir()
{
    return getApplicationDir();
}

// Only answers the path, so a caller can ask for another version's folder without creating it. The
// overload without numbers creates the running version's folder.
QDir ApplicationSettingsDefaultDelegate::getApplicationDataDir(int majorVersion, int minorVersion)
{
    return standardLocationDir(QStandardPaths::AppLocalDataLocation, ApplicationVersion::organizationName(),
                               ApplicationVersion::applicationName(), majorVersion, minorVersion);
}

QDir ApplicationSettingsDefaultDelegate::getApplicationDataDir()
{
    const ApplicationVersion& version = ApplicationVersion::instance();
    const QDir dir = getApplicationDataDir(version.major, version.minor);
    createOnce(dataDirCreated, dir);
    return dir;
}

QDir ApplicationSettingsDefaultDelegate::getApplicationDocumentsDir()
{
    const ApplicationVersion& version = ApplicationVersion::instance();
    const QDir dir = standardLocationDir(QStandardPaths::DocumentsLocation, ApplicationVersion::organizationName(),
                                         ApplicationVersion::applicationName(), version.major, version.minor);
    createOnce(documentsDirCreated, dir);
    return dir;
}

QDir ApplicationSettingsDefaultDelegate::getApplicationTempDir()
{
    return QDir(TempFiles::instance().createTempDir(QString()));
}

// Unlike the data and documents folders, this one is not created here.
QDir ApplicationSettingsDefaultDelegate::getApplicationCacheDir()
{
    const ApplicationVersion& version = ApplicationVersion::instance();
    return standardLocationDir(QStandardPaths::CacheLocation, ApplicationVersion::organizationName(),
                               ApplicationVersion::applicationName(), version.major, version.minor);
}

QDir ApplicationSettingsDefaultDelegate::standardLocationDir(int type, const QString& organization,
                                                             const QString& application, int majorVersion, int)
{
    QStringList parts;
    parts << QStandardPaths::writableLocation(QStandardPaths::StandardLocation(type));
    // Qt's data and cache locations already contain the organisation and application names, but
    // the documents folder is shared by all of a user's programs. With "/home/u/Documents", "Org",
    // "App" and major 6 the result is "/home/u/Documents/Org/App/6"; major 7 leaves out the last
    // part.
    if (type == QStandardPaths::DocumentsLocation)
        parts << organization << application;
    if (majorVersion <= 6)
        parts << QString::number(majorVersion);
    return QDir(parts.join(QLatin1Char('/')));
}

} // namespace Ptv::Core
