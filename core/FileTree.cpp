#include "core/FileTree.h"

#include "core/FileDoorPaths.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core::FileTree {

namespace {

/// The path's real form, links resolved; empty when it does not exist.
std::string treeReal(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return std::string();
    std::string result(real);
    std::free(real);
    return result;
}

std::string treeJoin(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

/// A folder's identity.
using FolderId = std::pair<std::uint64_t, std::uint64_t>;

FolderId treeId(const struct stat& status)
{
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

/// What the entry at the path is; its folder identity in `id`.
void treeExamine(Entry& entry, FolderId& id)
{
    struct stat status {};
    if (::lstat(entry.path.c_str(), &status) != 0) {
        entry.kind = Kind::Missing;
        return;
    }
    entry.link = S_ISLNK(status.st_mode);
    if (entry.link && ::stat(entry.path.c_str(), &status) != 0) {
        entry.kind = Kind::Missing;
        return;
    }
    entry.kind = S_ISREG(status.st_mode) ? Kind::File : S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
    id = treeId(status);
}

/// What the entry named in the open folder is; its folder identity in
/// `id`. Examined from the folder, not along the whole path.
void treeExamineIn(int folder, Entry& entry, FolderId& id)
{
    struct stat status {};
    if (::fstatat(folder, entry.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.kind = Kind::Missing;
        return;
    }
    entry.link = S_ISLNK(status.st_mode);
    if (entry.link && ::fstatat(folder, entry.name.c_str(), &status, 0) != 0) {
        entry.kind = Kind::Missing;
        return;
    }
    entry.kind = S_ISREG(status.st_mode) ? Kind::File : S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
    id = treeId(status);
}

/// The entries of the open folder but "." and "..", in listing order, each
/// examined from the folder; false when it cannot be listed whole.
bool treeList(int fd, const Entry& folder, std::vector<std::pair<Entry, FolderId>>& entries)
{
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        if (own >= 0)
            ::close(own);
        return false;
    }
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            errno = 0;
            continue;
        }
        Entry child;
        child.name = name;
        child.path = treeJoin(folder.path, child.name);
        child.relative = folder.relative.empty() ? child.name : folder.relative + "/" + child.name;
        FolderId id{};
        treeExamineIn(fd, child, id);
        entries.emplace_back(std::move(child), id);
        errno = 0;
    }
    const bool listed = errno == 0;
    ::closedir(dir);
    return listed;
}

/// The folders a walk keeps open at most; those above are closed and
/// reopened, checked by device and inode, on the way back up.
constexpr std::size_t walkOpenFolders = 256;

/// A walk in progress: the folders it is in, each with the entries still
/// to give, on a work list of its own.
class TreeWalker
{
public:
    TreeWalker(const WalkOptions& options, const Visit& visit, const Leave& leave)
        : m_options(options), m_visit(visit), m_leave(leave)
    {
    }

    /// Counts the folder as met already (a folder a copy writes into): the
    /// walk never enters it.
    void markMet(const std::string& path)
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0)
            m_met.emplace(treeId(status), Met{std::string(), false, 0, 0, true});
    }

    /// Counts the folder of that identity as met already.
    void markMet(const FolderId& id) { m_met.emplace(id, Met{std::string(), false, 0, 0, true}); }

    /// Whether the walk met a folder of that identity in the source.
    bool metInSource(const FolderId& id) const
    {
        const auto met = m_met.find(id);
        return met != m_met.end() && !met->second.marked;
    }

    /// Whether a folder met is one `markMet` named.
    bool isMarked(const Entry& entry) const { return entry.again && m_markedHit; }

    bool run(const std::string& root)
    {
        Entry top;
        top.path = root;
        top.name = root.substr(root.find_last_of('/') == std::string::npos ? 0 : root.find_last_of('/') + 1);
        FolderId id{};
        treeExamine(top, id);
        if (top.kind == Kind::Missing && !top.link)
            return false;
        return offer(std::move(top), id) && drain();
    }

private:
    /// A folder met: where first, whether the walk is in it now, and the
    /// range of the record it fills.
    struct Met
    {
        std::string relative;
        bool inside = false;
        std::size_t recordBegin = 0;
        std::size_t recordEnd = 0;
        bool marked = false;
    };
    struct Level
    {
        Entry folder;
        FolderId id;
        std::vector<std::pair<Entry, FolderId>> entries;
        std::size_t next = 0;
        int fd = -1;
    };

    bool recording() const { return m_options.repeats == Repeats::Replay; }

    /// Gives the entry to the visitor and enters a folder it lets through;
    /// false when the walk is to end.
    bool offer(Entry entry, const FolderId& id)
    {
        const bool folder = entry.kind == Kind::Folder && (m_options.followLinks || !entry.link);
        if (!folder) {
            if (recording())
                m_record.push_back(entry);
            return m_visit(entry) != Step::Stop;
        }
        const auto met = m_met.find(id);
        if (met != m_met.end()) {
            entry.again = true;
            entry.loop = met->second.inside;
            entry.first = met->second.relative;
            m_markedHit = met->second.marked;
            const Step step = m_visit(entry);
            m_markedHit = false;
            if (step == Step::Stop)
                return false;
            if (step == Step::Go && recording() && !met->second.inside && !met->second.marked)
                return replay(entry, met->second);
            return true;
        }
        Level level;
        {
            // The folder is opened from the folder listing it, so that the
            // walk takes any depth and a folder exchanged since it was
            // listed is not entered; it must be the folder listed.
            const int holder = m_levels.empty() ? -1 : m_levels.back().fd;
            const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (m_options.followLinks ? 0 : O_NOFOLLOW);
            const int fd = holder < 0 ? ::open(entry.path.c_str(), flags) : ::openat(holder, entry.name.c_str(), flags);
            struct stat opened {};
            if (fd < 0 || ::fstat(fd, &opened) != 0 || treeId(opened) != id) {
                const std::string why = fd < 0 ? "cannot open the folder " + FileDoorPaths::quoted(entry.path) + ": " + std::strerror(errno)
                                               : FileDoorPaths::quoted(entry.path) + " changed while it was walked";
                if (fd >= 0)
                    ::close(fd);
                if (!unlisted(entry, why))
                    return false;
            } else {
                level.fd = fd;
                if (!treeList(fd, entry, level.entries)) {
                    const std::string why = "cannot list the folder " + FileDoorPaths::quoted(entry.path) + ": " + std::strerror(errno);
                    level.entries.clear();
                    if (!unlisted(entry, why)) {
                        ::close(fd);
                        return false;
                    }
                }
            }
        }
        if (m_options.order == Order::FilesFirst) {
            std::stable_partition(level.entries.begin(), level.entries.end(), [this](const auto& item) {
                return !(item.first.kind == Kind::Folder && (m_options.followLinks || !item.first.link));
            });
        }
        entry.entries = level.entries.size();
        m_read += level.entries.size();
        const std::size_t at = m_record.size();
        if (recording())
            m_record.push_back(entry);
        const Step step = m_visit(entry);
        if (step == Step::Stop || step == Step::Skip) {
            if (level.fd >= 0)
                ::close(level.fd);
            if (step == Step::Stop)
                return false;
            if (recording())
                m_record.resize(at);
            return true;
        }
        m_met[id] = Met{entry.relative, true, at + 1, at + 1, false};
        level.folder = std::move(entry);
        level.id = id;
        m_levels.push_back(std::move(level));
        if (m_levels.size() > walkOpenFolders) {
            Level& far = m_levels[m_levels.size() - 1 - walkOpenFolders];
            if (far.fd >= 0) {
                ::close(far.fd);
                far.fd = -1;
            }
        }
        return true;
    }

    /// Gives again, below the entry's place, what the walk met below the
    /// folder the first time: the place as a folder of its own, then the
    /// record of the first time (which holds what was given again below it
    /// in turn).
    bool replay(const Entry& place, const Met& first)
    {
        const std::string from = first.relative.empty() ? std::string() : first.relative + "/";
        const std::string to = place.relative + "/";
        // The range is copied first: the record grows as the entries are
        // given again.
        m_from = -1;
        const std::vector<Entry> given(m_record.begin() + std::ptrdiff_t(first.recordBegin),
                                       m_record.begin() + std::ptrdiff_t(first.recordEnd));
        Entry folder = m_record[first.recordBegin - 1];
        folder.relative = place.relative;
        folder.name = place.name;
        folder.replayed = true;
        const Step placed = m_visit(folder);
        if (placed != Step::Go)
            return placed == Step::Skip;
        m_record.push_back(folder);
        // A folder the visitor leaves out now is left out with its entries.
        std::string skipped;
        for (Entry item : given) {
            // Folders met again below folders met again multiply what is
            // given: past a bound in proportion to what the disk holds the
            // walk fails instead.
            if (++m_replayed > replayBound + replayFactor * m_read)
                return unlisted(place, FileDoorPaths::quoted(place.path) + " gives more entries again through links than "
                                    + std::to_string(replayBound + replayFactor * m_read)
                                    + ", for the tree's " + std::to_string(m_read) + " entries");
            item.relative = to + item.relative.substr(from.size());
            if (!skipped.empty() && item.relative.compare(0, skipped.size(), skipped) == 0)
                continue;
            item.replayed = true;
            const Step step = m_visit(item);
            if (step == Step::Stop)
                return false;
            if (step == Step::Skip && item.kind == Kind::Folder) {
                skipped = item.relative + "/";
                continue;
            }
            m_record.push_back(item);
        }
        return true;
    }

    /// Reports a folder that cannot be opened or listed (it is given as
    /// empty); false when the walk is to end.
    bool unlisted(const Entry& folder, const std::string& why)
    {
        if (m_failure.empty())
            m_failure = why;
        m_failed = true;
        return !m_unlisted || m_unlisted(folder, why);
    }

    /// Opens again a folder closed while the walk was deep below it,
    /// through ".." of the folder it holds or else by its path; it must be
    /// the folder it was. Its entries left are not given when it is not.
    bool reopen(Level& level, int below)
    {
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
        struct stat opened {};
        int fd = below >= 0 ? ::openat(below, "..", flags) : -1;
        if (fd >= 0 && (::fstat(fd, &opened) != 0 || treeId(opened) != level.id)) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            fd = ::open(level.folder.path.c_str(), flags);
            if (fd >= 0 && (::fstat(fd, &opened) != 0 || treeId(opened) != level.id)) {
                ::close(fd);
                fd = -1;
            }
        }
        if (fd >= 0) {
            level.fd = fd;
            return true;
        }
        level.next = level.entries.size();
        return unlisted(level.folder, FileDoorPaths::quoted(level.folder.path) + " moved while it was walked");
    }

    bool drain()
    {
        while (!m_levels.empty()) {
            Level& level = m_levels.back();
            if (level.next == level.entries.size()) {
                Met& met = m_met[level.id];
                met.inside = false;
                met.recordEnd = m_record.size();
                const Entry folder = std::move(level.folder);
                const int fd = level.fd;
                m_levels.pop_back();
                if (!m_levels.empty() && m_levels.back().fd < 0 && m_levels.back().next < m_levels.back().entries.size())
                    if (!reopen(m_levels.back(), fd)) {
                        if (fd >= 0)
                            ::close(fd);
                        return false;
                    }
                if (fd >= 0)
                    ::close(fd);
                if (m_leave)
                    m_leave(folder);
                continue;
            }
            auto& [entry, id] = level.entries[level.next++];
            const FolderId entryId = id;
            m_from = level.fd;
            const bool go = offer(std::move(entry), entryId);
            m_from = -1;
            if (!go)
                return false;
        }
        return true;
    }

    const WalkOptions& m_options;
    const Visit& m_visit;
    const Leave& m_leave;
    std::vector<Level> m_levels;
    std::map<FolderId, Met> m_met;
    /// The open folder the entry being given was listed in; -1 for the
    /// root and entries given again.
    int m_from = -1;
    /// Entries read from the disk, and given again from the record.
    std::size_t m_read = 0;
    std::size_t m_replayed = 0;
    static constexpr std::size_t replayBound = 65536;
    static constexpr std::size_t replayFactor = 64;
    bool m_failed = false;
    std::string m_failure;

public:
    /// Called for each folder that cannot be opened or listed; false ends
    /// the walk.
    std::function<bool(const Entry&, const std::string&)> m_unlisted;
    /// Whether a folder could not be opened or listed, and the first reason.
    bool failed() const { return m_failed; }
    const std::string& failure() const { return m_failure; }
    /// The open folder the entry being visited was listed in, or -1.
    int from() const { return m_from; }

    ~TreeWalker()
    {
        for (const Level& level : m_levels) {
            if (level.fd >= 0)
                ::close(level.fd);
        }
    }
    /// With `Repeats::Replay`: every entry given, in order; a folder's
    /// entries follow it as one range.
    std::vector<Entry> m_record;
    bool m_markedHit = false;
};

bool treeEndsWith(const std::string& name, const std::string& extension)
{
    if (name.size() < extension.size() + 1 || name[name.size() - extension.size() - 1] != '.')
        return false;
    for (std::size_t i = 0; i < extension.size(); ++i) {
        char a = name[name.size() - extension.size() + i];
        char b = extension[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

/// Makes the folder and every missing folder above it (an absolute path).
bool treeMakeFolders(const std::string& path)
{
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (::mkdir(part.c_str(), 0777) != 0 && !(errno == EEXIST && FileDoor::kindOf(part) == FileDoor::Kind::Folder))
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

/// The folders of a copy's destination, each opened from the one holding
/// it and never through a link (O_NOFOLLOW), made where missing: the
/// chain from the destination's root down to the folder last asked for,
/// so that as many are open as the tree is deep.
class DestinationFolders
{
public:
    explicit DestinationFolders(std::string root) : m_root(std::move(root)) {}
    ~DestinationFolders()
    {
        for (const auto& [relative, fd] : m_chain)
            ::close(fd);
    }

    /// Opens the destination's root (made with its missing parents), its
    /// links followed as the caller wrote them.
    bool openRoot(std::string& reason)
    {
        if (!m_chain.empty())
            return true;
        // The root's own folder is opened from the folder holding it, not
        // through a link made there since the destination was resolved.
        const std::string& path = m_root;
        const std::string resolved = resolveThroughExisting(path);
        const std::size_t slash = resolved.find_last_of('/');
        const std::string above = slash == 0 ? std::string("/") : resolved.substr(0, slash);
        const std::string name = resolved.substr(slash + 1);
        const auto cannot = [&](int error) {
            reason = "cannot make the folder " + FileDoorPaths::quoted(path) + ": " + std::strerror(error);
            return false;
        };
        if (name.empty() || !treeMakeFolders(above))
            return cannot(errno);
        const int holder = ::open(above.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (holder < 0)
            return cannot(errno);
        if (::mkdirat(holder, name.c_str(), 0777) != 0 && errno != EEXIST) {
            const int error = errno;
            ::close(holder);
            return cannot(error);
        }
        const int fd = ::openat(holder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(holder);
        if (fd < 0)
            return cannot(error == ELOOP ? ENOTDIR : error);
        m_chain.emplace_back(std::string(), fd);
        return opened(fd, path, reason);
    }

    /// The descriptor of the folder below the root (made when missing);
    /// -1 with a reason when it cannot be made or opened, or is a link.
    int open(const std::string& relative, std::string& reason)
    {
        if (!openRoot(reason))
            return -1;
        while (m_chain.size() > 1 && !isWithin(relative, m_chain.back().first)) {
            ::close(m_chain.back().second);
            m_chain.pop_back();
        }
        while (m_chain.back().first != relative) {
            const std::string& at = m_chain.back().first;
            const std::size_t from = at.empty() ? 0 : at.size() + 1;
            const std::size_t end = relative.find('/', from);
            const std::string name = relative.substr(from, end == std::string::npos ? std::string::npos : end - from);
            const std::string below = relative.substr(0, end);
            const std::string path = treeJoin(m_root, below);
            const int holder = m_chain.back().second;
            // A link where the folder goes is replaced, never followed.
            struct stat there {};
            if (replaceLinks && ::fstatat(holder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0
                && S_ISLNK(there.st_mode) && ::unlinkat(holder, name.c_str(), 0) != 0 && errno != ENOENT) {
                reason = "cannot make the folder " + FileDoorPaths::quoted(path) + ": " + std::strerror(errno);
                return -1;
            }
            if (::mkdirat(holder, name.c_str(), 0777) != 0 && errno != EEXIST) {
                reason = "cannot make the folder " + FileDoorPaths::quoted(path) + ": " + std::strerror(errno);
                return -1;
            }
            const int fd = ::openat(holder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                reason = "cannot make the folder " + FileDoorPaths::quoted(path) + ": "
                    + (errno == ELOOP || errno == ENOTDIR ? std::string("something that is not a folder is there")
                                                          : std::string(std::strerror(errno)));
                return -1;
            }
            m_chain.emplace_back(below, fd);
            if (!opened(fd, path, reason))
                return -1;
        }
        return m_chain.back().second;
    }

    /// Called with the identity of each destination folder opened; false
    /// refuses it.
    std::function<bool(const FolderId&, const std::string&, std::string&)> check;
    /// Links where folders of the copy go are replaced (else the copy
    /// fails there).
    bool replaceLinks = true;

private:
    bool opened(int fd, const std::string& path, std::string& reason)
    {
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            reason = "cannot examine " + FileDoorPaths::quoted(path) + ": " + std::strerror(errno);
            return false;
        }
        if (check && !check(treeId(status), path, reason))
            return false;
        // Where the folder opened lies now, as the system names it.
        if (!m_source.empty()) {
            const std::string at = "/proc/self/fd/" + std::to_string(fd);
            std::vector<char> buffer(PATH_MAX + 1);
            const ssize_t length = ::readlink(at.c_str(), buffer.data(), buffer.size());
            if (length > 0 && std::size_t(length) < buffer.size()) {
                const std::string real(buffer.data(), std::size_t(length));
                if (isWithin(real, m_source) || isWithin(m_source, real)) {
                    reason = FileDoorPaths::quoted(path) + " lies inside the source " + FileDoorPaths::quoted(m_sourceAsGiven);
                    return false;
                }
            }
        }
        return true;
    }

    std::string m_root;
    std::vector<std::pair<std::string, int>> m_chain;

public:
    /// The source, resolved and as given: a destination folder found
    /// inside it, or holding it, is refused.
    std::string m_source;
    std::string m_sourceAsGiven;
};

/// Copies the regular file at `from` to the name in the open folder: the
/// bytes go to a temporary file made there exclusively (never through a
/// link), flushed to disk and renamed over the name, so that a link at the
/// name is replaced, never written through. `to` names the target in
/// reasons.
bool treeCopyFileAt(int fromFolder, const std::string& from, int folder, const std::string& name, const std::string& to,
                    FileDoor::Existing existing, std::string& reason)
{
    struct stat there {};
    if (::fstatat(folder, name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
        if (existing == FileDoor::Existing::Keep) {
            reason = FileDoorPaths::quoted(to) + " exists already";
            return false;
        }
        if (!S_ISREG(there.st_mode) && !S_ISLNK(there.st_mode)) {
            reason = FileDoorPaths::quoted(to) + " is not a regular file";
            return false;
        }
    }
    // The source from the folder it was listed in, when that is open.
    const int readFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    const std::size_t slash = from.find_last_of('/');
    const int in = fromFolder >= 0 ? ::openat(fromFolder, from.substr(slash + 1).c_str(), readFlags)
                                   : ::open(from.c_str(), readFlags);
    struct stat source {};
    if (in < 0 || ::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
        reason = in < 0 ? "cannot open " + FileDoorPaths::quoted(from) + ": " + std::strerror(errno)
                        : FileDoorPaths::quoted(from) + " is not a regular file";
        if (in >= 0)
            ::close(in);
        return false;
    }
    std::string temporary;
    int out = -1;
    for (unsigned attempt = 0; out < 0 && attempt < 100; ++attempt) {
        temporary = "." + name.substr(0, 200) + ".copy-" + std::to_string(::getpid()) + "-"
            + std::to_string(std::uint64_t(std::rand()) * 1000 + attempt);
        out = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        reason = "cannot write " + FileDoorPaths::quoted(to) + ": " + std::strerror(errno);
        ::close(in);
        return false;
    }
    const auto failWith = [&](const std::string& why) {
        reason = why;
        ::close(in);
        ::close(out);
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    };
    std::vector<char> buffer(1 << 16);
    std::uint64_t copied = 0;
    const std::uint64_t size = std::uint64_t(source.st_size);
    while (copied < size) {
        const ssize_t got = ::read(in, buffer.data(), std::size_t(std::min<std::uint64_t>(buffer.size(), size - copied)));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return failWith(got == 0 ? FileDoorPaths::quoted(from) + " ended before its size"
                                     : "cannot read " + FileDoorPaths::quoted(from) + ": " + std::strerror(errno));
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, buffer.data() + written, std::size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return failWith("cannot write " + FileDoorPaths::quoted(to) + ": " + std::strerror(put < 0 ? errno : ENOSPC));
            written += put;
        }
        copied += std::uint64_t(got);
    }
    if (::fchmod(out, source.st_mode & 07777) != 0 || ::fsync(out) != 0)
        return failWith("cannot write " + FileDoorPaths::quoted(to) + ": " + std::strerror(errno));
    ::close(in);
    if (::close(out) != 0) {
        reason = "cannot write " + FileDoorPaths::quoted(to) + ": " + std::strerror(errno);
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    const int renamed = existing == FileDoor::Existing::Keep
        ? ::renameat2(folder, temporary.c_str(), folder, name.c_str(), RENAME_NOREPLACE)
        : ::renameat(folder, temporary.c_str(), folder, name.c_str());
    if (renamed != 0) {
        reason = errno == EEXIST ? FileDoorPaths::quoted(to) + " exists already"
                                 : "cannot write " + FileDoorPaths::quoted(to) + ": " + std::strerror(errno);
        ::unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    return true;
}

} // namespace

bool walk(const std::string& root, const WalkOptions& options, const Visit& visit, const Leave& leave)
{
    if (root.empty())
        return false;
    TreeWalker walker(options, visit, leave);
    const bool walked = walker.run(root);
    return walked && !walker.failed();
}

std::string resolveThroughExisting(const std::string& path)
{
    const std::string absolute = FileDoorPaths::absolute(path);
    // The parts resolved so far form a real path while `missing` is empty;
    // then the parts that do not exist follow as written.
    std::string real = "/";
    std::vector<std::string> missing;
    std::size_t start = 0;
    while (start <= absolute.size()) {
        std::size_t end = absolute.find('/', start);
        if (end == std::string::npos)
            end = absolute.size();
        const std::string part = absolute.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            if (!missing.empty())
                missing.pop_back();
            else if (real != "/")
                real = real.substr(0, std::max<std::size_t>(real.rfind('/'), 1));
            continue;
        }
        if (missing.empty()) {
            const std::string candidate = treeJoin(real, part);
            const std::string resolved = treeReal(candidate);
            if (!resolved.empty()) {
                real = resolved;
                continue;
            }
        }
        missing.push_back(part);
    }
    for (const std::string& part : missing)
        real = treeJoin(real, part);
    return real;
}

bool isWithin(const std::string& inner, const std::string& outer)
{
    if (inner == outer)
        return true;
    const std::string prefix = outer.empty() || outer.back() == '/' ? outer : outer + "/";
    return inner.size() > prefix.size() && inner.compare(0, prefix.size(), prefix) == 0;
}

bool separate(const std::string& source, const std::string& destination, std::string& reason)
{
    const std::string from = resolveThroughExisting(source);
    const std::string to = resolveThroughExisting(destination);
    if (from == to) {
        reason = FileDoorPaths::quoted(destination) + " is " + FileDoorPaths::quoted(source) + " itself";
        return false;
    }
    if (isWithin(to, from)) {
        reason = FileDoorPaths::quoted(destination) + " lies inside " + FileDoorPaths::quoted(source);
        return false;
    }
    if (isWithin(from, to)) {
        reason = FileDoorPaths::quoted(source) + " lies inside " + FileDoorPaths::quoted(destination);
        return false;
    }
    return true;
}

bool copy(const std::string& source, const std::string& destination, const CopyOptions& options,
          std::string& reason)
{
    if (source.empty() || destination.empty()) {
        reason = "no source or no destination";
        return false;
    }
    const FileDoor::Kind kind = FileDoor::kindOf(source);
    if (kind == FileDoor::Kind::Missing) {
        reason = FileDoorPaths::quoted(source) + " does not exist";
        return false;
    }
    if (kind != FileDoor::Kind::Folder) {
        if (kind != FileDoor::Kind::Regular) {
            reason = FileDoorPaths::quoted(source) + " is not a regular file";
            return false;
        }
        return FileDoor::copyFile(source, destination, options.existing, reason);
    }
    if (!separate(source, destination, reason))
        return false;
    const std::string resolvedDestination = resolveThroughExisting(destination);

    bool complete = true;
    std::string firstReason;
    const auto fail = [&](CopyFailure::What what, const std::string& from, const std::string& to,
                          const std::string& why) {
        complete = false;
        if (firstReason.empty())
            firstReason = why;
        if (options.failed)
            options.failed(CopyFailure{what, from, to, why});
        return options.stopAtFailure ? Step::Stop : Step::Skip;
    };
    WalkOptions walkOptions;
    walkOptions.repeats = options.copyRepeats ? Repeats::Replay : Repeats::Skip;
    TreeWalker* running = nullptr;
    DestinationFolders folders(destination);
    folders.m_source = resolveThroughExisting(source);
    folders.m_sourceAsGiven = source;
    folders.replaceLinks = options.existing == FileDoor::Existing::Replace;
    // A destination folder that is a folder of the source (a bind mount, a
    // link swapped in) is refused; each is counted as met, so that the walk
    // never enters it from the source either.
    folders.check = [&](const FolderId& id, const std::string& path, std::string& why) {
        if (running->metInSource(id)) {
            why = FileDoorPaths::quoted(path) + " is a folder of the source " + FileDoorPaths::quoted(source);
            return false;
        }
        running->markMet(id);
        return true;
    };
    const Visit visit = [&](const Entry& entry) -> Step {
        if (options.take && !entry.relative.empty() && !options.take(entry))
            return Step::Skip;
        const std::string target = entry.relative.empty() ? destination : treeJoin(destination, entry.relative);
        if (entry.kind == Kind::Folder) {
            if (entry.again) {
                if (running->isMarked(entry))
                    return fail(CopyFailure::What::Folder, entry.path, target,
                                FileDoorPaths::quoted(entry.path) + " leads into the copy " + FileDoorPaths::quoted(destination));
                if (entry.loop)
                    return options.loopsFail ? fail(CopyFailure::What::Folder, entry.path, target,
                                                    FileDoorPaths::quoted(entry.path) + " leads back to a folder it lies in")
                                             : Step::Skip;
                return options.copyRepeats ? Step::Go : Step::Skip;
            }
            if (entry.link && !entry.replayed) {
                // A link to a folder that holds the copy, or lies inside it.
                const std::string real = treeReal(entry.path);
                if (isWithin(resolvedDestination, real) || isWithin(real, resolvedDestination))
                    return fail(CopyFailure::What::Folder, entry.path, target,
                                FileDoorPaths::quoted(entry.path) + " leads into the copy " + FileDoorPaths::quoted(destination));
            }
            if (entry.entries == 0 || options.foldersForFilesOnly)
                return Step::Go;
            std::string why;
            // A copy that goes on tries the folder's entries all the same,
            // each failing in turn.
            if (folders.open(entry.relative, why) < 0)
                return fail(CopyFailure::What::Folder, std::string(), target, why) == Step::Stop ? Step::Stop
                                                                                                 : Step::Go;
            return Step::Go;
        }
        if (entry.kind != Kind::File)
            return fail(CopyFailure::What::File, entry.path, target, FileDoorPaths::quoted(entry.path) + " is not a regular file");
        // The file's folder, made for it with every folder above it the
        // copy lacks.
        const std::size_t slash = entry.relative.rfind('/');
        const std::string folderRelative = slash == std::string::npos ? std::string() : entry.relative.substr(0, slash);
        std::string why;
        const int folder = folders.open(folderRelative, why);
        if (folder < 0) {
            const std::string folderPath = folderRelative.empty() ? destination : treeJoin(destination, folderRelative);
            if (fail(CopyFailure::What::Folder, std::string(), folderPath, why) == Step::Stop)
                return Step::Stop;
            return fail(CopyFailure::What::File, entry.path, target, why);
        }
        if (!treeCopyFileAt(running->from(), entry.path, folder, entry.name, target, options.existing, why))
            return fail(CopyFailure::What::File, entry.path, target, why);
        return Step::Go;
    };
    const Leave leave;
    TreeWalker walker(walkOptions, visit, leave);
    running = &walker;
    walker.markMet(destination);
    walker.m_unlisted = [&](const Entry& entry, const std::string& why) {
        const std::string target = entry.relative.empty() ? destination : treeJoin(destination, entry.relative);
        return fail(CopyFailure::What::Folder, entry.path, target, why) != Step::Stop;
    };
    walker.run(source);
    if (!complete)
        reason = firstReason;
    return complete;
}

bool listFiles(const std::string& folder, const std::vector<std::string>& extensions, bool recursive, Order order,
               std::vector<std::string>& files)
{
    if (folder.empty() || FileDoor::kindOf(folder) != FileDoor::Kind::Folder)
        return false;
    WalkOptions options;
    options.order = order;
    return walk(folder, options, [&](const Entry& entry) {
        if (entry.kind == Kind::Folder)
            return entry.relative.empty() || recursive ? Step::Go : Step::Skip;
        if (entry.kind != Kind::File)
            return Step::Go;
        bool taken = extensions.empty();
        for (std::size_t i = 0; !taken && i < extensions.size(); ++i)
            taken = treeEndsWith(entry.name, extensions[i]);
        if (taken)
            files.push_back(entry.path);
        return Step::Go;
    });
}

namespace {

/// The root of a removal split into the folder that holds it and its own
/// name, trailing "/" and "/." dropped without resolving anything, so that
/// a root that is a link is met as the link. False for a root that names
/// no entry by a name of its own ("..", "/").
bool treeSplitRoot(const std::string& root, std::string& parent, std::string& name)
{
    std::string path = root;
    for (;;) {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        if (path == ".")
            path = "./";
        if (path.size() > 2 && path.compare(path.size() - 2, 2, "/.") == 0) {
            path.resize(path.size() - 1);
            continue;
        }
        break;
    }
    const std::size_t slash = path.find_last_of('/');
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    parent = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
    return !name.empty() && name != "." && name != "..";
}

/// A folder of a removal in progress: its descriptor (closed, -1, while
/// deep below it, reopened through its subfolder's ".."), its identity,
/// and the names still to remove.
struct RemovalLevel
{
    int fd = -1;
    FolderId id;
    std::string path;
    std::string name;
    std::vector<std::string> names;
    std::size_t next = 0;
};

/// The names in the open folder but "." and "..", read through a
/// descriptor of its own; false when it cannot be listed.
bool treeNamesIn(int folder, std::vector<std::string>& names)
{
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (own < 0)
        return false;
    DIR* dir = ::fdopendir(own);
    if (!dir) {
        ::close(own);
        return false;
    }
    ::rewinddir(dir);
    errno = 0;
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (!(name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))))
            names.emplace_back(name);
        errno = 0;
    }
    const bool listed = errno == 0;
    ::closedir(dir);
    return listed;
}

/// The folders a removal keeps open at most; those above are closed and
/// reopened on the way back up.
constexpr std::size_t removalOpenFolders = 64;

} // namespace

bool remove(const std::string& folder, std::string& reason)
{
    if (folder.empty()) {
        reason = "an empty path names no folder";
        return false;
    }
    std::string parentPath;
    std::string rootName;
    if (!treeSplitRoot(folder, parentPath, rootName)) {
        reason = FileDoorPaths::quoted(folder) + " names no folder by a name of its own";
        return false;
    }
    const int parent = ::open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        if (errno == ENOENT)
            return true;
        reason = "cannot open " + FileDoorPaths::quoted(parentPath) + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::fstatat(parent, rootName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        ::close(parent);
        if (error == ENOENT)
            return true;
        reason = "cannot examine " + FileDoorPaths::quoted(folder) + ": " + std::strerror(error);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        ::close(parent);
        reason = FileDoorPaths::quoted(folder) + (S_ISLNK(status.st_mode) ? " is a link, not a folder" : " is not a folder");
        return false;
    }

    bool removedAll = true;
    const auto failed = [&](const std::string& why) {
        if (removedAll)
            reason = why;
        removedAll = false;
    };
    // Each folder is opened from the folder holding it, never followed
    // through a link, and must be the folder examined there: a folder
    // exchanged for a link, or for another folder, in the meantime is not
    // entered.
    const auto enter = [&](int holder, const std::string& name, const std::string& path, const struct stat& listed,
                           RemovalLevel& level) {
        const int fd = ::openat(holder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            failed("cannot open the folder " + FileDoorPaths::quoted(path) + ": " + std::strerror(errno));
            return false;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || treeId(opened) != treeId(listed)) {
            ::close(fd);
            failed(FileDoorPaths::quoted(path) + " changed while it was being removed");
            return false;
        }
        level.fd = fd;
        level.id = treeId(opened);
        level.path = path;
        level.name = name;
        if (!treeNamesIn(fd, level.names))
            failed("cannot list the folder " + FileDoorPaths::quoted(path) + ": " + std::strerror(errno));
        return true;
    };

    std::vector<RemovalLevel> levels;
    levels.emplace_back();
    if (!enter(parent, rootName, folder, status, levels.back())) {
        ::close(parent);
        return false;
    }
    bool lost = false;
    while (!levels.empty() && !lost) {
        RemovalLevel& level = levels.back();
        if (level.next < level.names.size()) {
            const std::string& name = level.names[level.next++];
            const std::string path = treeJoin(level.path, name);
            struct stat entry {};
            if (::fstatat(level.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    failed("cannot examine " + FileDoorPaths::quoted(path) + ": " + std::strerror(errno));
                continue;
            }
            if (!S_ISDIR(entry.st_mode)) {
                if (::unlinkat(level.fd, name.c_str(), 0) != 0 && errno != ENOENT)
                    failed("cannot remove " + FileDoorPaths::quoted(path) + ": " + std::strerror(errno));
                continue;
            }
            RemovalLevel below;
            const int holder = level.fd;
            if (!enter(holder, name, path, entry, below))
                continue;
            levels.push_back(std::move(below));
            // Keep a bounded number of folders open, however deep.
            if (levels.size() > removalOpenFolders) {
                RemovalLevel& far = levels[levels.size() - 1 - removalOpenFolders];
                if (far.fd >= 0) {
                    ::close(far.fd);
                    far.fd = -1;
                }
            }
            continue;
        }
        // The folder's entries are done: it is removed from the folder
        // holding it, reopened through ".." when it was closed, and only
        // when ".." is still that folder.
        RemovalLevel done = std::move(levels.back());
        levels.pop_back();
        int holder = parent;
        if (!levels.empty()) {
            RemovalLevel& up = levels.back();
            if (up.fd < 0) {
                up.fd = ::openat(done.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                struct stat again {};
                if (up.fd < 0 || ::fstat(up.fd, &again) != 0 || treeId(again) != up.id) {
                    if (up.fd >= 0)
                        ::close(up.fd);
                    up.fd = -1;
                    failed(FileDoorPaths::quoted(up.path) + " moved while it was being removed");
                    lost = true;
                }
            }
            holder = up.fd;
        }
        ::close(done.fd);
        if (!lost && ::unlinkat(holder, done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            failed("cannot remove the folder " + FileDoorPaths::quoted(done.path) + ": " + std::strerror(errno));
    }
    for (RemovalLevel& level : levels) {
        if (level.fd >= 0)
            ::close(level.fd);
    }
    ::close(parent);
    return removedAll;
}

} // namespace Ptv::Core::FileTree
