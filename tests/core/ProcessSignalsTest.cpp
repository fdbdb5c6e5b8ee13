// The one road the tests signal the processes they start by: a number that
// names no single process (Qt's 0 for a process that has ended, a failed
// fork's -1) sends nothing, where kill() would signal the test's own
// process group, or every process it may signal.
//
// What is checked runs in a child of the test that leads a process group
// of its own, so that a signal that escapes the guard reaches that child
// alone, never the runner of the tests.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include <atomic>
#include <csignal>
#include <cstdlib>

#include <unistd.h>

#include "support/ProcessSignals.h"

namespace {

const char* const InOwnGroup = "KESTRUNE_PROCESS_SIGNALS_OWN_GROUP";

std::atomic<int> heard{0};

void hear(int)
{
    heard.fetch_add(1);
}

/// SIGUSR1 counted in `heard` while it lives, the earlier handling put back
/// after.
class HeardSignal
{
public:
    HeardSignal()
    {
        heard = 0;
        struct sigaction action = {};
        action.sa_handler = hear;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGUSR1, &action, &m_earlier);
    }
    ~HeardSignal() { ::sigaction(SIGUSR1, &m_earlier, nullptr); }

private:
    struct sigaction m_earlier = {};
};

} // namespace

// Run by the test below in a child that leads its own group.
TEST(ProcessSignalsTest, InOwnGroupNothingIsSentForNoSingleProcess)
{
    if (!std::getenv(InOwnGroup) || ::getpgrp() != ::getpid())
        GTEST_SKIP() << "run by ProcessSignalsTest.NothingIsSentForNoSingleProcess in a group of its own";
    const HeardSignal hearing;
    EXPECT_FALSE(TestSupport::signalProcess(qint64(0), SIGUSR1)) << "the caller's group";
    EXPECT_FALSE(TestSupport::signalProcess(-qint64(::getpgrp()), SIGUSR1)) << "a group";
    QProcess process;
    EXPECT_FALSE(TestSupport::signalProcess(process, SIGUSR1)) << "never started";
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
    ASSERT_TRUE(process.waitForFinished(30000));
    ASSERT_EQ(process.processId(), 0);
    EXPECT_FALSE(TestSupport::signalProcess(process, SIGUSR1)) << "ended";
    EXPECT_EQ(heard.load(), 0) << "a signal for no single process reached the caller";
    // The guard stops only those: the caller's own number is signalled.
    EXPECT_TRUE(TestSupport::signalProcess(qint64(::getpid()), SIGUSR1));
    EXPECT_EQ(heard.load(), 1);
}

TEST(ProcessSignalsTest, NothingIsSentForNoSingleProcess)
{
    if (std::getenv(InOwnGroup))
        GTEST_SKIP();
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(InOwnGroup), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setChildProcessModifier([] { ::setpgid(0, 0); });
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProcessSignalsTest.InOwnGroupNothingIsSentForNoSingleProcess")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
}
