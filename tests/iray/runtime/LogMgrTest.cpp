#include "../RendererTestSupport.h"

#include "iray/runtime/LoggerPrivate.h"

using namespace Ptv::IRay;
using RendererTest::RecordingSink;

namespace {

class LogMgrTest : public RendererTest::RendererFixture
{
};

} // namespace

TEST_F(LogMgrTest, SdkMessagesReachTheSinksWithTheirLevels)
{
    const struct
    {
        rsdk::Message_severity severity;
        int level; // -1: dropped
    } cases[] = {{rsdk::Message_severity::Fatal, 2},   {rsdk::Message_severity::Error, 1},
                 {rsdk::Message_severity::Warning, 1}, {rsdk::Message_severity::Info, 0},
                 {rsdk::Message_severity::Verbose, 0}, {rsdk::Message_severity::Debug, -1}};
    for (const bool fromThread : {false, true}) {
        for (const auto& c : cases) {
            m_sink->clear();
            ASSERT_TRUE(control()->deliver_log_message(c.severity, "DB", "said", fromThread));
            const auto lines = m_sink->lines();
            if (c.level < 0) {
                EXPECT_TRUE(lines.empty());
                continue;
            }
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].text, " said");
            EXPECT_EQ(lines[0].category, "IRay SDK");
            EXPECT_EQ(lines[0].level, c.level);
        }
    }
}

TEST_F(LogMgrTest, ExecutionContextMessages)
{
    rsdk::Handle<rsdk::IMdl_execution_context> messages(context().getMdlFactory()->create_execution_context());
    ASSERT_TRUE(control()->add_context_message(messages.get(), 4, rsdk::Message_severity::Error, "cannot import"));
    control()->add_context_message(messages.get(), 0, rsdk::Message_severity::Verbose, "noise");
    control()->add_context_message(messages.get(), 2, rsdk::Message_severity::Warning, "careful");
    control()->add_context_message(messages.get(), 9, rsdk::Message_severity::Info, "odd kind");
    control()->add_context_message(messages.get(), 0, rsdk::Message_severity::Debug, "more noise");
    m_sink->clear();
    context().getLogMgr()->logMessages(messages.get());
    const auto lines = m_sink->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "cannot import");
    EXPECT_EQ(lines[0].category, "SDK/IMPORT-EXPORT");
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[1].category, "SDK/COMPILER/DAG");
    EXPECT_EQ(lines[1].level, 1);
    EXPECT_FALSE(lines[2].hasCategory);
    EXPECT_EQ(lines[2].level, 0);
}

TEST(LogMgrSinksTest, SinksInOrderAndRemoval)
{
    struct Ordered final : LogSink
    {
        Ordered(std::vector<int>& order, int id) : order(order), id(id) {}
        void message(const char*, const char*, int) override { order.push_back(id); }
        std::vector<int>& order;
        int id;
    };
    std::vector<int> order;
    LoggerPrivate logMgr;
    logMgr.log("nobody listens", nullptr, 0);
    auto first = std::make_shared<Ordered>(order, 1);
    auto second = std::make_shared<Ordered>(order, 2);
    logMgr.addSink(first);
    logMgr.addSink(second);
    logMgr.log("x", nullptr, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(logMgr.removeSink(first.get()), 1);
    EXPECT_EQ(logMgr.removeSink(first.get()), 0);
    logMgr.log("y", nullptr, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 2}));

    auto recorder = std::make_shared<RecordingSink>();
    logMgr.addSink(recorder);
    logMgr.log(std::string("fatal"), "Cat");
    logError(logMgr, "error");
    logInfo(logMgr, "info", "Cat");
    const auto lines = recorder->lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].level, 2);
    EXPECT_EQ(lines[0].category, "Cat");
    EXPECT_EQ(lines[1].level, 1);
    EXPECT_FALSE(lines[1].hasCategory);
    EXPECT_EQ(lines[2].level, 0);
}
