/*
 * Checks which UV tiles a graph gets from a UV-set material map. The fixture stores a mesh
 * summary, so the tiles of the mesh are known without loading a real mesh, and the tests add map
 * entries that assign tile texts to graphs. A graph gets the tiles its own entries list, less
 * those that entries of other graphs list by name, in order of v and then u. The same answer is
 * tested as a one-off query, as a provider that signals changes and as a lookup through an
 * instance context. The last part runs the provider's signal through the shared table of listener
 * actions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include "core/VariantSettings.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/UVTileProvider.h"
#include "mvxdatacontrol/resources/ResourceSceneListener.h"
#include "mvxdatacontrol/resources/SceneInfoCache.h"
#include "scene/SceneGraph/SceneInfo.h"

#include "GraphServicesFixture.h"
#include "support/EmitterRowSlotEdits.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Core::UVTileCoordinate;
using ProviderTiles = std::vector<UVTileCoordinate>;

namespace {

/// A UDIM mesh resource whose stored summary says that the material "wood"
/// covers (0, 0), (1, 0) and (0, 1) in its first UV set, and a map of that
/// material and UV set.
class UVTileProviderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        mesh = pkg.path("mesh.usd");
        ASSERT_TRUE(TestSupport::writeFile(mesh, "mesh"));
        scene = pkg.addSceneResource("usd", QByteArray());
        scene->source.setNoHistory(nullptr);
        scene->filepath.setValueNoHistory(mesh.toStdString());
        // Without the flag the queries return no tiles at all, not even those an entry lists.
        scene->isUdim.setValueNoHistory(true);
        // Has to come after the mesh file is written, because the summary describes the file as it
        // is now and no longer counts once the file changes.
        storeSummary("0x0 1x0 0x1");
        // The first map of a scene stands for UV set 0. Another map added to the same scene stands
        // for UV set 1, which the summary does not cover.
        map = GraphServicesFixture::Package::addMaterialMap(scene, "wood");
    }

    /// Stores a summary of the current mesh file with the tiles of "wood".
    void storeSummary(const std::string& tiles)
    {
        GraphServicesFixture::Package::storeSceneSummary(scene, mesh, "wood", tiles);
    }

    // An empty graph name asks for the tiles of the mesh itself, whatever the entries claim.
    ProviderTiles tilesOf(const std::string& graph) const { return UVTileProvider::getTiles(UVTileProvider::MapBox(map), graph); }

    GraphServicesFixture::Package pkg;
    QString mesh;
    ResourceScene* scene = nullptr;
    UVSetMaterialMap* map = nullptr;
};

} // namespace

TEST_F(UVTileProviderTest, StoredSummaryGivesTheMeshTiles)
{
    const Ptv::SceneGraph::SceneInfo* info = ResourceSceneListener::getOrCreate(scene)->getSceneInfo(nullptr);
    ASSERT_NE(info, nullptr);
    // The mesh file holds just the word "mesh", so the vertex count and the material can only come
    // from the stored summary.
    EXPECT_EQ(info->vertexCount, 8u);
    ASSERT_EQ(info->materials.size(), 1u);
    EXPECT_EQ(tilesOf(""), (ProviderTiles{{0, 0}, {1, 0}, {0, 1}}));
    EXPECT_EQ(ResourceSceneListener::getOrCreate(scene)->getSceneId(), pkg.package->fileUID.value() + "/0");
}

TEST_F(UVTileProviderTest, TilesOfGraphsInAMap)
{
    GraphServicesFixture::Package::addEntry(map, "pkg:///A", "1x0 0x0");
    GraphServicesFixture::Package::addEntry(map, "pkg:///B", "0x0");
    // A lists (1, 0) and (0, 0). B lists (0, 0) too, so only (1, 0) is left, and B in turn loses
    // its single tile to A.
    EXPECT_EQ(tilesOf("pkg:///A"), (ProviderTiles{{1, 0}})); // B claims (0, 0)
    EXPECT_EQ(tilesOf("pkg:///B"), ProviderTiles{}); // and A claims it from B
    EXPECT_TRUE(tilesOf("pkg:///nobody").empty());
    EXPECT_EQ(tilesOf(""), (ProviderTiles{{0, 0}, {1, 0}, {0, 1}})); // whatever the entries say

    UVSetMaterialMap* second = GraphServicesFixture::Package::addMaterialMap(scene, "wood");
    GraphServicesFixture::Package::addEntry(second, "pkg:///A", "all");
    GraphServicesFixture::Package::addEntry(second, "pkg:///B", "1x0 all");
    GraphServicesFixture::Package::addEntry(second, "", "0x1"); // no graph: neither adds nor removes
    // The second map stands for UV set 1, which the summary does not have.
    EXPECT_TRUE(UVTileProvider::getTiles(UVTileProvider::MapBox(second), "pkg:///A").empty());
}

TEST_F(UVTileProviderTest, AllTilesAndOrder)
{
    GraphServicesFixture::Package::addEntry(map, "pkg:///A", "all");
    GraphServicesFixture::Package::addEntry(map, "pkg:///B", "1x0");
    GraphServicesFixture::Package::addEntry(map, "pkg:///C", "1x0 0x1 0x0");
    GraphServicesFixture::Package::addEntry(map, "pkg:///C", "2x2 1x0");
    // A starts with the three tiles of the mesh. B takes (1, 0), and C takes (1, 0), (0, 1) and
    // (0, 0), so nothing is left.
    EXPECT_EQ(tilesOf("pkg:///A"), ProviderTiles{}); // B and C claim every tile of the mesh
    // The "all" of A takes nothing from B, but C lists (1, 0) by name.
    EXPECT_EQ(tilesOf("pkg:///B"), ProviderTiles{});
    // The two entries of C are joined and (1, 0) is lost to B. (2, 2) stays although the mesh does
    // not have it, since a listed tile need not be in the summary.
    EXPECT_EQ(tilesOf("pkg:///C"), (ProviderTiles{{0, 0}, {0, 1}, {2, 2}}));

    // Entries 2 and 3 are the two of C. Once they are empty, C claims nothing, so A gets back (0,
    // 0) and (0, 1), and B gets (1, 0).
    map->entries.itemAt(2)->uvTiles.setValueNoHistory("");
    map->entries.itemAt(3)->uvTiles.setValueNoHistory("");
    EXPECT_EQ(tilesOf("pkg:///A"), (ProviderTiles{{0, 0}, {0, 1}}));
    EXPECT_EQ(tilesOf("pkg:///B"), (ProviderTiles{{1, 0}}));
}

TEST_F(UVTileProviderTest, DamagedTileTextsLoseOnlyTheirBadPieces)
{
    // Only "1x0" and "0x1" are whole pairs of numbers. The long number does not fit in 32 bits and
    // must be dropped, not wrapped into some other tile.
    GraphServicesFixture::Package::addEntry(map, "pkg:///A", "1x0 zz 2xq 99999999999x0 x 0x1");
    // "0xbad" must not pass as a hexadecimal number: the x separates u from v, and "bad" is no
    // decimal number.
    GraphServicesFixture::Package::addEntry(map, "pkg:///B", "7x7 0xbad");
    EXPECT_EQ(tilesOf("pkg:///A"), (ProviderTiles{{1, 0}, {0, 1}}));
    EXPECT_EQ(tilesOf("pkg:///B"), (ProviderTiles{{7, 7}}));
}

TEST_F(UVTileProviderTest, NoTilesWithoutUdimOrOutsideTheTree)
{
    GraphServicesFixture::Package::addEntry(map, "pkg:///A", "1x0");
    // The entry still lists 1x0, so the empty results come from the flag alone.
    scene->isUdim.setValueNoHistory(false);
    EXPECT_TRUE(tilesOf("pkg:///A").empty());
    EXPECT_TRUE(tilesOf("").empty());
    EXPECT_TRUE(UVTileProvider::getTiles(UVTileProvider::MapBox(), "pkg:///A").empty());
    // A map outside the tree belongs to no mesh resource, so its entry counts for nothing.
    UVSetMaterialMap detached;
    GraphServicesFixture::Package::addEntry(&detached, "pkg:///A", "1x0");
    EXPECT_TRUE(UVTileProvider::getTiles(UVTileProvider::MapBox(&detached), "pkg:///A").empty());
}

TEST_F(UVTileProviderTest, StaleSummaryGivesNoMeshTiles)
{
    GraphServicesFixture::Package::addEntry(map, "pkg:///A", "all");
    // The summary stored in SetUp no longer describes the file. "all" depends on the mesh tiles,
    // so it becomes empty as well.
    ASSERT_TRUE(TestSupport::writeFile(mesh, "a changed mesh"));
    const qsizetype edits = pkg.services.executed.size();
    EXPECT_TRUE(tilesOf("").empty());
    EXPECT_TRUE(tilesOf("pkg:///A").empty());
    // Reading the stored summary wrote nothing.
    EXPECT_EQ(pkg.services.executed.size(), edits);
}

TEST_F(UVTileProviderTest, ProvidersFollowTheMapTheMeshAndItsUdimFlag)
{
    UVSetMaterialMapEntry* entry = GraphServicesFixture::Package::addEntry(map, "pkg:///A", "1x0");
    const std::unique_ptr<UVTileProvider> provider = UVTileProvider::create(UVTileProvider::MapBox(map), "pkg:///A");
    int changes = 0;
    provider->tilesChanged.connect([&changes] { ++changes; });
    // This first request makes the provider keep a list. The update calls below compare with it
    // and find no difference.
    EXPECT_EQ(provider->tiles(), (ProviderTiles{{1, 0}}));
    provider->update();
    provider->update();
    EXPECT_EQ(changes, 0); // unchanged since the tiles were kept

    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->uvTiles.setValue(context, "0x1 1x0");
        return true;
    });
    EXPECT_EQ(changes, 1);
    // The tiles come back in sorted order, not in the order of the text "0x1 1x0".
    EXPECT_EQ(provider->tiles(), (ProviderTiles{{1, 0}, {0, 1}}));

    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        scene->isUdim.setValue(context, false);
        return true;
    });
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(provider->tiles().empty());
    // Undoing the flag brings the tiles back, which is a change like any other and is signalled
    // once.
    ASSERT_TRUE(pkg.services.undoLast());
    EXPECT_EQ(changes, 3);

    // A mesh summary dropped (the mesh loaded again) is computed anew.
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->uvTiles.setValue(context, "all");
        return true;
    });
    EXPECT_EQ(provider->tiles(), (ProviderTiles{{0, 0}, {1, 0}, {0, 1}}));
    // Storing a new summary is not enough for the provider. The listener has to be told that the
    // scene is invalid before "all" resolves to (5, 5).
    storeSummary("5x5");
    ResourceSceneListener* listener = ResourceSceneListener::getOrCreate(scene);
    listener->onSceneInvalidated(listener->getSceneId());
    EXPECT_EQ(provider->tiles(), (ProviderTiles{{5, 5}}));
    EXPECT_EQ(provider->computeTiles(), (ProviderTiles{{5, 5}}));
}

TEST_F(UVTileProviderTest, ContextsNameTheirRootGraphAndMap)
{
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory("wood_graph");
    pkg.package->content.pushBackNoHistory(graph);
    const std::string url = UrlTools::getObjectUrl(graph).toStdString();
    ASSERT_FALSE(url.empty());
    GraphServicesFixture::Package::addEntry(map, url, "0x1");

    // The context has no instance path, so the graph itself gives the URL that is looked up in the
    // map.
    const GraphInstanceContext direct(GraphInstanceContext::Box(graph), {}, GraphInstanceContext::Box(map));
    EXPECT_EQ(UVTileProvider::getContextGraphUrl(direct), url);
    EXPECT_EQ(UVTileProvider::getMaterialMapTiles(direct), (ProviderTiles{{0, 1}}));
    EXPECT_NE(UVTileProvider::createForContext(direct), nullptr);

    // Through an instance path the first object decides the root graph.
    const GraphInstanceContext through(GraphInstanceContext::Box(scene), {GraphInstanceContext::Box(graph)},
                                       GraphInstanceContext::Box(scene));
    EXPECT_EQ(UVTileProvider::getContextGraphUrl(through), url);
    // A context without a suitable map gives a null provider, so callers have to check the result.
    EXPECT_EQ(UVTileProvider::createForContext(through), nullptr); // not a UV-set material map
    EXPECT_TRUE(UVTileProvider::getMaterialMapTiles(through).empty());
    EXPECT_EQ(UVTileProvider::getContextGraphUrl(GraphInstanceContext()), "");
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// A provider of the fixture's map for one graph (which a listener may
/// drop): the graph's entry listing other tiles is the change each call
/// announces.
class TilesPoint : public TestSupport::EmitterPoint
{
public:
    TilesPoint()
    {
        m_world.SetUp();
        m_entry = GraphServicesFixture::Package::addEntry(m_world.map, "pkg:///A", "1x0");
        // The tiles are requested once after creation, so that the first edit has a kept list to
        // differ from.
        m_provider = UVTileProvider::create(UVTileProvider::MapBox(m_world.map), "pkg:///A");
        (void)m_provider->tiles();
        // Lets a listener destroy the provider while its signal is still being delivered.
        drop = [this] { m_provider.reset(); };
    }
    // The returned function ends the connection. It holds a copy of the connection object, which
    // refers to the same slot, and it may run after the provider is gone.
    std::function<void()> listen(std::function<void()> heard) override
    {
        boost::signals2::connection connection = m_provider->tilesChanged.connect([heard] { heard(); });
        return [connection]() mutable { connection.disconnect(); };
    }
    // The provider signals only when its tiles differ, so the text is switched between two lists
    // on each call: (1, 0) alone, or (1, 0) and (0, 1).
    void reach() override
    {
        // The other list than the entry's (a rollback may have put one back).
        const std::string tiles = m_entry->uvTiles.value() == "1x0" ? "0x1 1x0" : "1x0";
        m_world.pkg.edit([&](Ptv::Data::ModificationContext& context) {
            m_entry->uvTiles.setValue(context, tiles);
            return true;
        });
    }

private:
    // Makes the test fixture usable as a plain member: SetUp becomes public, and the pure virtual
    // TestBody gets an empty body.
    struct World : UVTileProviderTest
    {
        using UVTileProviderTest::map;
        using UVTileProviderTest::pkg;
        using UVTileProviderTest::SetUp;
        void TestBody() override {}
    };

    World m_world;
    UVSetMaterialMapEntry* m_entry = nullptr;
    // Declared after m_world and so destroyed before it, while the map it follows still exists.
    std::unique_ptr<UVTileProvider> m_provider;
};

const std::vector<TestSupport::EmitterRow>& tilesRows()
{
    // The row holds a factory, not an object, so a new point with its own package can be made for
    // each use.
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"UVTileProvider tilesChanged", [] { return std::make_unique<TilesPoint>(); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(TilesListenerActionsTest, tilesRows);
