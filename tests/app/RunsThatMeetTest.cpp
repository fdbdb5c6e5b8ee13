// Runs that meet never wait for each other for ever, whatever the order in
// which their starts and saves interleave. Each schedule pauses runs of the
// program at chosen points (a run stops itself right after it opened a file
// for reading) so that one interleaving happens every time, and bounds its
// waits: a run that waits for ever fails the test instead of hanging it.
#include "RunSchedule.h"
#include "edit/EditTestSupport.h"

#include "core/AdvisoryLock.h"
#include "mvxdatacontrol/io/ExportFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace AppTest;

// Two in-place edits of x.mvx and y.mvx, each removing its own preset. The
// first edit has looked at both files and stops before it locks the one of
// the lower number; an in-place save of that file (another run) gives it a
// new number, and one past the other's (where the save's is not, the test
// saves it once more so); the second edit, which sees them in the other
// order, stops before it locks that file too. Resumed, runs that took
// their locks in the order of the numbers they read would each hold one
// file and wait for the other for ever. Both end, each with its edit in
// both files.
TEST(RunsThatMeet, InPlaceEditsOfFilesThatASaveRenumberedBothEnd)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", EditTest::noisePackageXml()));
    ASSERT_TRUE(folder.write("y.mvx", EditTest::noisePackageXml()));
    const bool xFirst = fileNumberOf(folder.path("x.mvx")) < fileNumberOf(folder.path("y.mvx"));
    const QString lower = xFirst ? QStringLiteral("x.mvx") : QStringLiteral("y.mvx");
    const QString higher = xFirst ? QStringLiteral("y.mvx") : QStringLiteral("x.mvx");
    const StopPoint beforeLower{QFileInfo(folder.path(lower)).canonicalFilePath(), 1};
    const QStringList inPlace{"--output-path", ".", "--output-name", "{inputName}"};

    RunSchedule schedule(folder.path(""));
    bool renumbered = false;
    using Kind = RunSchedule::Step::Kind;
    const std::vector<RunSchedule::Step> steps{
        {Kind::Start, 0, QStringList{"edit", "x.mvx", "y.mvx", "--remove-preset", "Plain"} + inPlace, beforeLower},
        {Kind::Settle, 0},
        {Kind::Do, 0, {}, {}, [&] {
             schedule.runToEnd(QStringList{"update", lower} + inPlace);
             renumbered = renumberPast(folder.path(lower), folder.path(higher));
         }},
        {Kind::Start, 1, QStringList{"edit", "x.mvx", "y.mvx", "--remove-preset", "Empty"} + inPlace, beforeLower},
        {Kind::Settle, 1},
        {Kind::Resume, 0},
        {Kind::Settle, 0},
        {Kind::Resume, 1},
    };
    const RunSchedule::Played played = schedule.play(steps);

    ASSERT_EQ(played.settled.size(), 3u);
    EXPECT_EQ(played.settled[0], RunSchedule::State::Stopped) << "the first edit did not stop before its lock";
    ASSERT_TRUE(renumbered) << "nothing gave " << lower.toStdString() << " a number past " << higher.toStdString();
    ASSERT_EQ(played.runs.size(), 2u);
    for (const ProgramRun& run : played.runs)
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
    for (const char* name : {"x.mvx", "y.mvx"}) {
        const QStringList labels =
            EditTest::presetLabels(EditTest::graphElement(EditTest::readDocument(folder.path(name)), QStringLiteral("noise")));
        EXPECT_FALSE(labels.contains(QStringLiteral("Plain"))) << name << ": " << labels.join(", ").toStdString();
        EXPECT_FALSE(labels.contains(QStringLiteral("Empty"))) << name << ": " << labels.join(", ").toStdString();
        EXPECT_TRUE(labels.contains(QStringLiteral("Soft"))) << name << ": " << labels.join(", ").toStdString();
        EXPECT_FALSE(folder.exists(QStringLiteral(".%1.lock").arg(name))) << name;
    }
}

// A run that ended is resumed (its schedule's turn came after it ended) while
// a run is stopped at a reading: the stopped run stays stopped. Qt answers
// 0 as the number of a process it saw end, and a signal sent to 0 resumed
// every stopped run of the test program's process group (of every explorer
// started beside it, too) while their schedules took them for stopped, so
// that a save between starts met a running program.
TEST(RunsThatMeet, ResumingARunThatEndedResumesNoOther)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", EditTest::noisePackageXml()));
    RunSchedule schedule(folder.path(""));
    using Kind = RunSchedule::Step::Kind;
    const std::vector<RunSchedule::Step> steps{
        {Kind::Start, 0, {"--version"}},
        {Kind::Settle, 0},
        {Kind::Start, 1, {"info", "x.mvx"}, StopPoint{QFileInfo(folder.path("x.mvx")).canonicalFilePath(), 1}},
        {Kind::Settle, 1},
        {Kind::Do, 0, {}, {}, [&] {
             schedule.resume(0);
             // Time for a resumed run to leave its stop.
             QThread::msleep(200);
         }},
        {Kind::Resume, 1},
    };
    const RunSchedule::Played played = schedule.play(steps);
    ASSERT_EQ(played.settled.size(), 2u);
    EXPECT_EQ(played.settled[0], RunSchedule::State::Ended);
    EXPECT_EQ(played.settled[1], RunSchedule::State::Stopped) << "the run did not stop at its reading";
    EXPECT_TRUE(played.strayed.empty()) << "resuming the run that had ended resumed the stopped one";
    ASSERT_EQ(played.runs.size(), 2u);
    for (const ProgramRun& run : played.runs)
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
}

// A run stops at any step it takes below the folder: a reading, a write, a
// lock taken and released, the change that puts its save in place; stopped
// at its lock, it holds it, and another run waits for it and says so once.
TEST(RunsThatMeet, ARunStopsAtEachKindOfStep)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", EditTest::noisePackageXml()));
    const QString x = QFileInfo(folder.path("x.mvx")).canonicalFilePath();
    const QStringList update{"update", "x.mvx", "--output-path", ".", "--output-name", "{inputName}"};
    RunSchedule schedule(folder.path(""));
    const ProgramRun alone = schedule.runToEnd(update);
    ASSERT_EQ(alone.exitCode, 0) << ::testing::PrintToString(alone);
    const std::vector<RunStep> steps = schedule.steps(0);
    // The first step of each kind, and the last change: the save's rename
    // over x.mvx.
    std::map<QString, int> firstOf;
    for (const RunStep& step : steps)
        firstOf.emplace(step.kind, step.number);
    int rename = 0;
    for (const RunStep& step : steps)
        rename = step.kind == QStringLiteral("change") && step.path == x ? step.number : rename;
    for (const char* kind : {"read", "write", "lock", "release", "change"})
        ASSERT_TRUE(firstOf.count(QString::fromLatin1(kind))) << "no step " << kind;
    ASSERT_GT(rename, 0) << "no change of x.mvx";
    for (const int at : {firstOf["read"], firstOf["write"], firstOf["lock"], firstOf["release"], rename}) {
        SCOPED_TRACE(at);
        const int run = schedule.start(update, StopPoint{QString(), 1, at});
        ASSERT_EQ(schedule.settle(run), RunSchedule::State::Stopped);
        const std::vector<RunStep> taken = schedule.steps(run);
        ASSERT_GE(taken.size(), 2u);
        EXPECT_EQ(taken.back().kind, QStringLiteral("stop"));
        EXPECT_EQ(taken[taken.size() - 2].kind, steps[std::size_t(at - 1)].kind);
        EXPECT_TRUE(schedule.stoppedAtStep(run));
        int other = -1;
        if (at == firstOf["lock"]) {
            EXPECT_GE(schedule.locksHeld(run), 1) << "stopped at its lock, the run holds none";
            other = schedule.start(update);
            EXPECT_EQ(schedule.settle(other), RunSchedule::State::Waiting);
        }
        schedule.resume(run);
        const ProgramRun ran = schedule.finish(run);
        EXPECT_EQ(ran.exitCode, 0) << ::testing::PrintToString(ran);
        EXPECT_EQ(ran.err.count(QStringLiteral("Waiting for another")), 0);
        if (other >= 0) {
            const ProgramRun waited = schedule.finish(other);
            EXPECT_EQ(waited.exitCode, 0) << ::testing::PrintToString(waited);
            EXPECT_EQ(waited.err.count(QStringLiteral("Waiting for another")), 1) << waited.err.toStdString();
        }
    }
}

// The files the package's dependencies name, by file name.
static QStringList dependencyNamesOf(const QString& path)
{
    QStringList files;
    const QDomDocument document = EditTest::readDocument(path);
    for (const QDomElement& dependency :
         EditTest::children(EditTest::elementAt(document.documentElement(), "dependencies"), "dependency"))
        files.append(QFileInfo(EditTest::valueAt(dependency, "filename")).fileName());
    return files;
}

// Two merges that meet, each into a package the other's input depends on
// through a package it does not merge: q depends on r and s on p; one
// merges q into p (p then depends on q, r), the other s into r (r then
// depends on s, p). Either alone after the other is refused; run so that
// the first has read r and not saved p yet when the second runs, each
// found no cycle in what the other had not saved, and p, q, r and s
// depended on each other in a ring. A merge holds every package it loaded,
// each as it read it: the packages never make a ring, and a merge that
// does not go through says why.
TEST(RunsThatMeet, MergesIntoEachOthersDependenciesNeverMakeARing)
{
    EditTest::EditFolder folder;
    for (const char* name : {"p.mvx", "r.mvx"})
        ASSERT_TRUE(folder.write(name, EditTest::noisePackageXml()));
    RunSchedule schedule(folder.path(""));
    for (const QStringList& made : {QStringList{"instantiate", "r.mvx", "--output-path", ".", "--output-name", "q"},
                                    QStringList{"instantiate", "p.mvx", "--output-path", ".", "--output-name", "s"}}) {
        const ProgramRun ran = schedule.runToEnd(made);
        ASSERT_EQ(ran.exitCode, 0) << ::testing::PrintToString(ran);
    }
    ASSERT_EQ(dependencyNamesOf(folder.path("q.mvx")), QStringList{"r.mvx"});
    ASSERT_EQ(dependencyNamesOf(folder.path("s.mvx")), QStringList{"p.mvx"});
    // The first stops right after it opened r, a dependency of its input,
    // to load it.
    const int first = schedule.start({"instantiate", "q.mvx", "--output-path", ".", "--output-name", "p", "--output-merge"},
                                     StopPoint{QFileInfo(folder.path("r.mvx")).canonicalFilePath(), 1});
    ASSERT_EQ(schedule.settle(first), RunSchedule::State::Stopped);
    const int second = schedule.start({"instantiate", "s.mvx", "--output-path", ".", "--output-name", "r", "--output-merge"});
    const RunSchedule::State settled = schedule.settle(second);
    EXPECT_NE(settled, RunSchedule::State::Running);
    schedule.resume(first);
    const ProgramRun firstRan = schedule.finish(first);
    const ProgramRun secondRan = schedule.finish(second);
    for (const ProgramRun* ran : {&firstRan, &secondRan}) {
        EXPECT_TRUE(ran->exitCode == 0
                    || (ran->exitCode == 1
                        && (ran->err.contains(QStringLiteral("which depends on the output"))
                            || ran->err.contains(QStringLiteral("was saved by another run while this run read it")))))
            << ::testing::PrintToString(*ran);
    }
    // No package reaches itself through the dependencies.
    for (const char* start : {"p.mvx", "q.mvx", "r.mvx", "s.mvx"}) {
        QStringList pending = dependencyNamesOf(folder.path(start));
        QSet<QString> seen;
        while (!pending.isEmpty()) {
            const QString next = pending.takeLast();
            EXPECT_NE(next, QString::fromLatin1(start)) << start << " depends on itself through others";
            if (next == QString::fromLatin1(start) || seen.contains(next))
                continue;
            seen.insert(next);
            pending += dependencyNamesOf(folder.path(next));
        }
    }
}

// A run that waits for one file and, once that is free, for another names
// each: `update x y` waits for a run that holds x, then for one that holds
// y, and says so once for each (a run that named only the first seemed to
// wait for a run that had ended).
TEST(RunsThatMeet, ARunThatWaitsForTwoFilesInTurnNamesEach)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", EditTest::noisePackageXml()));
    ASSERT_TRUE(folder.write("y.mvx", EditTest::noisePackageXml()));
    const QStringList inPlace{"--output-path", ".", "--output-name", "{inputName}"};
    RunSchedule schedule(folder.path(""));
    // Each holder stops at its second reading of its file: its lock (which
    // opens the file) is taken then.
    int holders[2] = {0, 0};
    const char* const files[2] = {"x.mvx", "y.mvx"};
    for (int i = 0; i < 2; ++i) {
        holders[i] = schedule.start(QStringList{"update", files[i]} + inPlace,
                                    StopPoint{QFileInfo(folder.path(files[i])).canonicalFilePath(), 2});
        ASSERT_EQ(schedule.settle(holders[i]), RunSchedule::State::Stopped) << files[i];
        ASSERT_GE(schedule.locksHeld(holders[i]), 1) << "stopped, the run holding " << files[i] << " holds no lock";
    }
    const int both = schedule.start(QStringList{"update", "x.mvx", "y.mvx"} + inPlace);
    ASSERT_EQ(schedule.settle(both), RunSchedule::State::Waiting);
    // Whichever it waits for first, the other holder stays stopped: the
    // first resumed is the one it waits for, then the other.
    for (const int holder : {holders[0], holders[1]}) {
        schedule.resume(holder);
        const ProgramRun held = schedule.finish(holder);
        EXPECT_EQ(held.exitCode, 0) << ::testing::PrintToString(held);
        if (holder == holders[0]) {
            EXPECT_EQ(schedule.settle(both), RunSchedule::State::Waiting) << "x free, the run does not wait for y";
        }
    }
    const ProgramRun waited = schedule.finish(both);
    EXPECT_EQ(waited.exitCode, 0) << ::testing::PrintToString(waited);
    for (const char* file : files) {
        const QString told = QStringLiteral("Waiting for another run that saves ") + QFileInfo(folder.path(file)).canonicalFilePath() + "...";
        EXPECT_EQ(waited.err.count(told), 1) << file << ": " << waited.err.toStdString();
    }
    EXPECT_EQ(waited.err.count(QStringLiteral("Waiting for another")), 2) << waited.err.toStdString();
}

// An export's folders made (mkdirat), the names it gives its files
// (linkat) and the modes it sets on them (fchmod) are changes it takes as
// steps: a run stops right after each of them.
TEST(RunsThatMeet, AnExportsFoldersNamesAndModesAreSteps)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", EditTest::noisePackageXml()));
    ASSERT_TRUE(folder.write("material.mvx", packageXml("material", {{"x.mvx", 7}})));
    ASSERT_TRUE(QDir().mkpath(folder.path("out")));
    const QString out = QFileInfo(folder.path("out")).canonicalFilePath();
    const QStringList exporting{"export", "material.mvx", "--output-path", "out"};
    RunSchedule schedule(folder.path(""));
    const ProgramRun alone = schedule.runToEnd(exporting);
    ASSERT_EQ(alone.exitCode, 0) << ::testing::PrintToString(alone);
    const std::vector<RunStep> steps = schedule.steps(0);
    // The folder made, a file named there (the last change at the name of
    // a file the export wrote) and a mode set on a file without a name yet.
    int made = 0;
    int named = 0;
    int mode = 0;
    for (const RunStep& step : steps) {
        if (step.kind != QStringLiteral("change"))
            continue;
        made = made == 0 && step.path == out + "/material" ? step.number : made;
        named = step.path == out + "/material/dependencies/x.mvx" ? step.number : named;
        mode = mode == 0 && step.path.endsWith(QStringLiteral(" (deleted)")) ? step.number : mode;
    }
    ASSERT_GT(made, 0) << "no step makes out/material";
    ASSERT_GT(named, 0) << "no step names out/material/dependencies/x.mvx";
    ASSERT_GT(mode, 0) << "no change of a file without a name";
    for (const int at : {made, named, mode}) {
        SCOPED_TRACE(at);
        ASSERT_TRUE(QDir(folder.path("out")).removeRecursively() && QDir().mkpath(folder.path("out")));
        const int run = schedule.start(exporting, StopPoint{QString(), 1, at});
        ASSERT_EQ(schedule.settle(run), RunSchedule::State::Stopped);
        const std::vector<RunStep> taken = schedule.steps(run);
        ASSERT_GE(taken.size(), 2u);
        EXPECT_EQ(taken.back().kind, QStringLiteral("stop"));
        EXPECT_EQ(taken[taken.size() - 2].path.endsWith(QStringLiteral(" (deleted)")),
                  steps[std::size_t(at - 1)].path.endsWith(QStringLiteral(" (deleted)")));
        if (at != mode) {
            EXPECT_EQ(taken[taken.size() - 2].path, steps[std::size_t(at - 1)].path);
        }
        schedule.resume(run);
        const ProgramRun ran = schedule.finish(run);
        EXPECT_EQ(ran.exitCode, 0) << ::testing::PrintToString(ran);
    }
}

// A run the schedule leaves stopped holding x.mvx's lock, and one started
// before it that waits for that lock: the schedule's steps over, the waiter
// is finished first. The stopped run is resumed meanwhile (whichever run is
// waited for, every run is resumed whenever it stops once the steps are
// over): a run resumed while it waited reaches its stop point after its last
// resume, and the one waiting behind it then waited out the bound.
TEST(RunsThatMeet, ARunLeftStoppedIsResumedWhileOneStartedBeforeItIsFinished)
{
    EditTest::EditFolder folder;
    for (const char* name : {"x.mvx", "y.mvx", "z.mvx"})
        ASSERT_TRUE(folder.write(name, EditTest::noisePackageXml()));
    const QStringList inPlace{"--output-path", ".", "--output-name", "{inputName}"};
    // Holding y, the test keeps the first run waiting with nothing held.
    const QString y = QFileInfo(folder.path("y.mvx")).canonicalFilePath();
    auto holdingY = std::make_unique<Ptv::Core::AdvisoryLock>(Ptv::Core::AdvisoryLock::lockFilePathOf(y),
                                                               std::function<void()>{}, y);
    ASSERT_TRUE(holdingY->isLocked()) << holdingY->errorString().toStdString();

    RunSchedule schedule(folder.path(""), std::chrono::seconds(30));
    using Kind = RunSchedule::Step::Kind;
    const std::vector<RunSchedule::Step> steps{
        {Kind::Start, 0, QStringList{"update", "x.mvx", "y.mvx"} + inPlace},
        {Kind::Settle, 0},
        // Stops holding x, at its first reading of z.
        {Kind::Start, 1, QStringList{"update", "x.mvx", "z.mvx"} + inPlace,
         StopPoint{QFileInfo(folder.path("z.mvx")).canonicalFilePath(), 1}},
        {Kind::Settle, 1},
        // The first run takes y and waits for x.
        {Kind::Do, 0, {}, {}, [&] { holdingY.reset(); }},
    };
    const RunSchedule::Played played = schedule.play(steps);
    ASSERT_EQ(played.settled.size(), 2u);
    EXPECT_EQ(played.settled[0], RunSchedule::State::Waiting);
    EXPECT_EQ(played.settled[1], RunSchedule::State::Stopped) << "the second run did not stop at its reading";
    EXPECT_FALSE(schedule.pastBound()) << "finishing the first run waited out the bound";
    ASSERT_EQ(played.runs.size(), 2u);
    for (const ProgramRun& run : played.runs)
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
}

// An export of the program into a folder whose own lock another holds (an
// export through the library, which takes that lock alone): the run waits
// holding no lock of its own, so that nothing that waits for the folder as
// the run's output waits behind it; once the lock is free, it exports and
// leaves no lock file.
TEST(RunsThatMeet, AnExportWaitingForTheFolderHoldsNoLock)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("in/material.mvx", packageXml("material")));
    ASSERT_TRUE(QDir().mkpath(folder.path("out")));
    const QString exportFolder = Ptv::MVXDataControl::ExportFolder::resolvedPath(folder.path("out/material"));
    auto exporting = std::make_unique<Ptv::Core::AdvisoryLock>(
        Ptv::MVXDataControl::ExportFolder::lockFilePathOf(exportFolder));
    ASSERT_TRUE(exporting->isLocked()) << exporting->errorString().toStdString();

    RunSchedule schedule(folder.path(""));
    const int run = schedule.start({"export", "in/material.mvx", "--output-path", "out"});
    ASSERT_EQ(schedule.settle(run), RunSchedule::State::Waiting);
    EXPECT_EQ(schedule.heldWhenSettled(run), 0) << "the export waits while it holds a lock";
    exporting.reset();
    const ProgramRun result = schedule.finish(run);
    EXPECT_EQ(result.exitCode, 0) << ::testing::PrintToString(result);
    EXPECT_TRUE(result.err.contains("Waiting for another run")) << ::testing::PrintToString(result);
    EXPECT_TRUE(folder.exists("out/material/material.mvx"));
    EXPECT_FALSE(folder.exists("out/.material.lock"));
    EXPECT_FALSE(folder.exists("out/.material.kestrune-export.lock"));
}

// A run started by the tests holds the standard three descriptors alone,
// whatever the tests' process holds open without closing it at an exec (as
// a shell or a build tool leaves some): a limit of open files leaves a run
// the same room on every machine.
TEST(RunsOfTheTests, ARunInheritsNoDescriptorOfTheTests)
{
    EditTest::EditFolder folder;
    const int kept = ::open("/dev/null", O_RDONLY); // no close at exec
    ASSERT_GE(kept, 3);
    // The shell fails to read from a descriptor it does not have.
    const ProgramRun run = runKestrune({"-c", QStringLiteral(": <&%1").arg(kept)}, folder.path(""), "/bin/sh");
    ::close(kept);
    EXPECT_NE(run.exitCode, 0) << ::testing::PrintToString(run);
}

// A run that reaches its limit of open files with few descriptors left is
// not ended by a report of the sanitizer the build has (which looks at an
// object's type through a pipe of two descriptors of its own): it ends with
// the program's answer, and a failure names the limit. (The leak check at
// the end, which needs descriptors of its own, is off.)
TEST(RunsOfTheTests, ARunAtItsLimitOfOpenFilesMakesNoFalseReport)
{
    EditTest::EditFolder folder;
    ASSERT_TRUE(folder.write("x.mvx", EditTest::noisePackageXml()));
    const struct rlimit limit{32, 32};
    for (const char* left : {"1", "2", "3"}) {
        SCOPED_TRACE(left);
        auto process = startKestrune({"info", "x.mvx"}, folder.path(""),
                                     {{"LD_PRELOAD", KESTRUNE_KILL_POINT_LIBRARY},
                                      {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
                                      {"KESTRUNE_LEAVE_DESCRIPTORS", left}},
                                     [limit] { ::setrlimit(RLIMIT_NOFILE, &limit); });
        const ProgramRun run = finishKestrune(*process, 120);
        EXPECT_EQ(sanitizerReport(run.err), QString()) << ::testing::PrintToString(run);
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << ::testing::PrintToString(run);
        if (run.exitCode == 1) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("Too many open files"))) << ::testing::PrintToString(run);
        }
    }
}

// The first line of a sanitizer's report is found in what a run printed,
// and nothing in a run's own messages.
TEST(RunsOfTheTests, ASanitizersReportIsNamed)
{
    struct Case
    {
        const char* err;
        const char* report;
    };
    const Case cases[] = {
        {"[ERROR][Kestrune]Skipping x.mvx...\n/src/core/ComponentsTable.h:39:12: runtime error: member access within "
         "address 0x6070 which does not point to an object of type 'TypeSlot'\n0x6070: note: object has invalid vptr\n",
         "/src/core/ComponentsTable.h:39:12: runtime error: member access within address 0x6070 which does not point to an "
         "object of type 'TypeSlot'"},
        {"=================================================================\n==517==ERROR: AddressSanitizer: "
         "heap-use-after-free on address 0x6020\n",
         "==517==ERROR: AddressSanitizer: heap-use-after-free on address 0x6020"},
        {"==9==ERROR: LeakSanitizer: detected memory leaks\n", "==9==ERROR: LeakSanitizer: detected memory leaks"},
        {"==================\nWARNING: ThreadSanitizer: data race (pid=4)\n", "WARNING: ThreadSanitizer: data race (pid=4)"},
        {"[ERROR][Kestrune]Output file \"shared.mvx\" cannot be locked: Too many open files; it is left as it is.\n", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sanitizerReport(QString::fromUtf8(c.err)), QString::fromUtf8(c.report)) << c.err;
}
