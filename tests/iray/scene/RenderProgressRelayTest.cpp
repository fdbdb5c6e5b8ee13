// The progress relay taken alone: rounds of two relays nesting in opposite
// orders on two threads, rounds of one relay on two threads following one
// another, and a listener dropping the last reference to the relay.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "iray/scene/RenderProgressRelay.h"

using Ptv::IRay::RenderProgressListener;
using Ptv::IRay::RenderProgressRelay;

namespace {

/// Calls `onProgress` with the value of each report.
class ProgressListener final : public RenderProgressListener
{
public:
    explicit ProgressListener(std::function<void(double)> onProgress)
        : m_onProgress(std::move(onProgress))
    {
    }
    void renderingStarted() override {}
    void renderingFinished() override {}
    void progress(double value, const char*, const char*) override { m_onProgress(value); }

private:
    std::function<void(double)> m_onProgress;
};

/// Two relays, each with a listener that reports to the other relay from
/// its first report; each thread waits in its listener until the other is
/// in its own.
struct Round
{
    Round()
        : first(new RenderProgressRelay)
        , second(new RenderProgressRelay)
    {
        first->add(std::make_shared<ProgressListener>([this](double depth) { report(depth, *second); }));
        second->add(std::make_shared<ProgressListener>([this](double depth) { report(depth, *first); }));
    }
    ~Round()
    {
        first->release();
        second->release();
    }
    Round(const Round&) = delete;
    Round& operator=(const Round&) = delete;

    void report(double depth, RenderProgressRelay& other)
    {
        if (depth > 0) {
            nested.fetch_add(1);
            return;
        }
        inside.fetch_add(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (inside.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        other.progress(1, "", "");
    }

    RenderProgressRelay* first;
    RenderProgressRelay* second;
    std::atomic<int> inside{0};
    std::atomic<int> nested{0};
    std::atomic<int> returned{0};
};

} // namespace

// With a lock held across the listeners' calls, each thread would wait for
// the lock of the relay the other thread is calling from. Both rounds
// return. Bounded by a time-out: threads that have not returned by then are
// left running (what they use is kept for them) and the test fails.
TEST(RenderProgressRelayTest, RoundsNestingInOppositeOrdersOnTwoThreadsBothReturn)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        auto shared = std::make_shared<Round>();
        Round* r = shared.get();
        std::thread firstThread([shared] {
            shared->first->progress(0, "", "");
            shared->returned.fetch_add(1);
        });
        std::thread secondThread([shared] {
            shared->second->progress(0, "", "");
            shared->returned.fetch_add(1);
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (r->returned.load() < 2 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (r->returned.load() < 2) {
            ADD_FAILURE() << r->returned.load() << " of 2 rounds returned";
            firstThread.detach();
            secondThread.detach();
            new std::shared_ptr<Round>(std::move(shared)); // kept for the stuck threads
            return;
        }
        firstThread.join();
        secondThread.join();
        EXPECT_EQ(r->nested.load(), 2);
    }
}

namespace {

/// Notes what it is told and whether two calls of it ever overlapped. Its
/// start waits (a while at most) for a finish to come meanwhile.
class OrderListener final : public RenderProgressListener
{
public:
    void renderingStarted() override
    {
        const Busy busy(*this);
        starting = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
        while (!finishing.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        told.push_back('S');
    }
    void renderingFinished() override
    {
        finishing = true;
        const Busy busy(*this);
        told.push_back('F');
    }
    void progress(double, const char*, const char*) override
    {
        const Busy busy(*this);
        ++reports; // unguarded: the relay's rounds follow one another
    }

    std::atomic<bool> starting{false};
    std::atomic<bool> finishing{false};
    std::atomic<bool> overlapped{false};
    std::vector<char> told;
    int reports = 0;

private:
    struct Busy
    {
        explicit Busy(OrderListener& listener)
            : m_listener(listener)
        {
            if (m_listener.m_busy.exchange(true))
                m_listener.overlapped = true;
        }
        ~Busy() { m_listener.m_busy = false; }
        OrderListener& m_listener;
    };
    std::atomic<bool> m_busy{false};
};

/// Drops the reference to the relay it was given at its first report.
class ReleasingListener final : public RenderProgressListener
{
public:
    explicit ReleasingListener(RenderProgressRelay* relay)
        : m_relay(relay)
    {
    }
    void renderingStarted() override {}
    void renderingFinished() override {}
    void progress(double, const char*, const char*) override
    {
        if (m_relay)
            std::exchange(m_relay, nullptr)->release();
    }

private:
    RenderProgressRelay* m_relay;
};

} // namespace

// A finish on another thread while the start's round runs waits for that
// round: the listener is told the start, then the end, and never both at
// once. Without it the end reached the listener first.
TEST(RenderProgressRelayTest, AFinishOnAnotherThreadFollowsTheStartsRound)
{
    auto* relay = new RenderProgressRelay;
    auto listener = std::make_shared<OrderListener>();
    relay->add(listener);
    std::thread starter([relay] { relay->start(); });
    while (!listener->starting.load())
        std::this_thread::yield();
    std::thread finisher([relay] { relay->finish(); });
    starter.join();
    finisher.join();
    EXPECT_FALSE(listener->overlapped.load());
    EXPECT_EQ(listener->told, (std::vector<char>{'S', 'F'}));
    relay->release();
}

// Reports from two threads reach a listener one at a time, every one.
TEST(RenderProgressRelayTest, ReportsFromTwoThreadsReachAListenerOneAtATime)
{
    auto* relay = new RenderProgressRelay;
    auto listener = std::make_shared<OrderListener>();
    relay->add(listener);
    const auto report = [relay] {
        for (int i = 0; i < 5000; ++i)
            relay->progress(i, "", "");
    };
    std::thread first(report);
    std::thread second(report);
    first.join();
    second.join();
    EXPECT_FALSE(listener->overlapped.load());
    EXPECT_EQ(listener->reports, 10000);
    relay->release();
}

// A listener dropping the last other reference to the relay: the round goes
// on to the later listener with the relay still there, and the relay goes
// at the round's end.
TEST(RenderProgressRelayTest, AListenerMayDropTheLastReferenceToTheRelay)
{
    auto* relay = new RenderProgressRelay;
    auto later = std::make_shared<OrderListener>();
    relay->add(std::make_shared<ReleasingListener>(relay));
    relay->add(later);
    relay->progress(1, "", "");
    EXPECT_EQ(later->reports, 1);
    EXPECT_EQ(later.use_count(), 1); // the relay and its list are gone
}

// A report's listener waits for another thread that reports too (the SDK's
// render threads report on any thread): that report does not wait for the
// listener's round, which waits for it, and reaches the listener after it.
// Bounded: a listener that waited in vain fails the test.
TEST(RenderProgressRelayTest, AReportsListenerMayWaitForAnotherThreadsReport)
{
    auto* relay = new RenderProgressRelay;
    std::atomic<int> reports{0};
    std::atomic<bool> waitedInVain{false};
    std::thread other;
    std::atomic<bool> returned{false};
    relay->add(std::make_shared<ProgressListener>([&](double value) {
        ++reports;
        if (value != 0.25)
            return;
        other = std::thread([relay, &returned] {
            relay->progress(0.5, "other", "thread");
            returned = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!returned.load() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        if (!returned.load())
            waitedInVain = true;
    }));
    relay->start();
    relay->progress(0.25, "this", "thread");
    other.join();
    EXPECT_FALSE(waitedInVain.load()) << "the other thread's report waited for the round whose listener waited for it";
    EXPECT_EQ(reports.load(), 2) << "the other thread's report was not delivered after the round";
    relay->finish();
    relay->release();
}
