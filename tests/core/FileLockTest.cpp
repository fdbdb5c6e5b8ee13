// The lock of a file belongs to the file, whatever names it: the names of a
// hard-linked file share one lock between processes (and within one process
// the locks through its names share it instead of waiting for each other),
// and a file whose name is as long as the system allows has a lock file too,
// whose name stays within that limit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/AdvisoryLock.h"
#include "core/FileLock.h"
#include "support/FileDoorTools.h"
#include "support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

using Ptv::Core::AdvisoryLock;
using Ptv::Core::FileLock;

namespace {

class FileLockTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    static std::unique_ptr<AdvisoryLock> lockOf(const QString& file, const std::function<void()>& onWait = {})
    {
        return std::make_unique<AdvisoryLock>(AdvisoryLock::lockFilePathOf(file), onWait, file);
    }
    /// A process that holds the lock of the file until it is killed;
    /// answered once it holds it.
    pid_t holdInAnotherProcess(const QString& file) const
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            const auto lock = lockOf(file);
            const char answer = lock->isLocked() ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1 || answer != 'y')
                ::_exit(1);
            while (true)
                ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        const bool held = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        if (!held && child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            return -1;
        }
        return child;
    }

    QTemporaryDir m_dir;
};

} // namespace

// Two hard links of one file: while another process holds the lock through
// one name, the lock through the other waits for it.
TEST_F(FileLockTest, TheNamesOfAHardLinkedFileShareItsLock)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("x"));
    ASSERT_TRUE(TestSupport::writeFile(path("x/one.mvx"), "package"));
    ASSERT_EQ(::link(path("x/one.mvx").toLocal8Bit().constData(), path("two.mvx").toLocal8Bit().constData()), 0);
    const pid_t holder = holdInAnotherProcess(path("x/one.mvx"));
    ASSERT_GT(holder, 0);

    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false;
    bool locked = false;
    std::thread second([&] {
        const auto lock = lockOf(path("two.mvx"), [&] {
            const std::lock_guard<std::mutex> guard(mutex);
            waiting = true;
            changed.notify_all();
        });
        const std::lock_guard<std::mutex> guard(mutex);
        locked = lock->isLocked();
        changed.notify_all();
    });
    bool waited = false;
    {
        // Bounded only so that a lock taken at once cannot hang the test.
        std::unique_lock<std::mutex> guard(mutex);
        waited = changed.wait_for(guard, std::chrono::seconds(30), [&] { return waiting || locked; }) && waiting
            && !locked;
    }
    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    second.join();
    EXPECT_TRUE(waited) << "the lock through the second name was taken while the first was held";
    EXPECT_TRUE(locked);
}

// Within one process, the lock through the second name of a file held
// through the first is taken at once: a run whose files are one file under
// two names does not wait for itself. Released in either order, the lock
// stays held until both are released.
TEST_F(FileLockTest, OneProcessHoldsTheLockOfAFileThroughSeveralNames)
{
    ASSERT_TRUE(TestSupport::writeFile(path("one.mvx"), "package"));
    ASSERT_EQ(::link(path("one.mvx").toLocal8Bit().constData(), path("two.mvx").toLocal8Bit().constData()), 0);
    // Another process, made before this one holds anything (a child shares
    // the locks its parent holds), tries once told.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(go[1]);
        char told = 0;
        if (::read(go[0], &told, 1) != 1)
            ::_exit(2);
        const auto lock = lockOf(path("one.mvx"), [] { ::_exit(0); });
        ::_exit(1);
    }
    ::close(go[0]);
    auto first = lockOf(path("one.mvx"));
    ASSERT_TRUE(first->isLocked());
    std::unique_ptr<AdvisoryLock> second;
    // Bounded: a lock that waited for this process's own would wait for
    // good; releasing the first lets it go.
    EXPECT_TRUE(TestSupport::returnsWithin([&] { second = lockOf(path("two.mvx")); }, std::chrono::seconds(30),
                                           [&] { first.reset(); }));
    ASSERT_TRUE(second && second->isLocked());
    first.reset();
    // Still held through the second name: the other process waits for it.
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::close(go[1]);
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "taken while held";
    second.reset();
    EXPECT_TRUE(lockOf(path("one.mvx"))->isLocked());
}

// A run that holds one file through both its names, taking them one after
// the other, and another run on one of the names: the second waits for the
// file before it takes that name's lock file, so that the first, holding
// the file, can still take the lock file.
TEST_F(FileLockTest, RunsOnTheNamesOfOneFileDoNotWaitForEachOther)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("x"));
    ASSERT_TRUE(TestSupport::writeFile(path("x/one.mvx"), "package"));
    ASSERT_EQ(::link(path("x/one.mvx").toLocal8Bit().constData(), path("two.mvx").toLocal8Bit().constData()), 0);
    int go[2];
    int waiting[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(waiting), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(go[1]);
        ::close(waiting[0]);
        char told = 0;
        if (::read(go[0], &told, 1) != 1)
            ::_exit(2);
        const auto lock = lockOf(path("x/one.mvx"), [&] {
            if (::write(waiting[1], "w", 1) != 1)
                ::_exit(3);
        });
        ::_exit(lock->isLocked() ? 0 : 1);
    }
    ::close(go[0]);
    ::close(waiting[1]);
    auto first = lockOf(path("two.mvx"));
    ASSERT_TRUE(first->isLocked());
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    char answer = 0;
    ASSERT_EQ(::read(waiting[0], &answer, 1), 1) << "the other run did not wait";
    std::unique_ptr<AdvisoryLock> second;
    // Bounded: the two runs waiting for each other would wait for good;
    // ending the other releases this one.
    EXPECT_TRUE(TestSupport::returnsWithin([&] { second = lockOf(path("x/one.mvx")); }, std::chrono::seconds(30),
                                           [&] { ::kill(other, SIGKILL); }));
    EXPECT_TRUE(second && second->isLocked());
    second.reset();
    first.reset();
    int status = -1;
    ASSERT_EQ(::waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other run got the lock at last";
    ::close(go[1]);
    ::close(waiting[0]);
}

// The lock file's name stays within the limit of a name: a file of a
// 255-byte name gets a lock, and two such names that differ only past the
// part kept get two lock files.
TEST_F(FileLockTest, AFileOfTheLongestNameHasALock)
{
    const QString longest = QString(251, QLatin1Char('a')) + QStringLiteral(".mvx");
    const QString other = QString(250, QLatin1Char('a')) + QStringLiteral("b.mvx");
    ASSERT_EQ(longest.toUtf8().size(), 255);
    ASSERT_TRUE(TestSupport::writeFile(path(longest), "package"));
    const QString lockFile = AdvisoryLock::lockFilePathOf(path(longest));
    EXPECT_LE(QFileInfo(lockFile).fileName().toUtf8().size(), 255);
    EXPECT_EQ(QFileInfo(lockFile).absolutePath(), QFileInfo(path(longest)).absolutePath());
    EXPECT_NE(AdvisoryLock::lockFilePathOf(path(other)), lockFile);
    const auto lock = lockOf(path(longest));
    EXPECT_TRUE(lock->isLocked()) << lock->errorString().toStdString();
    EXPECT_TRUE(QFileInfo(lockFile).isFile());

    // Short names keep the lock file README names; a name of several bytes
    // a character is never cut inside a character.
    EXPECT_EQ(AdvisoryLock::lockFileNameOf(QStringLiteral("out.mvx")), QStringLiteral(".out.mvx.lock"));
    std::string accents = "a";
    for (int i = 0; i < 125; ++i)
        accents += "\xc3\xa9";
    accents += ".mvx";
    ASSERT_EQ(accents.size(), 255u);
    const std::string name = FileLock::lockFileNameOf(accents);
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.substr(0, 232), "." + accents.substr(0, 231));
    EXPECT_TRUE(QString::fromUtf8(name.data(), qsizetype(name.size())).toUtf8() == QByteArray::fromStdString(name));
}
