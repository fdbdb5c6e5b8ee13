#include <gtest/gtest.h>

#include "core/UVTileCoordinate.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/graph/OptionsByUrlMapController.h"
#include "mvxdatacontrol/graph/PkgUrl.h"
#include "mvxdatacontrol/resources/UVSetMaterialMapController.h"
#include "mvxdatacontrol/resources/UVSetMaterialMapEntryController.h"

#include "../graph/GraphServicesFixture.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Core::UVTileCoordinate;

TEST(UVSetMaterialMapControllerTest, EntriesTellTheirTilesAndGraph)
{
    GraphServicesFixture::Package pkg;
    ResourceScene* scene = pkg.addSceneResource("usd", QByteArray());
    GraphServicesFixture::Package::addMaterialMap(scene, "metal");
    UVSetMaterialMap* map = GraphServicesFixture::Package::addMaterialMap(scene, "metal");
    UVSetMaterialMapEntry* entry = GraphServicesFixture::Package::addEntry(map, "pkg:///g", "1x0 1x0 bad 2x3");

    UVSetMaterialMapEntryController controller{UVSetMaterialMapEntryController::EntryBox(entry)};
    EXPECT_TRUE(controller.isValid());
    EXPECT_EQ(controller.getGraphUrl(), "pkg:///g");
    EXPECT_EQ(controller.getUVTiles(), (std::vector<UVTileCoordinate>{{1, 0}, {1, 0}, {2, 3}}));
    EXPECT_TRUE(controller.hasUVTile({2, 3}));
    EXPECT_FALSE(controller.hasUVTile({0, 0}));
    EXPECT_EQ(controller.getUVSetMaterialMap().get(), map);
    EXPECT_EQ(UVSetMaterialMapEntryController::getParentUVSetMaterialMap(map), map);

    int tilesChanged = 0;
    int urlChanged = 0;
    controller.uvTilesChangedSignal.connect([&](const Ptv::Data::DataMessage&) { ++tilesChanged; });
    controller.graphUrlChangedSignal.connect([&](const Ptv::Data::DataMessage&) { ++urlChanged; });
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->uvTiles.setValue(context, "0x0");
        return true;
    });
    EXPECT_EQ(tilesChanged, 1);
    EXPECT_EQ(urlChanged, 0);
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->material.mvxGraphUrl.setValue(context, "pkg:///h");
        return true;
    });
    EXPECT_EQ(urlChanged, 1);

    UVSetMaterialMapController mapController{UVSetMaterialMapController::MapBox(map)};
    QString material;
    std::uint64_t uvSet = 99;
    EXPECT_TRUE(mapController.getSceneMaterialName(material));
    EXPECT_EQ(material, QStringLiteral("metal"));
    EXPECT_TRUE(mapController.getUVSetIndex(uvSet));
    EXPECT_EQ(uvSet, 1u);
    int mapChanges = 0;
    mapController.mapChangedSignal.connect([&](const Ptv::Data::DataMessage&) { ++mapChanges; });
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->uvTiles.setValue(context, "0x1");
        return true;
    });
    EXPECT_EQ(mapChanges, 1);
    EXPECT_NE(mapController.getOptionsController().addOptions(PkgUrl(QStringLiteral("pkg:///h"))), nullptr);
    EXPECT_EQ(mapChanges, 2);

    // Out of the tree the entry answers nothing.
    pkg.edit([&](Ptv::Data::ModificationContext& context) { return map->entries.remove(context, entry); });
    EXPECT_FALSE(controller.isValid());
    EXPECT_EQ(controller.getGraphUrl(), "");
    EXPECT_TRUE(controller.getUVTiles().empty());
}
