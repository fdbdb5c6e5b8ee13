// How the tests run the seeds of a random tester: fixed seeds, each for a
// fixed number of steps, that must hold; and, only when asked, an
// exploration of more seeds: the variable's value "first-seed:seconds:steps"
// explores seeds from the first on, each for that many steps, until the
// seconds are up, and prints every seed that fails (and the seeds and
// steps explored).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace TestSupport {

/// What one seed of a random tester did: the failure (empty when none),
/// the steps made, the largest state met and, for a tester that bounds the
/// work of a step, the most the work of a step came to against its bound.
struct SeedRun
{
    std::string failure;
    std::size_t steps = 0;
    std::size_t largestState = 0;
    double worstShareOfBound = 0;
};

/// Makes that many steps from the seed, checking after each.
using SeedRunner = std::function<SeedRun(unsigned seed, std::size_t steps)>;

/// A random tester as its tests call it: the runner of its seeds, and the
/// names of the edits its table draws from ("Graph::graphOutputs.insert"),
/// each once.
struct SeedTester
{
    SeedRunner runSeed;
    std::function<std::vector<std::string>()> operations;
};

/// Each seed, for its steps, holds; the first that fails ends the test.
inline void expectSeedsHold(const SeedRunner& runSeed, const std::vector<std::pair<unsigned, std::size_t>>& seeds)
{
    for (const auto& [seed, steps] : seeds) {
        const SeedRun run = runSeed(seed, steps);
        ASSERT_TRUE(run.failure.empty()) << run.failure;
    }
}

/// Each name of a tester's table stands once.
inline void expectEachNamedOnce(const std::vector<std::string>& names)
{
    std::set<std::string> met;
    for (const std::string& name : names)
        EXPECT_TRUE(met.insert(name).second) << name;
}

/// Explores the seeds as the variable asks (skips when it is not set),
/// naming them "explored N <what> seeds"; a failing seed is a failure of
/// the test. `bounded`: the tester bounds the work of a step, whose most
/// against its bound is told.
inline void exploreSeeds(const char* variable, const char* what, const SeedRunner& runSeed, bool bounded = false)
{
    const char* asked = std::getenv(variable);
    if (!asked)
        GTEST_SKIP() << variable << " is not set";
    unsigned first = 0;
    double seconds = 0;
    std::size_t steps = 0;
    ASSERT_EQ(std::sscanf(asked, "%u:%lf:%zu", &first, &seconds, &steps), 3) << asked;
    const auto start = std::chrono::steady_clock::now();
    std::size_t seeds = 0;
    std::size_t made = 0;
    std::size_t failed = 0;
    std::size_t largest = 0;
    double worst = 0;
    for (unsigned seed = first;
         std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds; ++seed) {
        const SeedRun run = runSeed(seed, steps);
        ++seeds;
        made += run.steps;
        largest = std::max(largest, run.largestState);
        worst = std::max(worst, run.worstShareOfBound);
        if (!run.failure.empty()) {
            ++failed;
            ADD_FAILURE() << run.failure;
            std::printf("failing seed %u\n%s\n", seed, run.failure.c_str());
        }
    }
    std::printf("explored %zu %s seeds (%u to %u), %zu steps, %zu failing; the largest state held %zu items", seeds,
                what, first, first + unsigned(seeds) - 1, made, failed, largest);
    if (bounded)
        std::printf("; the most refresh work of a step was %.2f of its bound", worst);
    std::printf("\n");
}

} // namespace TestSupport
