// The door's fault harness: each operation of the file door runs in a
// process of its own (door_fault_run) with a shim preloaded that strikes at
// its Nth system call below the test's folder (DoorFaultShim.c), for every N
// the operation makes: the process killed there, the call failing, or the
// target's folder exchanged for a link to another folder right before it.
// Each outcome is checked against what FileDoor.h, OutputFile.h, FileTree.h
// and FileLock.h promise: the target holds its old version or the whole new
// one (the new one when the operation answered true), a failure comes with
// its reason, nothing outside the folder named is written, and the next
// operation, run without a fault, leaves exactly what it should (nothing of
// the struck one beside it).
//
// A seed draws the shape of each case (the size of the new contents, named
// or unnamed temporary files, the error a failing call returns). The test
// runs the seeds of KESTRUNE_DOOR_FAULT_SEEDS ("first-last", default 1),
// every case or the one KESTRUNE_DOOR_FAULT_CASE names;
// scripts/door-faults.sh explores more.

#include <gtest/gtest.h>

#include <algorithm>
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
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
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

enum class Strike { None, Kill, Fail, Swap };

const char* strikeName(Strike strike)
{
    switch (strike) {
    case Strike::None: return "none";
    case Strike::Kill: return "kill";
    case Strike::Fail: return "fail";
    case Strike::Swap: return "swap";
    }
    return "?";
}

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
    /// Runs a program of the harness without the shim striking (for a
    /// setup made by the operations themselves).
    std::function<void(const char* program, const std::vector<std::string>&)> runPlain;

    std::string at(const std::string& relative) const { return (root / relative).string(); }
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

std::vector<Case> cases()
{
    std::vector<Case> table;
    table.push_back({"save", [](const Scene& s) { writeAll(s.at("d/t.txt"), s.old); },
                     [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/t.txt"), s.payload.string()}; },
                     [](const Scene& s, bool ok) { expectOldOrNew(s, "d/t.txt", ok, false); },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}});
    table.push_back({"save new", [](const Scene&) {},
                     [](const Scene& s) { return std::vector<std::string>{"save", s.at("d/t.txt"), s.payload.string()}; },
                     [](const Scene& s, bool ok) { expectOldOrNew(s, "d/t.txt", ok, false, true); },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}});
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
                     "d", true, nullptr, {}, {}});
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
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}});
    table.push_back({"move", [](const Scene& s) { writeAll(s.at("in/s.bin"), s.fresh); },
                     [](const Scene& s) { return std::vector<std::string>{"move", s.at("in/s.bin"), s.at("d/t.txt")}; },
                     [](const Scene& s, bool ok) {
                         const bool source = fs::exists(fs::symlink_status(s.root / "in/s.bin"));
                         const bool target = fs::exists(fs::symlink_status(s.root / "d/t.txt"));
                         EXPECT_NE(source, target) << "the file is at " << (source ? "both places" : "neither place");
                         EXPECT_TRUE(!ok || (target && !source));
                         expectOldOrNew(s, source ? "in/s.bin" : "d/t.txt", true, false);
                     },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}});
    table.push_back({"rename over",
                     [](const Scene& s) {
                         writeAll(s.at("in/s.bin"), s.fresh);
                         writeAll(s.at("d/t.txt"), s.old);
                     },
                     [](const Scene& s) { return std::vector<std::string>{"renameOver", s.at("in/s.bin"), s.at("d/t.txt")}; },
                     [](const Scene& s, bool ok) {
                         const bool source = fs::exists(fs::symlink_status(s.root / "in/s.bin"));
                         expectOldOrNew(s, "d/t.txt", ok || !source, false);
                         if (source)
                             expectOldOrNew(s, "in/s.bin", true, false);
                         EXPECT_TRUE(!ok || !source) << "the source is still there";
                     },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}}; }, "d", true, nullptr, {}, {}});
    table.push_back({"add a name", [](const Scene& s) { writeAll(s.at("d/t.txt"), s.fresh); },
                     [](const Scene& s) { return std::vector<std::string>{"addName", s.at("d/t.txt"), s.at("d/u.txt")}; },
                     [](const Scene& s, bool ok) {
                         expectOldOrNew(s, "d/t.txt", true, false);
                         expectOldOrNew(s, "d/u.txt", ok, false, true);
                     },
                     [](const Scene& s) { return std::map<std::string, std::string>{{"t.txt", s.fresh}, {"u.txt", s.fresh}}; },
                     "d", true, nullptr, {}, {}});
    table.push_back({"remove", [](const Scene& s) { writeAll(s.at("d/t.txt"), s.fresh); },
                     [](const Scene& s) { return std::vector<std::string>{"remove", s.at("d/t.txt")}; },
                     [](const Scene& s, bool ok) {
                         EXPECT_TRUE(!ok || !fs::exists(fs::symlink_status(s.root / "d/t.txt")));
                         expectOldOrNew(s, "d/t.txt", true, true);
                     },
                     [](const Scene&) { return std::map<std::string, std::string>{}; }, "d", false, nullptr, {}, {}});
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
                     [](const Scene& s) { return treeEntries("out", s.fresh); }, "d/out/sub", false, nullptr, {}, {}});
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
                     [](const Scene&) { return std::map<std::string, std::string>{}; }, "d/tree/sub", false, nullptr, {}, {}});
    table.push_back({"tree listing", [](const Scene& s) { makeTree(s, "d/tree", s.fresh); },
                     [](const Scene& s) { return std::vector<std::string>{"treeList", s.at("d/tree")}; },
                     [](const Scene& s, bool) { EXPECT_EQ(snapshot(s.root / "d"), treeEntries("tree", s.fresh)); },
                     [](const Scene& s) { return treeEntries("tree", s.fresh); }, nullptr, false, nullptr, {}, {}});
    table.push_back({"lock", [](const Scene&) {},
                     [](const Scene& s) { return std::vector<std::string>{"lock", s.at("d/x.lock")}; },
                     [](const Scene&, bool) {},
                     [](const Scene&) { return std::map<std::string, std::string>{}; }, "d", true, nullptr, {}, {}});
    // An export replacing an earlier one: struck anywhere, the next export
    // into the folder (here one that prepares and takes itself back) finds
    // one whole export, the earlier or the new, and nothing else of either.
    const auto exportNames = [](std::vector<std::string> arguments) {
        arguments.insert(arguments.end(), {"a.txt", "sub/b.txt"});
        return arguments;
    };
    Case exporting{"export",
                   [exportNames](const Scene& s) {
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
                   {}};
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
    table.push_back(exporting);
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
        writeAll(scene.root / "elsewhere" / "outside.txt", scene.outside);
        scene.runPlain = [this](const char* program, const std::vector<std::string>& arguments) {
            const Outcome outcome = run(arguments, {}, program);
            ASSERT_EQ(outcome.ended, Outcome::Ended::Ok) << "the setup failed: " << outcome.output;
        };
        c.setup(scene);
        return scene;
    }

    std::map<std::string, std::string> settings(const Scene& scene, const Shape& shape) const
    {
        std::map<std::string, std::string> values{{"KESTRUNE_FAULT_FOLDER", scene.root.string()}};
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

    /// Strikes the case's operation at the step; true when every promise
    /// held.
    bool strike(const Case& c, const Shape& shape, unsigned seed, Strike how, std::size_t at, const std::string& stepName)
    {
        const std::string where = std::string(c.name) + ", seed " + std::to_string(seed) + ", " + strikeName(how)
                                  + " at step " + std::to_string(at) + " (" + stepName + ")";
        SCOPED_TRACE(where);
        const int failuresBefore = ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
        const Scene scene = freshScene(c, shape, seed);
        std::map<std::string, std::string> values = settings(scene, shape);
        values["KESTRUNE_FAULT_AT"] = std::to_string(at);
        values["KESTRUNE_FAULT_STRIKE"] = strikeName(how);
        values["KESTRUNE_FAULT_ERRNO"] = std::to_string(shape.error);
        if (how == Strike::Swap) {
            values["KESTRUNE_FAULT_SWAP"] = scene.at(c.swapped);
            values["KESTRUNE_FAULT_SWAP_TO"] = scene.at("elsewhere");
        }
        const std::map<std::string, std::string> elsewhereBefore = snapshot(scene.root / "elsewhere");
        const Outcome outcome = run(c.arguments(scene), values, c.program);
        EXPECT_TRUE(outcome.ended == Outcome::Ended::Ok || outcome.ended == Outcome::Ended::Failed
                    || (how == Strike::Kill && outcome.ended == Outcome::Ended::Killed))
            << "the run ended with status " << outcome.status << ": " << outcome.output;
        const bool ok = outcome.ended == Outcome::Ended::Ok;

        if (how == Strike::Swap) {
            // The exchanged entry now lies beside its name; nothing that
            // was outside is changed, and what lands there came whole.
            std::map<std::string, std::string> elsewhere = snapshot(scene.root / "elsewhere");
            EXPECT_EQ(elsewhere["outside.txt"], scene.outside) << "a file outside was written";
            elsewhere.erase("outside.txt");
            for (const auto& [name, bytes] : elsewhere) {
                EXPECT_TRUE(c.mayLandElsewhere) << name << " was made outside";
                EXPECT_TRUE(bytes == scene.fresh) << name << " landed outside, not whole";
            }
        } else {
            EXPECT_EQ(snapshot(scene.root / "elsewhere"), elsewhereBefore) << "a file outside was written";
            c.struck(scene, ok);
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

TEST_F(DoorFaultHarness, EveryOperationKeepsItsPromisesWhereverItIsStruck)
{
    const auto [first, last] = seedRange();
    std::size_t runs = 0;
    std::set<unsigned> broken;
    for (unsigned seed = first; seed <= last; ++seed) {
        const Shape shape = shapeOf(seed);
        const char* only = std::getenv("KESTRUNE_DOOR_FAULT_CASE");
        for (const Case& c : cases()) {
            if (only && *only && only != std::string(c.name))
                continue;
            const std::vector<std::string> names = steps(c, shape, seed);
            ASSERT_FALSE(names.empty()) << c.name << " made no call the shim counts";
            for (Strike how : {Strike::Kill, Strike::Fail, Strike::Swap}) {
                if (how == Strike::Swap && !c.swapped)
                    continue;
                for (std::size_t at = 1; at <= names.size(); ++at) {
                    ++runs;
                    if (!strike(c, shape, seed, how, at, names[at - 1]))
                        broken.insert(seed);
                }
            }
        }
    }
    std::cout << "door faults: seeds " << first << "-" << last << ", " << runs << " struck runs" << std::endl;
    for (unsigned seed : broken)
        std::cout << "door faults: seed " << seed << " broke a promise" << std::endl;
}

} // namespace
