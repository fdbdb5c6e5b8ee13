/*
 * Changes real files in a temporary folder and compares the signals a file status watcher sends,
 * recorded as ordered text, with the expected ones. Most tests build the watcher first, attach the
 * trace, change the file, wait for one telling entry, and then settle so that surplus signals
 * would show up too. Because the trace is attached after construction, the first reading is never
 * part of it. Evaluations run on the global thread pool, which two tests block with a gate, either
 * to see an evaluation under way or to deliver its result late.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFutureWatcherBase>
#include <QSet>
#include <QTemporaryDir>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <unistd.h>

#include "CoreTestSupport.h"
#include "core/FileStatusWatcher.h"
#include "support/TestSupport.h"

using Ptv::Core::FileStatusWatcher;

namespace {

/// Lets late notifications and evaluations come in.
void settle(int milliseconds = 300)
{
    // The condition never becomes true, so the wait cannot end early and the whole time is spent.
    TestSupport::waitUntil([] { return false; }, milliseconds);
}

/// Records the watcher's signals as text, in order.
struct WatcherSignalTrace
{
    // The slots capture this record's address, so it must stay where it is while the watcher can
    // still signal.
    explicit WatcherSignalTrace(FileStatusWatcher& watcher)
    {
        // QString turns the bool into a number, so a file that appears is recorded as "exist 1"
        // and one that goes as "exist 0".
        QObject::connect(&watcher, &FileStatusWatcher::existChanged, [this](bool v) { events << QString("exist %1").arg(v); });
        QObject::connect(&watcher, &FileStatusWatcher::isWritableChanged,
                         [this](bool v) { events << QString("writable %1").arg(v); });
        QObject::connect(&watcher, &FileStatusWatcher::lastModifiedChanged, [this] { events << "modified"; });
        QObject::connect(&watcher, &FileStatusWatcher::fileSizeChanged,
                         [this](qint64 v) { events << QString("size %1").arg(v); });
        QObject::connect(&watcher, &FileStatusWatcher::fileContentChanged, [this] { events << "content"; });
    }
    QStringList events;
};

// Opening for reading and writing does not truncate, so only the time changes and the content
// stays. A failed ASSERT returns from this helper alone; the calling test carries on.
void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

/// Holds the global thread pool busy so that evaluations wait until
/// `open` (or the end of the scope).
class PoolGate
{
public:
    // The old limit is saved before it is lowered to 1. The task then occupies the only thread
    // allowed, so evaluations started later stay in the queue.
    PoolGate()
        : threads(QThreadPool::globalInstance()->maxThreadCount())
    {
        QThreadPool::globalInstance()->setMaxThreadCount(1);
        QThreadPool::globalInstance()->start([this] { gate.acquire(); });
    }
    // Also covers a test that returns early on a failed ASSERT: otherwise the task would wait
    // forever and the pool would keep its limit of 1 for the tests that follow.
    ~PoolGate() { open(); }
    void open()
    {
        // A test may open the gate itself before the destructor does so again. The flag keeps this
        // to one release for the one acquire.
        if (opened)
            return;
        opened = true;
        gate.release();
        QThreadPool::globalInstance()->setMaxThreadCount(threads);
    }

private:
    int threads;
    bool opened = false;
    QSemaphore gate;
};

// GoogleTest builds a new fixture for each test, so no test sees another's files. The folder is a
// member and therefore outlives the watchers local to a test body.
class FileStatusWatcherTest : public ::testing::Test
{
protected:
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

} // namespace

TEST_F(FileStatusWatcherTest, StatusBeforeAndWithoutPath)
{
    FileStatusWatcher none;
    EXPECT_TRUE(none.exists());
    EXPECT_TRUE(none.isWritable());
    EXPECT_FALSE(none.lastModified().isValid());
    EXPECT_EQ(none.fileSize(), -1);
    EXPECT_EQ(none.filePath(), "");

    FileStatusWatcher empty("");
    EXPECT_TRUE(empty.exists());
    // A path that was set and then cleared differs from one never given: exists() now answers
    // false instead of true. The size is -1 in both cases, which tells "no path" from the 0 of a
    // missing file.
    none.setFilePath(path("x"));
    none.setFilePath("");
    EXPECT_FALSE(none.exists());
    EXPECT_TRUE(none.isWritable());
    EXPECT_FALSE(none.lastModified().isValid());
    EXPECT_EQ(none.fileSize(), -1);
}

TEST_F(FileStatusWatcherTest, CreatingAMissingFileSignalsEveryChange)
{
    const QString file = path("new.txt");
    FileStatusWatcher watcher(file);
    EXPECT_FALSE(watcher.exists());
    EXPECT_FALSE(watcher.lastModified().isValid());
    // The status can be read straight after construction, before any events have run.
    EXPECT_EQ(watcher.fileSize(), 0);
    WatcherSignalTrace trace(watcher);

    ASSERT_TRUE(TestSupport::writeFile(file, "hello"));
    // "content" closes the expected sequence, so once it is there the entries before it should be
    // too.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.events.contains("content"); })) << trace.events.join(", ").toStdString();
    settle();
    // The whole list is compared, so a repeated or reordered signal fails the test as well.
    EXPECT_EQ(trace.events, QStringList({"exist 1", "writable 1", "modified", "size 5", "content"}));
    EXPECT_TRUE(watcher.exists());
    EXPECT_EQ(watcher.fileSize(), 5);
    EXPECT_EQ(watcher.lastModified(), QFileInfo(file).lastModified());
}

TEST_F(FileStatusWatcherTest, CreatingAnEmptyFileSignalsContentOnly)
{
    const QString file = path("empty.txt");
    FileStatusWatcher watcher(file);
    WatcherSignalTrace trace(watcher);
    ASSERT_TRUE(TestSupport::writeFile(file, ""));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.events.contains("content"); }));
    settle();
    // A missing file has size 0 and so has the empty one, hence no "size" entry; "content" is
    // announced all the same.
    EXPECT_EQ(trace.events, QStringList({"exist 1", "writable 1", "modified", "content"}));
}

TEST_F(FileStatusWatcherTest, SameSizeNewTimeIsAContentChange)
{
    const QString file = path("a.txt");
    ASSERT_TRUE(TestSupport::writeFile(file, "abc"));
    // Puts the starting time an hour back, so that the rewrite gets a clearly different time even
    // where file times are coarse.
    setModified(file, QDateTime::currentDateTime().addSecs(-3600));
    FileStatusWatcher watcher(file);
    WatcherSignalTrace trace(watcher);

    ASSERT_TRUE(TestSupport::writeFile(file, "xyz"));
    setModified(file, QDateTime::currentDateTime().addSecs(-60));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.events.contains("content"); }));
    settle();
    EXPECT_EQ(trace.events.first(), "modified");
    EXPECT_FALSE(trace.events.join(",").contains("size"));
    // The write and the change of time may be seen as one change or as two. Comparing sets accepts
    // "modified, content" as well as the same pair twice.
    EXPECT_EQ(QSet<QString>(trace.events.begin(), trace.events.end()), QSet<QString>({"modified", "content"}));
    EXPECT_EQ(watcher.lastModified(), QFileInfo(file).lastModified());
}

TEST_F(FileStatusWatcherTest, ReadOnlyFileSignalsWritableOnly)
{
    // Permission bits do not stop the super-user from writing, so taking away the write permission
    // would change nothing here.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "every file is writable for the super-user";
    }
    const QString file = path("ro.txt");
    ASSERT_TRUE(TestSupport::writeFile(file, "abc"));
    FileStatusWatcher watcher(file);
    WatcherSignalTrace trace(watcher);
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    // Waits for any entry, so that a wrong first signal shows up in the comparison below and not
    // as a timeout.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !trace.events.isEmpty(); }));
    settle();
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(trace.events, QStringList({"writable 0"}));
}

TEST_F(FileStatusWatcherTest, UnrelatedChangeSignalsNothing)
{
    const QString file = path("a.txt");
    ASSERT_TRUE(TestSupport::writeFile(file, "abc"));
    FileStatusWatcher watcher(file);
    WatcherSignalTrace trace(watcher);
    PoolGate gate;
    ASSERT_TRUE(TestSupport::writeFile(path("other.txt"), "x"));
    // The folder notification leads to an evaluation that finds no change.
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !watcher.findChildren<QFutureWatcherBase*>().isEmpty(); }));
    gate.open();
    // An evaluation exists as a child object of the watcher. The gate kept that child alive long
    // enough to be seen; its disappearance means the evaluation is over. An empty trace thus means
    // "looked and found nothing", not "never looked".
    ASSERT_TRUE(TestSupport::waitUntil([&] { return watcher.findChildren<QFutureWatcherBase*>().isEmpty(); }));
    settle();
    EXPECT_TRUE(trace.events.isEmpty());
}

TEST_F(FileStatusWatcherTest, SetFilePathTakesTheNewStatusSilently)
{
    const QString first = path("first.txt");
    const QString second = path("sub/second.txt");
    ASSERT_TRUE(TestSupport::writeFile(first, "1"));
    ASSERT_TRUE(TestSupport::writeFile(second, "22"));
    // The files differ in size (1 and 2) and, except for the super-user, in being writable, so the
    // silence below cannot come from equal states.
    QFile::setPermissions(second, QFileDevice::ReadOwner);
    FileStatusWatcher watcher(first);
    WatcherSignalTrace trace(watcher);
    watcher.setFilePath(first);
    watcher.setFilePath(second);
    EXPECT_EQ(watcher.filePath(), second);
    // The new size is there at once, with no events run since the path was set.
    EXPECT_EQ(watcher.fileSize(), 2);
    settle(100);
    EXPECT_TRUE(trace.events.isEmpty());

    // The old file is no longer watched; the new one is.
    ASSERT_TRUE(TestSupport::writeFile(first, "changed"));
    settle();
    EXPECT_TRUE(trace.events.isEmpty());
    // The file must be writable again before it can be rewritten. This may add a "writable" entry,
    // so the wait only looks for "size 4".
    QFile::setPermissions(second, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ASSERT_TRUE(TestSupport::writeFile(second, "3333"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.events.contains("size 4"); }));
}

TEST_F(FileStatusWatcherTest, OlderResultsNeverReplaceNewerOnes)
{
    const QString file = path("race.txt");
    ASSERT_TRUE(TestSupport::writeFile(file, "a"));
    FileStatusWatcher watcher(file);
    WatcherSignalTrace trace(watcher);

    // First change: its evaluations wait behind a blocked pool, so that
    // their delivery can be held back.
    PoolGate gate;
    ASSERT_TRUE(TestSupport::writeFile(file, "bb"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !watcher.findChildren<QFutureWatcherBase*>().isEmpty(); }));
    // One write can cause several notifications. The pause lets their evaluations start too, so
    // that the list taken next holds them all.
    settle(100);
    const QList<QFutureWatcherBase*> held = watcher.findChildren<QFutureWatcherBase*>();
    // With its signals blocked, a finished evaluation cannot announce itself, so the reading of
    // size 2 is held back although the work gets done.
    for (QFutureWatcherBase* w : held)
        w->blockSignals(true);
    gate.open();
    ASSERT_TRUE(TestSupport::waitUntil([&] {
        for (QFutureWatcherBase* w : held) {
            if (!w->isFinished())
                return false;
        }
        return true;
    }));
    settle(100);
    EXPECT_TRUE(trace.events.isEmpty());

    // Second change arrives and is taken.
    ASSERT_TRUE(TestSupport::writeFile(file, "cccc"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return trace.events.contains("size 4"); }));
    settle();
    // Whatever is recorded from here on can only stem from the late deliveries.
    trace.events.clear();

    // Now the first evaluations (size 2) arrive late: they are dropped.
    for (QFutureWatcherBase* w : held) {
        w->blockSignals(false);
        // Emitting the signal by hand makes up for the delivery that was blocked.
        Q_EMIT w->finished();
    }
    settle();
    EXPECT_TRUE(trace.events.isEmpty()) << trace.events.join(", ").toStdString();
    // The empty trace alone would miss a silent overwrite; the size must still be 4, not the late
    // 2.
    EXPECT_EQ(watcher.fileSize(), 4);
}

TEST_F(FileStatusWatcherTest, OwnerMayDeleteTheWatcherFromASignal)
{
    const QString file = path("gone.txt");
    auto* watcher = new FileStatusWatcher(file);
    bool deleted = false;
    // This is the first signal sent for a new file, so the watcher is deleted with "writable",
    // "modified" and others still to come. It must not touch itself after the slot returns.
    QObject::connect(watcher, &FileStatusWatcher::existChanged, [&] {
        delete watcher;
        deleted = true;
    });
    ASSERT_TRUE(TestSupport::writeFile(file, "x"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return deleted; }));
    // Gives notifications and evaluations still under way time to arrive after the watcher is
    // gone.
    settle(100);
}

// A slot that throws ends the announcement of that reading; the watcher is
// not left busy, and later changes are reported as usual.
TEST_F(FileStatusWatcherTest, ASlotThatThrowsLeavesTheWatcherReporting)
{
    const QString file = path("thrown.txt");
    FileStatusWatcher watcher(file);
    WatcherSignalTrace trace(watcher);
    bool thrown = false;
    // Slots run in the order they were connected, so the trace records "exist 1" before this one
    // throws.
    const QMetaObject::Connection throwing = QObject::connect(&watcher, &FileStatusWatcher::existChanged, [&] {
        thrown = true;
        throw std::runtime_error("slot failed");
    });
    ASSERT_TRUE(TestSupport::writeFile(file, "x"));
    bool caught = false;
    // The slot runs inside the wait, so its exception comes out of that call.
    try {
        TestSupport::waitUntil([&] { return thrown; });
    } catch (const std::runtime_error&) {
        caught = true;
    }
    ASSERT_TRUE(caught);
    // Another existChanged would otherwise throw during the settling below, outside the try block.
    QObject::disconnect(throwing);
    settle();
    trace.events.clear();

    ASSERT_TRUE(TestSupport::writeFile(file, "longer"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return trace.events.contains("size 6"); }))
        << trace.events.join(", ").toStdString();
    EXPECT_EQ(watcher.fileSize(), 6);
}

TEST_F(FileStatusWatcherTest, WatchedPaths)
{
    EXPECT_TRUE(FileStatusWatcher::getWatchedPaths("").isEmpty());
    const QString file = path("a.txt");
    TestSupport::writeFile(file, "x");
    EXPECT_EQ(FileStatusWatcher::getWatchedPaths(file), QStringList({file, QDir(dir.path()).absolutePath()}));
    // The list runs from the path outwards through the missing folders and ends with the first one
    // that exists, where the creation of "missing" can be noticed.
    EXPECT_EQ(FileStatusWatcher::getWatchedPaths(path("missing/deeper/b.txt")),
              QStringList({path("missing/deeper/b.txt"), path("missing/deeper"), path("missing"),
                           QDir(dir.path()).absolutePath()}));
    EXPECT_EQ(FileStatusWatcher::getWatchedPaths(dir.path()), QStringList({QDir(dir.path()).absolutePath()}));
    const QStringList rootward = FileStatusWatcher::getWatchedPaths("/no-such-root-folder/x");
    EXPECT_EQ(rootward.last(), "/");
}

// A watched file that is a link, and a second watcher on its target: both
// hear a rewrite of the target; once the link is replaced by a file of its
// own, rewrites of that file in place are still reported.
TEST_F(FileStatusWatcherTest, WatchFollowsALinkThatIsReplaced)
{
    const QString target = path("target.txt");
    const QString link = path("link.txt");
    ASSERT_TRUE(TestSupport::writeFile(target, "a"));
    ASSERT_TRUE(QFile::link(target, link));
    FileStatusWatcher linkWatcher(link);
    FileStatusWatcher targetWatcher(target);
    WatcherSignalTrace linkTrace(linkWatcher);
    WatcherSignalTrace targetTrace(targetWatcher);

    ASSERT_TRUE(TestSupport::writeFile(target, "bb"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return linkTrace.events.contains("size 2") && targetTrace.events.contains("size 2"); }))
        << linkTrace.events.join(", ").toStdString() << " / " << targetTrace.events.join(", ").toStdString();

    // Removes the link only. The target keeps its 2 bytes, so "size 3" can only come from the new
    // file under the link's name.
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(TestSupport::writeFile(link, "ccc"));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return linkTrace.events.contains("size 3"); }));
    settle();
    linkTrace.events.clear();
    // Rewriting an existing file leaves the folder's entries alone, so this report depends on a
    // watch of the new file itself, not of the old target.
    ASSERT_TRUE(TestSupport::writeFile(link, "dddd"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return linkTrace.events.contains("size 4"); })) << linkTrace.events.join(", ").toStdString();
    EXPECT_EQ(linkWatcher.fileSize(), 4);
}
