// The UV tile assignment check on a map of a UDIM mesh whose material has
// the tiles 1001, 1002 and 1011: tiles given twice by equal texts, tiles the
// mesh lacks, and tile text that names no tile, reported and never thrown.
#include <gtest/gtest.h>

#include "core/Msg.h"
#include "data/ModificationContext.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/errors/UVSetMaterialMapErrorProvider.h"

#include "ErrorsFixture.h"
#include "../graph/GraphServicesFixture.h"
#include "support/TestSupport.h"

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::Errors::UVSetMaterialMapErrorProvider;

namespace {

// One row of the parameterised test. Each string in entries becomes the uvTiles text of one map
// entry; texts are the expected child messages in their order, and an empty list means that no
// message may exist at all.
struct TileCase
{
    // Becomes the suffix of the gtest name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char* name;
    std::vector<std::string> entries;
    QStringList texts;
};

// gtest finds this by argument lookup and prints the row's name instead of its raw bytes when a
// test fails.
void PrintTo(const TileCase& row, std::ostream* out)
{
    *out << row.name;
}

std::vector<TileCase> tileCases()
{
    // Text "UxV" stands for tile 1001 + U + 10 * V, so 1x0 is 1002, 0x1 is 1011 and 2x2 is 1023.
    // 10x0 has no such number and leaves an empty place, hence the two spaces in "1023  1051".
    // Repeats are found by comparing whole texts: "1x0 0x0" and "0x0" share a tile and give no
    // message. Each repeat after the first is listed once, so three equal texts give 1001 twice.
    return {
        {"SameTextTwice", {"1x0 0x0", "1x0 0x0"}, {"UV tiles are assigned multiple times: 1002 1001"}},
        {"OverlappingTexts", {"1x0 0x0", "0x0"}, {}},
        {"SameTextThrice", {"0x0", "0x0", "0x0"}, {"UV tiles are assigned multiple times: 1001 1001"}},
        {"AllTwice", {"all", "all"}, {"UV tiles are assigned multiple times: "}},
        {"TileTheMeshLacks", {"0x0 2x2"}, {"Invalid UV tiles: 1023"}},
        {"TileWithoutNumber", {"2x2 10x0 0x5"}, {"Invalid UV tiles: 1023  1051"}},
        {"TileBeyondTheNumbers", {"9x9999"}, {"Invalid UV tiles: "}},
        {"TextThatNamesNoTile", {"ax0 0x0 1x99999999999"}, {"Invalid UV tiles: ax0 1x99999999999"}},
        {"DuplicateAndInvalid", {"2x2", "2x2"},
         {"UV tiles are assigned multiple times: 1023", "Invalid UV tiles: 1023 1023"}},
        {"Mended", {"0x0 1x0", "0x1", "all"}, {}},
    };
}

class UVTileCheckTest : public testing::TestWithParam<TileCase>
{
protected:
    void SetUp() override
    {
        const QString mesh = pkg.path(QStringLiteral("mesh.usd"));
        ASSERT_TRUE(TestSupport::writeFile(mesh, "mesh"));
        scene = pkg.addSceneResource("usd", QByteArray());
        scene->source.setNoHistory(nullptr);
        scene->filepath.setValueNoHistory(mesh.toStdString());
        scene->isUdim.setValueNoHistory(true);
        // Tiles 1001, 1002 and 1011, against which the texts of every test are checked.
        storeSummary(mesh, "0x0 1x0 0x1");
        map = GraphServicesFixture::Package::addMaterialMap(scene, "wood");
    }

    /// The mesh summary: material "wood" covers the tiles in UV set 0.
    void storeSummary(const QString& mesh, const std::string& tiles)
    {
        GraphServicesFixture::Package::storeSceneSummary(scene, mesh, "wood", tiles);
    }

    QSharedPointer<Ptv::Core::Msg> report() const
    {
        return ErrorsFixture::providerMessage(map, "UVSetMaterialMapErrorProvider");
    }

    GraphServicesFixture::Package pkg;
    ResourceScene* scene = nullptr;
    UVSetMaterialMap* map = nullptr;
};

} // namespace

TEST_P(UVTileCheckTest, TilesOfTheEntries)
{
    for (const std::string& tiles : GetParam().entries)
        GraphServicesFixture::Package::addEntry(map, "pkg:///G", tiles);
    // The entries already exist here and no edit follows, so attaching alone has to produce the
    // report.
    UVSetMaterialMapErrorProvider::instance().attach(map);
    const QSharedPointer<Ptv::Core::Msg> found = report();
    if (GetParam().texts.isEmpty()) {
        EXPECT_FALSE(found);
        return;
    }
    ASSERT_TRUE(found);
    EXPECT_EQ(found->type(), 3);
    QStringList texts;
    for (const auto& child : found->children()) {
        EXPECT_EQ(child->type(), 3);
        texts.append(child->text());
    }
    EXPECT_EQ(texts, GetParam().texts);
}

INSTANTIATE_TEST_SUITE_P(Entries, UVTileCheckTest, testing::ValuesIn(tileCases()),
                         [](const testing::TestParamInfo<TileCase>& info) { return std::string(info.param.name); });

// TEST_F runs this without a parameter, so the body must not call GetParam().
TEST_F(UVTileCheckTest, EditsAreCheckedDuringTheirCommit)
{
    UVSetMaterialMapEntry* entry = GraphServicesFixture::Package::addEntry(map, "pkg:///G", "0x0");
    UVSetMaterialMapErrorProvider::instance().attach(map);
    EXPECT_FALSE(report());
    // Text that names no tile, typed in: reported, not thrown out of the
    // commit.
    EXPECT_NO_THROW(pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->uvTiles.setValue(context, "ax0");
        return true;
    }));
    ASSERT_TRUE(report());
    EXPECT_EQ(report()->children().at(0)->text(), QStringLiteral("Invalid UV tiles: ax0"));
    // The provider is still attached from before; this commit alone has to clear the earlier
    // message.
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->uvTiles.setValue(context, "1x0");
        return true;
    });
    EXPECT_FALSE(report()) << "mended";
    // Markup in the text stays text.
    pkg.edit([&](Ptv::Data::ModificationContext& context) {
        entry->uvTiles.setValue(context, "<b>x</b>");
        return true;
    });
    ASSERT_TRUE(report());
    // The angle brackets come back as entities, so a view that renders rich text shows them
    // literally.
    EXPECT_EQ(report()->children().at(0)->text(), QStringLiteral("Invalid UV tiles: &lt;b&gt;x&lt;/b&gt;"));
}
