// End-to-end runs of the program on compiled archives: `info` describes one,
// `update` reads one into a package file, `export` copies one a package
// depends on.
#include "AppTestSupport.h"

#include "../archive/CompiledArchiveTestTools.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace AppTest;

namespace {

// Each test gets its own folder with in/lib.mvxar in it, and the program runs with that folder as
// its working directory, so relative arguments and default outputs stay inside it.
class CompiledArchiveCommands : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        archive = CompiledArchiveTestTools::sevenZip(
            CompiledArchiveTestTools::libraryArchiveEntries(77, CompiledArchiveTestTools::noiseLibraryGraphs()));
        ASSERT_TRUE(CompiledArchiveTestTools::writeBytes(path("in/lib.mvxar"), archive));
    }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }

    QTemporaryDir dir;
    QByteArray archive;
};

} // namespace

TEST_F(CompiledArchiveCommands, UpdateWritesTheCompiledGraphsAsAPackage)
{
    const ProgramRun result = run({"update", "in/lib.mvxar"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    // No output options are given, so the default name pattern applies: lib.mvxar gives
    // lib_updated.mvx in the working folder, not beside the input in in/.
    const QString written = readText(path("lib_updated.mvx"));
    ASSERT_FALSE(written.isEmpty());
    const QStringList identifiers = values(written, "identifier");
    for (const char* identifier : {"lib", "noise", "perlin", "quality", "x", "scale", "out", "Resources", "thumb.png"}) {
        EXPECT_TRUE(identifiers.contains(QString::fromLatin1(identifier))) << identifier << " in " << written.toStdString();
    }
    EXPECT_EQ(firstValue(written, "fileUID"), "{12345678-1234-1234-1234-123456789abc}");
    EXPECT_TRUE(values(written, "value").contains("1;1;Low;4;High")) << written.toStdString();
    EXPECT_TRUE(values(written, "filename").contains("?himself")) << written.toStdString();
}

TEST_F(CompiledArchiveCommands, AnArchiveThatDoesNotOpenIsSkipped)
{
    ASSERT_TRUE(CompiledArchiveTestTools::writeBytes(path("in/bad.mvxar"), "not a 7z archive"));
    const ProgramRun result = run({"update", "in/bad.mvxar"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Unable to open file")) << ::testing::PrintToString(result);
    // A failed input must leave no output file, not even an empty one.
    EXPECT_FALSE(QFile::exists(path("bad_updated.mvx")));
}

TEST_F(CompiledArchiveCommands, ExportCopiesTheCompiledArchiveAPackageDependsOn)
{
    // The package and the archive stand side by side in in/, so the dependency is named by its
    // bare file name.
    ASSERT_TRUE(writeText(path("in/material.mvx"), packageXml("material", {{"lib.mvxar", 31}})));
    const ProgramRun result = run({"export", "in/material.mvx", "--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    // With the marker that names what the export wrote.
    EXPECT_EQ(filesBelow(path("out/material")),
              (QStringList{".kestrune-export", "dependencies/lib.mvxar", "material.mvx"}));
    QFile copy(path("out/material/dependencies/lib.mvxar"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // Compared byte for byte, so the archive has to be copied as it is, whatever its entries say.
    EXPECT_EQ(copy.readAll(), archive);
    // The exported package no longer names lib.mvxar but the place of the copy relative to itself,
    // so the export folder can be moved as a whole.
    EXPECT_EQ(firstValue(readText(path("out/material/material.mvx")), "filename"), "dependencies/lib.mvxar");
}

TEST_F(CompiledArchiveCommands, InfoDescribesTheCompiledGraphs)
{
    const ProgramRun result = run({"info", "in/lib.mvxar"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    QStringList lines;
    // Trimmed so that the whole-line checks below do not depend on indentation; PARAMS is searched
    // in the raw text instead, so it may stand anywhere in a line.
    for (const QString& line : result.out.split('\n'))
        lines << line.trimmed();
    EXPECT_TRUE(lines.contains("GRAPH-URL pkg:///lib/noise/perlin")) << result.out.toStdString();
    EXPECT_TRUE(result.out.contains("PARAMS \"1;1;Low;4;High\"")) << result.out.toStdString();
    EXPECT_TRUE(lines.contains("INPUT x BOOLEAN")) << result.out.toStdString();
}

TEST_F(CompiledArchiveCommands, InfoOnAnArchiveThatDoesNotOpenFails)
{
    ASSERT_TRUE(CompiledArchiveTestTools::writeBytes(path("in/bad.mvxar"), "not a 7z archive"));
    const ProgramRun result = run({"info", "in/bad.mvxar"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Unable to open file")) << ::testing::PrintToString(result);
    // The error output also has to name the part that failed to open the archive.
    EXPECT_TRUE(result.err.contains("MVXDataControl/MVXARImporter")) << ::testing::PrintToString(result);
}

TEST_F(CompiledArchiveCommands, InfoWeighsTheHeaderBeforeUnpackingIt)
{
    // A few KiB whose header unpacks to tens of MiB: refused by the size it
    // declares, which the budget of an archive of that size does not hold,
    // before any of it is unpacked. A header that fits is read.
    const qsizetype large = qsizetype(24) << 20;
    struct Case
    {
        const char* name;
        QByteArray archive;
        bool read;
    };
    // The same sound entries come twice, once padded to 1 MiB (1 << 20 = 1048576 bytes) and once
    // to 24 MiB (25165824 bytes), so only the size of the header decides between read and refused.
    // The third case is refused for its size as well, though its header is only zeros.
    const QList<Case> cases = {
        {"a sound header padded to 1 MiB",
         CompiledArchiveTestTools::sevenZipWithPaddedHeader(
             CompiledArchiveTestTools::libraryArchiveEntries(77, CompiledArchiveTestTools::noiseLibraryGraphs()),
             qsizetype(1) << 20),
         true},
        {"a sound header padded to 24 MiB",
         CompiledArchiveTestTools::sevenZipWithPaddedHeader(
             CompiledArchiveTestTools::libraryArchiveEntries(77, CompiledArchiveTestTools::noiseLibraryGraphs()),
             large),
         false},
        {"a header of 24 MiB of zeros", CompiledArchiveTestTools::sevenZipWithHeaderOfZeros(large), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty archive would pass the size bound below as well, so it is ruled out first.
        ASSERT_FALSE(c.archive.isEmpty());
        // All three files stay under 65536 bytes on disk, so what sets the cases apart is the
        // unpacked size, not the packed one.
        ASSERT_LT(c.archive.size(), 64 * 1024);
        ASSERT_TRUE(CompiledArchiveTestTools::writeBytes(path("in/padded.mvxar"), c.archive));
        const ProgramRun result = run({"info", "in/padded.mvxar"});
        if (c.read) {
            EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
            EXPECT_TRUE(result.out.contains("GRAPH-URL pkg:///lib/noise/perlin")) << ::testing::PrintToString(result);
            continue;
        }
        EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
        EXPECT_TRUE(result.err.contains("Reading the archive would unpack more than"))
            << ::testing::PrintToString(result);
        // The refusal has to be told apart from a file that is no archive, which gives "Unable to
        // open file" in the tests above.
        EXPECT_FALSE(result.err.contains("Unable to open file")) << ::testing::PrintToString(result);
        // Nothing of the graphs may be printed when the header is refused.
        EXPECT_FALSE(result.out.contains("GRAPH-URL")) << ::testing::PrintToString(result);
    }
}
