// The journal file of an operation: made new at its path, never through a
// link standing there, each record readable through a fresh opening once
// appended, and refused once another file or a link stands at its name.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "core/JournalFile.h"

#include <string>
#include <thread>
#include <vector>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

using Ptv::Core::JournalFile;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

struct JournalFolder
{
    QTemporaryDir dir;
    QString real = QFileInfo(dir.path()).canonicalFilePath();
    QString journal = real + "/journal";
    QString outside = real + "/outside.txt";
    std::string path() const { return QFile::encodeName(journal).toStdString(); }
};

} // namespace

// Made over what stands at its name (a file of an earlier run, a link to a
// file elsewhere, a link to nothing): the name then holds a regular file of
// its own with the header, the link's file as it was.
TEST(JournalFile, IsMadeNewOverWhatStandsAtItsName)
{
    struct Case
    {
        const char* name;
        bool link;
        bool outsideExists;
    };
    const std::vector<Case> cases{
        {"an earlier journal", false, true}, {"a link to a file", true, true}, {"a link to nothing", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JournalFolder folder;
        if (c.outsideExists) {
            ASSERT_TRUE(writeAll(folder.outside, "the user's\n"));
        }
        if (c.link) {
            ASSERT_TRUE(QFile::link(folder.outside, folder.journal));
        } else {
            ASSERT_TRUE(writeAll(folder.journal, "old notes\n"));
        }
        JournalFile journal(folder.path(), "header\n");
        ASSERT_TRUE(journal.isOpen()) << journal.errorText();
        EXPECT_FALSE(QFileInfo(folder.journal).isSymLink());
        EXPECT_EQ(readAll(folder.journal), "header\n");
        EXPECT_EQ(QFileInfo::exists(folder.outside), c.outsideExists);
        if (c.outsideExists) {
            EXPECT_EQ(readAll(folder.outside), "the user's\n");
        }
    }
}

// A folder that is missing, a folder standing at the name: nothing is made.
TEST(JournalFile, ANameThatCannotHoldItIsRefused)
{
    JournalFolder folder;
    JournalFile missing((folder.journal + "/below/journal").toStdString(), "header\n");
    EXPECT_FALSE(missing.isOpen());
    EXPECT_FALSE(missing.errorText().empty());
    std::string reason;
    EXPECT_FALSE(missing.append("note\n", reason));
    EXPECT_FALSE(reason.empty());

    ASSERT_TRUE(QDir().mkpath(folder.journal + "/inside"));
    JournalFile folderThere(folder.path(), "header\n");
    EXPECT_FALSE(folderThere.isOpen());
    EXPECT_TRUE(QFileInfo(folder.journal + "/inside").isDir());
}

// Each record is in the file when `append` returns, from several threads
// too, each whole.
TEST(JournalFile, EachRecordIsThereWhenTheAppendReturns)
{
    JournalFolder folder;
    JournalFile journal(folder.path(), "header\n");
    ASSERT_TRUE(journal.isOpen()) << journal.errorText();
    std::string reason;
    for (int record = 0; record < 3; ++record) {
        const std::string line = "record " + std::to_string(record) + "\n";
        ASSERT_TRUE(journal.append(line, reason)) << reason;
        EXPECT_TRUE(readAll(folder.journal).endsWith(QByteArray::fromStdString(line)));
    }
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread)
        threads.emplace_back([&journal, thread] {
            for (int record = 0; record < 25; ++record) {
                std::string failure;
                EXPECT_TRUE(journal.append("thread " + std::to_string(thread) + " record " + std::to_string(record) + "\n",
                                           failure))
                    << failure;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    const QList<QByteArray> lines = readAll(folder.journal).split('\n');
    ASSERT_EQ(lines.size(), 1 + 3 + 100 + 1);
    for (int thread = 0; thread < 4; ++thread)
        for (int record = 0; record < 25; ++record)
            EXPECT_TRUE(lines.contains(QByteArray("thread ") + QByteArray::number(thread) + " record "
                                       + QByteArray::number(record)));
    EXPECT_FALSE(journal.wasReplaced());
}

// Replaced while it is written (a link to a file elsewhere, another file
// renamed over it, the name removed): the record is refused, from then on,
// and nothing reaches what stands at the name.
TEST(JournalFile, AJournalReplacedWhileItIsWrittenIsRefused)
{
    enum Replacement { Link, OtherFile, Removed };
    for (const Replacement replacement : {Link, OtherFile, Removed}) {
        SCOPED_TRACE(int(replacement));
        JournalFolder folder;
        ASSERT_TRUE(writeAll(folder.outside, "the user's\n"));
        JournalFile journal(folder.path(), "header\n");
        ASSERT_TRUE(journal.isOpen()) << journal.errorText();
        std::string reason;
        ASSERT_TRUE(journal.append("first\n", reason)) << reason;
        ASSERT_TRUE(QFile::remove(folder.journal));
        if (replacement == Link) {
            ASSERT_TRUE(QFile::link(folder.outside, folder.journal));
        }
        if (replacement == OtherFile) {
            ASSERT_TRUE(std::rename(QFile::encodeName(folder.outside).constData(), folder.path().c_str()) == 0);
        }
        EXPECT_FALSE(journal.append("second\n", reason));
        EXPECT_NE(reason.find("was replaced"), std::string::npos) << reason;
        EXPECT_TRUE(journal.wasReplaced());
        const QString standing = replacement == OtherFile ? folder.journal : folder.outside;
        if (replacement != Removed) {
            EXPECT_EQ(readAll(standing), "the user's\n");
        }
        EXPECT_FALSE(journal.append("third\n", reason));
        if (replacement != Removed) {
            EXPECT_EQ(readAll(standing), "the user's\n");
        }
    }
}

// A folder that is a link (to a folder elsewhere holding a file of the
// journal's name): nothing is made there and that file stays as it was.
TEST(JournalFile, AFolderThatIsALinkIsRefused)
{
    JournalFolder folder;
    ASSERT_TRUE(QDir().mkpath(folder.real + "/elsewhere"));
    ASSERT_TRUE(writeAll(folder.real + "/elsewhere/journal", "the user's\n"));
    ASSERT_TRUE(QFile::link(folder.real + "/elsewhere", folder.real + "/linked"));
    JournalFile journal(QFile::encodeName(folder.real + "/linked/journal").toStdString(), "header\n");
    EXPECT_FALSE(journal.isOpen());
    EXPECT_FALSE(journal.errorText().empty());
    std::string reason;
    EXPECT_FALSE(journal.append("record\n", reason));
    EXPECT_EQ(readAll(folder.real + "/elsewhere/journal"), "the user's\n");
}

// Made in a folder held open whose path names another folder by then: the
// journal is refused, and the file it made in the held folder goes again.
TEST(JournalFile, AJournalRefusedForItsReplacedFolderLeavesNoFile)
{
    JournalFolder folder;
    const QString inner = folder.real + "/folder";
    ASSERT_TRUE(QDir().mkpath(inner));
    const int held = ::open(QFile::encodeName(inner).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_TRUE(QDir().rename(inner, folder.real + "/moved"));
    ASSERT_TRUE(QDir().mkpath(inner));
    {
        JournalFile journal(held, QFile::encodeName(inner + "/journal").toStdString(), "header\n");
        EXPECT_FALSE(journal.isOpen());
        EXPECT_NE(journal.errorText().find("replaced"), std::string::npos) << journal.errorText();
    }
    ::close(held);
    EXPECT_FALSE(QFileInfo::exists(folder.real + "/moved/journal"));
    EXPECT_FALSE(QFileInfo::exists(inner + "/journal"));
}

// Its folder moved away and a link to a folder elsewhere put at its name
// (that folder holding a file of the journal's name, or none): the path no
// longer reaches the file made, and the record is refused, so that what is
// about to be put beside the journal by its path is not put elsewhere.
TEST(JournalFile, AFolderReplacedWhileItIsWrittenIsRefused)
{
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile);
        JournalFolder folder;
        const QString inner = folder.real + "/folder";
        ASSERT_TRUE(QDir().mkpath(inner));
        ASSERT_TRUE(QDir().mkpath(folder.real + "/elsewhere"));
        if (withFile) {
            ASSERT_TRUE(writeAll(folder.real + "/elsewhere/journal", "the user's\n"));
        }
        JournalFile journal(QFile::encodeName(inner + "/journal").toStdString(), "header\n");
        ASSERT_TRUE(journal.isOpen()) << journal.errorText();
        std::string reason;
        ASSERT_TRUE(journal.append("first\n", reason)) << reason;
        ASSERT_TRUE(QDir().rename(inner, folder.real + "/moved"));
        ASSERT_TRUE(QFile::link(folder.real + "/elsewhere", inner));
        EXPECT_FALSE(journal.append("second\n", reason));
        EXPECT_TRUE(journal.wasReplaced());
        EXPECT_EQ(readAll(folder.real + "/moved/journal"), "header\nfirst\n");
        if (withFile) {
            EXPECT_EQ(readAll(folder.real + "/elsewhere/journal"), "the user's\n");
        }
    }
}
