/*
 * Looks the service up in the component table on each call and takes the preferences from the
 * application settings on each request, so the component itself holds no settings of its own.
 */
#include "mvxdatacontrol/graph/SettingsComponent.h"

#include "core/ApplicationSettings.h"
#include "core/ComponentsTable.h"
#include "core/ISettings.h"

namespace Ptv::MVXDataControl {

SettingsComponent::SettingsComponent(QObject* parent)
    : QObject(parent)
{
}

SettingsComponent::~SettingsComponent() = default;

QSharedPointer<SettingsComponent> SettingsComponent::find()
{
    return Ptv::Core::ComponentsTable::getComponent<SettingsComponent>();
}

QSharedPointer<Ptv::Core::ISettings> SettingsComponent::getUserPreferences() const
{
    return Ptv::Core::ApplicationSettings::instance().getUserPreferences();
}

} // namespace Ptv::MVXDataControl
