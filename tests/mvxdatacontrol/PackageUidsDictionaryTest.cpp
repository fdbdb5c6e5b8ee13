/*
 * Tests the dictionary that finds the items of a package by uid. The fixture adds a package
 * through the shared Services and fetches the dictionary attached to it; the tests then build or
 * edit the item tree and query that dictionary. Edits run through the modifier, whose callback
 * returns true to keep the changes and false to roll them back. Answers must match the tree at
 * each stage: inside a running edit, after a rollback, after an undo and after items were added
 * without any edit.
 */
#include <gtest/gtest.h>

#include "data/ModificationContext.h"
#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/package/PackageItemIndex.h"
#include "mvxdatacontrol/package/PackageUidsDictionary.h"

#include "PackagesListFixture.h"
#include "UrlToolsFixture.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using ObjectBox = PackageUidsDictionary::ObjectBox;
using PackagesListFixture::Services;

// The one helper that adds items, shared with the URL tests (compiled in
// one unity batch with them).
using UrlToolsFixture::addItem;

namespace {

class PackageUidsDictionaryTest : public testing::Test
{
protected:
    void SetUp() override
    {
        package = s.addPackage("pkg", s.folder.filePath("pkg.mvx"));
        dictionary = PackageUidsDictionary::get(ObjectBox(package));
        ASSERT_TRUE(dictionary);
    }
    // Null when no item has the uid.
    BaseObject* find(std::uint32_t uid) const { return dictionary->findItem(uid).get(); }
    template <typename F>
    void modify(F&& function)
    {
        s.modifier->executeModification(
            [&](Ptv::Data::ModificationContext& context) {
                function(context);
                // Keeps the edit. Tests that need a rollback call the modifier themselves and
                // return false.
                return true;
            },
            QString());
    }

    Services s;
    Package* package = nullptr;
    PackageUidsDictionary* dictionary = nullptr;
};

TEST_F(PackageUidsDictionaryTest, FindsItemsInPreOrder)
{
    // Pre-order here is outer 5, shadowed 5, inner 6, deep 7, twin 8, twin2 8, function 9,
    // resource 10. A uid used twice goes to the item met first, so 5 finds the folder and not the
    // graph inside it, and 8 finds the first twin.
    Group* outer = addItem<Group>(package->content, "outer", 5);
    Graph* shadowed = addItem<Graph>(outer->content, "shadowed", 5);
    Group* inner = addItem<Group>(outer->content, "inner", 6);
    Graph* deep = addItem<Graph>(inner->content, "deep", 7);
    Graph* firstTwin = addItem<Graph>(package->content, "twin", 8);
    addItem<Graph>(package->content, "twin2", 8);
    Function* function = addItem<Function>(package->content, "function", 9);
    Resource* resource = addItem<Resource>(package->content, "resource", 10);
    auto* node = new CompNode();
    node->uid.setValueNoHistory(11);
    deep->compNodes.pushBackNoHistory(node);

    EXPECT_EQ(find(5), outer);
    EXPECT_EQ(find(7), deep);
    EXPECT_EQ(find(8), firstTwin);
    EXPECT_EQ(find(9), function);
    EXPECT_EQ(find(10), resource);
    EXPECT_EQ(find(11), nullptr) << "node uids are not item uids";
    EXPECT_FALSE(dictionary->contains(11));
    EXPECT_FALSE(dictionary->contains(0));
    // An object's own uid is answered even when a lookup of that uid finds another object:
    // shadowed has 5, yet 5 finds outer. Zero means no item uid, as for the node, the package and
    // an empty box.
    EXPECT_EQ(dictionary->getUid(ObjectBox(shadowed)), 5u);
    EXPECT_EQ(dictionary->getUid(ObjectBox(node)), 0u);
    EXPECT_EQ(dictionary->getUid(ObjectBox(package)), 0u);
    EXPECT_EQ(dictionary->getUid(ObjectBox()), 0u);
    // The search runs downwards from the given object: deep lies two levels below outer, but outer
    // cannot be reached from deep.
    EXPECT_EQ(PackageUidsDictionary::findItemUnder(outer, 7).get(), deep);
    EXPECT_EQ(PackageUidsDictionary::findItemUnder(deep, 5).get(), nullptr);
}

TEST_F(PackageUidsDictionaryTest, OneDictionaryPerPackage)
{
    Graph* graph = addItem<Graph>(package->content, "g", 1);
    EXPECT_EQ(PackageUidsDictionary::get(ObjectBox(graph)), dictionary);
    std::size_t count = 0;
    // Listeners of other types may be attached too, so the loop counts by type instead of relying
    // on the total.
    for (std::size_t i = 0; i < package->listenerCount(); ++i)
        count += dynamic_cast<PackageUidsDictionary*>(package->listenerAt(i)) ? 1 : 0;
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(PackageUidsDictionary::get(ObjectBox()), nullptr);
    // With no package above it, the graph has no dictionary to give.
    Graph detached;
    EXPECT_EQ(PackageUidsDictionary::get(ObjectBox(&detached)), nullptr);
}

TEST(PackageUidsDictionaryDetached, PackageOutsideTheListHasNoItems)
{
    Services s;
    Package* package = Services::newPackage("loose");
    addItem<Graph>(package->content, "g", 3);
    // A package outside the list still gets a dictionary, but lookups in it find nothing, although
    // the graph with uid 3 is in the tree.
    PackageUidsDictionary* dictionary = PackageUidsDictionary::get(ObjectBox(package));
    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->findItem(3).get(), nullptr);
    EXPECT_FALSE(dictionary->contains(3));
    // No list holds this package, so the test has to delete it.
    delete package;
}

TEST_F(PackageUidsDictionaryTest, FollowsEditsUndoAndRenumbering)
{
    // The dictionary has answered once before the edit, so the hit further down shows that it
    // noticed the new item.
    EXPECT_FALSE(dictionary->contains(21));
    Graph* graph = nullptr;
    modify([&](Ptv::Data::ModificationContext& context) {
        graph = new Graph();
        graph->uid.setValueNoHistory(21);
        package->content.pushBack(context, graph);
    });
    EXPECT_EQ(find(21), graph);

    modify([&](Ptv::Data::ModificationContext& context) { graph->uid.setValue(context, 22u); });
    EXPECT_FALSE(dictionary->contains(21));
    EXPECT_EQ(find(22), graph);

    modify([&](Ptv::Data::ModificationContext& context) { package->content.eraseObject(context, graph); });
    EXPECT_FALSE(dictionary->contains(22));
    // Undoing the removal brings back the same object, still with its second uid, 22.
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(find(22), graph);

    // A folder moved in with its items brings them along.
    modify([&](Ptv::Data::ModificationContext& context) {
        auto* folder = new Group();
        folder->uid.setValueNoHistory(30);
        // The folder is filled before it enters the package, so the dictionary must pick up uid 31
        // from the insertion of its parent alone.
        addItem<Graph>(folder->content, "inside", 31);
        package->content.pushBack(context, folder);
    });
    EXPECT_TRUE(dictionary->contains(31));
}

TEST_F(PackageUidsDictionaryTest, SeesUncommittedChangesOfTheRunningEdit)
{
    EXPECT_FALSE(dictionary->contains(41));
    bool seenInside = false;
    bool seenRenumbered = false;
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            auto* graph = new Graph();
            graph->uid.setValueNoHistory(41);
            package->content.pushBack(context, graph);
            // Asked while the edit is still open: the dictionary has to follow the tree as it
            // stands, not the last committed state.
            seenInside = dictionary->contains(41);
            graph->uid.setValue(context, 42u);
            seenRenumbered = dictionary->contains(42) && !dictionary->contains(41);
            return false; // rolled back
        },
        QString());
    EXPECT_TRUE(seenInside);
    EXPECT_TRUE(seenRenumbered);
    // The rollback removes the graph, so neither its first nor its second uid may remain.
    EXPECT_FALSE(dictionary->contains(41));
    EXPECT_FALSE(dictionary->contains(42));
}

TEST_F(PackageUidsDictionaryTest, IndexMadeInsideAnEditThatIsRolledBackStaysTrue)
{
    // Nothing has been looked up in this package's dictionary yet, so the first query comes in the
    // middle of the edit below.
    Graph* kept = addItem<Graph>(package->content, "kept", 51);
    Package* other = s.addPackage("other", s.folder.filePath("other.mvx"));
    s.modifier->executeModification(
        [&](Ptv::Data::ModificationContext& context) {
            package->content.eraseObject(context, kept);
            // The other package's index is made now; this package's must not
            // be made from the state the rollback undoes.
            PackageUidsDictionary::get(ObjectBox(other))->contains(1);
            EXPECT_FALSE(dictionary->contains(51));
            return false;
        },
        QString());
    EXPECT_EQ(find(51), kept);
}

TEST_F(PackageUidsDictionaryTest, ItemsAddedDirectlyAreFound)
{
    // A miss first, then an insertion without a modification context: the new item must be found
    // even though no edit reported it.
    EXPECT_FALSE(dictionary->contains(61));
    Graph* graph = addItem<Graph>(package->content, "direct", 61);
    EXPECT_EQ(find(61), graph);
}

} // namespace
