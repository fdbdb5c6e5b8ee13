/*
 * Checks the controllers that edit which graph is assigned to which UV tiles of a scene's
 * material, one over a whole map and one over a single entry. The tests change the data through
 * the controllers or through a direct edit, then look at the entries, the signals heard and the
 * commands recorded. Undo is used to show that a change over several entries counts as one step.
 * Tooltips for graph URLs are checked as well, and at the end three signals of the two controllers
 * are run through the shared table of listener actions.
 */
#include <gtest/gtest.h>

#include "core/UVTileCoordinate.h"
#include "data/DataMessage.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/data/DataController.h"
#include "mvxdatacontrol/data/ObjectDescription.h"
#include "mvxdatacontrol/data/UrlTools.h"
#include "mvxdatacontrol/graph/OptionsByUrlMapController.h"
#include "mvxdatacontrol/graph/PkgUrl.h"
#include "mvxdatacontrol/resources/UVSetMaterialMapController.h"
#include "mvxdatacontrol/resources/UVSetMaterialMapEntryController.h"

#include "../graph/GraphServicesFixture.h"
#include "support/EmitterRowSlotEdits.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Core::UVTileCoordinate;

TEST(UVSetMaterialMapControllerTest, EntriesTellTheirTilesAndGraph)
{
    GraphServicesFixture::Package pkg;
    ResourceScene* scene = pkg.addSceneResource("usd", QByteArray());
    // A first map of the same material takes UV set index 0, so the map under test gets index 1.
    GraphServicesFixture::Package::addMaterialMap(scene, "metal");
    UVSetMaterialMap* map = GraphServicesFixture::Package::addMaterialMap(scene, "metal");
    // The text holds a duplicate and a word that is no tile. The word is skipped and the duplicate
    // kept: "1x0 1x0 bad 2x3" gives three tiles.
    UVSetMaterialMapEntry* entry = GraphServicesFixture::Package::addEntry(map, "pkg:///g", "1x0 1x0 bad 2x3");

    UVSetMaterialMapEntryController controller{UVSetMaterialMapEntryController::EntryBox(entry)};
    EXPECT_TRUE(controller.isValid());
    EXPECT_EQ(controller.getGraphUrl(), "pkg:///g");
    EXPECT_EQ(controller.getUVTiles(), (std::vector<UVTileCoordinate>{{1, 0}, {1, 0}, {2, 3}}));
    EXPECT_TRUE(controller.hasUVTile({2, 3}));
    EXPECT_FALSE(controller.hasUVTile({0, 0}));
    EXPECT_EQ(controller.getUVSetMaterialMap().get(), map);
    // The search for the enclosing map starts at the object itself, so a map is its own answer.
    EXPECT_EQ(UVSetMaterialMapEntryController::getParentUVSetMaterialMap(map), map);

    int tilesChanged = 0;
    int urlChanged = 0;
    // Each signal has a counter of its own, so the test sees that a change of the tiles does not
    // announce the URL, and the other way round.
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
    // The tile counter is not checked again here; the URL signal is heard once for its one change.
    EXPECT_EQ(urlChanged, 1);

    UVSetMaterialMapController mapController{UVSetMaterialMapController::MapBox(map)};
    QString material;
    // Starts at a value that cannot be the answer, so the 1 checked below must have been written
    // by the call.
    std::uint64_t uvSet = 99;
    EXPECT_TRUE(mapController.getSceneMaterialName(material));
    EXPECT_EQ(material, QStringLiteral("metal"));
    EXPECT_TRUE(mapController.getUVSetIndex(uvSet));
    EXPECT_EQ(uvSet, 1u);
    int mapChanges = 0;
    mapController.mapChangedSignal.connect([&](const Ptv::Data::DataMessage&) { ++mapChanges; });
    // The edit is made on an entry, yet the map's signal is heard: changes below the map count as
    // changes of the map.
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->uvTiles.setValue(context, "0x1");
        return true;
    });
    EXPECT_EQ(mapChanges, 1);
    // Adding options for a graph changes data below the map too, so the count goes from 1 to 2.
    EXPECT_NE(mapController.getOptionsController().addOptions(PkgUrl(QStringLiteral("pkg:///h"))), nullptr);
    EXPECT_EQ(mapChanges, 2);

    // Out of the tree the entry answers nothing.
    pkg.edit([&](Ptv::Data::ModificationContext& context) { return map->entries.remove(context, entry); });
    EXPECT_FALSE(controller.isValid());
    EXPECT_EQ(controller.getGraphUrl(), "");
    EXPECT_TRUE(controller.getUVTiles().empty());
}

namespace {

/// A live package with a scene resource and one UV-set material map, with
/// helpers to read the map's entries.
class UVSetMaterialMapEditTest : public testing::Test
{
protected:
    // The map starts without entries, so a test lists exactly those it adds.
    void SetUp() override
    {
        scene = pkg.addSceneResource("usd", QByteArray());
        map = GraphServicesFixture::Package::addMaterialMap(scene, "wood");
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> result;
        for (const UVSetMaterialMapEntry* entry : map->entries.items())
            result.push_back(entry->uvTiles.value() + "=" + entry->material.mvxGraphUrl.value());
        return result;
    }

    GraphServicesFixture::Package pkg;
    ResourceScene* scene = nullptr;
    UVSetMaterialMap* map = nullptr;
};

} // namespace

TEST_F(UVSetMaterialMapEditTest, EntrySettersRecordOnlyChanges)
{
    UVSetMaterialMapEntry* entry = GraphServicesFixture::Package::addEntry(map, "pkg:///g", "1x0 2x0");
    UVSetMaterialMapEntryController controller{UVSetMaterialMapEntryController::EntryBox(entry)};
    const auto before = pkg.services.executed.size();
    // True means that the entry now has the value, not that something was changed.
    EXPECT_TRUE(controller.setMVXGraphUrl("pkg:///g"));
    EXPECT_TRUE(controller.setUVTiles({{1, 0}, {2, 0}}));
    EXPECT_EQ(pkg.services.executed.size(), before) << "same values: nothing recorded";

    EXPECT_TRUE(controller.setMVXGraphUrl("pkg:///h"));
    EXPECT_EQ(pkg.services.commandsNamed("Set MVX Graph URl").size(), 1);
    EXPECT_EQ(entry->material.mvxGraphUrl.value(), "pkg:///h");
    // The tiles are compared as a list, not as a set, so {2,0}, {1,0} differs from the stored "1x0
    // 2x0" and is written in the new order.
    EXPECT_TRUE(controller.setUVTiles({{2, 0}, {1, 0}})) << "another order is a change";
    EXPECT_EQ(pkg.services.commandsNamed("Set UV Tiles").size(), 1);
    EXPECT_EQ(entry->uvTiles.value(), "2x0 1x0");
    ASSERT_TRUE(pkg.services.undoLast());
    // The undo takes back the tiles alone; the URL was set by an earlier command.
    EXPECT_EQ(entry->uvTiles.value(), "1x0 2x0");

    pkg.edit([&](Ptv::Data::ModificationContext& context) { return map->entries.remove(context, entry); });
    // Here false means that the entry is out of the tree and cannot be edited.
    EXPECT_FALSE(controller.setMVXGraphUrl("pkg:///x"));
    EXPECT_FALSE(controller.setUVTiles({}));
    // An empty box has no entry to start from, so there is no map either.
    EXPECT_FALSE(UVSetMaterialMapEntryController::getUVSetMaterialMap(UVSetMaterialMapEntryController::EntryBox()));
}

TEST_F(UVSetMaterialMapEditTest, TilesBelongToOneGraph)
{
    UVSetMaterialMapController controller{UVSetMaterialMapController::MapBox(map)};
    const PkgUrl g(QStringLiteral("pkg:///G"));
    const PkgUrl h(QStringLiteral("pkg:///H"));
    // No entry lists the tile yet, so one is made.
    controller.setUVTileAssignation({1, 0}, g);
    EXPECT_EQ(entries(), std::vector<std::string>{"1x0=pkg:///G"});
    // The entry holds this tile alone, so its graph can be replaced without touching another tile.
    controller.setUVTileAssignation({1, 0}, h);
    EXPECT_EQ(entries(), std::vector<std::string>{"1x0=pkg:///H"}) << "the entry changes, none is made";
    EXPECT_EQ(pkg.services.commandsNamed("Set UV Tile Assignation").size(), 2);

    // A tile listed with others moves to an entry of its own.
    GraphServicesFixture::Package::addEntry(map, "pkg:///A", "2x0 3x0");
    // Entry A also lists 3x0, which must keep its graph. So 2x0 is taken out of A's text and a new
    // entry for it is added at the end.
    controller.setUVTileAssignation({2, 0}, g);
    EXPECT_EQ(entries(), (std::vector<std::string>{"1x0=pkg:///H", "3x0=pkg:///A", "2x0=pkg:///G"}));

    // Two entries of the tile alone: the first takes it, the second goes.
    GraphServicesFixture::Package::addEntry(map, "pkg:///B", "4x0");
    // The tile twice in one text still counts as the tile alone, so this entry may be removed as a
    // whole.
    GraphServicesFixture::Package::addEntry(map, "pkg:///C", "4x0 4x0");
    controller.setUVTileAssignation({4, 0}, h);
    // Entry B is now the one for H and entry C is gone, which leaves four entries of five.
    EXPECT_EQ(entries(), (std::vector<std::string>{"1x0=pkg:///H", "3x0=pkg:///A", "2x0=pkg:///G", "4x0=pkg:///H"}));
    ASSERT_TRUE(pkg.services.undoLast());
    // One undo brings back both the graph of B and the removed entry C.
    EXPECT_EQ(entries().size(), 5u) << "one undo step";

    const auto commands = pkg.services.executed.size();
    // An invalid tile is ignored without a command, so no empty undo step appears.
    controller.setUVTileAssignation(Ptv::Core::UVTileCoordinate::invalid(), g);
    EXPECT_EQ(pkg.services.executed.size(), commands);
}

TEST_F(UVSetMaterialMapEditTest, EntryListsAndGraphUrls)
{
    // The URLs cover the cases that the three queries treat differently: a repeated one, an empty
    // one, one with blanks around it and one made of blanks alone.
    GraphServicesFixture::Package::addEntry(map, "A", "1x0");
    GraphServicesFixture::Package::addEntry(map, "", "2x0");
    GraphServicesFixture::Package::addEntry(map, "A", "3x0");
    GraphServicesFixture::Package::addEntry(map, " B ", "4x0");
    GraphServicesFixture::Package::addEntry(map, "   ", "5x0");
    UVSetMaterialMapController controller{UVSetMaterialMapController::MapBox(map)};
    const auto tilesOf = [](const std::vector<UVSetMaterialMapController::EntryBox>& boxes) {
        std::vector<std::string> tiles;
        for (const auto& box : boxes)
            tiles.push_back(box->uvTiles.value());
        return tiles;
    };
    // Only the empty URL counts as unassigned here; the blank one of 5x0 is still an entry with a
    // graph.
    EXPECT_EQ(tilesOf(controller.getAssignedEntries()), (std::vector<std::string>{"1x0", "3x0", "4x0", "5x0"}));
    // The first entry of each URL stays: 3x0 is left out because 1x0 already has "A".
    EXPECT_EQ(tilesOf(controller.getEntriesWithDistinctGraphs()), (std::vector<std::string>{"1x0", "4x0", "5x0"}));
    // This query trims: " B " becomes "B", and the blank URL is left with nothing and is dropped.
    EXPECT_EQ(controller.getGraphUrls(), (QSet<QString>{QStringLiteral("A"), QStringLiteral("B")}));

    // SetUp already made a map for "wood" with index 0. These two get 1 and 2, and the pointer
    // ends up on the last one.
    UVSetMaterialMap* third = GraphServicesFixture::Package::addMaterialMap(scene, "wood");
    third = GraphServicesFixture::Package::addMaterialMap(scene, "wood");
    std::uint64_t index = 0;
    EXPECT_TRUE(UVSetMaterialMapController{UVSetMaterialMapController::MapBox(third)}.getUVSetIndex(index));
    EXPECT_EQ(index, 2u);
}

TEST_F(UVSetMaterialMapEditTest, TooltipsNameThePackageAndFolderAsText)
{
    // No URL gives an empty description, not a tooltip with blank fields.
    EXPECT_EQ(UVSetMaterialMapEntryController::getGraphUrlDescription(""), ObjectDescription());

    // A package whose file name and folder hold markup characters.
    Package* other = pkg.services.addPackage("other", pkg.path(QStringLiteral("a&<b>.mvx")));
    auto* folder = new Group();
    folder->identifier.setValueNoHistory("x<y");
    other->content.pushBackNoHistory(folder);
    auto* graph = new Graph();
    graph->identifier.setValueNoHistory("wood_graph");
    // Blanks and a line break only, to show that such a label is reported as empty.
    graph->attributes.label.setValueNoHistory("  \n");
    graph->attributes.description.setValueNoHistory("A wood");
    folder->content.pushBackNoHistory(graph);
    const std::string url = UrlTools::getObjectUrl(graph).toStdString();
    ASSERT_FALSE(url.empty());

    const ObjectDescription description = UVSetMaterialMapEntryController::getGraphUrlDescription(url);
    EXPECT_EQ(description.title, QStringLiteral("Graph"));
    // The names are escaped, so "<b>" in the file name shows as text and does not turn into bold
    // type. The path is that of the folder; the graph's own name is not part of it.
    EXPECT_EQ(description.help,
              QStringLiteral("<p><b>Package:</b> a&amp;&lt;b&gt;.mvx<br><b>Path:</b> /x&lt;y</p>"));
    EXPECT_EQ(description.identifier, QStringLiteral("wood_graph"));
    EXPECT_EQ(description.description, QStringLiteral("A wood"));
    EXPECT_TRUE(description.label.isEmpty()) << "a blank label is empty";
    EXPECT_TRUE(UVSetMaterialMapEntryController::isGraphUrlValid(url));

    UVSetMaterialMapEntry* entry = GraphServicesFixture::Package::addEntry(map, url, "1x0");
    UVSetMaterialMapEntryController controller{UVSetMaterialMapEntryController::EntryBox(entry)};
    // The entry leads back to the graph by its URL alone, although the graph lives in another
    // package.
    EXPECT_EQ(controller.getGraph().get(), graph);
    // The tooltip, the lookup by URL and the general data controller must agree, so a change to
    // one of them has to keep the others in step.
    EXPECT_EQ(controller.getTooltip(), description);
    EXPECT_EQ(DataController::getUVSetMaterialMapEntryDescription(UVSetMaterialMapEntryController::EntryBox(entry)),
              description);

    // A graph at the top of a package; a URL that names no graph still has
    // its tooltip; an unknown package has no name.
    auto* top = new Graph();
    top->identifier.setValueNoHistory("top");
    pkg.package->content.pushBackNoHistory(top);
    const ObjectDescription atTop =
        UVSetMaterialMapEntryController::getGraphUrlDescription(UrlTools::getObjectUrl(top).toStdString());
    // A graph without a folder has the path "/".
    EXPECT_TRUE(atTop.help.endsWith(QStringLiteral("<b>Path:</b> /</p>"))) << atTop.help.toStdString();
    EXPECT_TRUE(atTop.help.startsWith(QStringLiteral("<p><b>Package:</b> pkg.mvx<br>"))) << atTop.help.toStdString();

    const ObjectDescription nothing =
        UVSetMaterialMapEntryController::getGraphUrlDescription("pkg:///missing/graph?dependency=12345");
    // The path still comes from the URL: the last part is the graph and "/missing" the folder,
    // while the text after the question mark is left out. The title and identifier need a real
    // graph, so they stay empty.
    EXPECT_EQ(nothing.help, QStringLiteral("<p><b>Package:</b> <br><b>Path:</b> /missing</p>"));
    EXPECT_TRUE(nothing.title.isEmpty());
    EXPECT_TRUE(nothing.identifier.isEmpty());
    EXPECT_FALSE(UVSetMaterialMapEntryController::isGraphUrlValid("pkg:///missing/graph?dependency=12345"));
    EXPECT_FALSE(UVSetMaterialMapEntryController::isGraphUrlValid(""));
}

// ---- Every listener action ----------------------------------------------------------------

namespace {

/// A material map with one entry in a live package, and a controller of the
/// point's own (which a listener may drop) over the map or the entry: a
/// committed change of the entry's tiles, or of its graph URL, is the
/// change each call announces.
class MaterialMapPoint : public TestSupport::EmitterPoint
{
public:
    // Selects the signal under test, and with it the controller that is made and the value that is
    // edited.
    enum class Kind { Map, Tiles, GraphUrl };

    // Makes just the one controller that the kind needs and leaves the other pointer null. The
    // drop function resets the same one, which a listener may do while its signal is being sent.
    explicit MaterialMapPoint(Kind kind)
        : m_kind(kind)
    {
        ResourceScene* scene = m_pkg.addSceneResource("usd", QByteArray());
        m_map = GraphServicesFixture::Package::addMaterialMap(scene, "metal");
        m_entry = GraphServicesFixture::Package::addEntry(m_map, "pkg:///g", "1x0");
        if (kind == Kind::Map) {
            m_mapController =
                std::make_unique<UVSetMaterialMapController>(UVSetMaterialMapController::MapBox(m_map));
            drop = [this] { m_mapController.reset(); };
        } else {
            m_entryController = std::make_unique<UVSetMaterialMapEntryController>(
                UVSetMaterialMapEntryController::EntryBox(m_entry));
            drop = [this] { m_entryController.reset(); };
        }
    }
    std::function<void()> listen(std::function<void()> heard) override
    {
        // The message is ignored; the table only needs to know that the signal was heard.
        const auto slot = [heard](const Ptv::Data::DataMessage&) { heard(); };
        // The kind decides which pointer is followed, and it has to match the choice in the
        // constructor because the other pointer is null.
        boost::signals2::connection connection =
            m_kind == Kind::Map     ? m_mapController->mapChangedSignal.connect(slot)
            : m_kind == Kind::Tiles ? m_entryController->uvTilesChangedSignal.connect(slot)
                                    : m_entryController->graphUrlChangedSignal.connect(slot);
        // The connection is held by value and stays valid after the controller is dropped;
        // disconnecting then does nothing.
        return [connection]() mutable { connection.disconnect(); };
    }
    // Edits the entry directly and not through the controller, so it still works once a listener
    // has dropped the controller.
    void reach() override
    {
        const int call = ++m_calls;
        m_pkg.edit([&](Ptv::Data::ModificationContext& context) {
            // The text depends on the call number, so two calls in a row write different values.
            // The URL counts up, g1, g2 and so on; the tile column wraps, with call 8 giving 8x0
            // and call 9 giving 0x0. A map hears the tile change of its entry.
            if (m_kind == Kind::GraphUrl)
                m_entry->material.mvxGraphUrl.setValue(context, "pkg:///g" + std::to_string(call));
            else
                m_entry->uvTiles.setValue(context, std::to_string(call % 9) + "x0");
            return true;
        });
    }

private:
    Kind m_kind;
    GraphServicesFixture::Package m_pkg;
    UVSetMaterialMap* m_map = nullptr;
    UVSetMaterialMapEntry* m_entry = nullptr;
    // Declared after the package, so the controllers are destroyed before the data they watch.
    std::unique_ptr<UVSetMaterialMapController> m_mapController;
    std::unique_ptr<UVSetMaterialMapEntryController> m_entryController;
    int m_calls = 0;
};

const std::vector<TestSupport::EmitterRow>& materialMapRows()
{
    using Kind = MaterialMapPoint::Kind;
    // Built once, on the first call. The functions make a new point each time, so no case sees the
    // edits of another.
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"UVSetMaterialMapController mapChangedSignal",
         [] { return std::make_unique<MaterialMapPoint>(Kind::Map); }},
        {"UVSetMaterialMapEntryController uvTilesChangedSignal",
         [] { return std::make_unique<MaterialMapPoint>(Kind::Tiles); }},
        {"UVSetMaterialMapEntryController graphUrlChangedSignal",
         [] { return std::make_unique<MaterialMapPoint>(Kind::GraphUrl); }},
    };
    return rows;
}

} // namespace

KESTRUNE_LISTENER_ACTION_TABLE(MaterialMapListenerActionsTest, materialMapRows);
