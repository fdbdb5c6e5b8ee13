#include "app/Services.h"

#include "core/ApplicationSettings.h"
#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/UrlAliasesMgr.h"
#include "data/DataModifierAsync.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"

using Ptv::Core::ComponentsTable;

Services::Services()
{
    registerServices();
}

Services::~Services()
{
    m_packagesList.reset();
    m_dependenciesDictionary.reset();
    m_dataNotifier.reset();

    ComponentsTable::Instance* record = ComponentsTable::instance();
    record->table.clear(&record->mutex);

    Ptv::Core::ApplicationSettings::instance().reset();
}

void Services::registerServices()
{
    ComponentsTable::Instance* table = ComponentsTable::instance();

    ComponentsTable::addComponent(table, new Ptv::Core::UrlAliasesMgr());
    ComponentsTable::addComponent(table, new Ptv::SceneLoad::SceneLoaderMgr({}));

    {
        const QSharedPointer<Ptv::Core::CommandManager> commandManager =
            ComponentsTable::addComponent(table, new Ptv::Core::CommandManager());
        ComponentsTable::addComponent(
            table, new Ptv::Data::DataModifierAsync(qSharedPointerCast<Ptv::Core::ICommandManager>(commandManager)));
    }

    m_dependenciesDictionary =
        ComponentsTable::addComponent(table, new Ptv::MVXDataControl::DependenciesDictionary());
    m_packagesList = ComponentsTable::addComponent(table, new Ptv::MVXDataControl::PackagesListManager());
    ComponentsTable::addComponent(table, new Ptv::MVXDataControl::MVXDataComponent(m_packagesList));
    m_dataNotifier = ComponentsTable::addComponent(table, new Ptv::MVXDataControl::DataNotifier());

    // Data messages of every loaded package reach the notifier's functors.
    m_dataNotifier->setRoot(m_packagesList->getRoot());
}
