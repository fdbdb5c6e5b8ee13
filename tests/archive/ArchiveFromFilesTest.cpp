/*
 * Packs small folder trees into 7z files with writeArchiveFromFiles and checks the result through
 * two independent readers, the 7-Zip program and libarchive. The fixture writes the trees into a
 * temporary folder before each test and keeps a record of the bytes of every file it wrote; the
 * expected archive content is computed from that record, not from the disk. A file meant to count
 * in such a comparison therefore has to be created through the fixture's own writer. The later
 * tests cover folder naming, failures that must leave no new archive, and the order of progress
 * signals.
 */
#include "archive/WriteArchiveFromFiles.h"

#include "core/ProgressTask.h"

#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

using Ptv::Archive::writeArchiveFromFiles;
using namespace ArchiveTestTools;

namespace {

// Bytes of an uncompressed greyscale-gradient image: large and compressible.
QByteArray gradientImage(int width, int height)
{
    // The header plus one byte per pixel: 2048 by 1536 gives 17 header bytes and 3145728 pixel
    // bytes.
    QByteArray bytes("P5\n" + QByteArray::number(width) + " " + QByteArray::number(height) + "\n255\n");
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The mask keeps the sum within one byte, so the ramp restarts after 255: x = 200, y =
            // 100 gives 300, stored as 44. Each row is the row above shifted by one, which is what
            // makes the data compress well.
            bytes += static_cast<char>((x + y) & 0xFF);
        }
    }
    return bytes;
}

// Export-like folders: packages, resources, empty and nested folders, names
// outside ASCII and a hidden file.
class ArchiveFromFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        put(QStringLiteral("pkg/a.mvx"), packageXml(400000, 1));
        put(QStringLiteral("pkg/empty.txt"), QByteArray());
        put(QStringLiteral("pkg/deep/er/b.mvx"), packageXml(20000, 2));
        put(QStringLiteral("pkg/a.resources/noise.png"), noise(500000));
        put(QStringLiteral("pkg/a.resources/gradient.pgm"), gradientImage(2048, 1536));
        put(QString::fromUtf8("pkg/\u00fcn\u00efc\u00f8d\u00e9/\u65e5\u672c \U0001F600.txt"),
            QByteArray("non-ASCII name"));
        // Recorded like the other files, but expectedBelow leaves it out, so an archive that holds
        // it fails the comparison.
        put(QStringLiteral("pkg/.hidden"), QByteArray("not archived"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("pkg/emptydir")));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("pkg/deep/emptier/still")));
        put(QStringLiteral("deps/lib.mvx"), packageXml(30000, 3));
        // Its last path component equals that of the top-level pkg folder, while the file lies
        // outside the pkg tree and so does not change the counts for it.
        put(QStringLiteral("other/pkg/x.txt"), QByteArray("same folder name"));
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("empty/sub")));
    }

    QString path(const QString& relative) const { return m_dir.filePath(relative); }

    // Writes one file and records it under its path relative to the temporary folder, creating
    // parent folders first. It returns void because the ASSERT macros need that. A second call for
    // the same path replaces both the file and its record.
    void put(const QString& relative, const QByteArray& bytes)
    {
        m_files.insert(relative, bytes);
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QFileInfo(relative).path()));
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    // The files written below a top folder, by archive name.
    QMap<QString, QByteArray> expectedBelow(const QString& top, const QString& archiveTop) const
    {
        // The slash added to the top folder keeps out siblings that merely begin with the same
        // letters. Only the last path component is tested for a leading dot.
        QMap<QString, QByteArray> expected;
        for (auto it = m_files.begin(); it != m_files.end(); ++it) {
            if (it.key().startsWith(top + QLatin1Char('/'))
                && !QFileInfo(it.key()).fileName().startsWith(QLatin1Char('.'))) {
                // The remainder keeps its leading slash, so only the top is exchanged: with top
                // "other/pkg" and archive top "pkg", "other/pkg/x.txt" becomes "pkg/x.txt".
                expected.insert(archiveTop + it.key().mid(top.size()), it.value());
            }
        }
        return expected;
    }

    // Removed with its content when the fixture is destroyed, so each test starts from a fresh
    // tree and its archives go with it.
    QTemporaryDir m_dir;
    QMap<QString, QByteArray> m_files;
};

} // namespace

TEST_F(ArchiveFromFilesTest, PacksFoldersIntoASevenZipFile)
{
    // The archive goes to a folder outside both packed trees, so it cannot become one of its own
    // inputs.
    const QString archive = path(QStringLiteral("out/pkg_2024.7z"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("out"))));
    ASSERT_TRUE(writeArchiveFromFiles({path(QStringLiteral("pkg")), path(QStringLiteral("deps"))}, archive,
                                      nullptr));

    QMap<QString, QByteArray> expected = expectedBelow(QStringLiteral("pkg"), QStringLiteral("pkg"));
    const QMap<QString, QByteArray> deps = expectedBelow(QStringLiteral("deps"), QStringLiteral("deps"));
    // Seven files are written below pkg and the hidden one is left out, which leaves six. These
    // counts guard the comparisons below against an expectation that is wrongly empty.
    ASSERT_EQ(expected.size(), 6);
    ASSERT_EQ(deps.size(), 1);

    const ToolRun test = runSevenZip({QStringLiteral("t"), archive});
    ASSERT_EQ(test.exitCode, 0) << test.output.toStdString();

    // 7-Zip's listing: every file once with its size and CRC, the first
    // folder's files before the second's; empty folders and hidden files add
    // nothing.
    QList<ListedEntry> listed;
    QString error;
    ASSERT_TRUE(listWithSevenZip(archive, listed, &error)) << error.toStdString();
    ASSERT_EQ(listed.size(), expected.size() + deps.size());
    QMap<QString, QByteArray> all = expected;
    all.insert(deps);
    for (qsizetype i = 0; i < listed.size(); ++i) {
        const ListedEntry& entry = listed[i];
        SCOPED_TRACE(entry.path.toStdString());
        ASSERT_TRUE(all.contains(entry.path));
        const QByteArray& bytes = all.value(entry.path);
        EXPECT_EQ(entry.size, bytes.size());
        EXPECT_EQ(entry.crc, bytes.isEmpty() ? QString() : crcText(bytes));
        // deps has one file and is passed last, so of the seven entries only index 6 may begin
        // with "deps/".
        EXPECT_EQ(entry.path.startsWith(QLatin1String("deps/")), i == listed.size() - 1);
        // Taking out each entry once seen makes a duplicate fail the contains check above, and
        // whatever remains after the loop was never listed.
        all.remove(entry.path);
    }
    EXPECT_TRUE(all.isEmpty());
    // Gives an empty string for an unknown name too; the loop above has already shown that the
    // names asked for are listed.
    auto method = [&](const QString& name) {
        for (const ListedEntry& entry : listed) {
            if (entry.path == name) {
                return entry.method;
            }
        }
        return QString();
    };
    EXPECT_EQ(method(QStringLiteral("pkg/a.mvx")), QStringLiteral("LZMA:24"));
    // However large, an entry is one LZMA stream.
    EXPECT_EQ(method(QStringLiteral("pkg/a.resources/gradient.pgm")), QStringLiteral("LZMA:24"));
    EXPECT_EQ(method(QStringLiteral("pkg/a.resources/noise.png")), QStringLiteral("Copy"));
    EXPECT_EQ(method(QStringLiteral("pkg/empty.txt")), QString()); // no stream at all

    // libarchive reads the same bytes back.
    QList<ReadEntry> read;
    ASSERT_TRUE(readWithLibarchive(archive, read, &error)) << error.toStdString();
    // The listing loop emptied this map, so it is filled again for the second reader.
    all = expected;
    all.insert(deps);
    ASSERT_EQ(read.size(), all.size());
    for (const ReadEntry& entry : read) {
        ASSERT_TRUE(all.contains(entry.path)) << entry.path.toStdString();
        // Comparing inside EXPECT_TRUE makes a mismatch print the entry's name and not its bytes,
        // which can run to megabytes.
        EXPECT_TRUE(entry.bytes == all.value(entry.path)) << entry.path.toStdString();
    }

    // Extracted by 7-Zip, the folders come back as they were (without the
    // empty ones, which hold no file).
    const QString extracted = path(QStringLiteral("extracted"));
    const ToolRun extract = runSevenZip({QStringLiteral("x"), QStringLiteral("-o") + extracted, archive});
    ASSERT_EQ(extract.exitCode, 0) << extract.output.toStdString();
    // Hidden files are included in the walk, so one that was wrongly archived would be counted
    // here.
    QDirIterator it(extracted, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int count = 0;
    while (it.hasNext()) {
        const QString file = it.next();
        const QString name = QDir(extracted).relativeFilePath(file);
        QFile in(file);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // A file known to neither map is compared with "missing" and fails; the count after the
        // loop catches files that did not come back.
        EXPECT_TRUE(in.readAll() == expected.value(name, deps.value(name, "missing"))) << name.toStdString();
        ++count;
    }
    EXPECT_EQ(count, expected.size() + deps.size());
    EXPECT_TRUE(QFileInfo(extracted + QStringLiteral("/pkg/deep/er")).isDir());
    EXPECT_FALSE(QFileInfo::exists(extracted + QStringLiteral("/pkg/emptydir")));
}

TEST_F(ArchiveFromFilesTest, SameFolderNamesAndFoldersWithoutFiles)
{
    const QString archive = path(QStringLiteral("same.7z"));
    ASSERT_TRUE(writeArchiveFromFiles({path(QStringLiteral("deps")), path(QStringLiteral("other/pkg")),
                                       path(QStringLiteral("empty")), path(QStringLiteral("pkg/deep"))},
                                      archive, nullptr));
    QList<ReadEntry> read;
    QString error;
    ASSERT_TRUE(readWithLibarchive(archive, read, &error)) << error.toStdString();
    // Four folders give three entries, since empty/sub holds no file. Entries follow the order of
    // the folders passed, and each begins with the last component of its folder's path, so
    // pkg/deep appears as "deep".
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[0].path, QStringLiteral("deps/lib.mvx"));
    EXPECT_EQ(read[1].path, QStringLiteral("pkg/x.txt"));
    EXPECT_EQ(read[1].bytes, QByteArray("same folder name"));
    EXPECT_EQ(read[2].path, QStringLiteral("deep/er/b.mvx"));

    // Only folders without files: a valid archive with no entry.
    const QString empty = path(QStringLiteral("empty.7z"));
    ASSERT_TRUE(writeArchiveFromFiles({path(QStringLiteral("empty")), path(QStringLiteral("pkg/emptydir"))},
                                      empty, nullptr));
    const ToolRun test = runSevenZip({QStringLiteral("t"), empty});
    EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
    // Drops the three entries of the first archive, so that they cannot be mistaken for content of
    // this one.
    read.clear();
    ASSERT_TRUE(readWithLibarchive(empty, read, &error)) << error.toStdString();
    EXPECT_TRUE(read.isEmpty());

    // No folder at all, or a folder that does not exist: the same.
    ASSERT_TRUE(writeArchiveFromFiles({}, empty, nullptr));
    // Writes over the result of the call before, so the 7-Zip check that follows looks at the file
    // made for the missing folder.
    ASSERT_TRUE(writeArchiveFromFiles({path(QStringLiteral("nowhere"))}, empty, nullptr));
    EXPECT_EQ(runSevenZip({QStringLiteral("t"), empty}).exitCode, 0);
}

TEST_F(ArchiveFromFilesTest, FolderPathEndingWithSlashKeepsItsOwnName)
{
    // Cutting these paths at the last slash would give an empty name or "." as the top folder.
    for (const QString& folder : {QStringLiteral("deps/"), QStringLiteral("deps/."), QStringLiteral("deps//")}) {
        const QString archive = path(QStringLiteral("slash.7z"));
        ASSERT_TRUE(writeArchiveFromFiles({path(folder)}, archive, nullptr));
        QList<ReadEntry> read;
        QString error;
        ASSERT_TRUE(readWithLibarchive(archive, read, &error)) << error.toStdString();
        ASSERT_EQ(read.size(), 1);
        EXPECT_EQ(read[0].path, QStringLiteral("deps/lib.mvx")) << folder.toStdString();
    }
}

TEST_F(ArchiveFromFilesTest, AFileThatCannotBeReadFailsTheArchive)
{
    // An earlier archive stays as it is.
    const QString archive = path(QStringLiteral("out.7z"));
    put(QStringLiteral("out.7z"), QByteArray("earlier archive"));
    // The file disappears between the listing of its folder (which sets
    // the range to its six files) and its reading.
    Ptv::Core::ProgressTask task;
    bool removed = false;
    QObject::connect(&task, &Ptv::Core::ProgressTask::rangeChanged, [&](int, int maximum) {
        // deps comes first and has one file, so its range ends at 0; only pkg's six files give a
        // maximum of 5. Connected without a context object, the lambda runs inside the emitting
        // call, so the file is gone before the writer goes on.
        if (maximum == 5 && !removed) {
            removed = QFile::remove(path(QStringLiteral("pkg/deep/er/b.mvx")));
        }
    });
    EXPECT_FALSE(writeArchiveFromFiles({path(QStringLiteral("deps")), path(QStringLiteral("pkg"))}, archive, &task));
    // Shows that the deletion took place, so the failure above has the intended cause.
    EXPECT_TRUE(removed);
    QFile file(archive);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("earlier archive"));
}

TEST_F(ArchiveFromFilesTest, ArchiveInAMissingFolderFails)
{
    const QString archive = path(QStringLiteral("no/such/folder/x.7z"));
    EXPECT_FALSE(writeArchiveFromFiles({path(QStringLiteral("deps"))}, archive, nullptr));
    EXPECT_FALSE(QFileInfo::exists(archive));
}

TEST_F(ArchiveFromFilesTest, ProgressFollowsTheFilesOfEachFolder)
{
    Ptv::Core::ProgressTask task;
    QList<QPair<int, int>> ranges;
    QList<int> values;
    QObject::connect(&task, &Ptv::Core::ProgressTask::rangeChanged,
                     [&](int minimum, int maximum) { ranges.append({minimum, maximum}); });
    QObject::connect(&task, &Ptv::Core::ProgressTask::progressChanged, [&](int value) { values.append(value); });

    // Starting from 7 makes the reset to 0 by the first folder a visible change; the clear then
    // drops the announcement of the 7 itself.
    task.setValue(7);
    values.clear();
    // deep-none is never created and stands for a folder without files. The file below pkg/deep is
    // packed twice, once for that folder and again as one of pkg's six.
    ASSERT_TRUE(writeArchiveFromFiles({path(QStringLiteral("deep-none")), path(QStringLiteral("pkg/deep")),
                                       path(QStringLiteral("pkg"))},
                                      path(QStringLiteral("p.7z")), &task));
    // A folder without files leaves the range alone and sets the value to 0;
    // pkg/deep has 1 file (range 0..0), pkg 6 files (range 0..5, values 0..5).
    EXPECT_EQ(ranges, (QList<QPair<int, int>>{{0, 0}, {0, 5}}));
    // A single 0 is expected for all three folders: after the first reset, pkg/deep and the first
    // step of pkg leave the value at 0, which is not announced again.
    EXPECT_EQ(values, (QList<int>{0, 1, 2, 3, 4, 5}));
}
