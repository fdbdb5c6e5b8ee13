#include <gtest/gtest.h>

#include "mvxdata/content/Function.h"
#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Group.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdata/content/Resource.h"
#include "mvxdatacontrol/package/PackageController.h"

using namespace Ptv::MVXDataControl;
using namespace Ptv::MVXData::Content;
using Ptv::Data::BaseObject;
using Ptv::Data::DataPointerBox;

namespace {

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
        root.content.pushBackNoHistory(package);
    }

    DataPointerBox<BaseObject> packageBox() const { return DataPointerBox<BaseObject>(package); }

    PackagesList root;
    Package* package = nullptr;
    Group* folder = nullptr;
};

} // namespace

TEST_F(PackageChildrenLookupTest, IndexOfDirectItemsByIdentifier)
{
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
    EXPECT_EQ(PackageController::indexOfChildElement(DataPointerBox<BaseObject>(package->content.at(0)), "A"),
              -1);
}

TEST_F(PackageChildrenLookupTest, ItemsByIndexMatchTheLookup)
{
    EXPECT_EQ(PackageController::getChildElementCount(packageBox()), 5);
    EXPECT_EQ(PackageController::getChildElementCount(DataPointerBox<BaseObject>()), 0);
    EXPECT_EQ(PackageController::getChildElement(packageBox(), 2).get(), package->content.at(2));
    EXPECT_EQ(PackageController::getChildElement(packageBox(), 5).get(), nullptr);
    EXPECT_EQ(PackageController::getChildElement(DataPointerBox<BaseObject>(), 0).get(), nullptr);
}
