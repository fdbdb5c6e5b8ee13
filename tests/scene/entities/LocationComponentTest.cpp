/*
 * Checks the tree of locations: how global transforms are composed, how a change above reaches
 * locations below, and how links are made, refused and released. Small matrix helpers build
 * translations and scalings whose results can be worked out by hand, and LocationSignals records
 * the announced ids. Several tests read a global transform, change something higher up and read
 * again, so that a result kept from the first read would show. The destruction tests end the
 * parent in an inner block while its children live on outside it.
 */
#include "scene/entities/LocationComponent.h"

#include "platform/usd/UsdGeomXform.h"
#include "platform/usd/UsdStage.h"

#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

using Ptv::SceneGraph::LocationComponent;

namespace {

// Column 3 holds the offset, as the matrices act on column vectors.
Eigen::Matrix4f locationTranslation(float x, float y, float z)
{
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m(0, 3) = x;
    m(1, 3) = y;
    m(2, 3) = z;
    return m;
}

// Scales the three axes only; the last diagonal element stays 1, so points keep their homogeneous
// coordinate.
Eigen::Matrix4f locationScaling(float s)
{
    Eigen::Matrix4f m = Eigen::Matrix4f::Identity();
    m(0, 0) = m(1, 1) = m(2, 2) = s;
    return m;
}

// Returning a Vector3f copies the values out. With auto, Eigen would return a block that still
// refers to the matrix, which may be a temporary.
Eigen::Vector3f locationTranslationOf(const Eigen::Matrix4f& m)
{
    return m.block<3, 1>(0, 3);
}

/// The ids a location announces.
struct LocationSignals
{
    // Connect after the preparing calls, or their announcements will be in the list as well.
    explicit LocationSignals(LocationComponent& location)
    {
        QObject::connect(&location, &LocationComponent::parameterChanged,
                         &context, [this](LocationComponent::ParameterId id) { ids.push_back(id); });
    }
    /// Ends the connection with the record.
    QObject context;
    std::vector<int> ids;
};

} // namespace

TEST(LocationComponent, ANewLocationIsTheIdentity)
{
    LocationComponent location;
    for (const bool geometric : {true, false}) {
        // Without instance transforms there is still one global transform, so an empty instance
        // list counts as a single identity.
        ASSERT_EQ(location.getGlobalTransforms(geometric).size(), 1u);
        EXPECT_TRUE(location.getGlobalTransform(geometric).isIdentity());
    }
    EXPECT_EQ(location.getParent(), nullptr);
    EXPECT_TRUE(location.getChildren().empty());
    EXPECT_STREQ(LocationComponent::getParameterName(LocationComponent::LocalTransform), "local_transform");
    EXPECT_STREQ(LocationComponent::getParameterName(static_cast<LocationComponent::ParameterId>(4)), "");
    EXPECT_TRUE(QMetaType::fromName("Ptv::SceneGraph::LocationComponent::ParameterId").isValid());
}

TEST(LocationComponent, GlobalTransformsComposeParentLocalInstanceAndGeometry)
{
    LocationComponent parent;
    LocationComponent child;
    parent.setLocalTransform(locationTranslation(1, 0, 0));
    child.setLocalTransform(locationTranslation(0, 1, 0));
    child.setParent(&parent);
    // Parent (1, 0, 0) and local (0, 1, 0) add up to (1, 1, 0).
    EXPECT_TRUE(locationTranslationOf(child.getGlobalTransform(true)).isApprox(Eigen::Vector3f(1, 1, 0)));

    // The parent's geometric transform applies to its own content only.
    parent.setGeometricTransform(locationScaling(2));
    // The geometric scale is the rightmost factor, so it leaves the location's own offset at 1.
    // Multiplied in from the left it would have moved it to 2.
    EXPECT_TRUE(locationTranslationOf(parent.getGlobalTransform(true)).isApprox(Eigen::Vector3f(1, 0, 0)));
    EXPECT_FLOAT_EQ(parent.getGlobalTransform(true)(0, 0), 2.0f);
    EXPECT_FLOAT_EQ(child.getGlobalTransform(true)(0, 0), 1.0f);
    EXPECT_TRUE(locationTranslationOf(child.getGlobalTransform(true)).isApprox(Eigen::Vector3f(1, 1, 0)));
    child.setGeometricTransform(locationScaling(3));
    EXPECT_FLOAT_EQ(child.getGlobalTransform(true)(1, 1), 3.0f);
    // The argument decides whether the location's own geometric transform takes part: 3 with it, 1
    // without.
    EXPECT_FLOAT_EQ(child.getGlobalTransform(false)(1, 1), 1.0f);

    // An ancestor's change reaches every descendant.
    LocationComponent grandchild;
    grandchild.setParent(&child);
    // Reading before the parent moves matters: an outdated result would still give (1, 1, 0) after
    // the change instead of (5, 1, 0).
    EXPECT_TRUE(locationTranslationOf(grandchild.getGlobalTransform(true)).isApprox(Eigen::Vector3f(1, 1, 0)));
    parent.setLocalTransform(locationTranslation(5, 0, 0));
    EXPECT_TRUE(locationTranslationOf(grandchild.getGlobalTransform(true)).isApprox(Eigen::Vector3f(5, 1, 0)));
    EXPECT_TRUE(locationTranslationOf(child.getGlobalTransform(true)).isApprox(Eigen::Vector3f(5, 1, 0)));
}

TEST(LocationComponent, InstancesMultiplyInstanceMajor)
{
    LocationComponent parent;
    // Three instances here and two on the child give 3 * 2 = 6 global transforms for the child.
    parent.setInstanceTransforms({locationTranslation(100, 0, 0), locationTranslation(200, 0, 0), locationTranslation(300, 0, 0)});
    ASSERT_EQ(parent.getGlobalTransforms(false).size(), 3u);
    LocationComponent child;
    child.setParent(&parent);
    child.setInstanceTransforms({locationTranslation(0, 10, 0), locationTranslation(0, 20, 0)});

    const LocationComponent::Matrices& globals = child.getGlobalTransforms(true);
    ASSERT_EQ(globals.size(), 6u);
    // The child's instance is the outer loop and the parent's the inner one, so index = child
    // instance * 3 + parent instance. Index 4 is child instance 1 with parent instance 1: (200,
    // 20).
    const float expected[6][2] = {{100, 10}, {200, 10}, {300, 10}, {100, 20}, {200, 20}, {300, 20}};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(locationTranslationOf(globals[i]).isApprox(Eigen::Vector3f(expected[i][0], expected[i][1], 0))) << i;

    // Replacing the instances is seen at once.
    child.setInstanceTransforms({});
    // With its own list empty, the child counts once for each of the parent's three instances;
    // once the parent's list is empty too, one transform is left.
    EXPECT_EQ(child.getGlobalTransforms(true).size(), 3u);
    parent.setInstanceTransforms({});
    EXPECT_EQ(child.getGlobalTransforms(true).size(), 1u);
}

// Reading only a leaf leaves its ancestors' transforms with geometry
// unread; a later change above must still reach the leaf.
TEST(LocationComponent, InvalidationReachesLeavesReadAlone)
{
    // Each location is allocated separately, so the parent pointers stay valid while the vector
    // grows.
    std::vector<std::unique_ptr<LocationComponent>> chain;
    for (int i = 0; i < 4; ++i) {
        chain.push_back(std::make_unique<LocationComponent>());
        chain.back()->setLocalTransform(locationTranslation(1, 0, 0));
        if (i > 0)
            chain.back()->setParent(chain[std::size_t(i - 1)].get());
    }
    // Four steps of 1 give 4. Only the last location is read, so those above it have not been
    // asked for their transforms with geometry.
    EXPECT_TRUE(locationTranslationOf(chain[3]->getGlobalTransform(true)).isApprox(Eigen::Vector3f(4, 0, 0)));
    chain[0]->setLocalTransform(locationTranslation(2, 0, 0));
    EXPECT_TRUE(locationTranslationOf(chain[3]->getGlobalTransform(true)).isApprox(Eigen::Vector3f(5, 0, 0)));
    // Two changes follow each other with no read between them. The second must still get through
    // although the locations below are already out of date from the first: 3 + 2 + 1 + 1 = 7 at
    // the leaf and 3 + 2 + 1 = 6 one above it.
    chain[1]->setLocalTransform(locationTranslation(2, 0, 0));
    chain[0]->setLocalTransform(locationTranslation(3, 0, 0));
    EXPECT_TRUE(locationTranslationOf(chain[3]->getGlobalTransform(true)).isApprox(Eigen::Vector3f(7, 0, 0)));
    EXPECT_TRUE(locationTranslationOf(chain[2]->getGlobalTransform(true)).isApprox(Eigen::Vector3f(6, 0, 0)));
}

TEST(LocationComponent, ReparentingSignalsAndLinks)
{
    LocationComponent parent;
    LocationComponent other;
    LocationComponent a;
    LocationComponent b;
    LocationSignals signalsOfA(a);
    a.setParent(nullptr);
    EXPECT_TRUE(signalsOfA.ids.empty());
    a.setParent(&parent);
    // Setting the same parent again is no change, so only one id is recorded.
    a.setParent(&parent);
    EXPECT_EQ(signalsOfA.ids, std::vector<int>{LocationComponent::Parent});
    b.setParent(&parent);
    EXPECT_EQ(parent.getChildren(), (std::vector<LocationComponent*>{&b, &a})) << "newest first";

    // Moving to another parent first takes the location out of the old list of children; it must
    // not appear under both.
    a.setParent(&other);
    EXPECT_EQ(parent.getChildren(), std::vector<LocationComponent*>{&b});
    EXPECT_EQ(other.getChildren(), std::vector<LocationComponent*>{&a});
    a.setParent(nullptr);
    // One id each for joining parent, moving to other and detaching.
    EXPECT_EQ(signalsOfA.ids.size(), 3u) << "detaching announces too";

    int visited = 0;
    a.setParent(&parent);
    parent.forEachChild([&visited](LocationComponent*) {
        // The parent has two children at this point, so a count of 1 shows that returning false
        // ends the walk.
        ++visited;
        return false;
    });
    EXPECT_EQ(visited, 1);
}

// The tree stays a forest: a location never becomes its own ancestor.
TEST(LocationComponent, CyclesAreRefusedSilently)
{
    LocationComponent top;
    LocationComponent middle;
    LocationComponent leaf;
    middle.setParent(&top);
    leaf.setParent(&middle);
    LocationSignals signalsOfTop(top);
    // Tries a grandchild, a child and the location itself as the new parent. Each would close a
    // loop, in which a walk to the root would not end.
    top.setParent(&leaf);
    top.setParent(&middle);
    top.setParent(&top);
    EXPECT_EQ(top.getParent(), nullptr);
    EXPECT_TRUE(signalsOfTop.ids.empty());
    leaf.setLocalTransform(locationTranslation(0, 0, 1));
    // The transform can still be worked out through middle and top, both identities, so the
    // refused calls left the links whole.
    EXPECT_TRUE(locationTranslationOf(leaf.getGlobalTransform(true)).isApprox(Eigen::Vector3f(0, 0, 1)));
    // A location without children may go anywhere else.
    leaf.setParent(&top);
    EXPECT_EQ(leaf.getParent(), &top);
}

TEST(LocationComponent, DestroyingAParentFreesItsChildren)
{
    // Declared first: the children still announce when they go at the end.
    std::vector<int> announced;
    LocationComponent first;
    LocationComponent second;
    {
        LocationComponent parent;
        parent.setLocalTransform(locationTranslation(3, 0, 0));
        first.setParent(&parent);
        second.setParent(&parent);
        // Connected after setParent, so that only the detaching by the parent's end is counted.
        QObject::connect(&first, &LocationComponent::parameterChanged, [&](auto id) { announced.push_back(id); });
        QObject::connect(&second, &LocationComponent::parameterChanged, [&](auto id) { announced.push_back(id); });
        // Reads the offset of 3 while the parent lives; the identity expected later then shows
        // that detaching also discards what was worked out from it.
        EXPECT_TRUE(locationTranslationOf(first.getGlobalTransform(true)).isApprox(Eigen::Vector3f(3, 0, 0)));
    }
    EXPECT_EQ(announced, (std::vector<int>{LocationComponent::Parent, LocationComponent::Parent}));
    for (LocationComponent* child : {&first, &second}) {
        EXPECT_EQ(child->getParent(), nullptr);
        EXPECT_TRUE(child->getGlobalTransform(true).isIdentity());
    }
    // Both were siblings under the destroyed parent. Linking them anew gives a list of exactly one
    // child only if the old sibling links were cleared.
    first.setParent(&second);
    EXPECT_EQ(second.getChildren(), std::vector<LocationComponent*>{&first}) << "no stale sibling links";
}

TEST(LocationComponent, AParentBeingDestroyedTakesNoChildBack)
{
    // A listener of a child freed by its parent's end puts it back under the
    // parent (the one announcing it would be): the parent refuses it, so its
    // end frees every child once and ends.
    LocationComponent child;
    LocationComponent other;
    int announced = 0;
    {
        LocationComponent parent;
        child.setParent(&parent);
        other.setParent(&parent);
        QObject::connect(&child, &LocationComponent::parameterChanged, [&](auto) {
            // The limit keeps the test finite: if the parent took the child back, each new
            // detaching would run this listener again.
            if (++announced < 10)
                child.setParent(&parent);
        });
    }
    // The refused setParent announces nothing, so the listener runs just once. It still refers to
    // the destroyed parent, so the child must not be made to announce after the block.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(child.getParent(), nullptr);
    EXPECT_EQ(other.getParent(), nullptr);
}

TEST(LocationComponent, SettersAnnounceRealChangesOnly)
{
    LocationComponent location;
    LocationSignals announced(location);
    location.setLocalTransform(Eigen::Matrix4f::Identity());
    location.setGeometricTransform(Eigen::Matrix4f::Identity());
    EXPECT_TRUE(announced.ids.empty());
    Eigen::Matrix4f withNaN = Eigen::Matrix4f::Identity();
    // A matrix with a NaN differs even from itself, so setting it twice announces twice.
    withNaN(0, 3) = NAN;
    location.setLocalTransform(withNaN);
    location.setLocalTransform(withNaN);
    EXPECT_EQ(announced.ids, (std::vector<int>{LocationComponent::LocalTransform, LocationComponent::LocalTransform}));
    // Code that depends on the instances cannot rely on parameterChanged to learn of a new list.
    location.setInstanceTransforms({locationTranslation(1, 0, 0)});
    EXPECT_EQ(announced.ids.size(), 2u) << "instance transforms announce nothing";
}

TEST(LocationComponent, CopiesTransformsNotThePlaceInTheTree)
{
    LocationComponent parent;
    LocationComponent source;
    source.setLocalTransform(locationTranslation(1, 2, 3));
    source.setInstanceTransforms({locationTranslation(0, 0, 1), locationTranslation(0, 0, 2)});
    source.setParent(&parent);
    LocationComponent target;
    LocationSignals announced(target);
    target.copyFrom(&source);
    // The geometric transforms are equal on both sides, and the instances are copied silently, as
    // the count of 2 below shows. That leaves the local transform as the one announcement.
    EXPECT_EQ(announced.ids, std::vector<int>{LocationComponent::LocalTransform});
    EXPECT_EQ(target.getParent(), nullptr);
    EXPECT_EQ(target.getGlobalTransforms(true).size(), 2u);
    target.copyFrom(nullptr);
    // Copying from itself must be as harmless as copying from null: neither adds an id.
    target.copyFrom(&target);
    EXPECT_EQ(announced.ids.size(), 1u);
}

TEST(LocationComponent, HashesTransformsAndTheParent)
{
    LocationComponent parentA;
    LocationComponent parentB;
    LocationComponent a;
    LocationComponent b;
    EXPECT_EQ(a.hash(), b.hash());
    a.setParent(&parentA);
    b.setParent(&parentB);
    // Both parents have identity transforms, so the difference comes from which parent it is, not
    // from the parent's values.
    EXPECT_NE(a.hash(), b.hash());
    const std::uint64_t underA = a.hash();
    a.setParent(&parentB);
    a.setParent(&parentA);
    // Going to another parent and back restores the old hash, so it depends on the present state
    // and not on the number of changes.
    EXPECT_EQ(a.hash(), underA);
    b.setParent(&parentA);
    EXPECT_EQ(a.hash(), b.hash());
    Eigen::Matrix4f negativeZero = Eigen::Matrix4f::Identity();
    negativeZero(0, 3) = -0.0f;
    b.setLocalTransform(negativeZero);
    EXPECT_EQ(a.hash(), b.hash()) << "-0.0 hashes like +0.0";
    // One identity instance leads to the same global transform as an empty list, yet the hash
    // differs: it covers the stored values, not the resulting transforms.
    b.setInstanceTransforms({Eigen::Matrix4f::Identity()});
    EXPECT_NE(a.hash(), b.hash());
}

TEST(LocationComponent, MadeFromAPrimsWorldTransform)
{
    using namespace Ptv::Usd;
    UsdStageRefPtr stage = UsdStage::CreateInMemory();
    const UsdGeomXform parent = UsdGeomXform::Define(stage, SdfPath("/Parent"));
    parent.AddTranslateOp().Set(GfVec3d(10, 0, 0));
    const UsdGeomXform child = UsdGeomXform::Define(stage, SdfPath("/Parent/Child"));
    child.AddTranslateOp().Set(GfVec3d(1, 2, 3));
    // The location receives the prim's whole world transform as its local one and gets no parent.
    // Adding the USD parent's translation to it afterwards would count it twice.
    const std::unique_ptr<LocationComponent> location = LocationComponent::create(child, UsdTimeCode::Default());
    EXPECT_EQ(location->getParent(), nullptr);
    // 10 + 1 gives the x of 11. USD keeps the translation in the last row of a matrix and the
    // helper reads the last column, so a conversion that did not transpose would give zeros here.
    EXPECT_TRUE(locationTranslationOf(location->getLocalTransform()).isApprox(Eigen::Vector3f(11, 2, 3)));
    EXPECT_TRUE(location->getInstanceTransforms().empty());
}

TEST(LocationComponent, AListenerThatThrowsAtItsEndLeavesTheProcessAlive)
{
    // The end detaches the children, each announcing its new parent from
    // the destructor: a listener's exception stops there, every child is
    // detached all the same, and each announcement is made.
    LocationComponent first;
    LocationComponent second;
    int announced = 0;
    {
        // Its destructor runs at the end of this block with throwing listeners attached.
        // Destructors are noexcept by default, so an exception that left it would end the process
        // through std::terminate.
        LocationComponent parent;
        first.setParent(&parent);
        second.setParent(&parent);
        // The listeners are attached after setParent, which would otherwise already throw here in
        // the test.
        for (LocationComponent* child : {&first, &second})
            QObject::connect(child, &LocationComponent::parameterChanged, [&announced](LocationComponent::ParameterId) {
                ++announced;
                throw std::runtime_error("a listener failed");
            });
    }
    // The first child's exception does not keep the second from being detached and announced.
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(first.getParent(), nullptr);
    EXPECT_EQ(second.getParent(), nullptr);
}
