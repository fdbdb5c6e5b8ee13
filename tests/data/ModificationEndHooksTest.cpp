/*
 * Checks when deferred work runs: at once while no modification is current, otherwise after the
 * current one has ended, whether it was kept or cancelled. The tests make a context current
 * through a scope, defer a lambda, release the scope and look at the result after the block.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "data/ModificationContext.h"
#include "data/ModificationEndHooks.h"

using Ptv::Data::CurrentModificationScope;
using Ptv::Data::ModificationContext;
using Ptv::Data::ModificationEndHooks;

TEST(ModificationEndHooks, WorkWaitsForTheEndOfTheRunningModification)
{
    std::vector<int> order;
    ModificationEndHooks::defer([&order] { order.push_back(0); });
    EXPECT_EQ(order, (std::vector<int>{0})) << "no modification runs: at once";
    {
        ModificationContext context(nullptr);
        CurrentModificationScope scope(&context);
        ModificationEndHooks::defer([&order] {
            order.push_back(1);
            // Work deferred while the deferred work runs runs at once.
            ModificationEndHooks::defer([&order] { order.push_back(2); });
        });
        // Still just the 0 of the first call: the lambda that adds 1 is held back while the
        // context is current.
        EXPECT_EQ(order.size(), 1u);
        scope.release();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(ModificationEndHooks, ARolledBackModificationRunsItsWorkToo)
{
    int runs = 0;
    {
        ModificationContext context(nullptr);
        CurrentModificationScope scope(&context);
        ModificationEndHooks::defer([&runs] { ++runs; });
        context.cancel();
        scope.release();
    }
    EXPECT_EQ(runs, 1);
}
