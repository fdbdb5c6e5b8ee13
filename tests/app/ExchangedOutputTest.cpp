// Runs of `kestrune export` whose output is exchanged for a link to a folder
// of the user's at one of their calls, through the door's fault shim: the
// run never writes into the link's folder, never waits for itself, and a
// run that cannot finish where it was asked to says why. And runs whose
// archive's commit fails there: nothing of the archive stays.
#include "AppTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace AppTest;

namespace {

class ExchangedOutput : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The packages depend on a package in another folder and on
        // textures, so that the export makes folders below its own.
        ASSERT_TRUE(writeText(path("in/lib/noise.mvx"), packageXml("noise", {}, {{"grain", "grain.png", ""}})));
        ASSERT_TRUE(writeText(path("in/lib/grain.png"), "noise grain"));
        ASSERT_TRUE(writeText(path("in/material.mvx"),
                              packageXml("material", {{"lib/noise.mvx", 31}},
                                         {{"planks", "textures/planks.png", ""},
                                          {"bark", "textures/bark_$(udim).png", ""}})));
        ASSERT_TRUE(writeText(path("in/textures/planks.png"), "planks"));
        ASSERT_TRUE(writeText(path("in/textures/bark_1001.png"), "bark 1001"));
    }

    QString path(const QString& relative) const { return QDir(dir.path()).absoluteFilePath(relative); }

    // Fresh output holding an earlier export, and the user's folder beside
    // it holding one file.
    void freshOutput(const QStringList& extra = {}, bool earlier = true)
    {
        for (const char* name : {"out", "out.away", "elsewhere"}) {
            QFile::remove(path(name));
            QDir(path(name)).removeRecursively();
        }
        ASSERT_TRUE(writeText(path("elsewhere/sentinel"), "mine"));
        ASSERT_TRUE(QDir().mkpath(path("out")));
        if (earlier) {
            ASSERT_EQ(exportInto(extra).exitCode, 0);
        }
    }

    ProgramRun exportInto(const QStringList& extra, const QList<QPair<QString, QString>>& environment = {}) const
    {
        const std::unique_ptr<QProcess> process = startKestrune(
            QStringList{"export", "in/material.mvx", "--output-path", output} + extra, dir.path(), environment);
        return finishKestrune(*process, 60);
    }

    // The calls of a run below the output, by name, as the shim counts them.
    QStringList stepsOf(const QStringList& extra)
    {
        const QString steps = path("steps");
        QFile::remove(steps);
        const ProgramRun run = exportInto(extra, {{"LD_PRELOAD", KESTRUNE_DOOR_FAULT_SHIM},
                                                  {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                  {"KESTRUNE_FAULT_FOLDER", QFileInfo(path("out")).canonicalFilePath()},
                                                  {"KESTRUNE_FAULT_STEPS", steps}});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        QFile file(steps);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The numbers of the run's calls that open, make, lock, read, write,
    // rename or remove (as the shim numbers every call): the looks between
    // them (where a path leads, what stands there, a descriptor's status,
    // its close) are left out, so that a swap falls right before a call
    // that acts. Before the first of them, the run's first look at its
    // output, a link there is the output the user named.
    static QList<int> actingCalls(const QStringList& steps)
    {
        static const QStringList looks{"inotify_init1", "inotify_add_watch", "realpath", "readlink", "readlinkat",
                                       "lstat", "stat", "lstat64", "stat64", "fstat", "fstat64", "fstatat", "statx",
                                       "access", "faccessat", "close", "closedir", "fcntl", "fgetxattr",
                                       "flistxattr", "fremovexattr"};
        QList<int> acting;
        for (int i = 0; i < steps.size(); ++i)
            if (!looks.contains(steps[i]))
                acting.append(i + 1);
        return acting;
    }

    // The run with `swapped` (below the working folder) exchanged for a link
    // to elsewhere/ right before its call `at` below the output.
    ProgramRun swappedAt(const QStringList& extra, const QString& swapped, int at) const
    {
        return exportInto(extra, {{"LD_PRELOAD", KESTRUNE_DOOR_FAULT_SHIM},
                                  {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                  {"KESTRUNE_FAULT_FOLDER", QFileInfo(path("out")).canonicalFilePath()},
                                  {"KESTRUNE_FAULT_AT", QString::number(at)},
                                  {"KESTRUNE_FAULT_STRIKE", "swap"},
                                  {"KESTRUNE_FAULT_SWAP", path(swapped)},
                                  {"KESTRUNE_FAULT_SWAP_TO", path("elsewhere")}});
    }

    // What the user's folder holds besides its own file.
    QStringList madeElsewhere() const
    {
        QStringList made;
        QDirIterator entries(path("elsewhere"), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString entry = QDir(path("elsewhere")).relativeFilePath(entries.next());
            if (entry != QLatin1String("sentinel"))
                made.append(entry);
        }
        return made;
    }

    // Each call of the run that makes a folder, struck by the exchange of
    // `swapped`: nothing is made in the link's folder, and a run that fails
    // says why.
    void everyFolderMadeStruck(const QStringList& extra, const QString& swapped)
    {
        freshOutput(extra);
        const QStringList steps = stepsOf(extra);
        int struck = 0;
        for (int at = 1; at <= steps.size(); ++at) {
            if (steps[at - 1] != QLatin1String("mkdir") && steps[at - 1] != QLatin1String("mkdirat"))
                continue;
            ++struck;
            freshOutput(extra);
            const ProgramRun run = swappedAt(extra, swapped, at);
            EXPECT_NE(run.exitCode, -1) << swapped.toStdString() << " swapped at call " << at << ": no end";
            EXPECT_EQ(madeElsewhere(), QStringList())
                << swapped.toStdString() << " swapped at call " << at << ": made in the link's folder";
            if (run.exitCode != 0) {
                EXPECT_FALSE(run.err.trimmed().isEmpty()) << "call " << at << ": a failure without a reason";
            }
        }
        EXPECT_GT(struck, 0) << "no call of the run makes a folder";
    }

    QTemporaryDir dir;
    // The run's output, below out/.
    QString output = QStringLiteral("out");
};

TEST_F(ExchangedOutput, AFolderOfTheExportIsMadeInTheFolderHeldNeverThroughALink)
{
    everyFolderMadeStruck({}, "out/material");
    everyFolderMadeStruck({}, "out");
}

TEST_F(ExchangedOutput, TheFoldersOfAMissingOutputAreMadeThroughNoLink)
{
    // The output's folders are missing below out/: the run makes them for
    // its lock, for the export folder's lock and for the export folder,
    // each through no link, whatever is put at out's name meanwhile. The
    // user's folder holds the folders of the output's way, so that a
    // folder made or a lock taken by its path through the link is made
    // there at any depth.
    output = QStringLiteral("out/new/deeper");
    const QStringList users{"new", "new/deeper"};
    for (const QStringList& extra : {QStringList{}, QStringList{"--build-archive"}}) {
        freshOutput(extra, false);
        const QStringList steps = stepsOf(extra);
        int struck = 0;
        for (int at = 1; at <= steps.size(); ++at) {
            if (steps[at - 1] != QLatin1String("mkdir") && steps[at - 1] != QLatin1String("mkdirat"))
                continue;
            ++struck;
            freshOutput(extra, false);
            ASSERT_TRUE(QDir().mkpath(path("elsewhere/new/deeper")));
            const ProgramRun run = swappedAt(extra, "out", at);
            QStringList made = madeElsewhere();
            for (const QString& mine : users)
                made.removeAll(mine);
            EXPECT_NE(run.exitCode, -1) << extra.join(' ').toStdString() << " out swapped at call " << at << ": no end";
            EXPECT_EQ(made, QStringList())
                << extra.join(' ').toStdString() << " out swapped at call " << at << ": made in the link's folder";
            if (run.exitCode != 0) {
                EXPECT_FALSE(run.err.trimmed().isEmpty()) << "call " << at << ": a failure without a reason";
            }
        }
        EXPECT_GE(struck, 2) << "the run makes fewer folders than its output misses";
    }
}

TEST_F(ExchangedOutput, ARunNeverWaitsForItsOwnLockOfTheExportFolder)
{
    // The output exchanged at each of the run's first calls below it, among
    // them those between the run's lock of its output and its lock of the
    // export folder in it: the run ends, writes nothing into the link's
    // folder, and a failure says why.
    freshOutput();
    const QList<int> acting = actingCalls(stepsOf({}));
    EXPECT_GT(acting.size(), 1);
    for (int call = 1; call < std::min<int>(acting.size(), 12); ++call) {
        const int at = acting[call];
        freshOutput();
        const ProgramRun run = swappedAt({}, "out", at);
        EXPECT_NE(run.exitCode, -1) << "out swapped at call " << at << ": no end (" << run.err.left(200).toStdString()
                                    << ")";
        EXPECT_EQ(madeElsewhere(), QStringList()) << "out swapped at call " << at << ": written in the link's folder";
        if (run.exitCode != 0) {
            EXPECT_FALSE(run.err.trimmed().isEmpty()) << "call " << at << ": a failure without a reason";
        }
    }
}

TEST_F(ExchangedOutput, AnArchiveIsPlacedInTheOutputHeldFromTheStart)
{
    // The output exchanged at each call of the run below it: the archive
    // never lands in the link's folder, and a run that answers 0 has put
    // it in the output itself. Before the first call (the run's first look
    // at its output) the link is the output the user named.
    const QStringList archive{"--build-archive"};
    freshOutput(archive, false);
    const QList<int> acting = actingCalls(stepsOf(archive));
    EXPECT_GT(acting.size(), 1);
    for (int call = 1; call < acting.size(); ++call) {
        const int at = acting[call];
        freshOutput(archive, false);
        const ProgramRun run = swappedAt(archive, "out", at);
        EXPECT_NE(run.exitCode, -1) << "out swapped at call " << at << ": no end";
        EXPECT_EQ(madeElsewhere(), QStringList()) << "out swapped at call " << at << ": written in the link's folder";
        if (run.exitCode == 0) {
            EXPECT_FALSE(QFileInfo(path("out")).isSymLink()) << "call " << at << ": answered 0 with the output a link";
        } else {
            EXPECT_FALSE(run.err.trimmed().isEmpty()) << "call " << at << ": a failure without a reason";
        }
    }
}

// The flush of the output once the archive stands in it failing, then the
// door's taking the archive back: the run fails saying why, and takes its
// archive back rather than leave it beside another copy under the next
// name (a run leaves one archive when it answers 0, none otherwise).
TEST_F(ExchangedOutput, AnArchiveItsFailedCommitLeftIsTakenBack)
{
    const QStringList archive{"--build-archive"};
    freshOutput(archive, false);
    const QStringList steps = stepsOf(archive);
    // The flush right after the archive is put at its name.
    int at = 0;
    for (int step = 1, placed = 0; step <= steps.size(); ++step) {
        if (steps[step - 1] == QLatin1String("linkat") || steps[step - 1] == QLatin1String("renameat2"))
            placed = step;
        else if (placed != 0 && at < placed && steps[step - 1] == QLatin1String("fsync"))
            at = step;
    }
    ASSERT_NE(at, 0) << "the run put nothing in place in its output";
    // The second strike at each of the first calls after the flush: one of
    // them is the door's taking back of the archive.
    int stood = 0;
    for (int then = at + 1; then <= at + 4; ++then) {
        freshOutput(archive, false);
        const ProgramRun run = exportInto(archive, {{"LD_PRELOAD", KESTRUNE_DOOR_FAULT_SHIM},
                                                    {"ASAN_OPTIONS", "verify_asan_link_order=0"},
                                                    {"KESTRUNE_FAULT_FOLDER", QFileInfo(path("out")).canonicalFilePath()},
                                                    {"KESTRUNE_FAULT_AT", QString::number(at)},
                                                    {"KESTRUNE_FAULT_STRIKE", "fail"},
                                                    {"KESTRUNE_FAULT_THEN", "fail"},
                                                    {"KESTRUNE_FAULT_THEN_AT", QString::number(then)}});
        if (run.err.contains(QLatin1String("the new file stands at")))
            ++stood;
        QStringList archives;
        QDirIterator entries(path("out"), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (entries.hasNext()) {
            const QString entry = QDir(path("out")).relativeFilePath(entries.next());
            if (entry.endsWith(QLatin1String(".7z")))
                archives.append(entry);
        }
        // One archive when the run answered 0, none when it failed.
        EXPECT_EQ(archives.size(), run.exitCode == 0 ? 1 : 0)
            << "the flush at call " << at << " failing, then call " << then << ": the run answered " << run.exitCode
            << " and left " << archives.join(' ').toStdString() << "; it said " << run.err.toStdString();
    }
    EXPECT_GT(stood, 0) << "no second strike left the archive standing";
}

} // namespace
