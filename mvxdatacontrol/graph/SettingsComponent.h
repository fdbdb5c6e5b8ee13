#pragma once

#include <QObject>
#include <QSharedPointer>

namespace Ptv::Core {
class ISettings;
}

namespace Ptv::MVXDataControl {

/// The editing-settings service: an application that lets its users tune
/// graph editing registers one in the component table. While none is
/// registered (the console tool registers none) the graph preferences are
/// treated as off, whatever the settings files say: no conversion node is
/// offered and invalidation passes do not edit in context.
class SettingsComponent : public QObject
{
    Q_OBJECT

public:
    explicit SettingsComponent(QObject* parent = nullptr);
    ~SettingsComponent() override;

    /// The registered component, or null.
    static QSharedPointer<SettingsComponent> find();

    /// The application's "user_preferences" settings the preferences are
    /// read from (null when the application settings serve none).
    QSharedPointer<Ptv::Core::ISettings> getUserPreferences() const;
};

} // namespace Ptv::MVXDataControl
