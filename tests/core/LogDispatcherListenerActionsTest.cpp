// The log dispatcher's delegates acting from inside a message (the listener
// actions of AnnouncementSlotEdits.h: adding a delegate, removing another,
// removing itself, logging again, waiting for another thread that logs,
// throwing; the dispatcher is the process's
// one and has no owner to end). Checked against LogDispatcher.h: a change of
// the delegates takes effect from the next message, a message logged from
// inside a delegate, or on another thread meanwhile, is delivered after the
// current one has reached every delegate (the other thread does not wait),
// a delegate's exception reaches the caller that logged once every delegate
// heard the message, and the dispatcher stays usable.
#include "core/Log.h"
#include "core/LogDispatcher.h"

#include "support/AnnouncementSlotEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace Log = Ptv::Core::Log;

namespace {

/// Records the texts it receives; runs an action on the first "step".
class ActingDelegate : public Log::AbstractDelegate
{
public:
    void log(int, const QString&, const QString& text) override
    {
        texts.append(text);
        if (onStep && text == QLatin1String("step"))
            std::exchange(onStep, nullptr)();
    }

    QStringList texts;
    std::function<void()> onStep;
};

class LogDispatcherListenerActionsTest : public testing::TestWithParam<std::size_t>
{
protected:
    void TearDown() override
    {
        for (const QSharedPointer<ActingDelegate>& delegate : {acting, other, added})
            EXPECT_TRUE(Log::LogDispatcher::instance().removeDelegate(delegate));
    }

    QSharedPointer<ActingDelegate> acting = QSharedPointer<ActingDelegate>::create();
    QSharedPointer<ActingDelegate> other = QSharedPointer<ActingDelegate>::create();
    QSharedPointer<ActingDelegate> added = QSharedPointer<ActingDelegate>::create();
};

} // namespace

TEST_P(LogDispatcherListenerActionsTest, TheDispatcherKeepsItsPromises)
{
    const TestSupport::AnnouncementSlotEdit& action = TestSupport::listenerActions().at(GetParam());
    const std::string name = action.name;
    Log::LogDispatcher::instance().pushDelegate(acting);
    Log::LogDispatcher::instance().pushDelegate(other);
    TestSupport::AnnouncementWorld world;
    world.addSibling = [this] { Log::LogDispatcher::instance().pushDelegate(added); };
    world.removeSibling = [this] { EXPECT_TRUE(Log::LogDispatcher::instance().removeDelegate(other)); };
    world.emitAgain = [] { Log::info(QStringLiteral("Test"), QStringLiteral("again")); };
    // Another thread logs while the delegate waits for it: it does not wait
    // for the delivery under way, which delivers its message next.
    world.waitForOther = TestSupport::waitForOtherThread(std::make_shared<TestSupport::OtherThreadWait>(), [] {
        Log::info(QStringLiteral("Test"), QStringLiteral("elsewhere"));
    });
    acting->onStep = [&] { action.edit(world, [this] { EXPECT_TRUE(Log::LogDispatcher::instance().removeDelegate(acting)); }); };

    if (action.throwsOut) {
        EXPECT_THROW(Log::info(QStringLiteral("Test"), QStringLiteral("step")), std::runtime_error);
    } else {
        Log::info(QStringLiteral("Test"), QStringLiteral("step"));
    }
    Log::info(QStringLiteral("Test"), QStringLiteral("after"));

    const bool removedSelf = name == "revokes itself";
    const bool removedOther = name == "removes a sibling";
    QStringList actingHeard{"step"};
    QStringList otherHeard{"step"};
    if (name == "emits again") {
        actingHeard << "again";
        otherHeard << "again";
    }
    if (name == "waits for another thread") {
        actingHeard << "elsewhere";
        otherHeard << "elsewhere";
    }
    if (!removedSelf)
        actingHeard << "after";
    if (!removedOther)
        otherHeard << "after";
    EXPECT_EQ(acting->texts, actingHeard);
    EXPECT_EQ(other->texts, removedOther ? QStringList{"step"} : otherHeard)
        << "a removal takes effect from the next message, and the removed delegate hears nothing more";
    EXPECT_EQ(added->texts, name == "adds a sibling" ? QStringList{"after"} : QStringList{})
        << "an addition takes effect from the next message";
}

INSTANTIATE_TEST_SUITE_P(Actions, LogDispatcherListenerActionsTest,
                         testing::Range<std::size_t>(0, TestSupport::listenerActions().size()),
                         TestSupport::listenerActionName);
