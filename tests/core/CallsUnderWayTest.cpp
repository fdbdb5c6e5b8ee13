// The record of callbacks under way and of the waits for them: a wait for
// another thread's call ends when that call does, a thread never waits for
// itself, and of waits that would form a cycle (threads each inside a call
// that another waits for) the one closing it is not begun.

#include "core/CallsUnderWay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using Ptv::Core::CallsUnderWay;

namespace {

/// Spins until the condition holds or a while has passed.
template <typename Condition>
bool within(Condition condition, std::chrono::seconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST(CallsUnderWayTest, AThreadDoesNotWaitForItsOwnCall)
{
    int subject = 0;
    const CallsUnderWay::Running outer(&subject);
    const CallsUnderWay::Running nested(&subject);
    EXPECT_TRUE(CallsUnderWay::waitForOthers(&subject));
}

TEST(CallsUnderWayTest, AWaitEndsWithTheCallOnAnotherThread)
{
    for (int round = 0; round < 10; ++round) {
        int subject = 0;
        std::atomic<bool> inside{false};
        std::atomic<bool> release{false};
        std::atomic<bool> ended{false};
        std::thread caller([&] {
            const CallsUnderWay::Running running(&subject);
            inside = true;
            within([&] { return release.load(); }, std::chrono::seconds(10));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = true;
        });
        ASSERT_TRUE(within([&] { return inside.load(); }, std::chrono::seconds(10)));
        release = true;
        EXPECT_TRUE(CallsUnderWay::waitForOthers(&subject));
        EXPECT_TRUE(ended.load()) << round;
        caller.join();
    }
}

// Threads in a ring: each runs a call of its own subject and then waits for
// the next one's. Every wait returns, one of them without waiting (false);
// the others waited for calls that ended. Bounded by a time-out: threads
// still waiting then are left (with what they use) and the test fails.
TEST(CallsUnderWayTest, ACycleOfWaitsIsBrokenByTheWaitThatClosesIt)
{
    for (const int size : {2, 3, 5}) {
        SCOPED_TRACE(size);
        for (int round = 0; round < 10; ++round) {
            struct Ring
            {
                explicit Ring(int size)
                    : subjects(size)
                    , answers(size)
                {
                }
                std::vector<int> subjects;
                std::vector<std::atomic<int>> answers; // 0 running, 1 waited, 2 not waited
                std::atomic<int> inside{0};
                std::atomic<int> returned{0};
            };
            auto ring = std::make_shared<Ring>(size);
            std::vector<std::thread> threads;
            for (int i = 0; i < size; ++i) {
                threads.emplace_back([ring, i, size] {
                    {
                        const CallsUnderWay::Running running(&ring->subjects[i]);
                        ring->inside.fetch_add(1);
                        within([&] { return ring->inside.load() == size; }, std::chrono::seconds(10));
                        const bool waited = CallsUnderWay::waitForOthers(&ring->subjects[(i + 1) % size]);
                        ring->answers[i] = waited ? 1 : 2;
                    }
                    ring->returned.fetch_add(1);
                });
            }
            if (!within([&] { return ring->returned.load() == size; }, std::chrono::seconds(30))) {
                ADD_FAILURE() << ring->returned.load() << " of " << size << " waits returned";
                for (std::thread& thread : threads)
                    thread.detach();
                new std::shared_ptr<Ring>(std::move(ring)); // kept for the stuck threads
                return;
            }
            for (std::thread& thread : threads)
                thread.join();
            int notWaited = 0;
            for (const std::atomic<int>& answer : ring->answers)
                notWaited += answer.load() == 2 ? 1 : 0;
            EXPECT_EQ(notWaited, 1);
        }
    }
}

// Calls of a subject marked to run alone follow one another across
// threads (three threads, so that one comes while another waits), while one
// nested on the same thread goes ahead.
TEST(CallsUnderWayTest, CallsRunningAloneFollowOneAnother)
{
    int subject = 0;
    {
        const CallsUnderWay::RunningAlone outer(&subject);
        const CallsUnderWay::RunningAlone nested(&subject);
        EXPECT_TRUE(CallsUnderWay::waitForOthers(&subject));
    }
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    std::atomic<int> calls{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 300; ++round) {
                const CallsUnderWay::RunningAlone alone(&subject);
                const int now = running.fetch_add(1) + 1;
                int seen = most.load();
                while (now > seen && !most.compare_exchange_weak(seen, now)) {
                }
                std::this_thread::yield();
                calls.fetch_add(1);
                running.fetch_sub(1);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(calls.load(), 900);
}

// Two threads each running alone on one subject and then on the other's:
// waiting for each other would never end, so the second to come does not
// wait. Bounded by a time-out: threads still waiting then are left (with
// what they use) and the test fails.
TEST(CallsUnderWayTest, CallsRunningAloneInOppositeOrdersBothReturn)
{
    for (int round = 0; round < 10; ++round) {
        struct Pair
        {
            int subjects[2] = {0, 0};
            std::atomic<int> inside{0};
            std::atomic<int> returned{0};
        };
        auto pair = std::make_shared<Pair>();
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([pair, i] {
                {
                    const CallsUnderWay::RunningAlone first(&pair->subjects[i]);
                    pair->inside.fetch_add(1);
                    within([&] { return pair->inside.load() == 2; }, std::chrono::seconds(10));
                    const CallsUnderWay::RunningAlone second(&pair->subjects[1 - i]);
                }
                pair->returned.fetch_add(1);
            });
        }
        if (!within([&] { return pair->returned.load() == 2; }, std::chrono::seconds(30))) {
            ADD_FAILURE() << pair->returned.load() << " of 2 returned";
            for (std::thread& thread : threads)
                thread.detach();
            new std::shared_ptr<Pair>(std::move(pair)); // kept for the stuck threads
            return;
        }
        for (std::thread& thread : threads)
            thread.join();
    }
}
