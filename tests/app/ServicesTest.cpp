// The service hub: what it registers and what it leaves at exit.
#include "app/Services.h"

#include "core/ApplicationSettings.h"
#include "core/CommandManager.h"
#include "core/ComponentsTable.h"
#include "core/UrlAliasesMgr.h"
#include "data/DataModifierAsync.h"
#include "core/ResourceFormats.h"
#include "mdldata/MDLDataFactory.h"
#include "mdldatacontrol/MDLDataComponent.h"
#include "mdldatacontrol/MDLResources.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/behavior/DependencyManager.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

// Qt's table of hooks for debugging tools (QHooks): the callback at index 3
// is called at the end of every QObject constructor.
extern quintptr qtHookData[];

using Ptv::Core::ComponentsTable;

namespace {

template <typename T>
bool isA(const QObject* object)
{
    return dynamic_cast<const T*>(object) != nullptr;
}

/// While it lives, records for every QObject constructed whether the
/// registered data notifier observed the packages list's root by then.
class ConstructionRecorder
{
public:
    using Record = std::pair<const QObject*, bool>;

    ConstructionRecorder()
        : m_previous(qtHookData[addQObjectHook])
    {
        current() = this;
        qtHookData[addQObjectHook] = reinterpret_cast<quintptr>(&ConstructionRecorder::onObjectAdded);
    }
    ~ConstructionRecorder()
    {
        qtHookData[addQObjectHook] = m_previous;
        current() = nullptr;
    }
    ConstructionRecorder(const ConstructionRecorder&) = delete;
    ConstructionRecorder& operator=(const ConstructionRecorder&) = delete;

    /// Whether the root was observed when the object was constructed (the
    /// last object constructed at its address); false when it was not seen.
    bool rootObservedAt(const QObject* object) const
    {
        for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
            if (it->first == object)
                return it->second;
        }
        ADD_FAILURE() << "the object was not seen constructed";
        return false;
    }

private:
    static constexpr int addQObjectHook = 3;

    static ConstructionRecorder*& current()
    {
        static ConstructionRecorder* recorder = nullptr;
        return recorder;
    }
    static void onObjectAdded(QObject* object)
    {
        ConstructionRecorder* recorder = current();
        if (!recorder)
            return;
        const auto notifier = ComponentsTable::getComponent<Ptv::MVXDataControl::DataNotifier>();
        recorder->m_records.emplace_back(object, notifier && notifier->getRoot());
    }

    quintptr m_previous;
    std::vector<Record> m_records;
};

} // namespace

TEST(Services, RegistersTheServicesAndReleasesThemAtExit)
{
    auto services = std::make_unique<Services>();

    EXPECT_TRUE(ComponentsTable::getComponent<Ptv::Core::UrlAliasesMgr>());
    EXPECT_TRUE(ComponentsTable::getComponent<Ptv::Core::CommandManager>());
    EXPECT_TRUE(ComponentsTable::getComponent<Ptv::Data::DataModifierAsync>());
    EXPECT_TRUE(ComponentsTable::getComponent<Ptv::MVXDataControl::MVXDataComponent>());
    const auto loaders = ComponentsTable::getComponent<Ptv::SceneLoad::SceneLoaderMgr>();
    ASSERT_TRUE(loaders);
    EXPECT_TRUE(loaders->getSupportedFormats().empty());

    // The services the hub keeps are the registered ones.
    EXPECT_EQ(ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>(), services->packagesList());
    EXPECT_EQ(ComponentsTable::getComponent<Ptv::MVXDataControl::DependenciesDictionary>(),
              services->dependenciesDictionary());
    EXPECT_EQ(ComponentsTable::getComponent<Ptv::MVXDataControl::DataNotifier>(), services->dataNotifier());
    EXPECT_TRUE(services->aliases().isEmpty());

    // The MDL data factory comes after the data notifier.
    const auto registered = ComponentsTable::getComponents<QObject>();
    const auto factory = ComponentsTable::getComponent<Zel::MDLData::MDLDataFactory>();
    ASSERT_TRUE(factory);
    EXPECT_GT(registered.indexOf(factory), registered.indexOf(services->dataNotifier()));
    EXPECT_EQ(ComponentsTable::getComponents<Ptv::Data::DataFactory>(),
              QList<QSharedPointer<Ptv::Data::DataFactory>>{factory});

    services.reset();
    EXPECT_FALSE(ComponentsTable::getComponent<Ptv::Core::UrlAliasesMgr>());
    EXPECT_FALSE(ComponentsTable::getComponent<Ptv::MVXDataControl::PackagesListManager>());
    EXPECT_FALSE(ComponentsTable::getComponent<Ptv::SceneLoad::SceneLoaderMgr>());
    EXPECT_FALSE(ComponentsTable::getComponent<Zel::MDLData::MDLDataFactory>());
    EXPECT_FALSE(Ptv::Core::ApplicationSettings::instance().delegate());
}

TEST(Services, RegistersInOrderAndJoinsTheNotifierToThePackagesBeforeTheMDLServices)
{
    auto recorder = std::make_unique<ConstructionRecorder>();
    // What a test before this one in the same process left in the table is
    // none of these services.
    const QList<QSharedPointer<QObject>> before = ComponentsTable::getComponents<QObject>();
    auto services = std::make_unique<Services>();
    const ConstructionRecorder& seen = *recorder;

    // The table holds the twelve services in the order they are made.
    QList<QSharedPointer<QObject>> registered;
    for (const QSharedPointer<QObject>& component : ComponentsTable::getComponents<QObject>())
        if (!before.contains(component))
            registered.push_back(component);
    const std::vector<bool (*)(const QObject*)> order = {
        &isA<Ptv::Core::UrlAliasesMgr>,
        &isA<Ptv::SceneLoad::SceneLoaderMgr>,
        &isA<Ptv::Core::CommandManager>,
        &isA<Ptv::Data::DataModifierAsync>,
        &isA<Ptv::MVXDataControl::DependenciesDictionary>,
        &isA<Ptv::MVXDataControl::PackagesListManager>,
        &isA<Ptv::MVXDataControl::DependencyManager>,
        &isA<Ptv::MVXDataControl::MVXDataComponent>,
        &isA<Ptv::MVXDataControl::DataNotifier>,
        &isA<Zel::MDLData::MDLDataFactory>,
        &isA<Zel::MDLDataControl::MDLDataComponent>,
        &isA<Zel::MDLDataControl::MDLResources>,
    };
    ASSERT_EQ(registered.size(), qsizetype(order.size()));
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_TRUE(order[i](registered.at(qsizetype(i)).get())) << "service " << i;

    // The notifier observes the packages from before the MDL services are
    // made, and from after every other service.
    ASSERT_TRUE(services->dataNotifier()->getRoot());
    EXPECT_EQ(services->dataNotifier()->getRoot().get(), services->packagesList()->getRoot().get());
    for (const QSharedPointer<QObject>& service : registered) {
        const bool mdl = isA<Zel::MDLData::MDLDataFactory>(service.get())
                         || isA<Zel::MDLDataControl::MDLDataComponent>(service.get())
                         || isA<Zel::MDLDataControl::MDLResources>(service.get());
        EXPECT_EQ(seen.rootObservedAt(service.get()), mdl) << service->metaObject()->className();
    }
    recorder.reset();
    services.reset();
}

TEST(Services, RegistersTheMDLServicesLastAndTheirResourceKinds)
{
    // A registry of its own: kinds registered by earlier hubs of this test
    // process are not counted.
    Ptv::MVXDataControl::ResourceFormats::destroy();
    auto services = std::make_unique<Services>();
    const auto registered = ComponentsTable::getComponents<QObject>();
    const auto factory = ComponentsTable::getComponent<Zel::MDLData::MDLDataFactory>();
    const auto component = ComponentsTable::getComponent<Zel::MDLDataControl::MDLDataComponent>();
    const auto resources = ComponentsTable::getComponent<Zel::MDLDataControl::MDLResources>();
    ASSERT_TRUE(factory && component && resources);
    const qsizetype notifier = registered.indexOf(services->dataNotifier());
    EXPECT_EQ(registered.indexOf(factory), registered.size() - 3);
    EXPECT_EQ(registered.indexOf(component), registered.size() - 2);
    EXPECT_EQ(registered.indexOf(resources), registered.size() - 1);
    EXPECT_LT(notifier, registered.indexOf(factory));

    const auto* formats = Ptv::MVXDataControl::ResourceFormats::instance();
    const auto lightProfiles = formats->formats("lightprofile");
    ASSERT_EQ(lightProfiles.size(), 1);
    EXPECT_EQ(lightProfiles.front().name, QStringLiteral("Light profile files"));
    EXPECT_EQ(lightProfiles.front().extensions, QStringList{QStringLiteral("ies")});
    const auto measurements = formats->formats("bsdfmeasurement");
    ASSERT_EQ(measurements.size(), 1);
    EXPECT_EQ(measurements.front().name, QStringLiteral("BSDF measurement files"));
    EXPECT_EQ(measurements.front().extensions, QStringList{QStringLiteral("mbsdf")});

    services.reset();
    EXPECT_FALSE(ComponentsTable::getComponent<Zel::MDLDataControl::MDLDataComponent>());
    EXPECT_FALSE(ComponentsTable::getComponent<Zel::MDLDataControl::MDLResources>());
}
