#pragma once

#include <memory>

#include <QDir>
#include <QList>
#include <QSharedPointer>
#include <QString>

namespace Ptv::Core {

class ISettings;

/// Process-wide source of the application's settings objects and standard
/// directories (install, resources, documents, data, cache, temporary),
/// answered through a replaceable delegate. Logs under
/// "ApplicationSettings".
class ApplicationSettings
{
public:
    /// Where settings and directories come from.
    class IDelegate
    {
    public:
        virtual ~IDelegate() = default;
        virtual QSharedPointer<ISettings> createSettings(const QString& name) = 0;
        virtual QSharedPointer<ISettings> getApplicationSettings() = 0;
        virtual QSharedPointer<ISettings> getDefaultSettings() = 0;
        virtual QList<QSharedPointer<ISettings>> getAllSettings() = 0;
        virtual QDir getApplicationDir() = 0;
        virtual QDir getApplicationInstallDir() = 0;
        virtual QDir getApplicationDataDir(int majorVersion, int minorVersion) = 0;
        virtual QDir getApplicationDataDir() = 0;
        virtual QDir getApplicationDocumentsDir() = 0;
        virtual QDir getApplicationTempDir() = 0;
        virtual QDir getApplicationCacheDir() = 0;
    };

    ~ApplicationSettings();

    /// The process-wide object, created on first use; the default delegate
    /// (which opens the settings file) is made on the first question asked,
    /// unless a delegate was set or released before.
    static ApplicationSettings& instance();

    /// Replaces the delegate (null releases it, as `reset` does), also from
    /// inside a call of the delegate, which keeps it until the call returns.
    void setDelegate(const QSharedPointer<IDelegate>& delegate);
    QSharedPointer<IDelegate> delegate() const;

    QSharedPointer<ISettings> getSettings();
    QSharedPointer<ISettings> getUserPreferences();
    QSharedPointer<ISettings> createSettings(const QString& name);
    QSharedPointer<ISettings> getApplicationSettings();
    QSharedPointer<ISettings> getDefaultSettings();
    QList<QSharedPointer<ISettings>> getAllSettings();
    QList<QSharedPointer<ISettings>> getAllSettingsReversed();

    QDir getApplicationDir();
    QDir getApplicationInstallDir();
    QDir getApplicationDataDir(int majorVersion, int minorVersion);
    QDir getApplicationDataDir();
    QDir getApplicationDocumentsDir();
    QDir getApplicationTempDir();
    QDir getApplicationCacheDir();

    /// The folders searched for files: the install folder, then the
    /// executable's folder when it differs.
    QList<QDir> getSearchDirectories(const QString& fileName);
    /// Clean absolute path of the first match; empty with a warning.
    /// Where a folder's look fails (a failing disk, a folder that may not
    /// be searched) the search stops there, empty, with a warning that says
    /// why: a match in a later folder would be another file.
    QString findFile(const QString& fileName);
    /// findFile without the warning of no match (a failed look warns).
    QString lookupFile(const QString& fileName);
    /// findFile of the name followed by ".exe".
    QString findExecutable(const QString& name);
    /// The "resources" folder (the current directory when not found).
    static QDir getResourcesDir();

    /// A new folder named `name` (or "tmp") followed by the first free
    /// number, inside the temporary directory. `ok` (when given) tells
    /// whether it could be created; a failure is also logged.
    QDir createUniqueTempDir(const QString& name, bool* ok = nullptr);

    /// Logs the install, resources and documents folders and the plug-in
    /// paths.
    void logDirectories();

    /// Releases the delegate; only `instance` and `setDelegate` stay usable.
    void reset();

private:
    ApplicationSettings();
    /// The first match in the folders searched; empty where there is none,
    /// or where a look failed, `cannotLook` then saying why.
    QString searchFile(const QString& fileName, QString& cannotLook);

    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace Ptv::Core
