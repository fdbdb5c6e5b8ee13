// Runs one operation of the file door, for the door's fault harness, which
// starts it with the fault shim preloaded (DoorFaultShim.c):
//
//   door_fault_run <operation> <argument>...
//
// It prints "ok" (and what a listing found, one path a line) and exits 0,
// or prints "failed" and the reason and exits 1; a failure without a reason
// exits 2, a broken promise in itself.
//
//   door_fault_run pair <thread|process>[ until ended] <output> <operation>... :: <operation>...
//
// runs the first operation and, when the shim's "rival" strike comes, the
// second on another thread or in another process of this program (started
// there; the first goes on once it ended or after a short while, or, with
// " until ended", only once it ended; it waits for it at its end), whose
// answer goes to <output> as above.
//
//   door_fault_run serve
//
// runs many, each in a process of its own forked from this one (which
// makes no call the shim counts), so that a run costs no program start: a
// request is a line of tab-separated fields, settings NAME=VALUE (the
// shim's among them), "--", the file the run's output goes to, then the
// operation and its arguments; the answer is a line with the run's wait
// status.
#include "core/DefaultSettings.h"
#include "core/FileDoor.h"
#include "core/FileLock.h"
#include "core/FileTree.h"
#include "core/OutputFile.h"
#include "ForkServer.h"

#include <chrono>
#include <condition_variable>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>
#include <iostream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

using namespace Ptv::Core;

namespace {

/// A rival process that finds the lock held says so at once, through the
/// descriptor it was given, so that the first holds its lock until the
/// rival waits for it, however long the rival's process takes to start.
void tellRivalWaits()
{
    if (const char* descriptor = std::getenv("KESTRUNE_RIVAL_WAITING")) {
        ::signal(SIGPIPE, SIG_IGN);
        const char byte = 'w';
        [[maybe_unused]] const ssize_t written = ::write(std::atoi(descriptor), &byte, 1);
    }
}

/// Gives up the super-user's leave to read and write what permissions
/// refuse (for this thread and the threads it starts), so that the
/// permissions of a file count for this process as for another user's.
bool honourPermissions()
{
    if (::geteuid() != 0)
        return true;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return false;
    for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[capability / 32].effective &= ~(1u << (capability % 32));
    return ::syscall(SYS_capset, &header, data) == 0;
}

std::string payload(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Several saves finished before any is committed, as a package is saved.
bool saveSeveral(const std::vector<std::string>& targets, const std::string& bytes, std::string& reason)
{
    std::vector<OutputFile> files(targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (!files[i].open(targets[i], reason) || !files[i].write(bytes) || !files[i].finish(reason)) {
            if (reason.empty())
                reason = files[i].failure();
            return false;
        }
    }
    for (OutputFile& file : files) {
        if (!file.commit(reason))
            return false;
    }
    return true;
}

bool run(const std::vector<std::string>& a, std::string& reason, std::vector<std::string>& listed)
{
    const std::string& operation = a.at(0);
    if (operation == "limited") {
        // The operation under a limit of open files.
        struct rlimit limit {};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = rlim_t(std::stoul(a.at(1)));
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            reason = "cannot set the limit of open files";
            return false;
        }
        return run(std::vector<std::string>(a.begin() + 2, a.end()), reason, listed);
    }
    if (operation == "save")
        return FileDoor::writeFile(a.at(1), payload(a.at(2)), reason);
    if (operation == "saveThenAnother") {
        // A save, then another into the same folder in the same process
        // (which sweeps what the first left there): the first's answer.
        const bool saved = FileDoor::writeFile(a.at(1), payload(a.at(2)), reason);
        std::string more;
        if (!FileDoor::writeFile(a.at(3), payload(a.at(2)), more) && saved) {
            reason = more;
            return false;
        }
        return saved;
    }
    if (operation == "saves")
        return saveSeveral(std::vector<std::string>(a.begin() + 2, a.end()), payload(a.at(1)), reason);
    if (operation == "copy")
        return FileDoor::copyFile(a.at(1), a.at(2), FileDoor::Existing::Replace, reason);
    if (operation == "madeFolders") {
        // Folders made for a file that is then not written, and taken back.
        FileDoor::Folder folder;
        FileDoor::MadeFolders made;
        if (!folder.make(a.at(1), made, reason)) {
            FileDoor::removeMadeFolders(a.at(1), made);
            return false;
        }
        folder.close();
        FileDoor::removeMadeFolders(a.at(1), made);
        return true;
    }
    if (operation == "madeFoldersBelow") {
        // The same below the folder held at a.at(1), for a.at(2).
        FileDoor::Folder folder;
        FileDoor::MadeFolders made;
        if (!folder.open(a.at(1), reason))
            return false;
        const bool madeAll = FileDoor::makeFoldersBelow(folder, a.at(1), a.at(2), made, reason);
        FileDoor::removeMadeFoldersBelow(folder, a.at(2), made);
        return madeAll;
    }
    if (operation == "copyChecked") {
        // A copy whose call before placing is given the copy's identity.
        bool called = false;
        const bool copied = FileDoor::copyFile(a.at(1), a.at(2), FileDoor::Existing::Replace, reason,
                                               [&called](const FileDoor::FileIdentity&, std::string&) { return called = true; });
        return copied && (called || (reason = "the call before placing was not made", false));
    }
    if (operation == "copyBelow")
        return FileDoor::copyFileBelow(a.at(1), a.at(2), a.at(3), FileDoor::Existing::Replace, reason);
    if (operation == "removeBelow") {
        // Done or nothing there is true.
        const FileDoor::Below outcome = FileDoor::removeFileBelow(a.at(1), a.at(2), reason);
        return outcome == FileDoor::Below::Done || outcome == FileDoor::Below::NothingThere
               || (reason.empty() && (reason = "nothing was removed", false));
    }
    if (operation == "renameOverBelow" || operation == "addNameBelow") {
        // Below the folder held at a.at(1).
        FileDoor::Folder folder;
        if (!folder.open(a.at(1), reason))
            return false;
        return operation == "renameOverBelow" ? FileDoor::renameOver(folder, a.at(1), a.at(2), a.at(3), reason)
                                              : FileDoor::addName(folder, a.at(1), a.at(2), a.at(3), reason);
    }
    if (operation == "treeRemoveBelow" || operation == "treeRemoveHeld") {
        // The tree a.at(2) below the folder held at a.at(1), or the held
        // folder a.at(1) itself.
        FileDoor::Folder folder;
        if (!folder.open(a.at(1), reason))
            return false;
        return operation == "treeRemoveBelow" ? FileTree::remove(folder, a.at(1), a.at(2), reason)
                                              : FileTree::remove(folder, a.at(1), reason);
    }
    if (operation == "saveInParts") {
        // A save written out of order (its second half first), given its
        // permissions, beside a save of a.at(2) finished and discarded.
        const std::string bytes = payload(a.at(3));
        const std::size_t half = bytes.size() / 2;
        OutputFile dropped;
        if (!dropped.open(a.at(2), reason) || !dropped.write(bytes) || !dropped.finish(reason))
            return reason.empty() && (reason = dropped.failure(), false);
        dropped.discard();
        OutputFile file;
        if (!file.open(a.at(1), reason) || !file.seek(half) || !file.write(std::string_view(bytes).substr(half))
            || !file.seek(0) || !file.write(std::string_view(bytes).substr(0, half)) || !file.setPermissions(0640))
            return reason.empty() && (reason = file.failure(), false);
        return file.commit(reason);
    }
    if (operation == "lockTogether") {
        // The locks of every lock file named, taken together.
        std::vector<FileLock::Wanted> wanted;
        for (std::size_t i = 1; i < a.size(); ++i)
            wanted.push_back({a[i], std::string()});
        const std::vector<std::unique_ptr<FileLock>> locks = FileLock::takeTogether(wanted);
        for (const std::unique_ptr<FileLock>& lock : locks)
            if (!lock || !lock->isLocked()) {
                reason = lock ? lock->errorText() : std::string("a lock was not made");
                return false;
            }
        return locks.size() == wanted.size() || (reason = "too few locks", false);
    }
    if (operation == "takeAbandoned") {
        // The lock of the lock file a.at(2) in the folder a.at(1), whose
        // holder ended.
        const int folder = ::open(a.at(1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (folder < 0) {
            reason = std::strerror(errno);
            return false;
        }
        const std::unique_ptr<FileLock> lock = FileLock::takeAbandoned(folder, a.at(2), ::getuid());
        ::close(folder);
        return lock || (reason = "the abandoned lock was not taken", false);
    }
    if (operation == "makeFolder") {
        // Folders made, and left to the caller: what stays of a failed make
        // is in its reason.
        FileDoor::Folder folder;
        FileDoor::MadeFolders made;
        return folder.make(a.at(1), made, reason);
    }
    if (operation == "makeFoldersBelow") {
        // The folders of a.at(2) made below the folder held at a.at(1).
        FileDoor::Folder folder;
        FileDoor::MadeFolders made;
        return folder.open(a.at(1), reason) && FileDoor::makeFoldersBelow(folder, a.at(1), a.at(2), made, reason);
    }
    if (operation == "settings") {
        // A settings file of the INI form given one value and saved, its
        // working copy in the temporary folder named (when one is).
        if (a.size() > 3)
            qputenv("TMPDIR", QByteArray::fromStdString(a.at(3)));
        DefaultSettings settings(QString::fromStdString(a.at(1)), DefaultSettings::Ini);
        settings.setValue(QStringLiteral("k"), QString::fromStdString(a.at(2)));
        settings.sync();
        if (settings.status() == QSettings::NoError)
            return true;
        reason = "the settings were not saved";
        return false;
    }
    if (operation == "looksBelow") {
        // The looks below a held folder at each relative path: what each
        // answered, or the look that failed, as its errno tells. Each asks
        // with errno as an earlier failure left it.
        FileDoor::Folder folder;
        if (!folder.open(a.at(1), reason))
            return false;
        const auto failed = [&](const std::string& look, const std::string& relative) {
            const std::string cannotLook = FileDoor::lookFailure(errno);
            if (!cannotLook.empty())
                reason = "cannot look at " + relative + " (" + look + "): " + cannotLook;
            return !cannotLook.empty();
        };
        for (std::size_t i = 2; i < a.size(); ++i) {
            const std::string& relative = a[i];
            errno = EIO;
            const FileDoor::Kind kind = FileDoor::kindBelow(folder, relative);
            if (kind == FileDoor::Kind::Other && failed("kind", relative))
                return false;
            errno = EIO;
            FileDoor::FileIdentity identity;
            const bool identified = FileDoor::identityBelow(folder, relative, identity);
            if (!identified && failed("identity", relative))
                return false;
            errno = EIO;
            std::vector<std::string> names;
            const bool named = FileDoor::namesBelow(folder, relative, names);
            if (!named && failed("names", relative))
                return false;
            std::sort(names.begin(), names.end());
            std::string line = relative + " kind " + std::to_string(int(kind)) + (identified ? " identified" : "")
                               + (named ? " names" : "");
            for (const std::string& name : names)
                line += " " + name;
            listed.push_back(line);
        }
        return true;
    }
    if (operation == "move")
        return FileDoor::moveFile(a.at(1), a.at(2), reason);
    if (operation == "moveBelow") {
        // A move below a folder, as the export folder makes: the answer
        // Done is true, any other false.
        return FileDoor::moveFileBelow(a.at(1), a.at(2), a.at(3), reason) == FileDoor::Below::Done
               || (reason.empty() && (reason = "nothing was moved", false));
    }
    if (operation == "renameOver")
        return FileDoor::renameOver(a.at(1), a.at(2), reason);
    if (operation == "addName")
        return FileDoor::addName(a.at(1), a.at(2), reason);
    if (operation == "remove") {
        if (FileDoor::removeFile(a.at(1)))
            return true;
        reason = "cannot remove " + a.at(1);
        return false;
    }
    if (operation == "treeCopy")
        return FileTree::copy(a.at(1), a.at(2), FileTree::CopyOptions(), reason);
    if (operation == "treeCopyThrowing") {
        // A listener of the copy's failures that throws: every descriptor
        // the copy opened is closed all the same.
        const auto open = [] {
            std::size_t count = 0;
            if (DIR* listing = ::opendir("/proc/self/fd")) {
                while (::readdir(listing))
                    ++count;
                ::closedir(listing);
            }
            return count;
        };
        // A save outside the folder struck first: what the door keeps open
        // for the whole process (the watch of its sweep) is open before.
        if (!FileDoor::writeFile(a.at(3), "warm", reason))
            return false;
        FileTree::CopyOptions options;
        options.stopAtFailure = false;
        options.failed = [](const FileTree::CopyFailure&) { throw std::runtime_error("listener"); };
        const std::size_t before = open();
        bool threw = false;
        try {
            FileTree::copy(a.at(1), a.at(2), options, reason);
        } catch (const std::runtime_error&) {
            threw = true;
        }
        const std::size_t after = open();
        reason = after == before ? std::string(threw ? "threw" : "did not throw") : "left " + std::to_string(after - before) + " descriptors open";
        return false;
    }
    if (operation == "treeRemove")
        return FileTree::remove(a.at(1), reason);
    if (operation == "treeList") {
        if (FileTree::listFiles(a.at(1), {}, true, FileTree::Order::InTurn, listed))
            return true;
        reason = "cannot list " + a.at(1);
        return false;
    }
    if (operation == "publishHeld") {
        // A lock no one can be waiting for, on a new lock file made at the
        // passing path; kept until the end of the run.
        static std::unique_ptr<FileLock> published;
        published = FileLock::publishHeld(a.at(1), a.at(2));
        return published || (reason = "the lock was not published", false);
    }
    if (operation == "lock") {
        // With a second argument, the file the lock guards; "waited" is
        // listed when the lock was held by another when it was asked for.
        bool waited = false;
        FileLock lock(a.at(1), [&waited] {
            waited = true;
            tellRivalWaits();
        }, a.size() > 2 ? a.at(2) : std::string());
        if (waited)
            listed.push_back("waited");
        // Work under the lock: the guarded file read.
        std::string bytes;
        if (lock.isLocked() && a.size() > 2 && !FileDoor::readFile(a.at(2), 1 << 20, bytes, reason))
            return false;
        if (lock.isLocked())
            return true;
        reason = lock.errorText();
        return false;
    }
    if (operation == "lockGuarded") {
        // The lock of the file a.at(2), then a look (not counted by the
        // shim) whether the file is locked, through its other name a.at(3):
        // "unguarded" is listed when the lock was taken without it. The
        // file's permissions count as for another user's.
        if (!honourPermissions()) {
            reason = "cannot give up the leave to read any file";
            return false;
        }
        const FileLock lock(a.at(1), {}, a.at(2));
        if (!lock.isLocked()) {
            reason = lock.errorText() + (lock.failedToLook() ? " [a look failed]" : "");
            return false;
        }
        auto quiet = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "kestrune_fault_quiet"));
        if (quiet)
            quiet(1);
        int other = ::open(a.at(3).c_str(), O_RDONLY | O_CLOEXEC);
        if (other < 0)
            other = ::open(a.at(3).c_str(), O_WRONLY | O_CLOEXEC);
        const bool free = other >= 0 && ::flock(other, LOCK_EX | LOCK_NB) == 0;
        if (other >= 0)
            ::close(other);
        if (quiet)
            quiet(0);
        if (free)
            listed.push_back("unguarded");
        return true;
    }
    if (operation == "lockWriteOnly") {
        // The lock of a file this process may write but not read, through
        // the name given, as "lock" without the read.
        if (!honourPermissions()) {
            reason = "cannot give up the leave to read any file";
            return false;
        }
        const int readable = ::open(a.at(2).c_str(), O_RDONLY | O_CLOEXEC);
        if (readable >= 0) {
            ::close(readable);
            reason = a.at(2) + " may be read: the case would test nothing";
            return false;
        }
        bool waited = false;
        const FileLock lock(a.at(1), [&waited] {
            waited = true;
            tellRivalWaits();
        }, a.at(2));
        if (waited)
            listed.push_back("waited");
        reason = lock.errorText();
        return lock.isLocked();
    }
    if (operation == "append")
        return FileDoor::appendFile(a.at(1), a.at(2), reason);
    if (operation == "appendPastLimit") {
        // A record of that many bytes appended under a limit of the size
        // of a file this process writes, as on a full disk: the write stops
        // part way and fails.
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = rlim_t(std::stoul(a.at(3)));
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            reason = "cannot set the limit of a file's size";
            return false;
        }
        return FileDoor::appendFile(a.at(1), std::string(std::stoul(a.at(2)), 'r'), reason);
    }
    if (operation == "outsiderRename") {
        // Another program renaming a file onto a name, past the door.
        if (::rename(a.at(1).c_str(), a.at(2).c_str()) == 0)
            return true;
        reason = std::strerror(errno);
        return false;
    }
    reason = "no operation " + operation;
    return false;
}

/// The answer of a run as it is printed, and its exit code.
int answer(const std::vector<std::string>& arguments, std::ostream& out)
{
    std::string reason;
    std::vector<std::string> listed;
    if (run(arguments, reason, listed)) {
        out << "ok\n";
        for (const std::string& path : listed)
            out << path << '\n';
        return 0;
    }
    out << "failed\n" << reason << '\n';
    return reason.empty() ? 2 : 1;
}

/// The second operation of a pair, started by the shim's rival strike.
struct Rival
{
    bool inProcess = false;
    /// The operation goes on only once the rival has ended (a bound far
    /// past any start under a sanitizer or a loaded machine), where a test
    /// needs the rival's whole call between two steps of the first.
    bool untilEnded = false;
    std::string output;
    std::vector<std::string> arguments;
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread thread;
    pid_t child = -1;
};
Rival* theRival = nullptr;

void startRival()
{
    Rival& rival = *theRival;
    if (rival.thread.joinable() || rival.child > 0)
        return;
    const auto waitedFor = rival.untilEnded ? std::chrono::milliseconds(60000) : std::chrono::milliseconds(50);
    // Far past the start of any process: a sound lock makes the rival
    // wait long before, a lock that lets it in makes it end.
    const auto lockRivalBound = std::chrono::seconds(20);
    if (!rival.inProcess) {
        rival.thread = std::thread([&rival] {
            if (auto quiet = reinterpret_cast<void (*)(int)>(::dlsym(RTLD_DEFAULT, "kestrune_fault_quiet")))
                quiet(1);
            std::ofstream out(rival.output, std::ios::binary | std::ios::trunc);
            answer(rival.arguments, out);
            out.close();
            const std::lock_guard<std::mutex> guard(rival.lock);
            rival.done = true;
            rival.ended.notify_all();
        });
        // (A thread starts at once; one that asked for a lock this thread
        // holds may wait on more than the lock, so it is given a moment.)
        std::unique_lock<std::mutex> guard(rival.lock);
        rival.ended.wait_for(guard, waitedFor, [&rival] { return rival.done; });
        return;
    }
    // This program again, without a strike of its own.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // The second strike too: counted on the rival's own calls, it would
        // strike whichever of them comes at that number.
        if (text.rfind("KESTRUNE_FAULT_AT=", 0) != 0 && text.rfind("KESTRUNE_FAULT_STEPS=", 0) != 0
            && text.rfind("KESTRUNE_FAULT_STRIKE=", 0) != 0 && text.rfind("KESTRUNE_FAULT_THEN=", 0) != 0
            && text.rfind("KESTRUNE_FAULT_THEN_AT=", 0) != 0)
            environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string self = "/proc/self/exe";
    std::string answerTo = "answer-to";
    std::vector<char*> argv{self.data(), answerTo.data(), rival.output.data()};
    for (std::string& argument : rival.arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // A lock's rival ("lock", "lockWriteOnly") says through a pipe when it
    // finds the lock held.
    const bool isLock = !rival.arguments.empty() && rival.arguments.front().rfind("lock", 0) == 0;
    int waiting[2] = {-1, -1};
    constexpr int waitingDescriptor = 200;
    std::string waitingVariable = "KESTRUNE_RIVAL_WAITING=" + std::to_string(waitingDescriptor);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (isLock && ::pipe2(waiting, O_CLOEXEC) == 0) {
        ::posix_spawn_file_actions_adddup2(&actions, waiting[1], waitingDescriptor);
        envp.insert(envp.end() - 1, waitingVariable.data());
    }
    if (::posix_spawn(&rival.child, self.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        rival.child = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    if (waiting[1] >= 0)
        ::close(waiting[1]);
    const auto until = std::chrono::steady_clock::now() + (waiting[0] >= 0 ? lockRivalBound : waitedFor);
    int status = 0;
    while (rival.child > 0 && std::chrono::steady_clock::now() < until) {
        if (::waitpid(rival.child, &status, WNOHANG) == rival.child) {
            rival.child = -1;
            rival.done = true;
            break;
        }
        if (waiting[0] >= 0) {
            pollfd said{waiting[0], POLLIN, 0};
            if (::poll(&said, 1, 1) > 0)
                break;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (waiting[0] >= 0)
        ::close(waiting[0]);
}

/// Runs the first operation of the pair, the rival where the shim strikes.
int runPair(const std::vector<std::string>& a)
{
    const auto split = std::find(a.begin(), a.end(), std::string("::"));
    if (a.size() < 4 || split == a.end()) {
        std::cout << "failed\nbad pair\n";
        return 1;
    }
    Rival rival;
    // "process" or "thread", each also "... until ended".
    rival.inProcess = a[1].rfind("process", 0) == 0;
    rival.untilEnded = a[1].size() > 12 && a[1].compare(a[1].size() - 12, 12, " until ended") == 0;
    rival.output = a[2];
    rival.arguments.assign(split + 1, a.end());
    theRival = &rival;
    if (auto set = reinterpret_cast<void (*)(void (*)())>(::dlsym(RTLD_DEFAULT, "kestrune_fault_set_rival")))
        set(startRival);
    const int code = answer(std::vector<std::string>(a.begin() + 3, split), std::cout);
    if (rival.thread.joinable())
        rival.thread.join();
    int status = 0;
    while (rival.child > 0 && ::waitpid(rival.child, &status, 0) < 0 && errno == EINTR) {
    }
    return code;
}

} // namespace

int runOnce(const std::vector<std::string>& arguments)
{
    if (!arguments.empty() && arguments[0] == "pair")
        return runPair(arguments);
    // A rival in a process of its own: its answer goes to the file named.
    if (arguments.size() > 2 && arguments[0] == "answer-to") {
        std::ofstream out(arguments[1], std::ios::binary | std::ios::trunc);
        return answer(std::vector<std::string>(arguments.begin() + 2, arguments.end()), out);
    }
    return answer(arguments, std::cout);
}

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.empty()) {
        std::cerr << "usage: door_fault_run <operation> <argument>... | serve\n";
        return 3;
    }
    if (arguments == std::vector<std::string>{"serve"})
        return serveRuns(runOnce);
    return runOnce(arguments);
}
