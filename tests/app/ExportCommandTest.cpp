// End-to-end runs of `kestrune export` on packages written here; archives
// are checked with the 7-Zip tool and with libarchive.
#include "AppTestSupport.h"
#include "support/TestSupport.h"

#include "../archive/ArchiveTestTools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <sys/stat.h>

using namespace AppTest;

namespace {

class ExportCommand : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // material.mvx depends on lib/noise.mvx, links a texture, a tiled
        // texture and a texture copied into its resources folder; noise.mvx
        // links a texture of the same name as material's.
        write("in/lib/noise.mvx", packageXml("noise", {}, {{"grain", "grain.png", ""}}));
        write("in/lib/grain.png", "noise grain");
        write("in/material.mvx",
              packageXml("material", {{"lib/noise.mvx", 31}},
                         {{"planks", "textures/planks.png", ""},
                          {"bark", "textures/bark_$(udim).png", ""},
                          {"grain", "material.resources/grain.png", "material.resources/grain.png"},
                          {"other", "textures/grain.png", ""}}));
        write("in/textures/planks.png", "planks");
        write("in/textures/bark_1001.png", "bark 1001");
        write("in/textures/bark_1002.png", "bark 1002");
        write("in/textures/grain.png", "other grain");
        write("in/material.resources/grain.png", "material grain");
    }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    void write(const QString& relative, const QString& text) const { ASSERT_TRUE(writeText(path(relative), text)); }
    ProgramRun run(const QStringList& arguments) const { return runKestrune(arguments, dir.path()); }

    QTemporaryDir dir;
};

const QStringList expectedLayout{
    "dependencies/bark_1001.png",  "dependencies/bark_1002.png", "dependencies/grain.png",
    "dependencies/grain/grain.png", "dependencies/noise.mvx",    "dependencies/planks.png",
    "material.mvx",                "material.resources/grain.png",
};

// What an export folder holds: the exported files and the marker that
// names them.
QStringList folderLayout(QStringList files = expectedLayout)
{
    files.append(QStringLiteral(".kestrune-export"));
    files.sort();
    return files;
}

// Whether the path lies in the folder, both cleaned.
bool ExportFolderContains(const QString& folder, const QString& path)
{
    return QDir::cleanPath(path).startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

// The relative paths a marker lists.
QStringList markerList(const QString& folder)
{
    QStringList lines = readText(folder + QStringLiteral("/.kestrune-export")).split(QLatin1Char('\n'));
    lines.removeAll(QString());
    if (!lines.isEmpty())
        lines.removeFirst(); // the signature
    lines.sort();
    return lines;
}

} // namespace

TEST_F(ExportCommand, WritesThePackageWithItsDependenciesAndResources)
{
    const ProgramRun result = run({"--verbose", "export", "in/material.mvx", "--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);

    EXPECT_EQ(filesBelow(path("out/material")), folderLayout());
    EXPECT_EQ(markerList(path("out/material")), expectedLayout);

    // Which of the two grain.png keeps the plain name depends on the order
    // the references are met; each copy holds one of them.
    QStringList grains{readText(path("out/material/dependencies/grain.png")),
                       readText(path("out/material/dependencies/grain/grain.png"))};
    grains.sort();
    EXPECT_EQ(grains, (QStringList{"noise grain", "other grain"}));
    EXPECT_EQ(readText(path("out/material/material.resources/grain.png")), "material grain");

    // The copies refer to each other relative to themselves.
    const QString material = readText(path("out/material/material.mvx"));
    EXPECT_EQ(firstValue(material, "filename"), "dependencies/noise.mvx");
    const QStringList filepaths = values(material, "filepath");
    EXPECT_TRUE(filepaths.contains("dependencies/planks.png")) << filepaths.join(", ").toStdString();
    EXPECT_TRUE(filepaths.contains("dependencies/bark_$(udim).png")) << filepaths.join(", ").toStdString();
    EXPECT_TRUE(filepaths.contains("material.resources/grain.png")) << filepaths.join(", ").toStdString();
    const QString noise = readText(path("out/material/dependencies/noise.mvx"));
    const QString noiseGrain = firstValue(noise, "filepath");
    EXPECT_TRUE(noiseGrain == "grain.png" || noiseGrain == "grain/grain.png") << noiseGrain.toStdString();

    const QString destination = path("out");
    for (const QString& line : {QStringLiteral("Input File : in/material.mvx"),
                                QStringLiteral("Output path: ") + destination, QStringLiteral("Build Archive: no"),
                                QStringLiteral("Exporting to \"%1\" ...").arg(destination),
                                QStringLiteral("Generated directory \"%1\".").arg(path("out/material")),
                                QStringLiteral("Done.")})
        EXPECT_TRUE(result.err.contains(line)) << line.toStdString() << "\n" << ::testing::PrintToString(result);

    // The sources are untouched and nothing was written beside them.
    EXPECT_EQ(filesBelow(path("in")).size(), 8);
}

TEST_F(ExportCommand, ReplacesOnlyWhatAnEarlierExportWrote)
{
    ASSERT_EQ(run({"export", "in/material.mvx", "--output-path", "out"}).exitCode, 0);
    // The user's own file in the export folder, and an earlier export file
    // that the next export no longer writes.
    write("out/material/notes.txt", "mine");
    write("in/material.mvx", packageXml("material", {{"lib/noise.mvx", 31}},
                                        {{"bark", "textures/bark_$(udim).png", ""},
                                         {"grain", "material.resources/grain.png", "material.resources/grain.png"},
                                         {"other", "textures/grain.png", ""}}));
    const ProgramRun again = run({"export", "in/material.mvx", "--output-path", "out"});
    ASSERT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    QStringList layout = expectedLayout;
    layout.removeAll("dependencies/planks.png");
    EXPECT_EQ(markerList(path("out/material")), layout);
    layout.append("notes.txt");
    EXPECT_EQ(filesBelow(path("out/material")), folderLayout(layout));
    EXPECT_EQ(readText(path("out/material/notes.txt")), "mine");

    // A folder of that name that no export wrote is left alone.
    write("other/material/notes.txt", "mine");
    const ProgramRun refused = run({"export", "in/material.mvx", "--output-path", "other"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains("was not written by an export")) << ::testing::PrintToString(refused);
    EXPECT_TRUE(refused.err.contains("Failed to export package.")) << ::testing::PrintToString(refused);
    EXPECT_TRUE(refused.err.contains("Skipping in/material.mvx..."));
    EXPECT_EQ(filesBelow(path("other/material")), QStringList{"notes.txt"});

    // Nor is a user's file where the export would write one.
    write("mixed/material/.kestrune-export", "kestrune export 1\nmaterial.mvx\n");
    write("mixed/material/dependencies/noise.mvx", "my noise");
    const ProgramRun clash = run({"export", "in/material.mvx", "--output-path", "mixed"});
    EXPECT_EQ(clash.exitCode, 1);
    EXPECT_TRUE(clash.err.contains("which no earlier export wrote")) << ::testing::PrintToString(clash);
    EXPECT_EQ(readText(path("mixed/material/dependencies/noise.mvx")), "my noise");
    EXPECT_EQ(filesBelow(path("mixed/material")), (QStringList{".kestrune-export", "dependencies/noise.mvx"}));
}

TEST_F(ExportCommand, AnInterruptedExportIsRedone)
{
    ASSERT_EQ(run({"export", "in/material.mvx", "--output-path", "out"}).exitCode, 0);
    // What a killed export leaves: its marker, some of its files, one of
    // them cut short.
    ASSERT_TRUE(QFile::remove(path("out/material/dependencies/noise.mvx")));
    ASSERT_TRUE(QFile::remove(path("out/material/material.resources/grain.png")));
    write("out/material/material.mvx", "<?xml version=\"1.0\"?><package><ident");

    const ProgramRun again = run({"export", "in/material.mvx", "--output-path", "out"});
    ASSERT_EQ(again.exitCode, 0) << ::testing::PrintToString(again);
    EXPECT_EQ(filesBelow(path("out/material")), folderLayout());
    EXPECT_EQ(firstValue(readText(path("out/material/material.mvx")), "filename"), "dependencies/noise.mvx");
}

TEST_F(ExportCommand, ASourceInsideTheExportFolderIsRefused)
{
    write("out/material/material.mvx", packageXml("material"));
    const ProgramRun result = run({"export", "out/material/material.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains("Source package has to be outside the destination directory."))
        << ::testing::PrintToString(result);
    EXPECT_EQ(filesBelow(path("out/material")), QStringList{"material.mvx"});
}

TEST_F(ExportCommand, MissingFilesMakeTheExportFailLeavingNothing)
{
    ASSERT_TRUE(QFile::remove(path("in/textures/planks.png")));
    const ProgramRun result = run({"export", "in/material.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Referenced file not found: ") + path("in/textures/planks.png")))
        << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Export incomplete, files missing from it: %1; nothing of it is kept.")
                                        .arg(path("in/textures/planks.png"))))
        << ::testing::PrintToString(result);
    // Not even the folders the export made.
    EXPECT_FALSE(QFileInfo::exists(path("out"))) << filesBelow(path("out")).join(", ").toStdString();

    // Nor an archive.
    const ProgramRun archived = run({"export", "in/material.mvx", "--output-path", "out", "--build-archive"});
    EXPECT_EQ(archived.exitCode, 1);
    EXPECT_TRUE(archived.err.contains(QStringLiteral("Export incomplete"))) << ::testing::PrintToString(archived);
    EXPECT_FALSE(QFileInfo::exists(path("out")));
}

TEST_F(ExportCommand, AFailedExportPutsTheEarlierExportBack)
{
    ASSERT_EQ(run({"export", "in/material.mvx", "--output-path", "out"}).exitCode, 0);
    write("out/material/notes.txt", "mine");
    QMap<QString, QByteArray> before;
    for (const QString& file : filesBelow(path("out/material")))
        before.insert(file, TestSupport::readFile(path("out/material/" + file)));

    // The package changed since (a texture more), and a texture it names is
    // gone: the new export fails.
    write("in/textures/knots.png", "knots");
    write("in/material.mvx", packageXml("material", {{"lib/noise.mvx", 31}},
                                        {{"planks", "textures/planks.png", ""},
                                         {"knots", "textures/knots.png", ""},
                                         {"bark", "textures/bark_$(udim).png", ""},
                                         {"grain", "material.resources/grain.png", "material.resources/grain.png"},
                                         {"other", "textures/grain.png", ""}}));
    ASSERT_TRUE(QFile::remove(path("in/textures/planks.png")));
    const ProgramRun failed = run({"export", "in/material.mvx", "--output-path", "out"});
    EXPECT_EQ(failed.exitCode, 1) << ::testing::PrintToString(failed);

    QMap<QString, QByteArray> after;
    for (const QString& file : filesBelow(path("out/material")))
        after.insert(file, TestSupport::readFile(path("out/material/" + file)));
    EXPECT_EQ(after.keys(), before.keys());
    EXPECT_TRUE(after == before);
    EXPECT_EQ(markerList(path("out/material")), expectedLayout);

    // Once complete again, the new export replaces the earlier one.
    write("in/textures/planks.png", "planks");
    ASSERT_EQ(run({"export", "in/material.mvx", "--output-path", "out"}).exitCode, 0);
    QStringList layout = expectedLayout;
    layout.append("dependencies/knots.png");
    layout.sort();
    EXPECT_EQ(markerList(path("out/material")), layout);
    layout.append("notes.txt");
    EXPECT_EQ(filesBelow(path("out/material")), folderLayout(layout));
}

TEST_F(ExportCommand, TilesWithTheVariableInAFolderNameFailBeforeAnythingIsWritten)
{
    write("in/tiles_1001/wood.png", "1001");
    write("in/tiles_1002/wood.png", "1002");
    write("in/folders.mvx", packageXml("folders", {}, {{"wood", "tiles_$(udim)/wood.png", ""}}));
    const ProgramRun result = run({"export", "in/folders.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Cannot export %1: \"$(udim)\" in a folder name is not supported")
                                        .arg(path("in/tiles_$(udim)/wood.png"))))
        << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Failed to export package."))) << ::testing::PrintToString(result);
    EXPECT_FALSE(QFileInfo::exists(path("out")));
}

// An archive built in a temporary folder on another file system is copied
// into the output folder through a temporary file of the file door (named
// here, as where the file system has no file without a name): killed
// meanwhile, the copy leaves it, and the next archive export into the
// folder takes it away, also one whose archive is renamed in.
TEST_F(ExportCommand, AnArchiveCopyKilledOnItsWayLeavesNothingForGood)
{
    QTemporaryDir other(QStringLiteral("/dev/shm/kestrune-export-XXXXXX"));
    struct stat otherStatus {};
    struct stat ownStatus {};
    if (!other.isValid() || ::stat(QFile::encodeName(other.path()).constData(), &otherStatus) != 0
        || ::stat(QFile::encodeName(dir.path()).constData(), &ownStatus) != 0 || otherStatus.st_dev == ownStatus.st_dev)
        GTEST_SKIP() << "no second file system for the temporary folder";
    ASSERT_TRUE(QDir().mkpath(path("out")));
    ASSERT_TRUE(QDir().mkpath(path("tmp")));
    const QString out = QFileInfo(path("out")).canonicalFilePath();
    const QStringList arguments{"export", "in/material.mvx", "--output-path", "out", "--build-archive"};

    const ProgramRun killed = runKestruneWithEnvironment(arguments, dir.path(),
                                                         {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                                          {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                          {"KESTRUNE_NO_UNNAMED_FILES", "1"},
                                                          {"KESTRUNE_KILL_FOLDER", out},
                                                          {"KESTRUNE_KILL_AFTER", "1"},
                                                          {"TMPDIR", other.path()}});
    ASSERT_EQ(killed.exitCode, -1) << ::testing::PrintToString(killed);
    const QStringList left = filesBelow(out);
    ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
    EXPECT_TRUE(left.first().startsWith(".material_") && left.first().endsWith(".tmp")) << left.first().toStdString();

    const ProgramRun next = runKestruneWithEnvironment(arguments, dir.path(), {{"TMPDIR", path("tmp")}});
    ASSERT_EQ(next.exitCode, 0) << ::testing::PrintToString(next);
    const QStringList after = filesBelow(out);
    ASSERT_EQ(after.size(), 1) << after.join(", ").toStdString();
    EXPECT_TRUE(after.first().startsWith("material_") && after.first().endsWith(".7z")) << after.first().toStdString();
}

// A run killed at any change of its temporary folder's making (the
// folders above it, the lock of making, the run folder, its lock file
// under its passing name and under its own) leaves nothing there for good:
// the next run sweeps the run folder left without its lock file as it
// sweeps those of ended runs, and takes the lock of making left.
TEST_F(ExportCommand, ARunKilledWhileItMadeItsTemporaryFolderLeavesNothingForGood)
{
    const QStringList arguments{"export", "in/material.mvx", "--output-path", "out", "--build-archive"};
    const QString application = path("tmp/Pentavo/kestrune");
    for (int changes = 1; changes <= 7; ++changes) {
        SCOPED_TRACE(changes);
        ASSERT_TRUE(QDir(path("tmp")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(path("tmp")));
        const ProgramRun killed = runKestruneWithEnvironment(arguments, dir.path(),
                                                             {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                                              {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                              {"KESTRUNE_KILL_FOLDER", QFileInfo(path("tmp")).canonicalFilePath()},
                                                              {"KESTRUNE_KILL_AFTER", QString::number(changes)},
                                                              {"TMPDIR", path("tmp")}});
        ASSERT_EQ(killed.exitCode, -1) << ::testing::PrintToString(killed);
        const ProgramRun next = runKestruneWithEnvironment(arguments, dir.path(), {{"TMPDIR", path("tmp")}});
        ASSERT_EQ(next.exitCode, 0) << ::testing::PrintToString(next);
        EXPECT_EQ(QDir(application).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
            << "left in " << application.toStdString();
    }
}

// A run killed at any removal in the temporary folder, or whose removals
// there fail from any one on, leaves nothing there for good: the folder of
// a run that ended, which it sweeps, and its own at its end each lose
// their lock file only once nothing else is in them, so that the next run
// sweeps what is left as a folder whose lock nobody holds, or as an empty
// one.
TEST_F(ExportCommand, ARunStoppedWhileItRemovedARunFolderLeavesNothingForGood)
{
    const QStringList arguments{"export", "in/material.mvx", "--output-path", "out", "--build-archive"};
    const QString application = path("tmp/Pentavo/kestrune");
    // The fault at the removal named by its variable, and what else it sets.
    struct Fault
    {
        const char* name;
        QString atRemoval;
        QList<QPair<QString, QString>> environment;
    };
    const Fault faults[] = {
        {"killed", "KESTRUNE_KILL_AFTER", {}},
        {"failing from then on", "KESTRUNE_FAIL_STEP", {{"KESTRUNE_FAIL_STEPS", "0"}, {"KESTRUNE_FAIL_ERRNO", "EIO"}}},
    };
    for (const Fault& fault : faults) {
        bool ranToItsEnd = false;
        for (int removal = 1; removal <= 60 && !ranToItsEnd; ++removal) {
            SCOPED_TRACE(::testing::Message() << fault.name << " at removal " << removal);
            ASSERT_TRUE(QDir(path("tmp")).removeRecursively());
            // An ended run's folder of files and folders, its lock file
            // among them.
            for (const char* file : {"material.7z", "a", "b", "pkg_export0/material.mvx", "pkg_export0/d/e.png", "c"})
                write(QStringLiteral("tmp/Pentavo/kestrune/run-ended0/%1").arg(QLatin1String(file)), "left");
            write("tmp/Pentavo/kestrune/run-ended0/.run.lock", "");
            QList<QPair<QString, QString>> environment{{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                                       {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                       {"KESTRUNE_KILL_FOLDER", QFileInfo(application).canonicalFilePath()},
                                                       {"KESTRUNE_COUNT_CALL", "unlinkat"},
                                                       {"TMPDIR", path("tmp")}};
            environment.append(fault.environment);
            environment.append({fault.atRemoval, QString::number(removal)});
            const ProgramRun stopped = runKestruneWithEnvironment(arguments, dir.path(), environment);
            ranToItsEnd = stopped.exitCode == 0 && !stopped.err.contains(QStringLiteral("Input/output error"));
            const ProgramRun next = runKestruneWithEnvironment(arguments, dir.path(), {{"TMPDIR", path("tmp")}});
            ASSERT_EQ(next.exitCode, 0) << ::testing::PrintToString(next);
            EXPECT_EQ(QDir(application).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
                << "left in " << application.toStdString();
        }
        EXPECT_TRUE(ranToItsEnd) << fault.name;
    }
}

// A look that fails (a failing disk) at an opening of a run in the output
// folder or the folder holding it, or at a look at a file there, and at
// every one after it, is said to be one that could not be made, with its
// reason: the lock's look at its folder once it is taken, the archive's
// once it is placed (the last opening there), the export's at its marker
// and at its lock file; a look failing alone, the export's first at its
// folder. Nothing was moved, and no run says that anything was, nor that
// the earlier export is none, nor waits for its own lock.
TEST_F(ExportCommand, AFailedLookIsNotTakenForAMoveOrAnAbsence)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        QString failingFolder;
        QString failing;
        QStringList said;
        /// How many looks fail from the Nth on (0: every one).
        const char* many = "0";
    };
    const QStringList archive{"export", "in/material.mvx", "--output-path", "sub/out", "--build-archive"};
    const QStringList folder{"export", "in/material.mvx", "--output-path", "sub/out"};
    const QStringList archiveSaid{"cannot be looked at while it is being locked: Input/output error",
                                  "cannot be looked at: Input/output error; the archive"};
    const QStringList folderSaid{"its marker cannot be read", "its lock file"};
    const Case cases[] = {
        {"archive, openings", archive, "sub", "KESTRUNE_FAIL_READ", archiveSaid},
        {"archive, looks", archive, "sub", "KESTRUNE_FAIL_LOOK", {archiveSaid.first()}},
        {"folder, openings", folder, "sub/out", "KESTRUNE_FAIL_READ", {folderSaid.first()}},
        {"folder, looks", folder, "sub/out", "KESTRUNE_FAIL_LOOK", folderSaid},
        // One look failing alone, the next seeing the folder: the first
        // look at the export folder is not taken for its absence.
        {"folder, one look", folder, "sub/out", "KESTRUNE_FAIL_LOOK",
         {"cannot be looked at: Input/output error; it is left untouched"}, "1"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        ASSERT_TRUE(QDir(path("sub")).removeRecursively());
        // An earlier export into the folder.
        const ProgramRun earlier = run(folder);
        ASSERT_EQ(earlier.exitCode, 0) << ::testing::PrintToString(earlier);
        const QString failingFolder = QFileInfo(path(each.failingFolder)).canonicalFilePath();
        QStringList said;
        bool ranToItsEnd = false;
        // (A look failing alone: later ones may still fail where a run
        // with the first ran to its end.)
        const bool alone = std::string(each.many) != "0";
        for (int number = 1; number <= 60 && (!ranToItsEnd || alone) && said.size() < each.said.size(); ++number) {
            SCOPED_TRACE(number);
            const ProgramRun result =
                runKestruneWithEnvironment(each.arguments, dir.path(),
                                           {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                            {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                            {"KESTRUNE_FAIL_FOLDER", failingFolder},
                                            {"KESTRUNE_COUNT_CALL", each.failing == "KESTRUNE_FAIL_READ" ? "openat" : ""},
                                            {each.failing, QString::number(number)},
                                            {each.failing + "S", each.many},
                                            {"KESTRUNE_FAIL_ERRNO", "EIO"}});
            ASSERT_TRUE(result.exitCode == 0 || result.exitCode == 1) << ::testing::PrintToString(result);
            ranToItsEnd = result.exitCode == 0 && !result.err.contains(QStringLiteral("Input/output error"));
            for (const char* claim : {"moved or replaced", "was replaced", "was not written by an export", "which no earlier export wrote",
                                      "Fail to create directory", "is not a regular file"})
                EXPECT_FALSE(result.err.contains(QLatin1String(claim))) << ::testing::PrintToString(result);
            for (const QString& look : each.said)
                if (result.err.contains(look) && !said.contains(look))
                    said.append(look);
        }
        std::sort(said.begin(), said.end());
        QStringList wanted = each.said;
        std::sort(wanted.begin(), wanted.end());
        EXPECT_EQ(said, wanted);
    }
}

// The archive's name holds the date to the second: an archive of that name
// already there (one made within the same second) is kept, and the new one
// takes the name with "_2" after the date.
TEST_F(ExportCommand, AnArchiveOfANameTakenGetsTheNextFreeName)
{
    // The names of the coming minute are taken, whenever the run begins.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList taken;
    for (int second = -1; second < 60; ++second) {
        taken.append("material_" + now.addSecs(second).toString("yyyy_MM_dd_hh-mm-ss") + ".7z");
        write("out/" + taken.last(), "earlier");
    }
    const ProgramRun result = run({"--verbose", "export", "in/material.mvx", "--output-path", "out", "--build-archive"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    QStringList made = filesBelow(path("out"));
    for (const QString& name : std::as_const(taken)) {
        EXPECT_EQ(readText(path("out/" + name)), "earlier");
        made.removeAll(name);
    }
    ASSERT_EQ(made.size(), 1) << made.join(", ").toStdString();
    const QRegularExpression name(QStringLiteral("^material_\\d{4}_\\d{2}_\\d{2}_\\d{2}-\\d{2}-\\d{2}_2\\.7z$"));
    EXPECT_TRUE(name.match(made.first()).hasMatch()) << made.first().toStdString();
    EXPECT_TRUE(result.err.contains(QStringLiteral("Generated archive \"%1\".").arg(path("out/" + made.first()))))
        << ::testing::PrintToString(result);
}

TEST_F(ExportCommand, BuildsA7zArchiveThat7ZipAndLibarchiveRead)
{
    const ProgramRun folder = run({"export", "in/material.mvx", "--output-path", "folder"});
    ASSERT_EQ(folder.exitCode, 0) << ::testing::PrintToString(folder);

    const ProgramRun result = run({"--verbose", "export", "in/material.mvx", "--output-path", "out", "--build-archive"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);

    const QStringList written = filesBelow(path("out"));
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    const QRegularExpression name(QStringLiteral("^material_\\d{4}_\\d{2}_\\d{2}_\\d{2}-\\d{2}-\\d{2}\\.7z$"));
    EXPECT_TRUE(name.match(written.first()).hasMatch()) << written.first().toStdString();
    const QString archive = path("out/" + written.first());
    EXPECT_TRUE(result.err.contains("Build Archive: yes"));
    EXPECT_TRUE(result.err.contains(QStringLiteral("Generated archive \"%1\".").arg(archive)))
        << ::testing::PrintToString(result);

    QStringList expectedEntries;
    for (const QString& file : expectedLayout)
        expectedEntries.append(QStringLiteral("material/") + file);

    if (ArchiveTestTools::sevenZipProgram().isEmpty()) {
        ADD_FAILURE() << "the 7-Zip tool is missing";
    } else {
        const ArchiveTestTools::ToolRun tested = ArchiveTestTools::runSevenZip({"t", archive});
        EXPECT_EQ(tested.exitCode, 0) << tested.output.toStdString();
        QList<ArchiveTestTools::ListedEntry> listed;
        QString error;
        ASSERT_TRUE(ArchiveTestTools::listWithSevenZip(archive, listed, &error)) << error.toStdString();
        QStringList names;
        for (const auto& entry : listed)
            names.append(entry.path);
        names.sort();
        EXPECT_EQ(names, expectedEntries);
    }

    QList<ArchiveTestTools::ReadEntry> entries;
    QString error;
    ASSERT_TRUE(ArchiveTestTools::readWithLibarchive(archive, entries, &error)) << error.toStdString();
    QStringList names;
    for (const auto& entry : entries) {
        if (entry.isDirectory)
            continue;
        names.append(entry.path);
        // Every entry holds the bytes of the same file of a folder export.
        EXPECT_EQ(entry.bytes, TestSupport::readFile(path("folder/" + entry.path))) << entry.path.toStdString();
    }
    names.sort();
    EXPECT_EQ(names, expectedEntries);
}

// Dependencies and bitmaps whose names begin with a dot are exported like
// any other file, and the archive holds exactly what a folder export
// holds, its marker excepted: the archived package names no file the
// archive lacks.
TEST_F(ExportCommand, AnArchiveHoldsTheFilesWhoseNamesBeginWithADot)
{
    write("in/.base.mvx", packageXml("base", {}, {{"dust", ".dust.png", ""}}));
    write("in/.dust.png", "dust");
    write("in/textures/.grain.png", "hidden grain");
    write("in/dotted.mvx", packageXml("dotted", {{".base.mvx", 51}}, {{"grain", "textures/.grain.png", ""}}));

    const ProgramRun folder = run({"export", "in/dotted.mvx", "--output-path", "folder"});
    ASSERT_EQ(folder.exitCode, 0) << ::testing::PrintToString(folder);
    QStringList exported = filesBelow(path("folder/dotted"));
    exported.removeAll(QStringLiteral(".kestrune-export"));
    EXPECT_EQ(exported, (QStringList{"dependencies/.base.mvx", "dependencies/.dust.png", "dependencies/.grain.png",
                                     "dotted.mvx"}));

    const ProgramRun archived = run({"export", "in/dotted.mvx", "--output-path", "out", "--build-archive"});
    ASSERT_EQ(archived.exitCode, 0) << ::testing::PrintToString(archived);
    const QStringList written = filesBelow(path("out"));
    ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
    QList<ArchiveTestTools::ReadEntry> entries;
    QString error;
    ASSERT_TRUE(ArchiveTestTools::readWithLibarchive(path("out/" + written.first()), entries, &error))
        << error.toStdString();
    QStringList names;
    for (const auto& entry : entries) {
        if (entry.isDirectory)
            continue;
        names.append(entry.path);
        EXPECT_EQ(entry.bytes, TestSupport::readFile(path("folder/" + entry.path))) << entry.path.toStdString();
    }
    names.sort();
    QStringList expected;
    for (const QString& file : exported)
        expected.append(QStringLiteral("dotted/") + file);
    EXPECT_EQ(names, expected);
}

// An output folder named after the package: the archive is built in a
// working folder of that name too, which is not the output folder the run
// locked.
TEST_F(ExportCommand, AnOutputFolderNamedAfterThePackage)
{
    for (const QString& output : {QStringLiteral("material"), QStringLiteral("nested/material")}) {
        SCOPED_TRACE(output.toStdString());
        const ProgramRun archived = run({"export", "in/material.mvx", "--output-path", output, "--build-archive"});
        ASSERT_EQ(archived.exitCode, 0) << ::testing::PrintToString(archived);
        const QStringList written = filesBelow(path(output));
        ASSERT_EQ(written.size(), 1) << written.join(", ").toStdString();
        EXPECT_TRUE(written.first().startsWith("material_") && written.first().endsWith(".7z"))
            << written.first().toStdString();
        QList<ArchiveTestTools::ReadEntry> entries;
        QString error;
        ASSERT_TRUE(ArchiveTestTools::readWithLibarchive(path(output + "/" + written.first()), entries, &error))
            << error.toStdString();
        bool package = false;
        for (const auto& entry : entries)
            package = package || entry.path == QStringLiteral("material/material.mvx");
        EXPECT_TRUE(package);

        const ProgramRun folder = run({"export", "in/material.mvx", "--output-path", output});
        ASSERT_EQ(folder.exitCode, 0) << ::testing::PrintToString(folder);
        EXPECT_TRUE(QFileInfo::exists(path(output + "/material/material.mvx")));
    }
}

// Dependencies shared by two packages and a cycle back to the exported
// package: each file is copied once, and every copy names files of the
// export.
TEST_F(ExportCommand, ASharedDependencyAndACycleAreExportedOnce)
{
    write("in/graph/top.mvx", packageXml("top", {{"left.mvx", 61}, {"right.mvx", 62}}));
    write("in/graph/left.mvx", packageXml("left", {{"base.mvx", 63}}));
    write("in/graph/right.mvx", packageXml("right", {{"base.mvx", 63}}));
    write("in/graph/base.mvx", packageXml("base", {{"top.mvx", 64}}));
    const ProgramRun result = run({"export", "in/graph/top.mvx", "--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(filesBelow(path("out/top")),
              folderLayout({"dependencies/base.mvx", "dependencies/left.mvx", "dependencies/right.mvx", "top.mvx"}));
    for (const QString& copy : {QStringLiteral("top.mvx"), QStringLiteral("dependencies/left.mvx"),
                                QStringLiteral("dependencies/right.mvx"), QStringLiteral("dependencies/base.mvx")}) {
        const QString file = path("out/top/" + copy);
        for (const QString& named : values(readText(file), "filename")) {
            EXPECT_TRUE(QFileInfo::exists(QFileInfo(file).dir().filePath(named)))
                << copy.toStdString() << " names " << named.toStdString();
            EXPECT_TRUE(ExportFolderContains(path("out/top"), QFileInfo(file).dir().filePath(named)))
                << copy.toStdString() << " names " << named.toStdString();
        }
    }
}

// A package that depends on itself through a link, and on another package
// by its name and through a link to it: each file is copied once, the
// dependency on itself written as "?himself", as loading makes it, and
// both dependencies on the other package name its one copy.
TEST_F(ExportCommand, FilesNamedThroughLinksAreExportedOnce)
{
    write("in/loop/b.mvx", packageXml("b"));
    ASSERT_TRUE(QFile::link("a.mvx", path("in/loop/alink.mvx")));
    ASSERT_TRUE(QFile::link("b.mvx", path("in/loop/blink.mvx")));
    ASSERT_TRUE(QFile::link("loop", path("in/viaFolder")));
    write("in/loop/a.mvx", packageXml("a", {{"alink.mvx", 71}, {"b.mvx", 72}, {"../viaFolder/blink.mvx", 73}}));

    const ProgramRun result = run({"export", "in/loop/a.mvx", "--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(filesBelow(path("out/a")), folderLayout({"a.mvx", "dependencies/b.mvx"}));
    const QStringList named = values(readText(path("out/a/a.mvx")), "filename");
    EXPECT_EQ(named, (QStringList{"?himself", "dependencies/b.mvx", "dependencies/b.mvx"}));

    // The export reads as the source does: no second copy of a package.
    const ProgramRun info = run({"info", "out/a/a.mvx"});
    EXPECT_EQ(info.exitCode, 0) << ::testing::PrintToString(info);
}

// A bitmap whose name holds a newline: the export and every later export
// into the folder keep it as one name.
TEST_F(ExportCommand, ANameWithANewlineIsOneName)
{
    write("in/textures/pl\nanks.png", "planks");
    QString xml = packageXml("lined", {}, {{"planks", "textures/pl@anks.png", ""}});
    xml.replace("pl@anks", "pl&#10;anks");
    write("in/lined.mvx", xml);
    for (const char* round : {"first", "again"}) {
        SCOPED_TRACE(round);
        const ProgramRun result = run({"export", "in/lined.mvx", "--output-path", "out"});
        ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
        EXPECT_EQ(filesBelow(path("out/lined")), folderLayout({"dependencies/pl\nanks.png", "lined.mvx"}));
        EXPECT_EQ(readText(path("out/lined/dependencies/pl\nanks.png")), "planks");
        // As the XML holds a newline in an attribute.
        EXPECT_EQ(firstValue(readText(path("out/lined/lined.mvx")), "filepath"), "dependencies/pl&#10;anks.png");
    }
}

// An archive whose name would pass the system's limit of a name (the
// package's name and the date): the failure says why.
TEST_F(ExportCommand, AnArchiveNamePastTheLimitSaysWhy)
{
    const QString name(233, QLatin1Char('w'));
    write("in/" + name + ".mvx", packageXml("long"));
    const ProgramRun result = run({"export", "in/" + name + ".mvx", "--output-path", "out", "--build-archive"});
    EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QRegularExpression("Fail to write archive [^\\n]*_\\d{4}_\\d{2}_\\d{2}_\\d{2}-\\d{2}-"
                                                       "\\d{2}\\.7z: [^\\n]*File name too long")))
        << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains("Failed to generate archive.")) << ::testing::PrintToString(result);
    EXPECT_FALSE(QFileInfo::exists(path("out")));
}

// An archive goes into a folder named as the package as into any other
// (the archive is first exported into a temporary folder of that name),
// however the folder is named: by a path that ends in the name, or as the
// working folder.
TEST_F(ExportCommand, AnArchiveGoesIntoAFolderOfThePackagesName)
{
    struct Row
    {
        QString workingFolder;
        QString input;
        QString output;
        QString archives;
    };
    const Row rows[] = {
        {"", "in/material.mvx", "material", "material"},
        {"", "in/material.mvx", "out/material", "out/material"},
        {"in/material", "../material.mvx", ".", "in/material"},
        {"", "in/material.mvx", "out/material/", "out/material"},
    };
    for (const Row& row : rows) {
        ASSERT_TRUE(QDir().mkpath(path(row.workingFolder.isEmpty() ? "." : row.workingFolder)));
        const ProgramRun result = runKestrune({"export", row.input, "--output-path", row.output, "--build-archive"},
                                              path(row.workingFolder.isEmpty() ? "." : row.workingFolder));
        EXPECT_EQ(result.exitCode, 0) << row.output.toStdString() << ": " << ::testing::PrintToString(result);
        const QStringList archives = QDir(path(row.archives)).entryList({QStringLiteral("material_*.7z")}, QDir::Files);
        EXPECT_EQ(archives.size(), 1) << row.output.toStdString() << ": " << archives.join(", ").toStdString();
        ASSERT_TRUE(QDir(path(row.archives)).removeRecursively());
    }
}

TEST_F(ExportCommand, PreservedAliasesAreNeitherCopiedNorRedirected)
{
    write("shared/base.mvx", packageXml("base"));
    write("in/user.mvx", packageXml("user", {{"lib://base.mvx", 41}}, {{"planks", "textures/planks.png", ""}}));

    const ProgramRun result = run({"export", "in/user.mvx", "--output-path", "out", "--alias",
                                   "lib://" + path("shared"), "--preserve-alias", "lib"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(filesBelow(path("out/user")), folderLayout({"dependencies/planks.png", "user.mvx"}));
    EXPECT_EQ(firstValue(readText(path("out/user/user.mvx")), "filename"), "lib://base.mvx");

    // Without preserving it, the aliased package is copied like any other.
    const ProgramRun copied =
        run({"export", "in/user.mvx", "--output-path", "out2", "--alias", "lib://" + path("shared")});
    ASSERT_EQ(copied.exitCode, 0) << ::testing::PrintToString(copied);
    EXPECT_EQ(firstValue(readText(path("out2/user/user.mvx")), "filename"), "dependencies/base.mvx");
}

TEST_F(ExportCommand, ClashingTiledTexturesMoveIntoAFolderOfTheirOwn)
{
    write("a/wood_1001.png", "a 1001");
    write("a/wood_1002.png", "a 1002");
    write("b/wood_1001.png", "b 1001");
    write("in/tiles.mvx", packageXml("tiles", {},
                                     {{"first", path("a/wood_$(udim).png"), ""},
                                      {"second", path("b/wood_$(udim).png"), ""}}));

    const ProgramRun result = run({"export", "in/tiles.mvx", "--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(filesBelow(path("out/tiles")),
              folderLayout({"dependencies/wood_1001.png", "dependencies/wood_1002.png",
                            "dependencies/wood_[udim]/wood_1001.png", "tiles.mvx"}));
    const QStringList filepaths = values(readText(path("out/tiles/tiles.mvx")), "filepath");
    EXPECT_EQ(filepaths.size(), 2);
    EXPECT_TRUE(filepaths.contains("dependencies/wood_[udim]/wood_$(udim).png")) << filepaths.join(", ").toStdString();
    EXPECT_TRUE(filepaths.contains("dependencies/wood_$(udim).png"));
}

// The names the export hands out under dependencies/ are files and folders
// alike: a file whose plain name is that of a folder the export makes for
// another file of a taken name (or the other way round, nested, tiled)
// goes elsewhere, and every reference names the bytes of its own source.
TEST_F(ExportCommand, AFileAndAFolderOfOneNameAreNeverHandedOutTogether)
{
    struct Case
    {
        const char* name;
        QList<Dependency> dependencies;
        QStringList bitmaps; // each written with its path as its bytes
    };
    const QList<Case> cases{
        {"a second package's folder, then a file of its name", {{"lib/noise.mvx", 41}, {"lib2/noise.mvx", 42}},
         {"textures/noise"}},
        {"a file, then a second file's folder of its name", {}, {"a/wood", "x/wood.png", "y/wood.png"}},
        {"a second file's folder, then a file of its name", {}, {"x/wood.png", "y/wood.png", "a/wood"}},
        {"nested: a file at a numbered folder's name", {},
         {"p/wood.png", "q/wood.png", "s/wood_1", "r/wood.png", "t/wood"}},
        {"a file inside a folder named as a file", {}, {"a/wood", "b/wood/wood", "c/wood/wood"}},
        {"tiled sets and a file at their folder's name", {},
         {"a/wood_$(udim).png", "b/wood_$(udim).png", "c/wood_[udim]"}},
        // A bitmap is a file to copy whatever its name says.
        {"a bitmap named as a package", {}, {"t/solo.mvx"}},
        {"a bitmap and a package of one name", {{"lib/solo.mvx", 43}}, {"t/solo.mvx"}},
        {"a bitmap of the input's name", {}, {"b/top.mvx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = "shapes/" + QString::fromLatin1(c.name).replace(QRegularExpression("[^a-z]"), "_");
        QList<Resource> resources;
        int number = 0;
        for (const QString& bitmap : c.bitmaps) {
            resources.append({QStringLiteral("r%1").arg(number++), bitmap, ""});
            const QStringList files = bitmap.contains("$(udim)")
                ? QStringList{QString(bitmap).replace("$(udim)", "1001"), QString(bitmap).replace("$(udim)", "1002")}
                : QStringList{bitmap};
            for (const QString& file : files)
                write(folder + "/in/" + file, file);
        }
        for (const Dependency& dependency : c.dependencies)
            write(folder + "/in/" + dependency.filename,
                  packageXml(QFileInfo(dependency.filename).path() + "_noise"));
        write(folder + "/in/top.mvx", packageXml("top", c.dependencies, resources));

        for (const bool archive : {false, true}) {
            QStringList arguments{"export", folder + "/in/top.mvx", "--output-path", folder + "/out"};
            if (archive)
                arguments.append("--build-archive");
            const ProgramRun result = run(arguments);
            ASSERT_EQ(result.exitCode, 0) << (archive ? "archive " : "") << ::testing::PrintToString(result);
        }
        const QString exported = path(folder + "/out/top");
        const QString xml = readText(exported + "/top.mvx");
        const QStringList filepaths = values(xml, "filepath");
        ASSERT_EQ(filepaths.size(), c.bitmaps.size());
        for (int i = 0; i < c.bitmaps.size(); ++i) {
            const QString written = filepaths.at(i);
            const bool tiled = c.bitmaps.at(i).contains("$(udim)");
            for (const QString& tile : tiled ? QStringList{"1001", "1002"} : QStringList{QString()}) {
                const QString source = tiled ? QString(c.bitmaps.at(i)).replace("$(udim)", tile) : c.bitmaps.at(i);
                const QString copy = exported + "/" + (tiled ? QString(written).replace("$(udim)", tile) : written);
                EXPECT_EQ(TestSupport::readFile(copy), source.toUtf8()) << written.toStdString();
            }
        }
        const QStringList dependencies = values(xml, "filename");
        ASSERT_EQ(dependencies.size(), c.dependencies.size());
        for (int i = 0; i < c.dependencies.size(); ++i)
            EXPECT_TRUE(readText(exported + "/" + dependencies.at(i))
                            .contains(QFileInfo(c.dependencies.at(i).filename).path() + "_noise"))
                << dependencies.at(i).toStdString();
    }
}

// A file that is there but cannot be copied (its copy's write failing) is
// named with the copy's failure, not as missing alone.
TEST_F(ExportCommand, AFailedCopyNamesItsCause)
{
    write("in/blocked.mvx", packageXml("blocked", {}, {{"planks", "textures/planks.png", ""}}));
    ASSERT_TRUE(QDir().mkpath(path("out")));
    const ProgramRun result =
        runKestruneWithEnvironment({"export", "in/blocked.mvx", "--output-path", "out"}, dir.path(),
                                   {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                    {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                    {"KESTRUNE_FAIL_FOLDER", path("out")},
                                    {"KESTRUNE_FAIL_WRITE", "1"},
                                    {"KESTRUNE_NO_UNNAMED_FILES", "1"},
                                    {"KESTRUNE_FAIL_MATCH", "planks.png"},
                                    {"KESTRUNE_FAIL_ERRNO", "EIO"}});
    EXPECT_EQ(result.exitCode, 1) << ::testing::PrintToString(result);
    const QRegularExpression named(
        QStringLiteral("Export incomplete, files missing from it: %1 \\(Fail to copy file %1 to [^)]*: [^)]*Input/output "
                       "error[^)]*\\)")
            .arg(QRegularExpression::escape(path("in/textures/planks.png"))));
    EXPECT_TRUE(result.err.contains(named)) << ::testing::PrintToString(result);
}

TEST_F(ExportCommand, CopiesThePackagesAsTheyAreOnDisk)
{
    // Loading both registers lib under the uid a names it by, 7, and
    // rewrites b's dependency on it in memory; b's file says 9.
    write("in/lib.mvx", packageXml("lib"));
    write("in/a.mvx", packageXml("a", {{"lib.mvx", 7}}));
    write("in/b.mvx", packageXml("b", {{"lib.mvx", 9}}));
    const ProgramRun result = run({"export", "in/a.mvx", "in/b.mvx", "--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    const QString b = readText(path("out/b/b.mvx"));
    EXPECT_EQ(values(b, "uid").first(), "9") << b.toStdString();
    EXPECT_EQ(firstValue(b, "path"), "pkg:///lib?dependency=9");

    // The same files exported again give the same bytes.
    ASSERT_EQ(run({"export", "in/b.mvx", "--output-path", "again"}).exitCode, 0);
    for (const QString& file : filesBelow(path("out/b")))
        EXPECT_EQ(TestSupport::readFile(path("again/b/" + file)), TestSupport::readFile(path("out/b/" + file)))
            << file.toStdString();
}

TEST_F(ExportCommand, BuiltInResourcePathsStayAsTheyAre)
{
    write("in/icons.mvx", packageXml("icons", {}, {{"icon", ":/icons/wood.png", ""}}));
    const ProgramRun result = run({"export", "in/icons.mvx", "--output-path", "out"});
    ASSERT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_EQ(firstValue(readText(path("out/icons/icons.mvx")), "filepath"), ":/icons/wood.png");
    EXPECT_EQ(filesBelow(path("out/icons")), folderLayout({"icons.mvx"}));
}

TEST_F(ExportCommand, ASecondInputOfTheSameBaseNameFailsAndTheFirstStays)
{
    write("in/a/x.mvx", packageXml("first"));
    write("in/b/x.mvx", packageXml("second"));
    const ProgramRun result = run({"export", "in/a/x.mvx", "in/b/x.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("was written for input in/a/x.mvx earlier in this run")))
        << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains(QStringLiteral("Skipping in/b/x.mvx...")));
    EXPECT_FALSE(result.err.contains(QStringLiteral("Skipping in/a/x.mvx...")));
    EXPECT_EQ(firstValue(readText(path("out/x/x.mvx")), "identifier"), "first");
}

// Links never lead an export to delete or write outside its output.
TEST_F(ExportCommand, ExportFoldersReachedThroughLinksAreRefused)
{
    // The output path is a link to the folder above the source's folder:
    // the export folder would be the source's own folder.
    write("src/pkg/pkg.mvx", packageXml("pkg", {}, {{"planks", "planks.png", ""}}));
    write("src/pkg/planks.png", "planks");
    ASSERT_TRUE(QFile::link(path("src"), path("viaLink")));
    const QStringList sources = filesBelow(path("src"));
    const QByteArray package = TestSupport::readFile(path("src/pkg/pkg.mvx"));
    const ProgramRun inside = run({"export", "src/pkg/pkg.mvx", "--output-path", "viaLink"});
    EXPECT_EQ(inside.exitCode, 1);
    EXPECT_TRUE(inside.err.contains("Source package has to be outside the destination directory."))
        << ::testing::PrintToString(inside);
    EXPECT_EQ(filesBelow(path("src")), sources);
    EXPECT_EQ(TestSupport::readFile(path("src/pkg/pkg.mvx")), package);

    // out/material is a link to a folder elsewhere.
    write("elsewhere/notes.txt", "mine");
    ASSERT_TRUE(QDir().mkpath(path("out")));
    ASSERT_TRUE(QFile::link(path("elsewhere"), path("out/material")));
    const ProgramRun linked = run({"export", "in/material.mvx", "--output-path", "out"});
    EXPECT_EQ(linked.exitCode, 1);
    EXPECT_TRUE(linked.err.contains("is a symbolic link")) << ::testing::PrintToString(linked);
    EXPECT_EQ(filesBelow(path("elsewhere")), QStringList{"notes.txt"});

    // A folder inside an earlier export replaced by a link: nothing is
    // removed or written through it.
    ASSERT_EQ(run({"export", "in/material.mvx", "--output-path", "earlier"}).exitCode, 0);
    write("mine/planks.png", "my planks");
    ASSERT_TRUE(QDir(path("earlier/material/dependencies")).removeRecursively());
    ASSERT_TRUE(QFile::link(path("mine"), path("earlier/material/dependencies")));
    const ProgramRun through = run({"export", "in/material.mvx", "--output-path", "earlier"});
    EXPECT_EQ(through.exitCode, 1) << ::testing::PrintToString(through);
    EXPECT_EQ(filesBelow(path("mine")), QStringList{"planks.png"});
    EXPECT_EQ(readText(path("mine/planks.png")), "my planks");
}

TEST_F(ExportCommand, FilesThatAreNotRegularFilesAreRefused)
{
    ASSERT_EQ(::mkfifo(path("in/textures/pipe.png").toLocal8Bit().constData(), 0600), 0);
    write("in/piped.mvx", packageXml("piped", {}, {{"pipe", "textures/pipe.png", ""}}));
    const ProgramRun result = run({"export", "in/piped.mvx", "--output-path", "out"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.err.contains(QStringLiteral("%1 is not a regular file").arg(path("in/textures/pipe.png"))))
        << ::testing::PrintToString(result);
    EXPECT_FALSE(QFileInfo::exists(path("out")));
}

// Runs of `kestrune export` killed at each change they make to the export
// folder (through a preloaded library that counts them), each followed by an
// export that fails and one that succeeds: whatever was killed where, the
// earlier export comes out of a failed export whole, and a good export
// replaces it.
namespace {

// Every file below an export folder with its content; the marker with the
// files it names sorted.
using FolderContent = QMap<QString, QByteArray>;

FolderContent contentOf(const QString& folder)
{
    FolderContent content;
    for (const QString& file : filesBelow(folder)) {
        QByteArray bytes = TestSupport::readFile(folder + QLatin1Char('/') + file);
        if (file == QLatin1String(".kestrune-export")) {
            // The signature first, then the files in any order.
            QList<QByteArray> lines = bytes.split('\n');
            lines.removeAll(QByteArray());
            if (!lines.isEmpty())
                std::sort(lines.begin() + 1, lines.end());
            bytes = lines.join('\n') + '\n';
        }
        content.insert(file, bytes);
    }
    return content;
}

std::string describe(const FolderContent& content)
{
    std::string text;
    for (auto it = content.cbegin(); it != content.cend(); ++it)
        text += it.key().toStdString() + (it.key() == QLatin1String(".kestrune-export") ? ": " + it.value().toStdString() : "") + "\n";
    return text;
}

class InterruptedExport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // material.mvx depends on lib/noise.mvx and links textures, a tiled
        // one and one of its resources folder.
        write("in/lib/noise.mvx", packageXml("noise", {}, {{"grain", "grain.png", ""}}));
        write("in/lib/grain.png", "noise grain");
        write("in/material.mvx", materialXml(false));
        write("in/textures/planks.png", "planks");
        write("in/textures/knots.png", "knots");
        write("in/textures/bark_1001.png", "bark 1001");
        write("in/textures/bark_1002.png", "bark 1002");
        write("in/material.resources/grain.png", "material grain");
    }

    // The material, with or without the knots texture.
    static QString materialXml(bool knots)
    {
        QList<Resource> resources{{"planks", "textures/planks.png", ""},
                                  {"bark", "textures/bark_$(udim).png", ""},
                                  {"grain", "material.resources/grain.png", "material.resources/grain.png"}};
        if (knots)
            resources.append({"knots", "textures/knots.png", ""});
        return packageXml("material", {{"lib/noise.mvx", 31}}, resources);
    }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }
    void write(const QString& relative, const QString& text) const { ASSERT_TRUE(writeText(path(relative), text)); }
    ProgramRun exportInto(const QString& output, const QList<QPair<QString, QString>>& environment = {}) const
    {
        return runKestruneWithEnvironment({"export", "in/material.mvx", "--output-path", output}, dir.path(),
                                          environment);
    }
    // An export killed after its nth change below the export folder.
    ProgramRun killedExport(int changes) const
    {
        return exportInto("out", {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                  {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                  // As the program names it: links resolved.
                                  {"KESTRUNE_KILL_FOLDER", QFileInfo(path("out")).canonicalFilePath() + "/material"},
                                  {"KESTRUNE_KILL_AFTER", QString::number(changes)}});
    }
    void putBack(const FolderContent& content) const
    {
        ASSERT_TRUE(QDir(path("out")).removeRecursively());
        for (auto it = content.cbegin(); it != content.cend(); ++it)
            ASSERT_TRUE(TestSupport::writeFile(path("out/material/") + it.key(), it.value()));
    }
    // An export out of descriptors at its change `at` below the export
    // folder (among the calls named `call`, when given), and at the `stays`
    // changes after it ("0": at every one).
    ProgramRun failingExport(int at, const char* stays, const char* call) const
    {
        QList<QPair<QString, QString>> environment{{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                                   {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                   {"KESTRUNE_FAIL_FOLDER", QFileInfo(path("out")).canonicalFilePath() + "/material"},
                                                   {"KESTRUNE_FAIL_STEP", QString::number(at)},
                                                   {"KESTRUNE_FAIL_STEPS", stays},
                                                   {"KESTRUNE_FAIL_ERRNO", "EMFILE"}};
        if (call)
            environment.append(qMakePair(QStringLiteral("KESTRUNE_COUNT_CALL"), QString::fromLatin1(call)));
        return exportInto("out", environment);
    }
    // The earlier export in out/ holds the package alone, the one replacing
    // it the planks too (every marker that export writes replaces one);
    // in/ holds the package with the planks.
    struct SmallExports
    {
        FolderContent earlier;
        FolderContent replacing;
    };
    SmallExports smallExports() const
    {
        const auto smallMaterial = [](bool planks) {
            QList<Resource> resources;
            if (planks)
                resources.append({"planks", "textures/planks.png", ""});
            return packageXml("material", {}, resources);
        };
        SmallExports made;
        write("in/textures/planks.png", "planks");
        write("in/material.mvx", smallMaterial(true));
        EXPECT_EQ(exportInto("reference").exitCode, 0);
        made.replacing = contentOf(path("reference/material"));
        EXPECT_TRUE(QDir(path("reference")).removeRecursively());
        write("in/material.mvx", smallMaterial(false));
        EXPECT_EQ(exportInto("out").exitCode, 0);
        made.earlier = contentOf(path("out/material"));
        write("in/material.mvx", smallMaterial(true));
        return made;
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(InterruptedExport, AFailedExportAfterAKilledOneLeavesTheEarlierExportWhole)
{
    // The earlier export, and what the killed export writes when it is not
    // killed (the material has gained a texture since).
    ASSERT_EQ(exportInto("out").exitCode, 0);
    const FolderContent earlier = contentOf(path("out/material"));
    write("in/material.mvx", materialXml(true));
    ASSERT_EQ(exportInto("reference").exitCode, 0);
    const FolderContent replacing = contentOf(path("reference/material"));
    ASSERT_FALSE(earlier.isEmpty());
    ASSERT_NE(earlier, replacing);
    ASSERT_TRUE(QDir(path("reference")).removeRecursively());

    int keptEarlier = 0;
    int keptReplacing = 0;
    bool completed = false;
    for (int changes = 1; changes < 400 && !completed; ++changes) {
        SCOPED_TRACE(::testing::Message() << "killed after change " << changes);
        putBack(earlier);
        const FolderContent startedFrom = contentOf(path("out/material"));
        ASSERT_EQ(startedFrom, earlier);
        write("in/textures/planks.png", "planks");
        const ProgramRun killed = killedExport(changes);
        completed = killed.exitCode == 0;
        if (!completed) {
            ASSERT_EQ(killed.exitCode, -1) << ::testing::PrintToString(killed);
        }

        // A bitmap is gone: the export fails and leaves the last complete
        // export as it was, the earlier one or, when the killed export was
        // complete, that.
        ASSERT_TRUE(QFile::remove(path("in/textures/planks.png")));
        const ProgramRun failed = exportInto("out");
        ASSERT_EQ(failed.exitCode, 1) << ::testing::PrintToString(failed);
        EXPECT_TRUE(failed.err.contains("nothing of it is kept")) << ::testing::PrintToString(failed);
        const FolderContent left = contentOf(path("out/material"));
        if (left == earlier)
            ++keptEarlier;
        else if (left == replacing)
            ++keptReplacing;
        else
            ADD_FAILURE() << "left:\n" << describe(left) << "earlier:\n" << describe(earlier);
        EXPECT_FALSE(QFileInfo::exists(path("out/material/.kestrune-export-earlier")));

        // Complete again, the export replaces it.
        write("in/textures/planks.png", "planks");
        const ProgramRun succeeded = exportInto("out");
        ASSERT_EQ(succeeded.exitCode, 0) << ::testing::PrintToString(succeeded);
        const FolderContent replaced = contentOf(path("out/material"));
        EXPECT_EQ(replaced, replacing) << "replaced:\n" << describe(replaced);
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(completed);
    // Killed before it was complete, the earlier export stayed; killed as
    // it removed the earlier export, its own stayed.
    EXPECT_GT(keptEarlier, 10);
    EXPECT_GT(keptReplacing, 0);
}

TEST_F(InterruptedExport, AUsersFileAtANameAKilledExportHadNotWrittenIsKept)
{
    // The earlier export; the export killed on its way has gained a texture
    // since, whose name it plans. Wherever it was killed before it wrote
    // that texture, the user puts a file of that name, and the next export
    // leaves it: the name was the killed export's plan, never its file.
    ASSERT_EQ(exportInto("out").exitCode, 0);
    const FolderContent earlier = contentOf(path("out/material"));
    write("in/material.mvx", materialXml(true));
    const QString users = path("out/material/dependencies/knots.png");

    int kept = 0;
    bool completed = false;
    for (int changes = 1; changes < 400 && !completed; ++changes) {
        SCOPED_TRACE(::testing::Message() << "killed after change " << changes);
        putBack(earlier);
        const ProgramRun killed = killedExport(changes);
        completed = killed.exitCode == 0;
        if (!completed) {
            ASSERT_EQ(killed.exitCode, -1) << ::testing::PrintToString(killed);
        }
        if (QFileInfo::exists(users) || QFileInfo(users).isSymLink())
            continue;
        write("out/material/dependencies/knots.png", "my knots");

        const ProgramRun next = exportInto("out");
        EXPECT_EQ(readText(users), "my knots") << ::testing::PrintToString(next);
        // The export refuses the folder, the earlier export back in its
        // place beside the user's file.
        EXPECT_EQ(next.exitCode, 1) << ::testing::PrintToString(next);
        EXPECT_TRUE(next.err.contains("which no earlier export wrote")) << ::testing::PrintToString(next);
        FolderContent expected = earlier;
        expected.insert("dependencies/knots.png", "my knots");
        const FolderContent left = contentOf(path("out/material"));
        EXPECT_EQ(left, expected) << "left:\n" << describe(left);
        ++kept;
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_GT(kept, 3);
}

TEST_F(InterruptedExport, AFailedExportAfterAKilledFirstExportLeavesNoExport)
{
    // What a first export writes when it is not killed.
    ASSERT_EQ(exportInto("reference").exitCode, 0);
    const FolderContent reference = contentOf(path("reference/material"));
    ASSERT_TRUE(QDir(path("reference")).removeRecursively());

    int leftNothing = 0;
    int leftComplete = 0;
    bool completed = false;
    for (int changes = 1; changes < 400 && !completed; ++changes) {
        SCOPED_TRACE(::testing::Message() << "killed after change " << changes);
        // The output folder is there, the export folder not.
        ASSERT_TRUE(QDir(path("out/material")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(path("out")));
        write("in/textures/planks.png", "planks");
        const ProgramRun killed = killedExport(changes);
        completed = killed.exitCode == 0;
        if (!completed) {
            ASSERT_EQ(killed.exitCode, -1) << ::testing::PrintToString(killed);
        }

        // A failed export leaves no export, or the killed one where that
        // was complete: never its files under a marker that passes them
        // for a complete export.
        ASSERT_TRUE(QFile::remove(path("in/textures/planks.png")));
        const ProgramRun failed = exportInto("out");
        ASSERT_EQ(failed.exitCode, 1) << ::testing::PrintToString(failed);
        const FolderContent left = contentOf(path("out/material"));
        if (left.isEmpty())
            ++leftNothing;
        else if (left == reference)
            ++leftComplete;
        else
            ADD_FAILURE() << "left:\n" << describe(left);

        write("in/textures/planks.png", "planks");
        const ProgramRun succeeded = exportInto("out");
        ASSERT_EQ(succeeded.exitCode, 0) << ::testing::PrintToString(succeeded);
        const FolderContent exported = contentOf(path("out/material"));
        EXPECT_EQ(exported, reference) << "exported:\n" << describe(exported);
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(completed);
    EXPECT_GT(leftNothing, 5);
    EXPECT_GT(leftComplete, 0);
}

// Runs of `kestrune export` whose writes below the export folder fail from
// the nth on (through the preloaded library), as on a disk that is full or
// a device that fails: a run ends with 0 only where the export is in place
// and complete, a failure names its cause, and the next export follows what
// the run said: after a failure a failing export leaves the earlier export
// (or none), after a success the new one.
TEST_F(InterruptedExport, AFailingWriteIsAFailureThatTheNextExportFollows)
{
    // A small material, so that every write can fail in turn: the earlier
    // export holds the package alone, the one replacing it the planks too.
    const auto smallMaterial = [](bool planks) {
        QList<Resource> resources;
        if (planks)
            resources.append({"planks", "textures/planks.png", ""});
        return packageXml("material", {}, resources);
    };
    write("in/material.mvx", smallMaterial(true));
    ASSERT_EQ(exportInto("reference").exitCode, 0);
    const FolderContent replacing = contentOf(path("reference/material"));
    ASSERT_TRUE(QDir(path("reference")).removeRecursively());
    write("in/material.mvx", smallMaterial(false));
    ASSERT_EQ(exportInto("out").exitCode, 0);
    const FolderContent earlier = contentOf(path("out/material"));
    write("in/material.mvx", smallMaterial(true));

    // A disk that stays full from each write on, over an earlier export and
    // as a first export; a device that fails one of the last writes (the
    // commit's among them), where taking the export back still works.
    struct Case
    {
        const char* error;
        const char* failing; // how many writes fail from the nth on; 0: all
        const char* reason;
        bool firstExport;
        int lastWrites; // only that many writes before the last; 0: all
    };
    int writesOfAnExport = 0;
    for (const Case& failure : {Case{"ENOSPC", "0", "No space left on device", false, 0},
                                Case{"ENOSPC", "0", "No space left on device", true, 0},
                                Case{"EIO", "1", "Input/output error", false, 4}}) {
        SCOPED_TRACE(::testing::Message() << failure.error << ", writes failing: " << failure.failing
                                          << (failure.firstExport ? ", first export" : ""));
        const FolderContent before = failure.firstExport ? FolderContent() : earlier;
        int failed = 0;
        bool completed = false;
        const int first = failure.lastWrites > 0 ? std::max(1, writesOfAnExport - failure.lastWrites + 1) : 1;
        for (int writes = first; writes < 400 && !completed; ++writes) {
            SCOPED_TRACE(::testing::Message() << "failing from write " << writes);
            if (failure.firstExport) {
                ASSERT_TRUE(QDir(path("out/material")).removeRecursively());
                ASSERT_TRUE(QDir().mkpath(path("out")));
            } else {
                putBack(earlier);
            }
            write("in/textures/planks.png", "planks");
            const ProgramRun run = exportInto(
                "out", {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                        {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                        {"KESTRUNE_FAIL_FOLDER", QFileInfo(path("out")).canonicalFilePath() + "/material"},
                        {"KESTRUNE_FAIL_WRITE", QString::number(writes)},
                        {"KESTRUNE_FAIL_WRITES", failure.failing},
                        {"KESTRUNE_FAIL_ERRNO", failure.error}});
            completed = run.exitCode == 0;
            const FolderContent left = contentOf(path("out/material"));
            if (completed) {
                // In place and complete: nothing of the earlier export, nor
                // of the export's own working files, and a marker that
                // names a complete export (tidied by the next export when
                // the last write failed).
                FolderContent files = left;
                files.remove(".kestrune-export");
                FolderContent expected = replacing;
                expected.remove(".kestrune-export");
                EXPECT_EQ(files, expected) << "left:\n" << describe(left) << ::testing::PrintToString(run);
                EXPECT_TRUE(left.contains(".kestrune-export"));
                EXPECT_FALSE(left.value(".kestrune-export").contains("under-way")) << describe(left);
            } else {
                ++failed;
                ASSERT_EQ(run.exitCode, 1) << ::testing::PrintToString(run);
                EXPECT_TRUE(run.err.contains(failure.reason)) << ::testing::PrintToString(run);
                EXPECT_TRUE(run.err.contains("Failed to export package.") || run.err.contains("Export incomplete"))
                    << ::testing::PrintToString(run);
            }

            // A failing export (a bitmap is gone) leaves what the run said
            // it left.
            ASSERT_TRUE(QFile::remove(path("in/textures/planks.png")));
            const ProgramRun next = exportInto("out");
            ASSERT_EQ(next.exitCode, 1) << ::testing::PrintToString(next);
            const FolderContent after = contentOf(path("out/material"));
            EXPECT_EQ(after, completed ? replacing : before) << "after:\n" << describe(after);
            EXPECT_FALSE(QFileInfo::exists(path("out/material/.kestrune-export-earlier")));
            if (::testing::Test::HasFailure())
                break;
        }
        EXPECT_TRUE(completed);
        EXPECT_GE(failed, failure.lastWrites > 0 ? failure.lastWrites : 5);
        if (!failure.firstExport && failure.lastWrites == 0)
            writesOfAnExport = failed;
        if (::testing::Test::HasFailure())
            break;
    }
}

TEST_F(InterruptedExport, WhatACompleteExportCouldNotTidyGoesAtTheNextExport)
{
    const auto [earlier, replacing] = smallExports();
    ASSERT_FALSE(::testing::Test::HasFailure());
    // An export's files without its marker and what it names for the next
    // export to take away.
    const auto exportFiles = [](const FolderContent& content) {
        FolderContent files;
        for (auto it = content.cbegin(); it != content.cend(); ++it) {
            // The marker's replaced file, which the door could not remove,
            // stays beside it under the door's swap name until the next save.
            if (!it.key().startsWith(".kestrune-export-earlier/") && it.key() != ".kestrune-export-written"
                && it.key() != ".kestrune-export" && !it.key().startsWith("..kestrune-export.kestrune-swap-"))
                files.insert(it.key(), it.value());
        }
        return files;
    };
    // Out of descriptors from a removal on: once the marker names the new
    // export complete, the removal of the earlier export set aside fails.
    bool leftToTidy = false;
    for (int removal = 1; removal < 20 && !leftToTidy; ++removal) {
        putBack(earlier);
        const ProgramRun run = failingExport(removal, "0", "unlinkat");
        leftToTidy = run.exitCode == 0 && run.err.contains(".kestrune-export-earlier");
    }
    ASSERT_TRUE(leftToTidy);
    const FolderContent left = contentOf(path("out/material"));
    ASSERT_TRUE(left.contains(".kestrune-export-earlier/material.mvx")) << describe(left);
    EXPECT_TRUE(exportFiles(left) == exportFiles(replacing)) << describe(left);
    EXPECT_FALSE(left.value(".kestrune-export").contains("under-way")) << describe(left);

    // The next export, failing at one of its first changes (where it takes
    // what is left away), keeps the complete export; a clean one leaves it
    // alone.
    const FolderContent leftOver = left;
    for (int at = 1; at <= 6; ++at) {
        SCOPED_TRACE(::testing::Message() << "the next export failing at its change " << at);
        putBack(leftOver);
        const ProgramRun next = failingExport(at, "1", nullptr);
        ASSERT_TRUE(next.exitCode == 0 || next.exitCode == 1) << ::testing::PrintToString(next);
        const FolderContent after = contentOf(path("out/material"));
        EXPECT_TRUE(exportFiles(after) == exportFiles(replacing))
            << "after:\n" << describe(after) << ::testing::PrintToString(next);
        EXPECT_FALSE(after.value(".kestrune-export").contains("under-way")) << describe(after);
        ASSERT_EQ(exportInto("out").exitCode, 0);
        EXPECT_TRUE(contentOf(path("out/material")) == replacing) << describe(contentOf(path("out/material")));
    }
}

TEST_F(InterruptedExport, AMarkerWhoseReplacedFileStaysBesideItIsWrittenAndSaysWhereThatFileIs)
{
    const auto [earlier, replacing] = smallExports();
    ASSERT_FALSE(::testing::Test::HasFailure());

    // Out of descriptors for good from a removal on: where that removal is
    // of the marker a new one replaced, the exchange back fails too, and
    // the old marker stays beside the new one under the door's name.
    const QString folder = QFileInfo(path("out")).canonicalFilePath() + "/material";
    int leftBeside = 0;
    bool clean = false;
    for (int removal = 1; removal < 30 && !clean; ++removal) {
        SCOPED_TRACE(::testing::Message() << "failing from removal " << removal);
        putBack(earlier);
        write("in/textures/planks.png", "planks");
        const ProgramRun run = failingExport(removal, "0", "unlinkat");
        ASSERT_TRUE(run.exitCode == 0 || run.exitCode == 1) << ::testing::PrintToString(run);
        const bool completed = run.exitCode == 0;
        // Past the export's last removal, nothing fails.
        clean = completed && !run.err.contains(folder);
        // What a complete export leaves, it names (a failed one leaves
        // what it wrote to the next export into the folder).
        const FolderContent left = contentOf(path("out/material"));
        for (auto it = left.cbegin(); it != left.cend(); ++it) {
            if (!it.key().contains(".kestrune-swap-"))
                continue;
            ++leftBeside;
            if (completed) {
                EXPECT_TRUE(run.err.contains(it.key())) << it.key().toStdString() << " is not named\n"
                                                        << ::testing::PrintToString(run);
            }
        }
        // The next export (failing: a bitmap is gone) does what the run
        // said: it keeps a complete export, takes a failed one back, and
        // takes away what was left beside.
        ASSERT_TRUE(QFile::remove(path("in/textures/planks.png")));
        const ProgramRun next = exportInto("out");
        ASSERT_EQ(next.exitCode, 1) << ::testing::PrintToString(next);
        const FolderContent after = contentOf(path("out/material"));
        EXPECT_EQ(after, completed ? replacing : earlier)
            << "after:\n" << describe(after) << ::testing::PrintToString(run);
        if (::testing::Test::HasFailure())
            break;
    }
    EXPECT_TRUE(clean);
    EXPECT_GT(leftBeside, 0);
}
