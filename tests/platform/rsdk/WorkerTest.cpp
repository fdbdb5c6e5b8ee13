#include "platform/rsdk/src/Worker.h"

#include "core/CallsUnderWay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

// A task of each of two workers cancels the other's owner once both run:
// one of the cancels waits for the other worker's task, and the other one,
// which would wait back, returns without waiting.
TEST(StandInWorkerTest, TasksOfTwoWorkersCancellingEachOtherBothReturn)
{
    auto first = std::make_unique<rsdk::impl::Worker>();
    auto second = std::make_unique<rsdk::impl::Worker>();
    int firstOwner = 0;
    int secondOwner = 0;
    std::atomic<int> inside{0};
    std::atomic<int> waited{0};
    auto firstReturned = std::make_shared<std::promise<void>>();
    auto secondReturned = std::make_shared<std::promise<void>>();
    std::future<void> firstDone = firstReturned->get_future();
    std::future<void> secondDone = secondReturned->get_future();
    const auto crossing = [&](rsdk::impl::Worker& other, const void* owner, std::shared_ptr<std::promise<void>> done) {
        return [&, owner, done] {
            ++inside;
            while (inside < 2)
                std::this_thread::yield();
            waited += other.cancel(owner) ? 1 : 0;
            done->set_value();
        };
    };
    first->post(&firstOwner, crossing(*second, &secondOwner, firstReturned));
    second->post(&secondOwner, crossing(*first, &firstOwner, secondReturned));
    // A wait that closes the cycle never returns: the bound only turns that
    // into a failure instead of a hang.
    const bool returned = firstDone.wait_for(std::chrono::seconds(30)) == std::future_status::ready &&
                          secondDone.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!returned) {
        // The workers' threads wait for each other for ever: left behind.
        (void)first.release();
        (void)second.release();
        FAIL() << "a cancel did not return";
    }
    EXPECT_EQ(waited, 1); // one waited for the other's task to end, one was refused
}

// A cancel from outside waits for the owner's running task; one from the
// task itself returns at once.
TEST(StandInWorkerTest, CancelWaitsForTheRunningTaskExceptFromItself)
{
    rsdk::impl::Worker worker;
    int owner = 0;
    std::atomic<bool> started{false};
    std::atomic<bool> release{false};
    std::atomic<bool> ended{false};
    std::promise<bool> fromItself;
    worker.post(&owner, [&] {
        fromItself.set_value(worker.cancel(&owner));
        started = true;
        while (!release)
            std::this_thread::yield();
        ended = true;
    });
    while (!started)
        std::this_thread::yield();
    std::thread releaser([&] { release = true; });
    EXPECT_TRUE(worker.cancel(&owner));
    EXPECT_TRUE(ended);
    releaser.join();
    EXPECT_TRUE(fromItself.get_future().get());
}

// The thread that drains (or destroys) a worker runs a call that the
// worker's running task waits for through the record of calls under way (a
// task removing a listener this thread is calling): the drain, and the
// destructor's join, wait through the record too, so one of the two waits
// is refused and both return.
class StandInWorkerWaitTest : public testing::TestWithParam<const char*>
{
};

TEST_P(StandInWorkerWaitTest, AWaitForATaskThatWaitsForTheWaiterIsRefused)
{
    const std::string way = GetParam();
    auto worker = std::make_unique<rsdk::impl::Worker>();
    int owner = 0;
    int subject = 0;
    std::atomic<bool> taskWaiting{false};
    auto taskReturned = std::make_shared<std::promise<bool>>();
    std::future<bool> taskDone = taskReturned->get_future();
    auto waiterReturned = std::make_shared<std::promise<bool>>();
    std::future<bool> waiterDone = waiterReturned->get_future();
    std::atomic<bool> callMarked{false};
    std::atomic<bool> posted{false};
    // The waiting thread: marks its call, lets the task wait for it, then
    // drains or destroys the worker (once the post has returned).
    std::thread waiter([&, waiterReturned] {
        const Ptv::Core::CallsUnderWay::Running running(&subject);
        callMarked = true;
        while (!taskWaiting || !posted)
            std::this_thread::yield();
        if (way == "drain") {
            waiterReturned->set_value(worker->drain());
        } else {
            worker.reset();
            waiterReturned->set_value(true);
        }
    });
    while (!callMarked)
        std::this_thread::yield();
    worker->post(&owner, [&, taskReturned] {
        taskWaiting = true;
        taskReturned->set_value(Ptv::Core::CallsUnderWay::waitForOthers(&subject));
    });
    posted = true;
    // A wait that closes the cycle unseen never returns: the bound only
    // turns that into a failure instead of a hang.
    const bool returned = waiterDone.wait_for(std::chrono::seconds(30)) == std::future_status::ready &&
                          taskDone.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!returned) {
        // The worker's thread and the waiter wait for each other for ever.
        waiter.detach();
        (void)worker.release();
        FAIL() << "the " << way << " and the task waited for each other";
    }
    waiter.join();
    const bool waiterWaited = waiterDone.get();
    const bool taskWaited = taskDone.get();
    if (way == "drain") {
        EXPECT_NE(waiterWaited, taskWaited) << "one of the two waits was refused, the other ended";
        EXPECT_TRUE(worker->drain()) << "the worker drains once the task ended";
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, StandInWorkerWaitTest, testing::Values("drain", "destructor"),
                         [](const auto& info) { return std::string(info.param); });

// A drain waits for what is queued and running; from a task of its own it
// returns at once.
TEST(StandInWorkerTest, DrainWaitsForEveryTaskButNotFromOne)
{
    rsdk::impl::Worker worker;
    int owner = 0;
    std::atomic<int> ran{0};
    std::promise<bool> fromTask;
    worker.post(&owner, [&] {
        fromTask.set_value(worker.drain());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++ran;
    });
    for (int task = 0; task < 5; ++task)
        worker.post(&owner, [&] { ++ran; });
    EXPECT_TRUE(worker.drain());
    EXPECT_EQ(ran, 6);
    EXPECT_TRUE(fromTask.get_future().get());
}

} // namespace
