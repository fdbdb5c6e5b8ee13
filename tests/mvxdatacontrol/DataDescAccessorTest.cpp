/*
 * Tests that DataDescAccessor::instance() hands out one library per process, whose filters,
 * functions and parameter sets are present from the first call. The first test checks this on a
 * single thread. The death test starts child processes in which eight threads make the first call
 * together; they write their results into separate slots, and the child reports the number of
 * wrong ones through its exit status and stderr.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "mvxdata/desc/Filter.h"
#include "mvxdata/desc/Filters.h"
#include "mvxdata/desc/Functions.h"
#include "mvxdata/desc/ParametersSet.h"
#include "mvxdatacontrol/io/DataDescAccessor.h"

using namespace Ptv::MVXDataControl;

TEST(DataDescAccessor, OneLibraryBuiltWholeOnFirstUse)
{
    DataDescAccessor* accessor = DataDescAccessor::instance();
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(DataDescAccessor::instance(), accessor);
    ASSERT_NE(accessor->getFilters(), nullptr);
    ASSERT_NE(accessor->getFunctions(), nullptr);
    ASSERT_NE(accessor->getCommonParameters(), nullptr);
    ASSERT_NE(accessor->getInputParameters(), nullptr);
    EXPECT_EQ(accessor->getFilters(), DataDescAccessor::instance()->getFilters());
    EXPECT_EQ(accessor->getCommonParameters(), DataDescAccessor::instance()->getCommonParameters());
    EXPECT_NE(accessor->getFilters()->getFilter(std::string("blend")), nullptr);
    // Names are matched by case: "blend" is found, while "Blend" gives null rather than the
    // nearest match.
    EXPECT_EQ(accessor->getFilters()->getFilter(std::string("Blend")), nullptr);
    EXPECT_EQ(&accessor->getActiveFilterTable(), &accessor->getFilters()->getTable());
}

// Threads asking first, as readers of packages on several threads do when
// they are the first thing a process does: each gets the one library, built
// whole. Each round is a child process made for it (the library is built
// once in a process).
TEST(DataDescAccessorDeathTest, ThreadsAskingFirstGetTheWholeLibrary)
{
    // The threadsafe style runs the test binary again for the child instead of only forking, so
    // the child does not inherit a library already built by the test above.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int rounds = 4;
    constexpr int threadCount = 8;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EXIT(
            {
                std::atomic<int> ready{0};
                std::atomic<bool> go{false};
                std::vector<DataDescAccessor*> seen(threadCount, nullptr);
                std::vector<char> whole(threadCount, 0); // not vector<bool>: one byte per thread
                std::vector<std::thread> threads;
                for (int t = 0; t < threadCount; ++t) {
                    threads.emplace_back([&, t] {
                        // Counts the thread in, then holds it at go until all eight have started,
                        // so that their first calls overlap as far as possible.
                        ready.fetch_add(1);
                        while (!go.load())
                            std::this_thread::yield();
                        DataDescAccessor* accessor = DataDescAccessor::instance();
                        seen[t] = accessor;
                        // The && chain stops at a null accessor before anything is called on it.
                        whole[t] = accessor && accessor->getFilters() && accessor->getFunctions() &&
                                   accessor->getCommonParameters() && accessor->getInputParameters() &&
                                   accessor->getFilters()->getFilter(std::string("blend"));
                    });
                }
                while (ready.load() < threadCount)
                    std::this_thread::yield();
                go.store(true);
                for (std::thread& thread : threads)
                    thread.join();
                int wrong = 0;
                for (int t = 0; t < threadCount; ++t) {
                    // Slot 0 is the reference: if thread 3 alone saw another pointer, wrong is 1
                    // and the child exits with 1.
                    if (!whole[t] || seen[t] != seen[0])
                        ++wrong;
                }
                std::fprintf(stderr, "wrong answers: %d\n", wrong);
                std::fflush(stderr);
                std::_Exit(wrong == 0 ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "wrong answers: 0");
    }
}
