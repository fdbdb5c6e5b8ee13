/*
 * Checks DataController::removeBoxes on a packages list: what is removed, what is passed over, and
 * what undo and redo bring back. Set-up fills the first package without history, so the last edit
 * to undo is the removal under test. Most tests compare the package's content as one string of
 * identifiers, which covers membership and order together.
 */
#include <gtest/gtest.h>

#include <string>

#include "mvxdata/content/CompNode.h"
#include "mvxdata/content/Dependency.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/GraphOutput.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/data/DataController.h"

#include "PackagesListFixture.h"

using namespace Ptv::MVXData::Content;
using Ptv::MVXDataControl::DataController;

namespace {

/// A package holding, in order: graph G (nodes n1, n2 and one output),
/// folder F (holding graph inner) and resource R; a second package beside.
class DataControllerRemoveTest : public testing::Test
{
protected:
    void SetUp() override
    {
        package = s.addPackage("pkg", s.folder.filePath("pkg.mvx"));
        other = s.addPackage("other", s.folder.filePath("other.mvx"));
        // The three item calls fix the order "G F R " that the tests compare with.
        graph = item<Graph>(package->content, "G");
        // Distinct uids let a test tell which of the two nodes is left.
        for (unsigned uid : {1u, 2u}) {
            auto* node = new CompNode();
            node->uid.setValueNoHistory(uid);
            graph->compNodes.pushBackNoHistory(node);
        }
        output = new GraphOutput();
        graph->graphOutputs.pushBackNoHistory(output);
        folder = item<Group>(package->content, "F");
        inner = item<Graph>(folder->content, "inner");
        resource = item<Resource>(package->content, "R");
        dependency = new Dependency();
        package->dependencies.pushBackNoHistory(dependency);
    }

    // The list owns the new object; the returned pointer is only for looking at it later.
    template <typename T>
    static T* item(Content& list, const std::string& identifier)
    {
        auto* created = new T();
        created->identifier.setValueNoHistory(identifier);
        list.pushBackNoHistory(created);
        return created;
    }

    // Each name is followed by a space, so three items read "G F R " and an empty list gives an
    // empty text.
    static std::string identifiers(const Content& list)
    {
        std::string text;
        for (const ContentObjectBase* element : list.items())
            text += element->identifier.value() + " ";
        return text;
    }

    // Lets the tests pass a braced list of raw pointers, each of which converts to a box.
    void remove(const QList<DataController::ObjectBox>& boxes) { DataController::removeBoxes(boxes); }

    PackagesListFixture::Services s;
    Package* package = nullptr;
    Package* other = nullptr;
    Graph* graph = nullptr;
    GraphOutput* output = nullptr;
    Group* folder = nullptr;
    Graph* inner = nullptr;
    Resource* resource = nullptr;
    Dependency* dependency = nullptr;
};

TEST_F(DataControllerRemoveTest, EmptyListIsOneEditThatChangesNothing)
{
    remove({});
    // Even without boxes one named command is recorded.
    EXPECT_EQ(s.commandsNamed("Remove Data").size(), 1);
    EXPECT_EQ(identifiers(package->content), "G F R ");
}

TEST_F(DataControllerRemoveTest, NodesOfAGraphButNoOtherChildOfIt)
{
    // The output comes first in the list, so passing it over must not stop the node behind it from
    // being removed.
    remove({output, graph->compNodes.itemAt(0)});
    EXPECT_EQ(graph->compNodes.size(), 1u);
    EXPECT_EQ(graph->compNodes.itemAt(0)->uid.value(), 2u);
    EXPECT_EQ(graph->graphOutputs.size(), 1u) << "an output is not removed here";
}

TEST_F(DataControllerRemoveTest, ItemsComeBackAtTheirPlacesOnUndo)
{
    // Given in the reverse of their order in the package. Undo has to put G back at index 0 and R
    // at index 2, around the F that stayed.
    remove({resource, graph});
    EXPECT_EQ(identifiers(package->content), "F ");
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(identifiers(package->content), "G F R ");
    ASSERT_TRUE(s.redoLast());
    EXPECT_EQ(identifiers(package->content), "F ");
}

TEST_F(DataControllerRemoveTest, FolderWithItsContent)
{
    // The item inside is given as well: it goes with its folder and stays
    // in it.
    remove({folder, inner});
    EXPECT_EQ(identifiers(package->content), "G R ");
    // The removed folder is still readable through the raw pointer, as undo puts the same object
    // back.
    EXPECT_EQ(identifiers(folder->content), "inner ");
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(identifiers(package->content), "G F R ");
    // The parent is the folder's list: had the inner graph been removed on its own as well, undo
    // could have left it elsewhere.
    EXPECT_EQ(inner->parent(), &folder->content);
    EXPECT_TRUE(inner->isAttachedToRoot());
}

TEST_F(DataControllerRemoveTest, PackageOfThePackagesList)
{
    const auto& packages = s.packages->getRoot()->content;
    // Noted before the removal, since indexOf answers -1 for a package no longer in the list.
    const std::int64_t place = packages.indexOf(package);
    remove({package});
    EXPECT_EQ(packages.indexOf(package), -1);
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(packages.indexOf(package), place);
}

TEST_F(DataControllerRemoveTest, BoxesGivenTwiceEmptyOrElsewhereAreSkipped)
{
    // A graph in no package; both it and its node list are passed as boxes that have nowhere to be
    // removed from.
    Graph loose;
    remove({graph, graph, DataController::ObjectBox(), dependency, &loose, &loose.compNodes});
    EXPECT_EQ(identifiers(package->content), "F R ");
    EXPECT_EQ(package->dependencies.size(), 1u) << "a dependency is not an item";
    ASSERT_TRUE(s.undoLast());
    EXPECT_EQ(identifiers(package->content), "G F R ") << "restored once";

    // A box whose object died meanwhile.
    DataController::ObjectBox gone(graph->compNodes.itemAt(1));
    // Erased without history, so no undo record holds the node. The box then refers to nothing,
    // and the first node must stay.
    graph->compNodes.eraseNoHistory(std::next(graph->compNodes.begin()));
    remove({gone});
    EXPECT_EQ(graph->compNodes.size(), 1u);
}

} // namespace
