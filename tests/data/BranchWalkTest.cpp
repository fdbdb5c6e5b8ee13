// Walks over whole branches (initialisation, the announcement of a
// deletion, the release of a removed branch kept by the history) on
// branches deeper than the call stack.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "TestClasses.h"
#include "data/BranchWalk.h"
#include "data/HistoryScratch.h"
#include "data/ModificationContext.h"

using namespace Ptv::Data;
using namespace DataTest;

namespace {

constexpr int chainDepth = 100'000;

/// A chain of nests, each held by the list of the one above.
Nest* makeChain(Nest*& innermost)
{
    auto* top = new Nest();
    innermost = top;
    for (int i = 0; i < chainDepth; ++i) {
        auto* next = new Nest();
        innermost->nests.pushBackNoHistory(next);
        innermost = next;
    }
    return top;
}

} // namespace

TEST(BranchWalk, ParentsComeBeforeTheirChildrenInOrder)
{
    Nest root;
    auto* a = new Nest();
    auto* b = new Nest();
    auto* a1 = new Nest();
    auto* inner = new Nest();
    root.nests.pushBackNoHistory(a);
    root.nests.pushBackNoHistory(b);
    a->nests.pushBackNoHistory(a1);
    a->inner.setNoHistory(inner);
    std::vector<BaseObject*> visited;
    BranchWalk::preOrder(&root, [&](BaseObject* object) {
        visited.push_back(object);
        // A refused object is not entered.
        return object != b;
    });
    EXPECT_EQ(visited, (std::vector<BaseObject*>{&root, &root.nests, a, &a->nests, a1, &a1->nests, &a1->inner,
                                                 &a->inner, inner, &inner->nests, &inner->inner, b, &root.inner}));
}

// A deep branch adopted by an initialised tree is initialised whole; one
// removed through a modification is announced whole, handed to the history,
// released from its listeners when the modification ends and deleted with
// the history.
TEST(BranchWalk, BranchesDeeperThanTheCallStack)
{
    Nest root;
    root.propagateInitializationFinishedToChildren();
    Nest* innermost = nullptr;
    Nest* top = makeChain(innermost);
    ASSERT_FALSE(innermost->isInitialized());
    root.nests.pushBackNoHistory(top);
    EXPECT_TRUE(innermost->isInitialized());

    std::vector<Received> log;
    bool released = false;
    innermost->addListener(*new Probe(&log, "innermost", 5, MessageKind::AboutToBeDeleted, true, &released));
    {
        auto history = std::make_shared<HistoryScratch>();
        {
            ModificationContext context(history);
            ASSERT_TRUE(root.nests.eraseObject(context, top));
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].kind, MessageKind::AboutToBeDeleted);
        EXPECT_TRUE(released) << "the removed branch keeps no listener";
    }
    EXPECT_TRUE(root.nests.empty());
}
