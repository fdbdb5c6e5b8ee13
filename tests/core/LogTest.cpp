/*
 * Drives the logging functions and compares what recording delegates received: level, category and
 * text, in order of delivery. The dispatcher is shared by the whole process, so a test that pushes
 * a delegate has to remove it again, through the fixture, a scope object or an explicit call.
 * Several delegates act from inside their own callback, by logging, changing the delegate list,
 * throwing or waiting for another thread, which shows that a message raised meanwhile queues
 * behind the current one. Other tests cover message trees, forwarded Qt messages and stream
 * loggers.
 */
#include "core/Log.h"
#include "core/Msg.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <tuple>

namespace Log = Ptv::Core::Log;
using Ptv::Core::Msg;

namespace {

using Entry = std::tuple<int, QString, QString>;

// Records what it receives; optionally runs an action from inside `log`.
class RecordingDelegate : public Log::AbstractDelegate
{
public:
    void log(int level, const QString& category, const QString& text) override
    {
        // Recorded before the action runs: the action finds its own message in the list, and one
        // that throws still leaves the record.
        entries.append(Entry{level, category, text});
        if (onLog)
            onLog(level, category, text);
    }

    QList<Entry> entries;
    std::function<void(int, const QString&, const QString&)> onLog;
};

// Registers a recording delegate for one test and removes it afterwards, so
// that tests do not see each other's delegates.
class LogTest : public ::testing::Test
{
protected:
    void SetUp() override { Log::pushDelegate(recorder); }
    void TearDown() override { Log::removeDelegate(recorder); }

    // gtest builds a new fixture object for each test, so the recorder starts without entries.
    QSharedPointer<RecordingDelegate> recorder = QSharedPointer<RecordingDelegate>::create();
};

} // namespace

TEST_F(LogTest, EmittersCarryLevelCategoryAndText)
{
    Log::info(QStringLiteral("Cat"), QStringLiteral("i"));
    Log::warning(QStringLiteral("Cat"), QStringLiteral("w"));
    Log::error(QStringLiteral("Cat"), QStringLiteral("e"));
    // Here the category comes before the level. The level 7 and the %1 arrive unchanged, so the
    // text is not taken as a pattern to fill in.
    Log::log(QStringLiteral("Other"), 7, QStringLiteral("%1 stays"));
    const QString category = QStringLiteral("Streamed");
    // Each piece streamed here becomes an entry of its own, unlike the streams of a bound logger,
    // which join their pieces into one message.
    Log::CategoryStream(&category, 1) << QStringLiteral("a") << QStringLiteral("b");

    EXPECT_EQ(recorder->entries,
              (QList<Entry>{{0, "Cat", "i"}, {1, "Cat", "w"}, {2, "Cat", "e"}, {7, "Other", "%1 stays"},
                            {1, "Streamed", "a"}, {1, "Streamed", "b"}}));
}

TEST(LogDispatcher, MessagesWithoutDelegateAreLost)
{
    // There is no fixture here and so no recorder; the message is not kept for the delegate pushed
    // after it.
    Log::info(QStringLiteral("Cat"), QStringLiteral("lost"));
    auto late = QSharedPointer<RecordingDelegate>::create();
    Log::ScopedPushLogDelegate scope(late);
    EXPECT_TRUE(late->entries.isEmpty());
    Log::info(QStringLiteral("Cat"), QStringLiteral("seen"));
    EXPECT_EQ(late->entries.size(), 1);
}

TEST_F(LogTest, ReentrantLoggingIsQueuedInOrder)
{
    auto second = QSharedPointer<RecordingDelegate>::create();
    Log::ScopedPushLogDelegate scope(second);
    // Three levels of logging from inside the first delegate.
    recorder->onLog = [](int, const QString&, const QString& text) {
        if (text == QLatin1String("outer")) {
            Log::info(QStringLiteral("C"), QStringLiteral("middle"));
            Log::info(QStringLiteral("C"), QStringLiteral("middle2"));
        } else if (text == QLatin1String("middle")) {
            Log::info(QStringLiteral("C"), QStringLiteral("inner"));
        }
    };
    second->onLog = [&](int, const QString&, const QString& text) {
        // The second delegate gets the outer message before any nested one
        // has been delivered to anybody.
        if (text == QLatin1String("outer")) {
            // The recorder was pushed first and has already logged two nested messages by now. Its
            // single entry shows that those calls only queued them.
            EXPECT_EQ(recorder->entries.size(), 1);
        }
    };

    Log::info(QStringLiteral("C"), QStringLiteral("outer"));

    // While "outer" is delivered, "middle" and "middle2" are queued. "inner" is logged only once
    // "middle" is delivered, so it lands behind "middle2" although "middle" raised it.
    const QList<Entry> expected{{0, "C", "outer"}, {0, "C", "middle"}, {0, "C", "middle2"}, {0, "C", "inner"}};
    EXPECT_EQ(recorder->entries, expected);
    EXPECT_EQ(second->entries, expected);
}

TEST_F(LogTest, DelegateListChangeTakesEffectFromNextMessage)
{
    auto added = QSharedPointer<RecordingDelegate>::create();
    recorder->onLog = [&](int, const QString&, const QString& text) {
        if (text == QLatin1String("first")) {
            Log::pushDelegate(added);
            Log::removeDelegate(recorder); // the removal does not cut this delivery short
            // Logged after both changes but delivered once "first" has gone through the old list,
            // so it reaches `after` and `added` and no longer the recorder.
            Log::info(QStringLiteral("C"), QStringLiteral("second"));
        }
    };
    auto after = QSharedPointer<RecordingDelegate>::create();
    // Stands behind the recorder in the list, so it would miss "first" if the recorder's removal
    // of itself disturbed the delivery under way.
    Log::ScopedPushLogDelegate scope(after);

    Log::info(QStringLiteral("C"), QStringLiteral("first"));

    EXPECT_EQ(recorder->entries.size(), 1);
    EXPECT_EQ(after->entries.size(), 2);
    ASSERT_EQ(added->entries.size(), 1);
    EXPECT_EQ(std::get<2>(added->entries[0]), QStringLiteral("second"));
    // Pushed by hand inside the callback, so no scope takes it out. The recorder is removed a
    // second time in TearDown, which has no effect.
    Log::removeDelegate(added);
}

TEST_F(LogTest, AThrowingDelegateSilencesNoOtherAndLeavesTheDispatcherUsable)
{
    auto thrower = QSharedPointer<RecordingDelegate>::create();
    auto later = QSharedPointer<RecordingDelegate>::create();
    thrower->onLog = [](int, const QString&, const QString& text) {
        if (text == QLatin1String("boom")) {
            // Queued before the throw, so the dispatcher has to finish "boom" and then empty its
            // queue before the exception may leave the outermost call.
            Log::info(QStringLiteral("C"), QStringLiteral("queued"));
            throw std::runtime_error("delegate failed");
        }
    };
    Log::ScopedPushLogDelegate scope1(thrower);
    Log::ScopedPushLogDelegate scope2(later);

    // The later delegate hears the message and the one queued meanwhile;
    // the exception then reaches the caller.
    EXPECT_THROW(Log::info(QStringLiteral("C"), QStringLiteral("boom")), std::runtime_error);
    QStringList texts;
    for (const Entry& e : later->entries)
        texts << std::get<2>(e);
    EXPECT_EQ(texts, (QStringList{"boom", "queued"}));

    // If the exception had left the delivery open, this message would merely be queued and "after"
    // would be missing below.
    Log::info(QStringLiteral("C"), QStringLiteral("after"));
    texts.clear();
    for (const Entry& e : later->entries)
        texts << std::get<2>(e);
    EXPECT_EQ(texts, (QStringList{"boom", "queued", "after"}));
}

TEST_F(LogTest, PushedTwiceDeliversTwiceAndOneRemovalClearsBoth)
{
    auto twice = QSharedPointer<RecordingDelegate>::create();
    Log::pushDelegate(twice);
    Log::pushDelegate(twice);
    Log::info(QStringLiteral("C"), QStringLiteral("x"));
    EXPECT_EQ(twice->entries.size(), 2);

    // Removal goes by delegate and not by push: one call takes out both entries, so "y" leaves the
    // count at 2.
    Log::removeDelegate(twice);
    Log::removeDelegate(QSharedPointer<RecordingDelegate>::create()); // not registered: no effect
    Log::info(QStringLiteral("C"), QStringLiteral("y"));
    EXPECT_EQ(twice->entries.size(), 2);
    // The recorder heard "x" and "y", so removing a delegate that was not registered took out
    // nobody else.
    EXPECT_EQ(recorder->entries.size(), 2);
}

TEST_F(LogTest, ScopedPushRemovesAlsoDirectEntries)
{
    auto shared = QSharedPointer<RecordingDelegate>::create();
    Log::pushDelegate(shared);
    {
        // The delegate is now in the list twice, once directly and once through the scope, so "x"
        // arrives twice. The end of the scope takes out the direct entry as well, and "y" is not
        // heard.
        Log::ScopedPushLogDelegate scope(shared);
        Log::info(QStringLiteral("C"), QStringLiteral("x"));
        EXPECT_EQ(shared->entries.size(), 2);
    }
    Log::info(QStringLiteral("C"), QStringLiteral("y"));
    EXPECT_EQ(shared->entries.size(), 2);
}

TEST_F(LogTest, ReportTreeLevels)
{
    Msg root(QStringLiteral("R"), Msg::Info);
    auto e = root.addChild(QStringLiteral("E"), Msg::Error);
    e->addChild(QStringLiteral("D"), Msg::Info);
    // A node without text logs no line of its own, but its children are still visited, so "W"
    // appears.
    root.addChild(QString(), Msg::Warning)->addChild(QStringLiteral("W"), Msg::Warning);
    root.addChild(QStringLiteral("N"), Msg::Notice);
    // Parents come before their children, depth first, and each node goes by its own severity: "D"
    // is logged at 0 although it hangs below an error. Error and Warning both arrive as 1, Info
    // and Notice as 0.
    Log::logMsg(QStringLiteral("Kestrune"), root);

    EXPECT_EQ(recorder->entries, (QList<Entry>{{0, "Kestrune", "R"}, {1, "Kestrune", "E"}, {0, "Kestrune", "D"},
                                               {1, "Kestrune", "W"}, {0, "Kestrune", "N"}}));

    recorder->entries.clear();
    // Neither the message nor anything below it has a text, so no entry results.
    Log::logMsg(QStringLiteral("K"), Msg());
    EXPECT_TRUE(recorder->entries.isEmpty());

    Msg unnamed;
    unnamed.addChild(QStringLiteral("a"), Msg::Error);
    unnamed.addChild(QStringLiteral("b"), Msg::AutoChange);
    Log::logMsg(QStringLiteral("K"), unnamed);
    EXPECT_EQ(recorder->entries, (QList<Entry>{{1, "K", "a"}, {0, "K", "b"}}));
}

// The warnings of a tree, everything below them as warnings too, each first
// placed by the texts above it that were not logged yet; the rest silent.
TEST_F(LogTest, ReportTreeWarningsWithWhatPlacesThem)
{
    Msg root(QStringLiteral("file.mvx"), Msg::Info);
    root.addChild(QStringLiteral("step 1"), Msg::AutoChange)->addChild(QStringLiteral("done"), Msg::Info);
    const auto step = root.addChild(QStringLiteral("step 2"), Msg::Info);
    step->addChild(QStringLiteral("quiet"), Msg::Notice);
    const auto removed = step->addChild(QStringLiteral("removed:"), Msg::Warning);
    removed->addChild(QStringLiteral("   'a'"), Msg::Warning);
    removed->addChild(QStringLiteral("   'b'"), Msg::Info);
    // The texts above "kept" were logged with "removed:" already and the node between has none, so
    // "kept" adds one line only.
    step->addChild(QString(), Msg::Info)->addChild(QStringLiteral("kept"), Msg::Error);
    // "step 1" holds no warning and is dropped together with "done", and "quiet" is passed over.
    // "removed:" is the first warning, so "file.mvx" and "step 2" are logged ahead of it, at level
    // 1 despite being Info. 'b' is Info as well but lies below a warning and is logged too.
    Log::logMsgWarnings(QStringLiteral("K"), root);
    EXPECT_EQ(recorder->entries, (QList<Entry>{{1, "K", "file.mvx"}, {1, "K", "step 2"}, {1, "K", "removed:"},
                                               {1, "K", "   'a'"}, {1, "K", "   'b'"}, {1, "K", "kept"}}));

    // Nothing without a warning; a warning root is logged whole.
    recorder->entries.clear();
    Msg quiet(QStringLiteral("file.mvx"), Msg::Info);
    // AutoChange does not count as a warning, so the tree stays silent, its root included.
    quiet.addChild(QStringLiteral("step"), Msg::AutoChange);
    Log::logMsgWarnings(QStringLiteral("K"), quiet);
    EXPECT_TRUE(recorder->entries.isEmpty());
    Msg warning(QStringLiteral("w"), Msg::Warning);
    warning.addChild(QStringLiteral("below"), Msg::Info);
    Log::logMsgWarnings(QStringLiteral("K"), warning);
    EXPECT_EQ(recorder->entries, (QList<Entry>{{1, "K", "w"}, {1, "K", "below"}}));
}

TEST_F(LogTest, LocatedMessagesUseDefaultCategory)
{
    Log::LogDispatcher::instance().logWithLocation(1, QStringLiteral("text"), "file.cpp", 42);
    // The cast selects the overload for C strings, since a QString is accepted too. A null text
    // and a null file both count as empty, while the line number and punctuation stay, which gives
    // "(0): ".
    Log::LogDispatcher::instance().logWithLocation(2, static_cast<const char*>(nullptr), nullptr, 0);
    EXPECT_EQ(recorder->entries, (QList<Entry>{{1, "Default", "file.cpp(42): text"}, {2, "Default", "(0): "}}));
}

TEST_F(LogTest, QtMessagesAreForwarded)
{
    Log::installQtMessageHandler();
    Log::setQtMessageMask(Log::QtMessageForwarder::DefaultMask);

    QMessageLogger("F", 12, nullptr).warning("careful %d", 1);
    QMessageLogger().critical("bad");
    // The default mask holds debug messages back, so this one is missing from the entries below.
    QMessageLogger().debug("hidden");
    EXPECT_EQ(recorder->entries, (QList<Entry>{{1, "Default", "F(12): careful 1"}, {2, "Default", "(0): bad"}}));

    recorder->entries.clear();
    // This mask lets debug and info messages through as well; both arrive at level 0.
    Log::setQtMessageMask(31);
    QMessageLogger().debug("shown");
    QMessageLogger().info("info");
    EXPECT_EQ(recorder->entries, (QList<Entry>{{0, "Default", "(0): shown"}, {0, "Default", "(0): info"}}));

    // The mask and the handler belong to the process, so both are set back for later tests; a null
    // handler brings back Qt's own.
    Log::setQtMessageMask(Log::QtMessageForwarder::DefaultMask);
    qInstallMessageHandler(nullptr);
}

TEST_F(LogTest, BoundLoggerPrefixesCategory)
{
    auto logger = Log::createLogger(QStringLiteral("R"));
    // The pieces are gathered and sent as one message when the temporary stream is destroyed at
    // the end of the statement, hence "a1b".
    logger->warning("S") << "a" << 1 << "b";
    logger->stream(Ptv::Logger::Info, "") << "plain";
    // A severity outside the named ones is not dropped; this one arrives at level 2.
    logger->stream(static_cast<Ptv::Logger::LogSeverity>(7), "x") << "odd";
    { auto silent = logger->error("S"); }

    // The category is the logger's prefix followed by the name given, so "R" and "S" make "RS" and
    // an empty name leaves "R". The error stream got no text and leaves no entry.
    EXPECT_EQ(recorder->entries, (QList<Entry>{{1, "RS", "a1b"}, {0, "R", "plain"}, {2, "Rx", "odd"}}));
}

TEST(StreamLogger, SendsOnceAtDestructionAndMovesItsText)
{
    QStringList sent;
    auto sink = [&](std::string text) { sent << QString::fromStdString(text); };
    {
        Ptv::StreamLogger a(sink);
        a << "x" << 2;
        // Moving hands over the text "x2" and the duty to send it. Both objects die at the end of
        // the block, yet only `b` sends, so the sink is called once.
        Ptv::StreamLogger b(std::move(a));
        b << "y";
    }
    EXPECT_EQ(sent, QStringList{"x2y"});

    // A default-made logger has nowhere to send to: it still gives out a stream, and the text is
    // dropped.
    Ptv::Logger unbound;
    { unbound.info("c") << "discarded"; }
    EXPECT_EQ(sent.size(), 1);
}

// A delegate removed on one thread while another logs without pause: once
// the removal has returned, the delegate is not running and hears nothing
// more.
TEST(LogThreads, ARemovedDelegateIsNoLongerRunning)
{
    class CountingDelegate : public Log::AbstractDelegate
    {
    public:
        void log(int, const QString&, const QString&) override
        {
            // The flag spans the whole call, so finding it set after the removal would mean that a
            // call was still under way.
            running = true;
            ++calls;
            running = false;
        }
        std::atomic<int> calls{0};
        std::atomic<bool> running{false};
    };
    // The outcome depends on where the removal meets the other thread, so the race is run several
    // times.
    constexpr int rounds = 20;
    for (int round = 0; round < rounds; ++round) {
        auto delegate = QSharedPointer<CountingDelegate>::create();
        Log::pushDelegate(delegate);
        std::atomic<bool> stop{false};
        std::thread logger([&stop] {
            while (!stop)
                Log::info(QStringLiteral("Threads"), QStringLiteral("message"));
        });
        // Wait for the first delivery, so that the removal meets a thread that is already logging
        // to this delegate.
        while (delegate->calls == 0)
            std::this_thread::yield();
        EXPECT_TRUE(Log::removeDelegate(delegate)) << "no cycle of waits: the removal waited";
        // Read after the removal has returned, while the other thread goes on logging until it is
        // told to stop. A late call would raise the count above this number by the time the thread
        // is joined.
        const int heard = delegate->calls;
        EXPECT_FALSE(delegate->running);
        stop = true;
        logger.join();
        EXPECT_EQ(delegate->calls.load(), heard);
    }
}

// A delegate that, while it hears a message, waits for another thread that
// logs: the other thread's message joins the queue and its log returns, and
// the delivering thread delivers it after the current one. Bounded by a
// time-out: a logging thread that has not returned by then is left (with
// what it uses) and the test fails.
TEST(LogThreads, ADelegateWaitingForAThreadThatLogsEnds)
{
    // Held through a shared pointer by the test, the delegate's action and the other thread, so it
    // lasts until the last of them lets go.
    struct Round
    {
        std::atomic<bool> otherReturned{false};
        std::atomic<bool> gaveUp{false};
        // Has to be joined or detached before it is destroyed or assigned again, as std::thread
        // ends the process otherwise.
        std::thread other;
    };
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        auto shared = std::make_shared<Round>();
        auto waiting = QSharedPointer<RecordingDelegate>::create();
        waiting->onLog = [shared](int, const QString&, const QString& text) {
            // The other thread's message reaches this delegate too. Without this test it would
            // start a second thread over the one not yet joined.
            if (text != QLatin1String("first"))
                return;
            shared->other = std::thread([shared] {
                Log::info(QStringLiteral("Threads"), QStringLiteral("from the other thread"));
                shared->otherReturned = true;
            });
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            // Waiting here keeps the delivery of "first" open. The flag can only be set if the
            // other thread's log returns without waiting for that delivery.
            while (!shared->otherReturned && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            shared->gaveUp = !shared->otherReturned;
        };
        Log::pushDelegate(waiting);
        // Returns after the message queued by the other thread has been delivered too, so the
        // delegate can be removed at once and still holds both texts.
        Log::info(QStringLiteral("Threads"), QStringLiteral("first"));
        Log::removeDelegate(waiting);
        if (shared->gaveUp) {
            ADD_FAILURE() << "the other thread's log did not return";
            shared->other.detach();
            new std::shared_ptr<Round>(std::move(shared)); // kept for the stuck thread
            return;
        }
        shared->other.join();
        QStringList texts;
        for (const Entry& entry : waiting->entries)
            texts << std::get<2>(entry);
        EXPECT_EQ(texts, (QStringList{"first", "from the other thread"}));
    }
}

// The same with Qt's messages: the forwarder held its lock while the
// message was logged, so the other thread's Qt message waited for it, and
// the delegate for the other thread, for good. Bounded by a time-out: a
// thread that has not returned by then is left (with what it uses) and the
// test fails.
TEST(LogThreads, ADelegateWaitingForAThreadThatRaisesAQtMessageEnds)
{
    struct Round
    {
        std::atomic<bool> otherReturned{false};
        std::atomic<bool> gaveUp{false};
        std::thread other;
    };
    Log::installQtMessageHandler();
    Log::setQtMessageMask(Log::QtMessageForwarder::DefaultMask);
    auto shared = std::make_shared<Round>();
    auto waiting = QSharedPointer<RecordingDelegate>::create();
    waiting->onLog = [shared](int, const QString&, const QString& text) {
        // A forwarded Qt message carries its location in front, so the delegate sees "(0): first"
        // and only the end of the text can be compared.
        if (!text.endsWith(QLatin1String("first")))
            return;
        shared->other = std::thread([shared] {
            QMessageLogger().warning("from the other thread");
            shared->otherReturned = true;
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!shared->otherReturned && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        shared->gaveUp = !shared->otherReturned;
    };
    Log::pushDelegate(waiting);
    QMessageLogger().warning("first");
    Log::removeDelegate(waiting);
    // Done before the time-out is looked at, so that the handler is taken out on both ways out of
    // the test.
    qInstallMessageHandler(nullptr);
    if (shared->gaveUp) {
        ADD_FAILURE() << "the other thread's Qt message did not return";
        shared->other.detach();
        new std::shared_ptr<Round>(std::move(shared)); // kept for the stuck thread
        return;
    }
    shared->other.join();
    QStringList texts;
    for (const Entry& entry : waiting->entries)
        texts << std::get<2>(entry);
    EXPECT_EQ(texts, (QStringList{"(0): first", "(0): from the other thread"}));
}
