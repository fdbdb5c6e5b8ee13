#include <atomic>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "CoreTestSupport.h"
#include "core/TempFiles.h"
#include "support/FileDoorTools.h"
#include "support/TestSupport.h"

#include <cstdio>
#include <unistd.h>

#include <memory>

using Ptv::Core::TempFiles;

namespace {

constexpr QFileDevice::Permissions groupOrOther = QFileDevice::ReadGroup | QFileDevice::WriteGroup
    | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

/// An application temporary folder of its own for each test.
class TempFilesTest : public ::testing::Test
{
protected:
    QString appDir() const { return QDir(base.path()).filePath("Org/App"); }
    QTemporaryDir base;
};

} // namespace

TEST_F(TempFilesTest, EachInstanceWorksInItsOwnPrivateFolder)
{
    // Work of an earlier or concurrent run lies in the application folder.
    ASSERT_TRUE(TestSupport::writeFile(QDir(appDir()).filePath("other-run/work.txt"), "theirs"));

    CoreTest::LogCapture capture;
    QString firstDir;
    {
        TempFiles first(appDir());
        TempFiles second(appDir());
        firstDir = first.processTempDirPath();
        ASSERT_FALSE(firstDir.isEmpty());
        EXPECT_NE(firstDir, second.processTempDirPath());
        EXPECT_EQ(first.tempDirPath(), firstDir);
        EXPECT_EQ(QFileInfo(firstDir).absolutePath(), QFileInfo(appDir()).absoluteFilePath());
        EXPECT_EQ(QFile::permissions(firstDir) & groupOrOther, QFileDevice::Permissions());

        TestSupport::writeFile(QDir(first.createTempDir("x")).filePath("f.txt"), "1");
        EXPECT_TRUE(QFileInfo::exists(firstDir));
        EXPECT_TRUE(capture.texts("TempFiles").contains("Set new temporary directory to '" + firstDir + "'"));
    }
    EXPECT_FALSE(QFileInfo::exists(firstDir));
    EXPECT_EQ(TestSupport::readFile(QDir(appDir()).filePath("other-run/work.txt")), "theirs");
    const QStringList lines = capture.texts("TempFiles");
    EXPECT_TRUE(lines.contains("Delete directory '" + firstDir + "'"));
    EXPECT_TRUE(lines.contains("   Done."));
}

TEST_F(TempFilesTest, PlantedLinkIsNotFollowed)
{
    QTemporaryDir victim;
    ASSERT_TRUE(QDir().mkpath(QDir(base.path()).filePath("Org")));
    ASSERT_TRUE(QFile::link(victim.path(), appDir()));

    CoreTest::LogCapture capture;
    TempFiles files(appDir());
    EXPECT_FALSE(files.processTempDirPath().isEmpty());
    EXPECT_FALSE(files.processTempDirPath().startsWith(QFileInfo(appDir()).absoluteFilePath()));
    EXPECT_FALSE(files.processTempDirPath().startsWith(victim.path()));
    EXPECT_TRUE(QDir(victim.path()).isEmpty());
    EXPECT_EQ(capture.lines().first().level, 1);
}

TEST_F(TempFilesTest, CreateTempDirForms)
{
    TempFiles files(appDir());
    const QString current = files.tempDirPath();
    EXPECT_EQ(files.createTempDir(""), current);
    ASSERT_TRUE(QDir(current).removeRecursively());
    EXPECT_EQ(files.createTempDir(""), current);
    EXPECT_TRUE(QFileInfo(current).isDir());

    const QString nested = files.createTempDir("a/b");
    EXPECT_EQ(nested, QDir(current).filePath("a/b"));
    EXPECT_TRUE(QFileInfo(nested).isDir());

    QTemporaryDir elsewhere;
    const QString absolute = QDir(elsewhere.path()).filePath("abs");
    EXPECT_EQ(files.createTempDir(absolute), absolute);
    EXPECT_TRUE(QFileInfo(absolute).isDir());

    TestSupport::writeFile(QDir(current).filePath("blocker"), "x");
    CoreTest::LogCapture capture;
    EXPECT_EQ(files.createTempDir("blocker/sub"), "");
    EXPECT_EQ(capture.texts("TempFiles"),
              QStringList({"Fail to create temp path '" + QDir(current).filePath("blocker/sub") + "': cannot create folder "
                           + QDir(current).filePath("blocker/sub") + ": Not a directory"}));
    EXPECT_EQ(capture.lines().first().level, 2);
}

TEST_F(TempFilesTest, TimestampedFilePaths)
{
    TempFiles files(appDir());
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString path = files.createTempFilePath("img_%TIMESTAMP%_%TIMESTAMP%.png", "images");
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    EXPECT_TRUE(QFileInfo(QFileInfo(path).absolutePath()).isDir());
    EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(files.tempDirPath()).filePath("images"));
    EXPECT_FALSE(QFileInfo::exists(path));
    const QString name = QFileInfo(path).fileName();
    ASSERT_TRUE(name.startsWith("img_"));
    ASSERT_TRUE(name.endsWith("_%TIMESTAMP%.png"));
    const QString stamp = name.mid(4, name.size() - 4 - QString("_%TIMESTAMP%.png").size());
    EXPECT_EQ(stamp, stamp.toLower());
    bool ok = false;
    const qint64 value = stamp.toLongLong(&ok, 16);
    EXPECT_TRUE(ok);
    EXPECT_GE(value, before);
    EXPECT_LE(value, after);

    EXPECT_EQ(files.createTempFilePath("plain.txt", ""), QDir(files.tempDirPath()).filePath("plain.txt"));
}

TEST_F(TempFilesTest, SetTempDirRules)
{
    TempFiles files(appDir());
    const QString original = files.tempDirPath();
    int signals = 0;
    files.tempDirChanged.connect([&signals] { ++signals; });

    {
        CoreTest::LogCapture capture;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QFileInfo(original).absolutePath());
        EXPECT_TRUE(files.setTempDir(QFileInfo(original).fileName()));
        QDir::setCurrent(previous);
        EXPECT_TRUE(files.setTempDir(original));
        EXPECT_TRUE(capture.lines().isEmpty());
        EXPECT_EQ(signals, 0);
    }

    QTemporaryDir elsewhere;
    const QString file = QDir(elsewhere.path()).filePath("file");
    TestSupport::writeFile(file, "x");
    {
        CoreTest::LogCapture capture;
        EXPECT_FALSE(files.setTempDir(file));
        EXPECT_EQ(files.tempDirPath(), original);
        EXPECT_EQ(signals, 0);
        EXPECT_EQ(capture.texts("TempFiles"),
                  QStringList({"Can't set the file path '" + file + "' as temporary directory"}));
        EXPECT_EQ(capture.lines().first().level, 1);
    }

    const QString client = QDir(elsewhere.path()).filePath("client/tmp");
    EXPECT_TRUE(files.setTempDir(client));
    EXPECT_EQ(files.tempDirPath(), client);
    EXPECT_EQ(signals, 1);
    EXPECT_TRUE(QFileInfo(original).isDir());
    EXPECT_EQ(files.createTempDir("w"), QDir(client).filePath("w"));

    EXPECT_TRUE(files.setTempDir(original));
    EXPECT_EQ(signals, 2);
}

TEST_F(TempFilesTest, ReadOnlyFolderIsRefused)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "every folder is writable for the super-user";
    }
    TempFiles files(appDir());
    const QString original = files.tempDirPath();
    int signals = 0;
    files.tempDirChanged.connect([&signals] { ++signals; });
    QTemporaryDir elsewhere;
    const QString readOnly = QDir(elsewhere.path()).filePath("ro");
    QDir().mkpath(readOnly);
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    CoreTest::LogCapture capture;
    EXPECT_FALSE(files.setTempDir(readOnly));
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(files.tempDirPath(), original);
    EXPECT_EQ(signals, 0);
    EXPECT_EQ(capture.texts("TempFiles"),
              QStringList({"Can't set a non writable directory as temporary directory ('" + readOnly + "')"}));
}

// A process forked from the run (one that ends without running another
// program) leaves the run's folder and its lock as they are when it ends:
// the run goes on working there, and a later run does not take it for an
// ended one.
TEST_F(TempFilesTest, AForkedProcessLeavesTheRunsFolderAtItsEnd)
{
    auto files = std::make_unique<TempFiles>(appDir());
    const QString privateDir = files->processTempDirPath();
    ASSERT_FALSE(privateDir.isEmpty());
    ASSERT_TRUE(TestSupport::writeFile(QDir(files->createTempDir("x")).filePath("f.txt"), "1"));
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            files.reset();
            TestSupport::exitChild(QFileInfo(privateDir).isDir() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(TestSupport::readFile(QDir(privateDir).filePath("x/f.txt")), "1");
    {
        const TempFiles later(appDir());
        EXPECT_TRUE(QFileInfo(privateDir).isDir()) << "a later run took the run's folder for an ended one";
    }
    files.reset();
    EXPECT_FALSE(QFileInfo::exists(privateDir));
}

TEST_F(TempFilesTest, ClientFolderIsLeftAtExit)
{
    QTemporaryDir elsewhere;
    QString privateDir;
    {
        TempFiles files(appDir());
        privateDir = files.processTempDirPath();
        ASSERT_TRUE(files.setTempDir(elsewhere.path()));
    }
    EXPECT_TRUE(QFileInfo(elsewhere.path()).isDir());
    EXPECT_TRUE(QFileInfo(privateDir).isDir());
}

TEST(TempFilesProcess, DefaultPathIsOrganisationThenApplication)
{
    EXPECT_EQ(TempFiles::defaultTempDirPath(), QDir::temp().absoluteFilePath("PentavoTests/kestrune-tests"));
    TempFiles& files = TempFiles::instance();
    EXPECT_EQ(QFileInfo(files.processTempDirPath()).absolutePath(), TempFiles::defaultTempDirPath());
}

namespace {

/// A run folder as a run that was killed leaves it: its lock file is there,
/// nobody holds the lock.
QString plantEndedRun(const QString& appDir, const QString& name)
{
    const QString folder = QDir(appDir).filePath(name);
    EXPECT_TRUE(QDir().mkpath(folder + "/work"));
    EXPECT_TRUE(TestSupport::writeFile(folder + "/work/a.txt", "left over"));
    EXPECT_TRUE(TestSupport::writeFile(folder + "/.run.lock", ""));
    return folder;
}

} // namespace

TEST_F(TempFilesTest, FoldersOfEndedRunsAreRemovedAtStart)
{
    ASSERT_TRUE(QDir().mkpath(appDir()));
    const QString ended = plantEndedRun(appDir(), "run-ended1");
    // A link inside an ended run's folder is removed, not followed.
    QTemporaryDir outside;
    ASSERT_TRUE(TestSupport::writeFile(QDir(outside.path()).filePath("keep.txt"), "outside"));
    ASSERT_TRUE(QFile::link(outside.path(), ended + "/work/link"));
    // Removed too: a folder whose making was cut short (nothing in it, or
    // its lock file under its passing name), since no run makes its folder
    // while another sweeps.
    const QString cutShort = QDir(appDir()).filePath("run-cutshort");
    ASSERT_TRUE(QDir().mkpath(cutShort));
    const QString cutShortLocking = QDir(appDir()).filePath("run-cutshort2");
    ASSERT_TRUE(TestSupport::writeFile(QDir(cutShortLocking).filePath(".run.lock.new"), ""));
    // Left alone: a folder without a lock file that holds more (of another
    // program), a link named like a run folder, a file, another name.
    const QString unlocked = QDir(appDir()).filePath("run-nolock");
    ASSERT_TRUE(TestSupport::writeFile(QDir(unlocked).filePath("work.txt"), "work"));
    const QString linkedTarget = plantEndedRun(outside.path(), "run-target");
    ASSERT_TRUE(QFile::link(linkedTarget, QDir(appDir()).filePath("run-linked")));
    ASSERT_TRUE(TestSupport::writeFile(QDir(appDir()).filePath("run-file"), "a file"));
    const QString other = plantEndedRun(appDir(), "other-ended");

    CoreTest::LogCapture capture;
    TempFiles files(appDir());
    EXPECT_FALSE(QFileInfo::exists(ended));
    EXPECT_TRUE(capture.texts("TempFiles").contains("Removed the temporary folder '" + ended + "' of a run that ended"));
    EXPECT_EQ(TestSupport::readFile(QDir(outside.path()).filePath("keep.txt")), "outside");
    EXPECT_FALSE(QFileInfo::exists(cutShort));
    EXPECT_FALSE(QFileInfo::exists(cutShortLocking));
    EXPECT_TRUE(QFileInfo::exists(QDir(unlocked).filePath("work.txt")));
    EXPECT_TRUE(QFileInfo(QDir(appDir()).filePath("run-linked")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(linkedTarget + "/work/a.txt"));
    EXPECT_TRUE(QFileInfo::exists(QDir(appDir()).filePath("run-file")));
    EXPECT_TRUE(QFileInfo(other).isDir());
    EXPECT_TRUE(QFileInfo(files.processTempDirPath()).isDir());
}

// An ended run's folder is removed where the sweep looked at it and took
// its lock: one put at its name meanwhile (the ended run's moved away as
// its lock file is opened) stays with what it holds.
TEST_F(TempFilesTest, AFolderPutAtAnEndedRunsNameIsKept)
{
    ASSERT_TRUE(QDir().mkpath(appDir()));
    const QString ended = plantEndedRun(appDir(), "run-ended1");
    const std::string endedPath = QFile::encodeName(ended).toStdString();
    // Set on the pause's thread, read here once the open it held went on.
    std::atomic<bool> swapped{false};
    TestSupport::OpenPause pause;
    std::string why;
    if (!pause.start(QFile::encodeName(ended + "/.run.lock").toStdString(),
                     [&] {
                         if (!swapped)
                             swapped = std::rename(endedPath.c_str(), (endedPath + "-moved").c_str()) == 0
                                       && QDir().mkpath(ended)
                                       && TestSupport::writeFile(ended + "/keep.txt", "the user's");
                         return true;
                     },
                     why))
        GTEST_SKIP() << why;
    {
        TempFiles files(appDir());
    }
    ASSERT_TRUE(swapped);
    EXPECT_EQ(TestSupport::readFile(ended + "/keep.txt"), "the user's");
}

TEST_F(TempFilesTest, FoldersOfLiveRunsAreKept)
{
    // Two runs at once: the second one's start leaves the first one's folder
    // (its lock is held), and the other way round.
    auto first = std::make_unique<TempFiles>(appDir());
    const QString firstDir = first->processTempDirPath();
    ASSERT_TRUE(TestSupport::writeFile(QDir(firstDir).filePath("busy.txt"), "busy"));
    EXPECT_TRUE(QFileInfo::exists(QDir(firstDir).filePath(".run.lock")));
    {
        TempFiles second(appDir());
        EXPECT_EQ(TestSupport::readFile(QDir(firstDir).filePath("busy.txt")), "busy");
    }
    // Once the first run is gone without cleaning up (as if killed: its
    // folder stays, its lock goes with it), the next start removes it.
    first->setTempDir(base.path()); // leaves its private folder in place at exit
    first.reset();
    ASSERT_TRUE(QFileInfo::exists(firstDir));
    TempFiles third(appDir());
    EXPECT_FALSE(QFileInfo::exists(firstDir));
}

TEST_F(TempFilesTest, FoldersOfOtherUsersAreKept)
{
    if (::getuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs the super-user";
    }
    ASSERT_TRUE(QDir().mkpath(appDir()));
    const QString theirs = plantEndedRun(appDir(), "run-theirs");
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), 4321, 4321), 0);
    TempFiles files(appDir());
    EXPECT_TRUE(QFileInfo::exists(theirs + "/work/a.txt"));
}

// TMPDIR naming nothing: there is no temporary directory. Nothing is made,
// neither where it names nor in the current folder (which an empty path
// stands for); the messages name the folders meant.
TEST_F(TempFilesTest, WithoutASystemTemporaryFolderNothingIsMade)
{
    const QByteArray saved = qgetenv("TMPDIR");
    const QString missing = QDir(base.path()).filePath("missing");
    qputenv("TMPDIR", QFile::encodeName(missing));
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString current = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work.path()));
    CoreTest::LogCapture capture;
    {
        TempFiles files(QDir(missing).filePath("Org/App"));
        EXPECT_TRUE(files.tempDirPath().isEmpty());
        EXPECT_TRUE(files.createTempDir(QString()).isEmpty());
        EXPECT_TRUE(files.createTempDir("resources").isEmpty());
    }
    QDir::setCurrent(current);
    if (saved.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", saved);

    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(missing));
    const QStringList lines = capture.texts("TempFiles");
    EXPECT_TRUE(lines.contains("Fail to create directory '" + QDir(missing).filePath("Org/App/run-XXXXXX")
                               + "': the system temporary folder '" + missing + "' is not a folder"))
        << lines.join("\n").toStdString();
    EXPECT_TRUE(lines.contains("Fail to create temp path '" + QDir(missing).filePath("Org/App/resources")
                               + "': there is no temporary directory"))
        << lines.join("\n").toStdString();
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains("''")) << line.toStdString();
}
