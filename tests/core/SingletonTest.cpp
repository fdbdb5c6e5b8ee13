#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

using Ptv::Core::Singleton;

namespace {

// One type per test: the singleton state is process-wide per type.
template <int N>
struct Counted : Singleton<Counted<N>>
{
    Counted() { ++constructed; }
    ~Counted() override { ++destroyed; }
    static inline int constructed = 0;
    static inline int destroyed = 0;
};

} // namespace

TEST(Singleton, CreatedOnFirstRequestOnly)
{
    using T = Counted<1>;
    EXPECT_FALSE(T::isCreated());
    EXPECT_EQ(T::access(2), nullptr); // asking without creating
    EXPECT_EQ(T::constructed, 0);

    T* first = T::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(T::isCreated());
    EXPECT_EQ(T::instance(), first);
    EXPECT_EQ(T::access(0), first);
    EXPECT_EQ(T::access(7), first);
    EXPECT_EQ(T::constructed, 1);
    T::destroy();
}

TEST(Singleton, DestroyDeletesOnceAndLeavesNull)
{
    using T = Counted<2>;
    T::instance();
    EXPECT_EQ(T::access(1), nullptr);
    EXPECT_EQ(T::destroyed, 1);

    T::destroy();
    EXPECT_EQ(T::destroyed, 1);
    EXPECT_TRUE(T::isCreated());
    EXPECT_EQ(T::instance(), nullptr);
    EXPECT_EQ(T::constructed, 1);
}

TEST(Singleton, DestroyBeforeCreationDoesNothing)
{
    using T = Counted<3>;
    T::destroy();
    EXPECT_FALSE(T::isCreated());
    EXPECT_NE(T::instance(), nullptr);
    EXPECT_EQ(T::constructed, 1);
    T::destroy();
}

// ---------------------------------------------------------------------------
// Several threads asking first: the object is made once and whole, and every
// thread gets it. Each round is a type of its own (a fresh singleton), all
// in a child process made for the test, as a process starts.

namespace {

/// Takes a while to build, and says at its end that it is whole.
template <int N>
struct SlowToBuild : Singleton<SlowToBuild<N>>
{
    SlowToBuild()
    {
        constructed.fetch_add(1);
        for (int i = 0; i < 20000; ++i)
            table.push_back(i * 7);
        // Asked for by its own constructor: being built, it answers null.
        selfRequest = SlowToBuild::instance();
        whole.store(true);
    }
    std::vector<int> table;
    std::atomic<bool> whole{false};
    SlowToBuild* selfRequest = this;
    static inline std::atomic<int> constructed{0};
};

constexpr int racingThreads = 8;

/// One round: the threads start together and ask first; answers how many
/// went wrong (a null, another object, one not whole, built twice).
template <int N>
int raceOnce()
{
    using T = SlowToBuild<N>;
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::vector<T*> seen(racingThreads, nullptr);
    std::vector<char> whole(racingThreads, 0); // not vector<bool>: one byte per thread
    std::vector<std::thread> threads;
    for (int t = 0; t < racingThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (!go.load())
                std::this_thread::yield();
            seen[t] = T::instance();
            whole[t] = seen[t] && seen[t]->whole.load() && seen[t]->table.size() == 20000;
        });
    }
    while (ready.load() < racingThreads)
        std::this_thread::yield();
    go.store(true);
    for (std::thread& thread : threads)
        thread.join();
    int wrong = T::constructed.load() == 1 ? 0 : 1;
    for (int t = 0; t < racingThreads; ++t) {
        if (!seen[t] || seen[t] != seen[0] || !whole[t])
            ++wrong;
    }
    if (seen[0] && seen[0]->selfRequest != nullptr)
        ++wrong;
    return wrong;
}

template <int... N>
int raceRounds(std::integer_sequence<int, N...>)
{
    return (raceOnce<N>() + ...);
}

} // namespace

TEST(SingletonDeathTest, ThreadsAskingFirstGetOneWholeObject)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const int wrong = raceRounds(std::make_integer_sequence<int, 40>());
            std::fprintf(stderr, "wrong answers: %d\n", wrong);
            std::fflush(stderr);
            std::_Exit(wrong == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "wrong answers: 0");
}
