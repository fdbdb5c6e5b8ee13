// The advisory lock between processes: holders take turns, the lock file
// goes with the last one, a lock left by a holder that ended is taken over,
// and a lock file that is a link or not a regular file is refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/AdvisoryLock.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <sys/stat.h>

using Ptv::Core::AdvisoryLock;

namespace {

class AdvisoryLockTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

} // namespace

// A second lock (another open of the file, as another process makes) waits
// for the first and gets it once the first is released; no two hold it at
// once.
TEST_F(AdvisoryLockTest, ASecondHolderWaitsForTheFirst)
{
    const QString file = path("out.mvx.lock");
    auto first = std::make_unique<AdvisoryLock>(file);
    ASSERT_TRUE(first->isLocked()) << first->errorString().toStdString();
    EXPECT_TRUE(QFileInfo(file).isFile());

    std::mutex mutex;
    std::condition_variable changed;
    bool waiting = false;
    std::atomic<bool> firstReleased{false};
    std::atomic<bool> secondLockedAfterRelease{false};
    std::thread second([&] {
        AdvisoryLock lock(file, [&] {
            const std::lock_guard<std::mutex> guard(mutex);
            waiting = true;
            changed.notify_all();
        });
        secondLockedAfterRelease = lock.isLocked() && firstReleased;
    });
    {
        // Bounded only so that a lock that never waits cannot hang the test.
        std::unique_lock<std::mutex> guard(mutex);
        EXPECT_TRUE(changed.wait_for(guard, std::chrono::minutes(2), [&] { return waiting; }));
    }
    firstReleased = true;
    first.reset();
    second.join();
    EXPECT_TRUE(secondLockedAfterRelease);
    // The last holder removed the lock file.
    EXPECT_FALSE(QFileInfo::exists(file));
}

// A lock file left behind (its holder was killed, so the system dropped its
// lock) is taken over without waiting, and removed at release.
TEST_F(AdvisoryLockTest, ALeftLockFileIsTakenOver)
{
    const QString file = path("left.lock");
    TestSupport::writeFile(file, "12345");
    bool waited = false;
    {
        AdvisoryLock lock(file, [&waited] { waited = true; });
        EXPECT_TRUE(lock.isLocked()) << lock.errorString().toStdString();
    }
    EXPECT_FALSE(waited);
    EXPECT_FALSE(QFileInfo::exists(file));
}

// Never through a link, never on a FIFO: refused, and left as they are.
TEST_F(AdvisoryLockTest, ALinkOrAFifoIsRefused)
{
    TestSupport::writeFile(path("target"), "mine");
    ASSERT_TRUE(QFile::link(path("target"), path("link.lock")));
    {
        AdvisoryLock lock(path("link.lock"));
        EXPECT_FALSE(lock.isLocked());
        EXPECT_FALSE(lock.errorString().isEmpty());
    }
    EXPECT_TRUE(QFileInfo(path("link.lock")).isSymLink());
    EXPECT_EQ(TestSupport::readFile(path("target")), QByteArray("mine"));

    ASSERT_EQ(::mkfifo(QFile::encodeName(path("fifo.lock")).constData(), 0600), 0);
    {
        AdvisoryLock lock(path("fifo.lock"));
        EXPECT_FALSE(lock.isLocked());
    }
    struct stat state {};
    ASSERT_EQ(::lstat(QFile::encodeName(path("fifo.lock")).constData(), &state), 0);
    EXPECT_TRUE(S_ISFIFO(state.st_mode));

    // A folder that does not exist: no lock, nothing made.
    AdvisoryLock missing(path("none/x.lock"));
    EXPECT_FALSE(missing.isLocked());
    EXPECT_FALSE(QFileInfo::exists(path("none")));
}
