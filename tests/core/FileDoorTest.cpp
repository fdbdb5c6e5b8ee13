// The file door: reading takes regular files only (a FIFO or a device is
// refused without blocking) within the caller's bound; saving writes a
// temporary file beside the target, created exclusively, and renames it over
// a regular target (a link's file, not the link) only once every byte is on
// disk; a failed save leaves the target whole and nothing beside it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include "core/AdvisoryLock.h"
#include "core/FileDoor.h"
#include "core/FileDoorQt.h"
#include "core/FileLock.h"
#include "core/FileReadDevice.h"
#include "core/FileSaveDevice.h"
#include "core/FileTree.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"
#include "support/FileDoorTools.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace Ptv::Core;

namespace {

constexpr auto FileDoorPatience = std::chrono::seconds(10);

class FileDoorTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    std::string path(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)).toStdString(); }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }
    void put(const std::string& name, const QByteArray& bytes) const
    {
        ASSERT_TRUE(TestSupport::writeFile(qpath(name), bytes));
    }
    QByteArray bytesOf(const std::string& name) const { return TestSupport::readFile(qpath(name)); }
    void link(const std::string& target, const std::string& name) const
    {
        ASSERT_EQ(::symlink(target.c_str(), path(name).c_str()), 0);
    }
    void fifo(const std::string& name) const { ASSERT_TRUE(TestSupport::makeFifo(path(name))); }
    /// The names in the folder, hidden ones included, sorted.
    QStringList entries() const
    {
        return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                            QDir::Name);
    }

    QTemporaryDir m_dir;
};

} // namespace

// What reading refuses, named directly or through a link, without waiting
// for a writer; what it takes, links followed.
TEST_F(FileDoorTest, ReadingTakesRegularFilesOnly)
{
    put("text", "the text");
    link(path("text"), "link");
    fifo("pipe");
    link(path("pipe"), "link-to-pipe");
    link(path("none"), "dangling");
    std::string bytes;
    std::string reason;
    for (const char* name : {"text", "link"}) {
        EXPECT_TRUE(FileDoor::readFile(path(name), 100, bytes, reason)) << name << ": " << reason;
        EXPECT_EQ(bytes, "the text") << name;
    }
    const struct
    {
        const char* what;
        std::string path;
        const char* reason;
    } refused[] = {{"a FIFO", path("pipe"), "is not a regular file"},
                   {"a link to a FIFO", path("link-to-pipe"), "is not a regular file"},
                   {"a device that never ends", "/dev/zero", "is not a regular file"},
                   {"a folder", m_dir.path().toStdString(), "is not a regular file"},
                   {"nothing", path("none"), "cannot be read: No such file or directory"},
                   {"a link to nothing", path("dangling"), "cannot be read: No such file or directory"}};
    for (const auto& c : refused) {
        bool read = true;
        EXPECT_TRUE(TestSupport::returnsWithin([&] { read = FileDoor::readFile(c.path, 100, bytes, reason); },
                                               FileDoorPatience, [&] { TestSupport::releaseFifo(path("pipe")); }))
            << c.what << " blocked the read";
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(reason, "'" + c.path + "' " + c.reason) << c.what;
    }
}

// The caller's bound holds: a file of more bytes is refused before anything
// is allocated for it, one of exactly as many is read.
TEST_F(FileDoorTest, ReadingIsBounded)
{
    put("ten", "0123456789");
    std::string bytes = "left";
    std::string reason;
    EXPECT_FALSE(FileDoor::readFile(path("ten"), 9, bytes, reason));
    EXPECT_EQ(reason, "'" + path("ten") + "' holds more than 9 bytes");
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(FileDoor::readFile(path("ten"), 10, bytes, reason));
    EXPECT_EQ(bytes, "0123456789");

    QByteArray array;
    QString error;
    EXPECT_FALSE(FileDoorQt::readFile(qpath("ten"), 9, array, &error));
    EXPECT_TRUE(error.contains("holds more than 9 bytes")) << error.toStdString();
    EXPECT_TRUE(FileDoorQt::readFile(qpath("ten"), 10, array, &error));
    EXPECT_EQ(array, "0123456789");
}

// A file read whole keeps no room it does not fill: an archive of many
// small files holds each one's bytes, not a chunk for each; and a file
// that grew since it was opened is read whole.
TEST_F(FileDoorTest, AFileReadWholeHoldsItsBytesAndNoMore)
{
    for (const qsizetype size : {qsizetype(0), qsizetype(1), qsizetype(100), qsizetype(70000)}) {
        put("small", QByteArray(size, 'x'));
        QByteArray array;
        QString error;
        ASSERT_TRUE(FileDoorQt::readFile(qpath("small"), 1 << 20, array, &error)) << error.toStdString();
        EXPECT_EQ(array.size(), size);
        EXPECT_LT(array.capacity(), 2 * size + 4096) << size << " bytes read";
    }
    put("growing", "0123");
    InputFile file;
    std::string reason;
    ASSERT_TRUE(file.open(path("growing"), reason)) << reason;
    {
        QFile more(qpath("growing"));
        ASSERT_TRUE(more.open(QIODevice::Append));
        ASSERT_EQ(more.write("456789"), 6);
    }
    std::string bytes;
    EXPECT_EQ(file.readAll(1 << 20, bytes, reason), InputFile::Whole::Read) << reason;
    EXPECT_EQ(bytes, "0123456789");
}

// An input file read by lines, in blocks and at offsets.
TEST_F(FileDoorTest, InputFileReadsLinesBlocksAndOffsets)
{
    put("lines", "one\ntwo\nthree");
    InputFile file;
    std::string reason;
    ASSERT_TRUE(file.open(path("lines"), reason)) << reason;
    EXPECT_EQ(file.size(), 13u);
    std::string line;
    EXPECT_EQ(file.readLine(10, line), InputFile::Line::Read);
    EXPECT_EQ(line, "one");
    char at[3] = {};
    EXPECT_EQ(file.readAt(4, at, 3), 3);
    EXPECT_EQ(std::string(at, 3), "two");
    std::string rest;
    EXPECT_EQ(file.readAll(100, rest, reason), InputFile::Whole::Read);
    EXPECT_EQ(rest, "two\nthree");
    EXPECT_EQ(file.readLine(10, line), InputFile::Line::End);

    ASSERT_TRUE(file.open(path("lines"), reason));
    EXPECT_EQ(file.readLine(2, line), InputFile::Line::TooLong);
}

// A save replaces a regular file (keeping its permissions) or makes a new
// one, and leaves nothing beside it; through a link, the file it names is
// replaced and the link stays.
TEST_F(FileDoorTest, SavingReplacesRegularFilesAndTheFilesLinksName)
{
    std::string reason;
    EXPECT_TRUE(FileDoor::writeFile(path("new"), "fresh", reason)) << reason;
    EXPECT_EQ(bytesOf("new"), "fresh");

    put("old", "earlier");
    ASSERT_EQ(::chmod(path("old").c_str(), 0640), 0);
    EXPECT_TRUE(FileDoor::writeFile(path("old"), "later", reason)) << reason;
    EXPECT_EQ(bytesOf("old"), "later");
    struct stat status {};
    ASSERT_EQ(::stat(path("old").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    link("old", "link");
    EXPECT_TRUE(FileDoor::writeFile(path("link"), "through", reason)) << reason;
    EXPECT_TRUE(QFileInfo(qpath("link")).isSymLink());
    EXPECT_EQ(bytesOf("old"), "through");

    // A link to nothing: the file is made where it points.
    link("made", "dangling");
    EXPECT_TRUE(FileDoor::writeFile(path("dangling"), "made", reason)) << reason;
    EXPECT_TRUE(QFileInfo(qpath("dangling")).isSymLink());
    EXPECT_EQ(bytesOf("made"), "made");
    EXPECT_EQ(entries(), QStringList({"dangling", "link", "made", "new", "old"}));
}

// What a save refuses, named directly or through a link, without waiting
// for a reader, replacing nothing and leaving nothing beside it.
TEST_F(FileDoorTest, SavingRefusesWhatIsNoRegularFile)
{
    fifo("pipe");
    link(path("pipe"), "link-to-pipe");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    link(path("folder"), "link-to-folder");
    const struct
    {
        const char* what;
        std::string path;
        std::string reason;
    } refused[] = {{"a FIFO", path("pipe"), "'" + path("pipe") + "' is not a regular file"},
                   {"a link to a FIFO", path("link-to-pipe"), "'" + path("link-to-pipe") + "' is not a regular file"},
                   {"a folder", path("folder"), "'" + path("folder") + "' is not a regular file"},
                   {"a link to a folder", path("link-to-folder"),
                    "'" + path("link-to-folder") + "' is not a regular file"},
                   {"a device", "/dev/null", "'/dev/null' is not a regular file"},
                   {"a missing folder", path("none/file"), "the folder of '" + path("none/file") + "' does not exist"},
                   {"a path that names no file", path("folder") + "/..", "'" + path("folder") + "/..' names no file"}};
    for (const auto& c : refused) {
        bool saved = true;
        std::string reason;
        EXPECT_TRUE(TestSupport::returnsWithin([&] { saved = FileDoor::writeFile(c.path, "bytes", reason); },
                                               FileDoorPatience, [&] { TestSupport::releaseFifo(path("pipe")); }))
            << c.what << " blocked the save";
        EXPECT_FALSE(saved) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
    EXPECT_TRUE(TestSupport::isFifo(path("pipe")));
    EXPECT_TRUE(QFileInfo(qpath("folder")).isDir());
    EXPECT_EQ(entries(), QStringList({"folder", "link-to-folder", "link-to-pipe", "pipe"}));
    EXPECT_TRUE(QDir(qpath("folder")).isEmpty());
}

// A file-size limit cuts the temporary file short: the save fails with the
// system's reason, the earlier file stays whole and the temporary file goes.
// Both the small writes a writer gathers and a block larger than the buffer.
TEST_F(FileDoorTest, ASaveCutShortLeavesTheEarlierFile)
{
    const QByteArray earlier(10000, 'e');
    put("target", earlier);
    for (const std::size_t piece : {std::size_t(100), std::size_t(1) << 20}) {
        OutputFile file;
        std::string reason;
        ASSERT_TRUE(file.open(path("target"), reason)) << reason;
        bool written = true;
        {
            const TestSupport::FileSizeLimit limit(4096);
            const std::string bytes(piece, 'n');
            for (int i = 0; i < 200 && written; ++i)
                written = file.write(bytes);
            if (written)
                written = file.commit(reason);
            else
                EXPECT_FALSE(file.commit(reason)) << "a failed write sticks";
        }
        EXPECT_FALSE(written) << piece;
        EXPECT_NE(reason.find("File too large"), std::string::npos) << reason;
        EXPECT_EQ(bytesOf("target"), earlier) << piece;
        EXPECT_EQ(entries(), QStringList({"target"})) << piece;
    }
}

// The temporary file (where the new file has a name) is new, in the
// target's folder (the file a link names) and private to its save;
// abandoning the save removes it.
TEST_F(FileDoorTest, TheTemporaryFileIsMadeExclusivelyBesideTheTarget)
{
    OutputFile::setUnnamedFiles(false);
    const std::shared_ptr<void> restore(nullptr, [](void*) { OutputFile::setUnnamedFiles(true); });
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    put("real/target", "earlier");
    link(path("real/target"), "link");
    OutputFile first;
    OutputFile second;
    std::string reason;
    ASSERT_TRUE(first.open(path("link"), reason)) << reason;
    ASSERT_TRUE(second.open(path("link"), reason)) << reason;
    EXPECT_EQ(first.target(), QFileInfo(qpath("real/target")).canonicalFilePath().toStdString());
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    for (const OutputFile* file : {&first, &second}) {
        const QFileInfo temporary(QString::fromStdString(file->temporaryPath()));
        EXPECT_EQ(temporary.absolutePath(), QFileInfo(qpath("real")).canonicalFilePath());
        EXPECT_TRUE(temporary.isFile() && !temporary.isSymLink());
    }
    EXPECT_TRUE(first.write("first"));
    EXPECT_TRUE(first.commit(reason)) << reason;
    second.discard();
    EXPECT_EQ(bytesOf("real/target"), "first");
    EXPECT_EQ(QDir(qpath("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"target"}));
    {
        OutputFile abandoned;
        ASSERT_TRUE(abandoned.open(path("real/target"), reason));
        EXPECT_TRUE(abandoned.write("never"));
    }
    EXPECT_EQ(bytesOf("real/target"), "first");
    EXPECT_EQ(QDir(qpath("real")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"target"}));
}

// What appears at the target while a save is written: a FIFO where nothing
// was is not replaced; with `Keep`, a file is not either.
TEST_F(FileDoorTest, WhatAppearsAtTheTargetMeanwhileIsNotReplacedUnseen)
{
    std::string reason;
    {
        OutputFile file;
        ASSERT_TRUE(file.open(path("target"), reason)) << reason;
        EXPECT_TRUE(file.write("bytes"));
        fifo("target");
        EXPECT_FALSE(file.commit(reason));
        EXPECT_EQ(reason, "'" + path("target") + "' is not a regular file");
        EXPECT_TRUE(TestSupport::isFifo(path("target")));
    }
    {
        OutputFile file;
        ASSERT_TRUE(file.open(path("kept"), reason, FileDoor::Existing::Keep)) << reason;
        EXPECT_TRUE(file.write("bytes"));
        put("kept", "theirs");
        EXPECT_FALSE(file.commit(reason));
        EXPECT_EQ(reason, "'" + path("kept") + "' exists already");
        EXPECT_EQ(bytesOf("kept"), "theirs");
    }
    EXPECT_EQ(entries(), QStringList({"kept", "target"}));
}

// Writes at a position overwrite what they cover; the size is the furthest
// byte written.
TEST_F(FileDoorTest, AnOutputFileSeeksAndOverwrites)
{
    OutputFile file;
    std::string reason;
    ASSERT_TRUE(file.open(path("sought"), reason)) << reason;
    EXPECT_TRUE(file.write("abcdef"));
    EXPECT_TRUE(file.seek(2));
    EXPECT_TRUE(file.write("XY"));
    EXPECT_EQ(file.position(), 4u);
    EXPECT_EQ(file.size(), 6u);
    EXPECT_TRUE(file.commit(reason)) << reason;
    EXPECT_EQ(bytesOf("sought"), "abXYef");
}

// A copy keeps the source's bytes and permissions; with `Keep` it replaces
// nothing, a link to nothing included; a FIFO source is refused at once.
TEST_F(FileDoorTest, CopiesKeepOrReplaceAndReadRegularFilesOnly)
{
    const QByteArray large(3 << 20, 'l');
    put("source", large);
    ASSERT_EQ(::chmod(path("source").c_str(), 0750), 0);
    std::string reason;
    EXPECT_TRUE(FileDoor::copyFile(path("source"), path("copy"), FileDoor::Existing::Keep, reason)) << reason;
    EXPECT_EQ(bytesOf("copy"), large);
    struct stat status {};
    ASSERT_EQ(::stat(path("copy").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0750u);

    put("other", "other");
    EXPECT_FALSE(FileDoor::copyFile(path("other"), path("copy"), FileDoor::Existing::Keep, reason));
    EXPECT_EQ(reason, "'" + path("copy") + "' exists already");
    EXPECT_EQ(bytesOf("copy"), large);
    link("nowhere", "dangling");
    EXPECT_FALSE(FileDoor::copyFile(path("other"), path("dangling"), FileDoor::Existing::Keep, reason));
    EXPECT_FALSE(QFileInfo::exists(qpath("nowhere")));
    EXPECT_TRUE(FileDoor::copyFile(path("other"), path("copy"), FileDoor::Existing::Replace, reason)) << reason;
    EXPECT_EQ(bytesOf("copy"), "other");

    fifo("pipe");
    bool copied = true;
    EXPECT_TRUE(TestSupport::returnsWithin(
        [&] { copied = FileDoor::copyFile(path("pipe"), path("from-pipe"), FileDoor::Existing::Keep, reason); },
        FileDoorPatience, [&] { TestSupport::releaseFifo(path("pipe")); }));
    EXPECT_FALSE(copied);
    EXPECT_FALSE(QFileInfo::exists(qpath("from-pipe")));
}

// Removal takes a file or a link itself, never a folder or what a link names.
TEST_F(FileDoorTest, RemovalTakesFilesAndLinksThemselves)
{
    put("file", "x");
    link(path("file"), "link");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("folder"));
    EXPECT_TRUE(FileDoor::removeFile(path("link")));
    EXPECT_EQ(bytesOf("file"), "x");
    EXPECT_TRUE(FileDoor::removeFile(path("file")));
    EXPECT_TRUE(FileDoor::removeFile(path("file"))) << "nothing there afterwards";
    EXPECT_FALSE(FileDoor::removeFile(path("folder")));
    EXPECT_TRUE(QFileInfo(qpath("folder")).isDir());
}

// The kinds a path names, and which of them a save may replace.
TEST_F(FileDoorTest, KindsAndSaveTargets)
{
    put("file", "x");
    fifo("pipe");
    link(path("pipe"), "link-to-pipe");
    link(path("file"), "link-to-file");
    link(path("none"), "dangling");
    const struct
    {
        std::string path;
        FileDoor::Kind kind;
        bool saveTarget;
    } cases[] = {{path("file"), FileDoor::Kind::Regular, true},
                 {path("link-to-file"), FileDoor::Kind::Regular, true},
                 {path("none"), FileDoor::Kind::Missing, true},
                 {path("dangling"), FileDoor::Kind::Missing, true},
                 {path("pipe"), FileDoor::Kind::Other, false},
                 {path("link-to-pipe"), FileDoor::Kind::Other, false},
                 {"/dev/null", FileDoor::Kind::Other, false},
                 {m_dir.path().toStdString(), FileDoor::Kind::Folder, false},
                 {"", FileDoor::Kind::Missing, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(FileDoor::kindOf(c.path), c.kind) << c.path;
        EXPECT_EQ(FileDoor::isSaveTarget(c.path), c.saveTarget) << c.path;
    }
}

// Every name of one file gives one lock file, beside the file the names
// resolve to.
TEST_F(FileDoorTest, TheLockOfAFileIsKeyedByItsResolvedPath)
{
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("real"));
    put("real/out.mvx", "x");
    link(path("real/out.mvx"), "link.mvx");
    link(path("real"), "folder-link");
    const QString expected = QFileInfo(qpath("real")).canonicalFilePath() + "/.out.mvx.lock";
    for (const char* name : {"real/out.mvx", "link.mvx", "folder-link/out.mvx", "real/../real/out.mvx"})
        EXPECT_EQ(AdvisoryLock::lockFilePathOf(qpath(name)), expected) << name;
    EXPECT_TRUE(AdvisoryLock::lockFilePathOf(qpath("none/out.mvx")).isEmpty());

    AdvisoryLock lock(AdvisoryLock::lockFilePathOf(qpath("link.mvx")));
    EXPECT_TRUE(lock.isLocked()) << lock.errorString().toStdString();
    EXPECT_TRUE(QFileInfo(expected).isFile());
}

// The device of readers that take a QIODevice: refuses a FIFO at once, reads
// at positions, lines and in text mode as a QFile does, and fails a read
// that would pass its bound.
TEST_F(FileDoorTest, TheReadDeviceReadsRegularFilesWithinItsBound)
{
    put("lines", "one\r\ntwo\nthree");
    FileReadDevice device(qpath("lines"), 100);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly)) << device.errorString().toStdString();
    EXPECT_EQ(device.size(), 14);
    EXPECT_EQ(device.readLine(), "one\r\n");
    EXPECT_EQ(device.read(3), "two");
    EXPECT_TRUE(device.seek(1));
    EXPECT_EQ(device.read(2), "ne");
    EXPECT_TRUE(device.seek(0));
    EXPECT_EQ(device.readAll(), "one\r\ntwo\nthree");
    EXPECT_TRUE(device.atEnd());
    device.close();

    QFile file(qpath("lines"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    ASSERT_TRUE(device.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(device.readAll(), file.readAll());
    device.close();

    FileReadDevice small(qpath("lines"), 13);
    EXPECT_FALSE(small.open(QIODevice::ReadOnly));
    EXPECT_TRUE(small.errorString().contains("holds more than 13 bytes")) << small.errorString().toStdString();

    fifo("pipe");
    FileReadDevice pipe(qpath("pipe"), 100);
    bool opened = true;
    EXPECT_TRUE(TestSupport::returnsWithin([&] { opened = pipe.open(QIODevice::ReadOnly); }, FileDoorPatience,
                                           [&] { TestSupport::releaseFifo(path("pipe")); }));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(pipe.errorString().contains("is not a regular file"));
    EXPECT_FALSE(device.open(QIODevice::ReadWrite));
}

// A file that grows past the bound after it was opened fails the read that
// reaches the bound instead of handing more.
TEST_F(FileDoorTest, TheReadDeviceFailsAReadPastItsBound)
{
    put("growing", "12345");
    FileReadDevice device(qpath("growing"), 8);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    {
        QFile more(qpath("growing"));
        ASSERT_TRUE(more.open(QIODevice::Append));
        ASSERT_EQ(more.write("6789abc"), 7);
    }
    EXPECT_EQ(device.read(8), "12345678");
    char next = 0;
    EXPECT_EQ(device.read(&next, 1), -1);
    EXPECT_TRUE(device.errorString().contains("holds more than 8 bytes"));
}

// The device of writers that take a QIODevice: the XML writer fills it, the
// commit replaces the target; a device closed without a commit, or one whose
// bytes did not all reach the disk, leaves the earlier file.
TEST_F(FileDoorTest, TheSaveDeviceCommitsOnlyWholeFiles)
{
    put("doc.xml", "earlier");
    {
        FileSaveDevice device(qpath("doc.xml"));
        ASSERT_TRUE(device.open(QIODevice::WriteOnly)) << device.errorString().toStdString();
        QXmlStreamWriter writer(&device);
        writer.writeStartDocument();
        writer.writeTextElement("a", "b");
        writer.writeEndDocument();
        EXPECT_EQ(bytesOf("doc.xml"), "earlier") << "nothing reaches the target before the commit";
        EXPECT_TRUE(device.commit()) << device.errorString().toStdString();
        EXPECT_FALSE(device.isOpen());
    }
    const QByteArray written = bytesOf("doc.xml");
    EXPECT_TRUE(written.contains("<a>b</a>")) << written.toStdString();
    {
        FileSaveDevice device(qpath("doc.xml"));
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        EXPECT_EQ(device.write("dropped"), 7);
        device.close();
        EXPECT_FALSE(device.commit());
    }
    EXPECT_EQ(bytesOf("doc.xml"), written);
    {
        FileSaveDevice device(qpath("doc.xml"));
        ASSERT_TRUE(device.open(QIODevice::WriteOnly));
        const TestSupport::FileSizeLimit limit(4096);
        const QByteArray block(1000, 'x');
        for (int i = 0; i < 100; ++i)
            device.write(block);
        EXPECT_FALSE(device.commit());
        EXPECT_TRUE(device.errorString().contains("File too large")) << device.errorString().toStdString();
    }
    EXPECT_EQ(bytesOf("doc.xml"), written);
    EXPECT_EQ(entries(), QStringList({"doc.xml"}));

    fifo("pipe");
    FileSaveDevice pipe(qpath("pipe"));
    EXPECT_FALSE(pipe.open(QIODevice::WriteOnly));
    EXPECT_TRUE(pipe.errorString().contains("is not a regular file"));
    EXPECT_TRUE(TestSupport::isFifo(path("pipe")));

    // Seeking back, as image writers do to patch a header.
    FileSaveDevice patched(qpath("patched"));
    ASSERT_TRUE(patched.open(QIODevice::WriteOnly));
    EXPECT_EQ(patched.write("0000body"), 8);
    EXPECT_TRUE(patched.seek(0));
    EXPECT_EQ(patched.write("HEAD"), 4);
    EXPECT_EQ(patched.size(), 8);
    EXPECT_TRUE(patched.commit());
    EXPECT_EQ(bytesOf("patched"), "HEADbody");
}

// Appending grows a regular file record by record; a FIFO is refused
// without waiting for a reader, and a record cut short by a file-size limit
// is taken back.
TEST_F(FileDoorTest, AppendingTakesRegularFilesAndWholeRecords)
{
    std::string reason;
    EXPECT_TRUE(FileDoor::appendFile(path("log"), "one\n", reason)) << reason;
    EXPECT_TRUE(FileDoor::appendFile(path("log"), "two\n", reason)) << reason;
    EXPECT_EQ(bytesOf("log"), "one\ntwo\n");
    {
        const TestSupport::FileSizeLimit limit(12);
        EXPECT_FALSE(FileDoor::appendFile(path("log"), "a record too long\n", reason));
    }
    EXPECT_EQ(bytesOf("log"), "one\ntwo\n");

    fifo("pipe");
    bool appended = true;
    EXPECT_TRUE(TestSupport::returnsWithin([&] { appended = FileDoor::appendFile(path("pipe"), "x", reason); },
                                           FileDoorPatience, [&] { TestSupport::releaseFifo(path("pipe")); }));
    EXPECT_FALSE(appended);
    EXPECT_TRUE(TestSupport::isFifo(path("pipe")));
}

// Appending refuses a file the user may not write with the reason a save
// gives, and leaves it as it is; for the super-user, whom the system lets
// write any file, a file none of whose write bits is set is such a file.
TEST_F(FileDoorTest, AppendingRefusesAReadOnlyFileAsASaveDoes)
{
    put("log", "kept\n");
    ASSERT_EQ(::chmod(path("log").c_str(), 0444), 0);
    std::string saved;
    EXPECT_FALSE(FileDoor::writeFile(path("log"), "new\n", saved));
    std::string appended;
    EXPECT_FALSE(FileDoor::appendFile(path("log"), "more\n", appended));
    EXPECT_EQ(appended, "cannot write '" + path("log") + "': it is read-only");
    EXPECT_EQ(appended, saved);
    QString error;
    EXPECT_FALSE(FileDoorQt::appendFile(qpath("log"), "more\n", &error));
    EXPECT_EQ(error.toStdString(), appended);
    EXPECT_EQ(bytesOf("log"), "kept\n");

    // Writable by its group only, it takes records from whoever may.
    ASSERT_EQ(::chmod(path("log").c_str(), 0464), 0);
    if (::geteuid() == 0) {
        EXPECT_TRUE(FileDoor::appendFile(path("log"), "more\n", appended)) << appended;
        EXPECT_EQ(bytesOf("log"), "kept\nmore\n");
    }
    EXPECT_EQ(entries(), QStringList({"log"}));
}

// A file the user may write by its bits, refused for another cause (here:
// the rights the file system checks are another user's than the ones the
// bits are read for), is not called read-only: the reason is the system's,
// as a save gives it.
TEST_F(FileDoorTest, AppendingCallsAFileReadOnlyOnlyWhereItsBitsRefuse)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user may check files as another user";
    put("log", "kept\n");
    ASSERT_EQ(::chmod(path("log").c_str(), 0644), 0);
    ASSERT_EQ(::chmod(m_dir.path().toLocal8Bit().constData(), 0755), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        // The rights of nobody for the file system, the super-user's for the
        // bits.
        ::setfsgid(65534);
        ::setfsuid(65534);
        std::string appended;
        const bool ok = FileDoor::appendFile(path("log"), "more\n", appended);
        ::_exit(!ok && appended == "cannot write '" + path("log") + "': " + std::strerror(EACCES) ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(bytesOf("log"), "kept\n");
}

// Two processes append to one log, and every record of one of them fails
// part way (a file-size limit, as a full disk): the cut back of a failed
// record takes only its own bytes, never the other's records written
// meanwhile.
TEST_F(FileDoorTest, AFailedAppendNeverCutsAnotherAppendersRecords)
{
    put("log", "");
    int done[2];
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(done[1]);
        ::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::fcntl(done[0], F_SETFL, O_NONBLOCK);
        const std::string record(128 * 1024, 'x');
        bool failed = true;
        char byte = 0;
        // Until the parent has appended all its records (the pipe's end).
        while (::read(done[0], &byte, 1) < 0 && errno == EAGAIN) {
            std::string reason;
            failed = !FileDoor::appendFile(path("log"), record, reason) && failed;
        }
        ::_exit(failed ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    ::close(done[0]);
    std::string expected;
    bool appended = true;
    for (int i = 0; i < 1000; ++i) {
        const std::string record = "record " + std::to_string(i) + "\n";
        std::string reason;
        appended = FileDoor::appendFile(path("log"), record, reason) && appended;
        expected += record;
    }
    ::close(done[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an append of the limited process went through";
    EXPECT_TRUE(appended);
    const QByteArray log = bytesOf("log");
    EXPECT_EQ(log.count('\n'), 1000) << "records answered true are lost";
    EXPECT_TRUE(log == QByteArray::fromStdString(expected)) << "the log is not the records appended, in their order";
}

// A move takes the entry itself (a link stays a link) and never replaces
// what is at the target.
TEST_F(FileDoorTest, MovesNeverReplace)
{
    put("file", "moved");
    put("taken", "theirs");
    link(path("taken"), "link");
    std::string reason;
    EXPECT_FALSE(FileDoor::moveFile(path("file"), path("taken"), reason));
    EXPECT_EQ(reason, "'" + path("taken") + "' exists already");
    EXPECT_EQ(bytesOf("taken"), "theirs");
    EXPECT_TRUE(FileDoor::moveFile(path("file"), path("elsewhere"), reason)) << reason;
    EXPECT_EQ(bytesOf("elsewhere"), "moved");
    EXPECT_TRUE(FileDoor::moveFile(path("link"), path("moved-link"), reason)) << reason;
    EXPECT_TRUE(QFileInfo(qpath("moved-link")).isSymLink());
    EXPECT_FALSE(FileDoor::moveFile(path("none"), path("other"), reason));
}

// A second name keeps the contents a save then replaces; renaming back puts
// them over a regular target, never over a FIFO.
TEST_F(FileDoorTest, SecondNamesAndRenamesOverTargets)
{
    put("settings", "earlier");
    std::string reason;
    EXPECT_TRUE(FileDoor::addName(path("settings"), path("kept"), reason)) << reason;
    EXPECT_FALSE(FileDoor::addName(path("settings"), path("kept"), reason));
    EXPECT_TRUE(FileDoor::writeFile(path("settings"), "later", reason));
    EXPECT_EQ(bytesOf("kept"), "earlier");
    EXPECT_TRUE(FileDoor::renameOver(path("kept"), path("settings"), reason)) << reason;
    EXPECT_EQ(bytesOf("settings"), "earlier");
    EXPECT_FALSE(QFileInfo::exists(qpath("kept")));

    fifo("pipe");
    put("other", "other");
    EXPECT_FALSE(FileDoor::renameOver(path("other"), path("pipe"), reason));
    EXPECT_TRUE(TestSupport::isFifo(path("pipe")));
    EXPECT_EQ(bytesOf("other"), "other");
}

// Appenders take their turns by a lock of their own: a lock of the process
// that guards the file (a program's lock of its output, a library user's)
// keeps no append waiting, the appending thread's own included.
TEST_F(FileDoorTest, AnAppendNeverWaitsForALockThatGuardsItsFile)
{
    put("log", "first\n");
    std::string reason;
    std::string lockFile;
    ASSERT_TRUE(FileLock::lockFileOf(path("log"), lockFile, reason)) << reason;
    auto lock = std::make_unique<FileLock>(lockFile, std::function<void()>{}, path("log"));
    ASSERT_TRUE(lock->isLocked()) << lock->errorText();
    bool appended = false;
    EXPECT_TRUE(TestSupport::returnsWithin([&] { appended = FileDoor::appendFile(path("log"), "second\n", reason); },
                                           FileDoorPatience, [&] { lock.reset(); }))
        << "the append waited for the lock guarding its file";
    EXPECT_TRUE(appended) << reason;
    EXPECT_EQ(bytesOf("log"), "first\nsecond\n");
}

// The held folder's rename over a target asks whether the user may write
// the target in that folder, not at the path it was opened by: a read-only
// target is refused also once the folder moved away from that path.
TEST_F(FileDoorTest, AHeldFoldersRenameOverRefusesAReadOnlyTargetWhereverTheFolderMoved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user may act as another user";
    ASSERT_EQ(::mkdir(path("d").c_str(), 0755), 0);
    put("d/t", "old");
    put("d/new", "new");
    for (const std::string name : {"", "d", "d/t", "d/new"})
        ASSERT_EQ(::chown(path(name).c_str(), 65534, 65534), 0) << name;
    ASSERT_EQ(::chmod(path("d/t").c_str(), 0444), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        std::string reason;
        FileDoor::Folder held;
        if (!held.open(path("d"), reason) || ::rename(path("d").c_str(), path("moved").c_str()) != 0)
            ::_exit(3);
        const bool replaced = FileDoor::renameOver(held, path("d"), "new", "t", reason);
        ::_exit(!replaced && reason == "cannot write '" + path("d") + "/t': it is read-only" ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(bytesOf("moved/t"), "old");
    EXPECT_EQ(bytesOf("moved/new"), "new");
}

// Only a regular file is renamed over a target: a FIFO, a link (which would
// lead the saves of the name elsewhere) or a folder put in its place is
// refused, in the held folder's form too, and the target stays.
TEST_F(FileDoorTest, OnlyARegularFileIsRenamedOverATarget)
{
    fifo("pipe");
    put("outside", "outside");
    link(path("outside"), "link");
    ASSERT_EQ(::mkdir(path("folder").c_str(), 0755), 0);
    std::string reason;
    const std::string folder = m_dir.path().toStdString();
    FileDoor::Folder held;
    ASSERT_TRUE(held.open(folder, reason)) << reason;
    for (const std::string source : {"pipe", "link", "folder"}) {
        put("target", "target");
        EXPECT_FALSE(FileDoor::renameOver(path(source), path("target"), reason)) << source;
        EXPECT_EQ(reason, "'" + path(source) + "' is not a regular file");
        EXPECT_FALSE(FileDoor::renameOver(held, folder, source, "target", reason)) << source;
        EXPECT_FALSE(FileDoor::renameOver(path(source), path("absent"), reason)) << source;
        struct stat status {};
        ASSERT_TRUE(::lstat(path("target").c_str(), &status) == 0 && S_ISREG(status.st_mode)) << source << " took its place";
        EXPECT_EQ(bytesOf("target"), "target");
    }
    EXPECT_TRUE(TestSupport::isFifo(path("pipe")));
    EXPECT_EQ(bytesOf("outside"), "outside");
    EXPECT_FALSE(QFileInfo::exists(qpath("absent")));
}

// A rename over a save target refuses what a save refuses: a file the user
// may not write (for the super-user, one none of whose write bits is set)
// stays, and so does the file renamed; another name of the file itself
// replaces nothing (both names stay, as the system renames them).
TEST_F(FileDoorTest, RenamesOverReadOnlyFilesAreRefused)
{
    put("settings", "read-only");
    ASSERT_EQ(::chmod(path("settings").c_str(), 0444), 0);
    put("kept", "earlier");
    link(path("settings"), "through-link");
    std::string reason;
    for (const std::string target : {"settings", "through-link"}) {
        EXPECT_FALSE(FileDoor::renameOver(path("kept"), path(target), reason)) << target;
        EXPECT_EQ(reason, "cannot write '" + path(target) + "': it is read-only");
        EXPECT_EQ(bytesOf("settings"), "read-only");
        EXPECT_EQ(bytesOf("kept"), "earlier");
    }
    QString error;
    EXPECT_FALSE(FileDoorQt::renameOver(qpath("kept"), qpath("settings"), &error));
    EXPECT_EQ(error.toStdString(), "cannot write '" + path("settings") + "': it is read-only");
    ASSERT_EQ(::unlink(path("kept").c_str()), 0);
    ASSERT_TRUE(FileDoor::addName(path("settings"), path("second"), reason)) << reason;
    EXPECT_TRUE(FileDoor::renameOver(path("second"), path("settings"), reason)) << reason;
    EXPECT_EQ(bytesOf("settings"), "read-only");
    EXPECT_EQ(entries(), QStringList({"second", "settings", "through-link"}));
}

// A move across file systems copies the file with its rules: its
// permissions, its extended attributes (the access control list among
// them) and, where the user may give them, its owner and group; the source
// goes. A source written while it is copied stays, and the copy goes.
TEST_F(FileDoorTest, AMoveThatCopiesKeepsTheSourcesRules)
{
    QTemporaryDir memory(QStringLiteral("/dev/shm/kestrune-test-XXXXXX"));
    struct stat here {};
    struct stat there {};
    if (!memory.isValid() || ::stat(m_dir.path().toLocal8Bit().constData(), &here) != 0
        || ::stat(memory.path().toLocal8Bit().constData(), &there) != 0 || here.st_dev == there.st_dev)
        GTEST_SKIP() << "no second file system at /dev/shm";
    const std::string from = QDir(memory.path()).filePath("source").toStdString();
    ASSERT_TRUE(TestSupport::writeFile(QString::fromStdString(from), "moved"));
    ASSERT_EQ(::chmod(from.c_str(), 0640), 0);
    const bool attributes = ::setxattr(from.c_str(), "user.kestrune", "kept", 4, 0) == 0;
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(from.c_str(), 65534, 65534), 0);
    }
    struct stat before {};
    ASSERT_EQ(::stat(from.c_str(), &before), 0);
    std::string reason;
    ASSERT_TRUE(FileDoor::moveFile(from, path("moved"), reason)) << reason;
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(from)));
    EXPECT_EQ(bytesOf("moved"), "moved");
    struct stat after {};
    ASSERT_EQ(::stat(path("moved").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    if (attributes) {
        char value[16] = {};
        EXPECT_EQ(::getxattr(path("moved").c_str(), "user.kestrune", value, sizeof value), 4);
        EXPECT_EQ(std::string(value), "kept");
    }
}

// Names are bytes on every road of the door: a name with a line break, one
// that is no UTF-8, one of another script and one that begins with a dash
// are saved, read, copied, moved (on one file system and across two),
// named twice, renamed over, removed, locked and walked as they are, also
// through the door's Qt face; a message shows a line break escaped.
TEST_F(FileDoorTest, NamesAreBytesOnEveryRoad)
{
    QTemporaryDir memory(QStringLiteral("/dev/shm/kestrune-test-XXXXXX"));
    struct stat here {};
    struct stat there {};
    const bool across = memory.isValid() && ::stat(m_dir.path().toLocal8Bit().constData(), &here) == 0
        && ::stat(memory.path().toLocal8Bit().constData(), &there) == 0 && here.st_dev != there.st_dev;
    const std::vector<std::string> names = {"line\nbreak", "caf\xe9-\xff\xfe", "\xd1\x84\xd0\xb0\xd0\xb9\xd0\xbb-\xe5\x90\x8d",
                                            "-rf", "--", "\xed\xa0\x80-surrogate", " lead and trail "};
    const auto exactly = [](const std::string& folder) {
        std::vector<std::string> found;
        std::string reason;
        FileTree::WalkOptions options;
        options.followLinks = false;
        FileTree::walk(folder, options, [&found](const FileTree::Entry& entry) {
            if (!entry.relative.empty())
                found.push_back(entry.relative);
            return FileTree::Step::Go;
        });
        std::sort(found.begin(), found.end());
        return found;
    };
    for (const std::string& name : names) {
        const std::string shown = QByteArray::fromStdString(name).toPercentEncoding().toStdString();
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("n"));
        const std::string folder = path("n");
        const auto at = [&folder](const std::string& leaf) { return folder + "/" + leaf; };
        std::string reason;
        std::string bytes;
        ASSERT_TRUE(FileDoor::writeFile(at(name), "saved", reason)) << shown << ": " << reason;
        ASSERT_TRUE(FileDoor::readFile(at(name), 100, bytes, reason)) << shown << ": " << reason;
        EXPECT_EQ(bytes, "saved");
        ASSERT_TRUE(FileDoor::copyFile(at(name), at(name + ".copy"), FileDoor::Existing::Keep, reason)) << shown;
        ASSERT_TRUE(FileDoor::moveFile(at(name + ".copy"), at("moved-" + name), reason)) << shown << ": " << reason;
        ASSERT_TRUE(FileDoor::addName(at(name), at(name + ".second"), reason)) << shown << ": " << reason;
        ASSERT_TRUE(FileDoor::renameOver(at(name + ".second"), at(name), reason)) << shown << ": " << reason;
        EXPECT_TRUE(FileDoor::removeFile(at(name + ".second"))) << shown;
        {
            std::string lockFile;
            ASSERT_TRUE(FileLock::lockFileOf(at(name), lockFile, reason)) << shown << ": " << reason;
            EXPECT_EQ(lockFile, at(FileLock::lockFileNameOf(name))) << shown;
            FileLock lock(lockFile, {}, at(name));
            EXPECT_TRUE(lock.isLocked()) << shown << ": " << lock.errorText();
        }
        std::vector<std::string> expected = {name, "moved-" + name};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(exactly(folder), expected) << shown;
        // The Qt face: the name's text and back to its bytes.
        const QString qname = FileDoorQt::decodedPath(at(name));
        EXPECT_EQ(FileDoorQt::encodedPath(qname), at(name)) << shown;
        QByteArray read;
        ASSERT_TRUE(FileDoorQt::readFile(qname, 100, read)) << shown;
        EXPECT_EQ(read, "saved");
        ASSERT_TRUE(FileDoorQt::writeFile(qname + QStringLiteral(".qt"), "qt")) << shown;
        ASSERT_TRUE(FileDoor::readFile(at(name + ".qt"), 100, bytes, reason)) << shown << ": " << reason;
        EXPECT_EQ(bytes, "qt");
        if (across) {
            const std::string away = QDir(memory.path()).filePath("x").toStdString() + name;
            ASSERT_TRUE(FileDoor::moveFile(at(name + ".qt"), away, reason)) << shown << ": " << reason;
            ASSERT_TRUE(FileDoor::moveFile(away, at(name + ".back"), reason)) << shown << ": " << reason;
            ASSERT_TRUE(FileDoor::readFile(at(name + ".back"), 100, bytes, reason)) << shown;
            EXPECT_EQ(bytes, "qt");
            EXPECT_TRUE(FileDoor::removeFile(at(name + ".back")));
        } else {
            EXPECT_TRUE(FileDoor::removeFile(at(name + ".qt")));
        }
        EXPECT_TRUE(FileDoor::removeFile(at("moved-" + name)));
        EXPECT_TRUE(FileDoor::removeFile(at(name)));
        EXPECT_TRUE(exactly(folder).empty()) << shown;
        ASSERT_TRUE(FileTree::remove(folder, reason)) << reason;
    }
    std::string reason;
    EXPECT_FALSE(FileDoor::readFile(path("missing\nline"), 10, *std::make_unique<std::string>(), reason));
    EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
    EXPECT_NE(reason.find("missing\\nline"), std::string::npos) << reason;
}

// A lock published held is found held; one whose holder ended is taken over,
// one still held is not.
TEST_F(FileDoorTest, PublishedLocksAndAbandonedOnes)
{
    auto held = FileLock::publishHeld(path("run.lock"), path("run.lock.new"));
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->isLocked());
    EXPECT_FALSE(QFileInfo::exists(qpath("run.lock.new")));
    const int folder = ::open(m_dir.path().toLocal8Bit().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    EXPECT_FALSE(FileLock::takeAbandoned(folder, "run.lock", ::getuid())) << "its holder lives";
    // A lock file at the name is never replaced: a second publishing there
    // fails (two would hold the lock of one name), and leaves nothing.
    struct stat published {};
    ASSERT_EQ(::stat(path("run.lock").c_str(), &published), 0);
    EXPECT_FALSE(FileLock::publishHeld(path("run.lock"), path("run.lock.other"))) << "the held lock file was replaced";
    struct stat standing {};
    EXPECT_TRUE(::stat(path("run.lock").c_str(), &standing) == 0 && standing.st_ino == published.st_ino);
    EXPECT_FALSE(QFileInfo::exists(qpath("run.lock.other")));
    held.reset();
    EXPECT_TRUE(QFileInfo(qpath("run.lock")).isFile()) << "the folder it marks removes it";
    EXPECT_TRUE(FileLock::takeAbandoned(folder, "run.lock", ::getuid()));
    EXPECT_FALSE(FileLock::takeAbandoned(folder, "none.lock", ::getuid()));
    link(path("run.lock"), "link.lock");
    EXPECT_FALSE(FileLock::takeAbandoned(folder, "link.lock", ::getuid())) << "never through a link";
    ::close(folder);
    EXPECT_FALSE(FileLock::publishHeld(path("run.lock"), path("link.lock"))) << "the passing name is taken";
}

namespace {

// Removals and moves below a folder go through no link on the way: a file
// reached through one is left (and so is the one it leads to), a folder
// stays, what is missing is nothing to do, and a move replaces nothing and
// makes the folders of its place.
TEST_F(FileDoorTest, RemovalsAndMovesBelowAFolderGoThroughNoLink)
{
    using FileDoor::Below;
    const std::string top = QFileInfo(m_dir.path()).canonicalFilePath().toStdString() + "/top";
    ASSERT_EQ(::mkdir(top.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(path("outside").c_str(), 0700), 0);
    put("outside/f.txt", "outside");
    put("top/f.txt", "inside");
    put("top/g.txt", "inside");
    ASSERT_EQ(::mkdir((top + "/sub").c_str(), 0700), 0);
    link(path("outside"), "top/away");
    link(path("outside/f.txt"), "top/l.txt");
    std::string reason;
    struct Removal
    {
        const char* relative;
        Below outcome;
    };
    for (const Removal& r : {Removal{"away/f.txt", Below::ThroughLink}, Removal{"missing/f.txt", Below::NothingThere},
                             Removal{"sub", Below::NothingThere}, Removal{"gone.txt", Below::NothingThere},
                             Removal{"l.txt", Below::Done}, Removal{"f.txt", Below::Done}, Removal{"../top/g.txt", Below::Failed}}) {
        SCOPED_TRACE(r.relative);
        EXPECT_EQ(FileDoor::removeFileBelow(top, r.relative, reason), r.outcome) << reason;
    }
    EXPECT_EQ(bytesOf("outside/f.txt"), "outside");
    EXPECT_FALSE(QFileInfo::exists(qpath("top/f.txt")));
    EXPECT_FALSE(QFileInfo(qpath("top/l.txt")).isSymLink());
    EXPECT_TRUE(QFileInfo(qpath("top/sub")).isDir());
    EXPECT_EQ(bytesOf("top/g.txt"), "inside");

    struct Move
    {
        const char* from;
        const char* to;
        Below outcome;
    };
    put("top/h.txt", "taken");
    for (const Move& m : {Move{"away/f.txt", "sub/f.txt", Below::ThroughLink}, Move{"gone.txt", "sub/x.txt", Below::NothingThere},
                          Move{"g.txt", "away/g.txt", Below::Failed}, Move{"g.txt", "h.txt", Below::Failed},
                          Move{"g.txt", "made/deeper/g.txt", Below::Done}}) {
        SCOPED_TRACE(std::string(m.from) + " to " + m.to);
        EXPECT_EQ(FileDoor::moveFileBelow(top, m.from, m.to, reason), m.outcome) << reason;
    }
    EXPECT_EQ(bytesOf("outside/f.txt"), "outside");
    EXPECT_FALSE(QFileInfo::exists(qpath("outside/g.txt")));
    EXPECT_EQ(bytesOf("top/h.txt"), "taken");
    EXPECT_EQ(bytesOf("top/made/deeper/g.txt"), "inside");
    EXPECT_FALSE(QFileInfo::exists(qpath("top/g.txt")));
}

// A folder held: opened through no link, and every form below it acts in
// the folder opened, once it is moved away and another folder is put at
// its name; the path then no longer names it.
// A removal of the file written removes it only while its name still
// names it: another file put there since (renamed onto the name, or made
// anew at it), a link or a folder stays; nothing there is nothing to do.
TEST_F(FileDoorTest, ARemovalOfTheFileWrittenLeavesAnotherAtItsName)
{
    using FileDoor::Below;
    const std::string top = QFileInfo(m_dir.path()).canonicalFilePath().toStdString() + "/top";
    ASSERT_EQ(::mkdir(top.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((top + "/sub").c_str(), 0700), 0);
    put("source", "written");
    std::string reason;
    FileDoor::Folder folder;
    ASSERT_TRUE(folder.open(top, reason)) << reason;
    FileDoor::FileIdentity written;
    const auto note = [&written](const FileDoor::FileIdentity& identity, std::string&) {
        written = identity;
        return true;
    };
    struct Row
    {
        const char* what;
        std::function<void()> since;
        Below outcome;
        const char* left;
    };
    const Row rows[] = {
        {"nothing since", [] {}, Below::Done, nullptr},
        {"a file renamed onto it",
         [&] {
             put("top/theirs", "theirs");
             ASSERT_EQ(::rename(path("top/theirs").c_str(), path("top/sub/w.txt").c_str()), 0);
         },
         Below::Another, "theirs"},
        {"a file made anew at it",
         [&] {
             ASSERT_EQ(::unlink(path("top/sub/w.txt").c_str()), 0);
             put("top/sub/w.txt", "written");
         },
         Below::Another, "written"},
        {"a link put at it",
         [&] {
             ASSERT_EQ(::unlink(path("top/sub/w.txt").c_str()), 0);
             link(path("top/sub/x"), "top/sub/w.txt");
         },
         Below::Another, nullptr},
        {"nothing left", [&] { ASSERT_EQ(::unlink(path("top/sub/w.txt").c_str()), 0); }, Below::NothingThere, nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(FileDoor::copyFileBelow(path("source"), folder, top, "sub/w.txt", FileDoor::Existing::Keep, reason,
                                            note))
            << reason;
        r.since();
        EXPECT_EQ(FileDoor::removeFileBelowIf(folder, top, "sub/w.txt", written, reason), r.outcome) << reason;
        if (r.left)
            EXPECT_EQ(bytesOf("top/sub/w.txt"), r.left);
        else if (r.outcome != Below::Done && r.outcome != Below::NothingThere)
            EXPECT_TRUE(QFileInfo(qpath("top/sub/w.txt")).isSymLink());
        else
            EXPECT_FALSE(QFileInfo::exists(qpath("top/sub/w.txt")) || QFileInfo(qpath("top/sub/w.txt")).isSymLink());
        ::unlink(path("top/sub/w.txt").c_str());
    }
}

// A copy whose call before placing throws leaves no descriptor open, in
// every form, and nothing at its target: the exception goes on to the
// caller.
TEST_F(FileDoorTest, ACopyWhoseCallBeforePlacingThrowsLeavesNoDescriptorOpen)
{
    put("source", "copied");
    ASSERT_TRUE(QDir().mkpath(qpath("top/sub")));
    std::string reason;
    FileDoor::Folder folder;
    ASSERT_TRUE(folder.open(path("top"), reason)) << reason;
    const FileDoor::BeforePlacing throwing = [](const FileDoor::FileIdentity&, std::string&) -> bool {
        throw std::runtime_error("thrown");
    };
    struct Row
    {
        const char* form;
        std::function<void()> copy;
    };
    const Row rows[] = {
        {"copyFile", [&] { FileDoor::copyFile(path("source"), path("top/sub/c.txt"), FileDoor::Existing::Replace, reason, throwing); }},
        {"copyFileBelow a path",
         [&] {
             FileDoor::copyFileBelow(path("source"), path("top"), "sub/c.txt", FileDoor::Existing::Replace, reason, throwing);
         }},
        {"copyFileBelow a held folder",
         [&] {
             FileDoor::copyFileBelow(path("source"), folder, path("top"), "sub/c.txt", FileDoor::Existing::Replace, reason,
                                     throwing);
         }},
    };
    // A first save opens what the door keeps for the process (the watch of
    // the folders saved into).
    ASSERT_TRUE(FileDoor::copyFile(path("source"), path("top/first.txt"), FileDoor::Existing::Replace, reason)) << reason;
    ASSERT_EQ(::unlink(path("top/first.txt").c_str()), 0);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.form);
        const int before = TestSupport::openDescriptors();
        ASSERT_GT(before, 0);
        EXPECT_THROW(r.copy(), std::runtime_error);
        EXPECT_EQ(TestSupport::openDescriptors(), before) << "a descriptor stayed open";
        EXPECT_EQ(QDir(qpath("top/sub")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList());
    }
}

TEST_F(FileDoorTest, FormsBelowAHeldFolderActInItWhateverStandsAtItsName)
{
    using FileDoor::Below;
    using FileDoor::Kind;
    const std::string real = QFileInfo(m_dir.path()).canonicalFilePath().toStdString();
    const std::string top = real + "/top";
    ASSERT_EQ(::mkdir(top.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((top + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((top + "/empty").c_str(), 0700), 0);
    put("top/f.txt", "held");
    put("top/sub/g.txt", "held");
    link(top, "linked");
    std::string reason;
    FileDoor::Folder folder;
    EXPECT_FALSE(folder.open(real + "/linked", reason));
    EXPECT_NE(reason.find("symbolic link"), std::string::npos) << reason;
    ASSERT_TRUE(folder.open(top, reason)) << reason;
    EXPECT_TRUE(folder.standsAt(top));

    // Moved away, a folder of the same shape put at its name.
    ASSERT_EQ(::rename(top.c_str(), (real + "/moved").c_str()), 0);
    ASSERT_EQ(::mkdir(top.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((top + "/sub").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((top + "/empty").c_str(), 0700), 0);
    put("top/f.txt", "standing");
    put("top/sub/g.txt", "standing");
    EXPECT_FALSE(folder.standsAt(top));

    std::string bytes;
    EXPECT_TRUE(FileDoor::readFileBelow(folder, top, "f.txt", 100, bytes, reason)) << reason;
    EXPECT_EQ(bytes, "held");
    EXPECT_EQ(FileDoor::kindBelow(folder, "sub/g.txt"), Kind::Regular);
    EXPECT_EQ(FileDoor::kindBelow(folder, "sub/none"), Kind::Missing);
    EXPECT_TRUE(FileDoor::writeFileBelow(folder, top, "sub/w.txt", "written", FileDoor::Existing::Replace, reason))
        << reason;
    // Kept: a file at the name stays, and the save fails; a new file is
    // told before it takes its name, with the identity it has there.
    FileDoor::FileIdentity told;
    bool toldBeforePlaced = false;
    const FileDoor::BeforePlacing tell = [&](const FileDoor::FileIdentity& identity, std::string&) {
        told = identity;
        toldBeforePlaced = !QFileInfo::exists(qpath("moved/sub/k.txt"));
        return true;
    };
    EXPECT_FALSE(FileDoor::writeFileBelow(folder, top, "sub/w.txt", "again", FileDoor::Existing::Keep, reason, tell));
    EXPECT_EQ(told, FileDoor::FileIdentity{}) << "told of a file that was not placed";
    EXPECT_TRUE(FileDoor::writeFileBelow(folder, top, "sub/k.txt", "kept", FileDoor::Existing::Keep, reason, tell))
        << reason;
    FileDoor::FileIdentity placed;
    EXPECT_TRUE(FileDoor::identityOf(real + "/moved/sub/k.txt", placed));
    EXPECT_EQ(told, placed);
    EXPECT_TRUE(toldBeforePlaced);
    // The file told stands at its name below the held folder; another
    // file, a link to it, or nothing there does not.
    EXPECT_TRUE(FileDoor::standsBelow(folder, "sub/k.txt", told));
    EXPECT_FALSE(FileDoor::standsBelow(folder, "sub/w.txt", told));
    link(real + "/moved/sub/k.txt", "moved/sub/l.txt");
    EXPECT_FALSE(FileDoor::standsBelow(folder, "sub/l.txt", told));
    ASSERT_EQ(::unlink((real + "/moved/sub/l.txt").c_str()), 0);
    EXPECT_FALSE(FileDoor::standsBelow(folder, "sub/none", told));
    EXPECT_EQ(FileDoor::lookFailure(errno), "") << "a look that found nothing failed";
    EXPECT_EQ(FileDoor::moveFileBelow(folder, top, "f.txt", "sub/f.txt", reason), Below::Done) << reason;
    EXPECT_EQ(FileDoor::removeFileBelow(folder, top, "sub/g.txt", reason), Below::Done) << reason;
    std::vector<std::string> names;
    EXPECT_TRUE(FileDoor::namesBelow(folder, "sub", names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"f.txt", "k.txt", "w.txt"}));
    EXPECT_TRUE(FileDoor::removeEmptyFolderBelow(folder, "empty"));
    EXPECT_FALSE(FileDoor::removeEmptyFolderBelow(folder, "sub"));
    EXPECT_FALSE(folder.removeIfEmptyAt(top));

    EXPECT_EQ(bytesOf("moved/sub/f.txt"), "held");
    EXPECT_EQ(bytesOf("moved/sub/w.txt"), "written");
    EXPECT_EQ(bytesOf("moved/sub/k.txt"), "kept");
    EXPECT_FALSE(QFileInfo::exists(qpath("moved/sub/g.txt")));
    EXPECT_FALSE(QFileInfo::exists(qpath("moved/empty")));
    EXPECT_EQ(bytesOf("top/f.txt"), "standing");
    EXPECT_EQ(bytesOf("top/sub/g.txt"), "standing");
    EXPECT_FALSE(QFileInfo::exists(qpath("top/sub/w.txt")));
    EXPECT_TRUE(QFileInfo(qpath("top/empty")).isDir());

    // Emptied, the folder held goes from its name only while it stands there.
    folder.close();
    ASSERT_TRUE(folder.open(real + "/top/empty", reason)) << reason;
    EXPECT_TRUE(folder.removeIfEmptyAt(real + "/top/empty"));
    EXPECT_FALSE(QFileInfo::exists(qpath("top/empty")));
}

} // namespace

// A new folder made at the name of a made one removed may be given its inode
// at once (ext4 does): it is not the one made, and stays.
TEST_F(FileDoorTest, TheTakeBackOfMadeFoldersLeavesANewFolderGivenTheInodeOfTheOneMade)
{
    FileDoor::Folder folder;
    FileDoor::MadeFolders made;
    std::string reason;
    ASSERT_TRUE(folder.make(path("a"), made, reason)) << reason;
    folder.close();
    struct stat first {};
    ASSERT_EQ(::stat(path("a").c_str(), &first), 0);
    // The file system gives the inode again at once, mostly: the new folder
    // is made again until it has it, so that the take-back meets the shape.
    bool sameInode = false;
    for (int attempt = 0; attempt < 50 && !sameInode; ++attempt) {
        ASSERT_EQ(::rmdir(path("a").c_str()), 0);
        ASSERT_EQ(::mkdir(path("a").c_str(), 0777), 0);
        struct stat again {};
        ASSERT_EQ(::stat(path("a").c_str(), &again), 0);
        sameInode = again.st_dev == first.st_dev && again.st_ino == first.st_ino;
    }
    if (!sameInode)
        GTEST_SKIP() << "this file system gives a new folder a new inode";
    struct statx born {};
    if (::statx(AT_FDCWD, path("a").c_str(), 0, STATX_BTIME, &born) != 0 || !(born.stx_mask & STATX_BTIME))
        GTEST_SKIP() << "this file system gives no birth time, which alone tells the two folders apart";
    FileDoor::removeMadeFolders(path("a"), made);
    EXPECT_TRUE(QFileInfo(qpath("a")).isDir()) << "the new folder at the made one's name was taken back";
}

// The clock a file system stamps a new folder's birth with may move in ticks:
// a folder made at the name of a made one removed, in the tick the made one
// was born in, may be given its inode and its birth time both (ext4 does
// where nothing looked at the made folder's change time, as nothing does
// between a make below a held folder and a removal by another). It is still
// not the one made, and stays.
TEST_F(FileDoorTest, TheTakeBackOfFoldersMadeBelowLeavesANewFolderGivenTheInodeAndBirthTimeOfTheOneMade)
{
    FileDoor::Folder held;
    std::string reason;
    ASSERT_TRUE(held.open(path("."), reason)) << reason;
    // Looks at the inode and birth time alone (a look at the change time
    // would make the file system stamp what follows finer).
    const auto look = [&](struct statx& status) {
        return ::statx(AT_FDCWD, path("a").c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &status) == 0
            && (status.stx_mask & STATX_BTIME);
    };
    FileDoor::MadeFolders made;
    bool same = false;
    for (int attempt = 0; attempt < 50 && !same; ++attempt) {
        ASSERT_TRUE(FileDoor::makeFoldersBelow(held, path("."), "a", made, reason)) << reason;
        struct statx first {};
        struct statx again {};
        if (!look(first))
            GTEST_SKIP() << "this file system gives no birth time";
        ASSERT_EQ(::rmdir(path("a").c_str()), 0);
        ASSERT_EQ(::mkdir(path("a").c_str(), 0777), 0);
        ASSERT_TRUE(look(again));
        same = first.stx_ino == again.stx_ino && first.stx_btime.tv_sec == again.stx_btime.tv_sec
            && first.stx_btime.tv_nsec == again.stx_btime.tv_nsec;
        if (!same) {
            ASSERT_EQ(::rmdir(path("a").c_str()), 0);
        }
    }
    if (!same)
        GTEST_SKIP() << "this file system never gave a new folder the inode and birth time of the one removed";
    FileDoor::removeMadeFoldersBelow(held, "a", made);
    EXPECT_TRUE(QFileInfo(qpath("a")).isDir()) << "the new folder at the made one's name was taken back";
}
