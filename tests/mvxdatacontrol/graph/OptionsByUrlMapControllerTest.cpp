/*
 * Checks that a controller edits a map from package URLs to option trees through named commands,
 * and that each entry's tree can be read and changed through the tree controllers it hands out.
 * The map under test sits in a material map of a scene resource, so edits have a package to belong
 * to. Results are read from two sides: the entries in the map itself, and the commands the
 * fixture's services recorded. The last test covers a map outside any package and a controller
 * with no map.
 */
#include <gtest/gtest.h>

#include "core/ISettings.h"
#include "core/IUndoableCommand.h"
#include "mvxdata/content/ResourceScene.h"
#include "mvxdata/content/UVSetMaterialMap.h"
#include "mvxdatacontrol/content/TreeController.h"
#include "mvxdatacontrol/graph/OptionsByUrlMapController.h"
#include "mvxdatacontrol/graph/PkgUrl.h"

#include "GraphServicesFixture.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;

namespace {

class OptionsByUrlMapControllerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        UVSetMaterialMap* uvMap = GraphServicesFixture::Package::addMaterialMap(
            pkg.addSceneResource("usd", QByteArray()), "wood");
        map = &uvMap->optionsByGraph;
        controller = std::make_unique<OptionsByUrlMapController>(OptionsByUrlMapController::MapBox(map));
    }

    // Reads the entries directly, in map order, so that a check of an edit does not rest on the
    // controller's own getUrls.
    std::vector<std::string> urlsInMap() const
    {
        std::vector<std::string> urls;
        for (const OptionsByUrlMapEntry* entry : map->items())
            urls.push_back(entry->url.value());
        return urls;
    }

    // Declared before the controller and so destroyed after it: the map that the controller works
    // on hangs from this package's scene resource.
    GraphServicesFixture::Package pkg;
    OptionsByUrlMap* map = nullptr;
    std::unique_ptr<OptionsByUrlMapController> controller;
    const PkgUrl graphA{QStringLiteral("pkg:///graphA")};
    const PkgUrl graphB{QStringLiteral("pkg:///graphB")};
};

} // namespace

TEST_F(OptionsByUrlMapControllerTest, AddedOptionsAreOneUndoStep)
{
    const std::unique_ptr<TreeController> tree = controller->addOptions(graphA);
    ASSERT_NE(tree, nullptr);
    EXPECT_FALSE(tree->hasValues({}));
    EXPECT_EQ(urlsInMap(), std::vector<std::string>{"pkg:///graphA"});
    EXPECT_EQ(pkg.services.commandsNamed(QStringLiteral("Add options")).size(), 1);

    // The tree controller works on the entry's tree.
    tree->setValueStr("uvTile", "1x0");
    EXPECT_EQ(controller->getOptions(graphA)->getValueStr("uvTile"), "1x0");

    // Setting the value was a step of its own, newer than the add, so it has to be undone first.
    // The add is then undone through its own command, found by name.
    ASSERT_TRUE(pkg.services.undoLast()); // the tree value
    ASSERT_TRUE(pkg.services.commandsNamed(QStringLiteral("Add options")).last()
                    .dynamicCast<Ptv::Core::IUndoableCommand>()
                    ->undo());
    EXPECT_TRUE(urlsInMap().empty());
    EXPECT_EQ(controller->getOptions(graphA), nullptr);
}

TEST_F(OptionsByUrlMapControllerTest, AddingAUrlTwiceKeepsItsOneEntryAndRemovalTakesIt)
{
    const auto first = controller->addOptions(graphA);
    first->setValueStr("name", "first");
    // The URL has an entry already: no second one, no edit, and the answer
    // edits the one entry there is.
    const auto second = controller->addOptions(graphA);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getValueStr("name"), "first");
    second->setValueStr("name", "second");
    EXPECT_EQ(controller->getOptions(graphA)->getValueStr("name"), "second");
    // Two adds of graphA have left one command, since the second found the entry in place. This is
    // counted before graphB is added, which is a new URL.
    EXPECT_EQ(pkg.services.commandsNamed(QStringLiteral("Add options")).size(), 1);
    controller->addOptions(graphB);
    EXPECT_EQ(controller->getUrls(), (std::vector<QString>{graphA.toString(), graphB.toString()}));

    controller->removeOptions(graphA);
    EXPECT_EQ(urlsInMap(), (std::vector<std::string>{"pkg:///graphB"}));
    EXPECT_EQ(controller->getOptions(graphA), nullptr);

    // Letter case makes another key; a URL without entry still makes an
    // edit, which changes nothing.
    controller->removeOptions(PkgUrl(QStringLiteral("PKG:///GRAPHB")));
    EXPECT_EQ(pkg.services.commandsNamed(QStringLiteral("Remove options")).size(), 2);
    EXPECT_EQ(urlsInMap().size(), 1u);
}

TEST_F(OptionsByUrlMapControllerTest, DetachedOrGoneMapsAreLeftAlone)
{
    // A map on the stack that belongs to no package: adding returns null, and neither call leaves
    // an entry.
    OptionsByUrlMap detached;
    OptionsByUrlMapController outside{OptionsByUrlMapController::MapBox(&detached)};
    EXPECT_EQ(outside.addOptions(graphA), nullptr);
    outside.removeOptions(graphA);
    EXPECT_TRUE(detached.empty());
    EXPECT_TRUE(pkg.services.commandsNamed(QStringLiteral("Add options")).isEmpty());

    OptionsByUrlMapController gone{OptionsByUrlMapController::MapBox()};
    EXPECT_EQ(gone.addOptions(graphA), nullptr);
    EXPECT_EQ(gone.getOptions(graphA), nullptr);
    EXPECT_TRUE(gone.getUrls().empty());
}
