// The canvas memory observer (setCanvasMemoryObserver) against every
// listener action (AnnouncementSlotEdits.h), told of a buffer when it is
// built and when it goes: the observer uninstalls and deletes itself,
// installs another, builds a buffer from inside its call, waits for another
// thread that builds one, or throws. The process lives (an exception from
// the call in a buffer's destructor would end it), the buffer's building
// goes on, and the slot is usable afterwards: a new observer hears the next
// buffer.
#include "iray/scene/Canvas.h"
#include "iray/scene/CanvasMemoryObserver.h"

#include "support/AnnouncementSlotEdits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

using namespace Ptv::IRay;

namespace {

/// Counts its calls; runs `act` on the first call of the kind it acts on.
class ActingObserver final : public CanvasMemoryObserver
{
public:
    ActingObserver(bool onRelease, std::function<void()> act)
        : m_onRelease(onRelease)
        , m_act(std::move(act))
    {
    }
    void allocated(std::uint64_t) override
    {
        ++calls;
        if (!m_onRelease)
            actOnce();
    }
    void released(std::uint64_t) override
    {
        ++calls;
        if (m_onRelease)
            actOnce();
    }
    std::atomic<int> calls{0};

private:
    void actOnce()
    {
        if (!m_acted.exchange(true))
            m_act();
    }
    bool m_onRelease;
    std::function<void()> m_act;
    std::atomic<bool> m_acted{false};
};

Canvas::SPtr buildBuffer()
{
    return Canvas::create(KindIrradiance, 4, 4);
}

class CanvasMemoryObserverListenerActionsTest
    : public testing::TestWithParam<std::tuple<bool, std::size_t>>
{
};

} // namespace

TEST_P(CanvasMemoryObserverListenerActionsTest, TheSlotKeepsItsPromises)
{
    const bool onRelease = std::get<0>(GetParam());
    const TestSupport::AnnouncementSlotEdit& action = TestSupport::listenerActions().at(std::get<1>(GetParam()));
    auto wait = std::make_shared<TestSupport::OtherThreadWait>();
    // The acting observer may delete itself; the other observers live as
    // long as the case.
    ActingObserver* acting = nullptr;
    bool deleted = false;
    ActingObserver other(false, [] {});
    TestSupport::AnnouncementWorld world;
    world.dropEmitter = [&] {
        EXPECT_TRUE(setCanvasMemoryObserver(nullptr)) << "an observer uninstalls itself from inside its call";
        deleted = true;
        delete acting;
    };
    world.closeOwner = [&] { EXPECT_TRUE(setCanvasMemoryObserver(nullptr)); };
    world.addSibling = [&] { EXPECT_TRUE(setCanvasMemoryObserver(&other)); };
    world.removeSibling = [&] { EXPECT_TRUE(setCanvasMemoryObserver(nullptr)); };
    world.emitAgain = [] { buildBuffer(); };
    world.waitForOther = TestSupport::waitForOtherThread(wait, [] { buildBuffer(); });
    acting = new ActingObserver(onRelease, [&] {
        action.edit(world, [&] { EXPECT_TRUE(setCanvasMemoryObserver(nullptr)); });
    });
    ASSERT_TRUE(setCanvasMemoryObserver(acting));

    Canvas::SPtr buffer;
    EXPECT_NO_THROW(buffer = buildBuffer()) << "the buffer contains its observer's exception";
    EXPECT_TRUE(buffer) << "the buffer is built whatever its observer did";
    EXPECT_NO_THROW(buffer.reset());
    wait->join();

    // The slot is usable: a new observer hears the next buffer.
    ActingObserver fresh(false, [] {});
    EXPECT_TRUE(setCanvasMemoryObserver(&fresh));
    buildBuffer();
    EXPECT_EQ(fresh.calls, 2);
    EXPECT_TRUE(setCanvasMemoryObserver(nullptr));
    if (!deleted) {
        EXPECT_GE(acting->calls, 1);
        delete acting;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, CanvasMemoryObserverListenerActionsTest,
    testing::Combine(testing::Bool(), testing::Range<std::size_t>(0, TestSupport::listenerActions().size())),
    [](const auto& info) {
        return TestSupport::tableCaseName(std::string(std::get<0>(info.param) ? "released " : "allocated ")
                                          + TestSupport::listenerActions().at(std::get<1>(info.param)).name);
    });
