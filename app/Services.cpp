/*
 * Builds the framework services the tool needs and puts each into the process-wide component
 * table, where code without a Services object can look it up by type. The constructor does all the
 * wiring: services that others are built from go in first, the data notifier gets its behaviour
 * factories, and only then is it attached to the root of the package list. Four services are also
 * kept as shared pointers for direct use. The destructor lets go of those, empties the table and
 * resets the application settings, in that order, so a second Services object alive at the same
 * time would lose its components.
 */
#include "app/Services.h"

#include "core/ApplicationSettings.h"
#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/UrlAliasesMgr.h"
#include "data/DataModifierAsync.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mdldatacontrol/MDLResources.h"
#include "moduledatacontrol/MDLGraphIsAliveChangeNotifier.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/behavior/DependencyManager.h"
#include "mvxdatacontrol/behavior/RetrieveCompFilterDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInputBridgeDependency.h"
#include "mvxdatacontrol/behavior/RetrieveCompInstanceDependency.h"
#include "mvxdatacontrol/behavior/RetrieveFunctionInstanceDependency.h"
#include "mvxdatacontrol/behavior/SyncCompInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionInstance.h"
#include "mvxdatacontrol/behavior/SyncFunctionType.h"
#include "mvxdatacontrol/behavior/SyncGraphPrimaryInput.h"
#include "mvxdatacontrol/behavior/SyncGraphRootOutput.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/io/DataDynamicFactory.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/io/DataStaticFactory.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"

#include <functional>

using Ptv::Core::ComponentsTable;

namespace {

/// Appends the behaviour factories to the notifier: the synchronisation
/// behaviours, then the dependency retrievals, each of which receives the
/// registered dependencies dictionary.
void addBehaviourFactories(Ptv::MVXDataControl::DataNotifier& notifier)
{
    using namespace Ptv::MVXDataControl;
    using namespace Ptv::MVXDataControl::Behavior;
    notifier.addFunctor(new DataDynamicFactory<SyncCompInstance>());
    notifier.addFunctor(new DataDynamicFactory<SyncFunctionInstance>());
    notifier.addFunctor(new DataStaticFactory<SyncGraphRootOutput>());
    notifier.addFunctor(new DataStaticFactory<SyncFunctionType>());
    notifier.addFunctor(new DataStaticFactory<SyncGraphPrimaryInput>());

    // Looked up in the component table, not passed in, so registerServices has to add the
    // dictionary before it calls this function.
    const QSharedPointer<DependenciesDictionary> dictionary =
        ComponentsTable::getComponent<DependenciesDictionary>();
    // The capture is a shared pointer by value: each copy of this function keeps the dictionary
    // alive, even after Services has reset its own pointer. All four retrieval factories below get
    // the same function and so the same dictionary.
    const std::function<void(DependenciesDictionary::RetrieveDependency*)> giveDictionary =
        [dictionary](DependenciesDictionary::RetrieveDependency* behaviour) {
            behaviour->setDependenciesDictionary(dictionary);
        };
    notifier.addFunctor(new DataDynamicFactory<RetrieveCompFilterDependency>(giveDictionary));
    notifier.addFunctor(new DataDynamicFactory<RetrieveCompInputBridgeDependency>(giveDictionary));
    notifier.addFunctor(new DataDynamicFactory<RetrieveCompInstanceDependency>(giveDictionary));
    notifier.addFunctor(new DataDynamicFactory<RetrieveFunctionInstanceDependency>(giveDictionary));
}

} // namespace

Services::Services()
{
    registerServices();
}

Services::~Services()
{
    // These resets drop only this object's references. The manager was built from the list and the
    // dictionary, and the table has its own hold on all four, so an object may well live on until
    // the table is cleared below.
    m_packagesList.reset();
    m_dependencyManager.reset();
    m_dependenciesDictionary.reset();
    m_dataNotifier.reset();

    ComponentsTable::Instance* record = ComponentsTable::instance();
    // Whoever still has a shared pointer to a component keeps it alive past this point; it can
    // then no longer be found through the table.
    record->table.clear(&record->mutex);

    // Last, so that a component destroyed by the clearing above still meets the settings as they
    // were during the run.
    Ptv::Core::ApplicationSettings::instance().reset();
}

void Services::registerServices()
{
    ComponentsTable::Instance* table = ComponentsTable::instance();

    ComponentsTable::addComponent(table, new Ptv::Core::UrlAliasesMgr());
    ComponentsTable::addComponent(table, new Ptv::SceneLoad::SceneLoaderMgr({}));

    {
        // The asynchronous modifier is built on the command manager, so the manager comes first.
        // The cast shares its reference count, and the local pointer ends with this block.
        const QSharedPointer<Ptv::Core::CommandManager> commandManager =
            ComponentsTable::addComponent(table, new Ptv::Core::CommandManager());
        ComponentsTable::addComponent(
            table, new Ptv::Data::DataModifierAsync(qSharedPointerCast<Ptv::Core::ICommandManager>(commandManager)));
    }

    m_dependenciesDictionary =
        ComponentsTable::addComponent(table, new Ptv::MVXDataControl::DependenciesDictionary());
    m_packagesList = ComponentsTable::addComponent(table, new Ptv::MVXDataControl::PackagesListManager());
    // Takes the dictionary and the package list in its constructor: both lines above have to run
    // before this one.
    m_dependencyManager = ComponentsTable::addComponent(
        table, new Ptv::MVXDataControl::DependencyManager(m_dependenciesDictionary, m_packagesList));
    ComponentsTable::addComponent(table, new Ptv::MVXDataControl::MVXDataComponent(m_packagesList));
    m_dataNotifier = ComponentsTable::addComponent(table, new Ptv::MVXDataControl::DataNotifier());
    addBehaviourFactories(*m_dataNotifier);
    // Followers of module graphs named by URL learn when such a graph
    // (re)appears.
    Zel::ModuleDataControl::MDLGraphIsAliveChangeNotifier::announceGraphs(*m_dataNotifier);
    // Data messages of every loaded package reach the notifier's functors,
    // from before the MDL services come.
    m_dataNotifier->setRoot(m_packagesList->getRoot());

    // Lets the package reader make the MDL graphs of package content; the
    // module layer reaches their controllers through the MDL data
    // component; MDL resources add their file kinds.
    ComponentsTable::addComponent(table, new Zel::MDLData::MDLDataFactory());
    ComponentsTable::addComponent(table, new Zel::MDLDataControl::MDLDataComponent());
    ComponentsTable::addComponent(table, new Zel::MDLDataControl::MDLResources());
}
