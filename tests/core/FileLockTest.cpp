// The lock of a file belongs to the file, whatever names it: the names of a
// hard-linked file share one lock between processes and between threads
// (only the locks taken together share it among themselves), takers of
// crossed files never wait for each other for ever however saves renumber
// the files, as many locks are taken together as the limit of open files
// leaves room for, and a file whose name is as long as the system allows has
// a lock file too, whose name stays within that limit.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/AdvisoryLock.h"
#include "core/FileLock.h"
#include "core/OutputFile.h"
#include "support/FileDoorTools.h"
#include "support/ProcessSignals.h"
#include "support/TestSupport.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <sys/wait.h>
#include <unistd.h>

using Ptv::Core::AdvisoryLock;
using Ptv::Core::FileLock;

namespace {

using TestSupport::openDescriptors;

class FileLockTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString lockFilePath(const QString& name) const { return AdvisoryLock::lockFilePathOf(path(name)); }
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
            TestSupport::signalProcess(child, SIGKILL);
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
    TestSupport::signalProcess(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    second.join();
    EXPECT_TRUE(waited) << "the lock through the second name was taken while the first was held";
    EXPECT_TRUE(locked);
}

// Whatever this user may do with a file, read it and write it, only read
// it or only write it: while another process holds the lock of the file
// through one of its names, the lock through the other waits for it. Run
// by the super-user, for whom permissions do not count, the processes are
// another user's.
TEST_F(FileLockTest, TheNamesOfAFileShareItsLockWhateverThisUserMayDoWithIt)
{
    const bool superUser = ::geteuid() == 0;
    constexpr uid_t otherUser = 65534;
    const auto becomeTheUser = [superUser] { return !superUser || (::setgid(otherUser) == 0 && ::setuid(otherUser) == 0); };
    if (superUser) {
        ASSERT_EQ(::chmod(m_dir.path().toLocal8Bit().constData(), 0755), 0);
    }
    for (const mode_t mode : {mode_t(0600), mode_t(0400), mode_t(0200)}) {
        SCOPED_TRACE(mode);
        const std::string folder = path(QString::number(mode, 8)).toStdString();
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(folder + "/a.mvx"), "package"));
        ASSERT_EQ(::link((folder + "/a.mvx").c_str(), (folder + "/b.mvx").c_str()), 0);
        ASSERT_EQ(::chmod((folder + "/a.mvx").c_str(), mode), 0);
        if (superUser) {
            ASSERT_EQ(::chown(folder.c_str(), otherUser, otherUser), 0);
            ASSERT_EQ(::chown((folder + "/a.mvx").c_str(), otherUser, otherUser), 0);
        }
        const auto lockThrough = [&folder](const char* name, const std::function<void()>& onWait) {
            std::string lockFile;
            std::string reason;
            const std::string file = folder + "/" + name;
            return FileLock::lockFileOf(file, lockFile, reason) ? std::make_unique<FileLock>(lockFile, onWait, file) : nullptr;
        };
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::close(ready[0]);
            const auto lock = becomeTheUser() ? lockThrough("a.mvx", {}) : nullptr;
            const char answer = lock && lock->isLocked() ? 'y' : 'n';
            if (::write(ready[1], &answer, 1) != 1 || answer != 'y')
                ::_exit(1);
            while (true)
                ::pause();
        }
        ASSERT_GT(holder, 0);
        ::close(ready[1]);
        char answer = 'n';
        const bool held = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
        int status = -1;
        if (held) {
            // Told before it waits, it ends: 0 when it would wait, 1 when it
            // took the lock at once.
            const pid_t taker = ::fork();
            if (taker == 0) {
                if (!becomeTheUser())
                    ::_exit(3);
                const auto lock = lockThrough("b.mvx", [] { ::_exit(0); });
                ::_exit(lock && lock->isLocked() ? 1 : 2);
            }
            ASSERT_GT(taker, 0);
            ASSERT_EQ(::waitpid(taker, &status, 0), taker);
        }
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ASSERT_TRUE(held) << "the lock through the first name was not taken";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the lock through the second name " << (WEXITSTATUS(status) == 1 ? "was taken while the first was held" : "failed");
    }
}

// Two threads of one process take the lock of one file in turn, through
// one name as through two (a hard link): the second waits until the first
// lets go.
TEST_F(FileLockTest, TwoThreadsTakeTheLockOfOneFileInTurnThroughAnyName)
{
    ASSERT_TRUE(TestSupport::writeFile(path("one.mvx"), "package"));
    ASSERT_EQ(::link(path("one.mvx").toLocal8Bit().constData(), path("two.mvx").toLocal8Bit().constData()), 0);
    for (const char* second : {"one.mvx", "two.mvx"}) {
        SCOPED_TRACE(second);
        auto first = lockOf(path("one.mvx"));
        ASSERT_TRUE(first->isLocked());
        std::mutex mutex;
        std::condition_variable changed;
        bool waiting = false;
        bool locked = false;
        std::atomic<bool> firstReleased{false};
        bool lockedAfterRelease = false;
        std::thread other([&] {
            const auto lock = lockOf(path(second), [&] {
                const std::lock_guard<std::mutex> guard(mutex);
                waiting = true;
                changed.notify_all();
            });
            const std::lock_guard<std::mutex> guard(mutex);
            locked = lock->isLocked();
            lockedAfterRelease = locked && firstReleased;
            changed.notify_all();
        });
        bool waited = false;
        {
            // Bounded only so that a lock taken at once cannot hang the test.
            std::unique_lock<std::mutex> guard(mutex);
            waited = changed.wait_for(guard, std::chrono::seconds(30), [&] { return waiting || locked; }) && waiting
                && !locked;
        }
        firstReleased = true;
        first.reset();
        other.join();
        EXPECT_TRUE(waited) << "the second thread took the lock while the first held it";
        EXPECT_TRUE(lockedAfterRelease);
    }
}

// The locks taken together through the two names of one file share its
// lock: both are taken at once, and another process waits while either is
// held, released in either order.
TEST_F(FileLockTest, LocksTakenTogetherShareTheLockOfOneFileThroughItsNames)
{
    ASSERT_TRUE(TestSupport::writeFile(path("one.mvx"), "package"));
    ASSERT_EQ(::link(path("one.mvx").toLocal8Bit().constData(), path("two.mvx").toLocal8Bit().constData()), 0);
    for (const bool firstGoesFirst : {true, false}) {
        SCOPED_TRACE(firstGoesFirst);
        // Another process, made before this one holds anything (a child
        // shares the locks its parent holds), tries once told.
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
        std::vector<std::unique_ptr<AdvisoryLock>> both;
        // Bounded: a lock that waited for its companion would wait for good.
        EXPECT_TRUE(TestSupport::returnsWithin(
            [&] { both = AdvisoryLock::takeTogether({lockFilePath("one.mvx"), lockFilePath("two.mvx")},
                                                    {path("one.mvx"), path("two.mvx")}); },
            std::chrono::seconds(30), [&] {}));
        ASSERT_EQ(both.size(), 2u);
        ASSERT_TRUE(both[0]->isLocked() && both[1]->isLocked());
        both[firstGoesFirst ? 0 : 1].reset();
        // Still held through the other name: the other process waits for it.
        ASSERT_EQ(::write(go[1], "g", 1), 1);
        ::close(go[1]);
        int status = -1;
        ASSERT_EQ(::waitpid(other, &status, 0), other);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "taken while held";
        both.clear();
        EXPECT_TRUE(lockOf(path("one.mvx"))->isLocked());
    }
}

// Two processes take the locks of x and y together again and again, one
// naming x first, the other y first, and each saves both files while it
// holds them (a new file renamed over each name, so that the files'
// numbers change at every turn): both end within the bound, and never do
// both hold the locks at once.
TEST_F(FileLockTest, TakersOfCrossedFilesNeverWaitForEachOther)
{
    ASSERT_TRUE(TestSupport::writeFile(path("x.mvx"), "x"));
    ASSERT_TRUE(TestSupport::writeFile(path("y.mvx"), "y"));
    const auto taker = [this](const char* first, const char* second) {
        const pid_t child = ::fork();
        if (child != 0)
            return child;
        const std::string inside = path("inside").toStdString();
        for (int round = 0; round < 200; ++round) {
            const auto locks = AdvisoryLock::takeTogether({lockFilePath(first), lockFilePath(second)},
                                                          {path(first), path(second)});
            if (!locks[0]->isLocked() || !locks[1]->isLocked())
                ::_exit(2);
            // Made exclusively: the other process holds the locks too when
            // it is there.
            const int mark = ::open(inside.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (mark < 0)
                ::_exit(3);
            ::close(mark);
            for (const char* name : {first, second}) {
                const std::string fresh = path(QStringLiteral("%1.new").arg(name)).toStdString();
                const int file = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (file < 0 || ::close(file) != 0 || ::rename(fresh.c_str(), path(name).toLocal8Bit().constData()) != 0)
                    ::_exit(4);
            }
            ::unlink(inside.c_str());
        }
        ::_exit(0);
    };
    const pid_t takers[] = {taker("x.mvx", "y.mvx"), taker("y.mvx", "x.mvx")};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (const pid_t child : takers) {
        ASSERT_GT(child, 0);
        int status = -1;
        pid_t ended = 0;
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (ended == 0) {
            for (const pid_t other : takers)
                TestSupport::signalProcess(other, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        EXPECT_NE(ended, 0) << "the takers waited for each other";
        EXPECT_TRUE(ended == 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << "exit " << WEXITSTATUS(status);
    }
    EXPECT_FALSE(QFileInfo::exists(lockFilePath("x.mvx")));
    EXPECT_FALSE(QFileInfo::exists(lockFilePath("y.mvx")));
}

// As many locks are taken together as the limit of open files leaves room
// for beside the reserve, the soft limit raised as far as the hard one
// allows: under a hard limit of 256 all 40, under 64 the first ones, the
// others refused naming the limit; the reserve stays free. Each lock keeps
// two descriptors, and the locks of one folder share one of it.
TEST_F(FileLockTest, LocksTakenTogetherFitTheLimitOfOpenFiles)
{
    constexpr int files = 40;
    constexpr int reserve = 8;
    QStringList lockFiles;
    QStringList guarded;
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("f%1.mvx").arg(i);
        ASSERT_TRUE(TestSupport::writeFile(path(name), "package"));
        lockFiles.append(lockFilePath(name));
        guarded.append(path(name));
    }
    struct Case
    {
        rlim_t hard;
        bool all;
    };
    for (const Case c : {Case{256, true}, Case{64, false}}) {
        SCOPED_TRACE(c.hard);
        const pid_t child = ::fork();
        if (child == 0) {
            struct rlimit limit {};
            limit.rlim_cur = 32;
            limit.rlim_max = c.hard;
            if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
                ::_exit(10);
            const int before = openDescriptors();
            const auto locks = AdvisoryLock::takeTogether(lockFiles, guarded, {}, reserve);
            int locked = 0;
            for (const auto& lock : locks) {
                if (lock->isLocked())
                    ++locked;
                else if (!lock->errorString().contains(QStringLiteral("the limit of open files of a process (ulimit -n")))
                    ::_exit(11);
            }
            // The locks taken come first.
            for (int i = 0; i < locked; ++i)
                if (!locks[std::size_t(i)]->isLocked())
                    ::_exit(12);
            if (c.all != (locked == files) || locked == 0)
                ::_exit(13);
            if (locked != std::min(files, (int(c.hard) - before - reserve - 1) / 2)
                || openDescriptors() != before + 2 * locked + 1)
                ::_exit(15);
            for (int i = 0; i < reserve; ++i)
                if (::open("/dev/null", O_RDONLY) < 0)
                    ::_exit(14);
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    }
}

// The locks of one folder share one descriptor of it, the last closing
// it, whichever thread takes and releases them; a folder put at the name of
// one held is another, which the locks there hold apart.
TEST_F(FileLockTest, LocksInOneFolderShareOneDescriptorOfIt)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("d"));
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("e"));
    const auto at = [this](const char* relative) { return path(QString::fromLatin1(relative)).toStdString(); };
    const int before = openDescriptors();
    {
        std::vector<std::unique_ptr<FileLock>> locks;
        for (const char* name : {"d/1.lock", "d/2.lock", "d/3.lock", "e/1.lock"}) {
            locks.push_back(std::make_unique<FileLock>(at(name)));
            ASSERT_TRUE(locks.back()->isLocked()) << locks.back()->errorText();
        }
        EXPECT_EQ(openDescriptors(), before + 4 + 2) << "a lock file each and a descriptor of each folder";
        // d exchanged for another folder of its name: a lock there is made
        // in the new one, the held one keeping its own.
        ASSERT_EQ(::rename(at("d").c_str(), at("d-held").c_str()), 0);
        ASSERT_TRUE(QDir(m_dir.path()).mkpath("d"));
        locks.push_back(std::make_unique<FileLock>(at("d/4.lock")));
        ASSERT_TRUE(locks.back()->isLocked()) << locks.back()->errorText();
        EXPECT_TRUE(QFileInfo::exists(path("d/4.lock")));
        EXPECT_FALSE(QFileInfo::exists(path("d-held/4.lock")));
        EXPECT_EQ(openDescriptors(), before + 5 + 3);
        locks.erase(locks.begin());
        EXPECT_TRUE(QFileInfo::exists(path("d-held/2.lock")));
        locks.erase(locks.begin());
        locks.clear();
        EXPECT_EQ(QDir(path("d-held")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
    EXPECT_EQ(openDescriptors(), before) << "a folder stayed open";
    // Threads taking and releasing locks of one folder at once.
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 50; ++round) {
                const FileLock lock(at("e/") + std::to_string(t) + ".lock");
                if (!lock.isLocked())
                    ++failed;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(openDescriptors(), before) << "a folder stayed open";
    // A save and a lock in one folder hold it through one descriptor, in
    // whichever order they come.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("f"));
    std::string reason;
    // A save's first open in the process keeps what every save shares:
    // the second is measured.
    int saveAlone = 0;
    int settled = 0;
    for (int round = 0; round < 2; ++round) {
        settled = openDescriptors();
        OutputFile alone;
        ASSERT_TRUE(alone.open(at("f/alone.txt"), reason)) << reason;
        saveAlone = openDescriptors() - settled;
        alone.discard();
    }
    for (const bool saveFirst : {true, false}) {
        SCOPED_TRACE(saveFirst ? "the save first" : "the lock first");
        std::unique_ptr<FileLock> lock;
        OutputFile save;
        const int start = openDescriptors();
        if (saveFirst) {
            ASSERT_TRUE(save.open(at("e/saved.txt"), reason)) << reason;
        }
        lock = std::make_unique<FileLock>(at("e/saved.lock"));
        ASSERT_TRUE(lock->isLocked()) << lock->errorText();
        if (!saveFirst) {
            ASSERT_TRUE(save.open(at("e/saved.txt"), reason)) << reason;
        }
        EXPECT_EQ(openDescriptors() - start, saveAlone + 1) << "the lock file and the save, in one descriptor of e";
        save.discard();
        lock.reset();
    }
    EXPECT_EQ(openDescriptors(), settled) << "a folder stayed open";
}

// The lock file's name stays within the limit of a name: a file of a
// 255-byte name gets a lock, and two such names that differ only past the
// part kept get two lock files; released, its lock file goes (through a
// released name within the limit too).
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
    auto lock = lockOf(path(longest));
    EXPECT_TRUE(lock->isLocked()) << lock->errorString().toStdString();
    EXPECT_TRUE(QFileInfo(lockFile).isFile());
    lock.reset();
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({longest}));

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

// The lock file goes at the release from the folder it was made in, and
// only while its name still names it: when the folder was moved away and
// another folder (or a link to one) put at its name, holding another
// holder's lock file of that name, that file stays and the lock's own goes
// where it is; another file put at the lock file's own name stays (the one
// renamed away is no longer the lock's to remove). A folder named through
// a link is locked where the link leads.
TEST_F(FileLockTest, TheReleaseRemovesOnlyTheLockFileItHolds)
{
    const std::string top = m_dir.path().toStdString();
    const auto write = [](const std::string& file, const char* bytes) {
        ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(file), bytes));
    };
    const auto read = [](const std::string& file) {
        QFile in(QString::fromStdString(file));
        return in.open(QIODevice::ReadOnly) ? in.readAll().toStdString() : std::string("(missing)");
    };
    struct Case
    {
        const char* name;
        /// Changes the tree while the lock of d/x.lock is held.
        std::function<void(const std::string& top)> change;
        /// Where the lock's own file is then, when it is to go.
        const char* own;
    };
    const auto moveFolderAway = [](const std::string& top) { ASSERT_EQ(::rename((top + "/d").c_str(), (top + "/d2").c_str()), 0); };
    const std::vector<Case> cases{
        {"another folder at the folder's name",
         [&](const std::string& t) {
             moveFolderAway(t);
             ASSERT_EQ(::mkdir((t + "/d").c_str(), 0700), 0);
             write(t + "/d/x.lock", "another holder's");
         },
         "d2/x.lock"},
        {"a link at the folder's name",
         [&](const std::string& t) {
             moveFolderAway(t);
             ASSERT_EQ(::mkdir((t + "/e").c_str(), 0700), 0);
             write(t + "/e/x.lock", "another holder's");
             ASSERT_EQ(::symlink((t + "/e").c_str(), (t + "/d").c_str()), 0);
         },
         "d2/x.lock"},
        {"another file at the lock file's name",
         [&](const std::string& t) {
             ASSERT_EQ(::rename((t + "/d/x.lock").c_str(), (t + "/d/moved.lock").c_str()), 0);
             write(t + "/d/x.lock", "another holder's");
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string scene = top + "/" + std::to_string(&c - cases.data());
        ASSERT_EQ(::mkdir(scene.c_str(), 0700), 0);
        ASSERT_EQ(::mkdir((scene + "/d").c_str(), 0700), 0);
        auto lock = std::make_unique<FileLock>(scene + "/d/x.lock");
        ASSERT_TRUE(lock->isLocked()) << lock->errorText();
        c.change(scene);
        lock.reset();
        EXPECT_EQ(read(scene + "/d/x.lock"), "another holder's");
        if (c.own) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(scene + "/" + c.own))) << "the lock's own file stayed";
        }
    }

    ASSERT_EQ(::mkdir((top + "/real").c_str(), 0700), 0);
    ASSERT_EQ(::symlink((top + "/real").c_str(), (top + "/via").c_str()), 0);
    auto throughLink = std::make_unique<FileLock>(top + "/via/x.lock");
    ASSERT_TRUE(throughLink->isLocked()) << throughLink->errorText();
    EXPECT_TRUE(QFileInfo(QString::fromStdString(top + "/real/x.lock")).isFile());
    throughLink.reset();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(top + "/real/x.lock")));
}

// A lock is not recursive: a second lock the same thread takes of a lock
// file it holds waits for it (here its wait lets go of the first). A path
// whose folder is missing or whose links loop has no lock file.
TEST_F(FileLockTest, TheSameThreadWaitsForItsOwnLockAndUnresolvablePathsHaveNone)
{
    const std::string lockFile = path("own.lock").toStdString();
    auto first = std::make_unique<FileLock>(lockFile);
    ASSERT_TRUE(first->isLocked()) << first->errorText();
    bool waited = false;
    const FileLock second(lockFile, [&] {
        waited = true;
        first.reset();
    });
    EXPECT_TRUE(waited) << "the second lock of the thread was taken while the first was held";
    EXPECT_TRUE(second.isLocked()) << second.errorText();

    ASSERT_EQ(::symlink(path("loop-b").toLocal8Bit().constData(), path("loop-a").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::symlink(path("loop-a").toLocal8Bit().constData(), path("loop-b").toLocal8Bit().constData()), 0);
    for (const char* name : {"none/out.mvx", "loop-a"}) {
        SCOPED_TRACE(name);
        std::string found;
        std::string reason;
        EXPECT_FALSE(FileLock::lockFileOf(path(name).toStdString(), found, reason));
        EXPECT_FALSE(reason.empty());
    }
}

// A process forked while the lock is held shares the lock with its parent
// but does not own it: when its copy of the lock ends (the child returns
// through the code that took it), the lock file stays, still held by the
// parent, and another taker waits for the parent's release.
TEST_F(FileLockTest, AForkedProcessEndingItsCopyLeavesTheParentsLock)
{
    ASSERT_TRUE(TestSupport::writeFile(path("one.mvx"), "package"));
    const std::string lockFile = lockFilePath("one.mvx").toStdString();
    for (const bool guarded : {false, true}) {
        SCOPED_TRACE(guarded ? "guarding the file" : "the lock file alone");
        auto held = std::make_unique<FileLock>(lockFile, std::function<void()>{},
                                               guarded ? path("one.mvx").toStdString() : std::string());
        ASSERT_TRUE(held->isLocked());
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        ASSERT_TRUE(held->heldFile(device, inode));
        const pid_t child = ::fork();
        if (child == 0) {
            held.reset();
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        struct stat named {};
        EXPECT_EQ(::lstat(lockFile.c_str(), &named), 0) << "the child's release removed the parent's lock file";
        EXPECT_EQ(std::uint64_t(named.st_ino), inode);
        std::atomic<bool> waited{false};
        std::atomic<bool> released{false};
        std::atomic<bool> taken{false};
        bool lockedAfterRelease = false;
        std::thread other([&] {
            const FileLock second(lockFile, [&] { waited = true; });
            lockedAfterRelease = second.isLocked() && released;
            taken = true;
        });
        // Bounded only so that a lock taken at once cannot hang the test.
        for (int i = 0; i < 30000 && !waited && !taken; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        released = true;
        held.reset();
        other.join();
        EXPECT_TRUE(waited) << "another taker took the lock while the parent held it";
        EXPECT_TRUE(lockedAfterRelease);
    }
}
