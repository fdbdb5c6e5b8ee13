// Schedules of runs that meet, drawn from seeds as fuzz targets draw inputs:
// two or three runs of the real program over one small set of files (in
// place `edit` and `update` of x.mvx and y.mvx, exports and archives of
// material.mvx, which depends on x.mvx, into one folder), each paused at a
// reading of a shared file (SIGSTOP, then SIGCONT in a drawn order), killed
// after a drawn change below the folder, or given a failing call there (a
// change or a write failing with ENOSPC, EIO or EMFILE), then clean runs
// over what is left. After each schedule the promises a user relies on are
// checked (see `checkPromises`). The seeds below run with the tests; the
// variable KESTRUNE_SCHEDULE_SEEDS ("first:count") runs others instead, as
// scripts/explore-schedules.sh does, and every broken promise names its
// seed and its schedule, which replay it.
#include "RunSchedule.h"
#include "edit/EditTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace AppTest;

namespace {

// Every kind of run a schedule draws from, with its arguments.
enum class RunKind { EditPlain, EditEmpty, UpdateInPlace, Export, ExportArchive };

struct RunKindRow
{
    RunKind kind;
    const char* name;
    QStringList arguments;
};

const std::vector<RunKindRow>& runKinds()
{
    static const QStringList inPlace{"--output-path", ".", "--output-name", "{inputName}"};
    static const std::vector<RunKindRow> rows{
        {RunKind::EditPlain, "edit x y -Plain", QStringList{"edit", "x.mvx", "y.mvx", "--remove-preset", "Plain"} + inPlace},
        {RunKind::EditEmpty, "edit y x -Empty", QStringList{"edit", "y.mvx", "x.mvx", "--remove-preset", "Empty"} + inPlace},
        {RunKind::UpdateInPlace, "update x y", QStringList{"update", "x.mvx", "y.mvx"} + inPlace},
        {RunKind::Export, "export", {"export", "material.mvx", "--output-path", "out"}},
        {RunKind::ExportArchive, "export archive", {"export", "material.mvx", "--output-path", "out", "--build-archive"}},
    };
    return rows;
}

// Every fault a run is given, and the errors of failing calls.
enum class Fault { None, Stop, Kill, FailStep, FailWrite };
const char* const faultNames[] = {"none", "stop", "kill", "failing change", "failing write"};

struct FailingError
{
    const char* name;
    const char* text;
};
const FailingError failingErrors[] = {
    {"ENOSPC", "No space left on device"}, {"EIO", "Input/output error"}, {"EMFILE", "Too many open files"}};

const char* const sharedFiles[] = {"x.mvx", "y.mvx", "material.mvx"};

struct DrawnRun
{
    RunKind kind;
    Fault fault = Fault::None;
    int at = 0;        // the reading (Stop), the change (Kill, FailStep) or write (FailWrite)
    int file = 0;      // the shared file read (Stop)
    int error = 0;     // the failing call's error
    bool stays = false; // every failing call from `at` on fails
};

struct Drawn
{
    std::vector<DrawnRun> runs;
    std::vector<int> resumeOrder;
};

// The schedule of a seed: the same on every machine (the draws are the
// generator's own numbers, no distribution of the library).
Drawn draw(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) { return int(random() % n); };
    Drawn drawn;
    const int count = 2 + below(2);
    for (int i = 0; i < count; ++i) {
        DrawnRun run;
        run.kind = runKinds()[std::size_t(below(runKinds().size()))].kind;
        run.fault = Fault(below(5));
        run.file = below(3);
        run.error = below(3);
        run.stays = below(2) == 1;
        run.at = run.fault == Fault::Stop ? 1 + below(2) : 1 + below(run.fault == Fault::FailWrite ? 10 : 16);
        drawn.runs.push_back(run);
    }
    for (int i = 0; i < count; ++i)
        drawn.resumeOrder.push_back(i);
    for (int i = count - 1; i > 0; --i)
        std::swap(drawn.resumeOrder[std::size_t(i)], drawn.resumeOrder[std::size_t(below(std::size_t(i) + 1))]);
    return drawn;
}

const RunKindRow& rowOf(RunKind kind)
{
    for (const RunKindRow& row : runKinds())
        if (row.kind == kind)
            return row;
    return runKinds().front();
}

std::string describe(std::uint32_t seed, const Drawn& drawn)
{
    std::ostringstream text;
    text << "seed " << seed << ":";
    for (std::size_t i = 0; i < drawn.runs.size(); ++i) {
        const DrawnRun& run = drawn.runs[i];
        text << " [run " << i << " " << rowOf(run.kind).name << ", " << faultNames[int(run.fault)];
        if (run.fault == Fault::Stop)
            text << " at reading " << run.at << " of " << sharedFiles[run.file];
        else if (run.fault != Fault::None)
            text << " at " << run.at << (run.fault == Fault::Kill ? "" : std::string(" ") + failingErrors[run.error].name)
                 << (run.stays && run.fault != Fault::Kill ? " from then on" : "");
        text << "]";
    }
    text << " resumed in the order";
    for (const int i : drawn.resumeOrder)
        text << " " << i;
    return text.str();
}

// The files of an export below its folder, by name.
QStringList exportedNames(const QString& folder)
{
    return filesBelow(folder);
}

// Whether the folder holds one whole export of the names: its files and a
// marker of a complete export, nothing set aside or under way.
bool holdsWholeExport(const QString& folder, const QStringList& names, std::string* why)
{
    // The journal of an export is of no use once the marker names it
    // complete (the next export starts a new one): one whose removal failed
    // may stay.
    QStringList files = exportedNames(folder);
    files.removeAll(QStringLiteral(".kestrune-export-written"));
    if (files != names) {
        *why = "files " + files.join(", ").toStdString() + " where an export holds " + names.join(", ").toStdString();
        return false;
    }
    const QString marker = readText(folder + "/.kestrune-export");
    if (marker.contains(QStringLiteral("under-way"))) {
        *why = "a marker of an export under way";
        return false;
    }
    if (EditTest::graphElement(EditTest::readDocument(folder + "/dependencies/x.mvx"), QStringLiteral("noise")).isNull()) {
        *why = "a dependency that is no whole package";
        return false;
    }
    return true;
}

class DrawnSchedules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.write("x.mvx", EditTest::noisePackageXml()));
        ASSERT_TRUE(folder.write("y.mvx", EditTest::noisePackageXml()));
        ASSERT_TRUE(folder.write("wood.png", QStringLiteral("bitmap bytes")));
        ASSERT_TRUE(folder.write("material.mvx",
                                 packageXml("material", {{"x.mvx", 7}}, {{"wood", "wood.png", QString()}})));
        // What a whole export holds, from a clean export elsewhere.
        const ProgramRun reference = folder.run({"export", "material.mvx", "--output-path", "reference"});
        ASSERT_EQ(reference.exitCode, 0) << ::testing::PrintToString(reference);
        wholeExport = exportedNames(folder.path("reference/material"));
        ASSERT_TRUE(wholeExport.contains("dependencies/x.mvx")) << wholeExport.join(", ").toStdString();
        ASSERT_TRUE(QDir(folder.path("reference")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder.path("out")));
        original = folder.bytes("x.mvx");
    }

    // Puts the shared files back as they were before a schedule.
    void reset()
    {
        ASSERT_TRUE(QDir(folder.path("out")).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(folder.path("out")));
        for (const char* name : {"x.mvx", "y.mvx"}) {
            QFile::remove(folder.path(name));
            ASSERT_TRUE(folder.write(name, QString::fromUtf8(original)));
        }
        for (const QString& entry : QDir(folder.path("")).entryList(QDir::Files | QDir::Hidden)) {
            if (entry.startsWith('.'))
                QFile::remove(folder.path(entry));
        }
    }

    void playSeed(std::uint32_t seed);

    EditTest::EditFolder folder;
    QStringList wholeExport;
    QByteArray original;
};

void DrawnSchedules::playSeed(std::uint32_t seed)
{
    const Drawn drawn = draw(seed);
    const std::string schedule = describe(seed, drawn);
    SCOPED_TRACE(schedule);
    reset();
    if (::testing::Test::HasFatalFailure())
        return;

    const QString world = QFileInfo(folder.path("")).canonicalFilePath();
    using Kind = RunSchedule::Step::Kind;
    std::vector<RunSchedule::Step> steps;
    for (std::size_t i = 0; i < drawn.runs.size(); ++i) {
        const DrawnRun& run = drawn.runs[i];
        RunSchedule::Step start{Kind::Start, int(i), rowOf(run.kind).arguments};
        const QString at = QString::number(run.at);
        const QString error = QString::fromLatin1(failingErrors[run.error].name);
        const QString stays = run.stays ? QStringLiteral("0") : QStringLiteral("1");
        switch (run.fault) {
        case Fault::Stop:
            start.stop = StopPoint{world + "/" + sharedFiles[run.file], run.at};
            break;
        case Fault::Kill:
            start.environment = {{"KESTRUNE_KILL_FOLDER", world}, {"KESTRUNE_KILL_AFTER", at}};
            break;
        case Fault::FailStep:
            start.environment = {{"KESTRUNE_FAIL_FOLDER", world}, {"KESTRUNE_FAIL_STEP", at},
                                 {"KESTRUNE_FAIL_STEPS", stays}, {"KESTRUNE_FAIL_ERRNO", error}};
            break;
        case Fault::FailWrite:
            start.environment = {{"KESTRUNE_FAIL_FOLDER", world}, {"KESTRUNE_FAIL_WRITE", at},
                                 {"KESTRUNE_FAIL_WRITES", stays}, {"KESTRUNE_FAIL_ERRNO", error}};
            break;
        default:
            break;
        }
        steps.push_back(start);
        steps.push_back({Kind::Settle, int(i)});
    }
    for (const int i : drawn.resumeOrder) {
        steps.push_back({Kind::Resume, i});
        steps.push_back({Kind::Settle, i});
    }
    RunSchedule runs(folder.path(""), std::chrono::seconds(90));
    const RunSchedule::Played played = runs.play(steps);

    if (std::getenv("KESTRUNE_SCHEDULE_VERBOSE")) {
        std::printf("%s\n", schedule.c_str());
        for (std::size_t i = 0; i < played.runs.size(); ++i)
            std::printf("  run %zu: exit %d\n%s", i, played.runs[i].exitCode, played.runs[i].err.toLocal8Bit().constData());
        for (std::size_t i = 0; i < played.settled.size(); ++i)
            std::printf("  settle %zu: %d, %d lock(s) held\n", i, int(played.settled[i]), played.held[i]);
    }

    // Every run ends once resumed: none waits for ever, and none waits for
    // a lock while it holds one.
    for (std::size_t i = 0; i < played.settled.size(); ++i)
        EXPECT_FALSE(played.settled[i] == RunSchedule::State::Waiting && played.held[i] > 0)
            << "settle " << i << ": a run waits while it holds " << played.held[i] << " lock(s)";
    bool exportKilled = false;
    bool exportLeftForNext = false;
    for (std::size_t i = 0; i < played.runs.size(); ++i) {
        const DrawnRun& drawnRun = drawn.runs[i];
        const ProgramRun& run = played.runs[i];
        SCOPED_TRACE(::testing::Message() << "run " << i << "\n" << ::testing::PrintToString(run));
        EXPECT_FALSE(run.err.contains("did not end within the schedule's bound")) << "a run did not end";
        const bool exporting = drawnRun.kind == RunKind::Export || drawnRun.kind == RunKind::ExportArchive;
        if (drawnRun.fault == Fault::Kill) {
            exportKilled = exportKilled || (exporting && run.exitCode == -1);
            continue;
        }
        // An export whose calls fail from then on cannot take itself back:
        // it leaves that to the next one, as it says.
        exportLeftForNext = exportLeftForNext || (exporting && drawnRun.stays && run.exitCode == 1);
        // Runs without a failing call go through; a failure names its cause.
        if (drawnRun.fault == Fault::None || drawnRun.fault == Fault::Stop) {
            EXPECT_EQ(run.exitCode, 0);
        } else {
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1);
            if (run.exitCode == 1) {
                EXPECT_TRUE(run.err.contains(QString::fromLatin1(failingErrors[drawnRun.error].text)))
                    << "a failure that does not name its cause";
            }
        }
    }

    // Every file holds one whole version, and exit 0 of an edit comes with
    // its change in both files (no run adds presets back).
    for (const char* name : {"x.mvx", "y.mvx"}) {
        const QDomElement graph = EditTest::graphElement(EditTest::readDocument(folder.path(name)), QStringLiteral("noise"));
        ASSERT_FALSE(graph.isNull()) << name << " holds no whole package";
        const QStringList labels = EditTest::presetLabels(graph);
        EXPECT_TRUE(labels.contains(QStringLiteral("Soft"))) << name << ": " << labels.join(", ").toStdString();
        for (std::size_t i = 0; i < played.runs.size(); ++i) {
            if (played.runs[i].exitCode != 0)
                continue;
            if (drawn.runs[i].kind == RunKind::EditPlain) {
                EXPECT_FALSE(labels.contains(QStringLiteral("Plain"))) << name << ", run " << i;
            }
            if (drawn.runs[i].kind == RunKind::EditEmpty) {
                EXPECT_FALSE(labels.contains(QStringLiteral("Empty"))) << name << ", run " << i;
            }
        }
    }
    // The export folder holds one whole export or none (an export killed on
    // its way, or whose calls kept failing, leaves what the next one takes
    // back).
    std::string why;
    if (!exportKilled && !exportLeftForNext && QFileInfo::exists(folder.path("out/material/.kestrune-export"))) {
        EXPECT_TRUE(holdsWholeExport(folder.path("out/material"), wholeExport, &why)) << why;
    }

    // Clean runs recover from whatever is left.
    if (std::getenv("KESTRUNE_SCHEDULE_VERBOSE"))
        std::printf("  left in out/material: %s\n", filesBelow(folder.path("out/material")).join(", ").toLocal8Bit().constData());
    const ProgramRun exported = runs.runToEnd({"export", "material.mvx", "--output-path", "out"});
    if (std::getenv("KESTRUNE_SCHEDULE_VERBOSE"))
        std::printf("  clean export: exit %d\n%s", exported.exitCode, exported.err.toLocal8Bit().constData());
    EXPECT_EQ(exported.exitCode, 0) << ::testing::PrintToString(exported);
    EXPECT_TRUE(holdsWholeExport(folder.path("out/material"), wholeExport, &why)) << why;
    const ProgramRun updated = runs.runToEnd(rowOf(RunKind::UpdateInPlace).arguments);
    EXPECT_EQ(updated.exitCode, 0) << ::testing::PrintToString(updated);
    for (const char* lockFile : {".x.mvx.lock", ".y.mvx.lock", "out/.material.lock", "out/.material.kestrune-export.lock"})
        EXPECT_FALSE(folder.exists(lockFile)) << lockFile << " stays after the clean runs";
}

// The seeds the tests play.
// Beside the first twelve, the seeds that found faults: 1022 (an in-place
// save whose removal of the file it replaced failed blamed another
// writer), 1060 (a move of an export that failed named no reason), 2005
// (a removal of an export's marker or file that failed named none).
const std::vector<std::uint32_t> fixedSeeds{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1022, 1060, 2005};

// The seeds to play: KESTRUNE_SCHEDULE_SEEDS ("first:count") or the fixed
// ones.
std::vector<std::uint32_t> seedsToPlay()
{
    const char* text = std::getenv("KESTRUNE_SCHEDULE_SEEDS");
    if (!text || !*text)
        return fixedSeeds;
    const QStringList parts = QString::fromLatin1(text).split(':');
    const std::uint32_t first = parts.value(0).toUInt();
    const std::uint32_t count = parts.size() > 1 ? parts.value(1).toUInt() : 1;
    std::vector<std::uint32_t> seeds;
    for (std::uint32_t i = 0; i < count; ++i)
        seeds.push_back(first + i);
    return seeds;
}

} // namespace

TEST_F(DrawnSchedules, EveryPromiseHolds)
{
    for (const std::uint32_t seed : seedsToPlay()) {
        playSeed(seed);
        if (::testing::Test::HasFailure()) {
            std::printf("broken promise: %s\n", describe(seed, draw(seed)).c_str());
            break;
        }
    }
}

// Every kind of run and of fault is drawn by some fixed seed.
TEST(DrawnScheduleTable, TheFixedSeedsDrawEveryKindAndFault)
{
    std::vector<bool> kinds(runKinds().size(), false);
    std::vector<bool> faults(5, false);
    for (const std::uint32_t seed : fixedSeeds) {
        for (const DrawnRun& run : draw(seed).runs) {
            kinds[std::size_t(run.kind)] = true;
            faults[std::size_t(run.fault)] = true;
        }
    }
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_TRUE(kinds[i]) << runKinds()[i].name;
    for (std::size_t i = 0; i < faults.size(); ++i)
        EXPECT_TRUE(faults[i]) << faultNames[i];
}
