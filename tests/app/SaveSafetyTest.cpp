// Saves that fail half-way (a full disk, here a file-size limit on the
// program) must leave what was there before, report the error and fail the
// input; a saved package keeps the permissions of the file it replaces.
#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace AppTest;

namespace {

class SaveSafety : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    void write(const QString& relative, const QString& text) const { ASSERT_TRUE(writeText(path(relative), text)); }
    void writeBytes(const QString& relative, const QByteArray& bytes) const
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path(relative)).absolutePath()));
        QFile file(path(relative));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray bytes(const QString& relative) const
    {
        QFile file(path(relative));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }
    ProgramRun runLimited(const QStringList& arguments, qint64 limit) const
    {
        return runKestruneWithFileSizeLimit(arguments, dir.path(), limit);
    }

    // A package of some 20 KB: more than one write block of the file
    // devices, so that a limit can fall on the last block or before it.
    void writeLargePackage(const QString& relative, const QString& texture) const
    {
        QList<Resource> resources;
        for (int i = 0; i < 150; ++i)
            resources.append({QStringLiteral("texture_with_a_long_identifier_%1").arg(i), texture, QString()});
        write(relative, packageXml("pkg", {}, resources));
    }

    QTemporaryDir dir;
};

QByteArray noiseBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    QByteArray data(size, Qt::Uninitialized);
    for (char& byte : data)
        byte = static_cast<char>(generator.bounded(256));
    return data;
}

} // namespace

// The limit falls on the last block (size - 1) or well before it (size / 2);
// the old file must come out byte-identical either way.
TEST_F(SaveSafety, AnInPlaceUpdateThatCannotBeWrittenLeavesTheOldFile)
{
    writeLargePackage("in/pkg.mvx", "tex.png");
    write("in/tex.png", "texture");
    const QByteArray original = bytes("in/pkg.mvx");

    // The size of the updated file, written beside the input so that its
    // references come out the same.
    const ProgramRun measure = run({"update", "in/pkg.mvx", "--output-path", "in", "--output-name", "measured"});
    ASSERT_EQ(measure.exitCode, 0) << ::testing::PrintToString(measure);
    const qint64 size = QFileInfo(path("in/measured.mvx")).size();
    ASSERT_TRUE(QFile::remove(path("in/measured.mvx")));
    ASSERT_GT(size, 16384);

    for (const qint64 limit : {size - 1, size / 2}) {
        SCOPED_TRACE(limit);
        const ProgramRun result = runLimited(
            {"update", "in/pkg.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"}, limit);
        EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
        EXPECT_TRUE(result.err.contains(QStringLiteral("Could not save output to \"%1\"").arg(path("in/pkg.mvx"))))
            << ::testing::PrintToString(result);
        EXPECT_TRUE(result.err.contains(QStringLiteral("Skipping in/pkg.mvx...")));
        EXPECT_EQ(bytes("in/pkg.mvx"), original);
        // No temporary file is left beside it.
        EXPECT_EQ(filesBelow(path("in")), (QStringList{"pkg.mvx", "tex.png"}));
    }
}

TEST_F(SaveSafety, AnExportWhosePackageCannotBeWrittenFailsWithoutATruncatedCopy)
{
    writeLargePackage("in/pkg.mvx", "tex.png");
    write("in/tex.png", "texture");

    const ProgramRun measure = run({"export", "in/pkg.mvx", "--output-path", "measure"});
    ASSERT_EQ(measure.exitCode, 0) << ::testing::PrintToString(measure);
    const qint64 size = QFileInfo(path("measure/pkg/pkg.mvx")).size();
    ASSERT_GT(size, 16384);

    for (const qint64 limit : {size - 1, size / 2}) {
        SCOPED_TRACE(limit);
        const QString out = QStringLiteral("out%1").arg(limit);
        const ProgramRun result = runLimited({"export", "in/pkg.mvx", "--output-path", out}, limit);
        EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
        EXPECT_TRUE(result.err.contains(QStringLiteral("Failed to export package.")))
            << ::testing::PrintToString(result);
        EXPECT_FALSE(result.err.contains(QStringLiteral("Done.")));
        EXPECT_FALSE(QFileInfo::exists(path(out + "/pkg/pkg.mvx")));
    }
}

TEST_F(SaveSafety, AnArchiveThatCannotBeWrittenFailsTheExportAndLeavesNoArchive)
{
    // Every file fits under the limit, the archive does not: the texture
    // noise does not compress.
    QList<Resource> resources;
    for (int i = 0; i < 3; ++i) {
        const QString name = QStringLiteral("noise%1.png").arg(i);
        writeBytes("in/" + name, noiseBytes(4000, 7 + i));
        resources.append({QStringLiteral("noise%1").arg(i), name, QString()});
    }
    write("in/pkg.mvx", packageXml("pkg", {}, resources));

    const ProgramRun measure = run({"export", "in/pkg.mvx", "--output-path", "measure", "--build-archive"});
    ASSERT_EQ(measure.exitCode, 0) << ::testing::PrintToString(measure);
    const QFileInfoList archives = QDir(path("measure")).entryInfoList({"*.7z"}, QDir::Files);
    ASSERT_EQ(archives.size(), 1);
    const qint64 size = archives.first().size();
    // Below one write block: the whole archive reaches the disk in the last
    // flush before the commit.
    ASSERT_GT(size, 12000);
    ASSERT_LT(size, 16384);

    // The archive's size varies by a few bytes from run to run (its header,
    // compressed, holds the files' times): the limit stays well below it and
    // well above every other file.
    const ProgramRun result =
        runLimited({"export", "in/pkg.mvx", "--output-path", "out", "--build-archive"}, size - 1024);
    EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Failed to generate archive.")))
        << ::testing::PrintToString(result);
    EXPECT_FALSE(result.err.contains(QStringLiteral("Done.")));
    EXPECT_TRUE(QDir(path("out")).entryList({"*.7z"}, QDir::Files).isEmpty());
}

TEST_F(SaveSafety, ASavedPackageKeepsThePermissionsOfTheFileItReplaces)
{
    const QList<QFileDevice::Permissions> cases{
        QFileDevice::ReadOwner | QFileDevice::WriteOwner,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
            | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther,
    };
    for (const QFileDevice::Permissions permissions : cases) {
        SCOPED_TRACE(static_cast<int>(permissions));
        write("in/pkg.mvx", packageXml("pkg"));
        ASSERT_TRUE(QFile::setPermissions(path("in/pkg.mvx"), permissions));
        const ProgramRun result =
            run({"update", "in/pkg.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"});
        ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
        // Qt reports the owner's bits twice (as owner and as user).
        const auto mask = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
            | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(QFileInfo(path("in/pkg.mvx")).permissions() & mask, permissions);
        EXPECT_EQ(firstValue(readText(path("in/pkg.mvx")), "updaterVersion").isEmpty(), false);
    }
}

// A file whose name is as long as the system allows is locked and updated in
// place like any other; an output whose own name is past that limit fails
// saying so.
TEST_F(SaveSafety, TheLongestNamesAreSavedInPlaceAndLongerOnesAreRefusedSayingWhy)
{
    const QString longest = QString(251, QLatin1Char('p')) + QStringLiteral(".mvx");
    write("in/" + longest, packageXml("pkg"));
    const ProgramRun inPlace =
        run({"update", "in/" + longest, "--output-path", "{inputPath}", "--output-name", "{inputName}"});
    ASSERT_EQ(inPlace.exitCode, 0) << ::testing::PrintToString(inPlace);
    EXPECT_FALSE(firstValue(readText(path("in/" + longest)), "updaterVersion").isEmpty());

    const QString past = QString(300, QLatin1Char('q'));
    const ProgramRun refused = run({"update", "in/" + longest, "--output-path", "out", "--output-name", past});
    EXPECT_EQ(refused.exitCode, 1) << ::testing::PrintToString(refused);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("File name too long"))) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("not a regular file"))) << refused.err.toStdString();
}

// An input the user made read-only is not updated in place: the run says
// why and the file stays as it was.
TEST_F(SaveSafety, AReadOnlyInputIsNotSavedOver)
{
    write("in/pkg.mvx", packageXml("pkg"));
    const QByteArray before = bytes("in/pkg.mvx");
    ASSERT_TRUE(QFile::setPermissions(path("in/pkg.mvx"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    const ProgramRun result =
        run({"update", "in/pkg.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"});
    EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("it is read-only"))) << result.err.toStdString();
    EXPECT_EQ(bytes("in/pkg.mvx"), before);
}

// What an export killed while it copied a bitmap left (a temporary file
// beside the copy, from a save that no longer runs) goes with the next
// export into the folder; so does an in-place update's.
TEST_F(SaveSafety, WhatKilledSavesLeftGoesWithTheNextSave)
{
    write("in/pkg.mvx", packageXml("pkg", {}, {{"t3", "t3.png", ""}}));
    write("in/t3.png", "texture");
    ASSERT_EQ(run({"export", "in/pkg.mvx", "--output-path", "out"}).exitCode, 0);
    const QStringList exported = QDir(path("out/pkg")).entryList(QDir::Files | QDir::Hidden);
    QString copied;
    QDirIterator it(path("out/pkg"), {"t3.png"}, QDir::Files, QDirIterator::Subdirectories);
    ASSERT_TRUE(it.hasNext()) << exported.join(' ').toStdString();
    copied = it.next();
    const QString folder = QFileInfo(copied).absolutePath();
    // Left by a save whose process has ended.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const QString mark = QStringLiteral(".kestrune-save-%1-k1ll3d.tmp").arg(ended);
    const QString stale = folder + "/.t3.png" + mark;
    ASSERT_TRUE(TestSupport::writeFile(stale, QByteArray(7000, 'x')));
    const QString staleInPlace = path("in/.pkg.mvx" + mark);
    ASSERT_TRUE(TestSupport::writeFile(staleInPlace, QByteArray(500, 'x')));

    const ProgramRun next = run({"export", "in/pkg.mvx", "--output-path", "out"});
    ASSERT_EQ(next.exitCode, 0) << ::testing::PrintToString(next);
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_EQ(TestSupport::readFile(copied), "texture");
    const ProgramRun update = run({"update", "in/pkg.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"});
    ASSERT_EQ(update.exitCode, 0) << ::testing::PrintToString(update);
    EXPECT_FALSE(QFileInfo::exists(staleInPlace));
}

// An in-place save whose new file is in place but whose replaced file can
// be neither removed nor put back (a failing device from the removal on)
// is a save: exit 0, saying where the replaced file is left, which the
// next save into the folder removes. Where the replaced file goes back to
// its place, the save fails and says why.
TEST_F(SaveSafety, AnInPlaceSaveWhoseReplacedFileStaysBesideItSaysWhatIsTrue)
{
    struct Row
    {
        const char* failing; // how many calls fail from the removal on (0: every one)
        bool saved;
    };
    for (const Row& row : {Row{"1", false}, Row{"0", true}}) {
        SCOPED_TRACE(row.failing);
        ASSERT_TRUE(QDir(path("in")).removeRecursively());
        write("in/pkg.mvx", packageXml("pkg"));
        const QByteArray original = bytes("in/pkg.mvx");
        const QStringList update{"update", "in/pkg.mvx", "--output-path", "{inputPath}", "--output-name", "{inputName}"};
        const ProgramRun result = runKestruneWithEnvironment(update, dir.path(),
                                                             {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                                              {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                              {"KESTRUNE_FAIL_FOLDER", QFileInfo(path("in")).canonicalFilePath()},
                                                              {"KESTRUNE_COUNT_CALL", "unlinkat"},
                                                              {"KESTRUNE_FAIL_STEP", "1"},
                                                              {"KESTRUNE_FAIL_STEPS", row.failing},
                                                              {"KESTRUNE_FAIL_ERRNO", "EIO"}});
        EXPECT_TRUE(result.err.contains(QStringLiteral("the file it replaces cannot be removed: Input/output error")))
            << ::testing::PrintToString(result);
        QStringList left = filesBelow(path("in"));
        left.removeAll(QStringLiteral(".pkg.mvx.lock")); // its removal failed too
        if (row.saved) {
            EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
            EXPECT_FALSE(result.err.contains(QStringLiteral("Could not save output"))) << ::testing::PrintToString(result);
            EXPECT_FALSE(result.err.contains(QStringLiteral("Skipping"))) << ::testing::PrintToString(result);
            EXPECT_TRUE(result.err.contains(QStringLiteral("is saved"))) << ::testing::PrintToString(result);
            EXPECT_NE(bytes("in/pkg.mvx"), original);
            ASSERT_EQ(left.size(), 2) << left.join(", ").toStdString();
            EXPECT_TRUE(result.err.contains(QStringLiteral("it is left as '%1'").arg(QFileInfo(path("in")).canonicalFilePath() + "/" + left.first())))
                << left.first().toStdString() << ": " << ::testing::PrintToString(result);
            EXPECT_EQ(bytes("in/" + left.first()), original) << "the replaced file is not the one left beside";
            // The next save into the folder removes it.
            const ProgramRun next = run(update);
            EXPECT_EQ(next.exitCode, 0) << ::testing::PrintToString(next);
            EXPECT_EQ(filesBelow(path("in")), QStringList{"pkg.mvx"});
        } else {
            EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
            EXPECT_TRUE(result.err.contains(QStringLiteral("Could not save output"))) << ::testing::PrintToString(result);
            EXPECT_EQ(bytes("in/pkg.mvx"), original);
            EXPECT_EQ(left, QStringList{"pkg.mvx"});
        }
    }
}
