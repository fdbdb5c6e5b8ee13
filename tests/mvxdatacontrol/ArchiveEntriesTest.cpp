/*
 * Checks how a folder on disk becomes a list of file paths and then a list of named entries with
 * their bytes. Each test starts from a fresh temporary tree made by the fixture and may add links,
 * a FIFO or withdrawn permissions before it calls listFilesRecursively or collectArchiveEntries.
 * Both functions append to the container they are given. Their boolean answer tells whether the
 * result is whole: false means that something was left out, while the files that could be read are
 * still delivered.
 */
#include "mvxdatacontrol/data/ArchiveEntries.h"

#include "core/ProgressTask.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace Ptv::MVXDataControl;

namespace {

// The tree under "out" has three visible files at different depths, beside a hidden file, a file
// in a hidden folder and a chain of empty folders. Many expected counts below rest on those three,
// so another visible file here would change them.
class ArchiveEntriesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        put(QStringLiteral("out/c.txt"), "c");
        put(QStringLiteral("out/a/b.txt"), "b in a");
        // The length is given because the content begins with a zero byte, at which a constructor
        // without it would stop and store nothing.
        put(QStringLiteral("out/a/deeper/d.bin"), QByteArray("\0\1\2", 3));
        put(QStringLiteral("out/.hidden"), "hidden");
        put(QStringLiteral("out/.hiddendir/e.txt"), "in a hidden folder");
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("out/none/at/all")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("empty")));
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Creates the parent folders first, since opening a file for writing does not. The file is
    // closed when it goes out of scope, so its bytes are on disk once this returns.
    void put(const QString& relative, const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QFileInfo(relative).path()));
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Removes the whole tree when the test object is destroyed, so no test sees the files or links
    // of another.
    QTemporaryDir m_dir;
};

// Used where the order among folders is not part of what a test promises.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(ArchiveEntriesTest, ListsVisibleFilesOfAllSubfolders)
{
    // The entry already present must stay in front, with the three found files behind it: 1 + 3 =
    // 4.
    QStringList files{QStringLiteral("kept")};
    EXPECT_TRUE(listFilesRecursively(files, path(QStringLiteral("out"))));
    ASSERT_EQ(files.size(), 4);
    EXPECT_EQ(files[0], QStringLiteral("kept"));
    EXPECT_EQ(sorted(files.mid(1)), (QStringList{path(QStringLiteral("out/a/b.txt")),
                                                 path(QStringLiteral("out/a/deeper/d.bin")),
                                                 path(QStringLiteral("out/c.txt"))}));
    // Depth-first: the files of a subfolder stay together.
    const qsizetype b = files.indexOf(path(QStringLiteral("out/a/b.txt")));
    const qsizetype d = files.indexOf(path(QStringLiteral("out/a/deeper/d.bin")));
    // Both files lie below out/a, so c.txt, which lies outside it, may come before or after the
    // pair but not between them.
    EXPECT_EQ(std::abs(b - d), 1);

    QStringList none;
    listFilesRecursively(none, path(QStringLiteral("empty")));
    listFilesRecursively(none, path(QStringLiteral("out/c.txt"))); // a file, not a folder
    listFilesRecursively(none, path(QStringLiteral("missing")));
    EXPECT_TRUE(none.isEmpty());
}

// A folder that cannot be looked at (one on its way may not be searched)
// may hold any file: its empty list is not whole, as a missing folder's is.
TEST_F(ArchiveEntriesTest, AFolderThatCannotBeLookedAtIsNoWholeList)
{
    // Without rights on "out" nothing below it can be reached, though out/a exists. The mode is
    // put back before the expectation, so the temporary tree can be removed whatever the outcome.
    ASSERT_EQ(::chmod(QFile::encodeName(path(QStringLiteral("out"))).constData(), 0), 0);
    const bool answered = TestSupport::runHonouringPermissions([this] {
        QStringList files;
        // Either sign is a failure: an answer of true or a path in the list. It is reported by
        // exit code rather than by an assertion, and comes back through the result of the run.
        if (listFilesRecursively(files, path(QStringLiteral("out/a"))) || !files.isEmpty())
            ::_exit(10);
    });
    ::chmod(QFile::encodeName(path(QStringLiteral("out"))).constData(), 0700);
    EXPECT_TRUE(answered) << "the list of a folder that could not be looked at was taken for whole";
}

TEST_F(ArchiveEntriesTest, LinkBackToAParentDoesNotLoop)
{
    // The link leads to a folder that is already being walked, so following it adds nothing and
    // the count stays at the three visible files.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("out")), path(QStringLiteral("out/a/loop"))));
    QStringList files;
    EXPECT_TRUE(listFilesRecursively(files, path(QStringLiteral("out"))));
    EXPECT_EQ(files.size(), 3);
}

TEST_F(ArchiveEntriesTest, CycleOfLinksEnds)
{
    // The two links lead from deeper up to a, and from a down to deeper. d.bin is therefore listed
    // through a/deeper and through a/down: a folder may be walked again by another road, but not
    // endlessly inside itself.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("out/a")), path(QStringLiteral("out/a/deeper/up"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("out/a/deeper")), path(QStringLiteral("out/a/down"))));
    QStringList files;
    EXPECT_TRUE(listFilesRecursively(files, path(QStringLiteral("out"))));
    EXPECT_EQ(files.size(), 4) << "b.txt and c.txt, d.bin reached twice";
}

// Links that lead to folders again and again (each of a chain of folders
// holding eight links to the next) make more roads than the walk gives: the
// listing says it is not whole, and the archive is not taken as complete.
TEST_F(ArchiveEntriesTest, AListingCutShortIsNoCompleteArchive)
{
    constexpr int levels = 6;
    constexpr int links = 8;
    qsizetype roads = 0;
    // Counts what an unbounded walk would list: one x.txt per folder, times the number of ways to
    // reach that folder. With eight links per level this is 1 + 8 + 64 + ... + 262144 = 299593,
    // from only seven real files.
    for (int i = 0, reached = 1; i <= levels; ++i, reached *= links) {
        put(QStringLiteral("lattice/f%1/x.txt").arg(i), "x");
        roads += reached;
    }
    for (int i = 0; i < levels; ++i) {
        for (int link = 0; link < links; ++link)
            ASSERT_TRUE(QFile::link(path(QStringLiteral("lattice/f%1").arg(i + 1)),
                                    path(QStringLiteral("lattice/f%1/l%2").arg(i).arg(link))));
    }
    ArchiveEntries entries;
    QStringList unreadable;
    // The answer is false although no file failed to read, so the two causes of an incomplete
    // archive can be told apart by the unreadable list.
    EXPECT_FALSE(collectArchiveEntries(entries, path(QStringLiteral("lattice/f0")), nullptr, &unreadable));
    EXPECT_TRUE(unreadable.isEmpty()) << "every file listed was read";
    EXPECT_LT(qsizetype(entries.size()), roads) << "the walk's bound did not end it";
}

TEST_F(ArchiveEntriesTest, UnreadableFilesAreReported)
{
    // A link whose file is missing cannot be read.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("gone.txt")), path(QStringLiteral("out/a/broken.txt"))));
    ArchiveEntries entries;
    QStringList unreadable;
    // The dangling link is still listed and fails only when it is read, which is why it can be
    // named in the unreadable list. The reading goes on after it.
    EXPECT_FALSE(collectArchiveEntries(entries, path(QStringLiteral("out")), nullptr, &unreadable));
    EXPECT_EQ(unreadable, QStringList{path(QStringLiteral("out/a/broken.txt"))});
    EXPECT_EQ(entries.size(), 3u) << "the readable files are all there";
}

TEST_F(ArchiveEntriesTest, EntriesAreNamedAfterTheFolder)
{
    // Entry names begin with the last component of the collected folder, whatever lies above it:
    // collecting "out" gives out/a/b.txt, and collecting "out/a/" gives a/b.txt for the same file.
    ArchiveEntries entries;
    entries.push_back({QStringLiteral("earlier"), QByteArray("x")});
    EXPECT_TRUE(collectArchiveEntries(entries, path(QStringLiteral("out")), nullptr));
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries.front().name, QStringLiteral("earlier"));
    QMap<QString, QByteArray> byName;
    for (const ArchiveEntry& entry : entries) {
        byName.insert(entry.name, entry.bytes);
    }
    EXPECT_EQ(byName.value(QStringLiteral("out/c.txt")), QByteArray("c"));
    EXPECT_EQ(byName.value(QStringLiteral("out/a/b.txt")), QByteArray("b in a"));
    EXPECT_EQ(byName.value(QStringLiteral("out/a/deeper/d.bin")), QByteArray("\0\1\2", 3));

    // A path ending in "/" names the same folder.
    ArchiveEntries slashed;
    EXPECT_TRUE(collectArchiveEntries(slashed, path(QStringLiteral("out/a/")), nullptr));
    ASSERT_EQ(slashed.size(), 2u);
    for (const ArchiveEntry& entry : slashed) {
        EXPECT_TRUE(entry.name.startsWith(QStringLiteral("a/"))) << entry.name.toStdString();
    }

    // Nothing to collect is not a failure: a plain file or an empty folder gives true and adds no
    // entry.
    ArchiveEntries none;
    EXPECT_TRUE(collectArchiveEntries(none, path(QStringLiteral("out/c.txt")), nullptr));
    EXPECT_TRUE(collectArchiveEntries(none, path(QStringLiteral("empty")), nullptr));
    EXPECT_TRUE(none.empty());
}

TEST_F(ArchiveEntriesTest, AFileThatCannotBeReadIsAFailure)
{
    // The file goes between the listing and its reading.
    Ptv::Core::ProgressTask task(5, 50);
    // Set before the handler is connected, so this change does not trigger it. Coming from 9, the
    // first value set by the collection is a change and is signalled, in time to remove b.txt
    // before it is read.
    task.setValue(9);
    bool removed = false;
    QObject::connect(&task, &Ptv::Core::ProgressTask::progressChanged, [&](int) {
        if (!removed) {
            removed = QFile::remove(path(QStringLiteral("out/a/b.txt")));
        }
    });
    ArchiveEntries entries;
    EXPECT_FALSE(collectArchiveEntries(entries, path(QStringLiteral("out")), &task));
    // Shows that the handler really ran, as the failure above could otherwise have another cause.
    EXPECT_TRUE(removed);
}

TEST_F(ArchiveEntriesTest, ProgressCountsFiles)
{
    Ptv::Core::ProgressTask task(5, 50);
    QList<QPair<int, int>> ranges;
    QList<int> values;
    QObject::connect(&task, &Ptv::Core::ProgressTask::rangeChanged,
                     [&](int minimum, int maximum) { ranges.append({minimum, maximum}); });
    QObject::connect(&task, &Ptv::Core::ProgressTask::progressChanged, [&](int value) { values.append(value); });

    // An empty folder leaves the range as it is and sets the value to 0.
    task.setValue(9);
    // Drops what the line above sent, so that only the collection's own signals are compared.
    values.clear();
    ArchiveEntries entries;
    collectArchiveEntries(entries, path(QStringLiteral("empty")), &task);
    EXPECT_TRUE(ranges.isEmpty());
    EXPECT_EQ(values, QList<int>{0});

    values.clear();
    collectArchiveEntries(entries, path(QStringLiteral("out")), &task);
    // Three files give the range 0 to 2, the index of the last file. The value is already 0 from
    // the empty folder, so only the changes to 1 and 2 are signalled.
    EXPECT_EQ(ranges, (QList<QPair<int, int>>{{0, 2}}));
    EXPECT_EQ(values, (QList<int>{1, 2}));
}

// Given the files, exactly those are read, in that order, hidden ones like
// any other; a FIFO among them is refused instead of blocking the reading.
TEST_F(ArchiveEntriesTest, TheGivenFilesAreReadWhateverTheirNames)
{
    ArchiveEntries entries;
    // The names are relative to the folder, and no listing takes place, so the rule that skips
    // hidden files does not apply.
    EXPECT_TRUE(collectArchiveEntries(entries, path(QStringLiteral("out")),
                                      {QStringLiteral(".hiddendir/e.txt"), QStringLiteral(".hidden"),
                                       QStringLiteral("c.txt")},
                                      nullptr));
    QStringList names;
    for (const ArchiveEntry& entry : entries)
        names.append(entry.name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("out/.hiddendir/e.txt"), QStringLiteral("out/.hidden"),
                                  QStringLiteral("out/c.txt")}));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().bytes, QByteArray("in a hidden folder"));

    // Opening a FIFO for reading normally waits for a writer, and there is none here, so an
    // attempt to read it would hang the test. The unreadable list gives its full path, and c.txt
    // behind it is still collected.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("out/pipe"))).constData(), 0600), 0);
    ArchiveEntries withPipe;
    QStringList unreadable;
    EXPECT_FALSE(collectArchiveEntries(withPipe, path(QStringLiteral("out")),
                                       {QStringLiteral("pipe"), QStringLiteral("c.txt")}, nullptr, &unreadable));
    EXPECT_EQ(unreadable, QStringList{path(QStringLiteral("out/pipe"))});
    ASSERT_EQ(withPipe.size(), 1u);
    EXPECT_EQ(withPipe.front().name, QStringLiteral("out/c.txt"));
}
