#include "platform/rsdk/src/Worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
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

} // namespace
