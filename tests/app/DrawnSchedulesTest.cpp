// Schedules of runs that meet, drawn from seeds as fuzz targets draw inputs:
// two or three runs of the real program over one small set of files (in
// place `edit` and `update` of x.mvx and y.mvx, merges of an edited graph
// and of an instance into one shared package, an `instantiate` into a new
// package, exports and archives of material.mvx, which depends on x.mvx,
// into one folder), each paused at a reading of a shared file or at any
// step it takes below the folder (a reading, a change, a write, a lock
// taken, refused or released; SIGSTOP, then SIGCONT in a drawn order),
// killed after a drawn change below the folder, given a failing call there
// (a change or a write failing with ENOSPC, EIO, EMFILE, EDQUOT, EFBIG or
// ENFILE) or started under a low limit of open files, some followed by an
// in-place update of x.mvx or y.mvx that gives the file a number past the
// other's (as a save renumbers a file between the starts of other runs),
// then clean runs over what is left; half the schedules name the export
// folder, the exported package and its bitmap oddly (`namings`). Half the
// exports and archives stopped at a step meet a swap at their resume, once
// every run has started: the export folder out/<material> (or out) moved
// aside and a link to an empty folder elsewhere put at its name, undone
// once every run ended. A run that had not ended then either exits 0 with
// its whole export in the folder it held (moved aside) or, where it had not
// taken the folder yet, through the link, or fails saying that the folder
// was moved or replaced or is a link, never that a link stands on the way
// to a file inside it; each of the two holds a whole export or
// none of an export's files (see `Swap`). After each
// schedule the promises a user relies on are checked (see `play`). The
// seeds below run with the tests, and so do the schedules that found
// faults, written out so that they replay whatever the draw comes to; the
// variable KESTRUNE_SCHEDULE_SEEDS ("first:count") runs other seeds
// instead, as scripts/explore-schedules.sh does, and every broken promise
// names its seed and its schedule, which replay it.
#include "RunSchedule.h"
#include "edit/EditTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace AppTest;

#define OPEN_FILE_LIMITS 8, 8}, {16, 16}, {64, 64}, {258, 258}, {260, 260}, {264, 264}, {272, 272}, {8, 1024}, {12, 1024}, {16, 1024}, {24, 1024

namespace {

// Every kind of run a schedule draws from, with its arguments (in the order
// of the kinds).
enum class RunKind
{
    EditPlain,
    EditEmpty,
    UpdateInPlace,
    Export,
    ExportArchive,
    MergeEdit,
    MergeInstance,
    Instantiate,
    MergeQIntoP,
    MergePIntoQ,
    // Drawn after the rest (see `draw`): the other names of `edit` and
    // `instantiate`, and `info`.
    EditEmptyByOtherName,
    Specialize,
    Info
};

// The kinds drawn first; those after them come of the later draws.
constexpr std::size_t FirstKinds = 10;

struct RunKindRow
{
    RunKind kind;
    const char* name;
    QStringList arguments;
};

const QStringList& inPlace()
{
    static const QStringList arguments{"--output-path", ".", "--output-name", "{inputName}"};
    return arguments;
}

const std::vector<RunKindRow>& runKinds()
{
    static const QStringList intoShared{"--output-path", ".", "--output-name", "shared", "--output-merge"};
    static const std::vector<RunKindRow> rows{
        {RunKind::EditPlain, "edit x y -Plain", QStringList{"edit", "x.mvx", "y.mvx", "--remove-preset", "Plain"} + inPlace()},
        {RunKind::EditEmpty, "edit y x -Empty", QStringList{"edit", "y.mvx", "x.mvx", "--remove-preset", "Empty"} + inPlace()},
        {RunKind::UpdateInPlace, "update x y", QStringList{"update", "x.mvx", "y.mvx"} + inPlace()},
        {RunKind::Export, "export", {"export", "material.mvx", "--output-path", "out"}},
        {RunKind::ExportArchive, "export archive", {"export", "material.mvx", "--output-path", "out", "--build-archive"}},
        {RunKind::MergeEdit, "edit x into shared", QStringList{"edit", "x.mvx"} + intoShared},
        {RunKind::MergeInstance, "instantiate y into shared", QStringList{"instantiate", "y.mvx"} + intoShared},
        {RunKind::Instantiate, "instantiate x", {"instantiate", "x.mvx", "--output-path", ".", "--output-name", "made"}},
        // Instances merged across: each makes its output depend on the
        // other's, so that the second to save is refused.
        {RunKind::MergeQIntoP, "instantiate q into p",
         {"instantiate", "q.mvx", "--output-path", ".", "--output-name", "p", "--output-merge"}},
        {RunKind::MergePIntoQ, "instantiate p into q",
         {"instantiate", "p.mvx", "--output-path", ".", "--output-name", "q", "--output-merge"}},
        {RunKind::EditEmptyByOtherName, "graph-parameters-editor y x -Empty",
         QStringList{"graph-parameters-editor", "y.mvx", "x.mvx", "--remove-preset", "Empty"} + inPlace()},
        {RunKind::Specialize, "specialization x", {"specialization", "x.mvx", "--output-path", ".", "--output-name", "special"}},
        // A reader: it locks nothing and writes nothing, and meets the
        // saves in place of the files it reads.
        {RunKind::Info, "info x y", {"info", "x.mvx", "y.mvx"}},
    };
    return rows;
}

// Every fault a run is given, and the errors of failing calls: a stop at a
// reading of a shared file, or at any step below the folder (a reading, a
// change, a write, a lock taken, refused or released: see
// KillPointShim.c), a kill after a change, a failing change or write, a
// limit of open files set before the program starts (`openFileLimits`).
enum class Fault { None, Stop, Kill, FailStep, FailWrite, StopAtStep, FileLimit, FailRead, FailLock };
const char* const faultNames[] = {"none", "stop", "kill", "failing change", "failing write", "stop", "open-file limit",
                                  "failing reading", "failing lock"};
// The faults drawn first; a failing reading and a failing lock come of a
// failing change or write drawn after the rest (see `draw`).
constexpr std::size_t FirstFaults = 7;

// A stop at a step is drawn as a share of the steps below the folder the
// kind of run takes alone, in thousandths: the schedule's play counts them
// in a run of the kind of its own (see `DrawnSchedules::stepsAlone`), so
// that every step of the run as the program is now (up to a thousand) is a
// point the draw reaches, from the first (0) to the last (999).
constexpr int StepShares = 1000;

int stepOfShare(int share, int steps)
{
    return 1 + int(std::int64_t(share) * (std::max(steps, 1) - 1) / (StepShares - 1));
}

bool isExport(RunKind kind)
{
    return kind == RunKind::Export || kind == RunKind::ExportArchive;
}

// The changes and the writes below the folder each kind of run takes alone
// (rounded up; an export that replaces an earlier one takes the most, and
// an archive builds in the temporary folder below it): a
// kill or a failing change at a change and a failing write at a write are
// drawn among them (and among the first 16 changes and 10 writes, where a
// run takes fewer, so that some strike no step).
int changesOf(RunKind kind)
{
    static const int changes[] = {16, 16, 16, 60, 60, 16, 16, 16, 16, 16, 16, 16, 16};
    return changes[int(kind)];
}
int writesOf(RunKind kind)
{
    static const int writes[] = {10, 10, 10, 32, 40, 10, 10, 10, 10, 10, 10, 10, 10};
    return writes[int(kind)];
}
// The readings below the folder (openings for reading and reads) a failing
// reading is drawn among, and the takes of locks a failing lock is drawn
// among (more than most kinds take, so that some strike none).
int readingsOf(RunKind kind)
{
    return isExport(kind) ? 120 : 40;
}
constexpr int LockTakes = 12;

// The limits of open files a run is given (soft, hard): as low as a run
// starts under, about what the program keeps free beside its locks, and a
// low soft limit it may raise.
struct OpenFileLimit
{
    int soft;
    int hard;
};
const OpenFileLimit openFileLimits[] = {{OPEN_FILE_LIMITS}};

struct FailingError
{
    const char* name;
    const char* text;
};
enum Error { NoSpace, InputOutput, ProcessFiles, Quota, TooLarge, SystemFiles, NoLocks, Interrupted };
const FailingError failingErrors[] = {{"ENOSPC", "No space left on device"}, {"EIO", "Input/output error"},
                                      {"EMFILE", "Too many open files"},     {"EDQUOT", "Disk quota exceeded"},
                                      {"EFBIG", "File too large"},           {"ENFILE", "Too many open files in system"},
                                      {"ENOLCK", "No locks available"},      {"EINTR", "Interrupted system call"}};
// The errors of failing changes and writes (the first ones), of failing
// readings and of failing locks.
constexpr std::size_t ChangeErrors = 6;
const Error readingErrors[] = {InputOutput, ProcessFiles, SystemFiles};
const Error lockErrors[] = {NoLocks, Interrupted};

// The shared files a run stops at a reading of; the first two are those
// saved in place between the starts of runs.
const char* const sharedFiles[] = {"x.mvx", "y.mvx", "material.mvx", "shared.mvx"};

// The names a schedule gives the export folder, the exported package and
// its bitmap (as bytes): plain ones, and odd ones a user's files have. A
// bitmap is named in the package's XML, which holds no byte that is not
// UTF-8 (that goes to the names given on the command line only) and a
// newline as "&#10;". `tiled` names a set of tiles (bark_1001.png,
// bark_1002.png).
struct Naming
{
    const char* what;
    QByteArray out;
    QByteArray material;
    QByteArray bitmap;
    bool tiled = false;
};

const std::vector<Naming>& namings()
{
    static const std::vector<Naming> rows{
        {"plain", "out", "material", "wood.png"},
        {"a byte that is not UTF-8", "o\xff", "material", "wood.png"},
        {"U+FFFD", "\xef\xbf\xbd", "m\xef\xbf\xbd", "\xef\xbf\xbd.png"},
        {"NFC", "caf\xc3\xa9", "caf\xc3\xa9", "caf\xc3\xa9.png"},
        {"NFD", "cafe\xcc\x81", "cafe\xcc\x81", "cafe\xcc\x81.png"},
        {"NFC and NFD of one name", "caf\xc3\xa9", "cafe\xcc\x81", "caf\xc3\xa9.png"},
        {"a newline", "new\nline", "two\nlines", "wo\\od\ngrain.png"},
        {"a leading dash", "-out", "-material", "-wood.png"},
        {"spaces", " out  spaced ", "my material ", "wood grain.png"},
        {"a tiled set", "out", "material", "bark_$(udim).png", true},
    };
    return rows;
}

// The files of the naming's bitmap.
QList<QByteArray> bitmapFiles(const Naming& naming)
{
    if (!naming.tiled)
        return {naming.bitmap};
    QList<QByteArray> tiles;
    for (const char* tile : {"1001", "1002"})
        tiles.append(QByteArray(naming.bitmap).replace("$(udim)", tile));
    return tiles;
}

// What a swap exchanges for a link to an empty folder elsewhere, at the
// resume of a run stopped at a step: the export folder (out/<material>) or
// the folder it is in (out). It comes once every run has started, so that
// no run meets the link at its start (where following it is following a
// user's link), and is undone once every run ended, before the checks:
// see `play`.
enum class Swap { None, ExportFolder, Parent };
const char* const swapNames[] = {"", "out/<material>", "out"};

struct DrawnRun
{
    RunKind kind;
    Fault fault = Fault::None;
    int at = 0;         // the reading (Stop), the change (Kill, FailStep) or write (FailWrite); the
                        // share of the run's steps, in thousandths (StopAtStep)
    int file = 0;       // the shared file read (Stop)
    int error = NoSpace; // the failing call's error
    bool stays = false; // every failing call from `at` on fails
    int saveAfter = -1; // the shared file updated in place once the run settled (-1: none)
    // The call whose `at`-th the fault strikes (Kill, FailStep, FailWrite:
    // "renameat2", "fsync", ...), so that the point stays on its call when
    // the kill-point shim counts more calls; null: the `at`-th change or
    // write of any call.
    const char* call = nullptr;
    // The folder swapped for a link while the run is stopped (a stop at a
    // step of an export or an archive; see `swapAside`).
    Swap swap = Swap::None;
};

struct Drawn
{
    std::vector<DrawnRun> runs;
    std::vector<int> resumeOrder;
    int naming = 0; // of `namings`
    // The runs' temporary folder lies below the folder, where their steps
    // are struck too (an archive is built there): drawn schedules; the
    // schedules that found faults before keep the system's.
    bool temporaryInside = false;
};

// The schedule of a seed: the same on every machine (the draws are the
// generator's own numbers, no distribution of the library).
Drawn draw(std::uint32_t seed)
{
    std::mt19937 random(seed);
    const auto below = [&random](std::size_t n) { return int(random() % n); };
    Drawn drawn;
    drawn.temporaryInside = true;
    const int count = 2 + below(2);
    const auto drawRun = [&below] {
        DrawnRun run;
        run.kind = runKinds()[std::size_t(below(FirstKinds))].kind;
        run.fault = Fault(below(FirstFaults));
        run.file = below(std::size(sharedFiles));
        run.error = below(ChangeErrors);
        run.stays = below(2) == 1;
        run.at = run.fault == Fault::Stop
            ? 1 + below(2)
            : 1 + below(std::size_t(run.fault == Fault::FailWrite ? writesOf(run.kind) : changesOf(run.kind)));
        if (run.fault == Fault::StopAtStep)
            run.at = below(StepShares);
        if (run.fault == Fault::FileLimit)
            run.at = below(std::size(openFileLimits));
        // A third of the runs are followed by a save of x.mvx or y.mvx.
        const int save = below(6);
        run.saveAfter = save < 2 ? save : -1;
        return run;
    };
    for (int i = 0; i < count; ++i)
        drawn.runs.push_back(drawRun());
    for (int i = 0; i < count; ++i)
        drawn.resumeOrder.push_back(i);
    for (int i = count - 1; i > 0; --i)
        std::swap(drawn.resumeOrder[std::size_t(i)], drawn.resumeOrder[std::size_t(below(std::size_t(i) + 1))]);
    // Half the schedules give odd names.
    drawn.naming = below(2) == 0 ? 0 : 1 + below(namings().size() - 1);
    // Drawn after the rest, so that a seed draws what it drew before these
    // were added: a failing change or write of a third of the runs becomes
    // a failing reading or a failing lock, and a quarter of the schedules
    // take one run more, resumed at a drawn place of the order.
    const auto widen = [&below](DrawnRun& run) {
        const int other = below(3);
        const int reading = 1 + below(std::size_t(readingsOf(run.kind)));
        const int lock = 1 + below(LockTakes);
        const int readingError = below(std::size(readingErrors));
        const int lockError = below(std::size(lockErrors));
        if (other != 0 || (run.fault != Fault::FailStep && run.fault != Fault::FailWrite))
            return;
        const bool read = run.fault == Fault::FailStep;
        run.fault = read ? Fault::FailRead : Fault::FailLock;
        run.at = read ? reading : lock;
        run.error = read ? readingErrors[readingError] : lockErrors[lockError];
    };
    for (DrawnRun& run : drawn.runs)
        widen(run);
    if (below(4) == 0) {
        drawn.runs.push_back(drawRun());
        widen(drawn.runs.back());
        const int place = below(drawn.resumeOrder.size() + 1);
        drawn.resumeOrder.insert(drawn.resumeOrder.begin() + place, int(drawn.runs.size()) - 1);
    }
    // Drawn after those: a run in four of a kind that has a command by
    // another name takes that name, and a fifth of the schedules take an
    // `info` run more (followed by no save: the saves between starts stay
    // where the seed drew them), resumed at a drawn place of the order.
    for (DrawnRun& run : drawn.runs) {
        const bool otherName = below(4) == 0;
        if (otherName && run.kind == RunKind::EditEmpty)
            run.kind = RunKind::EditEmptyByOtherName;
        if (otherName && run.kind == RunKind::Instantiate)
            run.kind = RunKind::Specialize;
    }
    if (below(5) == 0) {
        DrawnRun info = drawRun();
        info.kind = RunKind::Info;
        info.saveAfter = -1;
        widen(info);
        drawn.runs.push_back(info);
        const int place = below(drawn.resumeOrder.size() + 1);
        drawn.resumeOrder.insert(drawn.resumeOrder.begin() + place, int(drawn.runs.size()) - 1);
    }
    // Drawn after those: half the exports and archives stopped at a step
    // get a swap at their resume, of the export folder or of its parent.
    // One swap a schedule: the first run drawn for it.
    bool swapDrawn = false;
    for (DrawnRun& run : drawn.runs) {
        const bool swapped = below(2) == 0;
        const bool parent = below(2) == 0;
        if (swapped && !swapDrawn && run.fault == Fault::StopAtStep && isExport(run.kind))
            run.swap = parent ? Swap::Parent : Swap::ExportFolder;
        swapDrawn = swapDrawn || run.swap != Swap::None;
    }
    return drawn;
}

// The schedules that found faults, each with the fault it found; the
// earlier three were drawn by seeds 1022, 1060 and 2005 before the draw
// took merges, instances and saves between starts, the fourth by seed 65507
// of a draw before that, one by seed 1402887, one (written shorter) by seed
// 6009. A kill or a failing change or write is named by its call and its
// number among that call's (the call the number of changes or writes it was
// found at fell on, as the kill-point shim counted them then), so that it
// stays on its call when the shim counts more kinds of call; a failing write
// past the run's last write below the folder, which struck nothing when
// found, keeps its number.
struct FoundSchedule
{
    const char* fault;
    Drawn drawn;
};

const std::vector<FoundSchedule>& foundSchedules()
{
    using K = RunKind;
    using F = Fault;
    static const std::vector<FoundSchedule> found{
        // Run 0 has looked at x.mvx and y.mvx (x of the lower number) and
        // stops before it locks x; an update of x gives x a number past
        // y's; run 1, which sees them in the other order, stops before it
        // locks x too, holding y where it orders its locks by numbers.
        {"two in-place edits over x.mvx and y.mvx whose starts and saves interleave took their locks in the "
         "orders of the files' numbers each read at its start, x then y and y then x, and waited for each "
         "other for ever",
         {{{.kind = K::EditPlain, .fault = F::Stop, .at = 1, .file = 0, .saveAfter = 0},
           {.kind = K::EditEmpty, .fault = F::Stop, .at = 1, .file = 0}},
          {0, 1}}},
        {"an in-place save whose removal of the file it replaced failed blamed another writer",
         {{{.kind = K::ExportArchive, .fault = F::FailWrite, .at = 8, .error = InputOutput},
           {.kind = K::EditEmpty, .fault = F::FailStep, .at = 2, .error = ProcessFiles, .stays = true,
            .call = "renameat2"}},
          {0, 1}}},
        {"a move of an export that failed named no reason",
         {{{.kind = K::Export},
           {.kind = K::Export, .fault = F::FailStep, .at = 4, .error = InputOutput, .stays = true, .call = "renameat2"}},
          {1, 0}}},
        // The schedule above as the shim's numbers fell once it counted
        // more calls: run 1 finds run 0's export, swaps the marker for its
        // own, and cannot take away the marker swapped out, nor swap it
        // back, nor take the export back.
        {"a failed export under a failing disk left its journal and the marker it swapped out, and did not say that "
         "what it wrote goes at the next export",
         {{{.kind = K::Export},
           {.kind = K::Export, .fault = F::FailStep, .at = 1, .error = InputOutput, .stays = true, .call = "unlinkat"}},
          {1, 0}}},
        {"a removal of an export's marker or file that failed named no reason",
         {{{.kind = K::ExportArchive, .fault = F::FailWrite, .at = 8, .error = NoSpace, .stays = true},
           {.kind = K::Export, .fault = F::Kill, .at = 8, .call = "openat"},
           {.kind = K::Export, .fault = F::FailStep, .at = 3, .error = InputOutput, .stays = true, .call = "unlinkat"}},
          {1, 2, 0}}},
        // A first export killed on its way leaves the folder it made for
        // its dependencies; the next one takes it back and fails before it
        // writes a file.
        {"an export taken back after a first export killed on its way left the empty folder that export had made "
         "for its dependencies and no marker, so that every later export refused the folder as no export's",
         // (The archive's kill came past its last change.)
         {{{.kind = K::Export, .fault = F::Kill, .at = 7, .call = "openat"},
           {.kind = K::Export, .fault = F::FailWrite, .at = 2, .error = NoSpace, .call = "fdatasync"},
           {.kind = K::ExportArchive}},
          {0, 1, 2}}},
        // A first export killed after its journal leaves only that; the
        // next one fails to take it away.
        {"an export that could not take away the journal a first export killed on its way had left said the folder "
         "was no export's, not why the removal failed",
         {{{.kind = K::Export, .fault = F::Kill, .at = 5, .saveAfter = 1, .call = "openat"},
           {.kind = K::Export, .fault = F::FailStep, .at = 1, .error = SystemFiles, .call = "unlinkat"},
           {.kind = K::ExportArchive, .saveAfter = 1}},
          {1, 2, 0}}},
        // The export folder and the package are both "café": the archive,
        // exported first into a temporary folder of the package's name,
        // took that folder for the run's own folder moved away.
        {"an archive into a folder of the package's name failed, the folder said to be moved or replaced",
         {{{.kind = K::ExportArchive}}, {0}, 3}},
        // Run 0 has locked p and stops before it locks q (its sixth step,
        // the share 260 of a merge's 21 to 24 steps), or, where it takes no
        // lock of q, at its reading of q; run 1 merges p into q meanwhile.
        {"two merges of instances across, each of the other's output, made p and q depend on each other: a merge "
         "took the lock of its output only, and each found no cycle in what the other had not saved yet",
         {{{.kind = K::MergeQIntoP, .fault = F::StopAtStep, .at = 260}, {.kind = K::MergePIntoQ}}, {0, 1}}},
        // Run 1 waits for run 0's export, replaces it, and cannot remove
        // the earlier export it set aside nor its journal (seed 6001133):
        // it exits 0 and names them for the next export to take away.
        {"an export that exited 0 and named what it could not tidy for the next export was taken for one that left "
         "no whole export",
         {{{.kind = K::Export, .fault = F::StopAtStep, .at = 525},
           {.kind = K::Export, .fault = F::FailStep, .at = 7, .error = ProcessFiles, .stays = true, .call = "unlinkat"},
           {.kind = K::UpdateInPlace, .fault = F::StopAtStep, .at = 218}},
          {1, 0, 2}}},
        // Seeds 6000001, 6000000 and 5000003 of the draw that first struck
        // readings and the temporary folder, each cut down to the run that
        // failed: its opening of x.mvx, a read in the middle of x.mvx
        // copied by an archive, its reading of x.mvx's version.
        {"an input whose opening failed (the system out of descriptors) was said to fail to open, without why",
         {{{.kind = K::EditPlain, .fault = F::FailRead, .at = 11, .error = SystemFiles, .stays = true}}, {0}, 6, true}},
        {"a package whose read failed in its middle was said to end early (\"Premature end of document\"), not why",
         {{{.kind = K::ExportArchive, .fault = F::FailRead, .at = 34, .error = SystemFiles}}, {0}, 0, true}},
        {"a package whose read of its version failed was said to have no version, not why",
         {{{.kind = K::EditEmpty, .fault = F::FailRead, .at = 20, .error = InputOutput, .stays = true}}, {0}, 8, true}},
        // Seeds 6000121 and 6000255 of that draw, cut down to the archive:
        // its looks at its working folder, failing, were taken for a link
        // on the way and for the folder moved away.
        {"an archive whose look at its working folder failed said the folder was reached through a symbolic link",
         {{{.kind = K::ExportArchive, .fault = F::FailRead, .at = 75, .error = InputOutput}}, {0}, 0, true}},
        {"an archive whose look at its working folder failed said the folder was moved or replaced",
         {{{.kind = K::ExportArchive, .fault = F::FailRead, .at = 107, .error = ProcessFiles}}, {0}, 0, true}},
        // Seed 7000110, cut down to the archive: a look at a file to be
        // written that failed was taken for a file there.
        {"an archive whose look at a file it was to write failed said its folder held that file, which no earlier "
         "export wrote",
         {{{.kind = K::ExportArchive, .fault = F::FailRead, .at = 57, .error = SystemFiles}}, {0}, 1, true}},
        // Seeds 7000896 and 7000966, cut down to the export, and 7000923 cut
        // down to two exports, the second over the first: from the removal
        // of the marker a commit's marker replaced on (the removal of a
        // journal before the export's own counts first), every change
        // fails, the exchange back too, so that the marker replaced stays
        // beside the new one under the door's name.
        {"an export that exited 0 left the marker its commit replaced beside the new one, and named only its journal",
         {{{.kind = K::Export, .fault = F::FailStep, .at = 2, .error = TooLarge, .stays = true, .call = "unlinkat"}}, {0}, 7}},
        {"an export that exited 0 out of descriptors left the marker its commit replaced beside the new one, and named "
         "only its journal",
         {{{.kind = K::Export, .fault = F::FailStep, .at = 2, .error = ProcessFiles, .stays = true, .call = "unlinkat"}},
          {0}}},
        {"an export that exited 0 over an earlier export left the marker its commit replaced beside the new one, and "
         "named only the earlier export and its journal",
         {{{.kind = K::Export},
           {.kind = K::Export, .fault = F::FailStep, .at = 5, .error = TooLarge, .stays = true, .call = "unlinkat"}},
          {0, 1}, 9}},
    };
    return found;
}

const RunKindRow& rowOf(RunKind kind)
{
    for (const RunKindRow& row : runKinds())
        if (row.kind == kind)
            return row;
    return runKinds().front();
}

std::string describe(const std::string& name, const Drawn& drawn)
{
    std::ostringstream text;
    text << name << ":";
    for (std::size_t i = 0; i < drawn.runs.size(); ++i) {
        const DrawnRun& run = drawn.runs[i];
        text << " [run " << i << " " << rowOf(run.kind).name << ", " << faultNames[int(run.fault)];
        if (run.fault == Fault::Stop)
            text << " at reading " << run.at << " of " << sharedFiles[run.file];
        else if (run.fault == Fault::StopAtStep)
            text << " at " << run.at << " thousandths of its steps";
        else if (run.fault == Fault::FileLimit)
            text << " " << openFileLimits[run.at].soft << "/" << openFileLimits[run.at].hard;
        else if (run.fault != Fault::None)
            text << " at " << run.at << (run.call ? std::string(" ") + run.call : std::string())
                 << (run.fault == Fault::Kill ? "" : std::string(" ") + failingErrors[run.error].name)
                 << (run.stays && run.fault != Fault::Kill && !(run.fault == Fault::FailLock && run.error == Interrupted)
                         ? " from then on"
                         : "");
        if (run.saveAfter >= 0)
            text << ", then " << sharedFiles[run.saveAfter] << " updated in place";
        if (run.swap != Swap::None)
            text << ", " << swapNames[int(run.swap)] << " swapped for a link at its resume";
        text << "]";
    }
    text << " resumed in the order";
    for (const int i : drawn.resumeOrder)
        text << " " << i;
    if (drawn.naming != 0)
        text << ", names: " << namings()[std::size_t(drawn.naming)].what;
    return text.str();
}

std::string seedName(std::uint32_t seed)
{
    return "seed " + std::to_string(seed);
}

// The arguments of the drawn run of that number: an instance goes to a
// package of the run's own (two runs writing one new package at once may
// refuse to replace what the other put there).
QStringList argumentsOf(const DrawnRun& run, std::size_t number)
{
    QStringList arguments = rowOf(run.kind).arguments;
    if (run.kind == RunKind::Instantiate || run.kind == RunKind::Specialize)
        arguments.last() += QString::number(number);
    return arguments;
}

bool isMergeAcross(RunKind kind)
{
    return kind == RunKind::MergeQIntoP || kind == RunKind::MergePIntoQ;
}

// What a merge says when its input depends on its output.
const QString& refusedAcross()
{
    static const QString text = QStringLiteral("which depends on the output; the output is left as it is");
    return text;
}

// The files a package's dependencies name.
QStringList dependencyFiles(const QString& path)
{
    QStringList files;
    const QDomDocument document = EditTest::readDocument(path);
    for (const QDomElement& dependency : EditTest::children(EditTest::elementAt(document.documentElement(), "dependencies"), "dependency"))
        files.append(QFileInfo(EditTest::valueAt(dependency, "filename")).fileName());
    return files;
}

// Whether the folder holds one whole export of the names: its files and a
// marker of a complete export, nothing set aside or under way.
bool holdsWholeExport(const QString& folder, const QStringList& names, std::string* why)
{
    // The journal of an export is of no use once the marker names it
    // complete (the next export starts a new one): one whose removal failed
    // may stay.
    QStringList files = filesBelow(folder);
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

// Whether a failed export says that its folder, or one on the way to it,
// was moved or replaced while it ran, or stands as a link, and blames no
// link on the way to a file inside it: one that took its folder writes
// every file there, whatever stands at the folder's name.
bool namesTheSwap(const ProgramRun& run)
{
    static const QRegularExpression swapped(
        QStringLiteral("(was moved or replaced|was removed or replaced|was replaced) (while|since)|symbolic link"));
    static const QRegularExpression byPath(QStringLiteral(
        "the folder is reached through a symbolic link|is reached through a symbolic link; nothing is written there"));
    return swapped.match(run.err).hasMatch() && !byPath.match(run.err).hasMatch();
}

// Whether a failed export's message says that what it wrote stays for the
// next export into the folder to take back.
bool saysLeftForNext(const ProgramRun& run)
{
    static const QRegularExpression sentence(
        QStringLiteral("Export of .* failed; what it wrote into .* is removed at the next export into that folder"),
        QRegularExpression::DotMatchesEverythingOption);
    return sentence.match(run.err).hasMatch();
}

// Whether the export folder holds nothing a failed export leaves of itself
// when it cleans up: its journal, or the folder it set the earlier export
// aside in, emptied.
bool leavesNothingOfAFailedExport(const QString& folder, std::string* why)
{
    if (QFileInfo::exists(folder + "/.kestrune-export-written")) {
        *why = "a failed export that did not say so left its journal .kestrune-export-written";
        return false;
    }
    const QString earlier = folder + "/.kestrune-export-earlier";
    if (QFileInfo(earlier).isDir() && QDir(earlier).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        *why = "a failed export that did not say so left the empty folder .kestrune-export-earlier";
        return false;
    }
    return true;
}

// The files of an archive, by name, with their bytes.
bool readArchive(const QString& path, QList<ArchiveTestTools::ReadEntry>* files, std::string* why)
{
    QList<ArchiveTestTools::ReadEntry> entries;
    QString error;
    if (!ArchiveTestTools::readWithLibarchive(path, entries, &error)) {
        *why = QFileInfo(path).fileName().toStdString() + " cannot be read: " + error.toStdString();
        return false;
    }
    for (const ArchiveTestTools::ReadEntry& entry : entries)
        if (!entry.isDirectory)
            files->append(entry);
    return true;
}

// Whether every archive in the folder is whole: the files of an archive of
// the package, its dependency a whole package. `count` takes how many there
// are.
bool holdsWholeArchives(const QString& folder, const QStringList& names, int* count, std::string* why)
{
    *count = 0;
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.7z")}, QDir::Files | QDir::Hidden)) {
        ++*count;
        QList<ArchiveTestTools::ReadEntry> files;
        if (!readArchive(folder + QLatin1Char('/') + name, &files, why))
            return false;
        QStringList paths;
        for (const ArchiveTestTools::ReadEntry& file : files) {
            paths.append(file.path);
            QDomDocument document;
            if (file.path.endsWith(QStringLiteral("x.mvx"))
                && (!document.setContent(file.bytes)
                    || EditTest::graphElement(document, QStringLiteral("noise")).isNull())) {
                *why = name.toStdString() + " holds a dependency that is no whole package";
                return false;
            }
        }
        paths.sort();
        if (paths != names) {
            *why = name.toStdString() + " holds " + paths.join(", ").toStdString() + " where an archive holds "
                + names.join(", ").toStdString();
            return false;
        }
    }
    return true;
}

// The graphs a package made by merges or instances holds beside its own.
struct AddedGraphs
{
    int copies = 0;    // copies of x's graph (merged by an edit)
    int instances = 0; // graphs holding an instance (merged or made by instantiate)
};

// Whether the package is whole: it reads, holds the graph `own` (unless
// empty), and every other graph is whole (outputs a, b and c), named once,
// its instances naming dependencies the package lists. `added` takes the
// other graphs.
bool holdsWholePackage(const QString& path, const QString& own, AddedGraphs* added, std::string* why)
{
    const QString name = QFileInfo(path).fileName();
    const QDomDocument document = EditTest::readDocument(path);
    QStringList identifiers = EditTest::graphIdentifiers(document);
    if (document.isNull() || (!own.isEmpty() && !identifiers.contains(own))) {
        *why = name.toStdString() + " holds no whole package (graphs " + identifiers.join(", ").toStdString() + ")";
        return false;
    }
    if (identifiers.removeDuplicates() > 0) {
        *why = name.toStdString() + " names two graphs alike (" + identifiers.join(", ").toStdString() + ")";
        return false;
    }
    QStringList dependencies;
    for (const QDomElement& dependency : EditTest::children(EditTest::elementAt(document.documentElement(), "dependencies"), "dependency"))
        dependencies.append(EditTest::valueAt(dependency, "uid"));
    for (const QString& identifier : identifiers) {
        if (identifier == own)
            continue;
        const QDomElement graph = EditTest::graphElement(document, identifier);
        for (const char* output : {"a", "b", "c"}) {
            if (EditTest::graphOutput(graph, QString::fromLatin1(output)).isNull()) {
                *why = name.toStdString() + ": graph " + identifier.toStdString() + " has no output " + output;
                return false;
            }
        }
        const QList<QDomElement> instances = EditTest::nodesOfKind(graph, QStringLiteral("compInstance"));
        for (const QDomElement& instance : instances) {
            const QString reference = EditTest::valueAt(instance, "compImplementation/compInstance/path");
            if (!dependencies.contains(reference.section(QStringLiteral("?dependency="), 1))) {
                *why = name.toStdString() + ": graph " + identifier.toStdString() + " instances " + reference.toStdString()
                    + ", which names no dependency of the package";
                return false;
            }
        }
        ++(instances.isEmpty() ? added->copies : added->instances);
    }
    return true;
}

// The content of an export: each file of its folder but the marker and the
// journal, with its bytes.
using ExportContent = std::map<QString, QByteArray>;

ExportContent exportContent(const QString& folder)
{
    ExportContent content;
    for (const QString& file : filesBelow(folder)) {
        if (file == QStringLiteral(".kestrune-export") || file == QStringLiteral(".kestrune-export-written"))
            continue;
        QFile read(folder + QLatin1Char('/') + file);
        content[file] = read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    }
    return content;
}

// Whether the folder holds exactly what one of the exports holds, file by
// file and byte by byte.
bool holdsExportOf(const QString& folder, const std::vector<ExportContent>& exports, std::string* why)
{
    const ExportContent content = exportContent(folder);
    for (const ExportContent& expected : exports)
        if (content == expected)
            return true;
    QStringList differing;
    for (const auto& [file, bytes] : content) {
        bool inOne = false;
        for (const ExportContent& expected : exports)
            inOne = inOne || (expected.count(file) && expected.at(file) == bytes);
        if (!inOne)
            differing.append(file);
    }
    *why = "the export holds none of the " + std::to_string(exports.size())
        + " export(s) of what its runs may have read (files unlike every one: " + differing.join(", ").toStdString() + ")";
    return false;
}

// Whether every archive in the folder holds x.mvx as one of the exports
// holds it.
bool archivesHoldOneOf(const QString& folder, const std::vector<ExportContent>& exports, std::string* why)
{
    std::vector<QByteArray> versions;
    for (const ExportContent& exported : exports)
        versions.push_back(exported.count(QStringLiteral("dependencies/x.mvx")) ? exported.at(QStringLiteral("dependencies/x.mvx")) : QByteArray());
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.7z")}, QDir::Files | QDir::Hidden)) {
        QList<ArchiveTestTools::ReadEntry> files;
        if (!readArchive(folder + QLatin1Char('/') + name, &files, why))
            return false;
        for (const ArchiveTestTools::ReadEntry& file : files) {
            if (file.path.endsWith(QStringLiteral("x.mvx")) && std::find(versions.begin(), versions.end(), file.bytes) == versions.end()) {
                *why = name.toStdString() + " holds an x.mvx none of its runs may have read";
                return false;
            }
        }
    }
    return true;
}

// A version of x.mvx the schedule saw, from the tick it first saw it (see
// RunSchedule::watch).
struct SeenVersion
{
    int firstSeen;
    QByteArray bytes;
};

// The versions of x.mvx a run that lived from tick `start` to `end` may
// have read: each that was there some time between (a version first seen at
// a tick came after the tick before it; a run first seen ended at a tick
// ended before it).
void addVersionsWithin(const std::vector<SeenVersion>& seen, int start, int end, std::vector<QByteArray>* versions)
{
    for (std::size_t v = 0; v < seen.size(); ++v) {
        const int gone = v + 1 < seen.size() ? seen[v + 1].firstSeen : std::numeric_limits<int>::max();
        if (seen[v].firstSeen - 1 < (end < 0 ? std::numeric_limits<int>::max() : end) && start - 1 < gone
            && std::find(versions->begin(), versions->end(), seen[v].bytes) == versions->end())
            versions->push_back(seen[v].bytes);
    }
}

// Whether the run told that it waits as it promises: at most once for each
// file, only where another held a lock it asked for (a refusal among its
// steps), and whenever it asked for a lock waiting for it (else a run that
// waits looks hung).
bool toldWaitingAsPromised(const ProgramRun& run, const std::vector<RunStep>& steps, std::string* why)
{
    static const QRegularExpression waiting(QStringLiteral("Waiting for another [^\n]*"));
    qsizetype told = 0;
    QSet<QString> messages;
    QString repeated;
    for (QRegularExpressionMatchIterator it = waiting.globalMatch(run.err); it.hasNext(); ++told) {
        const QString message = it.next().captured(0);
        if (messages.contains(message))
            repeated = message;
        messages.insert(message);
    }
    bool refused = false;
    bool waited = false;
    for (const RunStep& step : steps) {
        refused = refused || step.kind == QStringLiteral("busy");
        waited = waited || step.kind == QStringLiteral("wait");
    }
    if (!repeated.isEmpty())
        *why = "it says twice \"" + repeated.toStdString() + "\"";
    else if (told > 0 && !refused)
        *why = "it says it waits where no lock it asked for was held by another";
    else if (told == 0 && waited)
        *why = "it waits for a lock without saying so";
    else
        return true;
    return false;
}

// A save between the starts of runs: an in-place update of x.mvx or y.mvx,
// the file then given a number past the other's.
// A swap done (see `Swap`): what, the tick it came at, and whether the
// folder was there to move aside.
struct SwapAside
{
    Swap what = Swap::None;
    int tick = 0;
    bool moved = false;
    std::string error;
};

struct BetweenSave
{
    int run = 0; // its number in the schedule
    int file = 0;
    RunSchedule::State settled = RunSchedule::State::Running;
    int held = 0;
    bool renumbered = false;
};

bool isUtf8(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// Whether an export that exited 0 says that what it could not tidy goes at
// the next export into the folder.
bool saysTidiedAtNext(const ProgramRun& run)
{
    return run.err.contains(QStringLiteral("(the export is complete; the next export into the folder tidies it)"));
}

// Whether a file below an export folder is one that such an export names
// for the next one to take away: the earlier export it set aside, its
// journal, what the door's write of its marker swapped out.
bool isLeftForTidying(const QString& file)
{
    return file == QStringLiteral(".kestrune-export-written") || file.startsWith(QStringLiteral(".kestrune-export-earlier/"))
        || (file.startsWith(QStringLiteral("..kestrune-export.kestrune-s")) && file.endsWith(QStringLiteral(".tmp")));
}

// A copy of the export folder into `into` without what an export left for
// the next one to tidy, to be looked at as a whole export.
bool copyWithoutLeftovers(const QString& folder, const QString& into, std::string* why)
{
    for (const QString& file : filesBelow(folder)) {
        if (isLeftForTidying(file))
            continue;
        QFile read(folder + QLatin1Char('/') + file);
        if (!read.open(QIODevice::ReadOnly) || !QDir().mkpath(QFileInfo(into + QLatin1Char('/') + file).path())
            || !writeBytes(into + QLatin1Char('/') + file, read.readAll())) {
            *why = "cannot copy " + file.toStdString();
            return false;
        }
    }
    return true;
}

// Whether the folder holds a whole export of the names or none of its
// files, beside what an export may leave for the next one to tidy and a
// marker (a folder a swap took from under an export, or put a link to).
bool holdsWholeExportOrNone(const QString& folder, const QStringList& names, bool* whole, std::string* why)
{
    *whole = false;
    QStringList files;
    for (const QString& file : filesBelow(folder))
        if (!isLeftForTidying(file) && file != QStringLiteral(".kestrune-export"))
            files.append(file);
    if (files.isEmpty())
        return true;
    EditTest::EditFolder copy;
    if (!copyWithoutLeftovers(folder, copy.path("export"), why))
        return false;
    *whole = holdsWholeExport(copy.path("export"), names, why);
    if (!*whole)
        *why = "part of an export: " + files.join(", ").toStdString() + " (" + *why + ")";
    return *whole;
}

// Whether every file left below the export folder for the next export to
// tidy is named in what the exports said (`told`): each by its name, the
// earlier export's files by the folder they were set aside in.
bool namesWhatIsLeft(const QString& folder, const QString& told, std::string* why)
{
    for (const QString& file : filesBelow(folder)) {
        if (isLeftForTidying(file) && !told.contains(QLatin1Char('/') + file.section(QLatin1Char('/'), 0, 0))) {
            *why = file.toStdString() + " is left, and no export named it";
            return false;
        }
    }
    return true;
}

// An export that exited 0 left what it could not tidy, as it said: the
// folder holds its whole export beside that, and so it does after each of
// the next exports, each failing at one of its first changes (where it
// takes the leftovers away), until one takes it all away or says that
// what it wrote goes at the next export (`exports` what the first may
// hold, `next` what an export of the sources as they are now holds).
// `start` runs an export with the kill-point shim's environment.
void expectTheNextExportsKeepIt(const QString& exportFolder, const QStringList& names,
                                std::vector<ExportContent> exports, const ExportContent& next,
                                const std::function<ProgramRun(const QList<QPair<QString, QString>>&)>& start)
{
    std::string why;
    const auto holdsIt = [&](const char* when) {
        EditTest::EditFolder copy;
        ASSERT_TRUE(copyWithoutLeftovers(exportFolder, copy.path("export"), &why)) << why;
        EXPECT_TRUE(holdsWholeExport(copy.path("export"), names, &why)) << when << ": " << why;
        EXPECT_TRUE(holdsExportOf(copy.path("export"), exports, &why)) << when << ": " << why;
    };
    holdsIt("what the export that exited 0 left");
    exports.push_back(next);
    constexpr int firstChanges = 8;
    for (int at = 1; at <= firstChanges && !::testing::Test::HasFailure(); ++at) {
        if (filesBelow(exportFolder) == names)
            break;
        const ProgramRun ran = start({{"KESTRUNE_FAIL_STEP", QString::number(at)}, {"KESTRUNE_FAIL_STEPS", "1"},
                                      {"KESTRUNE_FAIL_ERRNO", "ENOSPC"}});
        SCOPED_TRACE(::testing::Message() << "the next export, failing at its change " << at << "\n"
                                          << ::testing::PrintToString(ran));
        EXPECT_TRUE(ran.exitCode == 0 || ran.exitCode == 1);
        if (ran.exitCode == 1 && saysLeftForNext(ran))
            break;
        holdsIt("after the next export");
    }
}

class DrawnSchedules : public ::testing::Test
{
protected:
    void SetUp() override
    {
        original = EditTest::noisePackageXml().toUtf8();
        sharedOriginal = packageXml("shared").toUtf8();
    }

    const Naming& naming() const
    {
        return namings()[std::size_t(current)];
    }
    // The export folder as the program is given it, and as the test reads
    // it (through a link where its name is not UTF-8); the package's file,
    // as a path the program takes for no option; its export's folder, as
    // the test reads it.
    QString outArgument() const
    {
        return bytesArgument(naming().out);
    }
    QString outView() const
    {
        return isUtf8(naming().out) ? QString::fromUtf8(naming().out) : QStringLiteral("outlink");
    }
    QString materialFile() const
    {
        return QString::fromUtf8(naming().material) + QStringLiteral(".mvx");
    }
    QString materialArgument() const
    {
        return materialFile().startsWith('-') ? QStringLiteral("./") + materialFile() : materialFile();
    }
    QString exportView() const
    {
        return outView() + QLatin1Char('/') + QString::fromUtf8(naming().material);
    }
    // The program's arguments with the schedule's names.
    QStringList named(QStringList arguments) const
    {
        for (QString& argument : arguments) {
            if (argument == QStringLiteral("material.mvx"))
                argument = materialArgument();
            else if (argument == QStringLiteral("out"))
                argument = outArgument();
        }
        return arguments;
    }
    // The path below the folder of the bytes, for the system's calls.
    std::string pathOf(const QByteArray& relative) const
    {
        return QFile::encodeName(folder.path("")).toStdString() + "/" + relative.toStdString();
    }

    // Writes material.mvx of the naming, its bitmaps and x.mvx of the bytes
    // into the folder.
    void writeSources(const EditTest::EditFolder& into, const QByteArray& x) const
    {
        EXPECT_TRUE(writeBytes(into.path("x.mvx"), x));
        for (const QByteArray& bitmap : bitmapFiles(naming()))
            EXPECT_TRUE(writeBytes(into.path(QString::fromUtf8(bitmap)), "bitmap bytes of " + bitmap));
        EXPECT_TRUE(into.write(materialFile(), packageXml("material", {{"x.mvx", 7}},
                                                          {{"wood", QString::fromUtf8(naming().bitmap), QString()}})));
    }

    // Puts the files back as they were before a schedule of the naming,
    // x.mvx of a lower number than y.mvx.
    void reset(int namingIndex = 0)
    {
        current = namingIndex;
        // Everything goes: the last schedule's names may be others.
        namespace fs = std::filesystem;
        const std::string root = pathOf("");
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(root, error))
            fs::remove_all(entry.path(), error);
        ASSERT_TRUE(fs::is_empty(root, error)) << error.message();
        writeSources(folder, original);
        ASSERT_TRUE(writeBytes(folder.path("y.mvx"), original));
        ASSERT_TRUE(renumberPast(folder.path("y.mvx"), folder.path("x.mvx")));
        ASSERT_TRUE(writeBytes(folder.path("shared.mvx"), sharedOriginal));
        ASSERT_TRUE(writeBytes(folder.path("p.mvx"), original));
        ASSERT_TRUE(writeBytes(folder.path("q.mvx"), original));
        ASSERT_TRUE(fs::create_directory(pathOf(naming().out), error)) << error.message();
        ASSERT_TRUE(fs::create_directory(pathOf("tmp"), error)) << error.message();
        if (!isUtf8(naming().out)) {
            fs::create_directory_symlink(naming().out.toStdString(), pathOf("outlink"), error);
            ASSERT_FALSE(error) << error.message();
        }
    }

    void play(const std::string& name, const Drawn& drawn);

    // The steps below the folder the run takes alone, in a run of its own
    // over the files as `reset` puts them with the naming of the schedule
    // being played (counted once for each kind and naming).
    int stepsAlone(const DrawnRun& drawnRun, std::size_t number, bool temporaryInside)
    {
        const std::tuple<int, int, bool> key{int(drawnRun.kind), current, temporaryInside};
        const auto known = stepsCounted.find(key);
        if (known != stepsCounted.end())
            return known->second;
        const int naming = current;
        reset(naming);
        RunSchedule alone(folder.path(""), std::chrono::seconds(240));
        if (temporaryInside)
            alone.setTemporaryFolder(QFileInfo(folder.path("")).canonicalFilePath() + QStringLiteral("/tmp"));
        const int run = alone.start(named(argumentsOf(drawnRun, number)));
        const ProgramRun ran = alone.finish(run);
        EXPECT_NE(ran.exitCode, -1) << "a run alone to count its steps did not end";
        const int steps = int(alone.steps(run).size());
        EXPECT_GT(steps, 0) << rowOf(drawnRun.kind).name << " alone took no step below the folder";
        reset(naming);
        if (std::getenv("KESTRUNE_SCHEDULE_VERBOSE"))
            std::printf("  %s alone, names %s: %d steps\n", rowOf(drawnRun.kind).name, namings()[std::size_t(naming)].what,
                        steps);
        return stepsCounted[key] = steps;
    }

    // What a whole export and archive of the naming hold, from a clean
    // export elsewhere.
    struct Reference
    {
        QStringList wholeExport;
        QStringList wholeArchive;
    };
    const Reference& reference()
    {
        const auto known = references.find(current);
        if (known != references.end())
            return known->second;
        Reference made;
        EditTest::EditFolder source;
        writeSources(source, original);
        const QString exported = "reference/" + QString::fromUtf8(naming().material);
        const ProgramRun run = source.run({"export", materialArgument(), "--output-path", "reference"});
        EXPECT_EQ(run.exitCode, 0) << ::testing::PrintToString(run);
        made.wholeExport = filesBelow(source.path(exported));
        EXPECT_TRUE(made.wholeExport.contains("dependencies/x.mvx")) << made.wholeExport.join(", ").toStdString();
        // An export of one version is the same whenever it is made.
        EXPECT_EQ(exportOf(original), exportContent(source.path(exported)));
        const ProgramRun archived = source.run({"export", materialArgument(), "--output-path", "reference", "--build-archive"});
        EXPECT_EQ(archived.exitCode, 0) << ::testing::PrintToString(archived);
        const QStringList archives = QDir(source.path("reference")).entryList({QStringLiteral("*.7z")}, QDir::Files);
        EXPECT_EQ(archives.size(), 1);
        QList<ArchiveTestTools::ReadEntry> files;
        std::string why;
        EXPECT_TRUE(!archives.isEmpty() && readArchive(source.path("reference/" + archives.value(0)), &files, &why)) << why;
        for (const ArchiveTestTools::ReadEntry& file : files)
            made.wholeArchive.append(file.path);
        made.wholeArchive.sort();
        return references[current] = made;
    }
    // What a clean export of material.mvx of the naming holds when x.mvx
    // holds the bytes (made once for each naming and version, in a folder
    // of its own).
    const ExportContent& exportOf(const QByteArray& x)
    {
        const auto key = std::make_pair(current, x);
        const auto known = exports.find(key);
        if (known != exports.end())
            return known->second;
        EditTest::EditFolder source;
        writeSources(source, x);
        const ProgramRun exported = source.run({"export", materialArgument(), "--output-path", "out"});
        EXPECT_EQ(exported.exitCode, 0) << ::testing::PrintToString(exported);
        return exports[key] = exportContent(source.path("out/" + QString::fromUtf8(naming().material)));
    }
    std::vector<ExportContent> exportsOf(const std::vector<QByteArray>& versions)
    {
        std::vector<ExportContent> made;
        for (const QByteArray& version : versions)
            made.push_back(exportOf(version));
        return made;
    }

    // The files a schedule and its clean runs may leave in the folder
    // (`isKnownFile`) and in the export folder (`isKnownExportFile`).
    bool isKnownFile(const QString& name) const
    {
        QStringList known{"x.mvx", "y.mvx", materialFile(), "shared.mvx", "p.mvx", "q.mvx", QFile::decodeName(naming().out), "tmp"};
        for (const QByteArray& bitmap : bitmapFiles(naming()))
            known.append(QString::fromUtf8(bitmap));
        if (!isUtf8(naming().out))
            known.append(QStringLiteral("outlink"));
        return known.contains(name) || ((name.startsWith(QStringLiteral("made")) || name.startsWith(QStringLiteral("special")))
                                       && name.endsWith(QStringLiteral(".mvx")));
    }
    bool isKnownExportFile(const QString& name) const
    {
        return name == QString::fromUtf8(naming().material) || name.endsWith(QStringLiteral(".7z"));
    }

    EditTest::EditFolder folder;
    int current = 0;
    std::map<int, Reference> references;
    std::map<std::pair<int, QByteArray>, ExportContent> exports;
    QByteArray original;
    QByteArray sharedOriginal;
    // Of `stepsAlone`, by kind and naming.
    std::map<std::tuple<int, int, bool>, int> stepsCounted;
};

void DrawnSchedules::play(const std::string& name, const Drawn& drawn)
{
    const std::string schedule = describe(name, drawn);
    SCOPED_TRACE(schedule);
    reset(drawn.naming);
    if (::testing::Test::HasFatalFailure())
        return;
    const Reference& whole = reference();

    const bool verbose = std::getenv("KESTRUNE_SCHEDULE_VERBOSE") != nullptr;
    const QString world = QFileInfo(folder.path("")).canonicalFilePath();
    // The bound is for the whole schedule with the checks run after it (a
    // dozen runs): it only ends a run that waits for ever, so it leaves
    // room for a sanitizer build on a machine busy with other work, where
    // 90 seconds were once passed by runs that all ended.
    RunSchedule runs(folder.path(""), std::chrono::seconds(240));
    if (drawn.temporaryInside)
        runs.setTemporaryFolder(world + QStringLiteral("/tmp"));
    // Every version of x.mvx the schedule sees, as it polls its runs.
    std::vector<SeenVersion> seen;
    int lastTick = 0;
    runs.watch([this, &seen, &lastTick](int tick) {
        lastTick = tick;
        const QByteArray bytes = folder.bytes("x.mvx");
        if (seen.empty() || seen.back().bytes != bytes)
            seen.push_back({tick, bytes});
    });
    std::vector<BetweenSave> saves;
    using Kind = RunSchedule::Step::Kind;
    std::vector<RunSchedule::Step> steps;
    for (std::size_t i = 0; i < drawn.runs.size(); ++i) {
        const DrawnRun& run = drawn.runs[i];
        RunSchedule::Step start{Kind::Start, int(i), named(argumentsOf(run, i))};
        const QString at = QString::number(run.at);
        const QString error = QString::fromLatin1(failingErrors[run.error].name);
        const QString stays = run.stays ? QStringLiteral("0") : QStringLiteral("1");
        switch (run.fault) {
        case Fault::Stop:
            start.stop = StopPoint{world + "/" + (run.file == 2 ? materialFile() : QString::fromLatin1(sharedFiles[run.file])), run.at};
            break;
        case Fault::StopAtStep:
            start.stop = StopPoint{QString(), 1, stepOfShare(run.at, stepsAlone(run, i, drawn.temporaryInside))};
            break;
        case Fault::FileLimit:
            start.openFileLimit = {openFileLimits[run.at].soft, openFileLimits[run.at].hard};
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
        case Fault::FailRead:
            start.environment = {{"KESTRUNE_FAIL_FOLDER", world}, {"KESTRUNE_FAIL_READ", at},
                                 {"KESTRUNE_FAIL_READS", stays}, {"KESTRUNE_FAIL_ERRNO", error}};
            break;
        case Fault::FailLock:
            // An interruption comes once: one that comes at every call
            // again is no signal a run can outlast.
            start.environment = {{"KESTRUNE_FAIL_FOLDER", world}, {"KESTRUNE_FAIL_LOCK", at},
                                 {"KESTRUNE_FAIL_LOCKS", run.error == Interrupted ? QStringLiteral("1") : stays},
                                 {"KESTRUNE_FAIL_ERRNO", error}};
            break;
        default:
            break;
        }
        if (run.call && (run.fault == Fault::Kill || run.fault == Fault::FailStep || run.fault == Fault::FailWrite))
            start.environment += {{"KESTRUNE_COUNT_CALL", QString::fromLatin1(run.call)}};
        steps.push_back(start);
        steps.push_back({Kind::Settle, int(i)});
        if (run.saveAfter < 0)
            continue;
        // The save waits where a stopped run holds the file: it ends once
        // that run is resumed, and the file keeps its number then.
        steps.push_back({Kind::Do, 0, {}, {}, [this, &runs, &saves, file = run.saveAfter] {
                             BetweenSave save;
                             save.file = file;
                             save.run = runs.start(QStringList{"update", sharedFiles[file]} + inPlace());
                             save.settled = runs.settle(save.run);
                             save.held = runs.heldWhenSettled(save.run);
                             if (save.settled == RunSchedule::State::Ended)
                                 save.renumbered = renumberPast(folder.path(sharedFiles[file]), folder.path(sharedFiles[1 - file]));
                             saves.push_back(save);
                         }});
    }
    // The swap, at the resume of its run: the folder moved aside (where it
    // is there yet) and a link to an empty folder outside put at its name.
    namespace fs = std::filesystem;
    SwapAside swapped;
    EditTest::EditFolder swapTarget;
    const auto swapName = [this](Swap what) {
        return fs::path(pathOf(what == Swap::Parent ? naming().out : naming().out + "/" + naming().material));
    };
    for (const int i : drawn.resumeOrder) {
        if (drawn.runs[std::size_t(i)].swap != Swap::None) {
            steps.push_back({Kind::Do, 0, {}, {}, [&, what = drawn.runs[std::size_t(i)].swap] {
                                 std::error_code error;
                                 swapped.what = what;
                                 swapped.tick = lastTick;
                                 swapped.moved = fs::exists(fs::symlink_status(swapName(what), error));
                                 error.clear();
                                 if (swapped.moved)
                                     fs::rename(swapName(what), pathOf("aside"), error);
                                 if (!error)
                                     fs::create_directory_symlink(QFile::encodeName(swapTarget.path("")).toStdString(),
                                                                  swapName(what), error);
                                 swapped.error = error ? error.message() : std::string();
                             }});
        }
        steps.push_back({Kind::Resume, i});
        steps.push_back({Kind::Settle, i});
    }
    const RunSchedule::Played played = runs.play(steps);
    std::vector<ProgramRun> saved;
    for (const BetweenSave& save : saves)
        saved.push_back(runs.finish(save.run));

    if (verbose) {
        std::printf("%s\n", schedule.c_str());
        for (std::size_t i = 0; i < played.runs.size(); ++i)
            std::printf("  run %zu: exit %d, %zu step(s)%s\n%s", i, played.runs[i].exitCode, played.steps[i].size(),
                        played.steps[i].empty() ? "" : (", last " + played.steps[i].back().kind + " " + played.steps[i].back().path).toLocal8Bit().constData(),
                        played.runs[i].err.toLocal8Bit().constData());
        for (std::size_t i = 0; i < played.settled.size(); ++i)
            std::printf("  settle %zu: %d, %d lock(s) held\n", i, int(played.settled[i]), played.held[i]);
        // The changes and writes of each run by their calls, to name a point
        // by its call and its number among that call's.
        for (std::size_t i = 0; std::getenv("KESTRUNE_SCHEDULE_CALLS") && i < played.steps.size(); ++i) {
            for (const RunStep& step : played.steps[i]) {
                if (step.kind == QStringLiteral("change") || step.kind == QStringLiteral("write"))
                    std::printf("  run %zu %s %s %s\n", i, step.kind.toLatin1().constData(), step.call.toLatin1().constData(),
                                step.path.toLocal8Bit().constData());
            }
        }
        for (std::size_t i = 0; i < saves.size(); ++i)
            std::printf("  save %zu of %s: settled %d, %d lock(s) held, renumbered %d, exit %d\n%s", i,
                        sharedFiles[saves[i].file], int(saves[i].settled), saves[i].held, int(saves[i].renumbered),
                        saved[i].exitCode, saved[i].err.toLocal8Bit().constData());
    }

    std::string why;
    // Not a promise of the program: the schedule did what it says, no run
    // it left stopped running meanwhile.
    for (const int run : played.strayed)
        ADD_FAILURE() << "run " << run << " was running where the schedule had left it stopped";
    // Every run ends once resumed: none waits for ever, and none waits for
    // a lock while it holds one.
    for (std::size_t i = 0; i < played.settled.size(); ++i)
        EXPECT_FALSE(played.settled[i] == RunSchedule::State::Waiting && played.held[i] > 0)
            << "settle " << i << ": a run waits while it holds " << played.held[i] << " lock(s)";
    for (std::size_t i = 0; i < saves.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "save " << i << " of " << sharedFiles[saves[i].file] << "\n"
                                          << ::testing::PrintToString(saved[i]));
        EXPECT_FALSE(saves[i].settled == RunSchedule::State::Waiting && saves[i].held > 0)
            << "a save waits while it holds " << saves[i].held << " lock(s)";
        EXPECT_FALSE(saved[i].err.contains("did not end within the schedule's bound")) << "a save did not end";
        EXPECT_EQ(saved[i].exitCode, 0) << saved[i].err.toStdString();
        EXPECT_TRUE(toldWaitingAsPromised(saved[i], runs.steps(saves[i].run), &why)) << why;
        // Not a promise of the program: the schedule did what it says.
        EXPECT_TRUE(saves[i].settled != RunSchedule::State::Ended || saves[i].renumbered)
            << "the save did not give its file a number past the other's";
    }
    // An export killed on its way, or that cannot take itself back (its
    // calls fail from then on) and leaves that to the next one, as it says.
    bool exportKilled = false;
    bool exportLeftForNext = false;
    for (std::size_t i = 0; i < played.runs.size(); ++i) {
        if (!isExport(drawn.runs[i].kind))
            continue;
        const bool killed = drawn.runs[i].fault == Fault::Kill;
        exportKilled = exportKilled || (killed && played.runs[i].exitCode == -1);
        exportLeftForNext = exportLeftForNext || (!killed && played.runs[i].exitCode == 1 && saysLeftForNext(played.runs[i]));
    }
    // The swap: each run that had not ended at it (`metSwap`) and exited 0
    // has its whole export (or archive) in the folder it held, which the
    // swap moved aside, or, where it had not taken the folder yet, through
    // the link; nothing of an export lands split across the two (each
    // holds a whole export or none of its files, beside a marker and what
    // an export leaves for the next to tidy). Then the link goes and the
    // folder comes back, for the checks below; an export that went through
    // the link (`throughLink`) is not looked for in the folder.
    std::vector<bool> metSwap(played.runs.size(), false);
    bool throughLink = false;
    int archivesThroughLink = 0;
    if (swapped.what != Swap::None) {
        // Not a promise of the program: the schedule did what it says.
        EXPECT_EQ(swapped.error, std::string()) << "the swap failed";
        for (std::size_t i = 0; i < played.runs.size(); ++i)
            metSwap[i] = played.endTicks[i] < 0 || played.endTicks[i] > swapped.tick;
        const bool parent = swapped.what == Swap::Parent;
        const QString material = QString::fromUtf8(naming().material);
        const QString aside = folder.path(parent ? "aside/" + material : QStringLiteral("aside"));
        const QString target = parent ? swapTarget.path(material) : swapTarget.path("");
        std::error_code error;
        const fs::path name = swapName(swapped.what);
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(name, error)))
            << "the link put at " << swapNames[int(swapped.what)] << " was replaced";
        bool wholeAside = false;
        bool wholeTarget = false;
        if (!exportKilled && !exportLeftForNext) {
            EXPECT_TRUE(holdsWholeExportOrNone(aside, whole.wholeExport, &wholeAside, &why)) << "the folder moved aside: " << why;
            EXPECT_TRUE(holdsWholeExportOrNone(target, whole.wholeExport, &wholeTarget, &why)) << "the link's folder: " << why;
        }
        throughLink = wholeTarget || !filesBelow(target).isEmpty();
        if (parent) {
            EXPECT_TRUE(holdsWholeArchives(swapTarget.path(""), whole.wholeArchive, &archivesThroughLink, &why))
                << "the link's folder: " << why;
            throughLink = throughLink || archivesThroughLink > 0;
        }
        for (std::size_t i = 0; i < played.runs.size() && !exportKilled && !exportLeftForNext; ++i) {
            if (drawn.runs[i].kind == RunKind::Export && metSwap[i] && played.runs[i].exitCode == 0) {
                EXPECT_TRUE(wholeAside || wholeTarget) << "run " << i << " exited 0 and its export is whole nowhere";
            }
        }
        if (fs::is_symlink(fs::symlink_status(name, error)))
            fs::remove(name, error);
        else
            fs::remove_all(name, error);
        if (swapped.moved)
            fs::rename(pathOf("aside"), name, error);
        EXPECT_FALSE(error) << "the folder moved aside cannot come back: " << error.message();
    }
    bool exported = false;
    bool archived = false;
    AddedGraphs merged;   // by merges that exited 0
    AddedGraphs mergeRuns; // by every merge run
    for (std::size_t i = 0; i < played.runs.size(); ++i) {
        const DrawnRun& drawnRun = drawn.runs[i];
        const ProgramRun& run = played.runs[i];
        SCOPED_TRACE(::testing::Message() << "run " << i << "\n" << ::testing::PrintToString(run));
        EXPECT_FALSE(run.err.contains("did not end within the schedule's bound")) << "a run did not end";
        // A run the sanitizer ended fails for that, whatever else it said.
        const QString report = sanitizerReport(run.err);
        EXPECT_TRUE(report.isEmpty()) << "the sanitizer ended the run: " << report.toStdString();
        EXPECT_TRUE(toldWaitingAsPromised(run, played.steps[i], &why)) << why;
        if (drawnRun.kind == RunKind::MergeEdit || drawnRun.kind == RunKind::MergeInstance) {
            int& graphs = drawnRun.kind == RunKind::MergeEdit ? mergeRuns.copies : mergeRuns.instances;
            int& mergedGraphs = drawnRun.kind == RunKind::MergeEdit ? merged.copies : merged.instances;
            ++graphs;
            mergedGraphs += run.exitCode == 0 ? 1 : 0;
        }
        // One that met a swap may have exported through the link.
        exported = exported || (drawnRun.kind == RunKind::Export && run.exitCode == 0 && !(throughLink && metSwap[i]));
        archived = archived || (drawnRun.kind == RunKind::ExportArchive && run.exitCode == 0 && !(throughLink && metSwap[i]));
        if (drawnRun.fault == Fault::Kill)
            continue;
        // A merge across that finds its output depending on its input (the
        // other merged first) is refused, as it says.
        if (isMergeAcross(drawnRun.kind) && run.exitCode == 1 && run.err.contains(refusedAcross())) {
            continue;
        }
        // A reader that exited 0 described both files whole, whatever
        // version of each it read.
        if (drawnRun.kind == RunKind::Info && run.exitCode == 0) {
            EXPECT_EQ(run.out.count(QStringLiteral("GRAPH-URL pkg:///noise\n")), 2)
                << "an info run that exited 0 did not describe both graphs";
        }
        // Runs without a failing call go through; a failure names its cause.
        // An export that met a swap may fail, saying that its folder was
        // moved or replaced.
        if (isExport(drawnRun.kind) && metSwap[i] && run.exitCode == 1 && namesTheSwap(run)) {
            continue;
        }
        if (drawnRun.fault == Fault::None || drawnRun.fault == Fault::Stop || drawnRun.fault == Fault::StopAtStep) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        } else if (drawnRun.fault == Fault::FileLimit) {
            // Out of descriptors, a run fails and says so (as the system
            // says it, or as the limit it found too low).
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.err.toStdString();
            if (run.exitCode == 1 && report.isEmpty()) {
                EXPECT_TRUE(run.err.contains(QString::fromLatin1(failingErrors[ProcessFiles].text))
                            || run.err.contains(QStringLiteral("limit of open files")))
                    << "a failure that does not name its cause";
            }
        } else {
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1);
            if (run.exitCode == 1 && report.isEmpty()) {
                EXPECT_TRUE(run.err.contains(QString::fromLatin1(failingErrors[drawnRun.error].text)))
                    << "a failure that does not name its cause";
            }
        }
    }

    // A failed export leaves nothing of itself, seen before the clean runs
    // take it away: no journal, no folder of the earlier export left empty,
    // unless one said it leaves what it wrote to the next export, an export
    // was killed, or one that exited 0 had failing calls (it may leave its
    // journal or the earlier export's folder, with a warning).
    bool exportFailed = false;
    bool excused = exportKilled || exportLeftForNext;
    for (std::size_t i = 0; i < played.runs.size(); ++i) {
        if (!isExport(drawn.runs[i].kind))
            continue;
        exportFailed = exportFailed || played.runs[i].exitCode == 1;
        excused = excused
            || (played.runs[i].exitCode == 0
                && (drawn.runs[i].fault == Fault::FailStep || drawn.runs[i].fault == Fault::FailWrite));
    }
    if (exportFailed && !excused) {
        EXPECT_TRUE(leavesNothingOfAFailedExport(folder.path(exportView()), &why)) << why;
    }

    // Merges across never make p and q depend on each other, which a merge
    // refuses: each holds a whole package.
    for (const char* file : {"p.mvx", "q.mvx"}) {
        AddedGraphs across;
        EXPECT_TRUE(holdsWholePackage(folder.path(file), QStringLiteral("noise"), &across, &why)) << why;
    }
    EXPECT_FALSE(dependencyFiles(folder.path("p.mvx")).contains(QStringLiteral("q.mvx"))
                 && dependencyFiles(folder.path("q.mvx")).contains(QStringLiteral("p.mvx")))
        << "p.mvx and q.mvx depend on each other";

    // Every file holds one whole version, and exit 0 of an edit comes with
    // its change in both files (no run adds presets back).
    for (const char* file : {"x.mvx", "y.mvx"}) {
        const QDomElement graph = EditTest::graphElement(EditTest::readDocument(folder.path(file)), QStringLiteral("noise"));
        ASSERT_FALSE(graph.isNull()) << file << " holds no whole package";
        const QStringList labels = EditTest::presetLabels(graph);
        EXPECT_TRUE(labels.contains(QStringLiteral("Soft"))) << file << ": " << labels.join(", ").toStdString();
        for (std::size_t i = 0; i < played.runs.size(); ++i) {
            if (played.runs[i].exitCode != 0)
                continue;
            if (drawn.runs[i].kind == RunKind::EditPlain) {
                EXPECT_FALSE(labels.contains(QStringLiteral("Plain"))) << file << ", run " << i;
            }
            if (drawn.runs[i].kind == RunKind::EditEmpty || drawn.runs[i].kind == RunKind::EditEmptyByOtherName) {
                EXPECT_FALSE(labels.contains(QStringLiteral("Empty"))) << file << ", run " << i;
            }
        }
    }
    // The shared package holds the graph of every merge that exited 0, and
    // none of a merge that did not run; a made package is whole, and there
    // when its run exited 0.
    AddedGraphs shared;
    EXPECT_TRUE(holdsWholePackage(folder.path("shared.mvx"), QStringLiteral("shared"), &shared, &why)) << why;
    EXPECT_TRUE(shared.copies >= merged.copies && shared.copies <= mergeRuns.copies)
        << "shared.mvx holds " << shared.copies << " merged copies after " << merged.copies << " merge(s) exited 0";
    EXPECT_TRUE(shared.instances >= merged.instances && shared.instances <= mergeRuns.instances)
        << "shared.mvx holds " << shared.instances << " merged instances after " << merged.instances
        << " merge(s) exited 0";
    for (std::size_t i = 0; i < played.runs.size(); ++i) {
        if (drawn.runs[i].kind != RunKind::Instantiate && drawn.runs[i].kind != RunKind::Specialize)
            continue;
        const QString made = folder.path(argumentsOf(drawn.runs[i], i).last() + ".mvx");
        AddedGraphs instance;
        EXPECT_TRUE(QFileInfo::exists(made) || played.runs[i].exitCode != 0) << "run " << i << " made no package";
        if (QFileInfo::exists(made)) {
            EXPECT_TRUE(holdsWholePackage(made, QString(), &instance, &why)) << why;
            EXPECT_EQ(instance.instances, 1) << made.toStdString();
        }
    }
    // The export folder holds one whole export or none (an export killed on
    // its way, or whose calls kept failing, leaves what the next one takes
    // back), and one after an export that exited 0; every archive is whole.
    // Its content is what the last export that exited 0 found (any whose
    // start came after another's end is later), or, when none did or a
    // later one was killed or left what it did for the next, what one of
    // the exports found, when it is whole.
    std::vector<QByteArray> lastExported;
    std::vector<QByteArray> anyExported;
    std::vector<QByteArray> anyArchived;
    for (std::size_t i = 0; i < played.runs.size(); ++i) {
        if (drawn.runs[i].kind == RunKind::ExportArchive)
            addVersionsWithin(seen, played.startTicks[i], played.endTicks[i], &anyArchived);
        if (drawn.runs[i].kind != RunKind::Export)
            continue;
        addVersionsWithin(seen, played.startTicks[i], played.endTicks[i], &anyExported);
        if (played.runs[i].exitCode != 0 || (throughLink && metSwap[i]))
            continue;
        bool later = false;
        for (std::size_t j = 0; j < played.runs.size(); ++j)
            later = later || (drawn.runs[j].kind == RunKind::Export && played.runs[j].exitCode == 0 && played.endTicks[i] >= 0
                              && played.startTicks[j] > played.endTicks[i] && !(throughLink && metSwap[j]));
        if (!later)
            addVersionsWithin(seen, played.startTicks[i], played.endTicks[i], &lastExported);
    }
    // An export that exited 0 may leave what it could not tidy, when it
    // names that for the next export into the folder, which must keep its
    // export whatever step of it fails.
    bool tidiedAtNext = false;
    for (std::size_t i = 0; i < played.runs.size(); ++i)
        tidiedAtNext = tidiedAtNext || (drawn.runs[i].kind == RunKind::Export && played.runs[i].exitCode == 0 && saysTidiedAtNext(played.runs[i]));
    if (tidiedAtNext && !exportKilled && !exportLeftForNext) {
        // What it left, it names.
        QString told;
        for (std::size_t i = 0; i < played.runs.size(); ++i)
            told += isExport(drawn.runs[i].kind) ? played.runs[i].err : QString();
        EXPECT_TRUE(namesWhatIsLeft(folder.path(exportView()), told, &why)) << why;
        expectTheNextExportsKeepIt(folder.path(exportView()), whole.wholeExport, exportsOf(exported ? lastExported : anyExported),
                                   exportOf(folder.bytes("x.mvx")), [&runs, &world, this](const QList<QPair<QString, QString>>& environment) {
                                       return runs.finish(runs.start(named(rowOf(RunKind::Export).arguments), {},
                                                                     QList<QPair<QString, QString>>{{"KESTRUNE_FAIL_FOLDER", world}} + environment));
                                   });
    } else if (!exportKilled && !exportLeftForNext && (exported || QFileInfo::exists(folder.path(exportView() + "/.kestrune-export")))) {
        EXPECT_TRUE(holdsWholeExport(folder.path(exportView()), whole.wholeExport, &why)) << why;
        EXPECT_TRUE(holdsExportOf(folder.path(exportView()), exportsOf(exported ? lastExported : anyExported), &why))
            << why;
    } else if (holdsWholeExport(folder.path(exportView()), whole.wholeExport, &why)) {
        EXPECT_TRUE(holdsExportOf(folder.path(exportView()), exportsOf(anyExported), &why)) << why;
    }
    EXPECT_TRUE(archivesHoldOneOf(folder.path(outView()), exportsOf(anyArchived), &why)) << why;
    int archives = 0;
    EXPECT_TRUE(holdsWholeArchives(folder.path(outView()), whole.wholeArchive, &archives, &why)) << why;
    EXPECT_TRUE(archives > 0 || archivesThroughLink > 0 || !archived) << "an archive that exited 0 is not there";

    // Clean runs recover from whatever is left.
    if (verbose)
        std::printf("  left in out/material: %s\n", filesBelow(folder.path(exportView())).join(", ").toLocal8Bit().constData());
    // Each clean run says it waits as it promises too.
    const auto runClean = [&runs, &why](const QStringList& arguments) {
        const int run = runs.start(arguments);
        const ProgramRun ran = runs.finish(run);
        EXPECT_TRUE(toldWaitingAsPromised(ran, runs.steps(run), &why)) << arguments.join(' ').toStdString() << ": " << why;
        return ran;
    };
    const ProgramRun cleanExport = runClean(named({"export", "material.mvx", "--output-path", "out"}));
    if (verbose)
        std::printf("  clean export: exit %d\n%s", cleanExport.exitCode, cleanExport.err.toLocal8Bit().constData());
    EXPECT_EQ(cleanExport.exitCode, 0) << ::testing::PrintToString(cleanExport);
    EXPECT_TRUE(holdsWholeExport(folder.path(exportView()), whole.wholeExport, &why)) << why;
    EXPECT_TRUE(holdsExportOf(folder.path(exportView()), {exportOf(folder.bytes("x.mvx"))}, &why))
        << "the clean export: " << why;
    const ProgramRun updated = runClean(named(rowOf(RunKind::UpdateInPlace).arguments));
    EXPECT_EQ(updated.exitCode, 0) << ::testing::PrintToString(updated);
    const ProgramRun cleanMerge = runClean(named(rowOf(RunKind::MergeEdit).arguments));
    EXPECT_EQ(cleanMerge.exitCode, 0) << ::testing::PrintToString(cleanMerge);
    AddedGraphs sharedAfter;
    EXPECT_TRUE(holdsWholePackage(folder.path("shared.mvx"), QStringLiteral("shared"), &sharedAfter, &why)) << why;
    EXPECT_EQ(sharedAfter.copies, shared.copies + 1) << "the clean merge";
    EXPECT_EQ(sharedAfter.instances, shared.instances) << "the clean merge";
    // An update of p and q takes what the merges across left of their locks.
    bool across = false;
    for (const DrawnRun& run : drawn.runs)
        across = across || isMergeAcross(run.kind);
    if (across) {
        const ProgramRun acrossUpdated = runClean({"update", "p.mvx", "q.mvx", "--output-path", ".", "--output-name", "{inputName}"});
        EXPECT_EQ(acrossUpdated.exitCode, 0) << ::testing::PrintToString(acrossUpdated);
    }
    // An archive's runs lock the folder it goes into: the clean archive
    // takes what they left.
    bool archiving = false;
    for (const DrawnRun& run : drawn.runs)
        archiving = archiving || run.kind == RunKind::ExportArchive;
    if (archiving) {
        const ProgramRun cleanArchive = runClean(named(rowOf(RunKind::ExportArchive).arguments));
        EXPECT_EQ(cleanArchive.exitCode, 0) << ::testing::PrintToString(cleanArchive);
        EXPECT_TRUE(holdsWholeArchives(folder.path(outView()), whole.wholeArchive, &archives, &why)) << why;
        EXPECT_GT(archives, 0) << "the clean archive is not there";
    }
    const QByteArray out = naming().out;
    const QByteArray material = naming().material;
    for (const QByteArray& lockFile : {QByteArray(".x.mvx.lock"), QByteArray(".y.mvx.lock"), QByteArray(".shared.mvx.lock"),
                                       QByteArray(".p.mvx.lock"), QByteArray(".q.mvx.lock"),
                                       "." + out + ".lock", "." + out + ".kestrune-export.lock", out + "/." + material + ".lock",
                                       out + "/." + material + ".kestrune-export.lock"}) {
        std::error_code error;
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(pathOf(lockFile), error)))
            << lockFile.toStdString() << " stays after the clean runs";
    }
    // Nothing else is left beside the files.
    for (const QString& entry : QDir(folder.path("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(isKnownFile(entry)) << entry.toStdString() << " stays after the clean runs";
    for (const QString& entry : QDir(folder.path(outView())).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_TRUE(isKnownExportFile(entry)) << "out/" << entry.toStdString() << " stays after the clean runs";
    // The runs' temporary folders go: each with its run, or at the start of
    // a later run when its run was killed, on its way or while it made it.
    const QString application = folder.path("tmp/Pentavo/kestrune");
    for (const QString& entry : QDir(application).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        ADD_FAILURE() << "tmp/Pentavo/kestrune/" << entry.toStdString() << " stays after the clean runs";
}

// The seeds the tests play; with the schedules that found faults, they draw
// every kind of run, of fault, of failing call and of names (see
// DrawnScheduleTable): 119, 314, 438 and 831 add stops at readings of
// material.mvx and shared.mvx, a stop at a late step of an export, two
// edits merging into shared.mvx and each kind of limit of open files; 15,
// 40, 42, 75 and 85 names of NFD, of NFC and NFD beside, of a newline, of
// spaces and a tiled set; 31 two edits merging into shared.mvx, 732 a stop
// at a reading of x.mvx and a failing write of an export past its tenth;
// 9000316, 9000414 and 9000476 archives killed, and the runs after them
// killed or their removals failing while they swept the archives'
// temporary folders; 16001988 an export of a tiled set whose look at a
// bitmap's place fails, which must say it cannot look there; 400 the edit by
// its other name stopped among its steps beside an edit in place and an
// info run stopped at a reading of y.mvx, 1388 the other names of both and
// an info run killed; 75 swaps the export folder under an archive, 222
// and 409 under an export stopped late (it holds the folder and writes on
// into it) and mid-way (it finds the folder replaced and fails), 26 and 51
// swap out under an export (which goes through the link) and an archive;
// 40002148 and 40000720 swap out under an export about to write its package
// file, which it writes in the folder it held, as every other file.
const std::vector<std::uint32_t> fixedSeeds{2,   3,   4,   6,   7,   10,  15,  26,  31,   40,      42,      51,      75,      85,
                                            99,  119, 222, 314, 400, 409, 438, 732, 831, 1388, 9000316, 9000414, 9000476, 16001988,
                                            40000720, 40002148};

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
        // Only what the seeds draw, to choose seeds.
        if (std::getenv("KESTRUNE_SCHEDULE_DESCRIBE")) {
            std::printf("%s\n", describe(seedName(seed), draw(seed)).c_str());
            continue;
        }
        play(seedName(seed), draw(seed));
        if (::testing::Test::HasFailure()) {
            std::printf("broken promise: %s\n", describe(seedName(seed), draw(seed)).c_str());
            break;
        }
    }
}

// The check of an export's content takes an export of an older version of
// x.mvx than the one an export that exited 0 read, and a bitmap not as the
// source's, for broken promises.
TEST_F(DrawnSchedules, TheExportCheckComparesTheContentWithTheSource)
{
    reset();
    const ProgramRun exported = folder.run({"export", "material.mvx", "--output-path", "out"});
    ASSERT_EQ(exported.exitCode, 0) << ::testing::PrintToString(exported);
    const QString out = folder.path("out/material");
    std::string why;
    EXPECT_TRUE(holdsExportOf(out, {exportOf(original)}, &why)) << why;
    // An edit in place that changed x.mvx, then an export said to have
    // exited 0 that left the older one.
    const ProgramRun edited = folder.run(QStringList{"edit", "x.mvx", "--remove-preset", "Plain"} + inPlace());
    ASSERT_EQ(edited.exitCode, 0) << ::testing::PrintToString(edited);
    ASSERT_NE(folder.bytes("x.mvx"), original);
    EXPECT_FALSE(holdsExportOf(out, {exportOf(folder.bytes("x.mvx"))}, &why));
    EXPECT_TRUE(holdsExportOf(out, exportsOf({folder.bytes("x.mvx"), original}), &why)) << why;
    // A bitmap of other bytes.
    bool bitmap = false;
    for (const QString& file : filesBelow(out)) {
        if (file.endsWith(QStringLiteral(".png")))
            bitmap = folder.write("out/material/" + file, QStringLiteral("other bytes"));
    }
    ASSERT_TRUE(bitmap);
    EXPECT_FALSE(holdsExportOf(out, {exportOf(original)}, &why));
}

// The schedules that found faults keep every promise.
TEST_F(DrawnSchedules, TheSchedulesThatFoundFaultsKeepEveryPromise)
{
    for (const FoundSchedule& found : foundSchedules()) {
        play(found.fault, found.drawn);
        if (::testing::Test::HasFailure()) {
            std::printf("broken promise: %s\n", describe(found.fault, found.drawn).c_str());
            break;
        }
    }
}

// Every command the program offers (as its help lists them, other names
// included) is the command of a kind of run the schedules draw, so that a
// command added later meets the others in the schedules too.
TEST(DrawnScheduleTable, EveryCommandOfTheProgramIsDrawn)
{
    const ProgramRun help = runKestrune({"--help"}, QDir::tempPath());
    ASSERT_EQ(help.exitCode, 0) << ::testing::PrintToString(help);
    const QStringList lines = help.out.split('\n');
    const auto first = std::find_if(lines.begin(), lines.end(),
                                    [](const QString& line) { return line.startsWith(QStringLiteral("Available commands")); });
    ASSERT_NE(first, lines.end()) << help.out.toStdString();
    // A command is a line of one word indented by six spaces, up to the
    // next heading.
    const QRegularExpression commandLine(QStringLiteral("^      ([a-z][a-z-]*)$"));
    QStringList commands;
    for (auto line = first + 1; line != lines.end() && !line->endsWith(':'); ++line) {
        const QRegularExpressionMatch match = commandLine.match(*line);
        if (match.hasMatch())
            commands.append(match.captured(1));
    }
    EXPECT_GE(commands.size(), 4) << help.out.toStdString();
    QSet<QString> drawn;
    for (const RunKindRow& row : runKinds())
        drawn.insert(row.arguments.value(0));
    for (const QString& command : commands)
        EXPECT_TRUE(drawn.contains(command)) << "no kind of run draws `" << command.toStdString() << "`";
}

// Every kind of run, of fault and of failing call, every shared file
// stopped at and saved between starts, two edits merging into one package,
// three runs stopped at once, four runs, and an archive struck in its
// temporary folder, are drawn by some fixed seed or schedule that found a
// fault.
TEST(DrawnScheduleTable, TheFixedSchedulesDrawEveryKindAndFault)
{
    std::vector<bool> kinds(runKinds().size(), false);
    std::vector<bool> faults(std::size(faultNames), false);
    std::vector<bool> errors(std::size(failingErrors), false);
    std::vector<bool> stops(std::size(sharedFiles), false);
    std::vector<bool> saves(2, false);
    bool mergesMeet = false;
    // Limits of open files: as low as a run starts under (soft and hard
    // alike), about what the program keeps free beside its locks, and a low
    // soft limit below a high hard one.
    std::vector<bool> limits(3, false);
    bool lateStop = false;
    bool lateStrike = false;
    // Swaps of the export folder and of its parent, under an export and
    // under an archive.
    std::set<std::pair<int, int>> swaps;
    std::vector<bool> names(namings().size(), false);
    std::vector<Drawn> fixed;
    for (const std::uint32_t seed : fixedSeeds)
        fixed.push_back(draw(seed));
    for (const FoundSchedule& found : foundSchedules())
        fixed.push_back(found.drawn);
    bool threeMeet = false;
    bool four = false;
    bool archiveStruck = false;
    for (const Drawn& drawn : fixed) {
        names[std::size_t(drawn.naming)] = true;
        int mergedEdits = 0;
        int stopped = 0;
        for (const DrawnRun& run : drawn.runs) {
            mergedEdits += run.kind == RunKind::MergeEdit ? 1 : 0;
            kinds[std::size_t(run.kind)] = true;
            faults[std::size_t(run.fault)] = true;
            if (run.fault == Fault::FailStep || run.fault == Fault::FailWrite || run.fault == Fault::FailRead
                || run.fault == Fault::FailLock)
                errors[std::size_t(run.error)] = true;
            stopped += run.fault == Fault::Stop || run.fault == Fault::StopAtStep ? 1 : 0;
            archiveStruck = archiveStruck
                || (drawn.temporaryInside && run.kind == RunKind::ExportArchive
                    && (run.fault == Fault::Kill || run.fault == Fault::FailStep || run.fault == Fault::FailWrite
                        || run.fault == Fault::FailRead));
            if (run.fault == Fault::Stop)
                stops[std::size_t(run.file)] = true;
            if (run.saveAfter >= 0)
                saves[std::size_t(run.saveAfter)] = true;
            if (run.fault == Fault::FileLimit) {
                const OpenFileLimit limit = openFileLimits[run.at];
                limits[limit.soft < limit.hard ? 2 : limit.soft < 256 ? 0 : 1] = true;
            }
            lateStop = lateStop || (run.fault == Fault::StopAtStep && isExport(run.kind) && run.at > StepShares / 8);
            if (run.swap != Swap::None)
                swaps.insert({int(run.swap), int(run.kind)});
            lateStrike = lateStrike
                || (run.kind == RunKind::Export
                    && (((run.fault == Fault::Kill || run.fault == Fault::FailStep) && run.at > 16)
                        || (run.fault == Fault::FailWrite && run.at > 10)));
        }
        mergesMeet = mergesMeet || mergedEdits > 1;
        threeMeet = threeMeet || stopped >= 3;
        four = four || drawn.runs.size() >= 4;
    }
    EXPECT_TRUE(threeMeet) << "three runs stopped at once in one schedule";
    EXPECT_TRUE(four) << "four runs in one schedule";
    EXPECT_TRUE(archiveStruck) << "an archive struck with its temporary folder below the folder";
    for (std::size_t i = 0; i < kinds.size(); ++i)
        EXPECT_TRUE(kinds[i]) << runKinds()[i].name;
    for (std::size_t i = 0; i < faults.size(); ++i)
        EXPECT_TRUE(faults[i]) << faultNames[i];
    for (std::size_t i = 0; i < errors.size(); ++i)
        EXPECT_TRUE(errors[i]) << failingErrors[i].name;
    for (std::size_t i = 0; i < stops.size(); ++i)
        EXPECT_TRUE(stops[i]) << "a stop at a reading of " << sharedFiles[i];
    for (std::size_t i = 0; i < saves.size(); ++i)
        EXPECT_TRUE(saves[i]) << "a save of " << sharedFiles[i] << " between starts";
    EXPECT_TRUE(mergesMeet) << "two edits merging into shared.mvx in one schedule";
    for (std::size_t i = 0; i < limits.size(); ++i)
        EXPECT_TRUE(limits[i]) << "a limit of open files of kind " << i;
    EXPECT_TRUE(lateStop) << "a stop at a step of an export past its first eighth";
    EXPECT_TRUE(lateStrike) << "a kill or a failing call of an export past its sixteenth change or tenth write";
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_TRUE(names[i]) << "names: " << namings()[i].what;
    for (const Swap swap : {Swap::ExportFolder, Swap::Parent})
        for (const RunKind kind : {RunKind::Export, RunKind::ExportArchive})
            EXPECT_TRUE(swaps.count({int(swap), int(kind)})) << swapNames[int(swap)] << " swapped under " << rowOf(kind).name;
    // Every step of a run is a point a stop is drawn at.
    for (const int steps : {1, 6, 91, 1000}) {
        std::set<int> reached;
        for (int share = 0; share < StepShares; ++share)
            reached.insert(stepOfShare(share, steps));
        EXPECT_EQ(reached.size(), std::size_t(steps)) << steps;
        EXPECT_EQ(*reached.begin(), 1) << steps;
        EXPECT_EQ(*reached.rbegin(), steps) << steps;
    }
}

// The check of the waiting message takes a message told twice, one told
// where no lock was held by another, and a wait not told, for broken
// promises, and the others for kept ones.
TEST(DrawnScheduleTable, TheWaitingMessageIsCheckedAgainstTheRunsSteps)
{
    const RunStep busy{1, QStringLiteral("busy"), QStringLiteral("/f/.x.mvx.lock"), QString()};
    const RunStep wait{2, QStringLiteral("wait"), QStringLiteral("/f/.x.mvx.lock"), QString()};
    const RunStep lock{3, QStringLiteral("lock"), QStringLiteral("/f/.x.mvx.lock"), QString()};
    const QString told = QStringLiteral("[WARNING][Kestrune]Waiting for another run that saves /f/x.mvx...\n");
    struct Row
    {
        QString err;
        std::vector<RunStep> steps;
        bool kept;
    };
    const Row rows[] = {
        {QString(), {lock}, true},
        {told, {busy, wait, lock}, true},
        {told, {busy, lock}, true},
        {told + told, {busy, wait, lock}, false},
        // A second file waited for once the first is free is named too.
        {told + QStringLiteral("[WARNING][Kestrune]Waiting for another run that saves /f/y.mvx...\n"),
         {busy, wait, lock, busy, wait, lock}, true},
        {told, {lock}, false},
        {QString(), {busy, wait, lock}, false},
        {QStringLiteral("Waiting for another export into /f/out...\n"), {wait, lock}, false},
    };
    for (const Row& row : rows) {
        ProgramRun run;
        run.err = row.err;
        std::string why;
        EXPECT_EQ(toldWaitingAsPromised(run, row.steps, &why), row.kept) << row.err.toStdString() << why;
    }
}

// A failed export is told apart by what it says and leaves: a journal or an
// emptied folder of the earlier export is a leftover, unless it said that
// what it wrote goes at the next export.
TEST(DrawnScheduleTable, TheLeftoversOfAFailedExportAreChecked)
{
    const QString failed = QStringLiteral("[ERROR][Exporter]Export of /f/material.mvx failed; what it wrote into "
                                          "/f/out/material is removed");
    struct Row
    {
        QString err;
        QStringList files; // below the folder; a name ending in '/' is a folder
        bool saysLeft;
        bool leavesNothing;
    };
    const Row rows[] = {
        {failed + "\n", {}, false, true},
        {failed + " at the next export into that folder\n", {".kestrune-export-written"}, true, false},
        {failed + "\n", {".kestrune-export-written"}, false, false},
        {failed + "\n", {".kestrune-export-earlier/"}, false, false},
        {failed + "\n", {".kestrune-export-earlier/", ".kestrune-export-earlier/wood.png"}, false, true},
        {failed + "\n", {".kestrune-export", "wood.png", "dependencies/"}, false, true},
        {QStringLiteral("Export of /f/material.mvx failed; what it wrote into /f/new\nline/two\nlines is removed at "
                        "the next export into that folder\n"),
         {}, true, true},
    };
    for (const Row& row : rows) {
        EditTest::EditFolder folder;
        for (const QString& file : row.files) {
            if (file.endsWith('/'))
                ASSERT_TRUE(QDir().mkpath(folder.path(file)));
            else
                ASSERT_TRUE(writeBytes(folder.path(file), "bytes"));
        }
        ProgramRun run;
        run.err = row.err;
        std::string why;
        EXPECT_EQ(saysLeftForNext(run), row.saysLeft) << row.err.toStdString();
        EXPECT_EQ(leavesNothingOfAFailedExport(folder.path(""), &why), row.leavesNothing)
            << row.files.join(", ").toStdString() << ": " << why;
    }
}

// The check of the folders a swap left apart takes a whole export and
// none of one (a marker, a journal, a set-aside earlier export) for kept
// promises, and part of an export for a broken one.
TEST(DrawnScheduleTable, AnExportSplitByASwapIsFound)
{
    const QStringList names{".kestrune-export", "dependencies/x.mvx", "material.mvx"};
    struct Row
    {
        QStringList files;
        bool kept;
        bool whole;
    };
    const Row rows[] = {
        {{}, true, false},
        {{".kestrune-export", ".kestrune-export-written", ".kestrune-export-earlier/material.mvx"}, true, false},
        {{".kestrune-export", "dependencies/x.mvx", "material.mvx"}, true, true},
        {{".kestrune-export", "dependencies/x.mvx", "material.mvx", ".kestrune-export-written"}, true, true},
        {{"material.mvx"}, false, false},
        {{".kestrune-export", ".kestrune-export-written", "dependencies/x.mvx"}, false, false},
    };
    for (const Row& row : rows) {
        EditTest::EditFolder folder;
        for (const QString& file : row.files) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(folder.path(file)).path()));
            ASSERT_TRUE(writeBytes(folder.path(file), file == QStringLiteral("dependencies/x.mvx")
                                                          ? EditTest::noisePackageXml().toUtf8()
                                                          : QByteArray("complete")));
        }
        bool whole = false;
        std::string why;
        EXPECT_EQ(holdsWholeExportOrNone(folder.path(""), names, &whole, &why), row.kept)
            << row.files.join(", ").toStdString() << ": " << why;
        EXPECT_EQ(whole, row.whole) << row.files.join(", ").toStdString();
    }
}

// What an export that exited 0 left for the next one is named by the
// exports: the journal and the marker's replaced file by their names, the
// earlier export by its folder; a file left that no export named breaks
// the promise.
TEST(DrawnScheduleTable, WhatACompleteExportLeftIsNamed)
{
    const QString tidies = QStringLiteral(" (the export is complete; the next export into the folder tidies it)\n");
    const QString journal = QStringLiteral("Fail to remove /f/out/material/.kestrune-export-written: File too large");
    const QString swap = QStringLiteral("..kestrune-export.kestrune-swap-41-abc123.tmp");
    const QString swapNamed = QStringLiteral("\"/f/out/material/.kestrune-export\" is saved, but the file it replaces "
                                             "cannot be removed: File too large; it is left as \"/f/out/material/")
        + swap + QStringLiteral("\", which the next save into that folder removes");
    const QString earlier = QStringLiteral("the earlier export set aside in /f/out/material/.kestrune-export-earlier "
                                           "goes at the next export into the folder");
    struct Row
    {
        QString err;
        QStringList files; // below the export folder, beside its own
        bool named;
    };
    const Row rows[] = {
        {QString(), {}, true},
        {journal + tidies, {".kestrune-export-written"}, true},
        {journal + tidies, {".kestrune-export-written", swap}, false},
        {swapNamed + "; " + journal + tidies, {".kestrune-export-written", swap}, true},
        {earlier + tidies, {".kestrune-export-earlier/material.mvx", ".kestrune-export-earlier/dependencies/x.mvx"}, true},
        {journal + tidies, {".kestrune-export-earlier/material.mvx"}, false},
        {swapNamed + tidies, {".kestrune-export-written"}, false},
    };
    for (const Row& row : rows) {
        EditTest::EditFolder folder;
        ASSERT_TRUE(writeBytes(folder.path("material.mvx"), "bytes"));
        for (const QString& file : row.files) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(folder.path(file)).path()));
            ASSERT_TRUE(writeBytes(folder.path(file), "bytes"));
        }
        std::string why;
        EXPECT_EQ(namesWhatIsLeft(folder.path(""), row.err, &why), row.named)
            << row.files.join(", ").toStdString() << ": " << row.err.toStdString() << why;
    }
}
