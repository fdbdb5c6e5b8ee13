/* Preloaded into the door's fault runner by the door's fault harness: it
 * counts the system calls the door makes below one folder (a path below it,
 * a name relative to a folder descriptor below it, or a descriptor of a file
 * below it) and strikes at the Nth of them:
 *
 *   KESTRUNE_FAULT_FOLDER  the absolute folders whose calls count, split by
 *                          ":" (a second one on another file system)
 *   KESTRUNE_FAULT_AT      N (1 for the first call); nothing is struck
 *                          without it
 *   KESTRUNE_FAULT_STRIKE  "kill": SIGKILL right before the call, as a power
 *                          cut or a kill stops the process there;
 *                          "fail": the call does nothing and fails with
 *                          KESTRUNE_FAULT_ERRNO (EIO when not set);
 *                          "swap": KESTRUNE_FAULT_SWAP is renamed to its
 *                          name with ".away" appended and a link to
 *                          KESTRUNE_FAULT_SWAP_TO put at its name, then the
 *                          call is made, as another process changing the
 *                          tree between two steps;
 *                          (a KESTRUNE_FAULT_SWAP ending in "*" names the
 *                          first entry of its folder whose name begins
 *                          with what comes before, not one swapped before:
 *                          a save's temporary file, whose name is drawn);
 *                          (with KESTRUNE_FAULT_SWAP_FOLDER set, the folder
 *                          KESTRUNE_FAULT_SWAP_TO itself is moved to its
 *                          name instead, as a folder of the user's put
 *                          there);
 *                          "blink": the same swap, taken back (the link
 *                          removed, the entry renamed to its name again)
 *                          right before the call KESTRUNE_FAULT_UNTIL, as
 *                          another process that changes the tree and puts
 *                          it back between a check and a later look;
 *                          "limit": the process's limit of open files
 *                          lowered to those open now, so that every later
 *                          open fails (EMFILE) as past RLIMIT_NOFILE;
 *                          "rival": the function the process registered
 *                          (kestrune_fault_set_rival) is called right
 *                          before the call, which starts a second thread or
 *                          process on the same target there
 *   KESTRUNE_FAULT_THEN    "kill" or "fail": a second strike at the call
 *                          KESTRUNE_FAULT_THEN_AT (after the first), as a
 *                          kill or a failing call while the operation takes
 *                          back what it did before its first failure;
 *                          "swap": the swap above made there, as another
 *                          process changing the tree while the operation
 *                          takes back what it did
 *   KESTRUNE_FAULT_STEPS   a file the calls counted are written to at the
 *                          end of the process, one line each ("openat",
 *                          "renameat2", ...), so that the harness knows how
 *                          many steps an operation has and names them
 *   KESTRUNE_NO_UNNAMED_FILES  when set, a file without a name (O_TMPFILE)
 *                          is refused as by a file system that has none
 *
 * The calls the harness's own swap makes are not counted, nor those of a
 * thread that called kestrune_fault_quiet(1) (a rival's). Among those
 * counted are the looks (fstat, stat, lstat, fstatat, statx,
 * name_to_handle_at, access, realpath, readlink), the copies of a
 * descriptor (fcntl), close and closedir (which release it even when
 * struck), the extended attributes
 * (through a descriptor, a path or a descriptor's entry in /proc) and the
 * watches of the sweep of killed saves (inotify).
 *
 * Linked with tests/support/SanitizerTypeLook.c, so that a run struck by
 * the limit of open files is not ended by a false report of the
 * sanitizer. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#define MAX_STEPS 65536

static const char* stepNames[MAX_STEPS];
static long stepCount = 0;
static int swapping = 0;
static __thread int quiet = 0;
static void (*rival)(void) = NULL;

/* For the runner (found through dlsym): its own thread's calls, a rival's,
 * are not counted; the function a "rival" strike calls. */
__attribute__((visibility("default"))) void kestrune_fault_quiet(int on)
{
    quiet = on;
}

__attribute__((visibility("default"))) void kestrune_fault_set_rival(void (*function)(void))
{
    rival = function;
}

static long strikeAt(void)
{
    static long at = -1;
    if (at < 0) {
        const char* text = getenv("KESTRUNE_FAULT_AT");
        at = text ? atol(text) : 0;
    }
    return at;
}

static int descriptorPath(int fd, char* path)
{
    char entry[64];
    snprintf(entry, sizeof entry, "/proc/self/fd/%d", fd);
    /* The shim's own look, through the call itself, never the wrapper. */
    static ssize_t (*realReadlink)(const char*, char*, size_t) = NULL;
    ssize_t (*look)(const char*, char*, size_t) = __atomic_load_n(&realReadlink, __ATOMIC_ACQUIRE);
    if (!look) {
        look = (ssize_t(*)(const char*, char*, size_t))dlsym(RTLD_NEXT, "readlink");
        __atomic_store_n(&realReadlink, look, __ATOMIC_RELEASE);
    }
    const ssize_t length = look(entry, path, PATH_MAX - 1);
    if (length <= 0)
        return 0;
    path[length] = '\0';
    return 1;
}

static int isBelow(const char* absolute)
{
    const char* folders = getenv("KESTRUNE_FAULT_FOLDER");
    if (!folders || !*folders)
        return 0;
    for (const char* folder = folders; *folder;) {
        const char* end = strchr(folder, ':');
        const size_t length = end ? (size_t)(end - folder) : strlen(folder);
        if (length > 0 && strncmp(absolute, folder, length) == 0 && (absolute[length] == '/' || absolute[length] == '\0'))
            return 1;
        if (!end)
            break;
        folder = end + 1;
    }
    return 0;
}

/* Whether the path, taken from the folder open at dirfd when relative,
 * lies below the folder. */
static int pathBelow(int dirfd, const char* path)
{
    if (!path)
        return 0;
    char absolute[PATH_MAX * 2];
    if (path[0] == '/') {
        snprintf(absolute, sizeof absolute, "%s", path);
    } else {
        char folder[PATH_MAX];
        if (dirfd == AT_FDCWD) {
            if (!getcwd(folder, sizeof folder))
                return 0;
        } else if (!descriptorPath(dirfd, folder)) {
            return 0;
        }
        snprintf(absolute, sizeof absolute, "%s/%s", folder, path);
    }
    return isBelow(absolute);
}

static int descriptorBelow(int fd)
{
    char path[PATH_MAX];
    return fd >= 0 && descriptorPath(fd, path) && isBelow(path);
}

/* The entry the swap takes: KESTRUNE_FAULT_SWAP, or the entry its prefix
 * names, found at the swap and kept for the swap taken back. */
static char swapped[PATH_MAX];

static const char* swapEntry(void)
{
    const char* from = getenv("KESTRUNE_FAULT_SWAP");
    if (!from || swapped[0])
        return swapped[0] ? swapped : from;
    const size_t length = strlen(from);
    if (length == 0 || from[length - 1] != '*')
        return from;
    const char* slash = strrchr(from, '/');
    if (!slash || length >= PATH_MAX)
        return NULL;
    char folder[PATH_MAX];
    snprintf(folder, sizeof folder, "%.*s", (int)(slash - from), from);
    const char* prefix = slash + 1;
    const size_t prefixLength = length - 1 - (size_t)(slash + 1 - from);
    DIR* listing = opendir(folder[0] ? folder : "/");
    if (!listing)
        return NULL;
    for (struct dirent* entry = readdir(listing); entry; entry = readdir(listing)) {
        const size_t nameLength = strlen(entry->d_name);
        if (strncmp(entry->d_name, prefix, prefixLength) == 0
            && !(nameLength > 5 && strcmp(entry->d_name + nameLength - 5, ".away") == 0)) {
            snprintf(swapped, sizeof swapped, "%s/%s", folder, entry->d_name);
            break;
        }
    }
    closedir(listing);
    return swapped[0] ? swapped : NULL;
}

static void swap(void)
{
    const char* to = getenv("KESTRUNE_FAULT_SWAP_TO");
    if (!getenv("KESTRUNE_FAULT_SWAP") || !to)
        return;
    swapping = 1;
    const char* from = swapEntry();
    swapping = 0;
    if (!from)
        return;
    char away[PATH_MAX];
    snprintf(away, sizeof away, "%s.away", from);
    swapping = 1;
    if (rename(from, away) == 0) {
        if (getenv("KESTRUNE_FAULT_SWAP_FOLDER"))
            rename(to, from);
        else
            symlink(to, from);
    }
    swapping = 0;
}

/* Takes the swap back: the link goes, the entry comes back to its name. */
static void unswap(void)
{
    const char* from = swapped[0] ? swapped : getenv("KESTRUNE_FAULT_SWAP");
    if (!from || from[0] == '\0' || from[strlen(from) - 1] == '*')
        return;
    char away[PATH_MAX];
    snprintf(away, sizeof away, "%s.away", from);
    swapping = 1;
    struct stat status;
    const char* to = getenv("KESTRUNE_FAULT_SWAP_TO");
    if (getenv("KESTRUNE_FAULT_SWAP_FOLDER")) {
        if (to && lstat(away, &status) == 0 && rename(from, to) == 0)
            rename(away, from);
    } else if (lstat(from, &status) == 0 && S_ISLNK(status.st_mode) && unlink(from) == 0) {
        rename(away, from);
    }
    swapping = 0;
}

static long thenAt(void)
{
    static long at = -1;
    if (at < 0) {
        const char* text = getenv("KESTRUNE_FAULT_THEN_AT");
        at = text ? atol(text) : 0;
    }
    return at;
}

static long untilAt(void)
{
    static long at = -1;
    if (at < 0) {
        const char* text = getenv("KESTRUNE_FAULT_UNTIL");
        at = text ? atol(text) : 0;
    }
    return at;
}

/* Every descriptor opened from now on is past the limit. */
static void limitDescriptors(void)
{
    const int probe = dup(0);
    if (probe < 0)
        return;
    close(probe);
    struct rlimit limit;
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    limit.rlim_cur = (rlim_t)probe;
    setrlimit(RLIMIT_NOFILE, &limit);
}

/* Counts a call; 1 when the call is to fail (errno set). */
static int step(const char* name, int counted)
{
    if (!counted || swapping || quiet)
        return 0;
    const long at = __atomic_add_fetch(&stepCount, 1, __ATOMIC_SEQ_CST);
    if (at <= MAX_STEPS)
        stepNames[at - 1] = name;
    const char* strike = getenv("KESTRUNE_FAULT_STRIKE");
    if (strike && strcmp(strike, "blink") == 0 && at == untilAt())
        unswap();
    if (at == thenAt()) {
        const char* then = getenv("KESTRUNE_FAULT_THEN");
        if (then && strcmp(then, "kill") == 0) {
            kill(getpid(), SIGKILL);
            return 0;
        }
        if (then && strcmp(then, "swap") == 0) {
            swap();
            return 0;
        }
        if (then && strcmp(then, "fail") == 0) {
            const char* error = getenv("KESTRUNE_FAULT_ERRNO");
            errno = error && *error ? atoi(error) : EIO;
            return 1;
        }
    }
    if (at != strikeAt())
        return 0;
    if (!strike || strcmp(strike, "kill") == 0) {
        kill(getpid(), SIGKILL);
        return 0;
    }
    if (strcmp(strike, "swap") == 0 || strcmp(strike, "blink") == 0) {
        swap();
        return 0;
    }
    if (strcmp(strike, "limit") == 0) {
        limitDescriptors();
        return 0;
    }
    if (strcmp(strike, "rival") == 0) {
        const int error = errno;
        if (rival)
            rival();
        errno = error;
        return 0;
    }
    const char* error = getenv("KESTRUNE_FAULT_ERRNO");
    errno = error && *error ? atoi(error) : EIO;
    return 1;
}

__attribute__((destructor)) static void writeSteps(void)
{
    const char* file = getenv("KESTRUNE_FAULT_STEPS");
    if (!file || !*file)
        return;
    swapping = 1;
    FILE* out = fopen(file, "w");
    if (!out)
        return;
    const long count = stepCount < MAX_STEPS ? stepCount : MAX_STEPS;
    for (long i = 0; i < count; ++i)
        fprintf(out, "%s\n", stepNames[i]);
    fclose(out);
}

static int refusedUnnamed(int flags)
{
    const char* text = getenv("KESTRUNE_NO_UNNAMED_FILES");
    if (!text || !*text || (flags & O_TMPFILE) != O_TMPFILE)
        return 0;
    errno = EOPNOTSUPP;
    return 1;
}

/* The next definition of the call, looked up at its first use. A rival
 * thread may make a call first at the same time as the one it rivals, so
 * the pointer kept is read and stored atomically (both look up the same). */
#define REAL(name)                                                                                                    \
    static __typeof__(name)* found_##name = NULL;                                                                     \
    __typeof__(name)* real = __atomic_load_n(&found_##name, __ATOMIC_ACQUIRE);                                       \
    if (!real) {                                                                                                      \
        real = (__typeof__(name)*)dlsym(RTLD_NEXT, #name);                                                            \
        __atomic_store_n(&found_##name, real, __ATOMIC_RELEASE);                                                     \
    }

static mode_t modeOf(int flags, va_list arguments)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? (mode_t)va_arg(arguments, int) : 0;
}

#define OPEN_SHIM(name)                                                                                               \
    int name(const char* path, int flags, ...)                                                                       \
    {                                                                                                                \
        REAL(name);                                                                                           \
        va_list arguments;                                                                                           \
        va_start(arguments, flags);                                                                                  \
        const mode_t mode = modeOf(flags, arguments);                                                                \
        va_end(arguments);                                                                                           \
        if (step(#name, pathBelow(AT_FDCWD, path)) || refusedUnnamed(flags))                                        \
            return -1;                                                                                               \
        return real(path, flags, mode);                                                                              \
    }

#define OPENAT_SHIM(name)                                                                                             \
    int name(int dirfd, const char* path, int flags, ...)                                                            \
    {                                                                                                                \
        REAL(name);                                                                                           \
        va_list arguments;                                                                                           \
        va_start(arguments, flags);                                                                                  \
        const mode_t mode = modeOf(flags, arguments);                                                                \
        va_end(arguments);                                                                                           \
        if (step(#name, pathBelow(dirfd, path)) || refusedUnnamed(flags))                                           \
            return -1;                                                                                               \
        return real(dirfd, path, flags, mode);                                                                       \
    }

OPEN_SHIM(open)
OPEN_SHIM(open64)
OPENAT_SHIM(openat)
OPENAT_SHIM(openat64)

int rename(const char* from, const char* to)
{
    REAL(rename);
    if (step("rename", pathBelow(AT_FDCWD, from) || pathBelow(AT_FDCWD, to)))
        return -1;
    return real(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    REAL(renameat);
    if (step("renameat", pathBelow(fromFolder, from) || pathBelow(toFolder, to)))
        return -1;
    return real(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags)
{
    REAL(renameat2);
    if (step("renameat2", pathBelow(fromFolder, from) || pathBelow(toFolder, to)))
        return -1;
    return real(fromFolder, from, toFolder, to, flags);
}

int link(const char* from, const char* to)
{
    REAL(link);
    if (step("link", pathBelow(AT_FDCWD, from) || pathBelow(AT_FDCWD, to)))
        return -1;
    return real(from, to);
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags)
{
    REAL(linkat);
    // A file without a name is given one through /proc: its descriptor
    // tells where it lies.
    int counted = pathBelow(toFolder, to);
    if (!counted && from && *from == '\0')
        counted = descriptorBelow(fromFolder);
    if (!counted && from && strncmp(from, "/proc/self/fd/", 14) == 0)
        counted = descriptorBelow(atoi(from + 14));
    if (step("linkat", counted || pathBelow(fromFolder, from)))
        return -1;
    return real(fromFolder, from, toFolder, to, flags);
}

int symlink(const char* target, const char* path)
{
    REAL(symlink);
    if (step("symlink", pathBelow(AT_FDCWD, path)))
        return -1;
    return real(target, path);
}

int unlink(const char* path)
{
    REAL(unlink);
    if (step("unlink", pathBelow(AT_FDCWD, path)))
        return -1;
    return real(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    REAL(unlinkat);
    if (step("unlinkat", pathBelow(dirfd, path)))
        return -1;
    return real(dirfd, path, flags);
}

int rmdir(const char* path)
{
    REAL(rmdir);
    if (step("rmdir", pathBelow(AT_FDCWD, path)))
        return -1;
    return real(path);
}

int mkdir(const char* path, mode_t mode)
{
    REAL(mkdir);
    if (step("mkdir", pathBelow(AT_FDCWD, path)))
        return -1;
    return real(path, mode);
}

int mkdirat(int dirfd, const char* path, mode_t mode)
{
    REAL(mkdirat);
    if (step("mkdirat", pathBelow(dirfd, path)))
        return -1;
    return real(dirfd, path, mode);
}

int fstatat(int dirfd, const char* path, struct stat* status, int flags)
{
    REAL(fstatat);
    const int counted = (flags & AT_EMPTY_PATH) && path && !*path ? descriptorBelow(dirfd) : pathBelow(dirfd, path);
    if (step("fstatat", counted))
        return -1;
    return real(dirfd, path, status, flags);
}

ssize_t write(int fd, const void* data, size_t size)
{
    REAL(write);
    if (step("write", fd > 2 && descriptorBelow(fd)))
        return -1;
    return real(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t offset)
{
    REAL(pwrite);
    if (step("pwrite", descriptorBelow(fd)))
        return -1;
    return real(fd, data, size, offset);
}

ssize_t read(int fd, void* data, size_t size)
{
    REAL(read);
    if (step("read", fd > 2 && descriptorBelow(fd)))
        return -1;
    return real(fd, data, size);
}

ssize_t pread(int fd, void* data, size_t size, off_t offset)
{
    REAL(pread);
    if (step("pread", descriptorBelow(fd)))
        return -1;
    return real(fd, data, size, offset);
}

int fsync(int fd)
{
    REAL(fsync);
    if (step("fsync", descriptorBelow(fd)))
        return -1;
    return real(fd);
}

int fdatasync(int fd)
{
    REAL(fdatasync);
    if (step("fdatasync", descriptorBelow(fd)))
        return -1;
    return real(fd);
}

int ftruncate(int fd, off_t length)
{
    REAL(ftruncate);
    if (step("ftruncate", descriptorBelow(fd)))
        return -1;
    return real(fd, length);
}

int fchmod(int fd, mode_t mode)
{
    REAL(fchmod);
    if (step("fchmod", descriptorBelow(fd)))
        return -1;
    return real(fd, mode);
}

int fchown(int fd, uid_t user, gid_t group)
{
    REAL(fchown);
    if (step("fchown", descriptorBelow(fd)))
        return -1;
    return real(fd, user, group);
}

int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags)
{
    REAL(fsetxattr);
    if (step("fsetxattr", descriptorBelow(fd)))
        return -1;
    return real(fd, name, value, size, flags);
}

int flock(int fd, int operation)
{
    REAL(flock);
    if (step("flock", (operation & LOCK_UN) == 0 && descriptorBelow(fd)))
        return -1;
    return real(fd, operation);
}

DIR* fdopendir(int fd)
{
    REAL(fdopendir);
    if (step("fdopendir", descriptorBelow(fd)))
        return NULL;
    return real(fd);
}

struct dirent* readdir(DIR* folder)
{
    REAL(readdir);
    if (step("readdir", folder && descriptorBelow(dirfd(folder))))
        return NULL;
    return real(folder);
}

struct dirent64* readdir64(DIR* folder)
{
    REAL(readdir64);
    if (step("readdir64", folder && descriptorBelow(dirfd(folder))))
        return NULL;
    return real(folder);
}

int fstatat64(int dirfd, const char* path, struct stat64* status, int flags)
{
    REAL(fstatat64);
    const int counted = (flags & AT_EMPTY_PATH) && path && !*path ? descriptorBelow(dirfd) : pathBelow(dirfd, path);
    if (step("fstatat64", counted))
        return -1;
    return real(dirfd, path, status, flags);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t offset)
{
    REAL(pwrite64);
    if (step("pwrite64", descriptorBelow(fd)))
        return -1;
    return real(fd, data, size, offset);
}

ssize_t pread64(int fd, void* data, size_t size, off64_t offset)
{
    REAL(pread64);
    if (step("pread64", descriptorBelow(fd)))
        return -1;
    return real(fd, data, size, offset);
}

int statx(int dirfd, const char* path, int flags, unsigned int mask, struct statx* status)
{
    REAL(statx);
    const int counted = (flags & AT_EMPTY_PATH) && path && !*path ? descriptorBelow(dirfd) : pathBelow(dirfd, path);
    if (step("statx", counted))
        return -1;
    return real(dirfd, path, flags, mask, status);
}

/* The look at a folder's handle, which tells the folders a call made from
 * others given their inode since. */
int name_to_handle_at(int dirfd, const char* path, struct file_handle* handle, int* mount, int flags)
{
    REAL(name_to_handle_at);
    const int counted = (flags & AT_EMPTY_PATH) && path && !*path ? descriptorBelow(dirfd) : pathBelow(dirfd, path);
    if (step("name_to_handle_at", counted))
        return -1;
    return real(dirfd, path, handle, mount, flags);
}

/* The looks at a file's status: glibc exports each as a call of its own. */
#define STAT_PATH_SHIM(name, type)                                                                                    \
    int name(const char* path, struct type* status)                                                                  \
    {                                                                                                                \
        REAL(name);                                                                                                  \
        if (step(#name, pathBelow(AT_FDCWD, path)))                                                                  \
            return -1;                                                                                               \
        return real(path, status);                                                                                   \
    }

#define STAT_FD_SHIM(name, type)                                                                                      \
    int name(int fd, struct type* status)                                                                            \
    {                                                                                                                \
        REAL(name);                                                                                                  \
        if (step(#name, descriptorBelow(fd)))                                                                        \
            return -1;                                                                                               \
        return real(fd, status);                                                                                     \
    }

STAT_PATH_SHIM(stat, stat)
STAT_PATH_SHIM(lstat, stat)
STAT_PATH_SHIM(stat64, stat64)
STAT_PATH_SHIM(lstat64, stat64)
STAT_FD_SHIM(fstat, stat)
STAT_FD_SHIM(fstat64, stat64)

/* Only the copies of a descriptor are struck: the other commands of the
 * call are the runtime's as much as the door's. */
#define FCNTL_SHIM(name)                                                                                              \
    int name(int fd, int command, ...)                                                                               \
    {                                                                                                                \
        REAL(name);                                                                                                  \
        va_list arguments;                                                                                           \
        va_start(arguments, command);                                                                                \
        void* argument = va_arg(arguments, void*);                                                                   \
        va_end(arguments);                                                                                           \
        if ((command == F_DUPFD || command == F_DUPFD_CLOEXEC) && step(#name, descriptorBelow(fd)))                 \
            return -1;                                                                                               \
        return real(fd, command, argument);                                                                          \
    }

FCNTL_SHIM(fcntl)
FCNTL_SHIM(fcntl64)

/* A failed close still releases the descriptor, as the system's does. */
int close(int fd)
{
    REAL(close);
    const int failed = step("close", fd > 2 && descriptorBelow(fd));
    const int error = errno;
    const int closed = real(fd);
    if (!failed)
        return closed;
    errno = error;
    return -1;
}

char* realpath(const char* path, char* resolved)
{
    REAL(realpath);
    if (step("realpath", pathBelow(AT_FDCWD, path)))
        return NULL;
    return real(path, resolved);
}

ssize_t readlink(const char* path, char* buffer, size_t size)
{
    REAL(readlink);
    if (step("readlink", path && strncmp(path, "/proc/", 6) != 0 && pathBelow(AT_FDCWD, path)))
        return -1;
    return real(path, buffer, size);
}

ssize_t readlinkat(int dirfd, const char* path, char* buffer, size_t size)
{
    REAL(readlinkat);
    if (step("readlinkat", pathBelow(dirfd, path)))
        return -1;
    return real(dirfd, path, buffer, size);
}

int access(const char* path, int mode)
{
    REAL(access);
    if (step("access", pathBelow(AT_FDCWD, path)))
        return -1;
    return real(path, mode);
}

int faccessat(int dirfd, const char* path, int mode, int flags)
{
    REAL(faccessat);
    if (step("faccessat", pathBelow(dirfd, path)))
        return -1;
    return real(dirfd, path, mode, flags);
}

ssize_t fgetxattr(int fd, const char* name, void* value, size_t size)
{
    REAL(fgetxattr);
    if (step("fgetxattr", descriptorBelow(fd)))
        return -1;
    return real(fd, name, value, size);
}

ssize_t flistxattr(int fd, char* names, size_t size)
{
    REAL(flistxattr);
    if (step("flistxattr", descriptorBelow(fd)))
        return -1;
    return real(fd, names, size);
}

int fremovexattr(int fd, const char* name)
{
    REAL(fremovexattr);
    if (step("fremovexattr", descriptorBelow(fd)))
        return -1;
    return real(fd, name);
}

/* A path below, or the entry in /proc of a descriptor below (the door reaches
 * a file held by a descriptor that only names it so: a watch of a folder, the
 * extended attributes of the file a save replaces). */
static int watchedBelow(const char* path)
{
    static const char descriptors[] = "/proc/self/fd/";
    if (path && strncmp(path, descriptors, sizeof descriptors - 1) == 0)
        return descriptorBelow(atoi(path + sizeof descriptors - 1));
    return pathBelow(AT_FDCWD, path);
}

#define LIST_ATTRIBUTES_SHIM(name)                                                                                    \
    ssize_t name(const char* path, char* names, size_t size)                                                         \
    {                                                                                                                \
        REAL(name);                                                                                                  \
        if (step(#name, watchedBelow(path)))                                                                         \
            return -1;                                                                                               \
        return real(path, names, size);                                                                              \
    }

#define GET_ATTRIBUTE_SHIM(name)                                                                                      \
    ssize_t name(const char* path, const char* attribute, void* value, size_t size)                                 \
    {                                                                                                                \
        REAL(name);                                                                                                  \
        if (step(#name, watchedBelow(path)))                                                                         \
            return -1;                                                                                               \
        return real(path, attribute, value, size);                                                                   \
    }

LIST_ATTRIBUTES_SHIM(listxattr)
LIST_ATTRIBUTES_SHIM(llistxattr)
GET_ATTRIBUTE_SHIM(getxattr)
GET_ATTRIBUTE_SHIM(lgetxattr)

int inotify_add_watch(int fd, const char* path, uint32_t mask)
{
    REAL(inotify_add_watch);
    if (step("inotify_add_watch", watchedBelow(path)))
        return -1;
    return real(fd, path, mask);
}

/* Made once a process: counted wherever the process works. */
int inotify_init1(int flags)
{
    REAL(inotify_init1);
    if (step("inotify_init1", 1))
        return -1;
    return real(flags);
}

int closedir(DIR* folder)
{
    REAL(closedir);
    const int failed = step("closedir", folder && descriptorBelow(dirfd(folder)));
    const int error = errno;
    const int closed = real(folder);
    if (!failed)
        return closed;
    errno = error;
    return -1;
}
