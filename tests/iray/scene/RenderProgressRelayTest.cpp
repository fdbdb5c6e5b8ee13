// The progress relay taken alone: rounds of two relays nesting in opposite
// orders on two threads.
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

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
