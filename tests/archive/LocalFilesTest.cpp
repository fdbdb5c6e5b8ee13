// The archive of local files serves regular files and folders only: a FIFO
// would block the open, a device would never end.
#include "archive/ArchiveManager.h"
#include "archive/DefaultArchive.h"

#include "ArchiveTestTools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QTemporaryDir>
#include <QUrl>

#include <sys/stat.h>

using namespace Ptv::Archive;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own directory, which m_dir
// deletes with everything in it once the test ends.
class LocalFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion here also skips the test body, so no test runs on a half-filled
        // directory.
        ASSERT_TRUE(m_dir.isValid());
        QFile file(path(QStringLiteral("plain.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write("bytes"), 5);
        file.close();
        ASSERT_TRUE(QFile::link(path(QStringLiteral("plain.png")), path(QStringLiteral("link.png"))));
        // mkfifo takes a native path, so the name goes through QFile::encodeName, and it returns 0
        // on success.
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe.png"))).constData(), 0600), 0);
        ASSERT_TRUE(QFile::link(path(QStringLiteral("pipe.png")), path(QStringLiteral("pipelink.png"))));
        // Reading /dev/zero never reaches an end, so a readAll through this link would not return.
        ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.png"))));
    }

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString fileUrl(const QString& name) const { return QUrl::fromLocalFile(path(name)).toString(); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(LocalFilesTest, RegularFilesAndLinksToThemAreServed)
{
    ArchiveManager manager;
    for (const QString& name : {QStringLiteral("plain.png"), QStringLiteral("link.png")}) {
        SCOPED_TRACE(name.toStdString());
        const auto info = manager.getArchive(fileUrl(name), ArchiveManager::ServeLocalFiles);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->isFile);
        // The link must yield the bytes of its target, which shows that links are followed rather
        // than refused outright.
        const auto device = manager.getDevice(fileUrl(name), ArchiveManager::ServeLocalFiles);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->readAll(), QByteArray("bytes"));
    }
}

// The cases are a FIFO, a link to it, a link to a device, a device named directly and a file that
// was never created. The last sets the standard: the others must give the same null or false
// answers. No process writes to the FIFO, so code that opened it for reading in blocking mode
// would hang this test instead of failing it.
TEST_F(LocalFilesTest, OtherFilesAreServedAsMissingOnes)
{
    ArchiveManager manager;
    DefaultArchive archive;
    for (const QString& url : {fileUrl(QStringLiteral("pipe.png")), fileUrl(QStringLiteral("pipelink.png")),
                               fileUrl(QStringLiteral("zero.png")), QStringLiteral("file:///dev/null"),
                               fileUrl(QStringLiteral("missing.png"))}) {
        SCOPED_TRACE(url.toStdString());
        EXPECT_EQ(archive.fileInfo(url), nullptr);
        EXPECT_EQ(archive.openDevice(url), nullptr);
        EXPECT_EQ(manager.getArchive(url, ArchiveManager::ServeLocalFiles), nullptr);
        EXPECT_EQ(manager.getDevice(url, ArchiveManager::ServeLocalFiles), nullptr);
        EXPECT_FALSE(manager.exists(url, ArchiveManager::ServeLocalFiles));
    }
}
