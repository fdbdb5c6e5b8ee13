#include "core/FileTree.h"

#include "core/FileDoorPaths.h"
#include "core/OwnedDescriptor.h"
#include "core/InputFile.h"
#include "core/OutputFile.h"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Ptv::Core::FileTree {

namespace {

constexpr std::size_t treeNone = std::size_t(-1);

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

/// Where what is open at the descriptor lies now, as the system names it
/// (one call, whatever the depth); empty when that cannot be told (no
/// /proc, a path longer than the system's limit).
std::string treeWhereOpen(int fd)
{
    const std::string entry = "/proc/self/fd/" + std::to_string(fd);
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t length = ::readlink(entry.c_str(), buffer.data(), buffer.size());
    if (length <= 0 || std::size_t(length) >= buffer.size() || buffer[0] != '/')
        return std::string();
    return std::string(buffer.data(), std::size_t(length));
}

/// Where the entry of the open folder leads, links followed (see
/// `treeWhereOpen`).
std::string treeWhereLeads(int folder, const std::string& name)
{
    const int fd = ::openat(folder, name.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    std::string where = treeWhereOpen(fd);
    ::close(fd);
    return where;
}

/// A folder's identity.
using FolderId = std::pair<std::uint64_t, std::uint64_t>;

struct FolderIdHash
{
    std::size_t operator()(const FolderId& id) const
    {
        return std::hash<std::uint64_t>()(id.second * 0x9e3779b97f4a7c15ULL ^ id.first);
    }
};

FolderId treeId(const struct stat& status)
{
    return {std::uint64_t(status.st_dev), std::uint64_t(status.st_ino)};
}

/// What an entry is, links followed, and its identity.
struct Examined
{
    Kind kind = Kind::Missing;
    bool link = false;
    FolderId id{};
    /// The error of a look that failed for another cause than what stands
    /// there (see FileDoor::lookFailure): nothing is known of the entry.
    int lookError = 0;
};

/// What the entry named in the folder (AT_FDCWD: a path) is, examined from
/// the folder, not along the whole path.
Examined treeExamineIn(int folder, const char* name)
{
    Examined what;
    struct stat status {};
    const auto failed = [&what] {
        if (!FileDoor::lookFailure(errno).empty())
            what.lookError = errno;
        return what;
    };
    if (::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return failed();
    what.link = S_ISLNK(status.st_mode);
    if (what.link && ::fstatat(folder, name, &status, 0) != 0)
        return failed();
    what.kind = S_ISREG(status.st_mode) ? Kind::File : S_ISDIR(status.st_mode) ? Kind::Folder : Kind::Other;
    what.id = treeId(status);
    return what;
}

/// The names in the open folder but "." and "..", in listing order, read
/// through a descriptor of its own; false when it cannot be listed whole.
bool treeNamesIn(int folder, std::vector<std::string>& names)
{
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        if (own >= 0)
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

/// An entry of a folder, listed and not given yet.
struct Listed
{
    std::string name;
    Examined what;
};

/// The entries of the open folder, each examined from the folder; false
/// when it cannot be listed whole.
bool treeList(int fd, std::vector<Listed>& entries)
{
    std::vector<std::string> names;
    const bool listed = treeNamesIn(fd, names);
    entries.reserve(names.size());
    for (std::string& name : names) {
        const Examined what = treeExamineIn(fd, name.c_str());
        entries.push_back(Listed{std::move(name), what});
    }
    return listed;
}

/// Closes the folders a walk's levels hold open.
template <class Levels>
void treeCloseAll(const Levels& levels)
{
    for (const auto& level : levels) {
        if (level.fd >= 0)
            ::close(level.fd);
    }
}

/// Where a walk is: the path of the entry last placed and its path below
/// the root, each kept in one string that is cut back and extended as the
/// walk moves, and where each level's part of them ends: a name per level,
/// never a path per level.
class TreePosition
{
public:
    TreePosition(std::string& path, std::string& relative) : m_path(path), m_relative(relative) {}

    /// At the root, as given.
    void start(const std::string& root)
    {
        m_path = root;
        m_relative.clear();
        m_pathEnds.assign(1, m_path.size());
        m_relativeEnds.assign(1, 0);
    }
    /// At the entry of that name at the depth (1: an entry of the root),
    /// below the entry placed last at depth - 1.
    void place(std::size_t depth, const std::string& name)
    {
        m_path.resize(m_pathEnds[depth - 1]);
        if (!m_path.empty() && m_path.back() != '/')
            m_path += '/';
        m_path += name;
        m_relative.resize(m_relativeEnds[depth - 1]);
        if (depth > 1)
            m_relative += '/';
        m_relative += name;
        m_pathEnds.resize(depth);
        m_pathEnds.push_back(m_path.size());
        m_relativeEnds.resize(depth);
        m_relativeEnds.push_back(m_relative.size());
    }
    /// Back at the entry placed last at the depth.
    void back(std::size_t depth)
    {
        m_path.resize(m_pathEnds[depth]);
        m_relative.resize(m_relativeEnds[depth]);
        m_pathEnds.resize(depth + 1);
        m_relativeEnds.resize(depth + 1);
    }
    /// The path of the entry placed last at the depth.
    std::string pathAt(std::size_t depth) const { return m_path.substr(0, m_pathEnds[depth]); }

private:
    std::string& m_path;
    std::string& m_relative;
    std::vector<std::size_t> m_pathEnds;
    std::vector<std::size_t> m_relativeEnds;
};

/// The folders a walk keeps open below the deepest; those above are closed
/// and reopened, checked by device and inode, on the way back up: through
/// ".." of the folder below, or, where that leads elsewhere (a folder
/// entered through a link), down by name from the nearest folder above
/// still open. One in so many stays open for that, up to a bound, so that
/// the way down is short.
constexpr std::size_t walkOpenFoldersMost = 256;

/// The folders a walk, a copy's destination or a removal keeps open at
/// most: `most`, or an eighth of the process's limit of open files where
/// that is less (a walk keeps two such shares, the copy's destination and
/// a removal one each), so that a deep tree is walked under any limit.
std::size_t treeOpenFolders(std::size_t most)
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return most;
    return std::clamp<std::size_t>(std::size_t(limit.rlim_cur) / 8, 2, most);
}

/// A walk in progress: the folders it is in, each with the entries still
/// to give, on a work list of its own.
class TreeWalker
{
public:
    TreeWalker(const WalkOptions& options, const Visit& visit, const Leave& leave)
        : m_options(options), m_visit(visit), m_leave(leave), m_position(m_entry.path, m_entry.relative)
    {
    }
    TreeWalker(const TreeWalker&) = delete;
    TreeWalker& operator=(const TreeWalker&) = delete;

    ~TreeWalker() { treeCloseAll(m_levels); }

    /// Counts the folder as met already (a folder a copy writes into): the
    /// walk never enters it.
    void markMet(const std::string& path)
    {
        struct stat status {};
        if (::stat(path.c_str(), &status) == 0)
            markMet(treeId(status));
    }

    /// Counts the folder of that identity as met already.
    void markMet(const FolderId& id) { m_met.emplace(id, Met{false, 0, 0, true}); }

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
        m_root = root;
        const std::size_t slash = root.find_last_of('/');
        std::string name = root.substr(slash == std::string::npos ? 0 : slash + 1);
        const Examined what = treeExamineIn(AT_FDCWD, root.c_str());
        if (what.kind == Kind::Missing && !what.link) {
            // A root that cannot be examined is a failure, not nothing.
            const int error = errno;
            m_failed = true;
            m_failure = error == ENOENT || error == ENOTDIR
                            ? FileDoorPaths::quoted(root) + " does not exist"
                            : "cannot examine " + FileDoorPaths::quoted(root) + ": " + std::strerror(error);
            return false;
        }
        return offer(0, std::move(name), what) && drain();
    }

    /// Called for each folder that cannot be opened or listed; false ends
    /// the walk.
    std::function<bool(const Entry&, const std::string&)> m_unlisted;
    /// Whether a folder could not be opened or listed, and the first reason.
    bool failed() const { return m_failed; }
    const std::string& failure() const { return m_failure; }

private:
    /// A folder met: whether the walk is in it now, and the range of the
    /// record it fills.
    struct Met
    {
        bool inside = false;
        std::size_t recordBegin = 0;
        std::size_t recordEnd = 0;
        bool marked = false;
    };
    /// A folder the walk is in, with its entries still to give.
    struct Level
    {
        std::string name;
        bool link = false;
        std::size_t entries = 0;
        FolderId id{};
        std::vector<Listed> listed;
        std::size_t next = 0;
        int fd = -1;
    };
    /// An entry given, for `Repeats::Replay`.
    struct Recorded
    {
        std::string name;
        Kind kind = Kind::Missing;
        bool link = false;
        std::size_t entries = 0;
        std::size_t depth = 0;
    };

    bool recording() const { return m_options.repeats == Repeats::Replay; }

    /// The entry given next, at the depth, placed where the walk is.
    Entry& present(std::size_t depth, std::string name, Kind kind, bool link)
    {
        if (depth == 0)
            m_position.start(m_root);
        else
            m_position.place(depth, name);
        m_entry.name = std::move(name);
        m_entry.kind = kind;
        m_entry.link = link;
        m_entry.depth = depth;
        m_entry.at = m_from;
        m_entry.again = m_entry.loop = m_entry.replayed = false;
        m_entry.entries = 0;
        return m_entry;
    }

    void record(const Entry& entry)
    {
        m_record.push_back(Recorded{entry.name, entry.kind, entry.link, entry.entries, entry.depth});
    }

    /// Gives the entry to the visitor and enters a folder it lets through;
    /// false when the walk is to end.
    bool offer(std::size_t depth, std::string name, const Examined what)
    {
        Entry& entry = present(depth, std::move(name), what.kind, what.link);
        const bool folder = what.kind == Kind::Folder && (m_options.followLinks || !what.link);
        if (!folder) {
            if (recording())
                record(entry);
            return m_visit(entry) != Step::Stop;
        }
        const auto found = m_met.find(what.id);
        if (found != m_met.end()) {
            const Met met = found->second;
            entry.again = true;
            entry.loop = met.inside;
            m_markedHit = met.marked;
            const Step step = m_visit(entry);
            m_markedHit = false;
            if (step == Step::Stop)
                return false;
            if (step == Step::Go && recording() && !met.inside && !met.marked)
                return replay(depth, met);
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
            const bool looked = fd >= 0 && ::fstat(fd, &opened) == 0;
            if (!looked || treeId(opened) != what.id) {
                const std::string why = fd < 0 ? "cannot open the folder " + FileDoorPaths::quoted(entry.path) + ": " + std::strerror(errno)
                    : !looked ? "cannot look at the folder " + FileDoorPaths::quoted(entry.path) + ": " + std::strerror(errno)
                              : FileDoorPaths::quoted(entry.path) + " changed while it was walked";
                if (fd >= 0)
                    ::close(fd);
                if (!unlisted(entry, why))
                    return false;
            } else {
                level.fd = fd;
                // The folder is closed when a listener of the failure
                // throws.
                const auto unlistedOpen = [&](const std::string& why) {
                    try {
                        return unlisted(entry, why);
                    } catch (...) {
                        ::close(fd);
                        throw;
                    }
                };
                if (!treeList(fd, level.listed)) {
                    const std::string why = "cannot list the folder " + FileDoorPaths::quoted(entry.path) + ": " + std::strerror(errno);
                    level.listed.clear();
                    if (!unlistedOpen(why)) {
                        ::close(fd);
                        return false;
                    }
                }
                // An entry that cannot be looked at is not known to be
                // anything: not given, and the folder is not walked whole.
                const auto unseen = std::find_if(level.listed.begin(), level.listed.end(),
                                                 [](const Listed& item) { return item.what.lookError != 0; });
                if (unseen != level.listed.end()) {
                    const std::string why
                        = FileDoor::cannotLookAt(entry.path + "/" + unseen->name, std::strerror(unseen->what.lookError));
                    level.listed.erase(std::remove_if(level.listed.begin(), level.listed.end(),
                                                      [](const Listed& item) { return item.what.lookError != 0; }),
                                       level.listed.end());
                    if (!unlistedOpen(why)) {
                        ::close(fd);
                        return false;
                    }
                }
            }
        }
        if (m_options.order == Order::FilesFirst) {
            std::stable_partition(level.listed.begin(), level.listed.end(), [this](const Listed& item) {
                return !(item.what.kind == Kind::Folder && (m_options.followLinks || !item.what.link));
            });
        }
        entry.entries = level.listed.size();
        m_read += level.listed.size();
        const std::size_t at = m_record.size();
        if (recording())
            record(entry);
        // The folder's descriptor is no level of the walk yet: a visit that
        // throws must not leave it open.
        OwnedDescriptor visited(std::exchange(level.fd, -1));
        const Step step = m_visit(entry);
        level.fd = visited.release();
        if (step == Step::Stop || step == Step::Skip) {
            if (level.fd >= 0)
                ::close(level.fd);
            if (step == Step::Stop)
                return false;
            if (recording())
                m_record.resize(at);
            return true;
        }
        level.name = entry.name;
        level.link = entry.link;
        level.entries = entry.entries;
        level.id = what.id;
        m_met[what.id] = Met{true, at + 1, at + 1, false};
        m_levels.push_back(std::move(level));
        const std::size_t walkOpenFolders = treeOpenFolders(walkOpenFoldersMost);
        if (m_levels.size() > walkOpenFolders) {
            const std::size_t farAt = m_levels.size() - 1 - walkOpenFolders;
            Level& far = m_levels[farAt];
            const bool kept = farAt % walkOpenFolders == 0 && farAt / walkOpenFolders < walkOpenFolders;
            if (far.fd >= 0 && !kept) {
                ::close(far.fd);
                far.fd = -1;
            }
        }
        return true;
    }

    /// Gives again, below the place (at the depth, just given), what the
    /// walk met below the folder the first time: the place as a folder of
    /// its own, then the record of the first time (which holds what was
    /// given again below it in turn).
    bool replay(std::size_t depth, const Met& first)
    {
        m_from = -1;
        const Entry place = m_entry;
        const Recorded head = m_record[first.recordBegin - 1];
        m_entry.kind = head.kind;
        m_entry.entries = head.entries;
        m_entry.again = false;
        m_entry.loop = false;
        m_entry.replayed = true;
        m_entry.at = -1;
        const Step placed = m_visit(m_entry);
        if (placed != Step::Go)
            return placed == Step::Skip;
        record(m_entry);
        // A folder the visitor leaves out now is left out with its entries.
        std::size_t skipped = treeNone;
        // By position: the record grows as the entries are given again.
        for (std::size_t i = first.recordBegin; i < first.recordEnd; ++i) {
            // Folders met again below folders met again multiply what is
            // given: past a bound in proportion to what the disk holds the
            // walk fails instead.
            if (++m_replayed > replayBound + replayFactor * m_read)
                return unlisted(place, FileDoorPaths::quoted(place.path) + " gives more entries again through links than "
                                    + std::to_string(replayBound + replayFactor * m_read)
                                    + ", for the tree's " + std::to_string(m_read) + " entries");
            Recorded item = m_record[i];
            item.depth = item.depth - head.depth + depth;
            if (skipped != treeNone && item.depth > skipped)
                continue;
            skipped = treeNone;
            Entry& entry = present(item.depth, item.name, item.kind, item.link);
            entry.entries = item.entries;
            entry.replayed = true;
            const Step step = m_visit(entry);
            if (step == Step::Stop)
                return false;
            if (step == Step::Skip && item.kind == Kind::Folder) {
                skipped = item.depth;
                continue;
            }
            m_record.push_back(std::move(item));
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

    /// Opens again a folder closed while the walk was deep below it (at the
    /// depth), through ".." of the folder it holds, or else down by name
    /// from the nearest folder above it still open (the root by its path),
    /// each the folder it was. Its entries left are not given when it is
    /// not.
    bool reopen(Level& level, std::size_t depth, int below)
    {
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (m_options.followLinks ? 0 : O_NOFOLLOW);
        // A folder that cannot be opened or looked at for another cause than
        // what stands there is not known to have moved.
        std::string cannotLook;
        const auto check = [&cannotLook](int fd, const FolderId& id) {
            struct stat opened {};
            const bool looked = fd >= 0 && ::fstat(fd, &opened) == 0;
            if (!looked && cannotLook.empty())
                cannotLook = FileDoor::lookFailure(errno);
            if (fd >= 0 && (!looked || treeId(opened) != id)) {
                ::close(fd);
                return -1;
            }
            return fd;
        };
        level.fd = below >= 0 ? check(::openat(below, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC), level.id) : -1;
        std::size_t at = depth;
        while (level.fd < 0 && at > 0 && m_levels[at - 1].fd < 0)
            --at;
        if (level.fd < 0 && at == 0) {
            m_levels[0].fd = check(::open(m_root.c_str(), flags), m_levels[0].id);
            at = m_levels[0].fd < 0 ? depth + 1 : 1;
        }
        // Each folder opened on the way down is let go once the one below it
        // is open (the walk opens it again through ".." of that one when it
        // climbs back to it), so that the way down, however long, holds two
        // descriptors at most.
        const std::size_t firstDown = at;
        for (; level.fd < 0 && at <= depth; ++at) {
            Level& down = m_levels[at];
            down.fd = check(::openat(m_levels[at - 1].fd, down.name.c_str(), flags), down.id);
            if (at - 1 >= firstDown && m_levels[at - 1].fd >= 0) {
                ::close(m_levels[at - 1].fd);
                m_levels[at - 1].fd = -1;
            }
            if (down.fd < 0)
                break;
        }
        if (level.fd >= 0)
            return true;
        level.next = level.listed.size();
        const std::string path = m_position.pathAt(depth);
        m_position.back(depth);
        Entry& entry = present(depth, level.name, Kind::Folder, level.link);
        entry.entries = level.entries;
        return unlisted(entry, cannotLook.empty() ? FileDoorPaths::quoted(path) + " moved while it was walked"
                                                  : "cannot open " + FileDoorPaths::quoted(path) + " again: " + cannotLook);
    }

    bool drain()
    {
        while (!m_levels.empty()) {
            const std::size_t depth = m_levels.size() - 1;
            Level& level = m_levels.back();
            if (level.next == level.listed.size()) {
                Met& met = m_met[level.id];
                met.inside = false;
                met.recordEnd = m_record.size();
                const int fd = level.fd;
                std::string name = std::move(level.name);
                const bool link = level.link;
                const std::size_t entries = level.entries;
                m_levels.pop_back();
                if (!m_levels.empty() && m_levels.back().fd < 0 && m_levels.back().next < m_levels.back().listed.size())
                    if (!reopen(m_levels.back(), depth - 1, fd)) {
                        if (fd >= 0)
                            ::close(fd);
                        return false;
                    }
                if (fd >= 0)
                    ::close(fd);
                if (m_leave) {
                    m_position.back(depth);
                    Entry& entry = present(depth, std::move(name), Kind::Folder, link);
                    entry.entries = entries;
                    m_leave(entry);
                }
                continue;
            }
            // The level's storage may move as the walk enters a folder.
            Listed& item = level.listed[level.next++];
            m_from = level.fd;
            const bool go = offer(depth + 1, std::move(item.name), item.what);
            m_from = -1;
            if (!go)
                return false;
        }
        return true;
    }

    const WalkOptions& m_options;
    const Visit& m_visit;
    const Leave& m_leave;
    std::string m_root;
    /// The entry given to the visitor, built in place; its path and path
    /// below the root are the position's.
    Entry m_entry;
    TreePosition m_position;
    std::vector<Level> m_levels;
    std::unordered_map<FolderId, Met, FolderIdHash> m_met;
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
    /// With `Repeats::Replay`: every entry given, in order; a folder's
    /// entries follow it as one range.
    std::vector<Recorded> m_record;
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

/// What a copy met in its destination, for taking back what it made: a
/// folder it went into (made by it or there before) or a file it put where
/// nothing was, in the folder of the record `parent`, at the depth.
struct Made
{
    std::size_t parent = treeNone;
    std::string name;
    std::size_t depth = 0;
    bool folder = false;
    bool made = false;
    FolderId id{};
};

/// The folders a copy's destination keeps open at most; those above are
/// closed and opened again, checked by device and inode, on the way back.
constexpr std::size_t chainOpenFoldersMost = 256;

/// The folders of a copy's destination from its root down to the folder of
/// the entry the copy is at, a name per level: each opened from the one
/// holding it, never through a link (O_NOFOLLOW), made where missing when
/// first needed. Those far above the last are closed and opened again
/// through ".." of the folder below them, which must still be the folder
/// they were.
class DestinationChain
{
public:
    /// The root's links are resolved now, as the caller wrote them: one
    /// put on its way later fails the copy.
    explicit DestinationChain(std::string root) : m_root(std::move(root)), m_resolvedRoot(resolveThroughExisting(m_root))
    {
        m_levels.emplace_back();
    }
    DestinationChain(const DestinationChain&) = delete;
    DestinationChain& operator=(const DestinationChain&) = delete;
    ~DestinationChain()
    {
        treeCloseAll(m_levels);
        closeHolders();
    }

    /// The depth of the last folder (0: the root).
    std::size_t depth() const { return m_levels.size() - 1; }

    /// Leaves the folders from the depth down: the last one is then the
    /// folder of an entry at the depth.
    void cut(std::size_t depth)
    {
        while (m_levels.size() > std::max<std::size_t>(depth, 1)) {
            Level& last = m_levels.back();
            Level& up = m_levels[m_levels.size() - 2];
            if (last.fd >= 0 && up.opened && up.fd < 0 && !up.lost)
                reopenThrough(up, last.fd);
            if (last.fd >= 0)
                ::close(last.fd);
            m_levels.pop_back();
        }
    }

    /// A folder of that name below the last, not made nor opened yet.
    void push(const std::string& name)
    {
        m_levels.emplace_back();
        m_levels.back().name = name;
    }

    /// The descriptor of the last folder, made (with those above it the
    /// copy lacks) and opened where not yet; -1 with a reason when one
    /// cannot be made or opened, is a link (unless links are replaced), is
    /// refused by `check` or lost since.
    int openLast(std::string& reason)
    {
        std::size_t from = m_levels.size() - 1;
        while (from > 0 && !m_levels[from].opened)
            --from;
        if (!m_levels[from].opened) {
            if (!openRoot(reason))
                return -1;
        } else if (m_levels[from].fd < 0) {
            const std::string& cannotLook = m_levels[from].cannotLook;
            reason = cannotLook.empty() ? FileDoorPaths::quoted(pathAt(from)) + " moved while it was copied"
                                        : "cannot open " + FileDoorPaths::quoted(pathAt(from)) + " again: " + cannotLook;
            return -1;
        }
        for (std::size_t at = from + 1; at < m_levels.size(); ++at) {
            if (!enter(at, reason))
                return -1;
        }
        return m_levels.back().fd;
    }

    /// The path of the folder at the depth, for messages.
    std::string pathAt(std::size_t depth) const
    {
        std::string path = m_root;
        for (std::size_t at = 1; at <= depth && at < m_levels.size(); ++at) {
            if (!path.empty() && path.back() != '/')
                path += '/';
            path += m_levels[at].name;
        }
        return path;
    }

    /// Notes a file put where nothing was in the last folder.
    void noteFile(const std::string& name, const FileDoor::FileIdentity& identity)
    {
        if (m_made)
            m_made->push_back(Made{m_levels.back().record, name, m_levels.size(), false, true, {identity.device, identity.inode}});
    }

    /// Takes back what the record says the copy made, the last first: each
    /// file and folder still the one it made (a folder only once empty),
    /// then the destination's root and the folders above it where it made
    /// them; what a failed copy's reason adds of the first that stays (see
    /// FileDoorPaths::madeStands).
    std::string takeBack()
    {
        if (!m_made || m_made->empty())
            return std::string();
        const std::vector<Made>& made = *m_made;
        // What the reason adds of the first that stays (the deepest).
        std::string stays;
        const auto staysThere = [&](std::size_t record) {
            if (stays.empty())
                stays = FileDoorPaths::madeStands(recordPath(record), made[record].folder);
        };
        for (std::size_t i = made.size(); i-- > 1;) {
            const Made& item = made[i];
            if (!item.made || item.parent == treeNone)
                continue;
            if (!goTo(item.parent)) {
                staysThere(i);
                continue;
            }
            const int holder = m_levels.back().fd;
            struct stat status {};
            if (::fstatat(holder, item.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    staysThere(i);
            } else if (treeId(status) == item.id && S_ISDIR(status.st_mode) == item.folder
                       && ::unlinkat(holder, item.name.c_str(), item.folder ? AT_REMOVEDIR : 0) != 0) {
                staysThere(i);
            }
        }
        cut(1);
        if (m_levels[0].fd >= 0)
            ::close(m_levels[0].fd);
        m_levels[0].fd = -1;
        m_levels[0].lost = true;
        if (made[0].made && m_rootHolder.fd >= 0 && !m_rootHolder.removeIfStill(made[0].id))
            staysThere(0);
        const std::string above = takeBackAbove();
        return stays.empty() ? above : stays;
    }

    /// The path of what the record `index` notes, for messages.
    std::string recordPath(std::size_t index) const
    {
        std::vector<std::size_t> chain;
        for (std::size_t at = index; at != treeNone && m_made->at(at).parent != treeNone; at = m_made->at(at).parent)
            chain.push_back(at);
        std::string path = m_root;
        for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
            if (!path.empty() && path.back() != '/')
                path += '/';
            path += m_made->at(*at).name;
        }
        return path;
    }

    /// Called with the identity of each destination folder opened and its
    /// depth; false (with a reason) refuses it.
    std::function<bool(const FolderId&, std::size_t, std::string&)> check;
    /// Links where folders of the copy go are replaced (else the copy
    /// fails there).
    bool replaceLinks = true;
    /// The source, resolved and as given: a destination folder found
    /// inside it, or holding it, is refused.
    std::string m_source;
    std::string m_sourceAsGiven;
    /// Where the copy notes what it meets, when it is to take it back.
    std::vector<Made>* m_made = nullptr;

private:
    struct Level
    {
        std::string name;
        int fd = -1;
        /// Made and opened once (and then closed while far above, or lost).
        bool opened = false;
        /// Could not be opened again: it moved, or (`cannotLook` the reason)
        /// it could not be opened or looked at.
        bool lost = false;
        std::string cannotLook;
        FolderId id{};
        std::size_t record = treeNone;
    };

    /// A folder the copy made, with the folder holding it held open: taken
    /// back below that one, never by its path, and only while the name
    /// still holds the folder it made.
    struct MadeFolder
    {
        int fd = -1;
        std::string name;
        FolderId id{};
        /// Its path, for messages.
        std::string shown;

        /// False when the folder made may stand there still: it could not
        /// be looked at or removed.
        bool removeIfStill(const FolderId& made) const
        {
            struct stat status {};
            if (::fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
                return errno == ENOENT;
            return !S_ISDIR(status.st_mode) || treeId(status) != made || ::unlinkat(fd, name.c_str(), AT_REMOVEDIR) == 0;
        }
    };

    /// Takes back the folders above the root that the copy made, the
    /// deepest first (each only once empty); what a failed copy's reason
    /// adds of the first that stays (see FileDoorPaths::madeFolderStands).
    std::string takeBackAbove()
    {
        std::string stays;
        for (auto above = m_madeAbove.rbegin(); above != m_madeAbove.rend(); ++above)
            if (!above->removeIfStill(above->id) && stays.empty())
                stays = FileDoorPaths::madeFolderStands(above->shown);
        closeHolders();
        return stays;
    }

    void closeHolders()
    {
        for (MadeFolder& above : m_madeAbove)
            if (above.fd >= 0)
                ::close(above.fd);
        m_madeAbove.clear();
        if (m_rootHolder.fd >= 0)
            ::close(m_rootHolder.fd);
        m_rootHolder.fd = -1;
    }

    /// Makes the folder `name` in the held folder where it is missing and
    /// opens it there through no link (`flags` besides); what it made is
    /// checked to be what it opened. -1 with a reason.
    int makeBelow(int holder, const std::string& name, const std::string& shown, int flags, bool& made, FolderId& id,
                  std::string& reason)
    {
        int fd = ::openat(holder, name.c_str(), flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        made = false;
        if (fd < 0 && errno == ENOENT) {
            struct stat status {};
            if (::mkdirat(holder, name.c_str(), 0777) == 0) {
                made = ::fstatat(holder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
                if (!made) {
                    // Not known by its identity, it cannot be told from
                    // another put there since: it stays, and is named.
                    reason = std::strerror(errno) + FileDoorPaths::madeFolderStands(shown);
                    return -1;
                }
                id = treeId(status);
            } else if (errno != EEXIST) {
                reason = std::strerror(errno);
                return -1;
            }
            fd = ::openat(holder, name.c_str(), flags | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            reason = errno == ELOOP || errno == ENOTDIR
                         ? std::string("a symbolic link or something that is not a folder stands at ")
                               + FileDoorPaths::quoted(name) + " on its way (it was changed since the copy began)"
                         : std::string(std::strerror(errno));
            if (made && !MadeFolder{holder, name, id, shown}.removeIfStill(id))
                reason += FileDoorPaths::madeFolderStands(shown);
            return -1;
        }
        // Refused, the folder made goes again; where it cannot, the reason
        // says that it stands.
        const auto refused = [&](const std::string& why) {
            reason = why;
            ::close(fd);
            if (!MadeFolder{holder, name, id, shown}.removeIfStill(id))
                reason += FileDoorPaths::madeFolderStands(shown);
            return -1;
        };
        struct stat status {};
        if (made && ::fstat(fd, &status) != 0) {
            // Not known to be another folder: the one made goes where it
            // can be told by a look of its own.
            return refused("cannot look at the folder " + FileDoorPaths::quoted(name) + " it made: " + std::strerror(errno));
        }
        if (made && treeId(status) != id)
            return refused("the folder " + FileDoorPaths::quoted(name) + " it made was replaced while it was copied");
        // The folder made is on disk in the one holding it before anything
        // goes into it.
        if (const int unflushed = made ? FileDoorPaths::flushFolder(holder) : 0; unflushed != 0)
            return refused("the folder holding " + FileDoorPaths::quoted(name) + " cannot be flushed to disk: "
                           + std::strerror(unflushed));
        return fd;
    }

    /// Opens the destination's root (made with its missing parents), its
    /// links followed as they stood when the copy began; every
    /// folder from "/" on is then opened from the one holding it, through
    /// no link, and the missing ones are made there, so that a link put on
    /// the way since fails the copy rather than leading it elsewhere.
    bool openRoot(std::string& reason)
    {
        const std::string& path = m_root;
        const std::vector<std::string> parts = FileDoorPaths::partsOf(m_resolvedRoot);
        const auto cannot = [&](const std::string& why) {
            reason = "cannot make the folder " + FileDoorPaths::quoted(path) + ": " + why + takeBackAbove();
            return false;
        };
        if (parts.empty())
            return cannot(std::strerror(EEXIST));
        int holder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (holder < 0)
            return cannot(std::strerror(errno));
        std::string above;
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            bool made = false;
            FolderId id{};
            std::string why;
            above += "/" + parts[i];
            const int below = makeBelow(holder, parts[i], above, O_PATH, made, id, why);
            if (made && below >= 0)
                m_madeAbove.push_back(MadeFolder{holder, parts[i], id, above});
            else
                ::close(holder);
            if (below < 0)
                return cannot(why);
            holder = below;
        }
        if (m_rootHolder.fd >= 0)
            ::close(m_rootHolder.fd);
        m_rootHolder = MadeFolder{holder, parts.back(), {}, path};
        bool made = false;
        std::string why;
        const int fd = makeBelow(holder, parts.back(), path, O_RDONLY, made, m_rootHolder.id, why);
        if (fd < 0)
            return cannot(why);
        if (!opened(0, fd, made, reason)) {
            if (made && !m_rootHolder.removeIfStill(m_rootHolder.id))
                reason += FileDoorPaths::madeFolderStands(path);
            else if (!m_made || m_made->empty())
                reason += takeBackAbove();
            return false;
        }
        return true;
    }

    /// Makes and opens the folder at the depth in the one above it.
    bool enter(std::size_t at, std::string& reason)
    {
        Level& level = m_levels[at];
        const int holder = m_levels[at - 1].fd;
        const char* name = level.name.c_str();
        const auto cannot = [&](const std::string& why) {
            reason = "cannot make the folder " + FileDoorPaths::quoted(pathAt(at)) + ": " + why;
            return false;
        };
        // A link where the folder goes is replaced, never followed.
        struct stat there {};
        if (replaceLinks && ::fstatat(holder, name, &there, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(there.st_mode)
            && ::unlinkat(holder, name, 0) != 0 && errno != ENOENT)
            return cannot(std::strerror(errno));
        const bool made = ::mkdirat(holder, name, 0777) == 0;
        if (!made && errno != EEXIST)
            return cannot(std::strerror(errno));
        // The folder made, by its identity: taken back here, once empty and
        // while it is still that folder, where it cannot be opened or noted
        // in the record of what the copy made (whose take-back takes it
        // from there on).
        struct stat madeStatus {};
        const bool known = made && m_made && ::fstatat(holder, name, &madeStatus, AT_SYMLINK_NOFOLLOW) == 0;
        // What the reason adds where the folder made stays (see
        // FileDoorPaths::madeFolderStands).
        const auto takeBackMade = [&] {
            const bool gone = !made || !m_made
                              || (known && MadeFolder{holder, level.name, treeId(madeStatus), pathAt(at)}.removeIfStill(treeId(madeStatus)));
            return gone ? std::string() : FileDoorPaths::madeFolderStands(pathAt(at));
        };
        const int fd = ::openat(holder, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            const std::string stays = takeBackMade();
            return cannot((error == ELOOP || error == ENOTDIR ? std::string("something that is not a folder is there")
                                                              : std::string(std::strerror(error)))
                          + stays);
        }
        // The folder made is on disk in the one holding it before anything
        // goes into it.
        if (const int unflushed = made ? FileDoorPaths::flushFolder(holder) : 0; unflushed != 0) {
            ::close(fd);
            const std::string stays = takeBackMade();
            return cannot("the folder holding it cannot be flushed to disk: " + std::string(std::strerror(unflushed)) + stays);
        }
        const std::size_t noted = m_made ? m_made->size() : 0;
        if (opened(at, fd, made, reason))
            return true;
        if (m_made && m_made->size() == noted)
            reason += takeBackMade();
        return false;
    }

    /// Takes the folder opened at the depth, noted for taking it back, once
    /// it passes the checks; refused, it is closed again.
    bool opened(std::size_t at, int fd, bool made, std::string& reason)
    {
        Level& level = m_levels[at];
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            reason = "cannot examine " + FileDoorPaths::quoted(pathAt(at)) + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        level.id = treeId(status);
        if (m_made) {
            m_made->push_back(Made{at == 0 ? treeNone : m_levels[at - 1].record, level.name, at, true, made, level.id});
            level.record = m_made->size() - 1;
        }
        if ((check && !check(level.id, at, reason)) || insideSource(fd, at, reason)) {
            ::close(fd);
            return false;
        }
        level.fd = fd;
        level.opened = true;
        level.lost = false;
        level.cannotLook.clear();
        const std::size_t chainOpenFolders = treeOpenFolders(chainOpenFoldersMost);
        if (at >= chainOpenFolders) {
            Level& far = m_levels[at - chainOpenFolders];
            if (far.fd >= 0) {
                ::close(far.fd);
                far.fd = -1;
            }
        }
        return true;
    }

    /// Whether the folder opened lies inside the source or holds it, where
    /// it lies now as the system names it.
    bool insideSource(int fd, std::size_t at, std::string& reason) const
    {
        if (m_source.empty())
            return false;
        const std::string real = treeWhereOpen(fd);
        if (real.empty() || !(isWithin(real, m_source) || isWithin(m_source, real)))
            return false;
        reason = FileDoorPaths::quoted(pathAt(at)) + " lies inside the source " + FileDoorPaths::quoted(m_sourceAsGiven);
        return true;
    }

    /// Opens the folder again through ".." of the folder below it; lost
    /// unless it is the folder it was.
    static void reopenThrough(Level& level, int below)
    {
        const int fd = ::openat(below, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat status {};
        const bool looked = fd >= 0 && ::fstat(fd, &status) == 0;
        if (looked && treeId(status) == level.id) {
            level.fd = fd;
            return;
        }
        level.cannotLook = looked ? std::string() : FileDoor::lookFailure(errno);
        if (fd >= 0)
            ::close(fd);
        level.lost = true;
    }

    /// Makes the folder of the record `node` (one the copy went into) the
    /// last, opening the folders down to it again from the nearest one the
    /// chain holds, each still the folder it was; false when one is not.
    bool goTo(std::size_t node)
    {
        const std::vector<Made>& made = *m_made;
        std::vector<std::size_t> down;
        std::size_t at = node;
        while (!(made[at].depth < m_levels.size() && m_levels[made[at].depth].record == at)) {
            down.push_back(at);
            at = made[at].parent;
            if (at == treeNone)
                return false;
        }
        cut(made[at].depth + 1);
        if (m_levels.back().fd < 0)
            return false;
        for (auto step = down.rbegin(); step != down.rend(); ++step) {
            const int holder = m_levels.back().fd;
            const int fd = ::openat(holder, made[*step].name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat status {};
            if (fd < 0 || ::fstat(fd, &status) != 0 || treeId(status) != made[*step].id) {
                if (fd >= 0)
                    ::close(fd);
                return false;
            }
            push(made[*step].name);
            Level& level = m_levels.back();
            level.fd = fd;
            level.opened = true;
            level.id = made[*step].id;
            level.record = *step;
            const std::size_t depth = m_levels.size() - 1;
            const std::size_t chainOpenFolders = treeOpenFolders(chainOpenFoldersMost);
            if (depth >= chainOpenFolders && m_levels[depth - chainOpenFolders].fd >= 0) {
                ::close(m_levels[depth - chainOpenFolders].fd);
                m_levels[depth - chainOpenFolders].fd = -1;
            }
        }
        return true;
    }

    std::string m_root;
    std::string m_resolvedRoot;
    /// The folders above the root that the copy made, and the root's own.
    std::vector<MadeFolder> m_madeAbove;
    MadeFolder m_rootHolder;
    std::vector<Level> m_levels;
};

/// Copies the regular file the entry names (opened from the folder it was
/// listed in) to the same name in the open folder, as a save of the file
/// door, so that the door's rules hold for what is there; a link there is
/// replaced (with `Existing::Replace`), never written through. `to` names
/// the target in reasons; `made` is the new file's identity when `isNew`:
/// nothing (or a link) was at the name. Both are set once the file is about
/// to be placed, also when the copy then fails.
bool treeCopyFileAt(const Entry& entry, int folder, const std::string& to, FileDoor::Existing existing,
                    std::string& reason, FileDoor::FileIdentity& made, bool& isNew)
{
    InputFile in;
    if (!(entry.at >= 0 ? in.openIn(entry.at, entry.name, entry.path, reason) : in.open(entry.path, reason)))
        return false;
    // A look that fails tells nothing of what is there: the copy stops
    // rather than take a file it would replace for a name that was free.
    struct stat there {};
    const bool present = ::fstatat(folder, entry.name.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0;
    if (!present && errno != ENOENT) {
        reason = "cannot examine " + FileDoorPaths::quoted(to) + ": " + std::strerror(errno);
        return false;
    }
    const bool link = present && S_ISLNK(there.st_mode);
    if (link) {
        if (existing == FileDoor::Existing::Keep) {
            reason = FileDoorPaths::quoted(to) + " exists already";
            return false;
        }
        if (::unlinkat(folder, entry.name.c_str(), 0) != 0 && errno != ENOENT) {
            reason = "cannot write " + FileDoorPaths::quoted(to) + ": " + std::strerror(errno);
            return false;
        }
    }
    // New only where the save itself found no file to replace: a take-back
    // removes it, and must never remove what the destination held. Known
    // new as soon as the file is about to be placed, so that a commit that
    // fails once it stands (and cannot take it back) still leaves it to the
    // copy's take-back, which removes it only while it is still there.
    isNew = false;
    bool replaces = true;
    OutputFile out;
    out.setBeforePlacing([&made, &isNew, &replaces](const FileDoor::FileIdentity& identity, std::string&) {
        made = identity;
        isNew = !replaces;
        return true;
    });
    if (!out.openIn(folder, entry.name, to, reason, existing))
        return false;
    replaces = out.replacesAFile();
    return out.writeFrom(in, reason) && out.commit(reason);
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
    std::string cannotLook;
    const FileDoor::Kind kind = FileDoor::kindOf(source, &cannotLook);
    if (!cannotLook.empty()) {
        reason = FileDoor::cannotLookAt(source, cannotLook);
        return false;
    }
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
    TreeWalker* running = nullptr;
    std::vector<Made> made;
    DestinationChain folders(destination);
    // Kept in every copy: one a callback throws out of takes back what it
    // made before the exception goes on.
    folders.m_made = &made;
    folders.m_source = resolveThroughExisting(source);
    folders.m_sourceAsGiven = source;
    folders.replaceLinks = options.existing == FileDoor::Existing::Replace;
    // A destination folder that is a folder of the source (a bind mount, a
    // link swapped in) is refused; each is counted as met, so that the walk
    // never enters it from the source either.
    folders.check = [&](const FolderId& id, std::size_t depth, std::string& why) {
        if (running->metInSource(id)) {
            why = FileDoorPaths::quoted(folders.pathAt(depth)) + " is a folder of the source " + FileDoorPaths::quoted(source);
            return false;
        }
        running->markMet(id);
        return true;
    };
    const Visit visit = [&](const Entry& entry) -> Step {
        if (options.take && entry.depth > 0 && !options.take(entry))
            return Step::Skip;
        const auto target = [&] { return entry.depth == 0 ? destination : treeJoin(destination, entry.relative); };
        folders.cut(entry.depth);
        if (entry.kind == Kind::Folder) {
            if (entry.again) {
                if (running->isMarked(entry))
                    return fail(CopyFailure::What::Folder, entry.path, target(),
                                FileDoorPaths::quoted(entry.path) + " leads into the copy " + FileDoorPaths::quoted(destination));
                if (entry.loop && options.loopsFail)
                    return fail(CopyFailure::What::Folder, entry.path, target(),
                                FileDoorPaths::quoted(entry.path) + " leads back to a folder it lies in");
                // Copied once, where it was met first.
                return Step::Skip;
            }
            if (entry.link) {
                // A link to a folder that holds the copy, or lies inside it.
                std::string real = entry.at >= 0 ? treeWhereLeads(entry.at, entry.name) : std::string();
                if (real.empty())
                    real = treeReal(entry.path);
                if (!real.empty() && (isWithin(resolvedDestination, real) || isWithin(real, resolvedDestination)))
                    return fail(CopyFailure::What::Folder, entry.path, target(),
                                FileDoorPaths::quoted(entry.path) + " leads into the copy " + FileDoorPaths::quoted(destination));
            }
            if (entry.depth > 0)
                folders.push(entry.name);
            if (entry.entries == 0 || options.foldersForFilesOnly)
                return Step::Go;
            std::string why;
            // A copy that goes on tries the folder's entries all the same,
            // each failing in turn.
            if (folders.openLast(why) < 0)
                return fail(CopyFailure::What::Folder, std::string(), target(), why) == Step::Stop ? Step::Stop
                                                                                                   : Step::Go;
            return Step::Go;
        }
        if (entry.kind != Kind::File)
            return fail(CopyFailure::What::File, entry.path, target(), FileDoorPaths::quoted(entry.path) + " is not a regular file");
        // The file's folder, made for it with every folder above it the
        // copy lacks.
        std::string why;
        const int folder = folders.openLast(why);
        if (folder < 0) {
            if (fail(CopyFailure::What::Folder, std::string(), folders.pathAt(folders.depth()), why) == Step::Stop)
                return Step::Stop;
            return fail(CopyFailure::What::File, entry.path, target(), why);
        }
        FileDoor::FileIdentity identity;
        bool isNew = false;
        const bool copied = treeCopyFileAt(entry, folder, target(), options.existing, why, identity, isNew);
        if (isNew)
            folders.noteFile(entry.name, identity);
        return copied ? Step::Go : fail(CopyFailure::What::File, entry.path, target(), why);
    };
    const WalkOptions walkOptions;
    const Leave leave;
    TreeWalker walker(walkOptions, visit, leave);
    running = &walker;
    walker.markMet(destination);
    walker.m_unlisted = [&](const Entry& entry, const std::string& why) {
        const std::string target = entry.depth == 0 ? destination : treeJoin(destination, entry.relative);
        return fail(CopyFailure::What::Folder, entry.path, target, why) != Step::Stop;
    };
    bool walked = false;
    try {
        walked = walker.run(source);
    } catch (...) {
        [[maybe_unused]] const std::string stays = folders.takeBack();
        throw;
    }
    if (!walked && complete) {
        // The walk ended without a failure of the copy's own: the source
        // could not be examined (or was gone), and nothing was copied.
        complete = false;
        firstReason = walker.failed() ? walker.failure() : FileDoorPaths::quoted(source) + " cannot be walked";
    }
    if (!complete) {
        reason = firstReason;
        if (options.stopAtFailure)
            reason += folders.takeBack();
    }
    return complete;
}

bool isReadable(const Entry& entry)
{
    return (entry.at >= 0 ? ::faccessat(entry.at, entry.name.c_str(), R_OK, 0) : ::access(entry.path.c_str(), R_OK)) == 0;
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
            return entry.depth == 0 || recursive ? Step::Go : Step::Skip;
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
/// deep below it, reopened through its subfolder's ".."), its identity, its
/// name in the folder holding it and the names still to remove.
struct RemovalLevel
{
    int fd = -1;
    FolderId id;
    std::string name;
    std::vector<std::string> names;
    std::size_t next = 0;
};

/// The folders a removal keeps open at most; those above are closed and
/// reopened on the way back up.
constexpr std::size_t removalOpenFoldersMost = 64;

} // namespace

namespace {

/// Removes the folder `rootName` in the folder open at `parent` (which
/// stays the caller's) and everything below it, as `remove` says; `folder`
/// is its path as messages show it. With `heldRoot` (a descriptor of the
/// root, which stays the caller's) everything below that folder goes, and
/// the folder itself is left to the caller.
bool treeRemoveIn(int parent, const std::string& rootName, const std::string& folder, std::string& reason,
                  int heldRoot = -1)
{
    struct stat status {};
    if (heldRoot >= 0 ? ::fstat(heldRoot, &status) != 0
                      : ::fstatat(parent, rootName.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        if (error == ENOENT)
            return true;
        reason = "cannot examine " + FileDoorPaths::quoted(folder) + ": " + std::strerror(error);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        reason = FileDoorPaths::quoted(folder) + (S_ISLNK(status.st_mode) ? " is a link, not a folder" : " is not a folder");
        return false;
    }

    bool removedAll = true;
    const auto failed = [&](const std::string& why) {
        if (removedAll)
            reason = why;
        removedAll = false;
    };
    // Where the removal is, a name per level, for its messages.
    std::string where;
    std::string whereBelow;
    TreePosition position(where, whereBelow);
    position.start(folder);
    // Each folder is opened from the folder holding it, never followed
    // through a link, and must be the folder examined there: a folder
    // exchanged for a link, or for another folder, in the meantime is not
    // entered.
    const auto enter = [&](int holder, const std::string& name, std::size_t depth, const struct stat& listed,
                           RemovalLevel& level) {
        if (depth > 0)
            position.place(depth, name);
        const int fd = ::openat(holder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            failed("cannot open the folder " + FileDoorPaths::quoted(position.pathAt(depth)) + ": " + std::strerror(errno));
            return false;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0) {
            failed("cannot look at the folder " + FileDoorPaths::quoted(position.pathAt(depth)) + ": " + std::strerror(errno));
            ::close(fd);
            return false;
        }
        if (treeId(opened) != treeId(listed)) {
            ::close(fd);
            failed(FileDoorPaths::quoted(position.pathAt(depth)) + " changed while it was being removed");
            return false;
        }
        level.fd = fd;
        level.id = treeId(opened);
        level.name = name;
        if (!treeNamesIn(fd, level.names))
            failed("cannot list the folder " + FileDoorPaths::quoted(position.pathAt(depth)) + ": " + std::strerror(errno));
        return true;
    };

    std::vector<RemovalLevel> levels;
    levels.emplace_back();
    if (heldRoot >= 0 ? !enter(heldRoot, ".", 0, status, levels.back()) : !enter(parent, rootName, 0, status, levels.back()))
        return false;
    bool lost = false;
    while (!levels.empty() && !lost) {
        const std::size_t depth = levels.size() - 1;
        RemovalLevel& level = levels.back();
        if (level.next < level.names.size()) {
            const std::string& name = level.names[level.next++];
            const auto path = [&] { return treeJoin(position.pathAt(depth), name); };
            struct stat entry {};
            if (::fstatat(level.fd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT)
                    failed("cannot examine " + FileDoorPaths::quoted(path()) + ": " + std::strerror(errno));
                continue;
            }
            if (!S_ISDIR(entry.st_mode)) {
                if (::unlinkat(level.fd, name.c_str(), 0) != 0 && errno != ENOENT)
                    failed("cannot remove " + FileDoorPaths::quoted(path()) + ": " + std::strerror(errno));
                continue;
            }
            RemovalLevel below;
            const int holder = level.fd;
            if (!enter(holder, name, depth + 1, entry, below))
                continue;
            levels.push_back(std::move(below));
            // Keep a bounded number of folders open, however deep.
            const std::size_t removalOpenFolders = treeOpenFolders(removalOpenFoldersMost);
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
                const bool looked = up.fd >= 0 && ::fstat(up.fd, &again) == 0;
                if (!looked || treeId(again) != up.id) {
                    const std::string cannotLook = looked ? std::string() : FileDoor::lookFailure(errno);
                    if (up.fd >= 0)
                        ::close(up.fd);
                    up.fd = -1;
                    failed(cannotLook.empty() ? FileDoorPaths::quoted(position.pathAt(depth - 1)) + " moved while it was being removed"
                                              : "cannot open " + FileDoorPaths::quoted(position.pathAt(depth - 1)) + " again: " + cannotLook);
                    lost = true;
                }
            }
            holder = up.fd;
        }
        ::close(done.fd);
        if (levels.empty() && heldRoot >= 0)
            break;
        if (!lost && ::unlinkat(holder, done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
            failed("cannot remove the folder " + FileDoorPaths::quoted(position.pathAt(depth)) + ": " + std::strerror(errno));
    }
    treeCloseAll(levels);
    return removedAll;
}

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
    const bool removed = treeRemoveIn(parent, rootName, folder, reason);
    ::close(parent);
    return removed;
}

bool remove(const FileDoor::Folder& folder, const std::string& shown, const std::string& relative, std::string& reason)
{
    // An absolute path or one with an empty part ("/abs", "a/", "a//b")
    // is refused as the door's other forms below a held folder refuse it.
    std::vector<std::string> parts;
    const std::string path = shown + "/" + relative;
    if (!FileDoorPaths::plainPartsOf(relative, parts) || !folder.isOpen()) {
        reason = FileDoorPaths::quoted(path) + " names no folder below " + FileDoorPaths::quoted(shown);
        return false;
    }
    const int parent =
        FileDoorPaths::openFolderBelow(folder.descriptor(), std::vector<std::string>(parts.begin(), parts.end() - 1));
    if (parent < 0) {
        if (errno == ENOENT)
            return true;
        reason = errno == ELOOP || errno == ENOTDIR
            ? FileDoorPaths::quoted(path) + " is reached through a symbolic link; nothing is removed there"
            : "cannot open the folder of " + FileDoorPaths::quoted(path) + ": " + std::strerror(errno);
        return false;
    }
    const bool removed = treeRemoveIn(parent, parts.back(), path, reason);
    ::close(parent);
    return removed;
}

bool remove(const FileDoor::Folder& folder, const std::string& path, std::string& reason)
{
    if (!folder.isOpen()) {
        reason = FileDoorPaths::quoted(path) + " is not open";
        return false;
    }
    const bool emptied = treeRemoveIn(-1, std::string(), path, reason, folder.descriptor());
    if (emptied && !folder.removeIfEmptyAt(path)) {
        // Gone from the path only when a look tells so: one that failed
        // tells nothing.
        const bool stands = folder.standsAt(path);
        const std::string cannotLook = stands ? std::string() : FileDoor::lookFailure(errno);
        if (stands || !cannotLook.empty()) {
            reason = "cannot remove the folder " + FileDoorPaths::quoted(path)
                     + (cannotLook.empty() ? std::string() : ": it cannot be looked at: " + cannotLook);
            return false;
        }
    }
    return emptied;
}

} // namespace Ptv::Core::FileTree
