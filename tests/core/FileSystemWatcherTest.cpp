#include "core/AbstractFileSystemWatcher.h"
#include "core/ComponentsTable.h"
#include "core/FileSystemWatcher.h"
#include "core/FileSystemWatcherMgr.h"
#include "core/QtFileSystemWatcher.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <thread>
#include <functional>
#include <memory>
#include <vector>

using namespace Ptv::Core;

namespace {

// Stands in for the platform watcher: keeps the armed paths, refuses the
// ones marked missing, and lets the test raise notifications.
class FakeWatcher : public AbstractFileSystemWatcher
{
public:
    void addPath(const QString& path) override
    {
        // A platform watcher takes its time (a system call): other threads
        // queue for the manager meanwhile.
        for (int i = 0; i < yields; ++i)
            QThread::yieldCurrentThread();
        added.append(path);
        if (missing.contains(path) || armed.contains(path))
            return;
        armed.append(path);
    }
    void removePath(const QString& path) override
    {
        removed.append(path);
        armed.removeAll(path);
    }
    QStringList files() const override
    {
        QStringList result;
        for (const QString& path : armed) {
            if (!directorySet.contains(path))
                result.append(path);
        }
        return result;
    }
    QStringList directories() const override
    {
        QStringList result;
        for (const QString& path : armed) {
            if (directorySet.contains(path))
                result.append(path);
        }
        return result;
    }

    // The platform drops a path (as it does for a deleted file).
    void drop(const QString& path) { armed.removeAll(path); }

    QStringList armed;
    QStringList added;
    QStringList removed;
    QStringList missing;
    QStringList directorySet;
    int yields = 0;
};

void runEventsFor(int milliseconds)
{
    TestSupport::waitUntil([] { return false; }, milliseconds);
}

// Signals of one client, with the time each arrived.
struct Received
{
    explicit Received(FileSystemWatcher& watcher)
    {
        clock.start();
        QObject::connect(&watcher, &FileSystemWatcher::fileChanged, &watcher, [this](const QString& path) {
            files.append(path);
            fileTimes.append(clock.elapsed());
        });
        QObject::connect(&watcher, &FileSystemWatcher::directoryChanged, &watcher,
                         [this](const QString& path) { directories.append(path); });
    }
    QElapsedTimer clock;
    QStringList files;
    QList<qint64> fileTimes;
    QStringList directories;
};

// Removes every registered watcher manager, so that each test starts from
// its own.
void unregisterManagers()
{
    ComponentsTable::Instance* record = ComponentsTable::instance();
    for (const auto& manager : ComponentsTable::getComponents<FileSystemWatcherMgr>(record))
        ComponentsTable::removeComponent(record, manager.staticCast<QObject>());
}

// A manager over a fake platform watcher, registered as the process-wide one.
struct FakeWatcherTest : ::testing::Test
{
    void SetUp() override
    {
        unregisterManagers();
        fake = QSharedPointer<FakeWatcher>::create();
        fake->directorySet = {QStringLiteral("d"), QStringLiteral("d/sub"), QStringLiteral("C:/data"),
                              QStringLiteral("c:/data")};
        manager = ComponentsTable::addComponent(new FileSystemWatcherMgr(fake));
        ASSERT_EQ(FileSystemWatcherMgr::instance(), manager);
    }
    void TearDown() override { unregisterManagers(); }

    QSharedPointer<FakeWatcher> fake;
    QSharedPointer<FileSystemWatcherMgr> manager;
};

} // namespace

TEST_F(FakeWatcherTest, ClientsShareOneWatchPerPath)
{
    const QString file = QStringLiteral("d/file");
    FileSystemWatcher first;
    FileSystemWatcher second;
    EXPECT_TRUE(first.addPath(file));
    EXPECT_TRUE(second.addPath(file));
    EXPECT_EQ(fake->added, QStringList{file});

    first.removePath(file);
    EXPECT_TRUE(fake->armed.contains(file));
    EXPECT_TRUE(fake->removed.isEmpty());

    second.removePath(file);
    EXPECT_FALSE(fake->armed.contains(file));
    EXPECT_EQ(fake->removed, QStringList{file});

    // A new watch of the path arms it again.
    EXPECT_TRUE(first.addPath(file));
    EXPECT_TRUE(fake->armed.contains(file));
}

TEST_F(FakeWatcherTest, AddingTwiceKeepsOneEntry)
{
    FileSystemWatcher watcher;
    EXPECT_TRUE(watcher.addPath(QStringLiteral("a")));
    EXPECT_TRUE(watcher.addPath(QStringLiteral("a")));
    watcher.addPaths({QStringLiteral("b"), QStringLiteral("a")});
    QStringList paths = watcher.paths();
    paths.sort();
    EXPECT_EQ(paths, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    watcher.removePath(QStringLiteral("a"));
    EXPECT_EQ(watcher.paths(), QStringList{QStringLiteral("b")});
    EXPECT_FALSE(fake->armed.contains(QStringLiteral("a")));
    watcher.removePaths({QStringLiteral("b"), QStringLiteral("unknown")});
    EXPECT_TRUE(watcher.paths().isEmpty());
    EXPECT_TRUE(fake->armed.isEmpty());
}

TEST_F(FakeWatcherTest, PathsThePlatformRefusesAreKept)
{
    fake->missing = {QStringLiteral("d/later")};
    FileSystemWatcher watcher;
    EXPECT_TRUE(watcher.addPath(QStringLiteral("d/later")));
    EXPECT_EQ(watcher.paths(), QStringList{QStringLiteral("d/later")});
    EXPECT_FALSE(fake->armed.contains(QStringLiteral("d/later")));
}

TEST_F(FakeWatcherTest, ClientsOnlySignalTheirOwnPaths)
{
    FileSystemWatcher first;
    FileSystemWatcher second;
    first.addPath(QStringLiteral("one"));
    second.addPath(QStringLiteral("two"));
    Received firstGot(first);
    Received secondGot(second);

    for (int i = 0; i < 3; ++i)
        Q_EMIT fake->fileChanged(QStringLiteral("one"));
    Q_EMIT fake->directoryChanged(QStringLiteral("two"));
    Q_EMIT fake->fileChanged(QStringLiteral("three"));

    // With interval 0 every notification is passed on at once.
    EXPECT_EQ(firstGot.files, QStringList(3, QStringLiteral("one")));
    EXPECT_TRUE(firstGot.directories.isEmpty());
    EXPECT_TRUE(secondGot.files.isEmpty());
    EXPECT_EQ(secondGot.directories, QStringList{QStringLiteral("two")});
}

TEST_F(FakeWatcherTest, IntervalCoalescesABurstPerPathAndKind)
{
    const int interval = 300;
    FileSystemWatcher watcher;
    watcher.setInterval(interval);
    watcher.addPath(QStringLiteral("p"));
    watcher.addPath(QStringLiteral("q"));
    Received got(watcher);

    QElapsedTimer sinceLast;
    for (int i = 0; i < 3; ++i) {
        if (i == 1)
            Q_EMIT fake->directoryChanged(QStringLiteral("p"));
        Q_EMIT fake->fileChanged(QStringLiteral("p"));
        sinceLast.start();
        runEventsFor(interval / 3);
    }
    Q_EMIT fake->fileChanged(QStringLiteral("q"));
    EXPECT_TRUE(got.files.isEmpty());

    ASSERT_TRUE(TestSupport::waitUntil([&] { return got.files.size() >= 2 && !got.directories.isEmpty(); }));
    // Coarse timers may fire up to 5% early.
    EXPECT_GE(sinceLast.elapsed(), interval * 95 / 100);
    runEventsFor(interval / 2);
    QStringList files = got.files;
    files.sort();
    EXPECT_EQ(files, (QStringList{QStringLiteral("p"), QStringLiteral("q")}));
    EXPECT_EQ(got.directories, QStringList{QStringLiteral("p")});
}

TEST_F(FakeWatcherTest, RemovingAPathDropsItsPendingSignal)
{
    FileSystemWatcher watcher;
    watcher.setInterval(50);
    watcher.addPath(QStringLiteral("p"));
    Received got(watcher);
    Q_EMIT fake->fileChanged(QStringLiteral("p"));
    Q_EMIT fake->directoryChanged(QStringLiteral("p"));
    watcher.removePath(QStringLiteral("p"));
    runEventsFor(200);
    EXPECT_TRUE(got.files.isEmpty());
    EXPECT_TRUE(got.directories.isEmpty());
}

TEST_F(FakeWatcherTest, FileNotificationReArmsADroppedFile)
{
    FileSystemWatcher watcher;
    watcher.addPath(QStringLiteral("f"));
    fake->drop(QStringLiteral("f"));
    fake->added.clear();
    Q_EMIT fake->fileChanged(QStringLiteral("f"));
    EXPECT_EQ(fake->added, QStringList{QStringLiteral("f")});

    // A file still armed is not added again.
    fake->added.clear();
    Q_EMIT fake->fileChanged(QStringLiteral("f"));
    EXPECT_TRUE(fake->added.isEmpty());
}

TEST_F(FakeWatcherTest, DirectoryNotificationReArmsPathsBelowIt)
{
    FileSystemWatcher watcher;
    watcher.addPaths({QStringLiteral("d"), QStringLiteral("d/f"), QStringLiteral("d/sub/g"), QStringLiteral("dx/f"),
                      QStringLiteral("d/kept")});
    for (const QString& path : {QStringLiteral("d"), QStringLiteral("d/f"), QStringLiteral("d/sub/g"),
                                QStringLiteral("dx/f")})
        fake->drop(path);
    fake->added.clear();

    Received got(watcher);
    Q_EMIT fake->directoryChanged(QStringLiteral("d"));

    QStringList added = fake->added;
    EXPECT_EQ(added.takeFirst(), QStringLiteral("d")); // the folder itself first
    added.sort();
    EXPECT_EQ(added, (QStringList{QStringLiteral("d"), QStringLiteral("d/f"), QStringLiteral("d/sub/g")}));
    EXPECT_EQ(got.directories, QStringList{QStringLiteral("d")});
}

TEST_F(FakeWatcherTest, DriveLettersAreComparedInUpperCase)
{
    FileSystemWatcher watcher;
    watcher.addPaths({QStringLiteral("c:/data"), QStringLiteral("c:/data/file")});
    fake->drop(QStringLiteral("c:/data"));
    fake->drop(QStringLiteral("c:/data/file"));
    fake->added.clear();

    Q_EMIT fake->directoryChanged(QStringLiteral("C:/data"));

    QStringList added = fake->added;
    added.sort();
    EXPECT_EQ(added, (QStringList{QStringLiteral("C:/data"), QStringLiteral("c:/data"),
                                  QStringLiteral("c:/data/file")}));
}

TEST_F(FakeWatcherTest, ClientHandlesOutliveTheManager)
{
    auto watcher = std::make_unique<FileSystemWatcher>();
    watcher->addPath(QStringLiteral("f"));
    QWeakPointer<FileSystemWatcherMgr> weak = manager;
    manager.reset();
    unregisterManagers();
    ASSERT_TRUE(weak.isNull()); // the client does not keep the manager alive

    fake->removed.clear();
    watcher->removePath(QStringLiteral("f"));
    watcher.reset();
    EXPECT_TRUE(fake->removed.isEmpty());
}

TEST_F(FakeWatcherTest, ManagerRemovePathKeepsIssuedHandles)
{
    FileSystemWatcher watcher;
    watcher.addPath(QStringLiteral("f"));
    manager->removePath(QStringLiteral("f"));
    EXPECT_FALSE(fake->armed.contains(QStringLiteral("f")));

    // A fresh watch of the path gets a new handle; releasing the old one
    // leaves the new watch in place.
    FileSystemWatcher other;
    other.addPath(QStringLiteral("f"));
    EXPECT_TRUE(fake->armed.contains(QStringLiteral("f")));
    watcher.removePath(QStringLiteral("f"));
    EXPECT_TRUE(fake->armed.contains(QStringLiteral("f")));
    other.removePath(QStringLiteral("f"));
    EXPECT_FALSE(fake->armed.contains(QStringLiteral("f")));
}

// Two threads watch one path and let go of it again, over and over: each
// gets a live handle, also while the other one's last handle is being
// destroyed, and the path stays armed exactly while a handle lives.
TEST_F(FakeWatcherTest, EveryThreadGetsALiveHandleWhileAnotherDropsTheLastOne)
{
    const QString path = QStringLiteral("f");
    constexpr int rounds = 5'000;
    std::atomic<int> missing{0};
    fake->yields = 20;
    const auto work = [&] {
        for (int round = 0; round < rounds; ++round) {
            const QSharedPointer<FileSystemWatcherMgr::PathHandle> handle = manager->watchPath(path);
            if (!handle)
                ++missing;
        }
    };
    std::thread other(work);
    work();
    other.join();
    EXPECT_EQ(missing.load(), 0);
    EXPECT_FALSE(fake->armed.contains(path)) << "no handle lives";
    const QSharedPointer<FileSystemWatcherMgr::PathHandle> handle = manager->watchPath(path);
    ASSERT_TRUE(handle);
    EXPECT_TRUE(fake->armed.contains(path));
}

// Handles let go of on another thread while the manager ends: the manager's
// end waits for a handle that is going, and those going later find it gone.
TEST(FileSystemWatcherMgrThreads, HandlesMayGoOnAnotherThreadWhileTheManagerEnds)
{
    constexpr int rounds = 20;
    constexpr int handlesPerRound = 200;
    for (int round = 0; round < rounds; ++round) {
        auto fake = QSharedPointer<FakeWatcher>::create();
        auto manager = std::make_unique<FileSystemWatcherMgr>(fake);
        std::vector<QSharedPointer<FileSystemWatcherMgr::PathHandle>> handles;
        for (int i = 0; i < handlesPerRound; ++i)
            handles.push_back(manager->watchPath(QStringLiteral("f%1").arg(i)));
        std::atomic<bool> started{false};
        std::thread other([&handles, &started] {
            started = true;
            while (!handles.empty())
                handles.pop_back();
        });
        while (!started)
            std::this_thread::yield();
        manager.reset();
        other.join();
    }
}

// A receiver of the first path a notification reports ends the manager:
// the paths that shared the watch are not reported by the dead manager.
TEST_F(FakeWatcherTest, AReceiverMayEndTheManagerBetweenSharedPaths)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target"));
    const QString link = dir.filePath(QStringLiteral("link"));
    ASSERT_TRUE(TestSupport::writeFile(target, "x"));
    ASSERT_TRUE(QFile::link(target, link));
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "directory notification" : "file notification");
        if (!manager) {
            fake = QSharedPointer<FakeWatcher>::create();
            manager = ComponentsTable::addComponent(new FileSystemWatcherMgr(fake));
        }
        const QSharedPointer<FileSystemWatcherMgr::PathHandle> first = manager->watchPath(target);
        const QSharedPointer<FileSystemWatcherMgr::PathHandle> second = manager->watchPath(link);
        QStringList reported;
        const auto end = [&](const QString& path) {
            reported.append(path);
            manager.reset();
            unregisterManagers();
        };
        if (folder)
            QObject::connect(manager.data(), &FileSystemWatcherMgr::directoryChanged, end);
        else
            QObject::connect(manager.data(), &FileSystemWatcherMgr::fileChanged, end);
        QWeakPointer<FileSystemWatcherMgr> weak = manager;
        if (folder)
            Q_EMIT fake->directoryChanged(target);
        else
            Q_EMIT fake->fileChanged(target);
        EXPECT_TRUE(weak.isNull());
        EXPECT_EQ(reported, QStringList{target});
    }
}

TEST(FileSystemWatcherPlatform, ReportsChangesOfARecreatedFile)
{
    unregisterManagers();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("watched.txt"));
    auto write = [&path](const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write("one");

    FileSystemWatcher watcher;
    Received got(watcher);
    ASSERT_TRUE(watcher.addPath(path));
    ASSERT_TRUE(watcher.addPath(folder.path()));

    write("two");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !got.files.isEmpty(); }));

    // Deleted and created again: the folder's notification arms it again.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !got.directories.isEmpty(); }));
    got.directories.clear();
    write("three");
    ASSERT_TRUE(TestSupport::waitUntil([&] { return !got.directories.isEmpty(); }));
    runEventsFor(100);
    got.files.clear();
    write("four");
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !got.files.isEmpty(); }));
    unregisterManagers();
}

// Many more files than one Qt watcher is given: every one is held once,
// changes of the first and the last are reported, removed paths go and their
// room takes new ones, and a file removed and made again is taken back.
TEST(FileSystemWatcherPlatform, ThousandsOfFilesAreAllWatched)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    constexpr int count = 2500;
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        paths.append(folder.filePath(QStringLiteral("f%1.txt").arg(i)));
        QFile file(paths.last());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QtFileSystemWatcher watcher(QtFileSystemWatcher::Native);
    QStringList changed;
    QObject::connect(&watcher, &AbstractFileSystemWatcher::fileChanged,
                     [&changed](const QString& path) { changed.append(path); });
    for (const QString& path : std::as_const(paths))
        watcher.addPath(path);
    watcher.addPath(paths.first());
    const QStringList held = watcher.files();
    EXPECT_EQ(held.size(), count);
    EXPECT_EQ(QSet<QString>(held.cbegin(), held.cend()).size(), count);

    for (const QString& path : {paths.first(), paths.last()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write("changed");
    }
    EXPECT_TRUE(TestSupport::waitUntil(
        [&] { return changed.contains(paths.first()) && changed.contains(paths.last()); }, 5000));

    for (int i = 0; i < 1500; ++i)
        watcher.removePath(paths.at(i));
    EXPECT_EQ(watcher.files().size(), count - 1500);
    EXPECT_FALSE(watcher.files().contains(paths.first()));
    for (int i = 0; i < 1500; ++i)
        watcher.addPath(paths.at(i));
    EXPECT_EQ(watcher.files().size(), count);

    const QString last = paths.last();
    ASSERT_TRUE(QFile::remove(last));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return !watcher.files().contains(last); }));
    {
        QFile file(last);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    watcher.addPath(last);
    EXPECT_TRUE(watcher.files().contains(last));
    EXPECT_EQ(watcher.files().size(), count);
}

// A watched path that was a link: the platform watch follows the link to
// its target, and the target stays when the link is replaced or pointed at
// another file. The watch must follow what the path names now, so that a
// rewrite of that file in place is reported (the folder's notification
// tells of the replacement, not of later rewrites).
TEST(FileSystemWatcherPlatform, RewritesAfterALinkChangedAreReported)
{
    struct Case
    {
        const char* label;
        /// Makes the link's path name another file.
        std::function<bool(const QString& link, const QString& other)> change;
    };
    auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    };
    const Case cases[] = {
        {"link replaced by a file",
         [&](const QString& link, const QString&) { return QFile::remove(link) && writeFile(link, "file"); }},
        {"link pointed at another file",
         [](const QString& link, const QString& other) { return QFile::remove(link) && QFile::link(other, link); }},
        {"link renamed over by a link to another file",
         [](const QString& link, const QString& other) {
             const QString next = link + QStringLiteral(".next");
             return QFile::link(other, next) && ::rename(QFile::encodeName(next), QFile::encodeName(link)) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        unregisterManagers();
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString first = folder.filePath(QStringLiteral("first.txt"));
        const QString other = folder.filePath(QStringLiteral("other.txt"));
        const QString link = folder.filePath(QStringLiteral("link.txt"));
        ASSERT_TRUE(writeFile(first, "first"));
        ASSERT_TRUE(writeFile(other, "other"));
        ASSERT_TRUE(QFile::link(first, link));

        FileSystemWatcher watcher;
        Received got(watcher);
        ASSERT_TRUE(watcher.addPath(link));
        ASSERT_TRUE(watcher.addPath(folder.path()));
        // The link's first target is watched on its own as well (the
        // platform watcher keeps one watch for both): its watch stays when
        // the link's watch moves.
        FileSystemWatcher firstWatcher;
        Received firstGot(firstWatcher);
        ASSERT_TRUE(firstWatcher.addPath(first));

        // While both paths name the same file, a rewrite reaches both.
        ASSERT_TRUE(writeFile(first, "first, rewritten"));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return got.files.contains(link) && firstGot.files.contains(first); }));

        ASSERT_TRUE(c.change(link, other));
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !got.directories.isEmpty(); }));
        runEventsFor(100);
        got.files.clear();
        firstGot.files.clear();

        // A rewrite of what the path names now is reported for the path.
        ASSERT_TRUE(writeFile(link, "rewritten in place"));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return got.files.contains(link); }));
        // The old target is no longer the path's: its rewrite is reported
        // to its own watcher only.
        got.files.clear();
        ASSERT_TRUE(writeFile(first, "first again"));
        EXPECT_TRUE(TestSupport::waitUntil([&] { return firstGot.files.contains(first); }));
        runEventsFor(100);
        EXPECT_FALSE(got.files.contains(link));
    }
    unregisterManagers();
}
