/*
 * Runs four callables through one collector, two of them throwing, and checks that the first
 * exception is held back until it is rethrown.
 */
#include "core/FirstFailure.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using Ptv::Core::FirstFailure;

TEST(FirstFailure, EveryCallRunsAndTheFirstExceptionLeavesOnceAtTheEnd)
{
    FirstFailure failure;
    std::vector<int> ran;
    EXPECT_TRUE(failure.run([&] { ran.push_back(1); }));
    EXPECT_FALSE(failure);
    EXPECT_FALSE(failure.run([&] {
        ran.push_back(2);
        throw std::runtime_error("first");
    }));
    // Must not displace the stored exception: a rethrown int would miss the catch below and fail
    // the test.
    EXPECT_FALSE(failure.run([&] {
        ran.push_back(3);
        throw 3; // of no standard type
    }));
    EXPECT_TRUE(failure.run([&] { ran.push_back(4); }));
    EXPECT_TRUE(failure);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    try {
        failure.rethrow();
        // Without this, a rethrow() that simply returned would skip the catch and its check
        // unnoticed.
        ADD_FAILURE() << "nothing was rethrown";
    } catch (const std::runtime_error& first) {
        EXPECT_STREQ(first.what(), "first");
    }
    // Handed on once: nothing is kept afterwards.
    EXPECT_FALSE(failure);
    EXPECT_NO_THROW(failure.rethrow());
}
