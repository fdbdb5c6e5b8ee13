#include <gtest/gtest.h>

#include "core/ComponentsTable.h"
#include "mvxdatacontrol/io/IDataFormatUpdater.h"
#include "mvxdatacontrol/io/IDataFormatVersionReader.h"
#include "mvxdatacontrol/io/IPackageUpdater.h"
#include "mvxdatacontrol/io/IUpdater.h"
#include "mvxdatacontrol/io/IUpdaterVersionReader.h"
#include "mvxdatacontrol/io/IVessiumDataImporter.h"
#include "mvxdatacontrol/io/InterfaceDB.h"
#include "mvxdatacontrol/io/MVXDataFormatVersionReader.h"
#include "mvxdatacontrol/io/MVXImporter.h"
#include "mvxdatacontrol/io/MVXUpdaterVersionReader.h"
#include "mvxdatacontrol/io/PackageReader.h"

using namespace Ptv::MVXDataControl;
using Ptv::Core::ComponentsTable;

TEST(InterfaceDB, ReadersShareOneRegistry)
{
    PackageReader first;
    const auto registries = ComponentsTable::getComponents<InterfaceDB>();
    const auto importers = ComponentsTable::getComponents<IVessiumDataImporter>();
    PackageReader second;
    PackageReader third;
    EXPECT_EQ(ComponentsTable::getComponents<InterfaceDB>(), registries);
    EXPECT_EQ(ComponentsTable::getComponents<IVessiumDataImporter>(), importers);
    EXPECT_EQ(registries.size(), 1);
    EXPECT_FALSE(InterfaceDB::ensureRegistered());
}

TEST(InterfaceDB, RegistersItsComponentsInOrderAndItselfLast)
{
    // A fresh table: the next reader registers everything anew.
    ComponentsTable::Instance* record = ComponentsTable::instance();
    record->table.clear(&record->mutex);
    PackageReader reader;

    const auto importers = ComponentsTable::getComponents<IVessiumDataImporter>();
    ASSERT_EQ(importers.size(), 1);
    EXPECT_NE(dynamic_cast<MVXImporter*>(importers.at(0).get()), nullptr);

    const auto formatReaders = ComponentsTable::getComponents<Ptv::Core::Extensions::IDataFormatVersionReader>();
    ASSERT_EQ(formatReaders.size(), 1);
    EXPECT_NE(dynamic_cast<MVXDataFormatVersionReader*>(formatReaders.at(0).get()), nullptr);
    const auto updaterReaders = ComponentsTable::getComponents<Ptv::Core::Extensions::IUpdaterVersionReader>();
    ASSERT_EQ(updaterReaders.size(), 1);
    EXPECT_NE(dynamic_cast<MVXUpdaterVersionReader*>(updaterReaders.at(0).get()), nullptr);

    // Updaters are registered in ascending version order.
    const auto updaters = ComponentsTable::getComponents<Ptv::Core::Extensions::IUpdater>();
    for (qsizetype i = 1; i < updaters.size(); ++i)
        EXPECT_LT(updaters.at(i - 1)->version(), updaters.at(i)->version());

    // The registry sits behind its components.
    const auto all = ComponentsTable::getComponents<QObject>();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_NE(dynamic_cast<InterfaceDB*>(all.last().get()), nullptr);
}
