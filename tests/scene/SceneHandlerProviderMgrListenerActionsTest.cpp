#include "scene/SceneLoad/SceneHandler.h"
#include "scene/SceneLoad/SceneHandlerProvider.h"
#include "scene/SceneLoad/SceneHandlerProviderMgr.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Ptv::SceneLoad::SceneHandler;
using Ptv::SceneLoad::SceneHandlerProvider;
using Ptv::SceneLoad::SceneHandlerProviderMgr;

namespace {

/// A provider that serves no URL and tells each question it is asked.
class HeardProvider : public SceneHandlerProvider
{
public:
    explicit HeardProvider(std::function<void()> heard)
        : heard(std::move(heard))
    {
    }
    std::shared_ptr<SceneHandler> createSceneHandler(const std::string&) override
    {
        heard();
        return {};
    }

    std::function<void()> heard;
};

/// The providers of a fresh manager are its listeners; `visit` tells
/// whether the point is the visit of `forEachProvider` (whose function is
/// called on each provider) or the question of `createSceneHandler`.
/// Another thread meanwhile adds, visits and removes a provider of its own.
class ProviderPoint : public TestSupport::EmitterPoint
{
public:
    explicit ProviderPoint(bool visit)
        : m_manager(std::make_unique<SceneHandlerProviderMgr>(nullptr))
        , m_visit(visit)
    {
        exceptionReachesCaller = true; // a provider's exception leaves the call
        drop = [this] { m_manager.reset(); };
        onOtherThread = [this] {
            auto own = std::make_shared<HeardProvider>([] {});
            m_manager->addProvider(own);
            m_manager->forEachProvider([](const std::shared_ptr<SceneHandlerProvider>&) { return true; });
            EXPECT_TRUE(m_manager->removeProvider(own));
        };
    }

    std::function<void()> listen(std::function<void()> heard) override
    {
        auto provider = std::make_shared<HeardProvider>(std::move(heard));
        m_manager->addProvider(provider);
        return [this, provider] {
            if (m_manager)
                m_manager->removeProvider(provider);
        };
    }
    void reach() override
    {
        if (!m_visit) {
            EXPECT_EQ(m_manager->createSceneHandler("nothing:" + std::to_string(++m_calls)), nullptr);
            return;
        }
        m_manager->forEachProvider([](const std::shared_ptr<SceneHandlerProvider>& provider) {
            static_cast<HeardProvider&>(*provider).heard();
            return true;
        });
    }

private:
    std::unique_ptr<SceneHandlerProviderMgr> m_manager;
    bool m_visit;
    int m_calls = 0;
};

const std::vector<TestSupport::EmitterRow>& providerRows()
{
    static const std::vector<TestSupport::EmitterRow> rows = {
        {"asks each provider for a handler", [] { return std::make_unique<ProviderPoint>(false); }},
        {"visits each provider", [] { return std::make_unique<ProviderPoint>(true); }},
    };
    return rows;
}

KESTRUNE_LISTENER_ACTION_TABLE(SceneHandlerProviderMgrListenerActionsTest, providerRows);

// A provider that waits, from inside its call, for another thread that
// adds and removes a provider of the same manager: the list's lock is not
// held across the call, so the other thread goes on.
TEST(SceneHandlerProviderMgrThreadsTest, AProviderWaitingForAnotherThreadThatEditsTheListReturns)
{
    SceneHandlerProviderMgr manager(nullptr);
    std::atomic<bool> otherEnded{false};
    bool endedInCall = false;
    // Joined once the call returned: a lock held across the call fails the
    // wait after a while instead of hanging the test.
    auto wait = std::make_shared<TestSupport::OtherThreadWait>();
    auto waiting = std::make_shared<HeardProvider>([&] {
        TestSupport::waitForOtherThread(wait, [&] {
            auto other = std::make_shared<HeardProvider>([] {});
            manager.addProvider(other);
            EXPECT_TRUE(manager.removeProvider(other));
            otherEnded = true;
        })();
        endedInCall = otherEnded;
    });
    manager.addProvider(waiting);
    EXPECT_EQ(manager.createSceneHandler("nothing:1"), nullptr);
    wait->join();
    EXPECT_TRUE(endedInCall) << "the other thread edited the list while the provider waited for it";
}

} // namespace
