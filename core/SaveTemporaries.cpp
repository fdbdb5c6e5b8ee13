#include "core/SaveTemporaries.h"

#include "core/FileDoorPaths.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core::SaveTemporaries {

namespace {

/// Six letters or digits, different at every call of the process and
/// unlikely in another process.
std::string temporariesRandomPart()
{
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = counter.fetch_add(1, std::memory_order_relaxed)
        ^ (std::uint64_t(::getpid()) << 32)
        ^ std::uint64_t(std::chrono::steady_clock::now().time_since_epoch().count());
    // splitmix64: every bit of the input reaches every letter.
    value += 0x9e3779b97f4a7c15ULL;
    value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
    value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
    value ^= value >> 31;
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string part;
    for (int i = 0; i < 6; ++i) {
        part += letters[value % 36];
        value /= 36;
    }
    return part;
}

/// Whether the process may still run: any answer but "no such process"
/// (one of another user's says so by refusing the signal).
bool temporariesProcessMayRun(pid_t pid)
{
    return ::kill(pid, 0) == 0 || errno != ESRCH;
}

/// Whether the process of that number began after the time (a file's last
/// change): then it is not the process that made the file, but a later one
/// given its number (numbers are reused; a program run as its container's
/// first process has number 1 at every start). Read from the system's
/// record of the process (its start in clock ticks since boot, compared on
/// the clock that counts from boot); false where that cannot be read.
bool temporariesProcessBeganAfter(pid_t pid, const struct timespec& changed)
{
    char entry[64];
    std::snprintf(entry, sizeof entry, "/proc/%d/stat", int(pid));
    const int descriptor = ::open(entry, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    char text[1024];
    const ssize_t size = ::read(descriptor, text, sizeof text - 1);
    ::close(descriptor);
    if (size <= 0)
        return false;
    text[size] = '\0';
    // After the name (in parentheses, which may hold anything), the state
    // is the third field and the start the twenty-second.
    const char* at = std::strrchr(text, ')');
    if (!at)
        return false;
    unsigned long long started = 0;
    int field = 2;
    for (const char* part = at + 1; *part && field < 22; ++part) {
        if (*part == ' ' && part[1] != ' ' && part[1] != '\0' && ++field == 22)
            started = std::strtoull(part + 1, nullptr, 10);
    }
    const long ticks = ::sysconf(_SC_CLK_TCK);
    struct timespec sinceBoot {};
    struct timespec now {};
    if (field != 22 || ticks <= 0 || ::clock_gettime(CLOCK_BOOTTIME, &sinceBoot) != 0
        || ::clock_gettime(CLOCK_REALTIME, &now) != 0)
        return false;
    // Both in nanoseconds of the real clock; a tenth of a second of leeway
    // for the ticks and the two clocks read one after the other.
    const long double began = (long double)now.tv_sec - sinceBoot.tv_sec + (long double)(now.tv_nsec - sinceBoot.tv_nsec) / 1e9L
                              + (long double)started / ticks;
    const long double last = (long double)changed.tv_sec + (long double)changed.tv_nsec / 1e9L;
    return last + 0.1L < began;
}

/// What became of a door's file looked at by a sweep.
enum class Looked {
    /// Removed, or no longer there.
    Gone,
    /// Its save may still run (its process, or a lock on it): to be looked
    /// at again.
    Running,
    /// Not the user's to remove, nor ever to be.
    Left,
};

/// Removes the door's file of that name in the folder when its save no
/// longer runs.
Looked temporariesLookAt(int folder, const std::string& name, uid_t user)
{
    const long process = processOf(name);
    if (process <= 0)
        return Looked::Left;
    if (temporariesProcessMayRun(pid_t(process))) {
        // Unless the process of that number began after the file's last
        // change (a killed one's number given again, this process's own
        // among them).
        struct stat looked {};
        if (::fstatat(folder, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? Looked::Gone : Looked::Left;
        if (!temporariesProcessBeganAfter(pid_t(process), looked.st_ctim))
            return Looked::Running;
    }
    // Also a file the user may not read (a save gives its file the
    // permissions of the one it replaces).
    const int descriptor = FileDoorPaths::openToLock(folder, name, O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0)
        return errno == ENOENT ? Looked::Gone : Looked::Left;
    struct stat opened {};
    struct stat named {};
    Looked looked = Looked::Left;
    // Only a file of the user's (also for the super-user: a file another
    // user owns is left to that user's saves) that no save holds, still
    // under that name.
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == user) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0)
            looked = Looked::Running;
        else if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            looked = Looked::Gone;
        else if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino)
            looked = Looked::Running;
        else
            looked = ::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT ? Looked::Gone : Looked::Left;
    }
    ::close(descriptor);
    return looked;
}

/// Lists the folder: removes the door's files of other processes whose
/// saves ended, and answers those whose saves may still run.
std::set<std::string> temporariesList(int folder)
{
    std::set<std::string> running;
    // The listing has a descriptor of its own, which reads the folder.
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!listing) {
        if (listed >= 0)
            ::close(listed);
        return running;
    }
    const long self = long(::getpid());
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(listing)) {
        const long process = processOf(entry->d_name);
        if (process > 0 && process != self)
            names.emplace_back(entry->d_name);
    }
    ::closedir(listing);
    const uid_t user = ::geteuid();
    for (std::string& name : names) {
        if (temporariesLookAt(folder, name, user) == Looked::Running)
            running.insert(std::move(name));
    }
    return running;
}

/// Folders whose names this process follows, at most: past that the one
/// saved into longest ago is given up (and listed again at its next save).
constexpr std::size_t TemporariesFollowedMost = 1024;

/// The names that appear in and leave the folders saved into, told by the
/// system (inotify): a save looks only at the door's files that appeared
/// since the last save into its folder, and at those whose saves were
/// running then.
class FollowedFolders
{
public:
    ~FollowedFolders()
    {
        if (m_events >= 0 && m_owner == ::getpid())
            ::close(m_events);
    }

    void sweep(int folder)
    {
        struct stat status {};
        if (::fstat(folder, &status) != 0 || !S_ISDIR(status.st_mode))
            return;
        const std::lock_guard<std::mutex> guard(m_lock);
        // A process made by fork shares the events of its parent's
        // descriptor: it follows the folders anew, by a descriptor of its
        // own.
        if (m_owner != ::getpid()) {
            if (m_events >= 0)
                ::close(m_events);
            m_events = -1;
            m_folders.clear();
            m_watches.clear();
            m_owner = ::getpid();
        }
        if (m_events < 0)
            m_events = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_events < 0) {
            temporariesList(folder);
            return;
        }
        drain();
        const FolderKey key{std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
        auto found = m_watches.find(key);
        if (found == m_watches.end()) {
            if (m_folders.size() >= TemporariesFollowedMost)
                giveUpOldest();
            // The folder is followed before it is listed: no name made in
            // between is missed.
            const std::string entry = "/proc/self/fd/" + std::to_string(folder);
            const int watch = ::inotify_add_watch(m_events, entry.c_str(),
                                                  IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM | IN_ONLYDIR);
            if (watch < 0) {
                temporariesList(folder);
                return;
            }
            Followed& made = m_folders[watch];
            made = Followed{};
            made.key = key;
            found = m_watches.insert_or_assign(key, watch).first;
        }
        Followed& followed = m_folders[found->second];
        followed.used = ++m_clock;
        if (followed.listAgain) {
            followed.running = temporariesList(folder);
            followed.listAgain = false;
            return;
        }
        const uid_t user = ::geteuid();
        for (auto name = followed.running.begin(); name != followed.running.end();) {
            if (temporariesLookAt(folder, *name, user) == Looked::Running)
                ++name;
            else
                name = followed.running.erase(name);
        }
    }

private:
    using FolderKey = std::pair<std::uint64_t, std::uint64_t>;
    struct Followed
    {
        FolderKey key;
        /// The door's files of other processes whose saves may still run.
        std::set<std::string> running;
        /// The names that appeared are not all known: the folder is listed
        /// at its next save.
        bool listAgain = true;
        std::uint64_t used = 0;
    };

    /// Takes in the names that appeared in and left the followed folders.
    void drain()
    {
        alignas(inotify_event) char buffer[64 * 1024];
        const long self = long(::getpid());
        while (true) {
            const ssize_t size = ::read(m_events, buffer, sizeof buffer);
            if (size <= 0) {
                if (size < 0 && errno == EINTR)
                    continue;
                return;
            }
            for (ssize_t at = 0; at + ssize_t(sizeof(inotify_event)) <= size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->mask & IN_Q_OVERFLOW) {
                    // Names were lost: every folder is listed again.
                    for (auto& [watch, followed] : m_folders)
                        followed.listAgain = true;
                    continue;
                }
                const auto found = m_folders.find(event->wd);
                if (found == m_folders.end())
                    continue;
                if (event->mask & IN_IGNORED) {
                    // The folder went (or is no longer followed).
                    m_watches.erase(found->second.key);
                    m_folders.erase(found);
                    continue;
                }
                if (event->len == 0)
                    continue;
                const std::string name(event->name);
                const long process = processOf(name);
                if (process <= 0 || process == self)
                    continue;
                if (event->mask & (IN_CREATE | IN_MOVED_TO))
                    found->second.running.insert(name);
                else if (event->mask & (IN_DELETE | IN_MOVED_FROM))
                    found->second.running.erase(name);
            }
        }
    }

    void giveUpOldest()
    {
        auto oldest = m_folders.begin();
        for (auto folder = m_folders.begin(); folder != m_folders.end(); ++folder) {
            if (folder->second.used < oldest->second.used)
                oldest = folder;
        }
        if (oldest == m_folders.end())
            return;
        ::inotify_rm_watch(m_events, oldest->first);
        m_watches.erase(oldest->second.key);
        m_folders.erase(oldest);
    }

    std::mutex m_lock;
    int m_events = -1;
    pid_t m_owner = 0;
    std::uint64_t m_clock = 0;
    std::unordered_map<int, Followed> m_folders; // by watch
    std::map<FolderKey, int> m_watches;          // watch by folder
};

FollowedFolders& followedFolders()
{
    static FollowedFolders folders;
    return folders;
}

} // namespace

std::string markedName(std::string_view name, std::string_view mark)
{
    return "." + std::string(name.substr(0, KeptNameBytes)) + std::string(mark) + std::to_string(::getpid()) + "-"
        + temporariesRandomPart() + ".tmp";
}

long processOf(std::string_view name)
{
    constexpr std::string_view suffix = ".tmp";
    if (name.size() < 2 + SaveMark.size() + 2 + 6 + suffix.size() || name.front() != '.' || !name.ends_with(suffix))
        return 0;
    name.remove_suffix(suffix.size());
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
            return 0;
    }
    name.remove_suffix(6);
    if (name.back() != '-')
        return 0;
    name.remove_suffix(1);
    std::size_t digits = 0;
    while (digits < name.size() && digits <= 10 && name[name.size() - 1 - digits] >= '0' && name[name.size() - 1 - digits] <= '9')
        ++digits;
    if (digits == 0 || digits > 10)
        return 0;
    const std::string_view number = name.substr(name.size() - digits);
    name.remove_suffix(digits);
    // A name of one byte at least before the mark.
    if ((!name.ends_with(SaveMark) && !name.ends_with(SwapMark)) || name.size() < 1 + 1 + SaveMark.size())
        return 0;
    long long pid = 0;
    for (const char c : number)
        pid = pid * 10 + (c - '0');
    return pid > 0 && pid <= 0x7fffffff ? long(pid) : 0;
}

namespace {

/// A door's file of this process noted by `leftBehind`.
struct LeftBehind
{
    pid_t process = 0;
    std::pair<dev_t, ino_t> folder;
    std::string name;
    std::pair<dev_t, ino_t> file;
};

struct LeftBehindFiles
{
    std::mutex mutex;
    std::vector<LeftBehind> files;
};

LeftBehindFiles& leftBehindFiles()
{
    // An object of its own, as the followed folders are: a library that
    // compiles the door and is unloaded takes it with it, where a pointer
    // kept until exit would be lost with the library and leak.
    static LeftBehindFiles files;
    return files;
}

/// Removes the files noted as left behind in the folder, each while its
/// name still names the file noted; a removal that fails keeps its note.
void removeLeftBehind(int folder)
{
    LeftBehindFiles& left = leftBehindFiles();
    const std::lock_guard<std::mutex> guard(left.mutex);
    if (left.files.empty())
        return;
    struct stat held {};
    if (::fstat(folder, &held) != 0)
        return;
    const pid_t self = ::getpid();
    std::erase_if(left.files, [&](const LeftBehind& file) {
        if (file.process != self)
            return true;
        if (file.folder != std::pair<dev_t, ino_t>(held.st_dev, held.st_ino))
            return false;
        struct stat named {};
        if (::fstatat(folder, file.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT;
        if (!S_ISREG(named.st_mode) || std::pair<dev_t, ino_t>(named.st_dev, named.st_ino) != file.file)
            return true;
        return ::unlinkat(folder, file.name.c_str(), 0) == 0 || errno == ENOENT;
    });
}

} // namespace

void sweepBeforeSave(int folder)
{
    removeLeftBehind(folder);
    followedFolders().sweep(folder);
}

void sweepFolder(int folder)
{
    removeLeftBehind(folder);
    temporariesList(folder);
}

void leftBehind(int folder, const std::string& name, std::uint64_t device, std::uint64_t inode)
{
    struct stat held {};
    if (processOf(name) != long(::getpid()) || ::fstat(folder, &held) != 0)
        return;
    LeftBehindFiles& left = leftBehindFiles();
    const std::lock_guard<std::mutex> guard(left.mutex);
    left.files.push_back(LeftBehind{::getpid(), {held.st_dev, held.st_ino}, name, {dev_t(device), ino_t(inode)}});
}

} // namespace Ptv::Core::SaveTemporaries
