// The door's fault harness: each operation of the file door runs in a
// process of its own (door_fault_run) with a shim preloaded that strikes at
// its Nth system call below the test's folder (DoorFaultShim.c), for every N
// the operation makes: the process killed there, the call failing, the
// limit of open files reached from there on, a failing call followed by a
// kill or a second failing call at a later step the seed draws (inside the
// take-back the first failure starts), the target's folder exchanged
// for a link to another folder right before it, for good or until a later
// step the seed draws (a check passed, then a use through the link, then a
// look that finds all as it was), or, for a pair of operations on one
// target (two saves, a save and a tree copy, a save and a removal, a lock
// taken through two names of a file), the second started there on another
// thread or in another process. Deep trees are walked under a low limit of
// open files, and moves go across file systems where the machine has two.
// Each outcome is checked against what FileDoor.h, OutputFile.h, FileTree.h
// and FileLock.h promise: the target holds its old version or the whole new
// one (the new one when the operation answered true), a failure comes with
// its reason, nothing outside the folder named is written or taken, and
// the next operation, run without a fault, leaves exactly what it should
// (nothing of the struck one beside it). A failed export is looked at
// right after it ended too, before the next: it left the earlier export
// whole and nothing of its own, or said what it left for the next; so are
// a failed save or copy (its target whole, nothing beside it) and a failed
// tree copy (what it made taken back). What answers true was flushed to
// disk before it took its name, and its folder after (the order of the
// steps says so).
//
// A seed draws the shape of each case (the size of the new contents, named
// or unnamed temporary files, the error a failing call returns, the step a
// link is taken back at). The test runs the seeds of
// KESTRUNE_DOOR_FAULT_SEEDS ("first-last", default 1), every case or the
// one KESTRUNE_DOOR_FAULT_CASE names, every KESTRUNE_DOOR_FAULT_STRIDE-th
// step (default 2) or the one struck run KESTRUNE_DOOR_FAULT_RUN_ONLY names
// ("blink:105"), of those struck runs every one or the share
// KESTRUNE_TEST_PART ("i/n": every n-th from the i-th, as ctest runs it in
// parts) names;
// scripts/door-faults.sh explores more, every step.
//
// What the headers promise beyond this (a replaced file's permissions,
// owner, group and attributes, names as bytes, the cost of a sweep) is
// held by the door's own tests (tests/core) and benches, not here.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;

/// How a run of the operation ended.
struct Outcome
{
    enum class Ended { Ok, Failed, NoReason, Killed, Other };
    Ended ended = Ended::Other;
    std::string output;
    int status = 0;
};

enum class Strike { None, Kill, Fail, Swap, Blink, Limit, RivalThread, RivalProcess, FailThenKill, FailThenFail };

const char* strikeName(Strike strike)
{
    switch (strike) {
    case Strike::None: return "none";
    case Strike::Kill: return "kill";
    case Strike::Fail: return "fail";
    case Strike::Swap: return "swap";
    case Strike::Blink: return "blink";
    case Strike::Limit: return "limit";
    case Strike::RivalThread: return "rival thread";
    case Strike::RivalProcess: return "rival process";
    case Strike::FailThenKill: return "fail then kill";
    case Strike::FailThenFail: return "fail then fail";
    }
    return "?";
}

bool isRival(Strike strike)
{
    return strike == Strike::RivalThread || strike == Strike::RivalProcess;
}

/// A failing call, then a second strike inside what the failure starts.
bool isFailThen(Strike strike)
{
    return strike == Strike::FailThenKill || strike == Strike::FailThenFail;
}

/// The steps after a failing call within which the second strike of a
/// `isFailThen` strike is drawn: where the take-back it starts runs.
constexpr std::size_t TakeBackSteps = 24;

/// What the export runner adds to a failure that leaves something of its
/// own for the next export into the folder (as the program says it).
const char* const LeftForNext = "\nleft for the next export\n";

/// The limit of a file's size an append past it fails part way at.
constexpr std::size_t AppendLimit = 8192;

/// What one seed draws for every case.
struct Shape
{
    std::size_t newSize = 0;
    bool named = false;
    int error = EIO;
};

Shape shapeOf(unsigned seed)
{
    std::mt19937 random(seed);
    const std::size_t sizes[] = {0, 1, 5000, 70000, 300000};
    const int errors[] = {EIO, ENOSPC, EACCES, EDQUOT, EINTR, ENOMEM};
    Shape shape;
    shape.newSize = sizes[random() % std::size(sizes)];
    shape.named = random() % 2 == 1;
    shape.error = errors[random() % std::size(errors)];
    return shape;
}

void writeAll(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool readAll(const fs::path& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

/// Every entry below the folder: a file by its contents, a folder as "/",
/// a link as "-> " and where it leads.
std::map<std::string, std::string> snapshot(const fs::path& folder)
{
    std::map<std::string, std::string> entries;
    std::error_code error;
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return entries;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const std::string name = fs::relative(it->path(), folder).string();
        const fs::file_status status = it->symlink_status();
        if (fs::is_symlink(status)) {
            entries[name] = "-> " + fs::read_symlink(it->path()).string();
        } else if (fs::is_directory(status)) {
            entries[name] = "/";
        } else {
            std::string bytes;
            readAll(it->path(), bytes);
            entries[name] = bytes;
        }
    }
    return entries;
}

std::string shown(const std::map<std::string, std::string>& entries)
{
    std::string text;
    for (const auto& [name, bytes] : entries)
        text += "  " + name + (bytes.size() < 40 ? " = \"" + bytes + "\"" : " (" + std::to_string(bytes.size()) + " bytes)") + "\n";
    return text.empty() ? "  (nothing)\n" : text;
}

/// The folder of one case and the contents it works with.
struct Scene
{
    fs::path root;
    fs::path payload;
    std::string old;
    std::string fresh;
    std::string outside = "outside, never written";
    /// What the second operation of a pair writes, and where it reads it.
    std::string rivalFresh;
    fs::path rivalPayload;
    /// Runs a program of the harness without the shim striking (for a
    /// setup made by the operations themselves).
    std::function<void(const char* program, const std::vector<std::string>&)> runPlain;

    std::string at(const std::string& relative) const { return (root / relative).string(); }
    /// A folder on another file system (empty where there is none).
    fs::path other;
};

/// How the second operation of a pair ended (not run: it was not started).
struct RivalOutcome
{
    bool ran = false;
    bool ok = false;
    /// It found the lock held by the first (a lock's run lists "waited").
    bool waited = false;
    /// It was started after every step of the first named `mustWaitAfter`.
    bool startedAfter = false;
    std::string output;
};

/// One operation of the door: what is there before it, its arguments, what
/// may be at its sites right after a strike, and what is there once it ran
/// again without a fault.
struct Case
{
    const char* name;
    std::function<void(const Scene&)> setup;
    std::function<std::vector<std::string>(const Scene&)> arguments;
    /// Checks the state right after the struck run (`ok`: it answered true).
    std::function<void(const Scene&, bool ok)> struck;
    /// The entries of d/ once the operation ran again without a fault.
    std::function<std::map<std::string, std::string>(const Scene&)> settled;
    /// What the swap exchanges for a link to elsewhere/ (relative to the
    /// scene); empty: no swap.
    const char* swapped;
    /// Whether a file of the operation may land in elsewhere/ when the
    /// exchange comes before the operation resolved its path (it then
    /// names that folder).
    bool mayLandElsewhere;
    /// The program the operation runs in (the door's runner when null).
    const char* program = nullptr;
    /// The next operation, when it is not the operation again.
    std::function<std::vector<std::string>(const Scene&)> next;
    /// Checks d/ once the next operation ran, when more than one state is
    /// right (instead of `settled`).
    std::function<void(const Scene&, const std::map<std::string, std::string>&)> settledCheck;
    /// A pair: the second operation, started on another thread or in
    /// another process at each step of the first (which is struck in no
    /// other way), and the check of both answers right after.
    std::function<std::vector<std::string>(const Scene&)> rival;
    std::function<void(const Scene&, bool ok, const RivalOutcome&)> pairStruck;
    /// The steps of the first between which a rival started must wait (or
    /// find what the check asks): from the last step named `mustWaitAfter`
    /// to the step before the last one named `mustWaitBefore` after it
    /// (null: to the end), or from `stepsAfter` steps after the first.
    const char* mustWaitAfter = nullptr;
    const char* mustWaitBefore = nullptr;
    std::size_t stepsAfter = 0;
    /// Struck at every `sparse`-th step only (deep trees, whose steps are
    /// hundreds).
    std::size_t sparse = 1;
    /// Needs a folder on another file system than the scene's.
    bool acrossFileSystems = false;
    /// The swap moves elsewhere/ itself to the name (a folder of the
    /// user's put there) instead of putting a link there.
    bool swapWithFolder = false;
    /// Struck by the swap and the blink alone.
    bool onlyExchanges = false;
    /// Checks the entry moved away (`swapped` with ".away") once a swap
    /// stands at the run's end (when set).
    std::function<void(const Scene&, bool ok)> away = nullptr;
    /// Checks the state right after a run that failed (not killed) under a
    /// failing call or the limit of open files, before the next run takes
    /// anything away, given what the run answered and whether a second
    /// strike may have hit what the failure took back (when set).
    std::function<void(const Scene&, const std::string& output, bool takeBackStruck)> failed = nullptr;
    /// Struck at every step by the table's sweep; else only at the fixed
    /// steps of the test of strikes that once went wrong.
    bool swept = true;
};

/// d/ is what the case leaves once settled.
void expectSettled(const Case& c, const Scene& scene, const std::string& when)
{
    const std::map<std::string, std::string> left = snapshot(scene.root / "d");
    if (c.settledCheck) {
        SCOPED_TRACE(when + ", d/ holds\n" + shown(left));
        c.settledCheck(scene, left);
    } else {
        EXPECT_EQ(left, c.settled(scene)) << when << ", d/ holds\n" << shown(left);
    }
}

/// The file holds the old version or the whole new one (`absentOk`: or
/// nothing); the new one when `mustBeNew`.
void expectOldOrNew(const Scene& scene, const std::string& relative, bool mustBeNew, bool absentOk, bool oldIsAbsent = false)
{
    std::string bytes;
    const bool there = readAll(scene.root / relative, bytes) && fs::is_regular_file(scene.root / relative);
    if (!there) {
        EXPECT_TRUE(absentOk || (oldIsAbsent && !mustBeNew)) << relative << " is gone";
        return;
    }
    if (mustBeNew)
        EXPECT_TRUE(bytes == scene.fresh) << relative << " does not hold the new version (" << bytes.size() << " bytes)";
    else
        EXPECT_TRUE(bytes == scene.fresh || (!oldIsAbsent && bytes == scene.old))
            << relative << " holds neither version whole (" << bytes.size() << " bytes)";
}

void makeTree(const Scene& scene, const std::string& relative, const std::string& bytes)
{
    fs::create_directories(scene.root / relative / "sub" / "deeper");
    writeAll(scene.root / relative / "a.txt", bytes);
    writeAll(scene.root / relative / "sub" / "b.txt", bytes);
    writeAll(scene.root / relative / "sub" / "deeper" / "c.txt", bytes);
}

std::map<std::string, std::string> treeEntries(const std::string& prefix, const std::string& bytes)
{
    return {{prefix, "/"},
            {prefix + "/a.txt", bytes},
            {prefix + "/sub", "/"},
            {prefix + "/sub/b.txt", bytes},
            {prefix + "/sub/deeper", "/"},
            {prefix + "/sub/deeper/c.txt", bytes}};
}

/// The check of a rename of the file at `source` (relative to the scene)
/// over d/t.txt right after a strike.
std::function<void(const Scene&, bool)> renamedOver(const std::string& source)
{
    return [source](const Scene& s, bool ok) {
        const bool there = fs::exists(fs::symlink_status(s.root / source));
        std::string target;
        std::string left;
        // Killed between the exchange and the removal of what came out:
        // the file replaced stands at the source's name, the new one at the
        // target.
        const bool exchanged = !ok && readAll(s.root / "d/t.txt", target) && target == s.fresh
                               && readAll(s.root / source, left) && left == s.old && s.old != s.fresh;
        expectOldOrNew(s, "d/t.txt", ok || !there, false);
        if (there && !exchanged)
            expectOldOrNew(s, source, true, false);
        EXPECT_TRUE(!ok || !there) << "the source is still there";
    };
}

/// The depth of the deep trees, and the limit of open files they are
/// walked under: a walk holding every level open (a copy holds those of
/// its source and its destination) runs out of descriptors.
constexpr std::size_t DeepTreeDepth = 40;
constexpr std::size_t DeepTreeOpenFiles = 32;

std::vector<Case> cases()
{
    std::vector<Case> table;
    // The file replaced carries an attribute, so that the save reads the
    // rules it keeps (a step struck like any other).
    table.push_back({"save", [](const Scene& s) {
                         writeAll(s.at("d/t.txt"), s.old);
                         ::setxattr(s.at("d/t.txt").c_str(), "user.kept", "yes", 3, 0);
                     },
                     [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/t.txt"), s.payload.string()}; },
                     [](const Scene& s, bool ok) { expectOldOrNew(s, "d/t.txt", ok, false); },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"save new", [](const Scene&) {},
                     [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/t.txt"), s.payload.string()}; },
                     [](const Scene& s, bool ok) { expectOldOrNew(s, "d/t.txt", ok, false, true); },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"saves finished before their commits",
                     [](const Scene& s) {
                         writeAll(s.at("d/a.txt"), s.old);
                         writeAll(s.at("d/b.txt"), s.old);
                     },
                     [](const Scene& s) {
                         return std::vector<std::string>{"saves", s.payload.string(), s.at("d/a.txt"), s.at("d/b.txt"),
                                                         s.at("d/c.txt")};
                     },
                     [](const Scene& s, bool ok) {
                         expectOldOrNew(s, "d/a.txt", ok, false);
                         expectOldOrNew(s, "d/b.txt", ok, false);
                         expectOldOrNew(s, "d/c.txt", ok, false, true);
                     },
                     [](const Scene& s) {
                         return std::map<std::string, std::string>{{"a.txt", s.fresh}, {"b.txt", s.fresh}, {"c.txt", s.fresh}};
                     },
                     "d", true, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"copy",
                     [](const Scene& s) {
                         writeAll(s.at("in/s.bin"), s.fresh);
                         writeAll(s.at("d/t.txt"), s.old);
                     },
                     [](const Scene& s) { return std::vector<std::string>{"copy", s.at("in/s.bin"), s.at("d/t.txt")}; },
                     [](const Scene& s, bool ok) {
                         expectOldOrNew(s, "d/t.txt", ok, false);
                         expectOldOrNew(s, "in/s.bin", true, false);
                     },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"move", [](const Scene& s) { writeAll(s.at("in/s.bin"), s.fresh); },
                     [](const Scene& s) { return std::vector<std::string>{"move", s.at("in/s.bin"), s.at("d/t.txt")}; },
                     [](const Scene& s, bool ok) {
                         const bool source = fs::exists(fs::symlink_status(s.root / "in/s.bin"));
                         const bool target = fs::exists(fs::symlink_status(s.root / "d/t.txt"));
                         EXPECT_NE(source, target) << "the file is at " << (source ? "both places" : "neither place");
                         EXPECT_TRUE(!ok || (target && !source));
                         expectOldOrNew(s, source ? "in/s.bin" : "d/t.txt", true, false);
                     },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"rename over",
                     [](const Scene& s) {
                         writeAll(s.at("in/s.bin"), s.fresh);
                         writeAll(s.at("d/t.txt"), s.old);
                     },
                     [](const Scene& s) { return std::vector<std::string>{"renameOver", s.at("in/s.bin"), s.at("d/t.txt")}; },
                     renamedOver("in/s.bin"),
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}, {}, {}, nullptr});
    // After such a kill the next rename puts the file replaced back.
    table.back().settledCheck = [](const Scene& s, const std::map<std::string, std::string>& left) {
        EXPECT_TRUE(left == (std::map<std::string, std::string>{{"t.txt", s.fresh}})
                    || left == (std::map<std::string, std::string>{{"t.txt", s.old}}));
    };
    // A failed save or copy (not killed) leaves the target whole and
    // nothing beside it, right away: only where a second strike hit the
    // removal of its temporary file does that file stay, for the next save
    // into the folder to take (which the settled state checks), and only
    // where it hit the putting back of the file replaced after the folder
    // could not be flushed does the new file stand at the target, as the
    // reason then says.
    const auto nothingBeside = [](const char* target, bool existed) {
        return [target, existed](const Scene& s, const std::string& output, bool takeBackStruck) {
            std::string bytes;
            if (takeBackStruck && output.find("the new file stands at") != std::string::npos
                && readAll(s.root / "d" / target, bytes) && bytes == s.fresh)
                return;
            std::map<std::string, std::string> left = snapshot(s.root / "d");
            for (auto entry = left.begin(); entry != left.end();) {
                const bool doorFile = entry->first.find(".kestrune-save-") != std::string::npos
                                      || entry->first.find(".kestrune-swap-") != std::string::npos;
                entry = takeBackStruck && doorFile ? left.erase(entry) : std::next(entry);
            }
            std::map<std::string, std::string> expected;
            if (existed)
                expected[target] = s.old;
            EXPECT_EQ(left, expected) << "a failed save left beside its target\n" << shown(left) << "it answered " << output;
        };
    };
    for (Case& c : table) {
        if (std::string(c.name) == "save" || std::string(c.name) == "copy")
            c.failed = nothingBeside("t.txt", true);
        else if (std::string(c.name) == "save new")
            c.failed = nothingBeside("t.txt", false);
    }
    table.push_back({"add a name", [](const Scene& s) { writeAll(s.at("d/t.txt"), s.fresh); },
                     [](const Scene& s) { return std::vector<std::string>{"addName", s.at("d/t.txt"), s.at("d/u.txt")}; },
                     [](const Scene& s, bool ok) {
                         expectOldOrNew(s, "d/t.txt", true, false);
                         expectOldOrNew(s, "d/u.txt", ok, false, true);
                     },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}, {"u.txt", s.fresh}}; },
                     "d", true, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"remove", [](const Scene& s) { writeAll(s.at("d/t.txt"), s.fresh); },
                     [](const Scene& s) { return std::vector<std::string>{"remove", s.at("d/t.txt")}; },
                     [](const Scene& s, bool ok) {
                         EXPECT_TRUE(!ok || !fs::exists(fs::symlink_status(s.root / "d/t.txt")));
                         expectOldOrNew(s, "d/t.txt", true, true);
                     },
                     [](const Scene&) { return std::map<std::string, std::string>{}; }, "d", false, nullptr, {}, {}, {}, {}, nullptr});
    // A journal made at its path (what stood there goes first) holding its
    // header and a record: the whole of both once it answered true; one
    // killed leaves what stood there, nothing, or the start of both (a
    // journal's last record may be cut short); one that failed, the start
    // of the header at most: a record that failed is cut back.
    const std::string journalHeader = "journal header:";
    const auto journalHolds = [](const Scene& s, std::string& bytes) {
        return readAll(s.root / "d/j.txt", bytes) && fs::is_regular_file(s.root / "d/j.txt");
    };
    Case journal{"journal", [](const Scene& s) { writeAll(s.at("d/j.txt"), s.old); },
                 [journalHeader](const Scene& s) {
                     return std::vector<std::string>{"journal", s.at("d/j.txt"), journalHeader, s.fresh};
                 },
                 [journalHeader, journalHolds](const Scene& s, bool ok) {
                     std::string bytes;
                     const bool there = journalHolds(s, bytes);
                     const std::string whole = journalHeader + s.fresh;
                     if (ok)
                         EXPECT_TRUE(there && bytes == whole) << "the journal holds " << bytes.size() << " bytes";
                     else
                         EXPECT_TRUE(!there || bytes == s.old || whole.compare(0, bytes.size(), bytes) == 0)
                             << "a journal cut short holds " << bytes.size() << " bytes";
                 },
                 [journalHeader](const Scene& s) {
                     return std::map<std::string, std::string>{{"j.txt", journalHeader + s.fresh}};
                 },
                 "d", false, nullptr, {}, {}, {}, {}, nullptr};
    journal.failed = [journalHeader, journalHolds](const Scene& s, const std::string& output, bool takeBackStruck) {
        std::string bytes;
        const std::string kept = takeBackStruck ? journalHeader + s.fresh : journalHeader;
        EXPECT_TRUE(!journalHolds(s, bytes) || bytes == s.old || kept.compare(0, bytes.size(), bytes) == 0)
            << "a failed journal holds " << bytes.size() << " bytes: " << output;
    };
    table.push_back(journal);
    table.push_back({"tree copy",
                     [](const Scene& s) {
                         makeTree(s, "in/tree", s.fresh);
                         fs::create_directories(s.root / "d/out/sub");
                         writeAll(s.at("d/out/a.txt"), s.old);
                         writeAll(s.at("d/out/sub/b.txt"), s.old);
                     },
                     [](const Scene& s) { return std::vector<std::string>{"treeCopy", s.at("in/tree"), s.at("d/out")}; },
                     [](const Scene& s, bool ok) {
                         expectOldOrNew(s, "d/out/a.txt", ok, false);
                         expectOldOrNew(s, "d/out/sub/b.txt", ok, false);
                         expectOldOrNew(s, "d/out/sub/deeper/c.txt", ok, !ok, true);
                         EXPECT_EQ(snapshot(s.root / "in"), treeEntries("tree", s.fresh)) << "the source changed";
                     },
                     [](const Scene& s) { return treeEntries("out", s.fresh); }, "d/out/sub", false, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"tree removal",
                     [](const Scene& s) {
                         makeTree(s, "d/tree", s.fresh);
                         fs::create_symlink(s.root / "elsewhere", s.root / "d/tree/sub/link");
                     },
                     [](const Scene& s) { return std::vector<std::string>{"treeRemove", s.at("d/tree")}; },
                     [](const Scene& s, bool ok) {
                         EXPECT_TRUE(!ok || !fs::exists(fs::symlink_status(s.root / "d/tree")));
                         for (const auto& [name, bytes] : snapshot(s.root / "d"))
                             EXPECT_TRUE(bytes == "/" || bytes == s.fresh || bytes.rfind("-> ", 0) == 0) << name << " is damaged";
                     },
                     [](const Scene&) { return std::map<std::string, std::string>{}; }, "d/tree/sub", false, nullptr, {}, {}, {}, {}, nullptr});
    // A tree copy that stopped at its failure took back what it made (the
    // file it put where nothing was, the folder it made for it) and left
    // none of its temporary files; a file it replaced may hold the new
    // contents. Only where a second strike hit the take-back may more stay.
    const auto row = [&table](const char* name) -> Case& {
        return *std::find_if(table.begin(), table.end(), [name](const Case& c) { return std::string(c.name) == name; });
    };
    row("tree copy").failed = [](const Scene& s, const std::string& output, bool takeBackStruck) {
        if (takeBackStruck)
            return;
        const std::map<std::string, std::string> left = snapshot(s.root / "d");
        std::set<std::string> names;
        for (const auto& [name, bytes] : left)
            names.insert(name);
        EXPECT_EQ(names, (std::set<std::string>{"out", "out/a.txt", "out/sub", "out/sub/b.txt"}))
            << "a tree copy that failed left what it made\n" << shown(left) << "it answered " << output;
    };
    table.push_back({"tree listing", [](const Scene& s) { makeTree(s, "d/tree", s.fresh); },
                     [](const Scene& s) { return std::vector<std::string>{"treeList", s.at("d/tree")}; },
                     [](const Scene& s, bool) { EXPECT_EQ(snapshot(s.root / "d"), treeEntries("tree", s.fresh)); },
                     [](const Scene& s) { return treeEntries("tree", s.fresh); }, nullptr, false, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"lock", [](const Scene&) {},
                     [](const Scene& s) { return std::vector<std::string>{"lock", s.at("d/x.lock")}; },
                     [](const Scene&, bool) {},
                     [](const Scene&) { return std::map<std::string, std::string>{}; }, "d", true, nullptr, {}, {}, {}, {}, nullptr});
    // Depth and descriptors: trees deeper than the levels the walks keep
    // open, under a limit of open files far below their depth.
    const auto deepPath = [](const std::string& top, std::size_t depth) {
        std::string path = top;
        for (std::size_t i = 0; i < depth; ++i)
            path += "/l";
        return path;
    };
    const auto deepTree = [deepPath](const Scene& s, const std::string& top, const std::string& bytes) {
        fs::create_directories(s.root / deepPath(top, DeepTreeDepth));
        writeAll(s.root / deepPath(top, DeepTreeDepth) / "bottom.txt", bytes);
        writeAll(s.root / top / "top.txt", bytes);
    };
    const auto deepEntries = [](const std::string& top, const std::string& bytes) {
        std::map<std::string, std::string> entries{{top, "/"}, {top + "/top.txt", bytes}};
        std::string path = top;
        for (std::size_t i = 0; i < DeepTreeDepth; ++i) {
            path += "/l";
            entries[path] = "/";
        }
        entries[path + "/bottom.txt"] = bytes;
        return entries;
    };
    const std::string limit = std::to_string(DeepTreeOpenFiles);
    Case deepCopy{"deep tree copy under few descriptors", [deepTree](const Scene& s) { deepTree(s, "in/deep", s.fresh); },
                  [limit](const Scene& s) { return std::vector<std::string>{"limited", limit, "treeCopy", s.at("in/deep"), s.at("d/deep")}; },
                  [deepPath](const Scene& s, bool ok) {
                      expectOldOrNew(s, deepPath("d/deep", DeepTreeDepth) + "/bottom.txt", ok, !ok, true);
                      expectOldOrNew(s, "d/deep/top.txt", ok, !ok, true);
                  },
                  [deepEntries](const Scene& s) { return deepEntries("deep", s.fresh); },
                  nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    deepCopy.sparse = 11;
    table.push_back(deepCopy);
    Case deepRemoval{"deep tree removal under few descriptors", [deepTree](const Scene& s) { deepTree(s, "d/deep", s.fresh); },
                     [limit](const Scene& s) { return std::vector<std::string>{"limited", limit, "treeRemove", s.at("d/deep")}; },
                     [](const Scene& s, bool ok) {
                         EXPECT_TRUE(!ok || !fs::exists(fs::symlink_status(s.root / "d/deep")));
                         for (const auto& [name, bytes] : snapshot(s.root / "d"))
                             EXPECT_TRUE(bytes == "/" || bytes == s.fresh) << name << " is damaged";
                     },
                     [](const Scene&) { return std::map<std::string, std::string>{}; },
                     nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    deepRemoval.sparse = 7;
    table.push_back(deepRemoval);
    // Moves across file systems: in/ of the other file system to d/, and
    // back. Killed between the copy and the removal of the source, the
    // file is whole at both places.
    const auto movedAcross = [](const Scene& s, const fs::path& source, const fs::path& target, bool ok) {
        const bool atSource = fs::exists(fs::symlink_status(source));
        const bool atTarget = fs::exists(fs::symlink_status(target));
        EXPECT_TRUE(atSource || atTarget) << "the file is at neither place";
        EXPECT_TRUE(!ok || (atTarget && !atSource)) << "moved, the file is not at the target alone";
        for (const fs::path& place : {source, target}) {
            std::string bytes;
            if (fs::exists(fs::symlink_status(place))) {
                EXPECT_TRUE(readAll(place, bytes) && bytes == s.fresh) << place << " does not hold the file whole";
            }
        }
    };
    Case moveIn{"move across file systems", [](const Scene& s) { writeAll(s.other / "s.bin", s.fresh); },
                [](const Scene& s) { return std::vector<std::string>{"move", (s.other / "s.bin").string(), s.at("d/t.txt")}; },
                [movedAcross](const Scene& s, bool ok) { movedAcross(s, s.other / "s.bin", s.root / "d/t.txt", ok); },
                [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {},
                {}, {}, nullptr};
    moveIn.acrossFileSystems = true;
    table.push_back(moveIn);
    Case moveOut{"move out across file systems", [](const Scene& s) { writeAll(s.at("d/s.bin"), s.fresh); },
                 [](const Scene& s) { return std::vector<std::string>{"move", s.at("d/s.bin"), (s.other / "t.txt").string()}; },
                 [movedAcross](const Scene& s, bool ok) { movedAcross(s, s.root / "d/s.bin", s.other / "t.txt", ok); },
                 {}, "d", false, nullptr, {}, {}, {}, {}, nullptr};
    moveOut.acrossFileSystems = true;
    // Moved again, the source goes (or stays beside the file moved when a
    // kill left both).
    moveOut.settledCheck = [](const Scene& s, const std::map<std::string, std::string>& left) {
        std::string bytes;
        EXPECT_TRUE(readAll(s.other / "t.txt", bytes) && bytes == s.fresh) << "the file moved is not whole";
        EXPECT_TRUE(left.empty() || left == (std::map<std::string, std::string>{{"s.bin", s.fresh}}));
    };
    table.push_back(moveOut);
    // Two on one target: the second operation starts on another thread or
    // in another process at each step of the first.
    const auto pair = [](const char* name, std::function<void(const Scene&)> setup,
                         std::function<std::vector<std::string>(const Scene&)> first,
                         std::function<std::vector<std::string>(const Scene&)> second,
                         std::function<void(const Scene&, bool, const RivalOutcome&)> check,
                         std::function<std::map<std::string, std::string>(const Scene&)> settled) {
        Case c{name, std::move(setup), std::move(first), [](const Scene&, bool) {}, std::move(settled), nullptr, false,
               nullptr, {}, {}, {}, {}, nullptr};
        c.rival = std::move(second);
        c.pairStruck = std::move(check);
        return c;
    };
    /// The file holds one of the versions that may be there.
    const auto expectOneOf = [](const Scene& s, const std::string& relative, const std::set<std::string>& versions,
                                bool absentOk) {
        std::string bytes;
        if (!readAll(s.root / relative, bytes) || !fs::is_regular_file(s.root / relative)) {
            EXPECT_TRUE(absentOk) << relative << " is gone";
            return;
        }
        EXPECT_TRUE(versions.count(bytes) == 1) << relative << " holds no version whole (" << bytes.size() << " bytes)";
    };
    table.push_back(pair(
        "two saves", [](const Scene& s) { writeAll(s.at("d/t.txt"), s.old); },
        [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/t.txt"), s.payload.string()}; },
        [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/t.txt"), s.rivalPayload.string()}; },
        [expectOneOf](const Scene& s, bool ok, const RivalOutcome& rival) {
            // A save that answered true put its file there; the other may
            // have replaced it since only when it answered true too.
            std::set<std::string> versions;
            if (ok)
                versions.insert(s.fresh);
            if (rival.ok)
                versions.insert(s.rivalFresh);
            if (versions.empty())
                versions.insert(s.old);
            expectOneOf(s, "d/t.txt", versions, false);
            // A save begun once the first had found its target (the
            // first's last opening comes after that look): the first never
            // puts its file over the rival's, which either came after its
            // placing or made its commit fail.
            if (ok && rival.ok && rival.startedAfter) {
                std::string bytes;
                EXPECT_TRUE(readAll(s.root / "d/t.txt", bytes) && bytes == s.rivalFresh)
                    << "the first save replaced a file saved at its target after it had begun";
            }
        },
        [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }));
    table.back().mustWaitAfter = "openat";
    table.push_back(pair(
        "a save and a tree copy",
        [](const Scene& s) {
            makeTree(s, "in/tree", s.fresh);
            fs::create_directories(s.root / "d/out/sub");
            writeAll(s.at("d/out/a.txt"), s.old);
            writeAll(s.at("d/out/sub/b.txt"), s.old);
        },
        [](const Scene& s) { return std::vector<std::string>{"treeCopy", s.at("in/tree"), s.at("d/out")}; },
        [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/out/sub/b.txt"), s.rivalPayload.string()}; },
        [expectOneOf](const Scene& s, bool ok, const RivalOutcome& rival) {
            expectOldOrNew(s, "d/out/a.txt", ok, false);
            expectOldOrNew(s, "d/out/sub/deeper/c.txt", ok, !ok, true);
            // A copy that stopped keeps what it replaced.
            std::set<std::string> versions{s.fresh};
            if (!ok)
                versions.insert(s.old);
            if (rival.ok)
                versions.insert(s.rivalFresh);
            if (ok && !rival.ok)
                versions = {s.fresh};
            expectOneOf(s, "d/out/sub/b.txt", versions, false);
            EXPECT_EQ(snapshot(s.root / "in"), treeEntries("tree", s.fresh)) << "the source changed";
        },
        [](const Scene& s) { return treeEntries("out", s.fresh); }));
    table.back().sparse = 2;
    table.push_back(pair(
        "a save and a removal", [](const Scene& s) { writeAll(s.at("d/t.txt"), s.old); },
        [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/t.txt"), s.payload.string()}; },
        [](const Scene& s) { return std::vector<std::string>{"remove", s.at("d/t.txt")}; },
        [expectOneOf](const Scene& s, bool ok, const RivalOutcome& rival) {
            // Removed, or the save's file, or (the save failing) the old.
            expectOneOf(s, "d/t.txt", {ok ? s.fresh : s.old}, rival.ok);
        },
        [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }));
    const auto lockPair = [pair](const char* name, const char* operation, mode_t mode, bool listedWhole) {
        Case c = pair(
            name,
            [mode](const Scene& s) {
                writeAll(s.at("d/t.txt"), s.fresh);
                fs::create_hard_link(s.root / "d/t.txt", s.root / "d/u.txt");
                ::chmod(s.at("d/t.txt").c_str(), mode);
            },
            [operation](const Scene& s) { return std::vector<std::string>{operation, s.at("d/.t.txt.lock"), s.at("d/t.txt")}; },
            [operation](const Scene& s) { return std::vector<std::string>{operation, s.at("d/.u.txt.lock"), s.at("d/u.txt")}; },
            [](const Scene&, bool ok, const RivalOutcome& rival) {
                EXPECT_TRUE(ok) << "the first did not take the lock";
                EXPECT_TRUE(!rival.ran || rival.ok) << "the second did not take the lock: " << rival.output;
                // Asked while the first held it, the lock is found held.
                EXPECT_TRUE(!rival.startedAfter || rival.waited) << "both held the lock at once";
            },
            [listedWhole](const Scene& s) {
                const std::string bytes = listedWhole ? s.fresh : std::string();
                return std::map<std::string, std::string>{{"t.txt", bytes}, {"u.txt", bytes}};
            });
        // From its last lock taken to the release, which lets go of the
        // file it guards first, then looks whether the lock file's name
        // still names the lock file (the step before its move aside).
        c.mustWaitAfter = "flock";
        c.mustWaitBefore = "renameat";
        return c;
    };
    table.push_back(lockPair("a lock taken through two names of a file", "lock", 0644, true));
    // The same, of a file this user may write but not read (the harness's
    // listing, where it may not read it either, finds it empty).
    table.push_back(lockPair("a lock taken through two names of a write-only file", "lockWriteOnly", 0200,
                             ::geteuid() == 0));
    // A file renamed onto the lock file's name by another program while the
    // lock is held stays, whenever it comes: the release removes only the
    // file it locked.
    Case renamedOnto = pair(
        "a file renamed onto a held lock file's name", [](const Scene& s) { writeAll(s.at("in/x.lock"), s.rivalFresh); },
        [](const Scene& s) { return std::vector<std::string>{"lock", s.at("d/x.lock")}; },
        [](const Scene& s) { return std::vector<std::string>{"outsiderRename", s.at("in/x.lock"), s.at("d/x.lock")}; },
        [](const Scene& s, bool ok, const RivalOutcome& rival) {
            EXPECT_TRUE(ok) << "the lock was not taken";
            std::string bytes;
            if (rival.ok && rival.startedAfter) {
                EXPECT_TRUE(readAll(s.root / "d/x.lock", bytes) && bytes == s.rivalFresh) << "the file renamed there is gone";
            }
        },
        [](const Scene&) { return std::map<std::string, std::string>{}; });
    // Once the lock file is locked and found at its name (the step after);
    // before, the file renamed there may become the lock file.
    renamedOnto.mustWaitAfter = "flock";
    renamedOnto.stepsAfter = 1;
    table.push_back(renamedOnto);
    // An export replacing an earlier one: struck anywhere, the next export
    // into the folder (here one that prepares and takes itself back) finds
    // one whole export, the earlier or the new, and nothing else of either.
    const auto exportNames = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"a.txt", "sub/b.txt"});
        return arguments;
    };
    Case exporting{"export",
                   [exportNames](const Scene& s) {
                       // Outside, a file of a name the export lists below
                       // the folder the strikes exchange: a removal or a
                       // move of the export's through the link would take it.
                       writeAll(s.at("elsewhere/b.txt"), s.outside);
                       writeAll(s.root.parent_path() / "old-payload", s.old);
                       s.runPlain(KESTRUNE_EXPORT_FAULT_RUN,
                                  exportNames({"export", s.at("d/exp"), (s.root.parent_path() / "old-payload").string()}));
                   },
                   [exportNames](const Scene& s) { return exportNames({"export", s.at("d/exp"), s.payload.string()}); },
                   [](const Scene& s, bool ok) {
                       if (ok) {
                           expectOldOrNew(s, "d/exp/a.txt", true, false);
                           expectOldOrNew(s, "d/exp/sub/b.txt", true, false);
                       }
                   },
                   {},
                   "d/exp/sub",
                   false,
                   nullptr,
                   {},
                   {},
                   {},
                   {},
                   nullptr};
    exporting.program = KESTRUNE_EXPORT_FAULT_RUN;
    exporting.next = [exportNames](const Scene& s) { return exportNames({"recover", s.at("d/exp")}); };
    exporting.settledCheck = [](const Scene& s, const std::map<std::string, std::string>& left) {
        std::string a;
        std::string b;
        const bool whole = readAll(s.root / "d/exp/a.txt", a) && readAll(s.root / "d/exp/sub/b.txt", b) && a == b
                           && (a == s.old || a == s.fresh);
        EXPECT_TRUE(whole) << "no whole export is left";
        std::set<std::string> names;
        for (const auto& [name, bytes] : left)
            names.insert(name);
        EXPECT_EQ(names, (std::set<std::string>{"exp", "exp/.kestrune-export", "exp/a.txt", "exp/sub", "exp/sub/b.txt"}));
    };
    // Failed, it left the earlier export whole in its place and nothing of
    // its own (no journal, no emptied folder of the earlier export, no
    // marker of its own), unless it said what it left for the next.
    exporting.failed = [](const Scene& s, const std::string& output, bool) {
        if (output.find(LeftForNext) != std::string::npos)
            return;
        const std::map<std::string, std::string> left = snapshot(s.root / "d/exp");
        std::set<std::string> names;
        for (const auto& [name, bytes] : left) {
            // A temporary file of a save of the export whose removal failed
            // (a second failing call) goes at the next save into its
            // folder, as the door promises; the check after the next run
            // sees it gone.
            if (name.find(".kestrune-save-") == std::string::npos)
                names.insert(name);
        }
        EXPECT_EQ(names, (std::set<std::string>{".kestrune-export", "a.txt", "sub", "sub/b.txt"}))
            << "a failed export that said nothing of what it leaves left\n" << shown(left) << "it answered " << output;
        EXPECT_TRUE(left.count("a.txt") && left.at("a.txt") == s.old && left.count("sub/b.txt")
                    && left.at("sub/b.txt") == s.old)
            << "a failed export left no whole earlier export\n" << shown(left) << "it answered " << output;
    };
    table.push_back(exporting);
    // The export folder's move of a link: the link is moved aside in its
    // folder, the file it names copied to the target, the link removed. A
    // failed move leaves the link at its name (or the copy made, the link
    // gone), never at the name it was moved aside to.
    Case linkMoved{"export folder's move of a link",
                   [](const Scene& s) {
                       writeAll(s.at("in/s.bin"), s.fresh);
                       fs::create_directories(s.root / "d");
                       fs::create_symlink(s.root / "in/s.bin", s.root / "d/l");
                   },
                   [](const Scene& s) { return std::vector<std::string>{"move-file", s.at("d/l"), s.at("d/t.txt")}; },
                   [](const Scene& s, bool ok) {
                       const bool link = fs::is_symlink(fs::symlink_status(s.root / "d/l"));
                       EXPECT_TRUE(!ok || !link) << "the link is still there";
                       EXPECT_TRUE(link || fs::is_regular_file(s.root / "d/t.txt")) << "neither the link nor its copy";
                   },
                   [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", false,
                   KESTRUNE_EXPORT_FAULT_RUN, {}, {}, {}, {}};
    linkMoved.failed = [](const Scene& s, const std::string& output, bool) {
        for (const auto& entry : fs::directory_iterator(s.root / "d"))
            EXPECT_EQ(entry.path().filename().string().find(".moving-"), std::string::npos)
                << "a failed move left the link aside at " << entry.path().filename() << "; it answered " << output;
    };
    linkMoved.swept = false;
    table.push_back(linkMoved);
    // Its move of a file: a failed move says that the target was taken only
    // while the file is still where it was.
    Case fileMoved = linkMoved;
    fileMoved.name = "export folder's move of a file";
    fileMoved.setup = [](const Scene& s) { writeAll(s.at("d/s.bin"), s.fresh); };
    fileMoved.arguments = [](const Scene& s) { return std::vector<std::string>{"move-file", s.at("d/s.bin"), s.at("d/t.txt")}; };
    fileMoved.struck = [](const Scene& s, bool ok) {
        const bool source = fs::exists(fs::symlink_status(s.root / "d/s.bin"));
        const bool target = fs::exists(fs::symlink_status(s.root / "d/t.txt"));
        EXPECT_NE(source, target) << "the file is at " << (source ? "both places" : "neither place");
        EXPECT_TRUE(!ok || (target && !source));
    };
    fileMoved.failed = [](const Scene& s, const std::string& output, bool) {
        if (output.find("exists already") != std::string::npos) {
            EXPECT_TRUE(fs::exists(fs::symlink_status(s.root / "d/s.bin")))
                << "a move that was done says its target was taken: " << output;
        }
    };
    table.push_back(fileMoved);
    // The export folder itself moved away between any two steps of an
    // export that commits or is taken back, a folder of the user's (with
    // files at the names the export writes, sets aside and marks) or a link
    // to it put at its name: nothing of what stands at the name is written
    // or taken, the folder moved away holds one whole export (the new one
    // only when the export answered true, the earlier one when it was taken
    // back), and where the folder comes back before the export ends, the
    // next export into it finds one whole export.
    for (const bool committing : {true, false}) {
        for (const bool withFolder : {false, true}) {
            Case moved = exporting;
            moved.failed = nullptr;
            moved.name = committing ? (withFolder ? "export with its folder exchanged for another folder"
                                                  : "export with its folder exchanged for a link")
                                    : (withFolder ? "export taken back with its folder exchanged for another folder"
                                                  : "export taken back with its folder exchanged for a link");
            const auto setup = exporting.setup;
            moved.setup = [setup](const Scene& s) {
                setup(s);
                for (const char* name : {"a.txt", "sub/b.txt", ".kestrune-export", ".kestrune-export-earlier/a.txt"}) {
                    fs::create_directories((s.root / "elsewhere" / name).parent_path());
                    writeAll(s.root / "elsewhere" / name, s.outside);
                }
            };
            moved.arguments = [exportNames, committing](const Scene& s) {
                return exportNames({committing ? "export" : "export-back", s.at("d/exp"), s.payload.string()});
            };
            moved.struck = [committing](const Scene& s, bool ok) {
                // Answered true, committed: the new export; taken back: the
                // earlier one, in its place again.
                for (const char* name : {"d/exp/a.txt", "d/exp/sub/b.txt"}) {
                    std::string bytes;
                    if (ok) {
                        EXPECT_TRUE(readAll(s.root / name, bytes) && bytes == (committing ? s.fresh : s.old))
                            << name << " holds " << bytes.size() << " bytes";
                    }
                }
            };
            moved.swapped = "d/exp";
            moved.swapWithFolder = withFolder;
            moved.onlyExchanges = true;
            moved.away = [exportNames, committing](const Scene& s, bool ok) {
                s.runPlain(KESTRUNE_EXPORT_FAULT_RUN, exportNames({"recover", s.at("d/exp.away")}));
                const std::map<std::string, std::string> held = snapshot(s.root / "d/exp.away");
                std::set<std::string> names;
                for (const auto& [name, bytes] : held)
                    names.insert(name);
                EXPECT_EQ(names, (std::set<std::string>{".kestrune-export", "a.txt", "sub", "sub/b.txt"}))
                    << "the folder moved away holds\n" << shown(held);
                const std::string& expected = ok && committing ? s.fresh : s.old;
                EXPECT_TRUE(held.count("a.txt") && held.at("a.txt") == expected && held.count("sub/b.txt")
                            && held.at("sub/b.txt") == expected)
                    << "the folder moved away holds no whole " << (ok && committing ? "new" : "earlier") << " export\n"
                    << shown(held);
            };
            // Every step is struck across the seeds, a share of them by each.
            moved.sparse = 6;
            table.push_back(moved);
        }
    }
    // (Last, so that the cases before it keep their parts of the test.)
    // A record appended to a log beside another process's (or thread's)
    // append that fails part way (past a limit of the file's size, as on a
    // full disk, a record of twice the limit): the failed one is cut back
    // to what it found and takes nothing of the record answered true,
    // whenever it comes; that one is in the log whole, once. (A thread's
    // limit is its process's: the first may then fail too, and leave
    // nothing.)
    const std::string earlierRecords = "earlier record\n";
    Case appending = pair(
        "an append beside another's append cut back", [earlierRecords](const Scene& s) {
            writeAll(s.at("d/log.txt"), earlierRecords);
        },
        [](const Scene& s) { return std::vector<std::string>{"append", s.at("d/log.txt"), s.old}; },
        [](const Scene& s) {
            return std::vector<std::string>{"appendPastLimit", s.at("d/log.txt"), std::to_string(2 * AppendLimit),
                                            std::to_string(AppendLimit)};
        },
        [earlierRecords](const Scene& s, bool ok, const RivalOutcome& rival) {
            EXPECT_FALSE(rival.ran && rival.ok) << "an append past the limit answered true";
            std::string log;
            ASSERT_TRUE(readAll(s.root / "d/log.txt", log)) << "the log is gone";
            EXPECT_EQ(log, earlierRecords + (ok ? s.old : std::string()))
                << "the log lost a record answered true, or kept a part of a failed one";
        },
        [](const Scene&) { return std::map<std::string, std::string>{}; });
    // Once settled, the log holds the earlier records and the record once
    // or twice (the next run appends it again).
    appending.settledCheck = [earlierRecords](const Scene& s, const std::map<std::string, std::string>& left) {
        const std::string log = left.count("log.txt") ? left.at("log.txt") : std::string();
        EXPECT_TRUE(log == earlierRecords + s.old || log == earlierRecords + s.old + s.old)
            << "the log holds " << log.size() << " bytes";
        EXPECT_EQ(left.size(), std::size_t(1)) << "more than the log in d/";
    };
    table.push_back(appending);
    // An append struck alone: the log holds the earlier records and the
    // record whole exactly when the append answered true; a failed one
    // leaves nothing of it (a caller that tries again writes it once),
    // unless its reason says the cut back failed too.
    Case append{"append", [earlierRecords](const Scene& s) { writeAll(s.at("d/log.txt"), earlierRecords); },
                [](const Scene& s) { return std::vector<std::string>{"append", s.at("d/log.txt"), s.old}; },
                [earlierRecords](const Scene& s, bool ok) {
                    std::string log;
                    ASSERT_TRUE(readAll(s.root / "d/log.txt", log)) << "the log is gone";
                    EXPECT_TRUE(log == earlierRecords + s.old || (!ok && log == earlierRecords))
                        << "the log holds " << log.size() << " bytes, the append answered " << ok;
                },
                [](const Scene&) { return std::map<std::string, std::string>{}; }, nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    append.settledCheck = appending.settledCheck;
    append.failed = [earlierRecords](const Scene& s, const std::string& output, bool) {
        std::string log;
        readAll(s.root / "d/log.txt", log);
        EXPECT_TRUE(log == earlierRecords || output.find("could not be cut back") != std::string::npos)
            << "a failed append left its record unsaid: " << output;
    };
    table.push_back(append);
    // A settings save: QSettings writes a private working copy given the
    // file's contents (in tmp/, whose calls are struck as well), and the
    // door saves what it wrote over the file. The file holds the old values
    // or the new, wherever the save is struck (the new ones only where the
    // door's commit put them), with its own mode; once the next save ran,
    // it holds the new value and the values it held besides, nothing of
    // the struck save is beside it, and the working folder of a killed
    // save is gone.
    const std::string oldSettings = "[General]\nk=old\nother=kept\n";
    const std::string newSettings = "[General]\nk=new\nother=kept\n";
    // Of its own mode, which the save keeps.
    const fs::perms settingsMode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    Case settingsSave{"settings save",
                      [oldSettings, settingsMode](const Scene& s) {
                          writeAll(s.at("d/s.ini"), oldSettings);
                          fs::permissions(s.at("d/s.ini"), settingsMode);
                          fs::create_directories(s.root / "tmp");
                      },
                      [](const Scene& s) {
                          return std::vector<std::string>{"settings", s.at("d/s.ini"), "new", s.at("tmp")};
                      },
                      [oldSettings, newSettings, settingsMode](const Scene& s, bool ok) {
                          std::string text;
                          ASSERT_TRUE(readAll(s.root / "d/s.ini", text)) << "the settings file is gone";
                          EXPECT_TRUE(text == newSettings || (!ok && text == oldSettings))
                              << "the settings file holds " << text << ", the save answered " << ok;
                          EXPECT_EQ(fs::status(s.root / "d/s.ini").permissions() & fs::perms::all, settingsMode)
                              << "the settings file lost its permissions";
                      },
                      [](const Scene&) { return std::map<std::string, std::string>{}; }, nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    settingsSave.settledCheck = [newSettings](const Scene& s, const std::map<std::string, std::string>& left) {
        EXPECT_TRUE(left == (std::map<std::string, std::string>{{"s.ini", newSettings}})) << "d/ holds\n" << shown(left);
        const std::map<std::string, std::string> working = snapshot(s.root / "tmp");
        EXPECT_TRUE(working.empty()) << "tmp/ holds\n" << shown(working);
    };
    table.push_back(settingsSave);
    // Folders made for a save that is not done, taken back: only what the
    // make made, only while empty, nothing outside d/ (whatever stands at
    // its name); a struck run may leave them, empty, for good.
    Case madeFolders{"folders made and taken back", [](const Scene& s) { writeAll(s.at("d/kept.txt"), s.old); },
                     [](const Scene& s) { return std::vector<std::string>{"madeFolders", s.at("d/new/deeper")}; },
                     [](const Scene& s, bool) { expectOldOrNew(s, "d/kept.txt", false, false); },
                     [](const Scene&) { return std::map<std::string, std::string>{}; }, "d", false, nullptr, {}, {}, {}, {}, nullptr};
    madeFolders.settledCheck = [](const Scene& s, const std::map<std::string, std::string>& left) {
        std::map<std::string, std::string> kept{{"kept.txt", s.old}};
        std::map<std::string, std::string> partly{{"kept.txt", s.old}, {"new", "/"}};
        std::map<std::string, std::string> alsoMade{{"kept.txt", s.old}, {"new", "/"}, {"new/deeper", "/"}};
        EXPECT_TRUE(left == kept || left == partly || left == alsoMade) << "d/ holds\n" << shown(left);
    };
    // Its steps are the walk from "/" down, twice.
    madeFolders.sparse = 3;
    table.push_back(madeFolders);
    // Folders made on the way of a call (for its own sake, for a move's
    // target, for a tree copy's destination and its folders): a call that
    // failed (not killed) took back what it made, each folder whose flush
    // into the one holding it failed among them, or its reason names what
    // stands of it (the deepest or the outermost; what lies on the way to
    // that or inside it stands with it). What was there before (`before`,
    // in d/) stays, and a temporary file of the door's goes at the next
    // save into its folder.
    const auto madeLeftIsNamed = [](std::set<std::string> before) {
        return [before](const Scene& s, const std::string& output, bool) {
            std::set<std::string> left;
            for (const auto& [name, bytes] : snapshot(s.root / "d"))
                if (!before.count(name) && name.find(".kestrune-") == std::string::npos)
                    left.insert(name);
            if (left.empty())
                return;
            static const std::regex stands("the (folder|file) '([^']*)' it made stands");
            std::smatch match;
            ASSERT_TRUE(std::regex_search(output, match, stands))
                << "a failed call left what it made and did not say so\n" << shown(snapshot(s.root / "d")) << "it answered " << output;
            const std::string named = fs::path(match[2].str()).lexically_relative(s.root / "d").string();
            for (const std::string& name : left)
                EXPECT_TRUE(name == named || named.rfind(name + "/", 0) == 0 || name.rfind(named + "/", 0) == 0)
                    << name << " stands, and the reason names " << named << ": " << output;
        };
    };
    Case madeBelow{"folders made below a held folder", [](const Scene& s) { writeAll(s.at("d/kept.txt"), s.old); },
                   [](const Scene& s) { return std::vector<std::string>{"makeFoldersBelow", s.at("d"), "new/deeper"}; },
                   [](const Scene& s, bool) { expectOldOrNew(s, "d/kept.txt", false, false); },
                   [](const Scene& s) {
                       return std::map<std::string, std::string>{{"kept.txt", s.old}, {"new", "/"}, {"new/deeper", "/"}};
                   },
                   nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    madeBelow.failed = madeLeftIsNamed({"kept.txt"});
    table.push_back(madeBelow);
    Case moveMaking{"a move into folders it makes", [](const Scene& s) { writeAll(s.at("in/s.bin"), s.fresh); },
                    [](const Scene& s) {
                        return std::vector<std::string>{"moveBelow", s.root.string(), "in/s.bin", "d/new/deeper/t.txt"};
                    },
                    [](const Scene& s, bool ok) {
                        const bool source = fs::exists(fs::symlink_status(s.root / "in/s.bin"));
                        const bool target = fs::exists(fs::symlink_status(s.root / "d/new/deeper/t.txt"));
                        EXPECT_NE(source, target) << "the file is at " << (source ? "both places" : "neither place");
                        EXPECT_TRUE(!ok || (target && !source));
                        expectOldOrNew(s, source ? "in/s.bin" : "d/new/deeper/t.txt", true, false);
                    },
                    [](const Scene& s) {
                        return std::map<std::string, std::string>{{"new", "/"}, {"new/deeper", "/"}, {"new/deeper/t.txt", s.fresh}};
                    },
                    nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    moveMaking.failed = madeLeftIsNamed({});
    table.push_back(moveMaking);
    Case treeMaking{"tree copy into folders it makes", [](const Scene& s) { makeTree(s, "in/tree", s.fresh); },
                    [](const Scene& s) { return std::vector<std::string>{"treeCopy", s.at("in/tree"), s.at("d/new/out")}; },
                    [](const Scene& s, bool ok) {
                        for (const char* file : {"d/new/out/a.txt", "d/new/out/sub/b.txt", "d/new/out/sub/deeper/c.txt"})
                            expectOldOrNew(s, file, ok, !ok, true);
                        EXPECT_EQ(snapshot(s.root / "in"), treeEntries("tree", s.fresh)) << "the source changed";
                    },
                    [](const Scene& s) {
                        std::map<std::string, std::string> entries = treeEntries("new/out", s.fresh);
                        entries["new"] = "/";
                        return entries;
                    },
                    nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    treeMaking.failed = madeLeftIsNamed({});
    table.push_back(treeMaking);
    // The other forms of the operations above (below a held folder, with a
    // call before placing): struck as the operation they are a form of and
    // checked alike, with no swap (the way below the held folder is opened
    // through no link, and what they do lies in the folder held).
    const auto formOf = [&table](const char* of, const char* name,
                                 std::function<std::vector<std::string>(const Scene&)> arguments) {
        Case c = *std::find_if(table.begin(), table.end(), [of](const Case& r) { return std::string(r.name) == of; });
        c.name = name;
        c.arguments = std::move(arguments);
        c.swapped = nullptr;
        c.mayLandElsewhere = false;
        return c;
    };
    table.push_back(formOf("copy", "copy with a call before placing", [](const Scene& s) {
        return std::vector<std::string>{"copyChecked", s.at("in/s.bin"), s.at("d/t.txt")};
    }));
    table.push_back(formOf("copy", "copy below a folder", [](const Scene& s) {
        return std::vector<std::string>{"copyBelow", s.at("in/s.bin"), s.root.string(), "d/t.txt"};
    }));
    table.push_back(formOf("remove", "remove below a folder", [](const Scene& s) {
        return std::vector<std::string>{"removeBelow", s.root.string(), "d/t.txt"};
    }));
    // In the held folder, between names of its own (the source beside the
    // target).
    Case renameIn = formOf("rename over", "rename over in a held folder", [](const Scene& s) {
        return std::vector<std::string>{"renameOverBelow", s.at("d"), "s.bin", "t.txt"};
    });
    renameIn.setup = [](const Scene& s) {
        writeAll(s.at("d/s.bin"), s.fresh);
        writeAll(s.at("d/t.txt"), s.old);
    };
    renameIn.struck = renamedOver("d/s.bin");
    table.push_back(renameIn);
    table.push_back(formOf("add a name", "add a name in a held folder", [](const Scene& s) {
        return std::vector<std::string>{"addNameBelow", s.at("d"), "t.txt", "u.txt"};
    }));
    table.push_back(formOf("tree removal", "tree removal below a held folder", [](const Scene& s) {
        return std::vector<std::string>{"treeRemoveBelow", s.at("d"), "tree"};
    }));
    table.push_back(formOf("tree removal", "tree removal of a held folder", [](const Scene& s) {
        return std::vector<std::string>{"treeRemoveHeld", s.at("d/tree")};
    }));
    // A save written out of order and given its permissions, beside one
    // finished and then discarded: the discarded save's target keeps its
    // old version whatever the strike, and nothing of it stays.
    Case inParts{"a save in parts beside one discarded",
                 [](const Scene& s) {
                     writeAll(s.at("d/t.txt"), s.old);
                     writeAll(s.at("d/u.txt"), s.old);
                 },
                 [](const Scene& s) {
                     return std::vector<std::string>{"saveInParts", s.at("d/t.txt"), s.at("d/u.txt"), s.payload.string()};
                 },
                 [](const Scene& s, bool ok) {
                     expectOldOrNew(s, "d/t.txt", ok, false);
                     std::string bytes;
                     EXPECT_TRUE(readAll(s.root / "d/u.txt", bytes) && bytes == s.old) << "the discarded save's target changed";
                 },
                 [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}, {"u.txt", s.old}}; },
                 nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    table.push_back(inParts);
    // Locks: one published held (made at a passing name, then renamed to
    // the lock file's), several taken together, and one whose holder ended
    // taken over; what is left once the next ran is the lock files that
    // stay by design.
    Case published{"a lock published held", [](const Scene&) {},
                   [](const Scene& s) { return std::vector<std::string>{"publishHeld", s.at("d/run.lock"), s.at("d/run.lock.new")}; },
                   [](const Scene&, bool) {},
                   [](const Scene&) { return std::map<std::string, std::string>{{"run.lock", ""}}; },
                   nullptr, false, nullptr, {}, {}, {}, {}, nullptr};
    // One killed part way leaves its file at the passing name, which fails
    // the next (the folder it marks is the killed holder's, swept whole).
    published.settledCheck = [](const Scene&, const std::map<std::string, std::string>& left) {
        EXPECT_TRUE(left == (std::map<std::string, std::string>{{"run.lock", ""}})
                    || left == (std::map<std::string, std::string>{{"run.lock.new", ""}}))
            << "d/ holds\n" << shown(left);
    };
    // A failed publishing leaves nothing.
    published.failed = [](const Scene& s, const std::string& output, bool takeBackStruck) {
        if (!takeBackStruck) {
            EXPECT_TRUE(snapshot(s.root / "d").empty()) << "a failed publishing left\n" << shown(snapshot(s.root / "d")) << output;
        }
    };
    table.push_back(published);
    table.push_back({"locks taken together", [](const Scene&) {},
                     [](const Scene& s) { return std::vector<std::string>{"lockTogether", s.at("d/a.lock"), s.at("d/b.lock")}; },
                     [](const Scene&, bool) {}, [](const Scene&) { return std::map<std::string, std::string>{}; }, nullptr,
                     false, nullptr, {}, {}, {}, {}, nullptr});
    table.push_back({"an abandoned lock taken over", [](const Scene& s) { writeAll(s.at("d/x.lock"), ""); },
                     [](const Scene& s) { return std::vector<std::string>{"takeAbandoned", s.at("d"), "x.lock"}; },
                     [](const Scene&, bool) {}, [](const Scene&) { return std::map<std::string, std::string>{{"x.lock", ""}}; },
                     nullptr, false, nullptr, {}, {}, {}, {}, nullptr});
    return table;
}

class DoorFaultHarness : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // In memory where the system has it: the door flushes every file
        // it writes to disk, which a disk makes the most of a run's time.
        std::string pattern = std::string(fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") + "/kestrune-door-faults-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_base = pattern.c_str();
        // Another file system for the moves across: the system's
        // temporary folder or the test's own, where either is not the
        // base's.
        struct stat base {};
        ::stat(m_base.c_str(), &base);
        for (const fs::path& candidate : {fs::temp_directory_path(), fs::current_path()}) {
            struct stat status {};
            std::string other = (candidate / "kestrune-door-faults-other-XXXXXX").string();
            if (::stat(candidate.c_str(), &status) == 0 && status.st_dev != base.st_dev && ::mkdtemp(other.data())) {
                m_other = other.c_str();
                break;
            }
        }
    }
    void TearDown() override
    {
        for (auto& [program, server] : m_servers) {
            if (server.requests)
                std::fclose(server.requests);
            if (server.answers)
                std::fclose(server.answers);
            int status = 0;
            if (server.pid > 0)
                ::waitpid(server.pid, &status, 0);
        }
        std::error_code error;
        fs::remove_all(m_base, error);
        if (!m_other.empty())
            fs::remove_all(m_other, error);
    }

    /// A runner started once with the shim preloaded, which forks a process
    /// for each run (see ForkServer.h).
    struct Server
    {
        pid_t pid = -1;
        FILE* requests = nullptr;
        FILE* answers = nullptr;
    };

    Server& serverOf(const char* program)
    {
        Server& server = m_servers[program];
        if (server.pid > 0)
            return server;
        std::vector<std::string> environment;
        for (char** entry = environ; *entry; ++entry) {
            const std::string text = *entry;
            if (text.rfind("KESTRUNE_FAULT_", 0) != 0 && text.rfind("KESTRUNE_NO_UNNAMED_FILES=", 0) != 0
                && text.rfind("LD_PRELOAD=", 0) != 0 && text.rfind("ASAN_OPTIONS=", 0) != 0)
                environment.push_back(text);
        }
        const char* asan = std::getenv("ASAN_OPTIONS");
        environment.push_back(std::string("ASAN_OPTIONS=") + (asan ? std::string(asan) + ":" : std::string())
                              + "verify_asan_link_order=0");
        environment.push_back(std::string("LD_PRELOAD=") + KESTRUNE_DOOR_FAULT_SHIM);
        std::vector<char*> envp;
        for (std::string& text : environment)
            envp.push_back(text.data());
        envp.push_back(nullptr);
        std::string path = program;
        std::string serve = "serve";
        char* argv[] = {path.data(), serve.data(), nullptr};
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return server;
        const pid_t child = ::fork();
        if (child == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::execve(argv[0], argv, envp.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        server.pid = child;
        server.requests = ::fdopen(in[1], "w");
        server.answers = ::fdopen(out[0], "r");
        return server;
    }

    /// The calls (their names, in turn) a plain run of the operation
    /// makes below the folder; the run's outcome in `plain`.
    std::vector<std::string> plainSteps(const std::vector<std::string>& arguments, const fs::path& folder, Outcome& plain,
                                        const char* program = nullptr)
    {
        const fs::path stepsFile = m_base / "plain-steps";
        plain = run(arguments, {{"KESTRUNE_FAULT_FOLDER", folder.string()}, {"KESTRUNE_FAULT_STEPS", stepsFile.string()}},
                    program);
        std::vector<std::string> names;
        std::ifstream in(stepsFile);
        for (std::string line; std::getline(in, line);)
            names.push_back(line);
        return names;
    }

    /// The operation run with its call `step` below the folder failing
    /// with the error.
    Outcome runFailingAt(const std::vector<std::string>& arguments, const fs::path& folder, std::size_t step, int error,
                         const char* program = nullptr)
    {
        return run(arguments,
                   {{"KESTRUNE_FAULT_FOLDER", folder.string()},
                    {"KESTRUNE_FAULT_AT", std::to_string(step)},
                    {"KESTRUNE_FAULT_STRIKE", "fail"},
                    {"KESTRUNE_FAULT_ERRNO", std::to_string(error)}},
                   program);
    }

    /// Runs the operation with the shim preloaded.
    Outcome run(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& settings,
                const char* program = nullptr)
    {
        Server& server = serverOf(program ? program : KESTRUNE_DOOR_FAULT_RUN);
        const fs::path output = m_base / "output";
        std::string request;
        for (const auto& [name, value] : settings)
            request += name + "=" + value + "\t";
        request += "--\t" + output.string();
        for (const std::string& argument : arguments)
            request += "\t" + argument;
        Outcome outcome;
        char line[64];
        if (!server.requests || std::fprintf(server.requests, "%s\n", request.c_str()) < 0 || std::fflush(server.requests) != 0
            || !std::fgets(line, sizeof line, server.answers)) {
            ADD_FAILURE() << "the runner " << (program ? program : KESTRUNE_DOOR_FAULT_RUN) << " ended";
            return outcome;
        }
        const int status = std::atoi(line);
        readAll(output, outcome.output);
        outcome.status = status;
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            outcome.ended = Outcome::Ended::Killed;
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 0 && outcome.output.rfind("ok\n", 0) == 0)
            outcome.ended = Outcome::Ended::Ok;
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
            outcome.ended = Outcome::Ended::Failed;
        else if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
            outcome.ended = Outcome::Ended::NoReason;
        return outcome;
    }

    Scene freshScene(const Case& c, const Shape& shape, unsigned seed)
    {
        Scene scene;
        scene.root = m_base / "scene";
        std::error_code error;
        fs::remove_all(scene.root, error);
        fs::create_directories(scene.root / "d");
        fs::create_directories(scene.root / "in");
        fs::create_directories(scene.root / "elsewhere");
        scene.old = "old version of seed " + std::to_string(seed);
        std::mt19937 random(seed * 7919u + 1);
        scene.fresh.resize(shape.newSize);
        for (char& byte : scene.fresh)
            byte = char('a' + random() % 26);
        scene.payload = m_base / "payload";
        writeAll(scene.payload, scene.fresh);
        scene.rivalFresh = "the rival's version of seed " + std::to_string(seed);
        scene.rivalPayload = m_base / "rival-payload";
        writeAll(scene.rivalPayload, scene.rivalFresh);
        writeAll(scene.root / "elsewhere" / "outside.txt", scene.outside);
        if (c.acrossFileSystems) {
            scene.other = m_other / "scene";
            fs::remove_all(scene.other, error);
            fs::create_directories(scene.other);
        }
        scene.runPlain = [this](const char* program, const std::vector<std::string>& arguments) {
            const Outcome outcome = run(arguments, {}, program);
            ASSERT_EQ(outcome.ended, Outcome::Ended::Ok) << "the setup failed: " << outcome.output;
        };
        c.setup(scene);
        return scene;
    }

    std::map<std::string, std::string> settings(const Scene& scene, const Shape& shape) const
    {
        std::map<std::string, std::string> values{
            {"KESTRUNE_FAULT_FOLDER", scene.root.string() + (scene.other.empty() ? std::string() : ":" + scene.other.string())}};
        if (shape.named)
            values["KESTRUNE_NO_UNNAMED_FILES"] = "1";
        return values;
    }

    /// The steps of the case's operation, run without a strike; checks the
    /// plain run too.
    std::vector<std::string> steps(const Case& c, const Shape& shape, unsigned seed)
    {
        const Scene scene = freshScene(c, shape, seed);
        std::map<std::string, std::string> values = settings(scene, shape);
        const fs::path file = m_base / "steps";
        values["KESTRUNE_FAULT_STEPS"] = file.string();
        const Outcome outcome = run(c.arguments(scene), values, c.program);
        EXPECT_EQ(outcome.ended, Outcome::Ended::Ok) << c.name << " without a fault: " << outcome.output;
        c.struck(scene, true);
        expectSettled(c, scene, std::string(c.name) + " without a fault");
        std::vector<std::string> names;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            names.push_back(line);
        return names;
    }

    /// Whether the swap of the case still stands (its link at the name).
    static bool swapStands(const Case& c, const Scene& scene)
    {
        if (c.swapped && c.swapWithFolder)
            return fs::exists(fs::symlink_status(scene.root / (std::string(c.swapped) + ".away")));
        return c.swapped && fs::is_symlink(fs::symlink_status(scene.root / c.swapped));
    }

    /// Checks what landed outside the named folder after a swap: nothing
    /// that was there (`before`) changed or went, and only whole new files
    /// of an operation that may land there; true when one landed.
    static bool checkElsewhere(const Case& c, const Scene& scene, const std::map<std::string, std::string>& before)
    {
        // Moved to the swapped name, while the swap stands, when the swap
        // puts the folder itself there.
        std::map<std::string, std::string> elsewhere =
            snapshot(c.swapWithFolder && swapStands(c, scene) ? scene.root / c.swapped : scene.root / "elsewhere");
        for (const auto& [name, bytes] : before) {
            const auto now = elsewhere.find(name);
            EXPECT_TRUE(now != elsewhere.end() && now->second == bytes) << "the file " << name << " outside was "
                                                                         << (now == elsewhere.end() ? "taken" : "written");
            if (now != elsewhere.end())
                elsewhere.erase(now);
        }
        for (const auto& [name, bytes] : elsewhere) {
            EXPECT_TRUE(c.mayLandElsewhere) << name << " was made outside; d/ holds\n" << shown(snapshot(scene.root / "d"));
            EXPECT_TRUE(bytes == scene.fresh) << name << " landed outside, not whole";
        }
        return !elsewhere.empty();
    }

    /// Runs the case's operation (seed 1's scene) once for each of its
    /// steps, the entry `swapped` (relative to the scene) exchanged right
    /// before that step for a link to `swapTo` (with `withFolder`, for
    /// `swapTo` itself), and checks each run that ended with an answer.
    void swapBeforeEachStep(const Case& c, const Shape& shape, const std::string& swapped, const std::string& swapTo,
                            bool withFolder, const std::function<void(const Scene&, const Outcome&)>& check)
    {
        const std::vector<std::string> names = steps(c, shape, 1);
        ASSERT_FALSE(names.empty()) << c.name;
        for (std::size_t at = 1; at <= names.size(); ++at) {
            const Scene scene = freshScene(c, shape, 1);
            SCOPED_TRACE(std::string(c.name) + " (" + c.arguments(scene).at(0) + "), swapped before step " + std::to_string(at)
                         + " (" + names[at - 1] + ")");
            std::map<std::string, std::string> values = settings(scene, shape);
            values["KESTRUNE_FAULT_AT"] = std::to_string(at);
            values["KESTRUNE_FAULT_STRIKE"] = "swap";
            values["KESTRUNE_FAULT_SWAP"] = scene.at(swapped);
            values["KESTRUNE_FAULT_SWAP_TO"] = scene.at(swapTo);
            if (withFolder)
                values["KESTRUNE_FAULT_SWAP_FOLDER"] = "1";
            const Outcome outcome = run(c.arguments(scene), values);
            ASSERT_TRUE(outcome.ended == Outcome::Ended::Ok || outcome.ended == Outcome::Ended::Failed) << outcome.output;
            check(scene, outcome);
        }
    }

    /// Strikes the case's operation at the step (a second strike at the
    /// step `thenAt`, where it is not 0; else at one the seed draws); true
    /// when every promise held.
    bool strike(const Case& c, const Shape& shape, unsigned seed, Strike how, std::size_t at,
                const std::vector<std::string>& names, std::size_t thenAt = 0)
    {
        const std::string stepName = names[at - 1];
        // A blink's link is taken back before a later step the seed draws
        // (none: it stays, as a swap).
        std::mt19937 drawn(seed * 1000003u + unsigned(at) * 31u + 7u);
        const std::size_t until = at < names.size() ? at + 1 + drawn() % (names.size() - at) : names.size() + 1;
        std::string where = std::string(c.name) + ", seed " + std::to_string(seed) + ", " + strikeName(how)
                            + " at step " + std::to_string(at) + " (" + stepName + ")";
        if (how == Strike::Blink)
            where += " until step " + std::to_string(until);
        const std::size_t drawnThen = at + 1 + drawn() % TakeBackSteps;
        const std::size_t then = thenAt != 0 ? thenAt : drawnThen;
        if (isFailThen(how))
            where += " then at step " + std::to_string(then);
        SCOPED_TRACE(where);
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const Scene scene = freshScene(c, shape, seed);
        std::map<std::string, std::string> values = settings(scene, shape);
        values["KESTRUNE_FAULT_AT"] = std::to_string(at);
        values["KESTRUNE_FAULT_STRIKE"] = isRival(how) ? "rival" : isFailThen(how) ? "fail" : strikeName(how);
        if (isFailThen(how)) {
            values["KESTRUNE_FAULT_THEN"] = how == Strike::FailThenKill ? "kill" : "fail";
            values["KESTRUNE_FAULT_THEN_AT"] = std::to_string(then);
        }
        values["KESTRUNE_FAULT_ERRNO"] = std::to_string(shape.error);
        if (how == Strike::Swap || how == Strike::Blink) {
            values["KESTRUNE_FAULT_SWAP"] = scene.at(c.swapped);
            values["KESTRUNE_FAULT_SWAP_TO"] = scene.at("elsewhere");
            values["KESTRUNE_FAULT_UNTIL"] = std::to_string(until);
            if (c.swapWithFolder)
                values["KESTRUNE_FAULT_SWAP_FOLDER"] = "1";
        }
        std::vector<std::string> arguments = c.arguments(scene);
        const fs::path rivalOutput = m_base / "rival-output";
        std::error_code ignored;
        fs::remove(rivalOutput, ignored);
        if (isRival(how)) {
            std::vector<std::string> pair{"pair", how == Strike::RivalThread ? "thread" : "process", rivalOutput.string()};
            pair.insert(pair.end(), arguments.begin(), arguments.end());
            pair.push_back("::");
            for (const std::string& argument : c.rival(scene))
                pair.push_back(argument);
            arguments = pair;
        }
        const std::map<std::string, std::string> elsewhereBefore = snapshot(scene.root / "elsewhere");
        const Outcome outcome = run(arguments, values, c.program);
        EXPECT_TRUE(outcome.ended == Outcome::Ended::Ok || outcome.ended == Outcome::Ended::Failed
                    || ((how == Strike::Kill || how == Strike::FailThenKill) && outcome.ended == Outcome::Ended::Killed))
            << "the run ended with status " << outcome.status << ": " << outcome.output;
        const bool ok = outcome.ended == Outcome::Ended::Ok;

        if (how == Strike::Swap || (how == Strike::Blink && swapStands(c, scene))) {
            // The exchanged entry now lies beside its name; nothing that
            // was outside is changed, and what lands there came whole.
            checkElsewhere(c, scene, elsewhereBefore);
            if (c.away)
                c.away(scene, ok);
        } else {
            bool landedElsewhere = false;
            if (how == Strike::Blink) {
                // Put back: the operation's answer holds for the names
                // as they are again, unless its file went outside through
                // the link while it stood (where it may: it then went
                // where its path led, and what it left is not looked at).
                landedElsewhere = checkElsewhere(c, scene, elsewhereBefore);
                // What the operation put in the link's place (a tree copy
                // replaces it by a folder) leaves the entry moved away
                // where it was: the interference's own, it goes.
                std::error_code error;
                fs::remove_all(scene.root / (std::string(c.swapped) + ".away"), error);
                if (landedElsewhere) {
                    const int failuresAfter = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
                    return failuresAfter == failuresBefore;
                }
            } else {
                EXPECT_EQ(snapshot(scene.root / "elsewhere"), elsewhereBefore) << "a file outside was written";
            }
            if (isRival(how)) {
                RivalOutcome rival;
                std::string text;
                rival.ran = readAll(rivalOutput, text);
                rival.output = text;
                rival.ok = text.rfind("ok\n", 0) == 0;
                rival.waited = text.find("\nwaited\n") != std::string::npos;
                EXPECT_TRUE(!rival.ran || rival.ok || text.rfind("failed\n", 0) == 0) << "the rival ended: " << text;
                EXPECT_TRUE(!rival.ran || rival.ok || text.size() > std::string("failed\n\n").size())
                    << "the rival failed without a reason";
                if (c.mustWaitAfter) {
                    std::size_t last = 0;
                    for (std::size_t i = 0; i < names.size(); ++i)
                        if (names[i] == c.mustWaitAfter)
                            last = i + 1;
                    std::size_t before = names.size();
                    for (std::size_t i = last; c.mustWaitBefore && i < names.size(); ++i)
                        if (names[i] == c.mustWaitBefore)
                            before = i - 1;
                    // The steps are counted from 1; the rival starts right
                    // before the step `at`.
                    rival.startedAfter = last > 0 && last + c.stepsAfter < at && at <= before;
                }
                SCOPED_TRACE("the first answered " + outcome.output + ", the rival " + text);
                c.pairStruck(scene, ok, rival);
            } else {
                c.struck(scene, ok && !landedElsewhere);
                // (Its own answer: a process that answered and then could
                // not end cleanly, as a leak check out of descriptors, is
                // no failed run.)
                if (c.failed && outcome.ended == Outcome::Ended::Failed && outcome.output.rfind("failed\n", 0) == 0
                    && (how == Strike::Fail || how == Strike::Limit || isFailThen(how))) {
                    SCOPED_TRACE("right after the failed run");
                    c.failed(scene, outcome.output, isFailThen(how));
                }
            }
            // The next operation, without a fault, leaves what it should
            // and nothing of the struck one.
            const Outcome again = run(c.next ? c.next(scene) : c.arguments(scene), settings(scene, shape), c.program);
            EXPECT_NE(again.ended, Outcome::Ended::NoReason) << again.output;
            expectSettled(c, scene, "after the next run (" + again.output + ")");
        }
        const int failuresAfter = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        return failuresAfter == failuresBefore;
    }

    fs::path m_base;
    /// A folder on another file system than m_base's; empty where none.
    fs::path m_other;
    std::map<std::string, Server> m_servers;
};

std::pair<unsigned, unsigned> seedRange()
{
    const char* text = std::getenv("KESTRUNE_DOOR_FAULT_SEEDS");
    unsigned first = 1;
    unsigned last = 1;
    if (text && *text) {
        const std::string range = text;
        const std::size_t dash = range.find('-');
        first = unsigned(std::stoul(range.substr(0, dash)));
        last = dash == std::string::npos ? first : unsigned(std::stoul(range.substr(dash + 1)));
    }
    return {first, last};
}

/// Struck runs take every `stride`-th step of an operation (each kind of
/// strike another share of them, the seed moving the shares), so that the
/// seeds of the tests cost what they may; scripts/door-faults.sh takes
/// every step (KESTRUNE_DOOR_FAULT_STRIDE=1).
std::size_t strideOf()
{
    const char* text = std::getenv("KESTRUNE_DOOR_FAULT_STRIDE");
    return text && *text ? std::max<std::size_t>(1, std::stoul(text)) : 2;
}

TEST_F(DoorFaultHarness, EveryOperationKeepsItsPromisesWhereverItIsStruck)
{
    const auto [first, last] = seedRange();
    const std::size_t stride = strideOf();
    const auto [part, parts] = TestSupport::testPart();
    std::size_t runs = 0;
    // The struck runs are dealt out to the parts one by one, so that a case
    // of many steps is shared among them too.
    std::size_t dealt = 0;
    std::set<unsigned> broken;
    for (unsigned seed = first; seed <= last; ++seed) {
        const Shape shape = shapeOf(seed);
        const char* only = std::getenv("KESTRUNE_DOOR_FAULT_CASE");
        const std::vector<Case> table = cases();
        for (std::size_t index = 0; index < table.size(); ++index) {
            const Case& c = table[index];
            if (only && *only && only != std::string(c.name))
                continue;
            if (!c.swept)
                continue;
            if (c.acrossFileSystems && m_other.empty()) {
                if (seed == first)
                    std::cout << "door faults: " << c.name << " skipped: no folder on another file system than "
                              << m_base << std::endl;
                continue;
            }
            const std::vector<std::string> names = steps(c, shape, seed);
            ASSERT_FALSE(names.empty()) << c.name << " made no call the shim counts";
            // One struck run alone, to look at it: "kind:step".
            const char* alone = std::getenv("KESTRUNE_DOOR_FAULT_RUN_ONLY");
            std::vector<Strike> strikes{Strike::RivalThread, Strike::RivalProcess};
            if (!c.rival) {
                strikes = {Strike::Kill, Strike::Fail, Strike::Limit, Strike::FailThenKill, Strike::FailThenFail};
                if (c.onlyExchanges)
                    strikes.clear();
                if (c.swapped)
                    strikes.insert(strikes.end(), {Strike::Swap, Strike::Blink});
            }
            for (std::size_t kind = 0; kind < strikes.size(); ++kind) {
                for (std::size_t at = 1; at <= names.size(); ++at) {
                    const std::string named = std::string(strikeName(strikes[kind])) + ":" + std::to_string(at);
                    // A failure then a second strike in its take-back:
                    // every fourth step of the others', across the seeds.
                    const std::size_t every = stride * c.sparse * (isFailThen(strikes[kind]) ? 4 : 1);
                    if (alone && *alone ? named != alone : (at + seed + kind) % every != 0)
                        continue;
                    if (dealt++ % parts != part)
                        continue;
                    ++runs;
                    if (!strike(c, shape, seed, strikes[kind], at, names))
                        broken.insert(seed);
                }
            }
        }
    }
    std::cout << "door faults: seeds " << first << "-" << last;
    if (parts > 1)
        std::cout << ", part " << part + 1 << "/" << parts;
    std::cout << ", " << runs << " struck runs" << std::endl;
    for (unsigned seed : broken)
        std::cout << "door faults: seed " << seed << " broke a promise" << std::endl;
}

// Struck runs that once left something of the export's own unsaid: a
// failing call, then a failing removal in what it starts to take it back.
// A few struck runs.
TEST_F(DoorFaultHarness, AnExportThatCannotRemoveWhatItMadeSaysSo)
{
    struct Row
    {
        const char* left;
        unsigned seed;
        std::size_t at;
    };
    const Row rows[] = {
        {"the door's temporary of the marker written", 801, 115},
        {"the emptied folder of the earlier export", 803, 137},
        {"the journal it began", 803, 77},
    };
    const std::vector<Case> table = cases();
    const auto row = std::find_if(table.begin(), table.end(), [](const Case& c) { return std::string(c.name) == "export"; });
    ASSERT_NE(row, table.end()) << "the table has no export";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.left);
        const Shape shape = shapeOf(r.seed);
        const std::vector<std::string> names = steps(*row, shape, r.seed);
        ASSERT_LE(r.at, names.size());
        EXPECT_TRUE(strike(*row, shape, r.seed, Strike::FailThenFail, r.at, names));
    }
}

// The flush of the folder after each commit of an export failing (the
// marker's commits among them, and the flushes of the folders it makes),
// alone and then with a second failing call at each step of what that
// failure starts, with a named and an unnamed temporary file: the export
// answers true only with the new export whole in place (an export that
// then prepares and takes itself back finds the new one); a failure
// leaves the earlier export whole, unless it says that a file of its own
// stands or that it left something for the next export; and the next
// export into the folder succeeds and leaves its own export whole, and
// nothing else.
TEST_F(DoorFaultHarness, AnExportWhoseFolderFlushFailsLeavesOneWholeExport)
{
    const std::vector<Case> table = cases();
    const auto row = std::find_if(table.begin(), table.end(), [](const Case& c) { return std::string(c.name) == "export"; });
    ASSERT_NE(row, table.end()) << "the table has no export";
    bool answeredTrue = false;
    std::string answer;
    Case c = *row;
    c.struck = [&](const Scene& s, bool ok) {
        row->struck(s, ok);
        answeredTrue = ok;
        answer.clear();
    };
    c.failed = [&](const Scene& s, const std::string& output, bool takeBackStruck) {
        answer = output;
        // Said: a file of the failed export's own stands (the door could
        // not take back a name it gave), or what it left for the next.
        if (output.find(" stands") == std::string::npos)
            row->failed(s, output, takeBackStruck);
    };
    const fs::path third = m_base / "third-payload";
    writeAll(third, "the next export's version");
    c.settledCheck = [&](const Scene& s, const std::map<std::string, std::string>& left) {
        row->settledCheck(s, left);
        std::string a;
        readAll(s.root / "d/exp/a.txt", a);
        if (answeredTrue) {
            EXPECT_EQ(a, s.fresh) << "the export answered true, and the next found the earlier export";
        } else if (answer.find(" stands") == std::string::npos && answer.find(LeftForNext) == std::string::npos) {
            EXPECT_EQ(a, s.old) << "the export failed saying nothing stands, and the next found its export";
        }
        s.runPlain(KESTRUNE_EXPORT_FAULT_RUN, {"export", s.at("d/exp"), third.string(), "a.txt", "sub/b.txt"});
        const std::map<std::string, std::string> next = snapshot(s.root / "d/exp");
        std::map<std::string, std::string> files;
        for (const auto& [name, bytes] : next)
            if (name != ".kestrune-export" && name != "sub")
                files.emplace(name, bytes);
        EXPECT_EQ(files, (std::map<std::string, std::string>{{"a.txt", "the next export's version"},
                                                             {"sub/b.txt", "the next export's version"}}))
            << "the next export left\n" << shown(next);
    };
    // The files copied, then saved from bytes (as the package file is);
    // the second failure within the half of the take-back steps where the
    // take-backs of an export's moves and marker run, each of the four
    // runs striking every other step (each step struck by both commands,
    // with one kind of file).
    std::size_t share = 0;
    for (const char* command : {"export", "export-written"}) {
        for (const bool named : {false, true}) {
            ++share;
            c.arguments = [command](const Scene& s) {
                return std::vector<std::string>{command, s.at("d/exp"), s.payload.string(), "a.txt", "sub/b.txt"};
            };
            unsigned seed = 1;
            while (shapeOf(seed).named != named)
                ++seed;
            const Shape shape = shapeOf(seed);
            SCOPED_TRACE(std::string(command) + ", seed " + std::to_string(seed));
            const std::vector<std::string> names = steps(c, shape, seed);
            std::vector<std::size_t> flushes;
            for (std::size_t step = 1; step <= names.size(); ++step)
                if (names[step - 1] == "fsync")
                    flushes.push_back(step);
            ASSERT_GE(flushes.size(), 3u) << "an export flushes its folder after its marker's commits and its files'";
            std::size_t broken = 0;
            for (const std::size_t at : flushes) {
                broken += strike(c, shape, seed, Strike::Fail, at, names) ? 0 : 1;
                for (std::size_t then = at + 1 + (at + share) % 2; then <= at + TakeBackSteps / 2; then += 2)
                    broken += strike(c, shape, seed, Strike::FailThenFail, at, names, then) ? 0 : 1;
            }
            EXPECT_EQ(broken, 0u) << (named ? "named" : "unnamed") << " temporary files";
        }
    }
}

// Struck runs that once lost a file, doubled a record or left files for
// good, struck again (a few runs): a tree copy
// whose look at a file of its destination failed took that file for one it
// put where nothing was, and a failure after it took it away with what the
// copy made; one that could not open a folder it had made left it; an append whose close failed after the record was written
// answered false, so that a caller trying again wrote it twice; a settings
// save whose QSettings write failed put an empty file in place and
// answered saved, one killed while QSettings wrote left the file's second
// names for good (and, had its write failed, the file cut short), and one
// whose first look at the file failed wrote the new value alone over the
// others; a lock's release whose look at its moved lock file failed left
// that file for good under a name of its process. Each row names its step by its call and the how
// many-th of them it is, so that steps that moved fail the row rather than
// passing it.
TEST_F(DoorFaultHarness, StrikesThatOnceLostOrLeftFilesKeepTheirPromises)
{
    struct Row
    {
        const char* name;
        unsigned seed;
        const char* call;
        /// Which of the steps of the call (1 for the first), 0 for the last.
        std::size_t nth;
        Strike how;
        /// For a second strike, how many steps after the first it comes (0:
        /// where the seed draws it).
        std::size_t thenAfter = 0;
    };
    const Row rows[] = {
        {"tree copy", 42002, "fstatat", 3, Strike::FailThenFail},
        // The folder a tree copy made (its only one), which it then could
        // not open under the limit of open files: the failed copy left it.
        {"tree copy", 1, "mkdirat", 0, Strike::Limit},
        {"append", 1, "close", 0, Strike::Fail},
        // QSettings' own write of its working copy (once of the file
        // itself), and the rename that puts it in place (seed 1 has named
        // temporary files).
        {"settings save", 1, "write", 2, Strike::Fail},
        {"settings save", 1, "rename", 1, Strike::Kill},
        {"settings save", 60004, "write", 2, Strike::FailThenKill},
        // The first look of the save (once QSettings' at the file, which
        // then read none).
        {"settings save", 60004, "access", 1, Strike::Fail},
        // The look at the lock file moved to its released name, then the
        // move back.
        {"lock", 60000, "fstatat", 3, Strike::FailThenFail},
        // The look at what came out of a copy's exchange over the file it
        // found, then the exchange back: the failed copy left the new file
        // at the target and the file it replaced beside it.
        {"copy", 49011, "fstatat", 4, Strike::FailThenFail},
        // The opening of the folder to flush once an earlier export's
        // file was moved aside, then the move's taking back: the failed
        // move left the file aside, where the export's taking back did
        // not look, and the next export found the earlier one torn.
        {"export", 54005, "openat", 44, Strike::FailThenFail, 1},
        // The opening of the folder to flush once the export folder moved a
        // link aside, then the move's taking back: the failed move left the
        // link aside, under a name nothing sweeps.
        {"export folder's move of a link", 131, "openat", 5, Strike::FailThenFail},
        // The same for its move of a file, which then said that the target
        // was taken, the file moved there.
        {"export folder's move of a file", 21, "open", 1, Strike::FailThenFail},
        // The flush of the folder once the file took its name (the file's
        // own is an fdatasync): the failed save leaves what stood there,
        // and nothing beside it.
        {"save", 1, "fsync", 0, Strike::Fail},
        {"save new", 1, "fsync", 0, Strike::Fail},
        {"rename over", 1, "fsync", 0, Strike::Fail},
        // The look at the folder a tree copy made above its destination
        // (the first it makes): the failed copy left it, unnamed.
        {"tree copy into folders it makes", 1, "fstatat", 4, Strike::Fail},
        // Out of descriptors from the opening of the folder above a held
        // folder whose tree is removed: the folder could be neither removed
        // nor looked at, and the removal answered true with it standing.
        {"tree removal of a held folder", 1, "openat", 0, Strike::Limit},
        // The look at the file a lock's publishing made (once after its
        // rename): the failed publishing left it at the passing name.
        {"a lock published held", 1, "fstat", 2, Strike::Fail},
    };
    const std::vector<Case> table = cases();
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + ", " + r.call + " " + std::to_string(r.nth));
        const auto row = std::find_if(table.begin(), table.end(), [&r](const Case& c) { return std::string(c.name) == r.name; });
        ASSERT_NE(row, table.end()) << "the table has no such row";
        const Shape shape = shapeOf(r.seed);
        const std::vector<std::string> names = steps(*row, shape, r.seed);
        std::vector<std::size_t> ofCall;
        for (std::size_t step = 1; step <= names.size(); ++step)
            if (names[step - 1] == r.call)
                ofCall.push_back(step);
        ASSERT_GE(ofCall.size(), std::max<std::size_t>(r.nth, 1)) << "too few steps of the call";
        const std::size_t at = r.nth == 0 ? ofCall.back() : ofCall[r.nth - 1];
        EXPECT_TRUE(strike(*row, shape, r.seed, r.how, at, names, r.thenAfter == 0 ? 0 : at + r.thenAfter));
    }
}

// A folder made on the way of a call is flushed into the one holding it
// before anything goes into it: that flush failing alone, or followed by
// a second failing call at each of the next steps (inside the take-back it
// starts), the failed call took the folder back, or its reason names what
// of it stands (each row's `failed` check). Of a make for the caller, a
// make below a held folder, a move into folders it makes and a tree copy
// making its destination, the folder above it and its folders.
TEST_F(DoorFaultHarness, AFolderMadeWhoseFlushFailsGoesOrItsReasonNamesIt)
{
    constexpr std::size_t secondStrikes = 10;
    const std::vector<Case> table = cases();
    std::size_t struck = 0;
    for (const char* name : {"folders made below a held folder", "a move into folders it makes",
                             "tree copy into folders it makes", "made folders left to the caller"}) {
        SCOPED_TRACE(name);
        Case c;
        if (std::string(name) == "made folders left to the caller") {
            // Folder::make alone: what it made stays the caller's, named in
            // its reason where it stands.
            c = *std::find_if(table.begin(), table.end(),
                              [](const Case& r) { return std::string(r.name) == "folders made below a held folder"; });
            c.name = name;
            c.arguments = [](const Scene& s) { return std::vector<std::string>{"makeFolder", s.at("d/new/deeper")}; };
        } else {
            const auto row = std::find_if(table.begin(), table.end(), [name](const Case& r) { return std::string(r.name) == name; });
            ASSERT_NE(row, table.end()) << "the table has no such row";
            c = *row;
        }
        const Shape shape = shapeOf(1);
        const std::vector<std::string> names = steps(c, shape, 1);
        std::size_t flushes = 0;
        for (std::size_t at = 1; at <= names.size(); ++at) {
            if (names[at - 1] != "fsync")
                continue;
            ++flushes;
            ++struck;
            EXPECT_TRUE(strike(c, shape, 1, Strike::Fail, at, names));
            for (std::size_t then = at + 1; then <= std::min(names.size(), at + secondStrikes); ++then) {
                ++struck;
                EXPECT_TRUE(strike(c, shape, 1, Strike::FailThenFail, at, names, then));
            }
        }
        EXPECT_GT(flushes, std::size_t(0)) << "no folder was flushed";
    }
    std::cout << "door faults: " << struck << " struck runs of made folders' flushes" << std::endl;
}

// A look that fails (a failing disk, no memory or descriptor left) tells
// nothing of what is there: struck at each of its looks and openings, with
// nothing moved, an operation says that it could not look, never that
// something moved, changed, was replaced or removed, is missing or is of
// another kind. The saves are more
// than the bound of descriptors finished files keep (a quarter of the
// limit of open files), so that the commits of the later ones look at
// their closed files and their targets, and open again a folder no
// finished file keeps held; the
// trees are copied, listed and removed; a file is saved through a link,
// moved and appended to.
TEST_F(DoorFaultHarness, AFailedLookIsNotTakenForAMoveOrAReplacement)
{
    const fs::path root = m_base / "looks";
    const fs::path payload = m_base / "looks-payload";
    writeAll(payload, "new contents");
    const auto at = [&root](const std::string& relative) { return (root / relative).string(); };
    struct Row
    {
        const char* name;
        std::function<void()> setup;
        std::vector<std::string> arguments;
        /// Checks what an operation that answered true did.
        std::function<void(const Outcome&)> whole;
    };
    std::vector<std::string> saves{"limited", "24", "saves", payload.string()};
    // The last ones go to a folder of their own, which no finished file
    // keeps held: their commits open it again.
    const auto saved = [](int i) { return std::string(i < 6 ? "d" : "e") + "/f" + std::to_string(i) + ".txt"; };
    for (int i = 0; i < 10; ++i)
        saves.push_back(at(saved(i)));
    const auto tree = [&] {
        fs::create_directories(root / "in/t/sub/deeper");
        writeAll(root / "in/t/a.txt", "a");
        writeAll(root / "in/t/sub/b.txt", "b");
        writeAll(root / "in/t/sub/deeper/c.txt", "c");
    };
    // An entry that could not be looked at is not passed over as missing.
    const auto copied = [&](const Outcome&) {
        for (const char* file : {"d/t/a.txt", "d/t/sub/b.txt", "d/t/sub/deeper/c.txt"})
            EXPECT_TRUE(fs::is_regular_file(root / file)) << file << " was not copied";
    };
    const auto listed = [](const Outcome& outcome) {
        for (const char* file : {"/a.txt\n", "/b.txt\n", "/c.txt\n"})
            EXPECT_NE(outcome.output.find(file), std::string::npos) << file << " was not listed: " << outcome.output;
    };
    const Row rows[] = {
        {"saves past the bound of finished files kept",
         [&] {
             // Half of them replace a file, half make one.
             for (int i = 0; i < 10; i += 2)
                 writeAll(root / saved(i), "old");
         },
         saves, [&](const Outcome&) {
             for (int i = 0; i < 10; ++i) {
                 std::string bytes;
                 EXPECT_TRUE(readAll(root / saved(i), bytes) && bytes == "new contents") << saved(i) << " was not saved";
             }
         }},
        {"tree copy", tree, {"treeCopy", at("in/t"), at("d/t")}, copied},
        {"tree copy over a tree", [&] {
             tree();
             fs::create_directories(root / "d/t/sub");
             writeAll(root / "d/t/sub/b.txt", "old");
         }, {"treeCopy", at("in/t"), at("d/t")}, copied},
        {"tree listing", tree, {"treeList", at("in/t")}, listed},
        {"tree removal", tree, {"treeRemove", at("in/t")}, [&](const Outcome&) {
             EXPECT_FALSE(fs::exists(fs::symlink_status(root / "in/t"))) << "the tree is still there";
         }},
        {"save through a link", [&] {
             writeAll(root / "d/real.txt", "old");
             fs::create_symlink("real.txt", root / "d/link.txt");
         }, {"save", at("d/link.txt"), payload.string()}, [&](const Outcome&) {
             std::string bytes;
             EXPECT_TRUE(readAll(root / "d/real.txt", bytes) && bytes == "new contents") << "the file linked was not saved";
         }},
        // (The target's name says nothing the reasons are checked for.)
        {"move", [&] { writeAll(root / "in-file.txt", "moved"); }, {"move", at("in-file.txt"), at("d/placed.txt")},
         [&](const Outcome&) { EXPECT_TRUE(fs::is_regular_file(root / "d/placed.txt")) << "nothing was moved"; }},
        {"append", [&] { writeAll(root / "d/log.txt", "first\n"); }, {"append", at("d/log.txt"), "second"},
         [&](const Outcome&) {
             std::string bytes;
             EXPECT_TRUE(readAll(root / "d/log.txt", bytes) && bytes == "first\nsecond") << bytes;
         }},
    };
    const std::set<std::string> looks{"stat", "lstat", "stat64", "lstat64", "fstat", "fstat64", "fstatat", "fstatat64",
                                      "statx", "open", "open64", "openat", "openat64"};
    const auto fresh = [&](const Row& r) {
        std::error_code error;
        fs::remove_all(root, error);
        fs::create_directories(root / "d");
        fs::create_directories(root / "e");
        r.setup();
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fresh(r);
        Outcome plain;
        const std::vector<std::string> names = plainSteps(r.arguments, root, plain);
        ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
        std::size_t struck = 0;
        for (const int error : {EIO, ENOMEM}) {
            for (std::size_t step = 1; step <= names.size(); ++step) {
                if (!looks.count(names[step - 1]))
                    continue;
                SCOPED_TRACE("error " + std::to_string(error) + " at step " + std::to_string(step) + " (" + names[step - 1] + ")");
                fresh(r);
                const Outcome outcome = runFailingAt(r.arguments, root, step, error);
                ++struck;
                ASSERT_TRUE(outcome.ended == Outcome::Ended::Ok || outcome.ended == Outcome::Ended::Failed) << outcome.output;
                for (const char* claim : {"moved", "changed while", "replaced", "removed or", "made by another", "not a regular file",
                                          "not a folder", "does not exist"})
                    EXPECT_EQ(outcome.output.find(claim), std::string::npos) << outcome.output;
                if (outcome.ended == Outcome::Ended::Ok)
                    r.whole(outcome);
            }
        }
        EXPECT_GT(struck, std::size_t(0)) << "no look was struck";
    }
}

// A move across file systems copies the file and removes the source only
// while its name still names the file copied, unchanged: a look at the
// source that fails there (struck with EIO and ENOMEM at each look of the
// move) says that it could not look, never that the source changed, and
// leaves the source whole where it was and no copy at the target (or says
// that its copy stands there).
TEST_F(DoorFaultHarness, AMoveAcrossFileSystemsWhoseLookAtItsSourceFailsSaysSo)
{
    if (m_other.empty())
        GTEST_SKIP() << "no folder on another file system than " << m_base;
    const fs::path root = m_base / "across";
    const fs::path source = m_other / "across" / "s.bin";
    const fs::path target = root / "t.txt";
    const std::string bytes = "moved across";
    const auto fresh = [&] {
        std::error_code error;
        fs::remove_all(root, error);
        fs::remove_all(source.parent_path(), error);
        fs::create_directories(root);
        fs::create_directories(source.parent_path());
        writeAll(source, bytes);
    };
    const std::vector<std::string> arguments{"move", source.string(), target.string()};
    const std::string folders = root.string() + ":" + source.parent_path().string();
    fresh();
    const fs::path stepsFile = m_base / "across-steps";
    const Outcome plain = run(arguments, {{"KESTRUNE_FAULT_FOLDER", folders}, {"KESTRUNE_FAULT_STEPS", stepsFile.string()}});
    ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
    std::vector<std::string> names;
    std::ifstream in(stepsFile);
    for (std::string line; std::getline(in, line);)
        names.push_back(line);
    const std::set<std::string> looks{"stat", "lstat", "fstat", "fstatat", "statx"};
    std::size_t sourceLooks = 0;
    for (const int error : {EIO, ENOMEM}) {
        for (std::size_t step = 1; step <= names.size(); ++step) {
            if (!looks.count(names[step - 1]))
                continue;
            SCOPED_TRACE("error " + std::to_string(error) + " at step " + std::to_string(step) + " (" + names[step - 1] + ")");
            fresh();
            const Outcome outcome = run(arguments, {{"KESTRUNE_FAULT_FOLDER", folders},
                                                    {"KESTRUNE_FAULT_AT", std::to_string(step)},
                                                    {"KESTRUNE_FAULT_STRIKE", "fail"},
                                                    {"KESTRUNE_FAULT_ERRNO", std::to_string(error)}});
            ASSERT_TRUE(outcome.ended == Outcome::Ended::Ok || outcome.ended == Outcome::Ended::Failed) << outcome.output;
            EXPECT_EQ(outcome.output.find("changed while"), std::string::npos) << outcome.output;
            std::string there;
            if (outcome.ended == Outcome::Ended::Ok) {
                EXPECT_TRUE(readAll(target, there) && there == bytes && !fs::exists(fs::symlink_status(source))) << outcome.output;
                continue;
            }
            EXPECT_TRUE(readAll(source, there) && there == bytes) << "the source is not whole where it was: " << outcome.output;
            EXPECT_TRUE(!fs::exists(fs::symlink_status(target)) || outcome.output.find("its copy stands at") != std::string::npos)
                << "a copy stands at the target unsaid: " << outcome.output;
            if (outcome.output.find("cannot look at '" + source.string() + "'") == std::string::npos)
                continue;
            ++sourceLooks;
            // The copy made, its take-back struck too: a copy that stays is
            // named.
            for (std::size_t then = step + 1; then <= std::min(names.size(), step + 6); ++then) {
                SCOPED_TRACE("then at step " + std::to_string(then) + " (" + names[then - 1] + ")");
                fresh();
                const Outcome twice = run(arguments, {{"KESTRUNE_FAULT_FOLDER", folders},
                                                      {"KESTRUNE_FAULT_AT", std::to_string(step)},
                                                      {"KESTRUNE_FAULT_STRIKE", "fail"},
                                                      {"KESTRUNE_FAULT_THEN", "fail"},
                                                      {"KESTRUNE_FAULT_THEN_AT", std::to_string(then)},
                                                      {"KESTRUNE_FAULT_ERRNO", std::to_string(error)}});
                ASSERT_EQ(twice.ended, Outcome::Ended::Failed) << twice.output;
                EXPECT_TRUE(readAll(source, there) && there == bytes) << "the source is not whole where it was: " << twice.output;
                EXPECT_TRUE(!fs::exists(fs::symlink_status(target)) || twice.output.find("its copy stands at") != std::string::npos)
                    << "a copy stands at the target unsaid: " << twice.output;
            }
        }
    }
    EXPECT_GT(sourceLooks, std::size_t(0)) << "no look at the source was struck once it was opened";
}

// The looks below a held folder (kind, identity, names) answer what is
// there or say that they could not look, whichever of their looks fails:
// never a kind, an absence or a listing made of a failed look.
TEST_F(DoorFaultHarness, TheLooksBelowAHeldFolderTellAFailedLookFromWhatIsThere)
{
    const fs::path root = m_base / "below";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root / "sub/deeper");
    writeAll(root / "sub/a.txt", "a");
    writeAll(root / "sub/b.txt", "b");
    fs::create_symlink("sub/a.txt", root / "link");
    const std::vector<std::string> arguments{"looksBelow", root.string(), "sub/a.txt", "sub", "none", "sub/none/x", "link"};
    Outcome plain;
    const std::vector<std::string> names = plainSteps(arguments, root, plain);
    ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
    for (const char* answer : {"sub/a.txt kind 1 identified\n", "sub kind 2 names a.txt b.txt deeper\n", "none kind 0\n",
                               "sub/none/x kind 0\n", "link kind 3\n"})
        EXPECT_NE(plain.output.find(answer), std::string::npos) << answer << " was not answered: " << plain.output;
    std::size_t struck = 0;
    for (const int failure : {EIO, ENOMEM}) {
        for (std::size_t step = 1; step <= names.size(); ++step) {
            SCOPED_TRACE("error " + std::to_string(failure) + " at step " + std::to_string(step) + " (" + names[step - 1] + ")");
            const Outcome outcome = runFailingAt(arguments, root, step, failure);
            ++struck;
            ASSERT_TRUE(outcome.ended == Outcome::Ended::Ok || outcome.ended == Outcome::Ended::Failed) << outcome.output;
            if (outcome.ended == Outcome::Ended::Ok) {
                EXPECT_EQ(outcome.output, plain.output) << "a failed look was taken for an answer";
            }
        }
    }
    EXPECT_GT(struck, std::size_t(0)) << "no look was struck";
}

// A lock given the file it guards locks that file, so that another name
// of it (a hard link) shares the lock, or is not taken, saying why and
// that a look failed (no answer that another taker is kept out): struck
// with EIO and ENOMEM at each of its looks and openings, a lock taken
// without locking the file would let a taker through the other name in. A
// file this user may read, and one it may only write (opened for writing
// after a look).
TEST_F(DoorFaultHarness, ALockThatCannotLookAtTheFileItGuardsIsNotTaken)
{
    for (const mode_t mode : {mode_t(0644), mode_t(0200)}) {
        SCOPED_TRACE(mode == 0644 ? "a file this user may read" : "a file this user may only write");
        const fs::path root = m_base / "guard";
        const std::vector<std::string> arguments{"lockGuarded", (root / ".t.txt.lock").string(), (root / "t.txt").string(),
                                                 (root / "u.txt").string()};
        const auto fresh = [&root, mode] {
            std::error_code error;
            fs::remove_all(root, error);
            fs::create_directories(root);
            writeAll(root / "t.txt", "guarded");
            fs::create_hard_link(root / "t.txt", root / "u.txt");
            ::chmod((root / "t.txt").c_str(), mode);
        };
        fresh();
        Outcome plain;
        const std::vector<std::string> names = plainSteps(arguments, root, plain);
        ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
        ASSERT_EQ(plain.output.find("unguarded"), std::string::npos) << plain.output;
        const std::set<std::string> looks{"stat", "stat64", "fstat", "fstat64", "fstatat", "fstatat64", "statx",
                                          "open", "open64", "openat", "openat64"};
        std::size_t struck = 0;
        for (const int failure : {EIO, ENOMEM}) {
            for (std::size_t step = 1; step <= names.size(); ++step) {
                if (!looks.count(names[step - 1]))
                    continue;
                SCOPED_TRACE("error " + std::to_string(failure) + " at step " + std::to_string(step) + " (" + names[step - 1] + ")");
                fresh();
                const Outcome outcome = runFailingAt(arguments, root, step, failure);
                ++struck;
                ASSERT_TRUE(outcome.ended == Outcome::Ended::Ok || outcome.ended == Outcome::Ended::Failed) << outcome.output;
                EXPECT_EQ(outcome.output.find("unguarded"), std::string::npos) << "the lock was taken without the file it guards";
                // Not taken, it says that a look failed: nothing tells
                // that another process could not take it.
                if (outcome.ended == Outcome::Ended::Failed) {
                    EXPECT_NE(outcome.output.find("[a look failed]"), std::string::npos) << outcome.output;
                }
            }
        }
        EXPECT_GT(struck, std::size_t(0)) << "no look was struck";
    }
}

// What a killed settings save of an earlier build kept beside the file
// (its earlier contents, under a name of its ended process) is put back
// before the next save merges into the file; a save that cannot list the
// folder to look for it fails: once saved, a later save would put those
// contents back over it. Each step of the save struck with EIO in turn.
TEST_F(DoorFaultHarness, ASettingsSaveThatCannotLookForAKilledSavesFileFails)
{
    const fs::path root = m_base / "kept";
    const fs::path temporary = m_base / "kept-tmp";
    // The number of a process that has ended.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
    const fs::path kept = root / (".s.ini.keep.kestrune-swap-" + std::to_string(ended) + "-abc123.tmp");
    const auto fresh = [&] {
        std::error_code error;
        fs::remove_all(root, error);
        fs::create_directories(root);
        fs::create_directories(temporary);
        writeAll(root / "s.ini", "[General]\nk=cut\n");
        writeAll(kept, "[General]\nk=earlier\nother=kept\n");
    };
    const std::vector<std::string> arguments{"settings", (root / "s.ini").string(), "new", temporary.string()};
    fresh();
    Outcome plain;
    const std::vector<std::string> names = plainSteps(arguments, root, plain);
    ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
    const auto restored = [&] {
        std::string bytes;
        EXPECT_FALSE(fs::exists(fs::symlink_status(kept))) << "the killed save's file was not put back";
        EXPECT_TRUE(readAll(root / "s.ini", bytes) && bytes.find("other=kept") != std::string::npos
                    && bytes.find("k=new") != std::string::npos)
            << bytes;
    };
    restored();
    std::size_t failed = 0;
    for (std::size_t step = 1; step <= names.size(); ++step) {
        SCOPED_TRACE("step " + std::to_string(step) + " (" + names[step - 1] + ")");
        fresh();
        const Outcome outcome = runFailingAt(arguments, root, step, EIO);
        ASSERT_TRUE(outcome.ended == Outcome::Ended::Ok || outcome.ended == Outcome::Ended::Failed) << outcome.output;
        if (outcome.ended == Outcome::Ended::Ok)
            restored();
        else
            ++failed;
    }
    EXPECT_GT(failed, std::size_t(0)) << "no step failed the save";
}

// A save over a file reads the rules it keeps (its extended attributes,
// the access control list among them) through the file's entry in /proc:
// those reads are steps of the table's save, struck as every other.
TEST_F(DoorFaultHarness, TheReadsOfTheRulesASaveKeepsAreStruck)
{
    const Shape shape = shapeOf(1);
    for (const Case& c : cases()) {
        if (std::string(c.name) != "save")
            continue;
        const Scene probe = freshScene(c, shape, 1);
        char value[4];
        if (::getxattr(probe.at("d/t.txt").c_str(), "user.kept", value, sizeof value) != 3)
            GTEST_SKIP() << "the scene's file system keeps no extended attribute of the user's";
        const std::vector<std::string> names = steps(c, shape, 1);
        for (const char* call : {"listxattr", "getxattr"})
            EXPECT_NE(std::find(names.begin(), names.end(), call), names.end()) << call << " is no step of a save";
        return;
    }
    FAIL() << "the table has no save";
}

// A save, a copy, a tree copy and an append answer true only once their
// bytes are on disk: the new file is flushed (fsync or fdatasync) before it
// is put at its name; an append flushes its record. What puts a file at a
// name (those, a rename over a file, a move, a second name) flushes the
// folder after its last rename or link, before it answers: the name is on
// disk too. Of named and unnamed temporary files alike.
TEST_F(DoorFaultHarness, WhatAnswersTrueIsOnDiskFirst)
{
    const auto isFlush = [](const std::string& call) { return call == "fsync" || call == "fdatasync"; };
    const auto isPlacing = [](const std::string& call) {
        return call == "rename" || call == "renameat" || call == "renameat2" || call == "linkat";
    };
    const std::set<std::string> bytesFirst{"save", "save new", "copy", "tree copy"};
    const std::set<std::string> namesAfter{"save", "save new", "copy", "tree copy", "rename over", "move", "add a name"};
    for (const bool named : {false, true}) {
        const Shape shape{5000, named, EIO};
        for (const Case& c : cases()) {
            const std::string name = c.name;
            if (!namesAfter.count(name) && name != "append")
                continue;
            SCOPED_TRACE(name + (named ? ", named temporary files" : ", unnamed temporary files"));
            const std::vector<std::string> names = steps(c, shape, 1);
            const auto placing = std::find_if(names.rbegin(), names.rend(), isPlacing);
            if (name == "append") {
                EXPECT_TRUE(std::any_of(names.begin(), names.end(), isFlush)) << "the record is not flushed";
                continue;
            }
            ASSERT_NE(placing, names.rend()) << "no step puts the file at its name";
            if (bytesFirst.count(name)) {
                EXPECT_TRUE(std::any_of(placing, names.rend(), isFlush)) << "the file is placed before it is flushed";
            }
            EXPECT_TRUE(std::any_of(names.rbegin(), placing, isFlush)) << "the folder is not flushed after the last placing step";
        }
    }
}

// The swaps of the table put a link or a folder at a folder's name; this
// one puts a file of someone else's, read-only, at the target itself, right
// before each step of a rename over it: the rename replaces only the file it
// looked at, so that file, wherever the swap came, stays whole at the
// target's name.
TEST_F(DoorFaultHarness, ARenameOverLeavesAFilePutAtItsTargetAtAnyStep)
{
    const Shape shape = shapeOf(1);
    Case c{};
    c.name = "rename over, a read-only file put at its target";
    c.setup = [](const Scene& s) {
        writeAll(s.at("in/s.bin"), s.fresh);
        writeAll(s.at("d/t.txt"), s.old);
        writeAll(s.at("elsewhere/intruder"), s.outside);
        ::chmod(s.at("elsewhere/intruder").c_str(), 0444);
    };
    c.arguments = [](const Scene& s) { return std::vector<std::string>{"renameOver", s.at("in/s.bin"), s.at("d/t.txt")}; };
    c.struck = [](const Scene&, bool) {};
    c.settled = [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; };
    swapBeforeEachStep(c, shape, "d/t.txt", "elsewhere/intruder", true, [](const Scene& scene, const Outcome& outcome) {
        std::string bytes;
        struct stat status {};
        EXPECT_TRUE(readAll(scene.root / "d/t.txt", bytes) && bytes == scene.outside
                    && ::stat(scene.at("d/t.txt").c_str(), &status) == 0 && (status.st_mode & 0777) == 0444)
            << "the file put at the target is not there whole: " << outcome.output;
        // The file renamed went to the target or stayed where it was.
        const bool moved = readAll(scene.root / "d/t.txt.away", bytes) && bytes == scene.fresh;
        EXPECT_TRUE(moved || (readAll(scene.root / "in/s.bin", bytes) && bytes == scene.fresh)) << outcome.output;
        EXPECT_EQ(outcome.ended == Outcome::Ended::Ok, moved) << outcome.output;
    });
}

// The swaps of the table exchange a folder; these exchange the file an
// operation is about to put at its target, the source of a rename over or a
// save's named temporary file, for a link to a file elsewhere, right before
// each step: what stands at the target afterwards is a regular file holding
// the old version or the whole new one (the new one when the operation
// answered true), never the link, and the file elsewhere is untouched.
TEST_F(DoorFaultHarness, AFileExchangedForALinkBeforeItIsPlacedNeverReachesTheTarget)
{
    struct Placed
    {
        const char* name;
        const char* swapped;
        bool named;
        std::vector<std::string> (*arguments)(const Scene&);
    };
    const Placed placed[] = {
        {"rename over, its source exchanged for a link", "in/s.bin", false,
         [](const Scene& s) { return std::vector<std::string>{"renameOver", s.at("in/s.bin"), s.at("d/t.txt")}; }},
        {"save, its temporary file exchanged for a link", "d/.t.txt.kestrune-save-*", true,
         [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/t.txt"), s.payload.string()}; }},
    };
    for (const Placed& p : placed) {
        Shape shape = shapeOf(1);
        shape.named = p.named;
        Case c{};
        c.name = p.name;
        c.setup = [](const Scene& s) {
            writeAll(s.at("in/s.bin"), s.fresh);
            writeAll(s.at("d/t.txt"), s.old);
            writeAll(s.at("elsewhere/intruder"), s.outside);
        };
        c.arguments = p.arguments;
        c.struck = [](const Scene&, bool) {};
        c.settled = [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; };
        swapBeforeEachStep(c, shape, p.swapped, "elsewhere/intruder", false, [](const Scene& scene, const Outcome& outcome) {
            EXPECT_FALSE(fs::is_symlink(scene.root / "d/t.txt")) << "a link was put at the target: " << outcome.output;
            expectOldOrNew(scene, "d/t.txt", outcome.ended == Outcome::Ended::Ok, false);
            std::string bytes;
            EXPECT_TRUE(readAll(scene.root / "elsewhere/intruder", bytes) && bytes == scene.outside) << outcome.output;
        });
    }
}

// A lock published held is found held at its lock file's name: the
// passing file exchanged for a link right before any step of the publishing
// never becomes the lock file, which is the file locked or nothing.
TEST_F(DoorFaultHarness, APublishedLockFileIsTheFileLockedAtAnyStep)
{
    const Shape shape = shapeOf(1);
    Case c{};
    c.name = "published lock";
    c.setup = [](const Scene& s) { writeAll(s.at("elsewhere/intruder"), s.outside); };
    c.arguments = [](const Scene& s) { return std::vector<std::string>{"publishHeld", s.at("d/run.lock"), s.at("d/run.lock.new")}; };
    c.struck = [](const Scene&, bool) {};
    // Released without removing it, the lock file stays, empty.
    c.settled = [](const Scene&) { return std::map<std::string, std::string>{{"run.lock", ""}}; };
    swapBeforeEachStep(c, shape, "d/run.lock.new", "elsewhere/intruder", false, [](const Scene& scene, const Outcome& outcome) {
        const fs::file_status lockFile = fs::symlink_status(scene.root / "d/run.lock");
        EXPECT_FALSE(fs::is_symlink(lockFile)) << "the lock file is a link: " << outcome.output;
        EXPECT_EQ(outcome.ended == Outcome::Ended::Ok, fs::is_regular_file(lockFile)) << outcome.output;
    });
}

// A move takes a file or a link, never a folder: a folder put at the
// source's name right before any step of a move (by its path or below a
// folder) is not moved to the target, and a move that answered true put the
// file there whole.
TEST_F(DoorFaultHarness, AFolderPutAtTheSourceOfAMoveIsLeft)
{
    std::vector<std::string> (*const moves[])(const Scene&) = {
        [](const Scene& s) { return std::vector<std::string>{"move", s.at("in/s.bin"), s.at("d/t.txt")}; },
        [](const Scene& s) { return std::vector<std::string>{"moveBelow", s.root.string(), "in/s.bin", "d/t.txt"}; },
    };
    for (const auto arguments : moves) {
        const Shape shape = shapeOf(1);
        Case c{};
        c.name = "move, a folder put at its source";
        c.setup = [](const Scene& s) {
            writeAll(s.at("in/s.bin"), s.fresh);
            fs::create_directories(s.root / "elsewhere/folder");
            writeAll(s.at("elsewhere/folder/inside"), s.outside);
        };
        c.arguments = [arguments](const Scene& s) { return arguments(s); };
        c.struck = [](const Scene&, bool) {};
        c.settled = [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; };
        swapBeforeEachStep(c, shape, "in/s.bin", "elsewhere/folder", true, [](const Scene& scene, const Outcome& outcome) {
            EXPECT_FALSE(fs::is_directory(fs::symlink_status(scene.root / "d/t.txt"))) << "the folder was moved: " << outcome.output;
            if (outcome.ended == Outcome::Ended::Ok)
                expectOldOrNew(scene, "d/t.txt", true, false);
        });
    }
}

/// The public operations a header of the door declares, each as
/// "name/arity" ("Class::name/arity" for a member): the functions of its
/// namespace and the public members and constructors of its classes and
/// structs (not their copies, moves, operators and destructors), their
/// declarations read up to the parenthesis closing their parameters.
std::vector<std::string> publicOperationsOf(const fs::path& header)
{
    std::ifstream in(header);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::vector<std::string> operations;
    std::string scope;
    bool open = true;
    const std::regex opening(R"(^(class|struct) (\w+)\s*$)");
    const std::regex declared(R"(^(?:(?:static|explicit|virtual|inline|constexpr)\s+)*(?:[\w:<>,]+[\s*&]+)*(~?\w+)\()");
    for (std::size_t at = 0; at < lines.size(); ++at) {
        const std::string& line = lines[at];
        std::smatch match;
        if (std::regex_match(line, match, opening)) {
            scope = match[2];
            open = match[1] == "struct";
            continue;
        }
        if (line == "};") {
            scope.clear();
            open = true;
            continue;
        }
        if (!scope.empty() && (line == "public:" || line == "private:" || line == "protected:")) {
            open = line == "public:";
            continue;
        }
        // A declaration of the namespace starts its line, one of a class
        // is indented once.
        const std::string indent = scope.empty() ? "" : "    ";
        if (!open || line.compare(0, indent.size(), indent) != 0 || line.size() <= indent.size()
            || std::isspace(static_cast<unsigned char>(line[indent.size()])))
            continue;
        const std::string text = line.substr(indent.size());
        if (text.rfind("//", 0) == 0 || text.rfind("using ", 0) == 0 || text.rfind("friend ", 0) == 0
            || text.rfind("class ", 0) == 0 || text.rfind("struct ", 0) == 0 || text.rfind("enum ", 0) == 0
            || !std::regex_search(text, match, declared))
            continue;
        const std::string name = match[1];
        if (name.front() == '~' || name == "operator")
            continue;
        // The parameters, up to the parenthesis closing them.
        std::string parameters;
        int depth = 0;
        for (std::size_t row = at, column = indent.size() + std::size_t(match.length(0)); row < lines.size(); ++row, column = 0) {
            const std::string& part = lines[row];
            for (; column < part.size() && depth >= 0; ++column) {
                const char c = part[column];
                depth += c == '(' || c == '<' || c == '{' ? 1 : c == ')' || c == '>' || c == '}' ? -1 : 0;
                if (depth >= 0)
                    parameters += c;
            }
            if (depth < 0)
                break;
            parameters += ' ';
        }
        if (name == scope && (parameters == "const " + scope + "&" || parameters.find(scope + "&&") != std::string::npos))
            continue;
        std::size_t arity = 0;
        depth = 0;
        bool any = false;
        for (const char c : parameters) {
            depth += c == '(' || c == '<' || c == '{' ? 1 : c == ')' || c == '>' || c == '}' ? -1 : 0;
            if (c == ',' && depth == 0)
                ++arity;
            any = any || !std::isspace(static_cast<unsigned char>(c));
        }
        operations.push_back((scope.empty() ? "" : scope + "::") + name + "/" + std::to_string(any ? arity + 1 : 0));
    }
    return operations;
}

/// Every public operation the door's headers declare is struck in a row of
/// the table (its rows named), or excused here with why not: it changes
/// nothing (a look, a read, words of a message, a setting), or is what
/// every row is made of. One declared since, in neither list, fails the
/// test; so does a row named here that is gone from the table.
TEST(DoorFaultTable, EveryOperationOfTheDoorIsInARowOrExcused)
{
    const std::map<std::string, std::vector<std::string>> rows{
        // FileDoor.h
        {"writeFile/3", {"save", "save new"}},
        {"appendFile/3", {"append", "an append beside another's append cut back"}},
        {"copyFile/4", {"copy"}},
        {"copyFile/5", {"copy with a call before placing"}},
        {"copyFileBelow/6", {"copy below a folder"}},
        {"removeFileBelow/3", {"remove below a folder"}},
        {"moveFileBelow/4", {"a move into folders it makes"}},
        {"Folder::open/2", {"folders made below a held folder", "export"}},
        {"Folder::make/3", {"folders made and taken back"}},
        {"Folder::removeIfEmptyAt/1", {"tree removal of a held folder"}},
        // What the export folder does through them, its folder held.
        {"removeFileBelow/4", {"export", "export with its folder exchanged for another folder"}},
        {"removeFileBelowIf/5", {"export", "export taken back with its folder exchanged for a link"}},
        {"moveFileBelow/5", {"export", "export taken back with its folder exchanged for a link"}},
        {"copyFileBelow/7", {"export", "export with its folder exchanged for a link"}},
        {"writeFileBelow/8", {"export", "export taken back with its folder exchanged for another folder"}},
        {"makeFoldersBelow/5", {"folders made below a held folder", "export"}},
        {"removeEmptyFolderBelow/2", {"export"}},
        {"removeMadeFolders/2", {"folders made and taken back"}},
        {"removeMadeFoldersBelow/3", {"folders made and taken back"}},
        // The sweep of what ended saves left, run by the export's prepare.
        {"removeStaleTemporariesIn/1", {"export"}},
        {"moveFile/3", {"move", "move across file systems", "move out across file systems"}},
        {"addName/3", {"add a name"}},
        {"renameOver/3", {"rename over"}},
        {"addName/5", {"add a name in a held folder"}},
        {"renameOver/5", {"rename over in a held folder"}},
        {"removeFile/1", {"remove"}},
        // JournalFile.h
        {"JournalFile::JournalFile/2", {"journal"}},
        {"JournalFile::JournalFile/3", {"export"}},
        {"JournalFile::append/2", {"journal", "export"}},
        // OutputFile.h
        {"OutputFile::open/3", {"save"}},
        {"OutputFile::openIn/5", {"copy below a folder", "tree copy"}},
        {"OutputFile::write/2", {"save"}},
        {"OutputFile::write/1", {"saves finished before their commits", "a save in parts beside one discarded"}},
        {"OutputFile::writeFrom/2", {"copy"}},
        {"OutputFile::keepRulesOf/2", {"move across file systems"}},
        {"OutputFile::seek/1", {"a save in parts beside one discarded"}},
        {"OutputFile::setPermissions/1", {"a save in parts beside one discarded"}},
        {"OutputFile::finish/1", {"saves finished before their commits"}},
        {"OutputFile::commit/1", {"save"}},
        {"OutputFile::discard/0", {"a save in parts beside one discarded"}},
        {"OutputFile::setBeforePlacing/1", {"copy with a call before placing"}},
        // Each save's sweep of its folder, which the next run's check sees.
        {"OutputFile::removeStaleTemporaries/1", {"save"}},
        // FileTree.h
        {"copy/4", {"tree copy", "deep tree copy under few descriptors", "tree copy into folders it makes"}},
        {"remove/2", {"tree removal", "deep tree removal under few descriptors"}},
        {"remove/4", {"tree removal below a held folder"}},
        {"remove/3", {"tree removal of a held folder"}},
        {"listFiles/5", {"tree listing"}},
        // FileLock.h
        {"FileLock::FileLock/3", {"lock", "a lock taken through two names of a file"}},
        {"FileLock::publishHeld/2", {"a lock published held"}},
        {"FileLock::takeAbandoned/3", {"an abandoned lock taken over"}},
        {"FileLock::takeTogether/3", {"locks taken together"}},
        // FileDoorPaths.h: the way below a folder (made where missing) and
        // the flush of a folder, which the operations above are made of.
        {"openFolderBelow/3", {"a move into folders it makes", "tree removal below a held folder"}},
        {"openFolderBelow/4", {"folders made below a held folder", "folders made and taken back"}},
        {"removeMadeFolderAt/3", {"folders made and taken back", "a move into folders it makes"}},
        {"openToLock/3", {"lock"}},
        {"flushFolder/1", {"save", "rename over", "folders made below a held folder"}},
        // SaveTemporaries.h: the sweeps of what killed and failed saves
        // left, run by every save and second name into a folder, and the
        // note of a new file a failed replace could not remove.
        {"sweepBeforeSave/1", {"save", "copy"}},
        {"sweepFolder/1", {"add a name", "add a name in a held folder", "tree copy"}},
        {"leftBehind/4", {"save"}},
    };
    const std::map<std::string, std::string> excused{
        {"lookFailure/1", "words of a failed look's error"},
        {"cannotLookAt/2", "words of a failed look's error"},
        {"kindOf/2", "a look"},
        {"folderIdentityAt/4", "a look"},
        {"resolveSaveTarget/3", "a look"},
        {"isSaveTarget/1", "a look"},
        {"readFile/4", "a read"},
        {"identityOf/2", "a look"},
        {"identityOfOpened/2", "a look"},
        {"identityIn/3", "a look"},
        {"readFileBelow/6", "a read"},
        {"kindBelow/2", "a look"},
        {"identityBelow/3", "a look"},
        {"standsBelow/3", "a look"},
        {"namesBelow/3", "a listing"},
        {"Folder::Folder/0", "holds nothing yet"},
        {"Folder::close/0", "lets go of its descriptor"},
        {"Folder::isOpen/0", "tells what it holds"},
        {"Folder::descriptor/0", "tells what it holds"},
        {"Folder::standsAt/1", "a look"},
        {"OutputFile::OutputFile/0", "holds nothing yet"},
        {"OutputFile::isOpen/0", "tells what it holds"},
        {"OutputFile::target/0", "tells what it holds"},
        {"OutputFile::replacesAFile/0", "tells what it holds"},
        {"OutputFile::temporaryPath/0", "tells what it holds"},
        {"OutputFile::setUnnamedFiles/1", "a setting (the shape of the seeds draws it)"},
        {"OutputFile::setExchangeHook/1", "a setting of tests"},
        {"OutputFile::position/0", "tells what it holds"},
        {"OutputFile::size/0", "tells what it holds"},
        {"OutputFile::notice/0", "words"},
        {"OutputFile::tellNoticeItself/0", "words"},
        {"OutputFile::setNoticeReporter/1", "a setting"},
        {"OutputFile::failure/0", "words"},
        {"walk/4", "the walk the tree operations of the table are made of"},
        {"isReadable/1", "a look"},
        {"resolveThroughExisting/1", "a look"},
        {"isWithin/2", "words of paths"},
        {"separate/3", "a look"},
        {"JournalFile::isOpen/0", "tells what it holds"},
        {"JournalFile::path/0", "tells what it holds"},
        {"JournalFile::errorText/0", "words"},
        {"JournalFile::wasReplaced/0", "tells what it found"},
        {"FileLock::lockFileOf/3", "a look"},
        {"FileLock::lockFileNameOf/2", "words of names"},
        {"FileLock::releasedNameOf/2", "words of names"},
        {"FileLock::isLocked/0", "tells what it holds"},
        {"FileLock::lockFilePath/0", "tells what it holds"},
        {"FileLock::errorText/0", "words"},
        {"FileLock::failedToLook/0", "tells why a take failed"},
        {"FileLock::noneMayTake/0", "tells why a take failed"},
        {"FileLock::isLookFailure/1", "sorts an error number"},
        {"FileLock::stopsEveryTaker/1", "sorts an error number"},
        {"FileLock::heldFile/2", "tells what it holds"},
        {"quoted/1", "words of paths"},
        {"absolute/1", "words of paths"},
        {"mayWrite/2", "a look"},
        {"mayWriteIn/3", "a look"},
        {"partsOf/1", "words of paths"},
        {"plainPartsOf/2", "words of paths"},
        {"isOtherThanFileAt/2", "a look"},
        {"madeStands/2", "words"},
        {"madeFolderStands/1", "words"},
        // SaveTemporaries.h
        {"markedName/2", "words of names"},
        {"processOf/1", "words of names"},
        {"processMayHaveChanged/2", "a look"},
        // InputFile.h: the reads the copies and reads of the table are
        // made of.
        {"InputFile::InputFile/0", "holds nothing yet"},
        {"InputFile::open/2", "a read"},
        {"InputFile::openIn/4", "a read"},
        {"InputFile::isOpen/0", "tells what it holds"},
        {"InputFile::close/0", "lets go of its descriptor"},
        {"InputFile::path/0", "tells what it holds"},
        {"InputFile::permissions/0", "tells what it holds"},
        {"InputFile::descriptor/0", "tells what it holds"},
        {"InputFile::readAll/3", "a read"},
        {"InputFile::readLine/2", "a read"},
        {"InputFile::read/2", "a read"},
        {"InputFile::readAt/3", "a read"},
        {"InputFile::size/0", "tells what it holds"},
        {"InputFile::position/0", "tells what it holds"},
        // HeldFolder.h: a folder held open by the saves, which changes
        // nothing on disk.
        {"HeldFolder::HeldFolder/3", "holds a folder it is given"},
        {"HeldFolder::hold/1", "a look"},
        {"HeldFolder::holdResolved/1", "a look"},
        {"HeldFolder::adopt/1", "holds a folder it is given"},
        {"HeldFolder::descriptor/0", "tells what it holds"},
        {"HeldFolder::device/0", "tells what it holds"},
        {"HeldFolder::inode/0", "tells what it holds"},
        {"HeldFolder::countOnce/2", "a count of descriptors held"},
        {"HeldFolder::placing/0", "tells what it holds"},
    };
    std::set<std::string> named;
    for (const Case& c : cases())
        named.insert(c.name);
    const fs::path core = fs::path(KESTRUNE_SOURCE_DIR) / "core";
    std::size_t found = 0;
    std::set<std::string> declared;
    for (const char* header : {"FileDoor.h", "FileDoorPaths.h", "OutputFile.h", "FileTree.h", "FileLock.h", "JournalFile.h",
                               "SaveTemporaries.h", "InputFile.h", "HeldFolder.h"}) {
        SCOPED_TRACE(header);
        ASSERT_TRUE(fs::is_regular_file(core / header)) << (core / header);
        for (const std::string& operation : publicOperationsOf(core / header)) {
            ++found;
            declared.insert(operation);
            EXPECT_FALSE(rows.count(operation) && excused.count(operation)) << operation << " is both struck and excused";
            if (excused.count(operation))
                continue;
            const auto row = rows.find(operation);
            EXPECT_NE(row, rows.end()) << header << " declares " << operation << ", which no row of the table strikes";
            if (row == rows.end())
                continue;
            for (const std::string& caseName : row->second)
                EXPECT_TRUE(named.count(caseName)) << operation << " is struck by the row \"" << caseName << "\", which is gone";
        }
    }
    // Nor is anything listed here that no header declares any more.
    for (const auto& [operation, why] : excused)
        EXPECT_TRUE(declared.count(operation)) << operation << " is excused, and no header declares it";
    for (const auto& [operation, names] : rows)
        EXPECT_TRUE(declared.count(operation)) << operation << " has rows, and no header declares it";
    std::cout << "door table: " << found << " public operations of the door's headers, " << rows.size() << " struck by rows, "
              << excused.size() << " excused" << std::endl;
    EXPECT_GT(found, std::size_t(60)) << "the headers' declarations were not found";
}

} // namespace

// A save (or a rename over a file) that put its new file in place by an
// exchange and then cannot flush the folder puts the file it replaced
// back; another writer's save of the same target that came between the
// exchange and that putting back (and answered true) is not taken away by
// it: its file stands at the target, the failed call says so, and nothing
// of the failed call's new file is left.
TEST_F(DoorFaultHarness, AFailedSaveDoesNotPutBackOverARivalsSave)
{
    const fs::path root = m_base / "rival-put-back";
    const fs::path target = root / "d/t.txt";
    const fs::path source = root / "in/s.bin";
    const fs::path payload = m_base / "rival-put-back-payload";
    const fs::path rivalPayload = m_base / "rival-put-back-rival";
    const fs::path rivalOutput = m_base / "rival-put-back-output";
    writeAll(payload, "ours");
    writeAll(rivalPayload, "the rival's");
    const auto bytesOf = [](const fs::path& path) {
        std::string bytes;
        readAll(path, bytes);
        return bytes;
    };
    struct Row
    {
        const char* name;
        std::vector<std::string> arguments;
        /// A rival process's calls are counted on their own, a thread's
        /// not at all.
        const char* rivalKind;
    };
    const Row rows[] = {
        {"save", {"save", target.string(), payload.string()}, "process until ended"},
        {"rename over", {"renameOver", source.string(), target.string()}, "thread until ended"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto setup = [&] {
            std::error_code error;
            fs::remove_all(root, error);
            fs::remove(rivalOutput, error);
            fs::create_directories(root / "d");
            fs::create_directories(root / "in");
            writeAll(target, "old");
            writeAll(source, "ours");
        };
        setup();
        Outcome plain;
        const std::vector<std::string> names = plainSteps(r.arguments, root, plain);
        ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
        // The exchange (the last renameat2), the look at what came out
        // right after it, and the flush of the folder after that.
        const auto exchange = std::find(names.rbegin(), names.rend(), "renameat2");
        ASSERT_NE(exchange, names.rend()) << "no exchange";
        const std::size_t exchangeAt = std::size_t(names.rend() - exchange);
        const auto flush = std::find(names.begin() + long(exchangeAt), names.end(), "fsync");
        ASSERT_NE(flush, names.end()) << "the folder is not flushed after the exchange";
        const std::size_t flushAt = std::size_t(flush - names.begin()) + 1;
        setup();
        std::vector<std::string> pair{"pair", r.rivalKind, rivalOutput.string()};
        pair.insert(pair.end(), r.arguments.begin(), r.arguments.end());
        pair.insert(pair.end(), {"::", "save", target.string(), rivalPayload.string()});
        const Outcome outcome = run(pair, {{"KESTRUNE_FAULT_FOLDER", root.string()},
                                           {"KESTRUNE_FAULT_AT", std::to_string(exchangeAt + 2)},
                                           {"KESTRUNE_FAULT_STRIKE", "rival"},
                                           {"KESTRUNE_FAULT_THEN", "fail"},
                                           {"KESTRUNE_FAULT_THEN_AT", std::to_string(flushAt)}});
        ASSERT_EQ(outcome.ended, Outcome::Ended::Failed) << outcome.output;
        const std::string rival = bytesOf(rivalOutput);
        ASSERT_EQ(rival.rfind("ok", 0), 0u) << "the rival's save failed: " << rival;
        EXPECT_EQ(bytesOf(target), "the rival's") << "the failed call put its replaced file back over the rival's save: " << outcome.output;
        EXPECT_NE(outcome.output.find("another writer"), std::string::npos) << outcome.output;
        for (const auto& entry : fs::directory_iterator(root / "d"))
            EXPECT_NE(bytesOf(entry.path()), "ours") << entry.path() << " holds the failed call's new file";
    }
}

// A tree copy whose listener of failures throws closes what it opened:
// struck at each of its steps (a folder that cannot be opened, looked at
// or listed, an entry that cannot be looked at), the descriptors open
// after it are those open before.
TEST_F(DoorFaultHarness, ATreeCopyWhoseListenerThrowsClosesItsFolders)
{
    const fs::path root = m_base / "throwing-listener";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(root / "in/t/sub/deeper");
    writeAll(root / "in/t/a.txt", "a");
    writeAll(root / "in/t/sub/b.txt", "b");
    writeAll(root / "in/t/sub/deeper/c.txt", "c");
    const std::vector<std::string> arguments{"treeCopyThrowing", (root / "in/t").string(), (root / "out").string(),
                                             (m_base / "throwing-listener-warm").string()};
    Outcome plain;
    const std::vector<std::string> names = plainSteps(arguments, root, plain);
    ASSERT_FALSE(names.empty());
    for (std::size_t step = 1; step <= names.size(); ++step) {
        // The watch of the sweep of killed saves, kept for the whole
        // process, is opened at the first save that can open it.
        if (names[step - 1].rfind("inotify", 0) == 0)
            continue;
        SCOPED_TRACE("step " + std::to_string(step) + " (" + names[step - 1] + ")");
        fs::remove_all(root / "out", error);
        const Outcome outcome = runFailingAt(arguments, root, step, EIO);
        EXPECT_EQ(outcome.output.find("descriptors open"), std::string::npos) << outcome.output;
    }
}

// A tree copy whose commit of a new file failed once the file stood (the
// flush of its folder failed, and then the door's taking back of it too):
// the copy's own take-back removes that file with the rest it made.
TEST_F(DoorFaultHarness, ATreeCopyTakesBackANewFileItsFailedCommitLeft)
{
    const std::vector<Case> table = cases();
    const auto row = std::find_if(table.begin(), table.end(), [](const Case& c) { return std::string(c.name) == "tree copy"; });
    ASSERT_NE(row, table.end()) << "the table has no tree copy";
    const unsigned seed = 1;
    const Shape shape = shapeOf(seed);
    const std::vector<std::string> names = steps(*row, shape, seed);
    // The last flush of a folder: the one of the new file's, the last file
    // the copy places.
    std::size_t at = 0;
    for (std::size_t step = 1; step <= names.size(); ++step)
        if (names[step - 1] == "fsync")
            at = step;
    ASSERT_NE(at, 0u) << "the copy flushed no folder";
    std::size_t stood = 0;
    Case c = *row;
    c.failed = [&stood](const Scene& s, const std::string& output, bool) {
        if (output.find("the new file stands at") == std::string::npos)
            return;
        ++stood;
        std::set<std::string> left;
        for (const auto& [name, bytes] : snapshot(s.root / "d"))
            left.insert(name);
        EXPECT_EQ(left, (std::set<std::string>{"out", "out/a.txt", "out/sub", "out/sub/b.txt"}))
            << "the failed tree copy left the new file its commit could not take back; it answered " << output;
    };
    // The second strike at each of the first calls after the flush: one of
    // them is the door's taking back of the file.
    for (std::size_t then = at + 1; then <= at + 4; ++then)
        EXPECT_TRUE(strike(c, shape, seed, Strike::FailThenFail, at, names, then));
    EXPECT_GT(stood, 0u) << "no second strike left the new file standing";
}

// A move below a folder that fails takes back the folders it made on the
// way, and only those: the flush of a folder it made failing, every folder
// it made goes (however deep the way), and a folder put at the name of the
// one it made right after that flush (another process's, empty) stays.
TEST_F(DoorFaultHarness, AFailedMoveTakesBackOnlyTheFoldersItMade)
{
    struct Way
    {
        const char* target;  // below the root
        std::size_t flush;   // which flush of a made folder fails (1: the first)
        const char* made;    // the folder whose flush fails, below the root
    };
    const Way ways[] = {{"d/new/t.txt", 1, "d/new"}, {"d/new/deeper/t.txt", 2, "d/new/deeper"}};
    for (const Way& way : ways) {
        for (const bool rival : {false, true}) {
            SCOPED_TRACE(std::string(way.target) + (rival ? ", a rival's folder put at the made one" : ""));
            const fs::path root = m_base / "made-way";
            const auto setup = [&] {
                std::error_code error;
                fs::remove_all(root, error);
                fs::create_directories(root / "d");
                fs::create_directories(root / "elsewhere/rival");
                fs::create_directories(root / "in");
                writeAll(root / "in/s.bin", "moved");
            };
            setup();
            const std::vector<std::string> arguments{"moveBelow", root.string(), "in/s.bin", way.target};
            Outcome plain;
            const std::vector<std::string> names = plainSteps(arguments, root, plain);
            ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
            std::size_t flushAt = 0;
            for (std::size_t i = 0, seen = 0; i < names.size() && flushAt == 0; ++i)
                if (names[i] == "fsync" && ++seen == way.flush)
                    flushAt = i + 1;
            ASSERT_NE(flushAt, 0u) << "no flush of a made folder";
            setup();
            struct stat rivalFolder {};
            ASSERT_EQ(::stat((root / "elsewhere/rival").c_str(), &rivalFolder), 0);
            std::map<std::string, std::string> values{{"KESTRUNE_FAULT_FOLDER", root.string()},
                                                      {"KESTRUNE_FAULT_AT", std::to_string(flushAt)},
                                                      {"KESTRUNE_FAULT_STRIKE", "fail"}};
            if (rival) {
                values["KESTRUNE_FAULT_THEN"] = "swap";
                values["KESTRUNE_FAULT_THEN_AT"] = std::to_string(flushAt + 1);
                values["KESTRUNE_FAULT_SWAP"] = (root / way.made).string();
                values["KESTRUNE_FAULT_SWAP_TO"] = (root / "elsewhere/rival").string();
                values["KESTRUNE_FAULT_SWAP_FOLDER"] = "1";
            }
            const Outcome outcome = run(arguments, values);
            ASSERT_EQ(outcome.ended, Outcome::Ended::Failed) << outcome.output;
            std::string left;
            EXPECT_TRUE(readAll(root / "in/s.bin", left) && left == "moved") << outcome.output;
            if (!rival) {
                EXPECT_EQ(snapshot(root / "d"), (std::map<std::string, std::string>{}))
                    << "a folder the failed move made stayed: " << outcome.output;
                continue;
            }
            struct stat standing {};
            const bool stands = ::lstat((root / way.made).c_str(), &standing) == 0;
            EXPECT_TRUE(stands && standing.st_ino == rivalFolder.st_ino) << "the rival's folder was removed: " << outcome.output;
        }
    }
}

// The copies into the resources folder of packages without a file go when
// the process ends, whatever call of theirs failed: one that failed once it
// stood at its name (its folder's flush failing, then the door's taking it
// back) as one that succeeded, and the earlier copy a failing copy over it
// left standing.
TEST_F(DoorFaultHarness, TemporaryResourceCopiesGoAtTheEndWhateverFailed)
{
    const fs::path root = m_base / "resource-copies";
    const auto setup = [&] {
        std::error_code error;
        fs::remove_all(root, error);
        fs::create_directories(root / "run");
        writeAll(root / "leaf.png", "leaf");
    };
    setup();
    // A copy under a new name, then one over it.
    const std::vector<std::string> arguments{"resource-copy", (root / "run").string(), (root / "leaf.png").string(), "keep",
                                             "replace"};
    Outcome plain;
    const std::vector<std::string> names = plainSteps(arguments, root, plain, KESTRUNE_EXPORT_FAULT_RUN);
    ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
    // Each copy ends with the flush of its folder; the process's end
    // removes them after.
    std::vector<std::size_t> flushes;
    for (std::size_t step = 1; step <= names.size(); ++step)
        if (names[step - 1] == "fsync")
            flushes.push_back(step);
    ASSERT_EQ(flushes.size(), 2u) << "the copies did not flush their folder once each";
    const auto expectNothingLeft = [&](const Outcome& outcome, const std::string& when) {
        std::map<std::string, std::string> left = snapshot(root / "run");
        left.erase("resources");
        EXPECT_EQ(left, (std::map<std::string, std::string>{}))
            << when << ": a copy stayed once the process ended; it answered " << outcome.output;
    };
    for (std::size_t at = 1; at <= flushes.back(); ++at) {
        setup();
        expectNothingLeft(runFailingAt(arguments, root, at, EIO, KESTRUNE_EXPORT_FAULT_RUN),
                          "call " + std::to_string(at) + " (" + names[at - 1] + ") failing");
    }
    // The second strike at each of the first calls after the flush of the
    // copy under a new name: one of them is the door's taking it back.
    // (The copy over another takes back by putting the other back.)
    const std::size_t at = flushes.front();
    std::size_t stood = 0;
    for (std::size_t then = at + 1; then <= at + 4; ++then) {
        setup();
        const Outcome outcome = run(arguments,
                                    {{"KESTRUNE_FAULT_FOLDER", root.string()},
                                     {"KESTRUNE_FAULT_AT", std::to_string(at)},
                                     {"KESTRUNE_FAULT_STRIKE", "fail"},
                                     {"KESTRUNE_FAULT_THEN", "fail"},
                                     {"KESTRUNE_FAULT_THEN_AT", std::to_string(then)}},
                                    KESTRUNE_EXPORT_FAULT_RUN);
        if (outcome.output.find("the new file stands at") == std::string::npos)
            continue;
        ++stood;
        expectNothingLeft(outcome, "the flush at call " + std::to_string(at) + " failing, then call " + std::to_string(then));
    }
    EXPECT_GT(stood, 0u) << "no second strike after the flush at call " << at << " left the copy standing";
}

// A writer that ignores the export's lock takes the earlier export's file
// away right before a call of the export and puts a file of its own where
// the export sets that file aside (at each rename of the export, the move
// that sets it aside among them): the file found at the new place after a
// failed move is not the one that left, and is never put back in the
// export's place as the earlier export's.
TEST_F(DoorFaultHarness, AFilePutWhereAFailedMoveWasToGoIsNotTakenForTheExports)
{
    const fs::path root = m_base / "rival-move";
    const fs::path folder = root / "exp";
    const fs::path payload = root / "second.bin";
    const auto setup = [&] {
        std::error_code error;
        fs::remove_all(root, error);
        fs::create_directories(root);
        writeAll(root / "first.bin", "first");
        writeAll(payload, "second");
        const Outcome earlier = run({"export", folder.string(), (root / "first.bin").string(), "a.txt"}, {},
                                    KESTRUNE_EXPORT_FAULT_RUN);
        ASSERT_EQ(earlier.ended, Outcome::Ended::Ok) << earlier.output;
    };
    const std::vector<std::string> arguments{"export", folder.string(), payload.string(), "a.txt"};
    setup();
    Outcome plain;
    const std::vector<std::string> names = plainSteps(arguments, root, plain, KESTRUNE_EXPORT_FAULT_RUN);
    ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
    std::size_t takenBeforeAFailure = 0;
    for (std::size_t step = 1; step <= names.size(); ++step) {
        if (names[step - 1] != "renameat2" && names[step - 1] != "rename" && names[step - 1] != "renameat")
            continue;
        SCOPED_TRACE("the rival before step " + std::to_string(step));
        setup();
        const Outcome outcome = run(arguments,
                                    {{"KESTRUNE_FAULT_FOLDER", root.string()},
                                     {"KESTRUNE_FAULT_AT", std::to_string(step)},
                                     {"KESTRUNE_FAULT_STRIKE", "rival"},
                                     {"KESTRUNE_EXPORT_RIVAL_TAKE", (folder / "a.txt").string()},
                                     {"KESTRUNE_EXPORT_RIVAL_PUT", (folder / ".kestrune-export-earlier/a.txt").string()}},
                                    KESTRUNE_EXPORT_FAULT_RUN);
        std::string taken;
        if (!readAll(folder / "a.txt.taken", taken) || taken != "first")
            continue;
        if (outcome.ended == Outcome::Ended::Failed)
            ++takenBeforeAFailure;
        std::string standing;
        EXPECT_FALSE(readAll(folder / "a.txt", standing) && standing == "rival")
            << "the rival's file was put back as the earlier export's: " << outcome.output;
    }
    EXPECT_GT(takenBeforeAFailure, 0u) << "no run had the earlier export's file taken before a failed move";
}

// The door's operations by path on a source (and a target), with a folder
// on their way put aside and a link to another folder put at its name at each
// step, and a failing call at each step followed by that swap at each later
// one (as the operation takes back what it did): no step acts on that other
// folder's file or puts anything there, the target holds its old file (or
// nothing) or the source's, and a failed operation leaves the source where
// it was, or says that it stands at the target.
TEST_F(DoorFaultHarness, AnOperationByPathActsOnNoFileOfAFolderPutOnItsWay)
{
    struct Row
    {
        const char* name;
        const char* operation;
        bool withTarget; // the operation takes a target beside its source
        bool targetThere; // the target holds "old" before, else is absent
        bool sourceAcross; // the source's folder on the other file system
        bool swapTarget; // the target's folder is swapped, else the source's
        bool sourceStays; // the source keeps its name when it succeeds
        std::size_t thenWithin; // a failure's swap within so many steps (0: at every later one)
    };
    const Row rows[] = {
        {"rename over", "renameOver", true, true, false, false, false, 0},
        {"move, its source's folder swapped", "move", true, false, false, false, false, 0},
        {"move, its target's folder swapped", "move", true, false, false, true, false, 0},
        // The copy's save has many steps: what a failure takes back comes
        // within a few.
        {"move across file systems, its source's folder swapped", "move", true, false, true, false, false, 8},
        {"move across file systems, its target's folder swapped", "move", true, false, true, true, false, 8},
        {"add a name, the file's folder swapped", "addName", true, false, false, false, true, 0},
        {"add a name, the name's folder swapped", "addName", true, false, false, true, true, 0},
    };
    const fs::path root = m_base / "by-path-way";
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.sourceAcross && m_other.empty())
            continue;
        const fs::path sourceFolder = (r.sourceAcross ? m_other / "by-path-way" : root) / "s";
        const fs::path targetFolder = root / "t";
        const fs::path swapped = r.swapTarget ? targetFolder : sourceFolder;
        const auto setup = [&] {
            std::error_code error;
            fs::remove_all(root, error);
            fs::remove_all(sourceFolder.parent_path(), error);
            fs::create_directories(sourceFolder);
            fs::create_directories(targetFolder);
            fs::create_directories(root / "elsewhere");
            writeAll(sourceFolder / "from.txt", "new");
            if (r.targetThere)
                writeAll(targetFolder / "to.txt", "old");
            writeAll(root / "elsewhere/from.txt", "theirs");
        };
        // A folder swapped stands aside under its name and ".away".
        const auto real = [](const fs::path& folder) {
            return fs::is_symlink(folder) ? fs::path(folder.string() + ".away") : folder;
        };
        std::vector<std::string> arguments{r.operation, (sourceFolder / "from.txt").string()};
        if (r.withTarget)
            arguments.push_back((targetFolder / "to.txt").string());
        const std::string folders = root.string() + (r.sourceAcross ? ":" + sourceFolder.parent_path().string() : "");
        setup();
        Outcome plain;
        const std::vector<std::string> names = plainSteps(arguments, folders, plain);
        ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
        // Its first step holds the source's folder (an "open"): a link put
        // at its name before it is the way the path names.
        EXPECT_EQ(names.front(), "open");
        // The target's folder is held at the second open: a link put at
        // its name before that is the way the path names.
        std::size_t held = 1;
        if (r.swapTarget)
            held = std::size_t(std::find(names.begin() + 1, names.end(), "open") - names.begin()) + 1;
        ASSERT_LT(held, names.size());
        for (const char* strike : {"swap", "fail"}) {
            for (std::size_t step = 2; step <= names.size(); ++step) {
                // Failing, the swap comes at each later step, as the
                // operation takes back what it did.
                const std::size_t last = std::string(strike) == "swap" ? step
                    : r.thenWithin == 0                                 ? names.size()
                                                                        : std::min(names.size(), step + r.thenWithin);
                for (std::size_t then = std::max(step, held + 1); then <= last; ++then) {
                    SCOPED_TRACE(std::string(strike) + " at step " + std::to_string(step) + " (" + names[step - 1]
                                 + "), swap at " + std::to_string(then));
                    setup();
                    std::map<std::string, std::string> settings{{"KESTRUNE_FAULT_FOLDER", folders},
                                                                {"KESTRUNE_FAULT_AT", std::to_string(step)},
                                                                {"KESTRUNE_FAULT_STRIKE", strike},
                                                                {"KESTRUNE_FAULT_SWAP", swapped.string()},
                                                                {"KESTRUNE_FAULT_SWAP_TO", (root / "elsewhere").string()}};
                    if (std::string(strike) == "fail") {
                        if (then == step)
                            continue;
                        settings["KESTRUNE_FAULT_THEN"] = "swap";
                        settings["KESTRUNE_FAULT_THEN_AT"] = std::to_string(then);
                    }
                    const Outcome outcome = run(arguments, settings);
                    EXPECT_NE(outcome.ended, Outcome::Ended::NoReason) << outcome.output;
                    std::string theirs;
                    EXPECT_TRUE(readAll(root / "elsewhere/from.txt", theirs) && theirs == "theirs")
                        << "the other folder's file was touched: " << outcome.output;
                    std::size_t entries = 0;
                    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root / "elsewhere"))
                        ++entries;
                    EXPECT_EQ(entries, 1u) << "the other folder gained or lost an entry: " << outcome.output;
                    std::string target;
                    const bool targetRead = readAll(real(targetFolder) / "to.txt", target);
                    EXPECT_TRUE(targetRead ? target == "new" || (r.targetThere && target == "old") : !r.targetThere)
                        << "the target holds neither its old file nor the source's: " << outcome.output;
                    std::string source;
                    const bool sourceWhole = readAll(real(sourceFolder) / "from.txt", source) && source == "new";
                    if (outcome.ended == Outcome::Ended::Ok) {
                        EXPECT_TRUE((target == "new" || !r.withTarget) && sourceWhole == r.sourceStays) << outcome.output;
                    } else {
                        EXPECT_TRUE(sourceWhole || (target == "new" && outcome.output.find("stand") != std::string::npos))
                            << "the source is not where it was: " << outcome.output;
                    }
                }
            }
        }
    }
}

// A save over a file whose folder flush fails (the file it replaces put
// back), then a failing call while it takes its new file away: what stays
// is named, and the next save into the folder in the same process takes
// it, so that nothing of the door's is left there.
TEST_F(DoorFaultHarness, ANewFileAFailedReplaceLeftGoesAtTheNextSaveIntoItsFolder)
{
    const fs::path root = m_base / "swap-left";
    const fs::path folder = root / "d";
    const fs::path payload = root / "new.bin";
    const auto setup = [&] {
        std::error_code error;
        fs::remove_all(root, error);
        fs::create_directories(folder);
        writeAll(folder / "target.txt", "old");
        writeAll(payload, "new");
    };
    setup();
    Outcome plain;
    const std::size_t first =
        plainSteps({"save", (folder / "target.txt").string(), payload.string()}, folder, plain).size();
    ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
    setup();
    const std::vector<std::string> arguments{"saveThenAnother", (folder / "target.txt").string(), payload.string(),
                                             (folder / "other.txt").string()};
    const std::vector<std::string> names = plainSteps(arguments, folder, plain);
    ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
    ASSERT_GT(names.size(), first);
    std::size_t named = 0;
    for (std::size_t step = 1; step <= first; ++step) {
        if (names[step - 1] != "fsync")
            continue;
        for (std::size_t then = step + 1; then <= std::min(first, step + 8); ++then) {
            SCOPED_TRACE("fsync " + std::to_string(step) + ", then step " + std::to_string(then) + " (" + names[then - 1] + ")");
            setup();
            const Outcome outcome = run(arguments, {{"KESTRUNE_FAULT_FOLDER", folder.string()},
                                                    {"KESTRUNE_FAULT_AT", std::to_string(step)},
                                                    {"KESTRUNE_FAULT_STRIKE", "fail"},
                                                    {"KESTRUNE_FAULT_THEN", "fail"},
                                                    {"KESTRUNE_FAULT_THEN_AT", std::to_string(then)}});
            EXPECT_NE(outcome.ended, Outcome::Ended::NoReason) << outcome.output;
            EXPECT_NE(outcome.ended, Outcome::Ended::Killed) << outcome.output;
            if (outcome.output.find(".kestrune-swap-") != std::string::npos)
                ++named;
            std::string there;
            EXPECT_TRUE(readAll(folder / "target.txt", there) && (there == "old" || there == "new")) << outcome.output;
            std::vector<std::string> left;
            for (const auto& entry : fs::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                if (name != "target.txt" && name != "other.txt")
                    left.push_back(name);
            }
            EXPECT_TRUE(left.empty()) << "left after the next save: " << (left.empty() ? "" : left.front()) << "; "
                                      << outcome.output;
        }
    }
    EXPECT_GT(named, 0u) << "no run left a file it named";
}

// An export into a folder whose way is missing, taken back, with another
// process's empty folder put at the name of the folder made above the
// export folder (the one made renamed away) at each step: the other folder
// is never removed, wherever the swap comes (but between the look at the
// folder and its removal, or its making and its opening), whether the
// lock's folders or the export's own take it back.
TEST_F(DoorFaultHarness, AnExportsTakeBackLeavesAFolderPutAtTheNameOfOneItMade)
{
    const fs::path root = m_base / "export-made-back";
    const fs::path payload = root / "payload.bin";
    const auto setup = [&] {
        std::error_code error;
        fs::remove_all(root, error);
        fs::create_directories(root / "d");
        fs::create_directories(root / "elsewhere/rival");
        writeAll(payload, "payload");
    };
    const std::vector<std::string> arguments{"export-back", (root / "d/new/exp").string(), payload.string(), "a.txt"};
    setup();
    Outcome plain;
    const std::vector<std::string> names = plainSteps(arguments, root, plain, KESTRUNE_EXPORT_FAULT_RUN);
    ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
    ASSERT_FALSE(fs::exists(root / "d/new")) << "the plain take-back left what it made";
    std::size_t swapped = 0;
    for (std::size_t step = 1; step <= names.size(); ++step) {
        // (Nor between the making of a folder and its opening, where its
        // identity is noted.)
        if (names[step - 1] == "unlinkat" || (step > 1 && names[step - 2] == "mkdirat"))
            continue;
        SCOPED_TRACE("swapped before step " + std::to_string(step));
        setup();
        struct stat rival {};
        ASSERT_EQ(::stat((root / "elsewhere/rival").c_str(), &rival), 0);
        const Outcome outcome = run(arguments,
                                    {{"KESTRUNE_FAULT_FOLDER", root.string()},
                                     {"KESTRUNE_FAULT_AT", std::to_string(step)},
                                     {"KESTRUNE_FAULT_STRIKE", "swap"},
                                     {"KESTRUNE_FAULT_SWAP", (root / "d/new").string()},
                                     {"KESTRUNE_FAULT_SWAP_TO", (root / "elsewhere/rival").string()},
                                     {"KESTRUNE_FAULT_SWAP_FOLDER", "1"}},
                                    KESTRUNE_EXPORT_FAULT_RUN);
        EXPECT_NE(outcome.ended, Outcome::Ended::Killed) << outcome.output;
        struct stat there {};
        const bool putThere = ::lstat((root / "d/new").c_str(), &there) == 0 && there.st_ino == rival.st_ino;
        swapped += putThere ? 1 : 0;
        struct stat left {};
        const bool stayed = ::lstat((root / "elsewhere/rival").c_str(), &left) == 0 && left.st_ino == rival.st_ino;
        EXPECT_TRUE(putThere || stayed) << "the other process's folder was removed: " << outcome.output;
    }
    EXPECT_GT(swapped, 0u) << "no swap came while the made folder stood";
}

// Folders made and then taken back, with another process's empty folder
// put at the name of the deepest made (the one made renamed away) at each
// step of the take-back: the other folder is never removed, wherever the
// swap comes (but between the look at the folder and its removal), for
// the folders `Folder::make` made and for those `makeFoldersBelow` made
// below a held folder.
TEST_F(DoorFaultHarness, TheTakeBackOfMadeFoldersLeavesAFolderPutAtTheirName)
{
    const fs::path root = m_base / "made-back";
    struct Form
    {
        const char* make;     // the runner's operation that only makes
        const char* andBack;  // the one that makes and takes back
        bool below;           // the way given below root/d
    };
    const Form forms[] = {{"makeFolder", "madeFolders", false}, {"makeFoldersBelow", "madeFoldersBelow", true}};
    for (const Form& form : forms) {
        SCOPED_TRACE(form.andBack);
        const auto setup = [&] {
            std::error_code error;
            fs::remove_all(root, error);
            fs::create_directories(root / "d");
            fs::create_directories(root / "elsewhere/rival");
        };
        const auto arguments = [&](const char* operation) {
            return form.below ? std::vector<std::string>{operation, (root / "d").string(), "new/deeper"}
                              : std::vector<std::string>{operation, (root / "d/new/deeper").string()};
        };
        setup();
        Outcome plain;
        const std::size_t made = plainSteps(arguments(form.make), root, plain).size();
        ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
        setup();
        const std::vector<std::string> names = plainSteps(arguments(form.andBack), root, plain);
        const std::size_t all = names.size();
        ASSERT_EQ(plain.ended, Outcome::Ended::Ok) << plain.output;
        ASSERT_FALSE(fs::exists(root / "d/new")) << "the plain take-back left what it made";
        ASSERT_GT(all, made);
        std::size_t swapped = 0;
        for (std::size_t step = made + 1; step <= all; ++step) {
            // (What remains is the instant between the look at a folder
            // and its removal: the system has no removal conditional on
            // the folder.)
            if (names[step - 1] == "unlinkat")
                continue;
            SCOPED_TRACE("swapped before step " + std::to_string(step));
            setup();
            struct stat rival {};
            ASSERT_EQ(::stat((root / "elsewhere/rival").c_str(), &rival), 0);
            const Outcome outcome = run(arguments(form.andBack), {{"KESTRUNE_FAULT_FOLDER", root.string()},
                                                                  {"KESTRUNE_FAULT_AT", std::to_string(step)},
                                                                  {"KESTRUNE_FAULT_STRIKE", "swap"},
                                                                  {"KESTRUNE_FAULT_SWAP", (root / "d/new/deeper").string()},
                                                                  {"KESTRUNE_FAULT_SWAP_TO", (root / "elsewhere/rival").string()},
                                                                  {"KESTRUNE_FAULT_SWAP_FOLDER", "1"}});
            EXPECT_EQ(outcome.ended, Outcome::Ended::Ok) << outcome.output;
            struct stat there {};
            const bool putThere = ::lstat((root / "d/new/deeper").c_str(), &there) == 0 && there.st_ino == rival.st_ino;
            swapped += putThere ? 1 : 0;
            struct stat left {};
            const bool stayed = ::lstat((root / "elsewhere/rival").c_str(), &left) == 0 && left.st_ino == rival.st_ino;
            EXPECT_TRUE(putThere || stayed) << "the other process's folder was removed";
        }
        EXPECT_GT(swapped, 0u) << "no swap came while the made folder stood";
    }
}
