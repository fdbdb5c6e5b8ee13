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
#include "mvxdatacontrol/behavior/DependenciesDictionary.h"
#include "mvxdatacontrol/content/MVXDataComponent.h"
#include "mvxdatacontrol/io/DataNotifier.h"
#include "mvxdatacontrol/package/PackagesListManager.h"
#include "scene/SceneLoad/SceneLoaderMgr.h"

#include <gtest/gtest.h>

#include <memory>

using Ptv::Core::ComponentsTable;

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
