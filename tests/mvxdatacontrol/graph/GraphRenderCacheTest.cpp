/*
 * Checks the per-graph render cache: a listener found through the graph hands out one slot for
 * each instance path, and each slot holds a result, emits a change signal and carries stamps. The
 * fixture builds a live graph, and the tests reach slots through contexts made of that graph and a
 * path of objects. They cover when a stored value emits, how request, value and invalidation
 * stamps decide whether a slot is current, how paths select slots, and what becomes of slots whose
 * path objects die.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <new>

#include <QPointer>

#include "mvxdata/content/Graph.h"
#include "mvxdata/content/Package.h"
#include "mvxdata/content/PackagesList.h"
#include "mvxdatacontrol/graph/GraphInstanceContext.h"
#include "mvxdatacontrol/graph/GraphRenderCache.h"
#include "mvxdatacontrol/graph/GraphRenderCacheListener.h"

using namespace Ptv::MVXDataControl;
using Ptv::Data::BaseObject;
using Box = GraphInstanceContext::Box;

namespace {

class RenderTextResult : public GraphRenderResult
{
public:
    explicit RenderTextResult(std::string text)
        : text(std::move(text))
    {
    }
    std::size_t memorySize() const override { return text.size(); }
    // The pointer form of the cast yields null for another result type, so such a result compares
    // unequal instead of throwing.
    bool equals(const GraphRenderResult& other) const override
    {
        const auto* result = dynamic_cast<const RenderTextResult*>(&other);
        return result && result->text == text;
    }
    std::string text;
};

// Each call builds a new object, so two results with the same text can match only through their
// content, not by address.
GraphRenderCache::Value ownedRenderResult(const char* text)
{
    return std::unique_ptr<GraphRenderResult>(std::make_unique<RenderTextResult>(text));
}

std::shared_ptr<GraphRenderResult> sharedRenderResult(const char* text)
{
    return std::make_shared<RenderTextResult>(text);
}

/// A rendered graph in a live package and two instance "nodes" (any data
/// objects) through which it is seen.
class GraphRenderCacheTest : public testing::Test
{
protected:
    // The package joins the root before the graph joins the package, so the graph is attached to a
    // live tree; a slot request for a detached object returns null.
    void SetUp() override
    {
        auto* package = new Ptv::MVXData::Content::Package();
        root.content.pushBackNoHistory(package);
        graph = new Ptv::MVXData::Content::Graph();
        package->content.pushBackNoHistory(graph);
    }

    GraphInstanceContext context(std::vector<Box> path) const { return {Box(graph), std::move(path), Box()}; }

    GraphRenderCache* cacheOf(std::vector<Box> path) const
    {
        return GraphRenderCacheListener::getRenderCache(context(std::move(path)));
    }

    /// Counts the emissions of a slot.
    int& watch(GraphRenderCache* cache)
    {
        // Each counter has its own heap allocation because the slot keeps a reference to it: a
        // later call may grow the vector and move the pointers, but the integers stay where they
        // are.
        counts.push_back(std::make_unique<int>(0));
        int& count = *counts.back();
        cache->changed.connect([&count] { ++count; });
        return count;
    }

    /// Concerns the contexts whose path holds the object.
    static GraphRenderCacheListener::AffectsFunction pathHolds(const BaseObject* object)
    {
        // Compares addresses, not contents. An empty path matches nothing, so the slot of the
        // directly viewed graph is left out.
        return [object](const GraphInstanceContext& c) {
            return std::any_of(c.instancePath.begin(), c.instancePath.end(),
                               [object](const Box& box) { return box.get() == object; });
        };
    }

    Ptv::MVXData::Content::PackagesList root;
    Ptv::MVXData::Content::Graph* graph = nullptr;
    // These two are never added to the root, so they can serve as path entries and also as
    // examples of detached objects.
    Ptv::MVXData::Content::Package nodeA;
    Ptv::MVXData::Content::Package nodeB;
    std::vector<std::unique_ptr<int>> counts;
};

} // namespace

TEST_F(GraphRenderCacheTest, StoringEqualResultsTellsNothing)
{
    GraphRenderCache* cache = cacheOf({});
    ASSERT_NE(cache, nullptr);
    int& emitted = watch(cache);

    // A new slot is already empty, so emptying it again is no change.
    cache->setValue(std::monostate());
    EXPECT_EQ(emitted, 0);
    const std::uint64_t firstStamp = cache->getValueStamp();

    const std::shared_ptr<GraphRenderResult> image = sharedRenderResult("image");
    cache->setValue(image);
    // A second shared pointer to the same object: the count stays at 1 after two calls.
    cache->setValue(std::shared_ptr<GraphRenderResult>(image));
    EXPECT_EQ(emitted, 1);
    EXPECT_GT(cache->getValueStamp(), firstStamp);

    cache->setValue(ownedRenderResult("owned"));
    cache->setValue(ownedRenderResult("owned")); // equal by `equals`
    EXPECT_EQ(emitted, 2);
    cache->setValue(ownedRenderResult("other"));
    EXPECT_EQ(emitted, 3);

    cache->setValue(std::monostate());
    EXPECT_EQ(emitted, 4);
    EXPECT_FALSE(cache->hasValue());
}

TEST_F(GraphRenderCacheTest, UpToDateFollowsTheStamps)
{
    GraphRenderCache* cache = cacheOf({});
    EXPECT_TRUE(cache->needsUpdate());
    cache->takeRequestStamp();
    cache->setValue(sharedRenderResult("done"));
    EXPECT_TRUE(cache->isUpToDate());

    // Clearing outdates the slot until both a request and a value follow, in that order. The value
    // "late" has no request after the clear, and the next request is newer than that value, so
    // only "fresh" satisfies both.
    cache->clear();
    EXPECT_TRUE(cache->needsUpdate());
    cache->setValue(sharedRenderResult("late")); // no new request since the clear
    EXPECT_TRUE(cache->needsUpdate());
    cache->takeRequestStamp();
    EXPECT_TRUE(cache->needsUpdate()); // the value is older than the request
    cache->setValue(sharedRenderResult("fresh"));
    EXPECT_TRUE(cache->isUpToDate());
}

TEST_F(GraphRenderCacheTest, SlotsAreKeyedByTheObjectsOfThePath)
{
    GraphRenderCache* ab = cacheOf({Box(&nodeA), Box(&nodeB)});
    EXPECT_EQ(cacheOf({Box(&nodeA), Box(&nodeB)}), ab);
    EXPECT_NE(cacheOf({Box(&nodeB), Box(&nodeA)}), ab);
    EXPECT_NE(cacheOf({}), ab);
    EXPECT_EQ(GraphRenderCacheListener::findRenderCache(context({Box(&nodeA), Box(&nodeB)})), ab);
    // The three slots are A then B, B then A, and the empty path; the repeated lookup of A then B
    // added none.
    EXPECT_EQ(GraphRenderCacheListener::find(Box(graph))->size(), 3u);

    // Lookups on objects without slots create nothing; detached objects get
    // none.
    EXPECT_EQ(GraphRenderCacheListener::find(Box(&nodeA)), nullptr);
    EXPECT_EQ(GraphRenderCacheListener::findRenderCache(context({Box(&nodeA)})), nullptr);
    EXPECT_EQ(GraphRenderCacheListener::find(Box(graph))->size(), 3u);
    // Here the detached object stands in the graph's place, and even the creating lookup returns
    // null and leaves no listener on it.
    EXPECT_EQ(GraphRenderCacheListener::getRenderCache({Box(&nodeA), {}, Box()}), nullptr);
    EXPECT_EQ(nodeA.listenerCount(), 0u);
}

TEST_F(GraphRenderCacheTest, InvalidationDropsTheResultsItConcerns)
{
    GraphRenderCache* direct = cacheOf({});
    GraphRenderCache* throughA = cacheOf({Box(&nodeA)});
    // This slot is deliberately left without a value, to show below that invalidating an empty
    // slot advances its stamp without a signal.
    GraphRenderCache* throughB = cacheOf({Box(&nodeB)});
    direct->setValue(sharedRenderResult("direct"));
    throughA->setValue(sharedRenderResult("a"));
    int& directCount = watch(direct);
    int& aCount = watch(throughA);
    int& bCount = watch(throughB);
    const std::uint64_t bStamp = throughB->getInvalidationStamp();

    GraphRenderCacheListener* listener = GraphRenderCacheListener::find(Box(graph));
    listener->invalidate(pathHolds(&nodeA));
    EXPECT_EQ(aCount, 1);
    EXPECT_FALSE(throughA->hasValue());
    EXPECT_EQ(directCount, 0);
    EXPECT_TRUE(direct->hasValue());

    // An empty slot is told nothing but takes the stamp.
    listener->invalidate(pathHolds(&nodeB));
    EXPECT_EQ(bCount, 0);
    EXPECT_GT(throughB->getInvalidationStamp(), bStamp);

    // Everything at once (an invalidation of the whole graph).
    listener->invalidate([](const GraphInstanceContext&) { return true; });
    // The direct slot still held its result, so its count goes from 0 to 1. Invalidation drops
    // results but keeps slots whose path objects are alive, hence still three.
    EXPECT_EQ(directCount, 1);
    EXPECT_EQ(listener->size(), 3u);
}

TEST_F(GraphRenderCacheTest, ANewObjectAtADeadObjectsAddressGetsAFreshSlot)
{
    // Placement new into one buffer guarantees that both packages get the same address, which a
    // heap allocation could not promise. Objects made this way need their destructors called by
    // hand.
    alignas(Ptv::MVXData::Content::Package) unsigned char storage[sizeof(Ptv::MVXData::Content::Package)];
    auto* instance = new (storage) Ptv::MVXData::Content::Package();
    GraphRenderCache* old = cacheOf({Box(instance)});
    old->setValue(sharedRenderResult("rendered through the old instance"));
    // The guarded pointer turns null once the slot is destroyed, so the test can check its end
    // without touching the raw pointer.
    QPointer<GraphRenderCache> oldSlot(old);
    instance->~Package();

    auto* renewed = new (storage) Ptv::MVXData::Content::Package();
    ASSERT_EQ(static_cast<void*>(renewed), static_cast<void*>(storage));
    // This lookup has to tell the new object from the dead one at an equal address; it replaces
    // the old slot, which is why the size is later 1 and not 2.
    GraphRenderCache* fresh = cacheOf({Box(renewed)});
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(fresh->hasValue());
    EXPECT_TRUE(oldSlot.isNull()); // the dead slot is gone
    renewed->~Package();

    // Slots of dead objects also go at the next invalidation.
    GraphRenderCacheListener* listener = GraphRenderCacheListener::find(Box(graph));
    EXPECT_EQ(listener->size(), 1u);
    // The predicate concerns no context, so the drop from 1 to 0 comes solely from removing the
    // slot whose object has died.
    listener->invalidate([](const GraphInstanceContext&) { return false; });
    EXPECT_EQ(listener->size(), 0u);
    // The finding lookup returns null for a path without a slot, even though the graph still has
    // its listener.
    EXPECT_EQ(GraphRenderCacheListener::findRenderCache(context({})), nullptr);
}
