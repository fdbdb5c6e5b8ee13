#include <gtest/gtest.h>

#include <functional>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QPair>
#include <QTemporaryDir>
#include <QThread>

#include "platform/DirectoryWatcher.h"
#include "support/TestSupport.h"

using Ptv::Platform::DirectoryWatcher;

namespace {

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

/// The entries a watcher reported, as (folder, name).
struct Entries
{
    explicit Entries(DirectoryWatcher& watcher)
    {
        QObject::connect(&watcher, &DirectoryWatcher::entryChanged, &watcher,
                         [this](const QString& folder, const QString& name) { seen.append({folder, name}); });
    }
    bool has(const QString& folder, const QString& name) const { return seen.contains({folder, name}); }
    QList<QPair<QString, QString>> seen;
};

} // namespace

#if defined(Q_OS_LINUX)

// One folder watched through two paths (the folder and a link to it): the
// kernel keeps one watch, and each path hears of the folder's entries, also
// after the other path is no longer watched.
TEST(DirectoryWatcherTest, TwoPathsToOneFolderAreBothTold)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString folder = root.filePath(QStringLiteral("real"));
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(folder, link));

    DirectoryWatcher watcher;
    Entries got(watcher);
    ASSERT_TRUE(watcher.addDirectory(folder));
    ASSERT_TRUE(watcher.addDirectory(link));

    ASSERT_TRUE(writeFile(QDir(folder).filePath(QStringLiteral("a.png")), "a"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return got.has(folder, "a.png") && got.has(link, "a.png"); }));

    // Either path may go first: the other keeps the watch.
    watcher.removeDirectory(folder);
    got.seen.clear();
    ASSERT_TRUE(writeFile(QDir(folder).filePath(QStringLiteral("b.png")), "b"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return got.has(link, "b.png"); }));
    EXPECT_FALSE(got.has(folder, "b.png"));
    EXPECT_EQ(watcher.directories(), QStringList{link});
}

// A watched path that is a link to a folder, pointed at another folder and
// added again, follows the new folder.
TEST(DirectoryWatcherTest, ALinkAddedAgainFollowsItsNewFolder)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString first = root.filePath(QStringLiteral("first"));
    const QString second = root.filePath(QStringLiteral("second"));
    const QString link = root.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkpath(first));
    ASSERT_TRUE(QDir().mkpath(second));
    ASSERT_TRUE(QFile::link(first, link));

    DirectoryWatcher watcher;
    Entries got(watcher);
    ASSERT_TRUE(watcher.addDirectory(link));
    ASSERT_TRUE(QFile::remove(link));
    ASSERT_TRUE(QFile::link(second, link));
    ASSERT_TRUE(watcher.addDirectory(link));

    ASSERT_TRUE(writeFile(QDir(second).filePath(QStringLiteral("new.png")), "n"));
    EXPECT_TRUE(TestSupport::waitUntil([&] { return got.has(link, "new.png"); }));
    ASSERT_TRUE(writeFile(QDir(first).filePath(QStringLiteral("old.png")), "o"));
    TestSupport::waitUntil([] { return false; }, 200);
    EXPECT_FALSE(got.has(link, "old.png"));
}

#endif
