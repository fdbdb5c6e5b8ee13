#include "../RendererTestSupport.h"

#include "iray/runtime/LoggerPrivate.h"
#include "support/AnnouncementSlotEdits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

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

namespace {

/// A sink that does what a case of the listener actions does, on the first
/// message of the text "first" it hears, and records every text.
class ActingSink final : public LogSink
{
public:
    void message(const char* text, const char*, int) override
    {
        heard.push_back(text);
        // The SDK's texts begin with a space.
        if ((std::string(text) == "first" || std::string(text) == " first") && act && !acted) {
            acted = true;
            act();
        }
    }
    std::vector<std::string> heard;
    std::function<void()> act;
    bool acted = false;
};

/// A sink recording the texts it hears.
class TextSink final : public LogSink
{
public:
    void message(const char* text, const char*, int) override
    {
        heard.push_back(text);
        if (onHeard)
            onHeard();
    }
    std::vector<std::string> heard;
    /// What the sink does with each message it hears, when set.
    std::function<void()> onHeard;
};

/// Runs the work on a thread and waits a while for it; false when it has
/// not returned by then (the thread is left, with what it uses: the caller
/// keeps that).
bool returnsWithin(const std::function<void()>& work)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread worker([work, done] {
        work();
        done->store(true);
    });
    if (!TestSupport::waitUntil([&] { return done->load(); }, 10000)) {
        worker.detach();
        return false;
    }
    worker.join();
    return true;
}

bool contains(const std::vector<std::string>& texts, const std::string& text)
{
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

/// The roads by which a message reaches the sinks: each delivery point of
/// the log manager.
enum class Road
{
    Log,
    Contained,
    ContextMessages,
    Sdk,
};

struct RoadRow
{
    const char* name;
    Road road;
};

const std::vector<RoadRow>& roads()
{
    static const std::vector<RoadRow> rows = {
        {"program log", Road::Log},
        {"contained log", Road::Contained},
        {"execution context messages", Road::ContextMessages},
        {"SDK message", Road::Sdk},
    };
    return rows;
}

/// The log manager under every listener action of a sink, on each road: a
/// log call of the program (thrown through, or contained), the messages of
/// an execution context, and a message the SDK's thread delivers.
class LogMgrListenerActionsTest : public RendererTest::RendererFixture,
                                  public ::testing::WithParamInterface<std::tuple<std::size_t, std::size_t>>
{
protected:
    Road road() const { return roads().at(std::get<0>(GetParam())).road; }
    bool fromSdk() const { return road() == Road::Sdk; }
    const TestSupport::AnnouncementSlotEdit& action() const
    {
        return TestSupport::listenerActions().at(std::get<1>(GetParam()));
    }
};

} // namespace

// A sink acting from inside a message: the delivery returns (the lock was
// held across the sinks: a sink adding, removing or logging hung for good),
// the sinks registered when it began hear it, a change of the list takes
// effect from the next message, the log manager goes on only while it lives,
// and an exception reaches the program's caller but stops at the sink under
// the SDK's threads.
TEST_P(LogMgrListenerActionsTest, SinksActingFromInsideAMessage)
{
    const TestSupport::AnnouncementSlotEdit& edit = action();
    // The SDK's road goes through the context's log manager, which the
    // context owns; the program's through one of the test's own.
    auto own = std::make_shared<std::unique_ptr<LoggerPrivate>>(std::make_unique<LoggerPrivate>());
    LogMgr* logMgr = fromSdk() ? context().getLogMgr().get() : static_cast<LogMgr*>(own->get());
    auto before = std::make_shared<TextSink>();
    auto acting = std::make_shared<ActingSink>();
    auto after = std::make_shared<TextSink>();
    auto added = std::make_shared<TextSink>();
    logMgr->addSink(before);
    logMgr->addSink(acting);
    logMgr->addSink(after);

    auto world = std::make_shared<TestSupport::AnnouncementWorld>();
    const bool dropsTheManager = !fromSdk() && std::string(edit.name) == "drops the emitter";
    if (!fromSdk())
        world->dropEmitter = [own] { own->reset(); };
    // A one-shot sink after the one ending the manager: it reached the
    // manager that went, as it was called after it had gone.
    if (dropsTheManager)
        after->onHeard = [logMgr, sink = after.get()] { logMgr->removeSink(sink); };
    world->addSibling = [logMgr, added] { logMgr->addSink(added); };
    world->removeSibling = [logMgr, after] { EXPECT_EQ(logMgr->removeSink(after.get()), 1); };
    world->emitAgain = [logMgr] { logMgr->log("again", nullptr, 0); };
    // Another thread logs while the sink waits for it, on the program's road
    // and on the SDK's: neither waits for the delivery under way.
    world->waitForOther = TestSupport::waitForOtherThread(
        std::make_shared<TestSupport::OtherThreadWait>(), [logMgr, sdk = fromSdk() ? control() : nullptr] {
            logMgr->log("elsewhere", nullptr, 1);
            if (sdk) {
                EXPECT_TRUE(sdk->deliver_log_message(rsdk::Message_severity::Error, "DB", "elsewhere", false));
            }
        });
    // The sink holds itself weakly: the log manager holds it.
    acting->act = [world, &edit, logMgr, self = std::weak_ptr<ActingSink>(acting)] {
        edit.edit(*world, [logMgr, self] { EXPECT_EQ(logMgr->removeSink(self.lock().get()), 1); });
    };

    const auto deliverFirst = [&] {
        if (fromSdk()) {
            ASSERT_TRUE(control()->deliver_log_message(rsdk::Message_severity::Error, "DB", "first", true));
            return;
        }
        const auto deliver = [&] {
            if (road() == Road::Contained) {
                logMgr->logContained("first", nullptr, 1);
            } else if (road() == Road::ContextMessages) {
                rsdk::Handle<rsdk::IMdl_execution_context> messages(
                    context().getMdlFactory()->create_execution_context());
                ASSERT_TRUE(
                    control()->add_context_message(messages.get(), 4, rsdk::Message_severity::Error, "first"));
                logMgr->logMessages(messages.get());
            } else {
                logMgr->log("first", nullptr, 1);
            }
        };
        // A contained log stops a sink's exception at the sink.
        if (edit.throwsOut && road() != Road::Contained) {
            EXPECT_THROW(deliver(), std::runtime_error);
            return;
        }
        EXPECT_NO_THROW(deliver());
    };
    if (!returnsWithin(deliverFirst)) {
        new auto(std::make_tuple(own, world, before, acting, after, added)); // kept for the stuck thread
        FAIL() << "the delivery did not return";
    }
    // The SDK's texts begin with a space.
    const std::string first = fromSdk() ? " first" : "first";
    EXPECT_TRUE(contains(before->heard, first));
    EXPECT_TRUE(acting->acted) << "the acting sink heard the message";
    // A sink that ends the manager is the last to hear the message; one
    // that throws is not.
    const bool laterHeardIt = !dropsTheManager;
    EXPECT_EQ(contains(after->heard, first), laterHeardIt)
        << "removed from inside the message, or the manager gone: still heard it";
    EXPECT_FALSE(contains(added->heard, first)) << "added from inside the message: heard it";
    if (std::string(edit.name) == "emits again") {
        EXPECT_TRUE(contains(before->heard, "again"));
        EXPECT_TRUE(contains(after->heard, "again"));
    }
    if (std::string(edit.name) == "waits for another thread") {
        for (const auto* sink : {&before->heard, &acting->heard, &after->heard}) {
            EXPECT_TRUE(contains(*sink, "elsewhere")) << "the other thread's message was not delivered";
            EXPECT_EQ(contains(*sink, " elsewhere"), fromSdk()) << "the SDK's message from the other thread";
        }
    }
    if (world->dropEmitter && std::string(edit.name) == "drops the emitter")
        return; // gone: nothing is left to use

    logMgr->log("second", nullptr, 1);
    EXPECT_TRUE(contains(before->heard, "second"));
    EXPECT_EQ(contains(after->heard, "second"), std::string(edit.name) != "removes a sibling");
    EXPECT_EQ(contains(acting->heard, "second"), std::string(edit.name) != "revokes itself");
    EXPECT_EQ(contains(added->heard, "second"), std::string(edit.name) == "adds a sibling");
    logMgr->removeSink(before.get());
    logMgr->removeSink(acting.get());
    logMgr->removeSink(after.get());
    logMgr->removeSink(added.get());
}

INSTANTIATE_TEST_SUITE_P(Roads, LogMgrListenerActionsTest,
                         ::testing::Combine(::testing::Range<std::size_t>(0, roads().size()),
                                            ::testing::Range<std::size_t>(0, TestSupport::listenerActions().size())),
                         [](const ::testing::TestParamInfo<std::tuple<std::size_t, std::size_t>>& info) {
                             return TestSupport::tableCaseName(
                                 std::string(roads().at(std::get<0>(info.param)).name) + " "
                                 + TestSupport::listenerActions().at(std::get<1>(info.param)).name);
                         });

// The messages of an execution context are delivered one by one: a sink
// that ends the log manager on the first ends the walk there (the later
// messages went with the manager), and one that throws hands the exception
// on once every message was delivered.
TEST_F(LogMgrTest, ExecutionContextMessagesPastASinkThatEndsTheManagerOrThrows)
{
    rsdk::Handle<rsdk::IMdl_execution_context> messages(context().getMdlFactory()->create_execution_context());
    ASSERT_TRUE(control()->add_context_message(messages.get(), 4, rsdk::Message_severity::Error, "first"));
    ASSERT_TRUE(control()->add_context_message(messages.get(), 4, rsdk::Message_severity::Error, "second"));
    ASSERT_TRUE(control()->add_context_message(messages.get(), 4, rsdk::Message_severity::Error, "third"));
    for (const bool ends : {true, false}) {
        SCOPED_TRACE(ends ? "ends the manager" : "throws");
        auto logMgr = std::make_unique<LoggerPrivate>();
        auto heard = std::make_shared<TextSink>();
        heard->onHeard = [&logMgr, &heard, ends] {
            if (heard->heard.size() != 1)
                return;
            if (ends)
                logMgr.reset();
            else
                throw std::runtime_error("sink failed");
        };
        logMgr->addSink(heard);
        if (ends) {
            logMgr->logMessages(messages.get());
            EXPECT_EQ(heard->heard, std::vector<std::string>{"first"});
            EXPECT_FALSE(logMgr);
        } else {
            EXPECT_THROW(logMgr->logMessages(messages.get()), std::runtime_error);
            EXPECT_EQ(heard->heard, (std::vector<std::string>{"first", "second", "third"}));
        }
    }
}

// A sink removed on another thread than a delivery's: once `removeSink`
// returns, the sink's call under way there has ended (a sink capturing by
// reference may go then), and a delivery under way does not call it any
// more.
TEST(LogMgrSinksTest, RemovalOnAnotherThreadWaitsForTheCallUnderWayAndEndsTheLaterOnes)
{
    LoggerPrivate logMgr;
    std::atomic<bool> entered{false};
    std::atomic<bool> removing{false};
    std::atomic<bool> left{false};
    auto slow = std::make_shared<TextSink>();
    slow->onHeard = [&] {
        entered = true;
        while (!removing)
            std::this_thread::yield();
        // Long enough for a removal that does not wait to return first.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        left = true;
    };
    logMgr.addSink(slow);
    std::thread delivering([&] { logMgr.log("under way", nullptr, 0); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return entered.load(); }, 10000));
    removing = true;
    EXPECT_EQ(logMgr.removeSink(slow.get()), 1);
    EXPECT_TRUE(left) << "the removal returned while the sink was in its call";
    delivering.join();

    // A sink after one that is in its call, removed meanwhile.
    std::atomic<bool> removed{false};
    entered = false;
    auto first = std::make_shared<TextSink>();
    auto later = std::make_shared<TextSink>();
    first->onHeard = [&] {
        entered = true;
        while (!removed)
            std::this_thread::yield();
    };
    logMgr.addSink(first);
    logMgr.addSink(later);
    delivering = std::thread([&] { logMgr.log("under way", nullptr, 0); });
    ASSERT_TRUE(TestSupport::waitUntil([&] { return entered.load(); }, 10000));
    EXPECT_EQ(logMgr.removeSink(later.get()), 1);
    removed = true;
    delivering.join();
    EXPECT_TRUE(later->heard.empty()) << "a delivery under way called a sink removed on another thread";
    logMgr.log("next", nullptr, 0);
    EXPECT_EQ(first->heard, (std::vector<std::string>{"under way", "next"}));
    EXPECT_TRUE(later->heard.empty());
}
