// The guarded folder of an export: copies and moves that never replace a
// file, refusal of files that are not regular, and the resolved form of
// paths through links.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "mvxdatacontrol/io/ExportFolder.h"

using Ptv::MVXDataControl::ExportFolder;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

TEST(ExportFolder, CopiesAndMovesNeverReplaceAFile)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("source.7z");
    const QString taken = dir.filePath("taken.7z");
    const QString free = dir.filePath("free.7z");
    writeAll(source, "archive");
    writeAll(taken, "earlier");

    QString error;
    EXPECT_FALSE(ExportFolder::copyFile(source, taken, &error));
    EXPECT_TRUE(error.contains("exists already")) << error.toStdString();
    EXPECT_FALSE(ExportFolder::moveFile(source, taken, &error));
    EXPECT_EQ(readAll(taken), "earlier");
    EXPECT_EQ(readAll(source), "archive");

    EXPECT_TRUE(ExportFolder::moveFile(source, free, &error)) << error.toStdString();
    EXPECT_EQ(readAll(free), "archive");
    EXPECT_FALSE(QFileInfo::exists(source));

    // A FIFO would block a copy for ever; a missing source is named.
    const QString fifo = dir.filePath("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(ExportFolder::copyFile(fifo, dir.filePath("copy.png"), &error));
    EXPECT_TRUE(error.contains("is not a regular file")) << error.toStdString();
    EXPECT_FALSE(ExportFolder::copyFile(dir.filePath("missing.png"), dir.filePath("copy.png"), &error));
    EXPECT_TRUE(error.contains("does not exist")) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("copy.png")));
}

TEST(ExportFolder, ResolvedPathsFollowLinksAndKeepMissingParts)
{
    QTemporaryDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(real).mkpath("target/sub"));
    ASSERT_TRUE(QFile::link(real + "/target", real + "/link"));
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/link/sub"), real + "/target/sub");
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/link/new/deeper"), real + "/target/new/deeper");
    EXPECT_EQ(ExportFolder::resolvedPath(real + "/link/../target/./sub"), real + "/target/sub");
    EXPECT_TRUE(ExportFolder::contains(real + "/target", ExportFolder::resolvedPath(real + "/link/x.mvx")));
    EXPECT_FALSE(ExportFolder::contains(real + "/target", real + "/targets/x.mvx"));

    // A marker that names paths outside the folder takes nothing away.
    const QString folder = real + "/export";
    ASSERT_TRUE(QDir().mkpath(folder));
    writeAll(real + "/outside.txt", "mine");
    writeAll(folder + "/" + ExportFolder::markerFileName(),
             "kestrune export 1\n../outside.txt\n" + QFile::encodeName(real) + "/outside.txt\nold.mvx\n");
    writeAll(folder + "/old.mvx", "old");
    ExportFolder exportFolder(folder);
    QString error;
    ASSERT_TRUE(exportFolder.prepare({"new.mvx"}, &error)) << error.toStdString();
    EXPECT_EQ(readAll(real + "/outside.txt"), "mine");
    EXPECT_FALSE(QFileInfo::exists(folder + "/old.mvx"));
    EXPECT_EQ(readAll(folder + "/" + ExportFolder::markerFileName()), "kestrune export 1\nnew.mvx\n");
}
