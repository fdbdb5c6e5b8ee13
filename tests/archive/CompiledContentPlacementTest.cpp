/*
 * Checks how content objects are put into a package: which identifier an added item ends up with,
 * and which folder a path leads to. The free functions addWithUniqueIdentifier and
 * findOrCreateFolders are tried first, then one ContentPlacement kept over many calls, which has
 * to follow the same rules. The tests compare the identifiers of a container in item order, so the
 * order in which items are added matters.
 */
#include "archive/CompiledContentPlacement.h"

#include "mvxdata/content/ContentFactories.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::addWithUniqueIdentifier;
using Ptv::MVXDataControl::findOrCreateFolders;

namespace {

QStringList placedIdentifiers(const Content& content)
{
    QStringList identifiers;
    for (const ContentObjectBase* item : content.items()) {
        identifiers.append(QString::fromStdString(item->identifier.value()));
    }
    return identifiers;
}

} // namespace

TEST(CompiledContentPlacementTest, ItemsGetFreshUidsAndIdentifiersUniqueAmongTheirSiblings)
{
    std::unique_ptr<Package> package(createPackage(QStringLiteral("p"), QString()));
    Group* folder = createGroup(QStringLiteral("f"), QString());
    addWithUniqueIdentifier(*package, folder);
    for (int i = 0; i < 3; ++i) {
        addWithUniqueIdentifier(*folder, createGraph(QStringLiteral("g"), QString()));
    }
    // The suffix is added to the whole wanted name, so with g, g_1 and g_2 present a second g_1
    // becomes g_1_1 and not g_3.
    addWithUniqueIdentifier(*folder, createGraph(QStringLiteral("g_1"), QString()));
    addWithUniqueIdentifier(*package, createGraph(QStringLiteral("g"), QString())); // another destination
    // A resource and a folder share one set of names within the package: f is taken by the folder,
    // so this one becomes f_1.
    addWithUniqueIdentifier(*package, createResourceScene(QStringLiteral("f"), std::string(), "png", 0, QString()));

    EXPECT_EQ(placedIdentifiers(folder->content), (QStringList{"g", "g_1", "g_2", "g_1_1"}));
    EXPECT_EQ(placedIdentifiers(package->content), (QStringList{"f", "g", "f_1"}));
    // A set drops repeats, so a size of seven shows that the four graphs in the folder and the
    // three items of the package all have different uids.
    std::set<unsigned int> uids{folder->uid.value()};
    for (const ContentObjectBase* item : folder->content.items()) {
        uids.insert(item->uid.value());
    }
    for (const ContentObjectBase* item : package->content.items()) {
        uids.insert(item->uid.value());
    }
    EXPECT_EQ(uids.size(), 7u); // six items, the folder counted twice
    EXPECT_EQ(uids.count(0u), 0u);
}

TEST(CompiledContentPlacementTest, FoldersNamedByAPathAreFoundOrMade)
{
    std::unique_ptr<Package> package(createPackage(QStringLiteral("p"), QString()));
    // The last part of a path names the item to be placed, not a folder: for a, b, g the result is
    // b, and no g is made.
    Ptv::Data::BaseObject* b = findOrCreateFolders(*package, {"a", "b", "g"});
    ASSERT_NE(b, nullptr);
    auto* a = dynamic_cast<Group*>(package->content.itemAt(0));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(placedIdentifiers(package->content), QStringList{"a"});
    EXPECT_EQ(placedIdentifiers(a->content), QStringList{"b"});
    EXPECT_EQ(b, a->content.itemAt(0));
    EXPECT_EQ(findOrCreateFolders(*package, {"a", "b", "h"}), b);                 // reused
    EXPECT_EQ(findOrCreateFolders(*package, {"g"}), package.get());                // the item itself
    EXPECT_EQ(findOrCreateFolders(*package, {}), package.get());

    // A graph in the way: the item goes beside it.
    auto* graph = createGraph(QStringLiteral("n"), QString());
    addWithUniqueIdentifier(*a, graph);
    // The walk stops at the graph n and gives the folder reached so far; x is not made either.
    EXPECT_EQ(findOrCreateFolders(*package, {"a", "n", "x", "g"}), a);
    EXPECT_EQ(placedIdentifiers(a->content), (QStringList{"b", "n"}));
}

TEST(CompiledContentPlacementTest, APlacementKeepsWhatItPlacedForTheNextItems)
{
    // One placement for many items, as an import places them: the same
    // identifiers and folders as item by item, the folders it made found
    // again, and items already in a container before it counted.
    std::unique_ptr<Package> package(createPackage(QStringLiteral("p"), QString()));
    addWithUniqueIdentifier(*package, createGraph(QStringLiteral("a"), QString())); // before the placement
    Ptv::MVXDataControl::ContentPlacement placement;
    Ptv::Data::BaseObject* folder = placement.findOrCreateFolders(*package, {"lib", "g"});
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(placement.findOrCreateFolders(*package, {"lib", "h"}), folder);
    EXPECT_EQ(placement.findOrCreateFolders(*package, {"a", "x"}), package.get()); // a graph: the walk ends there
    for (int i = 0; i < 4; ++i)
        placement.add(*folder, createGraph(QStringLiteral("g"), QString()));
    // Four items named g have become g, g_1, g_2 and g_3. Taking g_5 by name must not make the
    // next g skip the free g_4.
    placement.add(*folder, createGraph(QStringLiteral("g_5"), QString()));
    placement.add(*folder, createGraph(QStringLiteral("g"), QString()));
    placement.add(*package, createGraph(QStringLiteral("lib"), QString()));
    auto* group = dynamic_cast<Group*>(folder);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(placedIdentifiers(group->content), (QStringList{"g", "g_1", "g_2", "g_3", "g_5", "g_4"}));
    EXPECT_EQ(placedIdentifiers(package->content), (QStringList{"a", "lib", "lib_1"}));
    // The folder found through the placement after a graph of its name.
    EXPECT_EQ(placement.findOrCreateFolders(*package, {"lib", "k"}), folder);
}
