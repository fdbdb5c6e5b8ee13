/*
 * Tests the static lookups of PackageController over the direct children of a package or folder:
 * by identifier, by index, and by the file a resource is linked to. Two fixtures each build a
 * small tree and attach it to a packages list, because several lookups give no answer for items
 * outside such a list. The folder in each tree holds an item that its package must not find, which
 * shows that the search stays on one level. A resource match is returned as a ResourceListener,
 * and the later tests check that a resource has at most one of these and how it reports the
 * resource's source.
 */
#include <initializer_list>

#include <gtest/gtest.h>

#include "mvxdata/content/BinEmbedded.h"
#include "mvxdata/content/ExternalCopy.h"
#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/package/PackageController.h"
#include "mvxdatacontrol/resources/ResourceListener.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Ptv::Data::DataPointerBox;

namespace {

// Sets the identifier without history, so building a tree needs no undo machinery. Works for any
// type with an identifier member.
template <typename T>
T* named(const char* identifier)
{
    auto* object = new T();
    object->identifier.setValueNoHistory(identifier);
    return object;
}

/// A loaded package holding graph A, resource R, graph X, folder F (with
/// graph Y inside) and function graph G, in that order.
class PackageChildrenLookupTest : public testing::Test
{
protected:
    // The order of the insertions fixes the indexes that the tests expect: A is 0, R is 1, X is 2,
    // F is 3 and G is 4.
    void SetUp() override
    {
        package = named<Package>("pkg");
        folder = named<Group>("F");
        folder->content.pushBackNoHistory(named<Graph>("Y"));
        package->content.pushBackNoHistory(named<Graph>("A"));
        package->content.pushBackNoHistory(named<Resource>("R"));
        package->content.pushBackNoHistory(named<Graph>("X"));
        package->content.pushBackNoHistory(folder);
        package->content.pushBackNoHistory(named<Function>("G"));
        // This last step attaches everything. Without it the children could be counted, but the
        // lookup by identifier would answer -1.
        root.content.pushBackNoHistory(package);
    }

    DataPointerBox<BaseObject> packageBox() const { return DataPointerBox<BaseObject>(package); }

    // A member, not a local in SetUp, because the tree has to stay attached for the whole test.
    PackagesList root;
    Package* package = nullptr;
    Group* folder = nullptr;
};

} // namespace

TEST_F(PackageChildrenLookupTest, IndexOfDirectItemsByIdentifier)
{
    // Items of every kind share one numbering, so the function graph G comes after the folder at
    // 4. The package's own identifier is not among its children and gives -1.
    const struct
    {
        const char* identifier;
        int expected;
    } cases[] = {
        {"A", 0}, {"R", 1}, {"X", 2}, {"F", 3}, {"G", 4},
        {"Y", -1},   // only inside the folder
        {"x", -1},   // case-sensitive
        {"", -1},    {"pkg", -1}, {"Z", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackageController::indexOfChildElement(packageBox(), c.identifier), c.expected) << c.identifier;
}

// Indexes are relative to the container in the box. Y is 0 in the folder though the package cannot
// see it, and X, a sibling of the folder, is not found from inside.
TEST_F(PackageChildrenLookupTest, IndexInsideAFolder)
{
    const DataPointerBox<BaseObject> folderBox(folder);
    EXPECT_EQ(PackageController::indexOfChildElement(folderBox, "Y"), 0);
    EXPECT_EQ(PackageController::indexOfChildElement(folderBox, "X"), -1);
}

TEST_F(PackageChildrenLookupTest, NothingToFindWithoutAttachedItems)
{
    // A package not yet in the packages list: its items are seen but not
    // attached, so no index is given.
    Package detached;
    detached.content.pushBackNoHistory(named<Graph>("X"));
    const DataPointerBox<BaseObject> detachedBox(&detached);
    EXPECT_EQ(PackageController::getChildElementCount(detachedBox), 1);
    EXPECT_EQ(PackageController::indexOfChildElement(detachedBox, "X"), -1);

    EXPECT_EQ(PackageController::indexOfChildElement(DataPointerBox<BaseObject>(), "X"), -1);
    // The box holds graph A itself. A graph is no container here, so even its own identifier gives
    // -1.
    EXPECT_EQ(PackageController::indexOfChildElement(DataPointerBox<BaseObject>(package->content.at(0)), "A"),
              -1);
}

// An index from the lookup can be passed on to getChildElement: X was found at 2, and index 2
// gives that same object. The valid range is 0 to 4, and 5 gives an empty box, not an error.
TEST_F(PackageChildrenLookupTest, ItemsByIndexMatchTheLookup)
{
    EXPECT_EQ(PackageController::getChildElementCount(packageBox()), 5);
    EXPECT_EQ(PackageController::getChildElementCount(DataPointerBox<BaseObject>()), 0);
    EXPECT_EQ(PackageController::getChildElement(packageBox(), 2).get(), package->content.at(2));
    EXPECT_EQ(PackageController::getChildElement(packageBox(), 5).get(), nullptr);
    EXPECT_EQ(PackageController::getChildElement(DataPointerBox<BaseObject>(), 0).get(), nullptr);
}

namespace {

// Selects what the helper below puts into the resource's source: nothing, an ExternalCopy or a
// BinEmbedded.
enum class Source { None, Copy, Embedded };

/// A resource of the type and format whose file is the path: its own file
/// path, or the file name of its copy.
Resource* resource(const char* identifier, const char* format, Source source, const char* path,
                   const char* type = "bitmap")
{
    auto* object = named<Resource>(identifier);
    object->type.setValueNoHistory(type);
    object->format.setValueNoHistory(format);
    // For a copy the path is stored in the copy alone and the resource's own filepath is left
    // unset. An embedded resource gets both its filepath and a source.
    if (source == Source::Copy) {
        auto* copy = new ExternalCopy();
        copy->filename.setValueNoHistory(path);
        object->source.setNoHistory(copy);
    } else {
        object->filepath.setValueNoHistory(path);
        if (source == Source::Embedded)
            object->source.setNoHistory(new BinEmbedded());
    }
    return object;
}

/// A loaded package whose resources share one file in every way but one,
/// the match coming last, and a folder with one more linked resource.
class FindLinkedResourceTest : public testing::Test
{
protected:
    // Copied and embedded both stand ahead of linked and lead to the same path. A search that
    // ignored the source would stop at one of them and return the wrong resource.
    void SetUp() override
    {
        package = named<Package>("pkg");
        folder = named<Group>("F");
        inFolder = resource("inFolder", "PNG", Source::None, "/img/deep.png");
        folder->content.pushBackNoHistory(inFolder);
        copied = resource("copied", "PNG", Source::Copy, "/img/a.png");
        embedded = resource("embedded", "PNG", Source::Embedded, "/img/a.png");
        // Differs from linked in the case of its format alone and comes first, so a comparison
        // that ignored case would return this one when asked for "PNG".
        lowerCase = resource("lowerCase", "png", Source::None, "/img/a.png");
        linked = resource("linked", "PNG", Source::None, "/img/a.png");
        vector = resource("vector", "SVG", Source::None, "/img/a.svg", "svg");
        for (ContentObjectBase* item :
             std::initializer_list<ContentObjectBase*>{folder, copied, embedded, lowerCase, linked, vector})
            package->content.pushBackNoHistory(item);
        root.content.pushBackNoHistory(package);
    }

    // Reduces the listener to its resource so that the table can compare addresses. No match
    // becomes a null pointer.
    static Resource* found(BaseObject* container, const char* type, const char* format, const char* path)
    {
        const ResourceListener* listener = PackageController::findLinkedResource(
            DataPointerBox<BaseObject>(container), type, format, path);
        return listener ? listener->getResource().get() : nullptr;
    }

    PackagesList root;
    Package* package = nullptr;
    Group* folder = nullptr;
    Resource* inFolder = nullptr;
    Resource* copied = nullptr;
    Resource* embedded = nullptr;
    Resource* lowerCase = nullptr;
    Resource* linked = nullptr;
    Resource* vector = nullptr;
};

} // namespace

TEST_F(FindLinkedResourceTest, FirstDirectLinkedResourceWithTheSameTypeFormatAndPath)
{
    // Asking for "PNG" with /img/a.png passes over the folder, the copy, the embedded data and the
    // "png" resource, and stops at linked. The last rows use boxes that are neither a package nor
    // a folder, where the answer is null even if the box holds the matching resource itself.
    const struct
    {
        const char* name;
        BaseObject* container;
        const char* type;
        const char* format;
        const char* path;
        Resource* expected;
    } cases[] = {
        {"copy and embedded data passed over", package, "bitmap", "PNG", "/img/a.png", linked},
        {"format compared exactly", package, "bitmap", "png", "/img/a.png", lowerCase},
        {"type compared exactly", package, "Bitmap", "PNG", "/img/a.png", nullptr},
        {"path compared exactly", package, "bitmap", "PNG", "/img/A.png", nullptr},
        {"other kind", package, "svg", "SVG", "/img/a.svg", vector},
        {"folders not entered", package, "bitmap", "PNG", "/img/deep.png", nullptr},
        {"inside the folder", folder, "bitmap", "PNG", "/img/deep.png", inFolder},
        {"not a package or folder", linked, "bitmap", "PNG", "/img/a.png", nullptr},
        {"packages list", &root, "bitmap", "PNG", "/img/a.png", nullptr},
        {"empty box", nullptr, "bitmap", "PNG", "/img/a.png", nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.container, c.type, c.format, c.path), c.expected) << c.name;
}

TEST_F(FindLinkedResourceTest, AnswersTheResourcesOneListener)
{
    ResourceListener* listener =
        PackageController::findLinkedResource(DataPointerBox<BaseObject>(package), "bitmap", "PNG", "/img/a.png");
    ASSERT_NE(listener, nullptr);
    // Asking again must give the same listener, not a second one. The count of 1 below confirms
    // that neither call added another to the resource.
    EXPECT_EQ(ResourceListener::getOrCreate(ResourceListener::ResourceBox(linked)), listener);
    EXPECT_EQ(linked->listenerCount(), 1u);
    EXPECT_EQ(listener->getIdentifier(), "linked");
    EXPECT_FALSE(listener->hasSource());
}

// The resource would match on type, format and path, but its package is in no packages list.
TEST_F(FindLinkedResourceTest, ResourcesOutsideTheLiveTreeNeverMatch)
{
    Package detached;
    Resource* loose = resource("loose", "PNG", Source::None, "/img/a.png");
    detached.content.pushBackNoHistory(loose);
    EXPECT_EQ(found(&detached, "bitmap", "PNG", "/img/a.png"), nullptr);
    EXPECT_EQ(ResourceListener::getOrCreate(ResourceListener::ResourceBox(loose)), nullptr);
    // The refused request leaves nothing behind: no listener has been attached to the resource.
    EXPECT_EQ(loose->listenerCount(), 0u);
    EXPECT_EQ(ResourceListener::getOrCreate(ResourceListener::ResourceBox()), nullptr);
}

TEST_F(FindLinkedResourceTest, SourceKindAndFilePathFollowTheSource)
{
    // All three rows expect the same path although it is stored in different places. For the
    // copied resource it comes from the file name of the copy, for the other two from filepath.
    const struct
    {
        Resource* resource;
        ResourceListener::SourceKind kind;
        const char* path;
    } cases[] = {
        {linked, ResourceListener::NoSource, "/img/a.png"},
        {copied, ResourceListener::LinkedFile, "/img/a.png"},
        {embedded, ResourceListener::Embedded, "/img/a.png"},
    };
    for (const auto& c : cases) {
        const ResourceListener::ResourceBox box(c.resource);
        EXPECT_EQ(ResourceListener::getSourceKindFromBox(box), c.kind) << c.resource->identifier.value();
        const ResourceListener* listener = ResourceListener::getOrCreate(box);
        ASSERT_NE(listener, nullptr);
        EXPECT_EQ(listener->getSourceKind(), c.kind);
        EXPECT_EQ(listener->hasSource(), c.kind != ResourceListener::NoSource);
        EXPECT_EQ(listener->getFilePath(), c.path);
        EXPECT_EQ(listener->getResourceType(), "bitmap");
        EXPECT_EQ(listener->getFormat(), "PNG");
    }
    // An empty box gives the same answer as a resource without a source, so NoSource alone does
    // not prove that a resource exists.
    EXPECT_EQ(ResourceListener::getSourceKindFromBox(ResourceListener::ResourceBox()), ResourceListener::NoSource);
}
