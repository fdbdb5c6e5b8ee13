// The process-wide usage table's announcement of an entry added
// (OutputUsage::entryAdded) against every listener action
// (EmitterRowSlotEdits.h) but ending the table, which lives as long as the
// process. Adding entries changes the process-wide table, so the actions run
// in one child process, which answers whether each kept the promises.
#include "mvxdata/desc/OutputUsage.h"

#include "support/EmitterRowSlotEdits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Ptv::MVXData::Desc;

namespace {

/// The table's `entryAdded`, reached by adding an entry of a fresh name.
class UsagePoint final : public TestSupport::EmitterPoint
{
public:
    std::function<void()> listen(std::function<void()> heard) override
    {
        const QMetaObject::Connection connection =
            QObject::connect(OutputUsage::instance(), &OutputUsage::entryAdded, [heard] { heard(); });
        return [connection] { QObject::disconnect(connection); };
    }
    void reach() override
    {
        const std::size_t before = OutputUsage::instance()->getUsageNames().size();
        const std::string name = "added" + std::to_string(++m_calls);
        OutputUsage::instance()->addEntry(name);
        EXPECT_GT(OutputUsage::instance()->getUsageNames().size(), before);
        EXPECT_TRUE(OutputUsage::instance()->hasUsage(name));
    }

private:
    int m_calls = 0;
};

/// Runs every action in turn; the exit code tells whether all kept the
/// promises.
[[noreturn]] void meetEveryAction()
{
    const TestSupport::EmitterRow row{"OutputUsage entry", [] { return std::make_unique<UsagePoint>(); }};
    for (const TestSupport::AnnouncementSlotEdit& action : TestSupport::listenerActions()) {
        SCOPED_TRACE(action.name);
        TestSupport::meetListenerAction(row, action);
    }
    std::exit(testing::Test::HasFailure() ? 1 : 0);
}

} // namespace

TEST(OutputUsageListenerActions, TheTableKeepsItsPromises)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(meetEveryAction(), ::testing::ExitedWithCode(0), "");
}
