/*
 * Checks what making a PackageReader leaves in the process-wide ComponentsTable: one InterfaceDB,
 * and the importers, version readers and updaters, in a fixed order. Each test makes a reader
 * first, so that the registration has happened, and then looks at the table. As the table outlives
 * a test, neither test assumes that it starts empty.
 */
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
    // Taken after the first reader, so that the later ones are measured against a table already
    // filled.
    const auto registries = ComponentsTable::getComponents<InterfaceDB>();
    const auto importers = ComponentsTable::getComponents<IVessiumDataImporter>();
    PackageReader second;
    PackageReader third;
    // Compares the component pointers and their order, so a second registration would show even if
    // it replaced objects one for one.
    EXPECT_EQ(ComponentsTable::getComponents<InterfaceDB>(), registries);
    EXPECT_EQ(ComponentsTable::getComponents<IVessiumDataImporter>(), importers);
    EXPECT_EQ(registries.size(), 1);
    // Answers false when the registry is already there.
    EXPECT_FALSE(InterfaceDB::ensureRegistered());
}

TEST(InterfaceDB, RegistersItsComponentsInOrderAndItselfBehindThem)
{
    PackageReader reader;

    const auto importers = ComponentsTable::getComponents<IVessiumDataImporter>();
    // ASSERT rather than EXPECT, since at(0) on an empty list is out of range.
    ASSERT_FALSE(importers.isEmpty());
    EXPECT_NE(dynamic_cast<MVXImporter*>(importers.at(0).get()), nullptr);
    const auto formatReaders = ComponentsTable::getComponents<Ptv::Core::Extensions::IDataFormatVersionReader>();
    ASSERT_FALSE(formatReaders.isEmpty());
    EXPECT_NE(dynamic_cast<MVXDataFormatVersionReader*>(formatReaders.at(0).get()), nullptr);
    const auto updaterReaders = ComponentsTable::getComponents<Ptv::Core::Extensions::IUpdaterVersionReader>();
    ASSERT_FALSE(updaterReaders.isEmpty());
    EXPECT_NE(dynamic_cast<MVXUpdaterVersionReader*>(updaterReaders.at(0).get()), nullptr);

    // Positions in the table: importers, version readers, updaters in
    // ascending version order, then the registry itself.
    const auto all = ComponentsTable::getComponents<QObject>();
    auto position = [&all](const QObject* object) { return all.indexOf(const_cast<QObject*>(object)); };
    const qsizetype registry = position(ComponentsTable::getComponent<InterfaceDB>().get());
    // The interfaces are looked up by their own type, so a cast across to QObject is needed to
    // find the same object in the full list.
    const qsizetype importer = position(dynamic_cast<QObject*>(importers.at(0).get()));
    const qsizetype formatReader = position(dynamic_cast<QObject*>(formatReaders.at(0).get()));
    const qsizetype updaterReader = position(dynamic_cast<QObject*>(updaterReaders.at(0).get()));
    EXPECT_LT(importer, formatReader);
    EXPECT_LT(formatReader, updaterReader);
    EXPECT_LT(updaterReader, registry);
    const auto updaters = ComponentsTable::getComponents<Ptv::Core::Extensions::IUpdater>();
    for (qsizetype i = 0; i < updaters.size(); ++i) {
        const qsizetype at = position(dynamic_cast<QObject*>(updaters.at(i).get()));
        EXPECT_GT(at, updaterReader);
        EXPECT_LT(at, registry);
        // The first updater has none before it. The comparison is strict, so two updaters of one
        // version fail as well as a wrong order.
        if (i > 0) {
            EXPECT_LT(updaters.at(i - 1)->version(), updaters.at(i)->version());
        }
    }
}
