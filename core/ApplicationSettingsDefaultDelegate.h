#pragma once

#include <QObject>

#include "core/ApplicationSettings.h"

namespace Ptv::Core {

class DefaultSettings;

/// The default source of settings and directories: one settings object over
/// Qt's native store (shared by every settings request) and directories
/// built from Qt's standard locations, the organisation and application
/// names and, for versions up to 6, the major version number.
class ApplicationSettingsDefaultDelegate : public QObject, public ApplicationSettings::IDelegate
{
public:
    ApplicationSettingsDefaultDelegate();
    ~ApplicationSettingsDefaultDelegate() override;

    QSharedPointer<ISettings> createSettings(const QString& name) override;
    QSharedPointer<ISettings> getApplicationSettings() override;
    QSharedPointer<ISettings> getDefaultSettings() override;
    QList<QSharedPointer<ISettings>> getAllSettings() override;
    QDir getApplicationDir() override;
    QDir getApplicationInstallDir() override;
    QDir getApplicationDataDir(int majorVersion, int minorVersion) override;
    QDir getApplicationDataDir() override;
    QDir getApplicationDocumentsDir() override;
    QDir getApplicationTempDir() override;
    QDir getApplicationCacheDir() override;

protected:
    /// Qt's writable location of the type; documents get the organisation
    /// and application names; a major version up to 6 adds its number.
    virtual QDir standardLocationDir(int type, const QString& organization, const QString& application,
                                     int majorVersion, int minorVersion);

private:
    QSharedPointer<DefaultSettings> settings;
};

} // namespace Ptv::Core
